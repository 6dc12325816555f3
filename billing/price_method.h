// The methods of a service's price (OBA:NACIN), as the services form offers them: the
// price form divides the run's cost by the method's unit total, charge creation takes the
// method's price and quantity for each unit. Both read what a method means from the one
// table of rules here.
#pragma once

#include <string_view>

#include "data/tables.h"

namespace kvadrin {

enum class PriceMethod { None, Area, HeatedArea, Unit, Person, Fixed };

// The method an OBA:NACIN text names (CP1250, trailing blanks ignored, case kept); None
// for any other text.
PriceMethod PriceMethodOf(std::string_view nacin);

// What a method means to the price form and to charge creation.
struct PriceRule {
    PriceMethod method;
    // Water per person (a service of the method "Osoba" in the column "Voda"): priced over
    // the persons of units without a water meter, or at the plain price when there are
    // none; a unit with a meter ("Da") is charged the plain price for a quantity entered
    // later.
    bool water;
    // The row's price column the form writes the method's price into.
    rt::Real CENERecord::*written;
    // The row's price column charge creation charges a unit (the fixed method charges the
    // plain price, which the form also copies into its own column).
    rt::Real CENERecord::*charged;
    // The unit total the form divides the run's cost by (none: the plain price), and its
    // name in the note on a zero total (UTF-8).
    double (*unit_total)();
    const char* total_name;
    // A unit's quantity before its coefficient.
    double (*quantity)(const KVADRINRecord& unit);
};

// The rule of a service's method and column; nullptr for a text that names no method.
const PriceRule* PriceRuleOf(std::string_view nacin, std::string_view kolona);

// A unit's quantity (before its coefficient) and price of a price row whose service is
// `service`; both 0 for a service without a method.
void UnitQuantityAndPrice(const CENERecord& row, const OBAVEZERecord& service, const KVADRINRecord& unit,
                          double& quantity, double& price);

}  // namespace kvadrin
