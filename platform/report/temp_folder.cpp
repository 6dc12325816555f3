#include "platform/report/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/sysinfo.h"

namespace rt::report {
namespace {

// A real folder (a symbolic link is not followed) of this user that no one else may
// enter, read or write.
bool Private(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

constexpr std::string_view kPrefix = "kvadrin-report-";

// The folder opened (not through a link) and locked; -1 when not. `wait`: until the lock
// is free, else only when it is free now.
int LockFolder(const std::string& path, bool wait) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    int locked;
    do locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    // Still the folder of that name (not removed meanwhile by another's clean-up).
    struct stat held {}, named {};
    if (locked != 0 || ::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string SystemTemp() {
    const char* t = std::getenv("TMPDIR");
    std::string temp = t && *t ? t : "/tmp";
    while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
    return temp;
}

}  // namespace

std::string UserTempBase(std::string* refused) {
    if (refused) refused->clear();
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && Private(x)) return x;
    const std::string temp = SystemTemp();
    const std::string own = temp + "/kvadrin-" + std::to_string(::geteuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        // No folder of our own can be made there (the temporary folder missing or not
        // writable): mkdtemp in it fails alike, and says so by an empty path.
        return temp;
    }
    if (Private(own)) return own;
    // Someone else's folder, a link, or a folder others may enter: never written through.
    if (refused) *refused = own;
    return temp;
}

void RemoveAbandonedReportFolders(const std::string& base) {
    std::error_code ec;
    std::filesystem::directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != kPrefix.size() + 6 || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        const std::string folder = it->path().string();
        if (!Private(folder)) continue;  // not this user's
        // Its report holds the folder locked from its making on: a lock that can be had is
        // no process's.
        const int fd = LockFolder(folder, false);
        if (fd < 0) continue;
        std::error_code rec;
        std::filesystem::remove_all(folder, rec);
        ::close(fd);
    }
}

TempFolder::TempFolder() {
    std::string refused;
    base_ = UserTempBase(&refused);
    if (!refused.empty())
        rt::sys::DebuggerOutput("kvadrin: the temporary folder " + refused +
                                " is not the user's own private folder; it is not used\n");
    // The folders of reports whose process was killed go now.
    if (!base_.empty()) RemoveAbandonedReportFolders(base_);
}

TempFolder::~TempFolder() { Release(); }

void TempFolder::Release() {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    if (owner_ >= 0) ::close(owner_);  // the lock goes once the folder is gone
    owner_ = -1;
    path_.clear();
}

std::string TempFolder::File(std::string_view name) {
    if (!path_.empty() && !Private(path_)) {  // gone, or no longer ours
        path_.clear();
        Release();
    }
    if (path_.empty()) {
        if (base_.empty()) return {};
        std::string templ = base_ + "/" + std::string(kPrefix) + "XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        // Between the making and the lock another report's clean-up may take the empty
        // folder for abandoned: then another one is made.
        for (int attempt = 0; attempt < 8 && owner_ < 0; ++attempt) {
            std::vector<char> made(buf);
            if (::mkdtemp(made.data()) == nullptr) return {};
            owner_ = LockFolder(made.data(), true);
            if (owner_ >= 0)
                path_ = made.data();
            else
                ::rmdir(made.data());  // when still there
        }
        if (owner_ < 0) return {};
    }
    return path_ + "/" + std::string(name);
}

}  // namespace rt::report
