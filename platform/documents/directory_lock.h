// An advisory lock that marks a directory as in use by a live process, so that
// a sweep of stale directories (left by processes that died) can pass it by.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/unique_fd.h"

namespace zarvento {

// Holds flock() on a lock file inside the directory for the object's life.
// The kernel drops the lock when the process ends however it ends, so a lock
// file without a holder marks a stale directory.
class DirectoryLock {
public:
    // The lock file's name; a sweep takes a stale directory whole, this file too.
    static constexpr const char* kFileName = "zarvento.lock";

    DirectoryLock() = default;
    DirectoryLock(DirectoryLock&& other) noexcept = default;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the lock of `dir`, creating the lock file; never waits. False, with
    // the reason in `error`, when the directory is missing or someone (this
    // process included) already holds it. A held lock is released first.
    bool Acquire(const std::filesystem::path& dir, std::string* error = nullptr);
    // Makes `dir` and takes its lock. The directory is made and locked under
    // another name and only then moved to its own, so a sweep that takes an
    // unlocked directory for stale never meets it unlocked (on a file system
    // without locks it is made all the same, unlocked). The error when `dir`
    // exists already or cannot be made (no_such_file_or_directory when its
    // parent is missing); nothing is left behind then.
    std::error_code CreateLocked(const std::filesystem::path& dir);
    // Drops the lock; the lock file stays (the directory's owner deletes it).
    void Release();

    bool IsHeld() const { return fd_.IsOpen(); }
    const std::filesystem::path& Directory() const { return dir_; }

    static std::filesystem::path LockFilePath(const std::filesystem::path& dir);
    // True when a live process, this one included, holds the lock of `dir`.
    // A directory without a lock file is not locked.
    static bool IsLocked(const std::filesystem::path& dir);

private:
    UniqueFd fd_;
    std::filesystem::path dir_;
};

}  // namespace zarvento
