// Pastes that do not come through an entry's own keys: the frame's Edit menu into the entry
// of a register's form, and the keys and menus of a text box of several lines. Each is
// cleaned as an entry's paste is and tells the user, in the program's words, what it left
// out.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/qt/qt_window.h"
#include "platform/ui/events.h"
#include "shell/kvd001_main.h"
#include "tests/qt/small_window.h"
#include "tests/qt/test_login_fixture.h"

using namespace kvadrin;
namespace Event = rt::ui::Event;
namespace Key = rt::ui::Key;

namespace kvtest {
namespace {

constexpr const char* kOneLeftOut = "Iz nalepljenog teksta izostavljen je znak koji se ne može sačuvati.";

void SetClipboard(const char* utf8, std::size_t size) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8, static_cast<qsizetype>(size)));
}

class FramePasteGui : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        WriteFirms({Firm("Alfa", "(localdb)\\kv", "ALFA", "Alfa d.o.o.")});
        for (const char* database : {"ALFA_2024", "VERZIJE"}) MakeDatabase(database);
    }
};

// The frame's Edit > Paste into the entry a form has the focus on is that entry's paste:
// a tab becomes a blank, a letter the code page has not is left out, the text is cut to
// the field, and the user is told both.
TEST_F(FramePasteGui, TheFramesPasteIntoAnEntryIsCleanedAndCutWithAWord) {
    WriteLoginIni("(localdb)\\kv", "korisnik", "Alfa");
    const int frame_thread = driver.Start([] { Main(); });
    driver.WaitForWindow("MSSQLLogMulti");
    driver.WaitUntil([&] { return driver.Text("MSSQLLogMulti", "?MSBASE") != ""; }, "the firm proposed");
    driver.Press("MSSQLLogMulti", "?OK");
    driver.WaitForWindow("Main");
    driver.WaitForWindow("BrivantSplash");
    rt::ui::rtl_post(Event::Accepted, 0, frame_thread);
    driver.WaitClosed("BrivantSplash");

    driver.Press("Main", "?MATICNIPODACIUSLUGE");
    driver.WaitForWindow("BrowseObaveze");
    driver.WaitUntil([&] { return driver.Focused("BrowseObaveze") == "?BROWSE:1"; }, "the services' list");
    driver.Press("Main", "?TOOLBAR:INSERT");
    driver.WaitUntil([&] { return driver.Caption("UpdateOBAVEZE") == "Record Will Be Added"; }, "the form");
    driver.Focus("UpdateOBAVEZE", "?OBA:NAZIV");
    const char pasted[] = "Run\tA \xD0\x96 12345678901234567890";  // Ж
    SetClipboard(pasted, sizeof pasted - 1);
    driver.Press("Main", "?PASTE");
    EXPECT_EQ(driver.Answer("OK"),
              std::string("Polje prima najviše 20 znakova, pa je izostavljen kraj nalepljenog teksta (7 "
                          "znakova): \"4567890\". ") +
                  kOneLeftOut);
    EXPECT_EQ(driver.Text("UpdateOBAVEZE", "?OBA:NAZIV"), "Run A  1234567890123");

    driver.Keys("UpdateOBAVEZE", {Key::Escape});
    driver.Answer("Yes");
    driver.WaitClosed("UpdateOBAVEZE");
    driver.Press("Main", "?EXIT");
    driver.WaitForThreads();
}

// A text box of several lines keeps the lines of a paste and cleans the rest as an entry
// does: a tab a blank, control characters dropped, accents composed, and a letter the code
// page has not left out with the same word.
TEST_F(GuiTest, APasteIntoATextBoxKeepsItsLinesAndIsCleanedAsAnEntrysPaste) {
    static const rt::ui::WindowDef def = [] {
        rt::ui::WindowDef d = SmallDef();
        rt::ui::ControlDef box;
        box.kind = rt::ui::Ctl::Text;
        box.label = "?NOTE";
        box.x = 8;
        box.y = 95;
        box.w = 120;
        box.h = 30;
        box.attrs = rt::ui::kMultiline;
        d.controls.push_back(box);
        return d;
    }();
    SmallWindow s("TextBox");
    s.def = &def;
    driver.Start([&] { s.Run(); });
    driver.WaitForWindow("TextBox");
    auto* box = qobject_cast<QPlainTextEdit*>(driver.Widget("TextBox", "?NOTE"));
    ASSERT_NE(box, nullptr);
    const char pasted[] =
        "Prvi\x1b red\r\nc\xCC\x8C"
        "a\0j\tu\xD0\x96 kuhinji\rkraj";
    SetClipboard(pasted, sizeof pasted - 1);
    driver.Focus("TextBox", "?NOTE");
    driver.Keys("TextBox", {Key::Ctrl | 'V'});
    EXPECT_EQ(driver.Answer("OK"), kOneLeftOut);
    EXPECT_EQ(box->toPlainText().toStdString(), "Prvi red\nčaj u kuhinji\nkraj");
    // The Paste of its context menu goes the same way.
    box->clear();
    box->paste();
    EXPECT_EQ(driver.Answer("OK"), kOneLeftOut);
    EXPECT_EQ(box->toPlainText().toStdString(), "Prvi red\nčaj u kuhinji\nkraj");
    driver.Press("TextBox", "?OK");
    driver.WaitForThreads();
}

}  // namespace
}  // namespace kvtest
