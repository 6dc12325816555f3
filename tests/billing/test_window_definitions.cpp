// What holds for every window the program defines: no two controls that the user can reach
// at once answer the same Alt key; every form's controls show fields its records have, and
// Ctrl+H recalls each by its position in the record; a browse's totals open where the
// browse keeps them, under their columns.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "billing/form_definitions.h"
#include "billing/kvd003_browse_kvadrin.h"
#include "billing/kvd004_browse_obaveze.h"
#include "billing/kvd005_browse_obracuni.h"
#include "billing/kvd010_ispis_stanara.h"
#include "billing/kvd011_browse_nazivi.h"
#include "billing/kvd020_izbor_za_fakture.h"
#include "billing/kvd028_browse_klauzul.h"
#include "data/access.h"
#include "data/tables.h"
#include "platform/core/text.h"
#include "platform/ui/list_format.h"
#include "shell/browse.h"
#include "shell/firms_list.h"
#include "shell/form.h"
#include "shell/housekeeping.h"
#include "shell/kvd001_main.h"
#include "shell/kvd002_splash.h"
#include "shell/login.h"

namespace kvtest {
namespace {

using rt::ui::ControlDef;
using rt::ui::Ctl::Menu;
using rt::ui::Ctl::Menubar;

// The letters marked with "&" among the visible controls of one scope: a window's controls
// (its menus apart), or the items of one menu.
using Scope = std::map<char, std::vector<std::string>>;

void Collect(const std::vector<ControlDef>& controls, Scope& scope, std::vector<Scope>& menus) {
    for (const ControlDef& c : controls) {
        if (c.attrs & rt::ui::kHide) continue;
        const std::size_t amp = c.text.find('&');
        if (amp != std::string::npos && amp + 1 < c.text.size())
            scope[static_cast<char>(std::tolower(static_cast<unsigned char>(c.text[amp + 1])))].push_back(
                c.label);
        if (c.kind == Menu || c.kind == Menubar) {
            menus.emplace_back();
            Scope& items = menus.back();
            std::vector<Scope> nested;
            Collect(c.children, items, nested);
            for (Scope& n : nested) menus.push_back(std::move(n));
        } else {
            Collect(c.children, scope, menus);
        }
    }
}

TEST(WindowDefinitions, NoTwoReachableControlsShareAnAccelerator) {
    const std::vector<std::function<const rt::ui::WindowDef&()>> windows = {
        kvadrin::BrowseKvadrinWindow,  kvadrin::UpdateKvadrinWindow,     kvadrin::BrowseObavezeWindow,
        kvadrin::UpdateObavezeWindow,  kvadrin::BrowseNaziviWindow,      kvadrin::UpdateNaziviWindow,
        kvadrin::BrowseKlauzulWindow,  kvadrin::UpdateSklauzulWindow,    kvadrin::BrowseMBaseWindow,
        kvadrin::UpdateMBaseWindow,    kvadrin::PromenaServeraWindow,    kvadrin::MainWindow,
        kvadrin::BrivantSplashWindow,  kvadrin::OtvoriSQLWindow,         kvadrin::MSSQLLogMultiWindow,
        kvadrin::MSSQLLoginWindow,     kvadrin::BrowseObracuniWindow,    kvadrin::UpdateObracWindow,
        kvadrin::BrowseCeneWindow,     kvadrin::UpdateCeneWindow,        kvadrin::KreirajZaduzenjaWindow,
        kvadrin::IzborZaFaktureWindow, kvadrin::BrowseSfaktWindow,       kvadrin::BrowseSpromWindow,
        kvadrin::UpdateSpromWindow,    kvadrin::UpdateSfaktWindow,       kvadrin::ProveraVerzijeWindow,
        kvadrin::PokaziVerWindow,      kvadrin::PrenosUNovuGodinuWindow, kvadrin::PreuzmiStariProgramWindow,
        kvadrin::PreuzmiPodatkeWindow, kvadrin::SortSelectionWindow};
    for (const auto& window : windows) {
        const rt::ui::WindowDef& d = window();
        SCOPED_TRACE(d.module + " " + d.name);
        std::vector<Scope> scopes(1);
        std::vector<Scope> menus;
        Collect(d.controls, scopes.front(), menus);
        for (Scope& m : menus) scopes.push_back(std::move(m));
        for (const Scope& scope : scopes)
            for (const auto& [letter, labels] : scope) {
                std::string all;
                for (const std::string& l : labels) all += l + " ";
                EXPECT_EQ(labels.size(), 1u) << "'" << letter << "': " << all;
            }
    }
}

TEST(WindowDefinitions, FormsRecallTheirFieldsByTheirPositionsInTheRecord) {
    kvadrin::CheckFormDefinitions();  // as the program does when it starts
    using kvadrin::TableId;
    struct Form {
        std::function<const rt::ui::WindowDef&()> window;
        TableId table;
        std::map<std::string, int> numbers;  // control: field number
    };
    const Form forms[] = {
        {kvadrin::UpdateObavezeWindow,
         TableId::OBAVEZE,
         {{"?OBA:SIFRA", 1}, {"?OBA:NAZIV", 2}, {"?OBA:JM", 3}, {"?OBA:NACIN", 4}, {"?OBA:KOLONA", 5}}},
        {kvadrin::UpdateKvadrinWindow,
         TableId::KVADRIN,
         {{"?KVD:BROJ", 1},
          {"?KVD:SP", 2},
          {"?KVD:KOEFICIJENT", 15},
          {"?KVD:SHKORISNIKA", 6},
          {"?KVD:VLASNIK", 3},
          {"?KVD:ADRESA", 4},
          {"?KVD:MESTO", 5},
          {"?KVD:POVRSINA", 7},
          {"?KVD:POVRSINAGR", 8},
          {"?KVD:POVRSINAOST", 9},
          {"?KVD:BROJOSOBA", 10},
          {"?KVD:VODOMER", 11},
          {"?KVD:KALORIMETAR", 12},
          {"?KVD:TELEFON", 13},
          {"?KVD:MOBILNI", 14}}},
        {kvadrin::UpdateNaziviWindow,
         TableId::NAZIVI,
         {{"?NAZ:ANALITIKA", 2},
          {"?NAZ:NAZIV1", 3},
          {"?NAZ:NAZIV2", 4},
          {"?NAZ:ADRESA", 5},
          {"?NAZ:SEDISTE", 6},
          {"?NAZ:ZIRORACUN", 7},
          {"?NAZ:TEKUCI", 10},
          {"?NAZ:KONTAKT", 8},
          {"?NAZ:TELEFONI", 9}}},
        {kvadrin::UpdateSklauzulWindow,
         TableId::SKLAUZUL,
         {{"?SKL:TEKSTKLAUZULE", 1}, {"?SKL:TEKSTPOSLOVNI", 2}, {"?SKL:SIFRA", 3}, {"?SKL:OPIS", 4}}},
        {kvadrin::UpdateObracWindow,
         TableId::OBRAC,
         {{"?OBR:OBRACUN", 1},
          {"?OBR:NAZIV", 2},
          {"?OBR:SVRHA1", 7},
          {"?OBR:SVRHA2", 8},
          {"?OBR:SVRHA3", 9},
          {"?OBR:DATUM", 3},
          {"?OBR:VALUTA", 4},
          {"?OBR:DATUMPROMETA", 6},
          {"?OBR:ZAKLJUCAN", 5}}},
        {kvadrin::UpdateCeneWindow,
         TableId::CENE,
         {{"?CEN:SIFRA", 2}, {"?CEN:KOLICINA", 3}, {"?CEN:CENA", 4}, {"?CEN:UKUPNO", 5}}},
        {kvadrin::UpdateSpromWindow,
         TableId::SPROM,
         {{"?SPR:SIFRA", 5}, {"?SPR:KOLICINA", 6}, {"?SPR:CENA", 7}, {"?SPR:UKUPNO", 8}, {"?SPR:KOLONA", 9}}},
        {kvadrin::UpdateSfaktWindow,
         TableId::SFAKT,
         {{"?SFA:BROJSTANA", 3},
          {"?SFA:SHKORISNIKA", 2},
          {"?SFA:ODRZAVANJE", 4},
          {"?SFA:STRUJA", 5},
          {"?SFA:VODA", 6},
          {"?SFA:OSTALO", 7},
          {"?SFA:DUG", 8},
          {"?SFA:UKUPNO", 9}}},
    };
    for (const Form& f : forms) {
        rt::ui::Window window(f.window());
        SCOPED_TRACE(window.def().module);
        std::map<std::string, int> numbers;
        for (const auto& [feq, number] : kvadrin::RecallFields(window, kvadrin::table_def(f.table).layout))
            numbers[window.Control(feq)->label] = number;
        EXPECT_EQ(numbers, f.numbers);
    }
}

// The menu procedures, registered as the start-up registers them.
void RegisterEveryMenu() {
    kvadrin::RegisterHousekeepingMenu();
    kvadrin::RegisterServicesMenu();
    kvadrin::RegisterUnitsMenu();
    kvadrin::RegisterClausesMenu();
    kvadrin::RegisterBillingMenu();
    kvadrin::RegisterInvoicesMenu();
}

// What the start-up checks: every browse's columns and hidden fields are fields of its
// tables, and every menu item's procedure is registered. A name that does not exist stops
// the program with a message naming it.
TEST(StartUpDeathTest, ABrowseColumnOrAMenuItemBoundToANameThatDoesNotExistStopsTheProgram) {
    kvadrin::CheckBrowseDefinitions();  // the program's own browses pass
    RegisterEveryMenu();
    kvadrin::CheckMenuProcedures();  // and so does its menu

    struct BrowseCase {
        std::vector<std::string> fields, hidden;
        const char* message;
    };
    const BrowseCase browses[] = {
        {{"OBA:SIFRA", "OBA:NAZIVV"}, {}, "browse Probe: column 2 shows unknown field OBA:NAZIVV"},
        {{"OBA:SIFRA", "", "NAZ:NAZIV1"}, {}, "browse Probe: column 3 shows unknown field NAZ:NAZIV1"},
        {{"OBA:SIFRA"},
         {"OBA:SIFRA", "KVD:BROJ"},
         "browse Probe: hidden field 2 shows unknown field KVD:BROJ"},
    };
    for (const BrowseCase& c : browses) {
        SCOPED_TRACE(c.message);
        kvadrin::BrowseDefinition d{
            .table = &kvadrin::Files::OBAVEZE(), .fields = c.fields, .hidden = c.hidden};
        EXPECT_DEATH(kvadrin::CheckBrowseFields("Probe", d), c.message);
    }
    // A table joined to the view lends its fields.
    kvadrin::CheckBrowseFields("Probe", {.table = &kvadrin::Files::OBAVEZE(),
                                         .joined = {&kvadrin::Files::NAZIVI()},
                                         .fields = {"OBA:SIFRA", "NAZ:NAZIV1"}});

    const kvadrin::MenuStart unknown[] = {{-99, "IspisNepostojeci", false}};
    EXPECT_DEATH(kvadrin::CheckMenuProcedures(unknown),
                 "menu item -99 starts procedure IspisNepostojeci, which nothing registered");
    EXPECT_DEATH(
        {
            kvadrin::SetMenuProcedure("BrowseKlauzul", nullptr);
            kvadrin::CheckMenuProcedures();
        },
        "menu item -15 starts procedure BrowseKlauzul, which nothing registered");
    EXPECT_DEATH(kvadrin::MenuProcedure("IspisNepostojeci"), "starts procedure IspisNepostojeci");
}

// A browse keeps each total under the list column it totals (x: the list's plus the widths
// of the columns before it; width: the column's less 2), right-aligned in its picture. The
// windows must open with the totals already there, so that nothing moves when the first
// page is read; the pictures are the widths the largest amounts need.
TEST(WindowDefinitions, EveryTotalOpensUnderTheColumnItTotals) {
    struct Total {
        const char* label;
        int column;  // 1-based
        const char* picture;
    };
    const struct {
        const char* browse;
        const rt::ui::WindowDef& window;
        int y;
        std::vector<Total> totals;
    } browses[] = {
        {"BrowseKvadrin",
         kvadrin::BrowseKvadrinWindow(),
         262,
         {{"?UKPOVRS", 5, "@n12.2"},
          {"?UKGRPOVRS", 6, "@n12.2"},
          {"?UKOSTPOVRS", 7, "@n12.2"},
          {"?UKOSOBA", 8, "@n10.2"}}},
        {"BrowseSFAKT",
         kvadrin::BrowseSfaktWindow(),
         262,
         {{"?ODRZAVANJE", 4, "@n-15.2"},
          {"?STRUJA", 5, "@n-15.2"},
          {"?VODA", 6, "@n-15.2"},
          {"?OSTALO", 7, "@n-15.2"},
          {"?UKUPNO", 8, "@n-15.2"},
          {"?UKDUG", 9, "@n-15.2"},
          {"?UKSAMOT", 10, "@n-15.2"}}},
        {"BrowseSPROM", kvadrin::BrowseSpromWindow(), 174, {{"?UKUPNO", 7, "@n-15.2"}}},
    };
    std::function<const ControlDef*(const std::vector<ControlDef>&, const std::string&)> find =
        [&](const std::vector<ControlDef>& cs, const std::string& label) -> const ControlDef* {
        for (const ControlDef& c : cs) {
            if (c.label == label) return &c;
            if (const ControlDef* f = find(c.children, label)) return f;
        }
        return nullptr;
    };
    for (const auto& b : browses) {
        SCOPED_TRACE(b.browse);
        const ControlDef* list = find(b.window.controls, "?BROWSE:1");
        ASSERT_NE(list, nullptr);
        const std::vector<rt::ui::ListColumn> columns = rt::ui::ParseListFormat(list->format);
        for (const Total& t : b.totals) {
            SCOPED_TRACE(t.label);
            const ControlDef* total = find(b.window.controls, t.label);
            ASSERT_NE(total, nullptr);
            ASSERT_LE(t.column, static_cast<int>(columns.size()));
            int x = list->x;
            for (int c = 1; c < t.column; ++c) x += columns[static_cast<std::size_t>(c - 1)].width;
            EXPECT_EQ(total->kind, rt::ui::Ctl::StringPic);
            EXPECT_EQ(total->x, x);
            EXPECT_EQ(total->w, columns[static_cast<std::size_t>(t.column - 1)].width - 2);
            EXPECT_EQ(total->y, b.y);
            EXPECT_EQ(total->h, 10);
            EXPECT_EQ(total->picture, t.picture);
            EXPECT_NE(total->attrs & rt::ui::kRight, 0u);
        }
    }
}

// The frame's menu items that start procedures, as the user knows them: the caption of
// the item the frame's window shows under each number, the procedure the number starts,
// and which items stay hidden until their alert key. The start-up check holds the same
// tie: an item number bound to another item's procedure, or to no item, stops the program.
TEST(StartUpDeathTest, EachMenuItemStartsTheProcedureOfItsCaption) {
    const struct {
        int number;
        const char* label;
        const char* caption;  // UTF-8
        const char* procedure;
        bool hidden;
    } ties[] = {
        {-6, "?ITEM2", "Ažuriranje programa", "ProveraVerzije", false},
        {-7, "?ITEM3", "Prenos u novu godinu", "PrenosUNovuGodinu", true},
        {-13, "?MATICNIPODACIKVADRIN", "Kvadrin", "BrowseKvadrin", false},
        {-14, "?MATICNIPODACIUSLUGE", "Usluge", "BrowseObaveze", false},
        {-15, "?MATICNIPODACIKLAUZULE", "Klauzule", "BrowseKlauzul", false},
        {-16, "?OBRACUNI", "Obračuni", "BrowseObracuni", false},
        {-17, "?IZRADAFAKTURA", "Izrada faktura", "IzborZaFakture", false},
        {-23, "?ITEM1", "Preuzmi stari program", "PreuzmiStariProgram", true},
    };
    const std::span<const kvadrin::MenuStart> starts = kvadrin::FrameMenuStarts();
    EXPECT_EQ(starts.size(), std::size(ties));
    std::function<const ControlDef*(const std::vector<ControlDef>&, int)> find =
        [&](const std::vector<ControlDef>& cs, int number) -> const ControlDef* {
        for (const ControlDef& c : cs) {
            if (c.number == number && c.kind != Menubar) return &c;
            if (const ControlDef* f = find(c.children, number)) return f;
        }
        return nullptr;
    };
    for (const auto& t : ties) {
        SCOPED_TRACE(t.caption);
        const ControlDef* c = find(kvadrin::MainWindow().controls, t.number);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->label, t.label);
        EXPECT_EQ(rt::cp1250_to_utf8(c->text), t.caption);
        EXPECT_EQ((c->attrs & rt::ui::kHide) != 0, t.hidden);
        int found = 0;
        for (const kvadrin::MenuStart& m : starts) {
            if (m.item != t.number) continue;
            ++found;
            EXPECT_STREQ(m.procedure, t.procedure);
            EXPECT_EQ(m.hide_after, t.hidden);
        }
        EXPECT_EQ(found, 1);
    }

    RegisterEveryMenu();
    const kvadrin::MenuStart swapped[] = {{-16, "BrowseKvadrin", false}};
    EXPECT_DEATH(kvadrin::CheckMenuProcedures(swapped),
                 "stavka menija -16 ne pokreće proceduru BrowseKvadrin u meniju okvira");
    const kvadrin::MenuStart no_item[] = {{-98, "BrowseObracuni", false}};
    EXPECT_DEATH(kvadrin::CheckMenuProcedures(no_item),
                 "stavka menija -98 ne pokreće proceduru BrowseObracuni u meniju okvira");
    const kvadrin::MenuStart not_starting[] = {{-12, "BrowseKvadrin", false}};  // a submenu
    EXPECT_DEATH(kvadrin::CheckMenuProcedures(not_starting),
                 "stavka menija -12 ne pokreće proceduru BrowseKvadrin u meniju okvira");
}

}  // namespace
}  // namespace kvtest
