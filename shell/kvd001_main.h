// The frame procedure: the login, then the application frame with its menu and toolbar.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/resource.h"

namespace kvadrin {

// Runs the login and the frame window; returns when the frame has closed (after the
// windows of the other threads have closed), or at once when the login is not completed.
void Main();

// The procedures the menu starts, each on a new thread, by name ("ProveraVerzije",
// "PrenosUNovuGodinu", "BrowseKvadrin", "BrowseObaveze", "BrowseKlauzul",
// "BrowseObracuni", "IzborZaFakture", "PreuzmiStariProgram"), registered at start
// (StartUp). A name nothing registered stops the program: the start-up checks every menu
// item (CheckMenuProcedures), and asking for one later aborts the same way.
void SetMenuProcedure(std::string_view name, std::function<void()> procedure);
std::function<void()> MenuProcedure(std::string_view name);

// The frame's own three: the update check, the carry-over and the take-over.
void RegisterHousekeepingMenu();

// A named item of the frame's menu: its control number, its label and its caption (UTF-8),
// and the procedure it starts on a new thread (none: the frame, the system or a submenu
// answers it).
struct FrameMenuItem {
    int number;
    std::string_view label;
    std::string_view text;
    const char* procedure = nullptr;
    bool hidden = false;  // hidden until its alert key shows it, and hidden again once chosen
};

// Every item of the frame's menu bar, in menu order. The frame's window takes its numbers
// and captions from here and its controller the procedures, so an item's number, caption
// and procedure cannot part; the start-up check holds the built menu to it.
inline constexpr FrameMenuItem kFrameMenu[] = {
    {-1, "?MENUBAR", ""},
    {-2, "?FILEMENU", "&File"},
    {-3, "?PRINTSETUP", "&Print Setup ..."},
    {-4, "?SEPARATOR1", ""},
    {-5, "?EXIT", "E&xit"},
    {-6, "?ITEM2", "Ažuriranje programa", "ProveraVerzije"},
    {-7, "?ITEM3", "Prenos u novu godinu", "PrenosUNovuGodinu", true},
    {-8, "?EDITMENU", "&Edit"},
    {-9, "?CUT", "Cu&t"},
    {-10, "?COPY", "&Copy"},
    {-11, "?PASTE", "&Paste"},
    {-12, "?MATICNIPODACI", "Matični podaci"},
    {-13, "?MATICNIPODACIKVADRIN", "Kvadrin", "BrowseKvadrin"},
    {-14, "?MATICNIPODACIUSLUGE", "Usluge", "BrowseObaveze"},
    {-15, "?MATICNIPODACIKLAUZULE", "Klauzule", "BrowseKlauzul"},
    {-16, "?OBRACUNI", "Obračuni", "BrowseObracuni"},
    {-17, "?IZRADAFAKTURA", "Izrada faktura", "IzborZaFakture"},
    {-18, "?WINDOWMENU", "&Window"},
    {-19, "?TILE", "T&ile"},
    {-20, "?CASCADE", "&Cascade"},
    {-21, "?ARRANGE", "&Arrange Icons"},
    {-22, "?HELPMENU", "&Help"},
    {-23, "?ITEM1", "Preuzmi stari program", "PreuzmiStariProgram", true},
    {-24, "?SEPARATOR2", ""},
    {-25, "?HELPINDEX", "&Contents"},
    {-26, "?HELPSEARCH", "&Search for Help On..."},
    {-27, "?HELPONHELP", "&How to Use Help"},
};

// The item of a label; a label the table lacks does not compile.
consteval const FrameMenuItem& FrameItem(std::string_view label) {
    for (const FrameMenuItem& i : kFrameMenu)
        if (i.label == label) return i;
    throw "no such item of the frame's menu";
}

// A menu item that starts a procedure, with the procedure's name.
struct MenuStart {
    int item;
    const char* procedure;
    bool hide_after;  // the hidden items are shown by their alert key and hidden once chosen
};

// The frame's menu items that start procedures (those of kFrameMenu with one).
std::span<const MenuStart> FrameMenuStarts();

// Aborts with a message naming the first item whose procedure nothing registered, or
// whose number is not the frame menu's item of that procedure with its label and caption.
void CheckMenuProcedures(std::span<const MenuStart> items = FrameMenuStarts());

// The stack the menu's procedure threads ask for.
inline constexpr std::size_t kMenuThreadStack = 25000;

// The version database's server (an SQL Server host with the instance SQLEXPRESS).
inline constexpr const char* kVersionServer = "verzije.local";

const rt::ui::WindowDef& MainWindow();

// The File menu's items that the frame answers itself.
inline constexpr int kPrintSetupItem = FrameItem("?PRINTSETUP").number;
inline constexpr int kExitItem = FrameItem("?EXIT").number;

}  // namespace kvadrin
