// The host folder setting, and the private folder that stands in for an
// installed host's own.
#include "platform/core/host_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/folder_removal.h"
#include "platform/core/host_faults.h"
#include "platform/core/process_state.h"

namespace zarvento {

namespace {
std::optional<std::filesystem::path> hostFolder;
std::map<int, std::filesystem::path> kindFolders;
// The folder made for this process when the user has no runtime folder.
std::optional<std::filesystem::path> freshFolder;

constexpr int kTemporaryFolder = 2;
constexpr int kSettingsFolder = 3;
constexpr const char* kRuntimeName = "zarvento";
constexpr const char* kUserPrefix = "zarvento-";
constexpr const char* kFreshPattern = "zarvento-host-XXXXXX";

// Whether `folder` is a folder (no link to one) of this user that no one
// else may enter. One of ours that others may is narrowed to 0700 when
// `narrow` says so, else refused.
bool IsPrivateFolder(const std::filesystem::path& folder, bool narrow) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) == 0) return true;
    return narrow && ::chmod(folder.c_str(), 0700) == 0;
}

// `folder`, made 0700 when missing; nullopt when it cannot be made or is not
// a private folder of this user (see IsPrivateFolder for `narrow`).
std::optional<std::filesystem::path> MadePrivateFolder(const std::filesystem::path& folder, bool narrow) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!IsPrivateFolder(folder, narrow)) return std::nullopt;
    return folder;
}

// "zarvento" in the user's runtime folder ($XDG_RUNTIME_DIR, which only the
// user may enter), made when missing; nullopt without a runtime folder, or
// when it or ours is not the user's alone.
std::optional<std::filesystem::path> RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/' || !IsPrivateFolder(runtime, false)) return std::nullopt;
    return MadePrivateFolder(std::filesystem::path(runtime) / kRuntimeName, true);
}

void RemoveFreshFolder() {
    if (!freshFolder) return;
    RemoveFolderTree(*freshFolder);
    freshFolder.reset();
}

std::filesystem::path SystemTemporaryFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : base;
}

// "zarvento-<user id>" under the system's temporary folder, made 0700 when
// missing and kept for the user's later processes, as an installed host's
// folder is; nullopt when that name is taken by anything but a folder of
// this user that no one else may enter (a folder once open to others may
// hold their links, so it is not narrowed but passed by).
std::optional<std::filesystem::path> UserTemporaryFolder() {
    return MadePrivateFolder(SystemTemporaryFolder() / (kUserPrefix + std::to_string(::geteuid())), false);
}

// A folder of a new random name under the system's temporary folder, made
// 0700 for this process and removed when it ends (or its state is reset).
std::filesystem::path FreshFolder() {
    if (freshFolder && IsPrivateFolder(*freshFolder, false)) return *freshFolder;
    const std::filesystem::path base = SystemTemporaryFolder();
    std::string pattern = (base / kFreshPattern).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw HostError(STG_E_ACCESSDENIED_,
                        "cannot make the host's temporary folder in " + base.string() + ": " + std::strerror(errno));
    if (!IsPrivateFolder(pattern, false))
        throw HostError(STG_E_ACCESSDENIED_, "the host's temporary folder " + pattern + " is not the user's alone");
    freshFolder = pattern;
    [[maybe_unused]] static const bool removedAtExit = std::atexit(RemoveFreshFolder) == 0;
    return *freshFolder;
}

std::filesystem::path DefaultOfKind(int kind) {
    if (hostFolder) return *hostFolder / (kind == kTemporaryFolder ? "Temp" : "Settings");
    if (kind == kTemporaryFolder) return HostFolder();
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "zarvento";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config" / "zarvento";
    return HostFolder() / "Settings";
}
}  // namespace

ZARVENTO_STATE_RESET {
    hostFolder.reset();
    kindFolders.clear();
    RemoveFreshFolder();
}

std::filesystem::path HostFolder() {
    HostFaults::Check("HostFolder");
    if (hostFolder) return *hostFolder;
    // The default stands in for an installed host's folder: it exists, and
    // only this user may enter it, so no one else can put a file or a
    // folder of their own where the library writes its scripts and their input.
    if (std::optional<std::filesystem::path> runtime = RuntimeFolder()) return *runtime;
    if (freshFolder) return FreshFolder();
    if (std::optional<std::filesystem::path> user = UserTemporaryFolder()) return *user;
    return FreshFolder();
}

void SetHostFolder(std::optional<std::filesystem::path> folder) { hostFolder = std::move(folder); }

std::filesystem::path HostFolderOfKind(int kind) {
    HostFaults::Check("HostFolderOfKind");
    if (kind != kTemporaryFolder && kind != kSettingsFolder)
        throw HostError(E_INVALIDARG_, "the host has no folder of kind " + std::to_string(kind));
    auto set = kindFolders.find(kind);
    const std::filesystem::path folder = set != kindFolders.end() ? set->second : DefaultOfKind(kind);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void SetHostFolderOfKind(int kind, std::optional<std::filesystem::path> folder) {
    if (folder) {
        kindFolders[kind] = std::move(*folder);
    } else {
        kindFolders.erase(kind);
    }
}

}  // namespace zarvento
