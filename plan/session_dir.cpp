// Making, sweeping and removing the plans' session directories.
#include "plan/session_dir.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "catalogs/param_tool.h"
#include "plan/spid.h"
#include "platform/core/folder_removal.h"
#include "platform/core/guid.h"
#include "platform/core/host_folder.h"
#include "platform/core/messages.h"

namespace zarvento {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionRoot = "TEMP_CNC";
constexpr const char* kSessionPrefix = "NC_";
constexpr std::size_t kSessionNameLength = 3 + kGuidTextLength;

bool IsSessionName(const std::string& name) {
    return name.size() == kSessionNameLength && name.compare(0, 3, kSessionPrefix) == 0;
}

// Removes the entries of `dir` whose names `doomed` picks, then `dir` when
// that left it empty; whatever cannot go stays (a non-empty subdirectory
// among them).
template <class Pick>
void RemovePicked(const fs::path& dir, Pick&& doomed) {
    std::error_code ec;
    std::vector<fs::path> picked;
    fs::directory_iterator it(dir, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
        if (doomed(it->path().filename().string())) picked.push_back(it->path());
    for (const auto& file : picked) fs::remove(file, ec);
    fs::remove(dir, ec);
}

void SweepSessions(const fs::path& root) {
    std::error_code ec;
    std::vector<fs::path> stale;
    fs::directory_iterator it(root, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!IsSessionName(it->path().filename().string())) continue;
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        // On this system open files can be deleted, so a live session is
        // told by its lock, not by files that refuse to go.
        if (DirectoryLock::IsLocked(it->path())) continue;
        stale.push_back(it->path());
    }
    // A stale session goes whole: whatever a script left there (a file of
    // any name, a folder, a link, which goes as a link) would otherwise
    // stay for ever, a job's litter after each job. What cannot go stays for
    // a later sweep.
    for (const auto& dir : stale) RemoveFolderTree(dir);
}

// A tool or fixture model copy: "Tool_N" or "Device_N" with a model extension.
bool IsModelCopy(const std::string& name) {
    for (const std::string kind : {"Tool_", "Device_"}) {
        if (name.compare(0, kind.size(), kind) != 0) continue;
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot <= kind.size()) return false;
        const std::string ext = name.substr(dot);
        return ext == ".rdp" || (ext.size() == 4 && ext.compare(2, 2, "3d") == 0);
    }
    return false;
}

}  // namespace

void CreateSessionDir(CSPID& spid) {
    const fs::path root = HostFolder() / kSessionRoot;
    const std::string guid = NewGuidText();
    SweepSessions(root);
    const fs::path session = root / (std::string(kSessionPrefix) + guid);
    spid.sessionDirectory = session.string();
    // Made locked: the host's folder is shared by the user's processes, and
    // another one's sweep must not take this directory for a stale one.
    std::error_code ec = spid.sessionLock.CreateLocked(session);
    if (ec == std::errc::no_such_file_or_directory) {
        std::error_code rootError;
        fs::create_directory(root, rootError);
        ec = spid.sessionLock.CreateLocked(session);
        if (ec) {
            ShowHostMessage("Ошибка создания директории сессии");
            return;
        }
    }
    if (ec) return;
    SetToolSessionDirectory(spid.sessionDirectory);
}

void DeleteSessionDir(CSPID& spid) {
    if (spid.sessionDirectory.empty()) return;
    const fs::path session = spid.sessionDirectory;
    std::error_code ec;
    for (const char* name : {"input.tmp", "output.tmp", "path.tmp", "LSC.txt", "Rastr.tif"})
        fs::remove(session / name, ec);
    spid.sessionLock.Release();
    fs::remove(DirectoryLock::LockFilePath(session), ec);
    // Most sessions hold nothing more and go without being listed (a
    // listing takes a buffer of 32 KiB, which at a job's end came on top of
    // the heap); one that does not is listed for its model copies.
    if (::rmdir(session.c_str()) != 0 && (errno == ENOTEMPTY || errno == EEXIST)) RemovePicked(session, IsModelCopy);
    if (ToolSessionDirectory() == spid.sessionDirectory) SetToolSessionDirectory({});
}

}  // namespace zarvento
