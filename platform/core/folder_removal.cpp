// Removing a folder tree through descriptors, without following links.
#include "platform/core/folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/unique_fd.h"

namespace zarvento {

namespace {

// Folders held open at once while a tree is emptied.
constexpr int kOpenDepth = 32;
// Passes over the top folder: each one after the first removes what the one
// before moved up, kOpenDepth levels deeper at least.
constexpr int kMaxPasses = 1 << 16;

// An open folder whose entries its owner may list and remove: a folder a
// script made unreadable or write-protected is opened up first, as its
// owner may.
void MakeRemovable(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(folder, st.st_mode | S_IRWXU);
}

// The folder `name` in `parent`, never a link to one; one its owner cannot
// read is made readable (the test beforehand reads the entry itself, not
// what a link leads to).
UniqueFd OpenFolderAt(int parent, const char* name) {
    UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.IsOpen() && errno == EACCES && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && ::fchmodat(parent, name, st.st_mode | S_IRWXU, 0) == 0)
        folder = UniqueFd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.IsOpen()) MakeRemovable(folder.Get());
    return folder;
}

// The names in the open folder, "." and ".." left out.
std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int listed = ::dup(folder);
    if (listed < 0) return names;
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

class TreeRemoval {
public:
    explicit TreeRemoval(int top) : top_(top) {}

    // Empties the open folder at `depth` (the top folder's entries are at 1).
    bool Empty(int folder, int depth) {
        bool all = true;
        for (const std::string& name : NamesIn(folder)) all = Remove(folder, name, depth) && all;
        return all;
    }

    // Whether a folder was moved up to the top since the last call.
    bool TakeMoved() { return std::exchange(moved_, false); }

private:
    bool Remove(int folder, const std::string& name, int depth) {
        // A file or a link goes as itself.
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return true;
        if (errno != EISDIR && errno != EPERM) return false;
        if (depth >= kOpenDepth) return MoveUp(folder, name);
        const UniqueFd sub = OpenFolderAt(folder, name.c_str());
        if (!sub.IsOpen()) return false;
        const bool emptied = Empty(sub.Get(), depth + 1);
        return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
    }

    // Moves a folder too deep to open now up to the top, for a later pass.
    bool MoveUp(int folder, const std::string& name) {
        // A name the tree holds already is passed by; each try takes a new one.
        for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
            const std::string up = ".removed-" + std::to_string(++movedCount_);
            if (::renameat2(folder, name.c_str(), top_, up.c_str(), RENAME_NOREPLACE) == 0) {
                moved_ = true;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    static constexpr int kMoveAttempts = 64;
    int top_;
    bool moved_ = false;
    std::size_t movedCount_ = 0;
};

}  // namespace

bool RemoveFolderTree(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(folder.c_str()) == 0;
    const UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!top.IsOpen()) return false;
    MakeRemovable(top.Get());
    TreeRemoval removal(top.Get());
    bool all = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        all = removal.Empty(top.Get(), 1);
        if (!removal.TakeMoved()) break;
    }
    return ::rmdir(folder.c_str()) == 0 && all;
}

}  // namespace zarvento
