// DirectoryLock over flock(2). The descriptor is close-on-exec so that child
// processes (a post-processor script) never keep a directory locked.
#include "platform/documents/directory_lock.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zarvento {

std::filesystem::path DirectoryLock::LockFilePath(const std::filesystem::path& dir) { return dir / kFileName; }

bool DirectoryLock::Acquire(const std::filesystem::path& dir, std::string* error) {
    Release();
    const std::filesystem::path file = LockFilePath(dir);
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) {
        if (error) *error = "cannot open the lock file \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    int r = 0;
    do {
        r = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int err = errno;
        if (error) {
            *error = err == EWOULDBLOCK ? "the directory \"" + dir.string() + "\" is locked by another holder"
                                        : "cannot lock \"" + file.string() + "\": " + std::strerror(err);
        }
        return false;
    }
    fd_ = std::move(fd);
    dir_ = dir;
    return true;
}

namespace {

// Renames `from` to `to` unless `to` exists; 0, else the error. Where the
// file system's rename cannot refuse to replace, whether `to` is free is
// asked first.
int MoveUnlessTaken(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::error_code DirectoryLock::CreateLocked(const std::filesystem::path& dir) {
    Release();
    // A name no sweep takes for a session's: it starts with a dot.
    const std::filesystem::path making = dir.parent_path() / ("." + dir.filename().string() + ".new");
    if (::mkdir(making.c_str(), 0777) != 0) return {errno, std::generic_category()};
    // Where the file system keeps no locks the directory is made unlocked,
    // as every directory there is.
    const bool held = Acquire(making);
    if (const int error = MoveUnlessTaken(making, dir); error != 0) {
        const std::error_code failure(error, std::generic_category());
        Release();
        ::unlink(LockFilePath(making).c_str());
        ::rmdir(making.c_str());
        return failure;
    }
    if (held) dir_ = dir;
    return {};
}

void DirectoryLock::Release() {
    fd_.Close();  // closing the only descriptor drops the lock
    dir_.clear();
}

bool DirectoryLock::IsLocked(const std::filesystem::path& dir) {
    UniqueFd fd(::open(LockFilePath(dir).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) return false;
    // A shared probe: two sweeps probing at once do not see each other as holders.
    int r = 0;
    do {
        r = ::flock(fd.Get(), LOCK_SH | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r != 0 && errno == EWOULDBLOCK;
}

}  // namespace zarvento
