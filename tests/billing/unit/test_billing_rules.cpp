// The rules charge creation and the closing of an invoice's items share: the column a
// line's text names, the invoice's rounded total and the receivable account. Closing an
// invoice nobody changed must write back exactly what charge creation wrote.
#include <string>
#include <vector>

#include "billing/invoice_columns.h"
#include "billing/kvd020_izbor_za_fakture.h"
#include "billing/receivable_posting.h"
#include "data/keys.h"
#include "tests/billing/unit/billing_fixture.h"

namespace {

using kvtest::cp;
using namespace kvadrin;

TEST(InvoiceColumns, TheLinesTextsNameTheColumnsAndNothingElseDoes) {
    const struct {
        const char* kolona;
        InvoiceColumn column;
    } cases[] = {
        {"Održavanje", InvoiceColumn::Odrzavanje},
        {"Održavanje   ", InvoiceColumn::Odrzavanje},
        {"El. energija", InvoiceColumn::Struja},
        {"Voda", InvoiceColumn::Voda},
        {"Ostalo", InvoiceColumn::Ostalo},
        {"odrzavanje", InvoiceColumn::None},
        {"voda", InvoiceColumn::None},
        {" Voda", InvoiceColumn::None},
        {"El.energija", InvoiceColumn::None},
        {"Grejanje", InvoiceColumn::None},
        {"", InvoiceColumn::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kolona);
        EXPECT_EQ(InvoiceColumnOf(cp(c.kolona)), c.column);
    }
}

TEST(InvoiceColumns, TheTotalIsTheFourColumnsRoundedWithoutTheEarlierDebt) {
    SFAKTRecord inv{};
    AddToColumn(inv, InvoiceColumn::Odrzavanje, 100.20);
    AddToColumn(inv, InvoiceColumn::Ostalo, 50.40);
    AddToColumn(inv, InvoiceColumn::None, 1000);  // counts nowhere
    inv.DUG = 77.5;
    EXPECT_EQ(double(inv.ODRZAVANJE), 100.20);
    EXPECT_EQ(double(inv.OSTALO), 50.40);
    EXPECT_EQ(double(inv.STRUJA) + double(inv.VODA), 0.0);
    EXPECT_EQ(InvoiceTotal(inv), 151.0);
}

class ChargesThenClosing : public kvtest::Building {
protected:
    void SetUp() override {
        Building::SetUp();
        SeedSmallBuilding();
        AddPosting(std::string(kReceivableAccount).c_str(), "00002", kRunDate - 10, "D", 40.25, "R1");
    }

    // Closes the items of the customer's invoice of run 5, as the invoice browse does.
    void Close(const char* customer) {
        for (rt::FileManager* fm : {Access::OBRAC(), Access::SFAKT()}) {
            ASSERT_EQ(fm->Open(), 0);
            ASSERT_EQ(fm->UseTable(rt::kUseOpen), 0);
        }
        Files::OBRAC().Clear();
        OBR.OBRACUN = 5;
        ASSERT_EQ(Files::OBRAC().Get(OBR_Po_obracunu), 0);
        Files::SFAKT().Clear();
        SFA.OBRACUN = 5;
        SFA.SHKORISNIKA = customer;
        ASSERT_EQ(Files::SFAKT().Get(SFA_PO_OBRACUNU), 0);
        const InvoiceRewrite r = PreknjiziFakturu();
        EXPECT_TRUE(r.written) << rt::cp1250_to_utf8(r.message);
        for (rt::FileManager* fm : {Access::SFAKT(), Access::OBRAC()}) fm->Close();
    }

    std::vector<std::string> Invoices() {
        return Dump("SFAKT", "", "SHKORISNIKA, BROJSTANA, ODRZAVANJE, STRUJA, VODA, OSTALO, DUG, UKUPNO");
    }
    std::vector<std::string> Postings() {
        return Dump("SKPROMET", "", "NALOG, SINTETIKA, ANALITIKA, DUGPOT, IZNOS, DUGUJE, POTRAZUJE, VEZA");
    }
};

// Charge creation sums the lines into the columns and posts the rounded total; closing the
// items sums them again, rounds again and replaces the posting on the same account. Should
// either side take its own column texts, rounding or account, the invoices or the ledger
// would change here.
TEST_F(ChargesThenClosing, ClosingAnUntouchedInvoiceWritesBackWhatChargeCreationWrote) {
    const ChargeOutcome out = Create(5);
    ASSERT_TRUE(out.created) << out.message;
    const std::vector<std::string> invoices = Invoices(), postings = Postings();
    // Customer 00002's columns sum to 2187.5 (312.5 of it fixed): the total is rounded.
    EXPECT_EQ(Dump("SFAKT", "SHKORISNIKA COLLATE BINARY = '00002'", "ODRZAVANJE, STRUJA, VODA, OSTALO, UKUPNO"),
              std::vector<std::string>{"1125.0|312.5|0.0|750.0|2188.0"});
    for (const char* customer : {"00001", "00002", "00003", "00004"}) {
        SCOPED_TRACE(customer);
        Close(customer);
        EXPECT_EQ(Invoices(), invoices);
        EXPECT_EQ(Postings(), postings);
    }
    EXPECT_EQ(Dump("SKPROMET", "NALOG COLLATE BINARY = 'KVD-05' AND SINTETIKA COLLATE BINARY <> '" +
                                   std::string(kReceivableAccount) + "'"),
              std::vector<std::string>{});
}

}  // namespace
