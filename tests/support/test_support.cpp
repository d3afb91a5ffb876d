// Shared test helpers.
#include "test_support.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/documents/host_application.h"
#include "platform/documents/host_storage.h"
#include "platform/documents/host_storages.h"
#include "platform/documents/storage_record.h"
#include "platform/processes/component_registry.h"
#include "platform/processes/process_runner.h"
#include "treecontrol/pelmora_lib.h"

namespace zarvento::test {

// Only a HostError is caught; any other exception passes through to the test.
HostError CaughtHostError(const std::function<void()>& f) {
    try {
        f();
    } catch (const HostError& e) {
        return e;
    }
    return HostError(S_OK_, "no error");
}

// The class goes in under its clsid with the module's path and the control flag, and the alias
// ProgID is mapped onto the same clsid, so either name reaches the one module.
void RegisterTreeControl(const std::filesystem::path& module) {
    ClassRegistration entry;
    entry.clsid = pelmora::kPmTreeDlgClsid;
    entry.progId = pelmora::kPmTreeDlgProgId;
    entry.typeName = "pmTreeDlg Control";
    entry.modulePath = module;
    entry.control = true;
    ComponentRegistry::RegisterClass(entry);
    ComponentRegistry::RegisterProgId(pelmora::kPmTreeDlgAliasProgId, pelmora::kPmTreeDlgClsid, entry.typeName);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvento-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so after success the string holds the created folder's
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::map<std::string, std::string> FolderTree(const std::filesystem::path& dir, const std::set<std::string>& skipped) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(dir).string();
        // Matched by the entry's last name at any depth, files as well as folders;
        // disable_recursion_pending keeps the iterator out of a skipped folder. Keys are relative
        // to dir, so dir/a/b.txt is "a/b.txt".
        if (skipped.count(it->path().filename().string())) {
            it.disable_recursion_pending();
            continue;
        }
        // Links are tested first because is_directory follows a link and would record a link to a
        // folder as a folder.
        if (it->is_symlink()) {
            tree[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            tree[name] = "folder";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return tree;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    soft_ = limit.rlim_cur;
    // The soft limit may not exceed the hard one, so a larger request is capped at rlim_max; only
    // the old soft limit is kept for putting back.
    limit.rlim_cur = std::min<rlim_t>(bytes, limit.rlim_max);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the saved soft limit is put back, over whatever hard limit stands now.
    limit.rlim_cur = soft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler_);
}

// A plain join: an empty relative gives the fixtures folder with a trailing slash.
std::string FixturePath(const std::string& relative) { return std::string(ZARVENTO_FIXTURES) + "/" + relative; }

const std::string& ResolvedPython() {
    // As a function-local static, the lookup runs on the first call only, and the language
    // initializes it once even when threads race to that call.
    static const std::string python = [] {
        ProcessRequest request;
        request.program = "python3";
        request.arguments = {"-c", "import sys; sys.stdout.write(sys.executable)"};
        request.timeoutMs = kProductScriptLimitMs;
        const ProcessResult result = RunProcess(request);
        // Without an answer the tests run python3 from PATH and say why they fail there.
        return result.Succeeded() && !result.output.empty() ? result.output : std::string("python3");
    }();
    return python;
}

// doc refers to the closed document afterwards; the caller must use the returned one.
HostDocumentPtr SaveCloseReopen(const HostDocumentPtr& doc, const std::string& path) {
    doc->SaveAs(path);
    HostApplication& app = ConnectHostApplication();
    app.Documents().Close(doc);
    return app.Documents().Open(path);
}

std::shared_ptr<HostRecord> StoredRecord(HostDocument& doc, const std::string& name) {
    // Storage 0 is looked up by an I4 index; a missing storage gives null just as a missing record
    // does.
    auto storage = doc.Storages().Item(Variant::I4(0));
    return storage ? storage->Record(Variant::BStr(name)) : nullptr;
}

std::vector<std::string> StoredEntryNames(HostDocument& doc, const std::string& name) {
    std::vector<std::string> names;
    if (auto r = StoredRecord(doc, name))
        for (const auto& e : r->Entries()) names.push_back(e.name);
    return names;
}

void WriteNamedRecord(const std::string& name, const std::vector<std::pair<std::string, Variant>>& values) {
    StorageRecord record;
    // ASSERT_TRUE returns from this void function on failure, so nothing is added to a record that
    // did not open.
    ASSERT_TRUE(record.OpenWrite(name));
    for (const auto& [key, value] : values) record.AddNamedValue(key, value);
    record.Flush();
}

void WriteRecordValues(const std::string& name, std::vector<Variant> values) {
    StorageRecord record;
    ASSERT_TRUE(record.OpenWrite(name));
    for (Variant& v : values) record.AddValue(v);
}

std::vector<Variant> RecordValues(const std::string& name) {
    StorageRecord record;
    // EXPECT_TRUE is used here because ASSERT_TRUE cannot stand in a function returning a value;
    // after a failed open the reads still run.
    EXPECT_TRUE(record.OpenRead(name));
    std::vector<Variant> values;
    // At most 1000 values are read, ending earlier at the first Empty one, which is not included.
    for (int k = 0; k < 1000; ++k) {
        Variant v;
        if (record.ReadValue(v).IsEmpty()) break;
        values.push_back(v);
    }
    return values;
}

}  // namespace zarvento::test
