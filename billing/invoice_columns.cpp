#include "billing/invoice_columns.h"

#include <string>

#include "platform/core/numeric.h"
#include "platform/core/text.h"

namespace kvadrin {

InvoiceColumn InvoiceColumnOf(std::string_view kolona) {
    struct Entry {
        std::string text;  // CP1250
        InvoiceColumn column;
    };
    static const Entry table[] = {
        {rt::utf8_to_cp1250("Održavanje"), InvoiceColumn::Odrzavanje},
        {"El. energija", InvoiceColumn::Struja},
        {"Voda", InvoiceColumn::Voda},
        {"Ostalo", InvoiceColumn::Ostalo},
    };
    for (const Entry& e : table)
        if (rt::equal_clipped(kolona, e.text)) return e.column;
    return InvoiceColumn::None;
}

void AddToColumn(SFAKTRecord& invoice, InvoiceColumn column, double amount) {
    switch (column) {
        case InvoiceColumn::Odrzavanje: invoice.ODRZAVANJE += amount; break;
        case InvoiceColumn::Struja: invoice.STRUJA += amount; break;
        case InvoiceColumn::Voda: invoice.VODA += amount; break;
        case InvoiceColumn::Ostalo: invoice.OSTALO += amount; break;
        case InvoiceColumn::None: break;
    }
}

double InvoiceTotal(const SFAKTRecord& invoice) {
    return rt::round(((invoice.ODRZAVANJE + invoice.STRUJA) + invoice.VODA) + invoice.OSTALO, 1);
}

}  // namespace kvadrin
