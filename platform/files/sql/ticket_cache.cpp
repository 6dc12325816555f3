#include "platform/files/sql/ticket_cache.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace rt::sql::detail {
namespace {

// Reads a credential cache file in the format the Kerberos libraries write (versions 1 to
// 4: a magic 5, the version, for version 4 a header of tags, the default principal, then
// one credential after another to the end of the file). Versions 1 and 2 write numbers in
// the machine's order, 3 and 4 big-endian.
class CacheReader {
public:
    explicit CacheReader(std::vector<unsigned char> data) : d_(std::move(data)) {}

    // Whether the cache holds a ticket valid at `now` (seconds since 1970): a credential
    // that is not one of the cache's configuration entries, started and not yet expired.
    // A cache not in this format holds none.
    bool HoldsValidTicket(std::int64_t now) {
        if (d_.size() < 2 || d_[0] != 5 || d_[1] < 1 || d_[1] > 4) return false;
        version_ = d_[1];
        pos_ = 2;
        if (version_ == 4) {
            std::uint32_t header = 0;
            if (!u16(header) || !skip(header)) return false;
        }
        std::string realm;
        if (!principal(realm)) return false;
        while (pos_ < d_.size()) {
            std::string client_realm, server_realm;
            std::uint32_t n = 0, start = 0, end = 0, times = 0;
            if (!principal(client_realm) || !principal(server_realm)) return false;
            if (!u16(n) || (version_ == 3 && !u16(n)) || !u32(n) || !skip(n)) return false;  // the key
            if (!u32(times) || !u32(start) || !u32(end) || !u32(times))
                return false;                       // auth, start, end, renew
            if (!skip(1) || !u32(n)) return false;  // is_skey, flags
            for (int list = 0; list < 2; ++list) {  // addresses, authdata
                std::uint32_t count = 0;
                if (!u32(count)) return false;
                for (std::uint32_t i = 0; i < count; ++i)
                    if (!u16(n) || !u32(n) || !skip(n)) return false;
            }
            for (int ticket = 0; ticket < 2; ++ticket)  // the ticket, the second ticket
                if (!u32(n) || !skip(n)) return false;
            const bool config = server_realm == "X-CACHECONF:";
            const std::int64_t from = start ? start : 0;
            if (!config && from <= now && static_cast<std::int64_t>(end) > now) return true;
        }
        return false;
    }

private:
    bool number(std::size_t bytes, std::uint32_t& out) {
        if (d_.size() - pos_ < bytes) return false;
        out = 0;
        const bool big = version_ >= 3 || std::endian::native == std::endian::big;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t at = big ? pos_ + i : pos_ + bytes - 1 - i;
            out = (out << 8) | d_[at];
        }
        pos_ += bytes;
        return true;
    }
    bool u16(std::uint32_t& out) { return number(2, out); }
    bool u32(std::uint32_t& out) { return number(4, out); }
    bool skip(std::size_t n) {
        if (d_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    bool text(std::string& out) {
        std::uint32_t n = 0;
        if (!u32(n) || d_.size() - pos_ < n) return false;
        out.assign(reinterpret_cast<const char*>(d_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    bool principal(std::string& realm) {
        std::uint32_t type = 0, count = 0;
        if (version_ >= 2 && !u32(type)) return false;
        if (!u32(count)) return false;
        if (version_ == 1) --count;  // version 1 counts the realm among the components
        if (!text(realm)) return false;
        std::string component;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!text(component)) return false;
        return true;
    }

    std::vector<unsigned char> d_;
    std::size_t pos_ = 0;
    int version_ = 0;
};

}  // namespace

bool TicketCacheHoldsValidTicket(std::vector<unsigned char> data, std::int64_t now) {
    return CacheReader(std::move(data)).HoldsValidTicket(now);
}

namespace {

// klist's answer on the current ticket cache ("-s": silent, the exit status says whether it
// holds a valid ticket); nullopt when klist is not installed.
std::optional<bool> klist_says_valid() {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    char name[] = "klist", silent[] = "-s";
    char* argv[] = {name, silent, nullptr};
    pid_t child = 0;
    const int rc = ::posix_spawnp(&child, "klist", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace

// What a trusted connection lacks for its Kerberos ticket, in a sentence; "" when there is
// a ticket (or a cache of a kind that cannot be looked at here). klist decides where it is
// installed; otherwise the cache file is read.
std::string kerberos_ticket_missing() {
    std::string cache;
    if (const char* env = std::getenv("KRB5CCNAME"); env && *env) {
        cache = env;
        if (cache.rfind("FILE:", 0) == 0)
            cache = cache.substr(5);
        else if (cache.find(':') != std::string::npos)
            return {};  // a cache of another kind (keyring, KCM, ...)
    } else {
        cache = "/tmp/krb5cc_" + std::to_string(::getuid());
    }
    const std::string start =
        "A trusted connection signs in with the Kerberos ticket of a Windows domain user, and ";
    const std::string sign_in = ": sign in to the domain (kinit user@DOMAIN) and connect again.";
    std::error_code ec;
    const auto status = std::filesystem::status(cache, ec);
    if (!std::filesystem::exists(status)) return start + "this workstation has none" + sign_in;
    if (!std::filesystem::is_regular_file(status))
        return start + "its ticket cache " + cache + " is not a file" + sign_in;
    bool valid = false;
    if (const std::optional<bool> klist = klist_says_valid()) {
        valid = *klist;
    } else {
        std::ifstream in(cache, std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        valid = TicketCacheHoldsValidTicket(std::move(data), std::time(nullptr));
    }
    if (!valid)
        return start + "its ticket cache " + cache + " holds no valid ticket (expired, or none)" + sign_in;
    return {};
}

}  // namespace rt::sql::detail
