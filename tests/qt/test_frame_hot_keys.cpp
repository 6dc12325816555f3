// The hot keys of the window the user works in, inside the frame after the login: a letter
// that the frame's menu bar uses too goes to the window's own control ("&FAKTURE PO
// OBRAČUNU" pressed by Alt+F, "C&ena" reached by Alt+E), and a letter that no control of
// the window uses still opens the frame's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "data/access.h"
#include "data/globals.h"
#include "data/keys.h"
#include "data/tables.h"
#include "data/thread_data.h"
#include "platform/core/datetime.h"
#include "platform/core/text.h"
#include "platform/ui/events.h"
#include "platform/ui/window.h"
#include "shell/kvd001_main.h"
#include "tests/qt/test_login_fixture.h"

using namespace kvadrin;
namespace Event = rt::ui::Event;
namespace Key = rt::ui::Key;

namespace kvtest {
namespace {

constexpr const char* kRuns = "IzborZaFakture";
constexpr const char* kInvoices = "BrowseSFAKT";
constexpr const char* kItems = "BrowseSPROM";
constexpr const char* kItemForm = "UpdateSPROM";
constexpr const char* kList = "?BROWSE:1";

// A row written into a table of the firm's database (on a procedure thread).
void AddRow(TableId table) {
    rt::FileManager* fm = Access::Of(table);
    ASSERT_EQ(fm->Open(), 0);
    ASSERT_EQ(fm->UseTable(rt::kUseOpen), 0);
    ASSERT_EQ(Files::Of(table).Add(), 0) << rt::Error();
    fm->Close();
}

// One run with its clause and one invoice of one item: service POV, 2 at 10.00.
void AddInvoiceWithItem() {
    Files::OBRAC().Clear();
    OBR.OBRACUN = 5;
    OBR.NAZIV = "Maj 2024";
    OBR.DATUM = rt::date(5, 31, 2024);
    AddRow(TableId::OBRAC);
    Files::SKLAUZUL().Clear();
    SKL.SIFRA = 5;
    SKL.OPIS = "Klauzula za maj";
    AddRow(TableId::SKLAUZUL);
    Files::NAZIVI().Clear();
    NAZ.ANALITIKA = "00001";
    NAZ.NAZIV1 = "Petar Petrovic";
    AddRow(TableId::NAZIVI);
    Files::KVADRIN().Clear();
    KVD.BROJ = "1";
    KVD.SHKORISNIKA = "00001";
    KVD.KOEFICIJENT = 1.0;
    AddRow(TableId::KVADRIN);
    Files::OBAVEZE().Clear();
    OBA.SIFRA = "POV";
    OBA.NAZIV = "Odrzavanje";
    AddRow(TableId::OBAVEZE);
    Files::SFAKT().Clear();
    SFA.OBRACUN = 5;
    SFA.SHKORISNIKA = "00001";
    SFA.BROJSTANA = "1";
    AddRow(TableId::SFAKT);
    Files::SPROM().Clear();
    SPR.OBRACUN = 5;
    SPR.SHKORISNIKA = "00001";
    SPR.SIFRA = "POV";
    SPR.KOLICINA = 2;
    SPR.CENA = 10;
    SPR.UKUPNO = 20;
    SPR.KOLONA = rt::utf8_to_cp1250("Održavanje");
    SPR.BROJSTANA = "1";
    AddRow(TableId::SPROM);
}

class FrameHotKeysGui : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        WriteFirms({Firm("Alfa", "(localdb)\\kv", "ALFA", "Alfa d.o.o.")});
        for (const char* database : {"ALFA_2024", "VERZIJE"}) MakeDatabase(database);
    }
    // Main through the login up to its open frame, the splash closed by the first menu event.
    void OpenFrame() {
        WriteLoginIni("(localdb)\\kv", "korisnik", "Alfa");
        frame_thread_ = driver.Start([] { Main(); });
        driver.WaitForWindow("MSSQLLogMulti");
        driver.WaitUntil([&] { return driver.Text("MSSQLLogMulti", "?MSBASE") != ""; }, "the firm proposed");
        driver.Press("MSSQLLogMulti", "?OK");
        driver.WaitForWindow("Main");
        driver.WaitForWindow("BrivantSplash");
        rt::ui::rtl_post(Event::Accepted, 0, frame_thread_);
        driver.WaitClosed("BrivantSplash");
    }
    // The menu the toolkit has opened, if any.
    static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // The price of the invoice's item as stored.
    double StoredPrice() {
        double price = -1;
        OnThread([&] {
            rt::FileManager* fm = Access::SPROM();
            fm->Open();
            Files::SPROM().Clear();
            SPR.OBRACUN = 5;
            SPR.SHKORISNIKA = "00001";
            SPR.SIFRA = "POV";
            if (fm->GetByKeyQuiet(SPR_PO_OBRACUNU) == 0) price = SPR.CENA;
            fm->Close();
        });
        return price;
    }
    int frame_thread_ = 0;
};

TEST_F(FrameHotKeysGui, TheWindowsOwnHotKeysComeBeforeTheFramesMenu) {
    OpenFrame();
    OnThread(AddInvoiceWithItem);

    // Alt+F presses "&FAKTURE PO OBRAČUNU", not the frame's "&File".
    driver.Press("Main", "?IZRADAFAKTURA");
    driver.WaitForWindow(kRuns);
    driver.WaitUntil([&] { return driver.RowCount(kRuns, kList) == 1; }, "the run listed");
    driver.Focus(kRuns, kList);
    driver.Keys(kRuns, {Key::Alt | 'F'});
    EXPECT_EQ(OpenMenu(), nullptr) << "the frame's menu opened";
    driver.WaitForWindow(kInvoices);
    driver.WaitUntil([&] { return driver.RowCount(kInvoices, kList) == 1; }, "the invoice listed");

    // A letter no control of the window uses opens the frame's menu still.
    driver.Focus(kInvoices, kList);
    driver.Keys(kInvoices, {Key::Alt | 'W'});
    driver.WaitUntil([] { return OpenMenu() != nullptr; }, "the Window menu");
    EXPECT_EQ(OpenMenu()->title().toStdString(), "&Window");
    driver.ChoosePopup("");

    // Alt+E moves to "Cena" in the item form, not to the frame's "&Edit"; the price typed
    // there is the one OK stores.
    driver.Focus(kInvoices, kList);
    driver.Keys(kInvoices, {Key::F5});
    driver.WaitForWindow(kItems);
    driver.WaitUntil([&] { return driver.RowCount(kItems, kList) == 1; }, "the item listed");
    driver.Focus(kItems, kList);
    driver.Keys(kItems, {Key::Enter});
    driver.WaitForWindow(kItemForm);
    driver.WaitUntil([&] { return driver.Caption(kItemForm) == "Record Will Be Changed"; }, "the item form");
    driver.Focus(kItemForm, "?SPR:SIFRA");
    driver.Keys(kItemForm, {Key::Alt | 'E'});
    EXPECT_EQ(OpenMenu(), nullptr) << "the frame's menu opened";
    driver.WaitUntil([&] { return driver.Focused(kItemForm) == "?SPR:CENA"; }, "the focus on Cena");
    driver.Chars(kItemForm, "12.5");
    driver.Keys(kItemForm, {Key::Alt | 'O'});
    driver.WaitClosed(kItemForm);
    EXPECT_DOUBLE_EQ(StoredPrice(), 12.5);

    driver.Press("Main", "?EXIT");
    driver.WaitForThreads();
}

}  // namespace
}  // namespace kvtest
