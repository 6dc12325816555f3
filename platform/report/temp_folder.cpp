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
// The file in a report's folder that its process holds locked while the folder is in use.
constexpr const char* kOwner = "/.owner";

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
        // A folder without its lock file is being made (or was made by an older program):
        // it is left alone. A lock that can be had is no process's.
        const int fd = ::open((folder + kOwner).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        int locked;
        do locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked == 0) {
            std::error_code rec;
            std::filesystem::remove_all(folder, rec);
        }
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
        if (::mkdtemp(buf.data()) == nullptr) return {};
        const std::string made = buf.data();
        // The lock file takes its name only once it is locked, so that no other report
        // finds the folder unlocked while it is in use.
        const std::string making = made + "/.owner-new";
        const int fd = ::open(making.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::rename(making.c_str(), (made + kOwner).c_str()) != 0) {
            if (fd >= 0) ::close(fd);
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
            return {};
        }
        path_ = made;
        owner_ = fd;
    }
    return path_ + "/" + std::string(name);
}

}  // namespace rt::report
