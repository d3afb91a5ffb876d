// HostDocument: entities with persistent ids, storages, and saving.
#include "platform/documents/host_document.h"

#include <algorithm>

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "platform/core/host_named_object.h"
#include "platform/core/host_variable.h"
#include "platform/documents/document_file.h"
#include "platform/documents/host_application.h"
#include "platform/drawings/host_drawing_container.h"
#include "platform/drawings/host_sketch.h"
#include "platform/drawings/local_coordinate_system.h"

namespace zarvento {

// Gives each entity a persistent id and keeps all entities in one vector sorted by that id, so
// lookup, removal and ownership checks all go through LowerById's guess followed by a binary
// search. New entities get nextId_ through AddEntity, while entities read from a file come in
// through LoadEntity or, all at once, TakeEntitiesInOrder, and every path keeps nextId_ above each
// id held. Saving goes through SaveAs, which refuses while any record is marked unfinished or
// another open document uses the path. Once MarkClosed runs, Storages, Drawings, Rebuild and
// SaveAs throw.
const char* DocumentExtension(DocumentType type) {
    switch (type) {
        case DocumentType::Drawing2D: return ".rdd";
        case DocumentType::Part: return ".rdp";
        case DocumentType::Assembly: return ".rda";
    }
    // A value outside the three types gets an empty extension.
    return "";
}

bool DocumentTypeFromCode(std::int64_t code, DocumentType& out) {
    switch (code) {
        case static_cast<std::int64_t>(DocumentType::Drawing2D): out = DocumentType::Drawing2D; return true;
        case static_cast<std::int64_t>(DocumentType::Part): out = DocumentType::Part; return true;
        case static_cast<std::int64_t>(DocumentType::Assembly): out = DocumentType::Assembly; return true;
        // On an unknown code the function returns false and leaves out as it was.
        default: return false;
    }
}

DocumentType HostDocument::Type() const {
    HostFaults::Check("HostDocument.Type");
    return type_;
}

const std::string& HostDocument::FilePath() const {
    HostFaults::Check("HostDocument.FilePath");
    return filePath_;
}

HostStorages& HostDocument::Storages() {
    HostFaults::Check("HostDocument.Storages");
    if (closed_) throw HostError(E_POINTER_, "the document is closed");
    return storages_;
}

void HostDocument::AddEntity(const HostObjectPtr& obj) {
    HostFaults::Check("HostDocument.AddEntity");
    if (!obj) throw HostError(E_POINTER_, "no entity to add");
    // A non-zero id marks an entity already placed in a document, so the same object cannot be
    // added twice; a fresh entity must come with id 0.
    if (obj->PersistentId() != 0)
        throw HostError(E_INVALIDARG_,
                        "entity #" + std::to_string(obj->PersistentId()) + " already belongs to a document");
    // nextId_ only grows, so ids are never reused within a document, even after a removal.
    obj->SetPersistentId(nextId_++);
    LoadEntity(obj);
}

void HostDocument::LoadEntity(HostObjectPtr obj) {
    const std::int64_t id = obj->PersistentId();
    if (entities_.empty() || entities_.back()->PersistentId() < id) {
        // The usual case: a new entity, or the next row of a file, whose rows come by rising id.
        entities_.push_back(std::move(obj));
    } else {
        // An id of the list's range: its place by id, taken over by this
        // entity where one of that id is there already.
        const auto at = entities_.begin() + (LowerById(id) - entities_.cbegin());
        // With ids 1, 2 and 5 held, loading id 3 inserts it between 2 and 5, while loading id 2
        // again replaces the entity that had id 2.
        if (at != entities_.end() && (*at)->PersistentId() == id)
            *at = std::move(obj);
        else
            entities_.insert(at, std::move(obj));
    }
    // Keeps nextId_ past every loaded id, so a file that holds id 40 makes the next new entity 41
    // at least.
    nextId_ = std::max(nextId_, id + 1);
}

std::vector<HostObjectPtr>::const_iterator HostDocument::LowerById(std::int64_t id) const {
    // The ids of a document read back are mostly 1, 2, 3, ...: the entity
    // at the place its id would have then is tried first.
    if (id >= 1 && static_cast<std::uint64_t>(id) <= entities_.size()) {
        const auto guess = entities_.begin() + static_cast<std::ptrdiff_t>(id - 1);
        if ((*guess)->PersistentId() == id) return guess;
    }
    return std::lower_bound(entities_.begin(), entities_.end(), id,
                            [](const HostObjectPtr& e, std::int64_t want) { return e->PersistentId() < want; });
}

const std::string* HostDocument::DerivedResult(const std::string& name) const {
    const auto it = derived_.find(name);
    return it == derived_.end() ? nullptr : &it->second;
}

void HostDocument::SetDerivedResult(const std::string& name, std::string bytes) {
    // Empty bytes remove the name, so DerivedResult then gives null rather than an empty string.
    if (bytes.empty())
        derived_.erase(name);
    else
        derived_[name] = std::move(bytes);
}

void HostDocument::ReserveEntities(std::size_t count) {
    // Room for the few objects a run adds to a read document (the section's
    // outline), so that adding one does not double a long list.
    constexpr std::size_t kAddedByARun = 8;
    entities_.reserve(count + kAddedByARun);
}

bool HostDocument::TakeEntitiesInOrder(std::vector<HostObjectPtr>& entities) {
    // Only an empty document takes a list, and only one with strictly rising ids. A duplicate or
    // out-of-order pair refuses the whole list and leaves the caller's vector untouched.
    if (!entities_.empty()) return false;
    for (std::size_t k = 1; k < entities.size(); ++k)
        if (entities[k - 1]->PersistentId() >= entities[k]->PersistentId()) return false;
    entities_ = std::move(entities);
    // After a successful take the caller's vector is left empty.
    entities.clear();
    ReserveEntities(entities_.size());
    if (!entities_.empty()) nextId_ = std::max(nextId_, entities_.back()->PersistentId() + 1);
    return true;
}

std::shared_ptr<LocalCoordinateSystem> HostDocument::AddLocalCoordinateSystem(std::string name,
                                                                              std::array<double, 3> origin,
                                                                              std::array<double, 3> axisX,
                                                                              std::array<double, 3> axisY,
                                                                              std::array<double, 3> axisZ) {
    // Each Add method builds its entity and passes it through AddEntity, which gives it the next
    // id.
    auto lcs = std::make_shared<LocalCoordinateSystem>(origin, axisX, axisY, axisZ);
    lcs->SetName(std::move(name));
    AddEntity(lcs);
    return lcs;
}

std::shared_ptr<HostSketch> HostDocument::AddSketch(std::string name) {
    auto s = std::make_shared<HostSketch>(std::move(name));
    AddEntity(s);
    return s;
}

std::shared_ptr<HostNamedObject> HostDocument::AddNamedObject(int objectType, std::string name) {
    auto o = std::make_shared<HostNamedObject>(objectType, std::move(name));
    AddEntity(o);
    return o;
}

std::shared_ptr<HostVariable> HostDocument::AddVariable(std::string name, double value, std::string comment) {
    auto v = std::make_shared<HostVariable>(std::move(name), value, std::move(comment));
    AddEntity(v);
    return v;
}

bool HostDocument::RemoveEntity(const HostObjectPtr& obj) {
    HostFaults::Check("HostDocument.RemoveEntity");
    // Owns checks the object itself at its id's place, so a different object carrying the same id
    // is not removed, and false is returned.
    if (!obj || !Owns(obj.get())) return false;
    entities_.erase(LowerById(obj->PersistentId()));
    return true;
}

HostObjectPtr HostDocument::FindEntity(std::int64_t id) const {
    const auto at = LowerById(id);
    // Null unless an entity with exactly that id is held.
    return at != entities_.end() && (*at)->PersistentId() == id ? *at : nullptr;
}

bool HostDocument::Owns(const HostObject* obj) const {
    if (!obj) return false;
    const auto at = LowerById(obj->PersistentId());
    return at != entities_.end() && at->get() == obj;
}

std::vector<HostObjectPtr> HostDocument::ObjectsOfType(int objectType) const {
    HostFaults::Check("HostDocument.ObjectsOfType");
    std::vector<HostObjectPtr> out;
    for (const auto& e : entities_)
        if (e->ObjectType() == objectType) out.push_back(e);
    return out;
}

namespace {
// The entity as a variable; null for another entity. The type code, a plain
// call, rules out most entities before the cast.
std::shared_ptr<HostVariable> AsVariable(const HostObjectPtr& e) {
    if (!e || e->ObjectType() != HostVariable::kObjectType) return nullptr;
    return std::dynamic_pointer_cast<HostVariable>(e);
}
}  // namespace

std::vector<std::shared_ptr<HostVariable>> HostDocument::Variables() const {
    HostFaults::Check("HostDocument.Variables");
    std::vector<std::shared_ptr<HostVariable>> out;
    for (const auto& e : entities_)
        if (auto v = AsVariable(e)) out.push_back(std::move(v));
    return out;
}

std::shared_ptr<HostSketch> HostDocument::FindSketch(const std::string& name) const {
    HostFaults::Check("HostDocument.FindSketch");
    for (const auto& e : entities_)
        if (auto sk = std::dynamic_pointer_cast<HostSketch>(e); sk && sk->Name() == name) return sk;
    return nullptr;
}

std::shared_ptr<HostVariable> HostDocument::FindVariable(const std::string& name) const {
    for (const auto& e : entities_)
        if (auto v = AsVariable(e); v && v->Name() == name) return v;
    return nullptr;
}

namespace {
DocumentRebuildHandler& RebuildHandler() {
    static DocumentRebuildHandler handler;
    return handler;
}
}  // namespace

void SetDocumentRebuildHandler(DocumentRebuildHandler handler) { RebuildHandler() = std::move(handler); }

void HostDocument::Rebuild() {
    HostFaults::Check("HostDocument.Rebuild");
    if (closed_) throw HostError(E_POINTER_, "the document is closed");
    // The count rises even when no handler is set; a set handler receives this document.
    ++rebuildCount_;
    if (RebuildHandler()) RebuildHandler()(*this);
}

void HostDocument::Save() {
    if (filePath_.empty()) {
        // The Save fault check runs here only for a document with no file yet, since SaveAs runs
        // the same check otherwise.
        HostFaults::Check("HostDocument.Save");
        throw HostError(E_FAIL_, "the document has no file yet");
    }
    SaveAs(filePath_);
}

void HostDocument::SaveAs(const std::string& path, bool mayReplace) {
    HostFaults::Check("HostDocument.Save");
    if (closed_) throw HostError(E_POINTER_, "the document is closed");
    if (path.empty()) throw HostError(E_INVALIDARG_, "no file name to save the document to");
    if (!unfinishedRecords_.empty())
        throw HostError(STG_E_WRITEFAULT_, "the record \"" + *unfinishedRecords_.begin() +
                                               "\" could not be written whole; the document is not saved, so that "
                                               "its file keeps the record as it was");
    // Skipped when no application is connected.
    if (HostApplication* app = HostApplicationObject()) {
        HostDocumentPtr other = app->Documents().FindByPath(path);
        if (other && other.get() != this) throw HostError(E_INVALIDARG_, "another open document uses the file " + path);
    }
    const std::string target = NormalizeDocumentPath(path);
    // Our own file must be as we left it; another file is replaced knowingly.
    const bool ownFile = !filePath_.empty() && target == NormalizeDocumentPath(filePath_);
    // The path and file identity change only after Write returns, so a throwing write leaves the
    // document on its old file.
    fileIdentity_ = DocumentFile::Write(*this, target, mayReplace, ownFile ? &fileIdentity_ : nullptr);
    filePath_ = target;
}

void HostDocument::SetRecordUnfinished(const std::string& name, bool unfinished) {
    if (unfinished)
        unfinishedRecords_.insert(name);
    else
        unfinishedRecords_.erase(name);
}

void HostDocument::MarkClosed() {
    closed_ = true;
    // Besides marking the document closed, this detaches its storages and empties any drawing
    // container it has.
    storages_.DetachAll();
    if (drawings_) drawings_->RemoveAll();
}

HostDrawingContainer& HostDocument::Drawings() {
    HostFaults::Check("HostDocument.Drawings");
    if (closed_) throw HostError(E_POINTER_, "the document is closed");
    // A 2D drawing gets no drawing container. Other document types get one created on the first
    // call and kept afterwards.
    if (type_ == DocumentType::Drawing2D)
        throw HostError(E_POINTER_, "the drawing " +
                                        (FilePath().empty() ? std::string("(not saved yet)") : FilePath()) +
                                        " is the active document, and a drawing has no 3D view");
    if (!drawings_) drawings_ = std::make_shared<HostDrawingContainer>();
    return *drawings_;
}

std::int32_t HostDocument::DocumentReady() const {
    HostFaults::Check("HostDocument.DocumentReady");
    return ready_;
}

}  // namespace zarvento
