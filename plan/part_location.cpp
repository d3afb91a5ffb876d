// Where the active part document lies, or is to be saved.
#include "plan/part_location.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/core/process_state.h"
#include "platform/core/stored_path.h"
#include "platform/documents/host_application.h"

namespace zarvento {

namespace {

// The new part named before its first save, and the file named for it.
struct PlannedPart {
    std::weak_ptr<HostDocument> document;
    std::string path;
} planned;

ZARVENTO_STATE_RESET { planned = PlannedPart{}; }

}  // namespace

void SetPlannedPartPath(const HostDocumentPtr& part, std::string path) {
    planned.document = part;
    planned.path = std::move(path);
}

std::string PartDocumentLocation() {
    HostApplication* app = HostApplicationObject();
    const HostDocumentPtr doc = app ? app->ActiveDocument() : nullptr;
    if (!doc) return {};
    if (!doc->FilePath().empty()) return doc->FilePath();
    return planned.document.lock() == doc ? planned.path : std::string();
}

std::string ModelNameBesideDocument(const std::string& modelPath, const std::string& documentPath) {
    namespace fs = std::filesystem;
    if (modelPath.empty() || documentPath.empty()) return {};
    std::error_code ec;
    const fs::path document = fs::absolute(StoredPathToPath(documentPath), ec).lexically_normal();
    if (ec) return {};
    const fs::path model = fs::absolute(StoredPathToPath(modelPath), ec).lexically_normal();
    if (ec) return {};
    const fs::path name = model.lexically_relative(document.parent_path());
    // Outside the folder the name climbs out of it ("../x.rdp"); the folder
    // itself is no model.
    if (name.empty() || *name.begin() == ".." || *name.begin() == ".") return {};
    return name.generic_string();
}

}  // namespace zarvento
