// The four columns of an invoice and its total: charge creation sums a run's lines into
// them, closing an invoice's items sums the items into them again; both through these.
#pragma once

#include <string_view>

#include "data/tables.h"

namespace kvadrin {

enum class InvoiceColumn { None, Odrzavanje, Struja, Voda, Ostalo };

// The column a line's SPR:KOLONA (or a service's OBA:KOLONA) names: "Održavanje",
// "El. energija", "Voda" or "Ostalo" (CP1250, trailing blanks ignored, case kept); None
// for any other text, whose amounts count in no column.
InvoiceColumn InvoiceColumnOf(std::string_view kolona);

// Adds `amount` to the invoice's column; nothing for None.
void AddToColumn(SFAKTRecord& invoice, InvoiceColumn column, double amount);

// The invoice's total: its four columns, rounded to whole units (the earlier debt is not
// part of it).
double InvoiceTotal(const SFAKTRecord& invoice);

}  // namespace kvadrin
