#include "platform/report/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/system_error.h"
#include "platform/core/text.h"

namespace rt::report {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMark = ".kvadrin-";
constexpr std::size_t kRandom = 6;  // mkstemp's letters

// "<name>.kvadrin-" and six letters or digits.
bool IsCopyName(std::string_view name) {
    if (name.size() <= kMark.size() + kRandom) return false;
    const std::size_t at = name.size() - kRandom - kMark.size();
    if (name.substr(at, kMark.size()) != kMark) return false;
    for (char c : name.substr(at + kMark.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The permissions a new file of this process gets (0666 less the umask). The umask is
// read, not set: setting it, even back, would change it for other threads meanwhile.
mode_t UserFileMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An exclusive lock on the open file; `wait` false: only when free at once.
bool Lock(int fd, bool wait) {
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::string WriteFailure(int err, const std::string& folder) {
    // Where the folder itself is the cause, it is named; any other cause is the system
    // error's own text, as the store and the firms list say it.
    const std::string where = folder.empty() ? std::string(".") : folder;
    switch (err) {
        case EACCES:
        case EPERM: return "nema dozvole za pisanje u folder " + where;
        case EROFS: return "folder " + where + " je samo za čitanje";
        case ENOENT:
        case ENOTDIR: return "folder " + where + " ne postoji";
        default: return rt::cp1250_to_utf8(rt::SystemErrorText(err));
    }
}

void RemoveAbandonedCopies(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsCopyName(name)) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // Its writer holds the lock from the copy's making to its rename: a lock that can
        // be had now is no writer's. The name must still be this file (not renamed into
        // place meanwhile) and the file this user's.
        struct stat held {}, named {};
        if (Lock(fd, false) && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

NewFile::NewFile(std::string path) : path_(std::move(path)) {
    const fs::path p(path_);
    folder_ = p.has_parent_path() ? p.parent_path().string() : std::string();
}

NewFile::~NewFile() {
    if (fd_ < 0) return;
    ::unlink(temp_.c_str());
    ::close(fd_);
}

std::string NewFile::Failed(int err) {
    if (fd_ >= 0) {
        ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    return WriteFailure(err, folder_);
}

std::string NewFile::Open() {
    std::error_code ec;
    if (!folder_.empty() && !fs::is_directory(folder_, ec)) return "folder " + folder_ + " ne postoji";
    RemoveAbandonedCopies(folder_);
    for (;;) {
        std::string templ = path_ + std::string(kMark) + std::string(kRandom, 'X');
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return WriteFailure(errno, folder_);
        // Between the making and the lock another writer's clean-up may have taken the
        // copy for abandoned: then it is gone, and another one is made.
        struct stat st {};
        if (!Lock(fd, true) || ::fstat(fd, &st) != 0) {
            const int err = errno;
            ::unlink(buf.data());
            ::close(fd);
            return WriteFailure(err, folder_);
        }
        if (st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temp_ = buf.data();
        return {};
    }
}

std::string NewFile::Write(std::string_view bytes) {
    if (fd_ < 0) return WriteFailure(EBADF, folder_);
    if (!WriteAll(fd_, bytes)) return Failed(errno);
    return {};
}

std::string NewFile::Commit() {
    if (fd_ < 0) return WriteFailure(EBADF, folder_);
    if (::fsync(fd_) != 0 || ::fchmod(fd_, UserFileMode()) != 0) return Failed(errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Failed(errno);
    // The lock goes with the descriptor, after the copy has its final name.
    ::close(fd_);
    fd_ = -1;
    const int dir = ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::string WriteNewFile(const std::string& path, std::string_view bytes) {
    NewFile file(path);
    std::string error = file.Open();
    if (error.empty()) error = file.Write(bytes);
    if (error.empty()) error = file.Commit();
    return error;
}

}  // namespace rt::report
