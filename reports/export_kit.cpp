// The export's kit made beside the old one and moved into place, with the
// note that lets the next export finish a replacement cut off halfway.
#include "reports/export_kit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/core/file_identity.h"
#include "platform/core/folder_removal.h"
#include "platform/core/host_faults.h"
#include "platform/core/text_file.h"
#include "platform/documents/document_file.h"

namespace zarvento {

namespace fs = std::filesystem;

namespace {

// The first line of a note; a note of another form is no note of ours.
constexpr std::string_view kNoteHead = "zarvento export kit 1";
constexpr std::size_t kNoteBytes = 4096;
constexpr const char* kReplaceStep = "ExportKit.Replace";

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string ErrnoText(const std::string& what, const fs::path& path, int err) {
    return what + " " + Quoted(path) + ": " + std::strerror(err);
}

fs::path FolderOf(const fs::path& xml) { return xml.has_parent_path() ? xml.parent_path() : fs::path("."); }

fs::path NotePath(const fs::path& xml) { return xml.string() + ExportKit::kNoteSuffix; }

// The staged folders of the kit's folder begin so.
std::string StagedPrefix(const fs::path& folder) { return folder.filename().string() + ExportKit::kStagedSuffix; }

// Makes the entries of the folder (their names) durable; best effort.
void SyncFolder(const fs::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen()) ::fsync(fd.Get());
}

// The names in the folder, "." and ".." left out.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Why the export may not replace what stands at `path` with a file of the
// kind, or an empty text (nothing there, or a file it may replace).
std::string FileRefusal(const fs::path& path, KitFileKind kind) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : ErrnoText("cannot reach", path, errno);
    if (S_ISLNK(st.st_mode)) return Quoted(path) + " is a link, and the export writes through no link";
    if (std::string refusal = ReplaceRefusal(path); !refusal.empty()) return refusal;
    const bool document = DocumentFile::IsDocumentFile(path.string());
    if (kind == KitFileKind::Document && !document && st.st_size > 0)
        return Quoted(path) + " is not a Zarvento document, and the export's document would take its place";
    if (kind == KitFileKind::Text && document)
        return Quoted(path) + " is a Zarvento document, and the export's text would take its place";
    return {};
}

// Writes the note whole under its name, never through a link that stands
// there: the rename puts it in the link's place.
std::string WriteNote(const fs::path& note, const std::string& text) {
    const fs::path temp = note.string() + ".tmp";
    ::unlink(temp.c_str());
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) return ErrnoText("cannot write", temp, errno);
    const bool written = ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd.Get()) == 0 && fd.Close() == 0;
    const int err = errno;
    if (!written || ::rename(temp.c_str(), note.c_str()) != 0) {
        const int cause = written ? errno : err;
        ::unlink(temp.c_str());
        return ErrnoText("cannot write", note, cause);
    }
    SyncFolder(FolderOf(note));
    return {};
}

struct Note {
    std::string staged;  // the staged folder's name
    bool xml = false;    // the XML is replaced too
    ino_t folder = 0;    // the staged folder's inode: the new kit folder's
};

// The note's content, or the reason it is no note of ours.
std::string ReadNote(const fs::path& note, Note& out) {
    struct stat st {};
    if (::lstat(note.c_str(), &st) != 0) return ErrnoText("cannot read", note, errno);
    if (!S_ISREG(st.st_mode)) return Quoted(note) + " is no note of an export; it is left as it is";
    const FileReadResult read = ReadFileBytes(note, kNoteBytes);
    if (!read.ok) return read.error;
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = read.text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(read.text.substr(at, end - at));
    unsigned long long folder = 0;
    if (lines.size() != 4 || lines[0] != kNoteHead || (lines[2] != "xml" && !lines[2].empty()) ||
        std::sscanf(lines[3].c_str(), "%llu", &folder) != 1)
        return Quoted(note) + " is no note of an export; it is left as it is";
    out.staged = lines[1];
    out.xml = lines[2] == "xml";
    out.folder = static_cast<ino_t>(folder);
    return {};
}

// A random name's tail of six letters and digits.
std::string RandomTail() {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string tail;
    for (int k = 0; k < 6; ++k) tail += kLetters[device() % kLetters.size()];
    return tail;
}

}  // namespace

ExportKit::ExportKit(fs::path xml, fs::path folder) : xml_(std::move(xml)), folder_(std::move(folder)) {}

ExportKit::~ExportKit() {
    if (!staged_.empty() && !committed_) RemoveFolderTree(staged_);
}

std::string ExportKit::Open() {
    const fs::path parent = FolderOf(xml_);
    lock_ = UniqueFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock_.IsOpen()) return ErrnoText("cannot write", xml_, errno);
    if (::flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? "another export is writing into " + Quoted(parent)
                                    : ErrnoText("cannot lock the folder", parent, errno);
    if (std::string error = FinishKitReplacement(xml_, folder_); !error.empty()) return error;
    // What exports killed before they committed left: no note names it.
    const std::string staged = StagedPrefix(folder_);
    const std::string noteTemp = NotePath(xml_).filename().string() + ".tmp";
    for (const std::string& name : NamesIn(parent))
        if (name.starts_with(staged) || name == noteTemp) RemoveFolderTree(parent / name);
    return {};
}

std::string ExportKit::Check(const std::vector<KitFile>& files) const {
    if (xml_.lexically_normal() == folder_.lexically_normal())
        return Quoted(xml_) + " would be both the XML file and the folder of the export";
    if (std::string refusal = FileRefusal(xml_, KitFileKind::Text); !refusal.empty()) return refusal;
    struct stat st {};
    if (::lstat(folder_.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : ErrnoText("cannot reach", folder_, errno);
    if (S_ISLNK(st.st_mode)) return Quoted(folder_) + " is a link, and the export writes through no link";
    if (!S_ISDIR(st.st_mode)) return Quoted(folder_) + " is not a folder, and the export's folder would take its place";
    for (const KitFile& file : files)
        if (std::string refusal = FileRefusal(folder_ / file.name, file.kind); !refusal.empty()) return refusal;
    return {};
}

std::string ExportKit::Stage() {
    const fs::path parent = FolderOf(xml_);
    // A name taken by chance is tried again; a few tries are plenty.
    for (int attempt = 0; attempt < 8 && staged_.empty(); ++attempt) {
        const fs::path name = parent / (StagedPrefix(folder_) + RandomTail());
        // 0777 less the umask, as a folder the user makes.
        if (::mkdir(name.c_str(), 0777) == 0)
            staged_ = name;
        else if (errno != EEXIST)
            return ErrnoText("cannot make the folder", name, errno);
    }
    if (staged_.empty()) return "cannot make a folder of a new name in " + Quoted(parent);
    // The new kit folder keeps the old one's permissions.
    struct stat st {};
    if (::lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::chmod(staged_.c_str(), st.st_mode & 07777);
    return {};
}

std::string ExportKit::Commit(bool xml, bool folder) {
    if (!xml && !folder) return {};
    // Every writer made its file durable; their names in the folder too.
    SyncFolder(staged_);
    if (xml) {
        // The XML file keeps its permissions.
        struct stat st {};
        if (::stat(xml_.c_str(), &st) == 0) ::chmod(StagedXml().c_str(), st.st_mode & 07777);
    }
    if (!folder) {
        // One rename replaces the XML whole.
        if (::rename(StagedXml().c_str(), xml_.c_str()) != 0) return ErrnoText("cannot replace", xml_, errno);
        SyncFolder(FolderOf(xml_));
        return {};
    }
    struct stat st {};
    if (::lstat(staged_.c_str(), &st) != 0) return ErrnoText("cannot reach", staged_, errno);
    const std::string note = std::string(kNoteHead) + "\n" + staged_.filename().string() + "\n" + (xml ? "xml" : "") +
                             "\n" + std::to_string(st.st_ino) + "\n";
    if (std::string error = WriteNote(NotePath(xml_), note); !error.empty()) return error;
    // From here on the replacement is finished, now or by the next export.
    committed_ = true;
    return FinishKitReplacement(xml_, folder_);
}

std::string FinishKitReplacement(const fs::path& xml, const fs::path& folder) {
    const fs::path notePath = NotePath(xml);
    struct stat st {};
    if (::lstat(notePath.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : ErrnoText("cannot reach", notePath, errno);
    Note note;
    if (std::string error = ReadNote(notePath, note); !error.empty()) return error;
    if (!note.staged.starts_with(StagedPrefix(folder)) || note.staged.find('/') != std::string::npos)
        return Quoted(notePath) + " is no note of an export; it is left as it is";
    const fs::path parent = FolderOf(xml);
    const fs::path staged = parent / note.staged;
    const auto isNewFolder = [&](const fs::path& path) {
        struct stat s {};
        return ::lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_ino == note.folder;
    };
    const std::string unfinished = "the export's kit " + Quoted(xml) + " could not be replaced whole: ";
    // Tests cut the replacement off before each of its steps.
    HostFaults::Check(kReplaceStep);
    // The new folder takes the kit folder's place; the old one takes the
    // staged folder's name.
    if (!isNewFolder(folder)) {
        if (!isNewFolder(staged)) return unfinished + "its new folder " + Quoted(staged) + " is gone";
        const bool exchange = ::lstat(folder.c_str(), &st) == 0;
        const int moved = exchange ? ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE)
                                   : ::rename(staged.c_str(), folder.c_str());
        if (moved != 0) return unfinished + ErrnoText("cannot move the new folder to", folder, errno);
    }
    HostFaults::Check(kReplaceStep);
    // The new XML, staged in the new folder, takes the XML file's place.
    const fs::path stagedXml = folder / ExportKit::kStagedXmlName;
    if (::lstat(stagedXml.c_str(), &st) == 0) {
        if (note.xml && S_ISREG(st.st_mode)) {
            if (::rename(stagedXml.c_str(), xml.c_str()) != 0)
                return unfinished + ErrnoText("cannot replace", xml, errno);
        } else {
            RemoveFolderTree(stagedXml);
        }
    }
    HostFaults::Check(kReplaceStep);
    // What the old folder holds that the new one lacks goes over to it (the
    // files of the steps the export did not take, anything of the user's);
    // the rest of the old folder goes.
    if (::lstat(staged.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        const UniqueFd from(::open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const UniqueFd to(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (from.IsOpen() && to.IsOpen())
            for (const std::string& name : NamesIn(staged))
                ::renameat2(from.Get(), name.c_str(), to.Get(), name.c_str(), RENAME_NOREPLACE);
        RemoveFolderTree(staged);
    }
    SyncFolder(folder);
    HostFaults::Check(kReplaceStep);
    if (::unlink(notePath.c_str()) != 0 && errno != ENOENT)
        return unfinished + ErrnoText("cannot remove", notePath, errno);
    SyncFolder(parent);
    return {};
}

}  // namespace zarvento
