#include "billing/price_method.h"

#include <string>

#include "billing/invoice_columns.h"
#include "data/globals.h"
#include "platform/core/text.h"

namespace kvadrin {

PriceMethod PriceMethodOf(std::string_view nacin) {
    struct Entry {
        std::string text;  // CP1250
        PriceMethod method;
    };
    static const Entry table[] = {
        {rt::utf8_to_cp1250("Površina"), PriceMethod::Area},
        {rt::utf8_to_cp1250("Grejna površina"), PriceMethod::HeatedArea},
        {"Stan", PriceMethod::Unit},
        {"Osoba", PriceMethod::Person},
        {"Fiksno", PriceMethod::Fixed},
    };
    for (const Entry& e : table)
        if (rt::equal_clipped(nacin, e.text)) return e.method;
    return PriceMethod::None;
}

const PriceRule* PriceRuleOf(std::string_view nacin, std::string_view kolona) {
    using C = CENERecord;
    using K = KVADRINRecord;
    static const PriceRule rules[] = {
        {PriceMethod::Area, false, &C::CENAPOVR, &C::CENAPOVR, [] { return double(UKPOVRSINA); },
         "ukupna površina", [](const K& k) { return double(k.POVRSINA); }},
        {PriceMethod::HeatedArea, false, &C::CENAGRPOVRS, &C::CENAGRPOVRS, [] { return double(UKPOVRSINAGR); },
         "ukupna grejna površina", [](const K& k) { return double(k.POVRSINAGR); }},
        {PriceMethod::Unit, false, &C::CENASTAN, &C::CENASTAN, [] { return static_cast<double>(UKJEDINICA); },
         "ukupan broj stanova", [](const K&) { return 1.0; }},
        {PriceMethod::Person, false, &C::CENAOSOBA, &C::CENAOSOBA, [] { return double(UKOSOBA); },
         "ukupan broj osoba", [](const K& k) { return double(k.BROJOSOBA); }},
        {PriceMethod::Person, true, &C::CENAVODA, &C::CENAVODA, [] { return double(UKOSOBABEZVODOMERA); },
         "broj osoba bez vodomera", [](const K& k) { return double(k.BROJOSOBA); }},
        {PriceMethod::Fixed, false, &C::CENAFIKSNO, &C::CENA, nullptr, nullptr, [](const K&) { return 1.0; }},
    };
    const PriceMethod method = PriceMethodOf(nacin);
    const bool water = method == PriceMethod::Person && InvoiceColumnOf(kolona) == InvoiceColumn::Voda;
    for (const PriceRule& r : rules)
        if (r.method == method && r.water == water) return &r;
    return nullptr;
}

void UnitQuantityAndPrice(const CENERecord& row, const OBAVEZERecord& service, const KVADRINRecord& unit,
                          double& quantity, double& price) {
    quantity = 0.0;
    price = 0.0;
    const PriceRule* r = PriceRuleOf(service.NACIN.view(), service.KOLONA.view());
    if (!r) return;
    if (r->water && rt::equal_clipped(unit.VODOMER.view(), "Da")) {
        price = row.CENA;  // metered: the quantity is entered on the line later
        return;
    }
    quantity = r->quantity(unit);
    price = row.*r->charged;
}

}  // namespace kvadrin
