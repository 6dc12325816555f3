// The frame window: menu bar, toolbar and the firm name.
#include "platform/ui/resource.h"
#include "platform/ui/toolbar.h"
#include "shell/kvd001_main.h"

namespace kvadrin {
namespace {

using namespace rt::ui;

// An item of the menu bar with its number and caption from the frame's menu table.
ControlDef Item(const FrameMenuItem& item, const char* msg = "") {
    ControlDef c = MakeControl(Ctl::Item, std::string(item.label), 0, 0, -1, -1, item.text,
                               item.hidden ? std::uint32_t{kHide} : 0);
    c.number = item.number;
    c.msg = msg;
    return c;
}

ControlDef Menu(const FrameMenuItem& item, std::vector<ControlDef> items) {
    ControlDef c = Item(item);
    c.kind = Ctl::Menu;
    c.children = std::move(items);
    return c;
}

ControlDef Separator(const FrameMenuItem& item) { return Item(item); }

ControlDef Tool(const char* label, int number, const char* icon, const char* tip, int x) {
    ControlDef c = MakeButton(
        {.label = label, .at = {x, 2, 16, 14}, .tip = tip, .icon = icon, .attrs = kDisable | kFlat});
    c.number = number;
    return c;
}

}  // namespace

const WindowDef& MainWindow() {
    static const WindowDef def = [] {
        WindowDef d = MakeWindow({.module = "KVD$KVD001",
                                  .name = "APPFRAME",
                                  .caption = "PALVIN 1.0",
                                  .w = 505,
                                  .h = 318,
                                  .resizable = false,
                                  .mdi = false});
        d.frame = true;
        d.maximized = true;
        d.max_box = true;
        d.icon = "WRENCH1.ICO";

        const FrameMenuItem& menubar = FrameItem("?MENUBAR");
        ControlDef bar = MakeControl(Ctl::Menubar, std::string(menubar.label), 0, 0, -1, -1);
        bar.number = menubar.number;
        bar.children = {
            Menu(FrameItem("?FILEMENU"),
                 {Item(FrameItem("?PRINTSETUP"), "Setup printer"), Separator(FrameItem("?SEPARATOR1")),
                  Item(FrameItem("?EXIT"), "Exit this application"), Item(FrameItem("?ITEM2")),
                  Item(FrameItem("?ITEM3"))}),
            Menu(FrameItem("?EDITMENU"),
                 {Item(FrameItem("?CUT"), "Cut Selection To Clipboard"),
                  Item(FrameItem("?COPY"), "Copy Selection To Clipboard"),
                  Item(FrameItem("?PASTE"), "Paste From Clipboard")}),
            Menu(FrameItem("?MATICNIPODACI"),
                 {Item(FrameItem("?MATICNIPODACIKVADRIN")), Item(FrameItem("?MATICNIPODACIUSLUGE")),
                  Item(FrameItem("?MATICNIPODACIKLAUZULE"))}),
            Item(FrameItem("?OBRACUNI")),
            Item(FrameItem("?IZRADAFAKTURA")),
            Menu(FrameItem("?WINDOWMENU"),
                 {Item(FrameItem("?TILE"), "Arrange multiple opened windows"),
                  Item(FrameItem("?CASCADE"), "Arrange multiple opened windows"),
                  Item(FrameItem("?ARRANGE"), "Arrange the icons for minimized windows")}),
            Menu(FrameItem("?HELPMENU"),
                 {Item(FrameItem("?ITEM1")), Separator(FrameItem("?SEPARATOR2")),
                  Item(FrameItem("?HELPINDEX"), "View the contents of the help file"),
                  Item(FrameItem("?HELPSEARCH"), "Search for help on a subject"),
                  Item(FrameItem("?HELPONHELP"), "Provides general instructions on using help")}),
        };
        d.controls.push_back(bar);

        ControlDef tools = MakeControl(Ctl::Toolbar, "?TOOLBAR", 0, 0, -1, 18);
        int x = 4;
        auto add = [&](const char* label, int number, const char* icon, const char* tip) {
            tools.children.push_back(Tool(label, number, icon, tip, x));
            x += 16;
        };
        add("?TOOLBAR:TOP", ToolbarButton::Top, "VCRFIRST.ICO", "Go to the First Page");
        add("?TOOLBAR:PAGEUP", ToolbarButton::PageUp, "VCRPRIOR.ICO", "Go to the Prior Page");
        add("?TOOLBAR:UP", ToolbarButton::Up, "VCRUP.ICO", "Go to the Prior Record");
        add("?TOOLBAR:LOCATE", ToolbarButton::Locate, "FIND.ICO", "Locate record");
        add("?TOOLBAR:DOWN", ToolbarButton::Down, "VCRDOWN.ICO", "Go to the Next Record");
        add("?TOOLBAR:PAGEDOWN", ToolbarButton::PageDown, "VCRNEXT.ICO", "Go to the Next Page");
        add("?TOOLBAR:BOTTOM", ToolbarButton::Bottom, "VCRLAST.ICO", "Go to the Last Page");
        add("?TOOLBAR:SELECT", ToolbarButton::Select, "MARK.ICO", "Select This Record");
        add("?TOOLBAR:INSERT", ToolbarButton::Insert, "INSERT.ICO", "Insert a New Record");
        add("?TOOLBAR:CHANGE", ToolbarButton::Change, "EDIT.ICO", "Edit This Record");
        add("?TOOLBAR:DELETE", ToolbarButton::Delete, "DELETE.ICO", "Delete This Record");
        add("?TOOLBAR:HISTORY", ToolbarButton::History, "DITTO.ICO", "Previous value");
        add("?TOOLBAR:HELP", ToolbarButton::Help, "HELP.ICO", "Get Help");
        ControlDef firm = MakeControl(Ctl::String, "?NAZIVFIRME", x + 12, 3, 200, 12, {}, "@s30");
        firm.number = 3014;
        firm.font = Font{"Arial", 10, 700, 0x808000};  // teal
        tools.children.push_back(firm);
        d.controls.push_back(tools);
        return d;
    }();
    return def;
}

}  // namespace kvadrin
