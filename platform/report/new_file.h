// A file a report writes for the user (a PDF): its content goes to a temporary copy beside
// it and is moved into place whole, so that the user's folder never holds half a file and
// writers of the same name on several workstations never meet. The copy is made with
// mkstemp ("<file>.kvadrin-XXXXXX", owner only) and locked while it is written; the file
// in place gets the permissions a new file of the user gets. A copy left by a writer that
// was killed is removed by the next writer in that folder; a copy another writer still
// holds is left alone.
#pragma once

#include <string>
#include <string_view>

namespace rt::report {

class NewFile {
public:
    explicit NewFile(std::string path);
    // A copy not put in place is removed.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Each answers "" or why the file cannot be written (UTF-8, for the user).
    // The temporary copy made and locked (the abandoned copies of the folder removed first).
    std::string Open();
    std::string Write(std::string_view bytes);
    // Synced, given the user's permissions and moved into place.
    std::string Commit();

    const std::string& TemporaryPath() const { return temp_; }

private:
    std::string Failed(int err);
    std::string path_, folder_, temp_;
    int fd_ = -1;
};

// The whole content written as above; "" or why not.
std::string WriteNewFile(const std::string& path, std::string_view bytes);

// The copies in `folder` whose writers are gone (a process that ended before its rename):
// regular files of this user named "<name>.kvadrin-XXXXXX" that no process holds locked.
void RemoveAbandonedCopies(const std::string& folder);

// Why a file could not be written in `folder`, for an errno code (UTF-8).
std::string WriteFailure(int err, const std::string& folder);

}  // namespace rt::report
