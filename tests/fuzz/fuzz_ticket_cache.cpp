// The Kerberos ticket-cache reader over any file: the cache a trusted connection signs in
// with is written by other programs, and a damaged or foreign one must be read as holding
// no ticket, never past its end.
#include <cstdint>
#include <vector>

#include "platform/files/sql/ticket_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    // Before any ticket starts, within the seeds' times, and at the end of 32-bit time.
    for (const std::int64_t now : {std::int64_t{0}, std::int64_t{1500}, std::int64_t{1'800'000'000},
                                   std::int64_t{0xFFFFFFFF}})
        rt::sql::detail::TicketCacheHoldsValidTicket(bytes, now);
    return 0;
}
