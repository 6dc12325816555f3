// The Kerberos ticket of a trusted connection: whether this workstation's ticket cache
// holds a valid ticket, and what a connection that failed lacks for one. The cache is a
// file other programs write, read here with every length checked against what is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt::sql::detail {

// Whether the bytes of a credential cache file hold a ticket valid at `now` (seconds since
// 1970). Bytes not in the cache format hold none.
bool TicketCacheHoldsValidTicket(std::vector<unsigned char> data, std::int64_t now);

// What a trusted connection lacks for its Kerberos ticket, in a sentence; "" when there is
// a ticket (or a cache of a kind that cannot be looked at here).
std::string kerberos_ticket_missing();

}  // namespace rt::sql::detail
