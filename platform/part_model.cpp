// The part model: top parts, bodies with their faces and edges as document
// entities, dimensions and roughness signs.
#include "platform/part_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/host_call_time.h"
#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"

namespace zarvento {

// A null geometry is allowed here: Get then falls back to Bound, which serves a face whose body
// was given through BindLater.
HostFace::HostFace(std::shared_ptr<const Geometry> geometry, int index)
    : geometry_(std::move(geometry)), index_(index) {}
HostFace::~HostFace() = default;

// Colour and light values are always replaced together; a caller that passes only a colour resets
// the light to kDefaultLight through the header's default argument.
void HostFace::SetColour(std::uint32_t colour, const LightValues& light) {
    HostFaults::Check("HostFace.SetColour");
    colour_ = colour;
    light_ = light;
}

// The geometry goes into the GeometryPtr alternative of source_; when it is null, Given reports
// nothing, so a later BindLater may still put the body in its place.
HostEdge::HostEdge(std::shared_ptr<const Geometry> geometry, int index) : source_(std::move(geometry)), index_(index) {}
HostEdge::~HostEdge() = default;

HostCurve::HostCurve(std::shared_ptr<const Geometry> geometry) : geometry_(std::move(geometry)) {}
HostCurve::~HostCurve() = default;

double HostDimension::Nominal() const {
    HostFaults::Check("HostDimension.Nominal");
    return nominal_;
}

// The deviation texts are stored as given, unparsed, and neither flag depends on the other.
void HostDimension::SetTolerance(bool showsTolerance, bool showsDeviations, std::string upper, std::string lower) {
    showsTolerance_ = showsTolerance;
    showsDeviations_ = showsDeviations;
    upper_ = std::move(upper);
    lower_ = std::move(lower);
}

const std::string& HostRoughnessSign::Text() const {
    HostFaults::Check("HostRoughnessSign.Text");
    return text_;
}

// With no usable direction or no body this returns the empty FaceAxis, face 0.
FaceAxis NearestFaceAxis(const HostPart& part, const Point3& origin, const Point3& direction, bool outsideFirst) {
    const auto dot = [](const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    FaceAxis nearest, nearestOutside;
    const double length = std::sqrt(dot(direction, direction));
    // The negated test also turns away a NaN length, which a plain length <= 0 would let through.
    if (!(length > 0) || !part.HasBody()) return nearest;
    const Point3 along{direction[0] / length, direction[1] / length, direction[2] / length};
    // An empty candidate (face 0) always loses. Angles within 1e-12 count as equal, and then the
    // offset decides; on an exact tie of both the earlier face stays.
    const auto nearer = [](const FaceAxis& axis, const FaceAxis& than) {
        return than.face == 0 || axis.angle < than.angle - 1e-12 ||
               (axis.angle <= than.angle + 1e-12 && axis.offset < than.offset);
    };
    const auto& faces = part.Faces();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        HostFace::Turn turn;
        // Faces that report no single axis, such as planes and spheres, are passed over.
        if (!faces[i]->TurnAxis(turn)) continue;
        Point3 d = turn.direction;
        const Point3& p = turn.point;
        // The axis is flipped to point along `along`, so the angle stays in [0, π/2]. For example,
        // the axis (0,0,-1) against the direction (0,0,2) becomes (0,0,1), giving angle 0.
        const double sense = dot(d, along) < 0 ? -1.0 : 1.0;
        for (double& c : d) c *= sense;
        // The clamp keeps acos defined when rounding pushes the dot product of unit vectors just
        // past ±1.
        const double angle = std::acos(std::clamp(dot(d, along), -1.0, 1.0));
        const Point3 to{origin[0] - p[0], origin[1] - p[1], origin[2] - p[2]};
        // The offset is the distance from origin to the axis line, found by removing the part of
        // `to` that lies along d. With an axis through (0,0,0) along z and origin (3,4,5): t = 5,
        // off = (3,4,0), offset 5.
        const double t = dot(to, d);
        const Point3 off{to[0] - t * d[0], to[1] - t * d[1], to[2] - t * d[2]};
        // Faces are numbered from 1, so that 0 can keep meaning no face.
        const FaceAxis axis{static_cast<int>(i) + 1, p, d, angle, std::sqrt(dot(off, off))};
        if (nearer(axis, nearest)) nearest = axis;
        if (turn.outside && nearer(axis, nearestOutside)) nearestOutside = axis;
    }
    // With outsideFirst but no face whose outside looks away from its axis, the nearest of all
    // faces is returned.
    return outsideFirst && nearestOutside.face != 0 ? nearestOutside : nearest;
}

// ---- HostOutline ----

void HostOutline::ClearReferences() {
    // Only the references are cleared; the result stays until ClearResult is called.
    HostFaults::Check("HostOutline.ClearReferences");
    faces_.clear();
    plane_.reset();
}

void HostOutline::ClearResult() {
    HostFaults::Check("HostOutline.ClearResult");
    result_.clear();
}

// A null object is refused before the index is looked at. Index 0 appends, so faces collect and
// repeats are kept. Index 1 replaces the plane without checking its type.
void HostOutline::AddReference(int index, const HostObjectPtr& object) {
    HostFaults::Check("HostOutline.AddReference");
    if (!object) throw HostError(E_POINTER_, "no object to refer to");
    if (index == 0) {
        if (!std::dynamic_pointer_cast<HostFace>(object)) throw HostError(E_INVALIDARG_, "reference 0 takes faces");
        faces_.push_back(object);
    } else if (index == 1) {
        plane_ = object;
    } else {
        throw HostError(DISP_E_BADINDEX_, "the outline has references 0 and 1");
    }
}

int HostOutline::ResultCount() const {
    HostFaults::Check("HostOutline.ResultCount");
    return static_cast<int>(result_.size());
}

// The item's curve list is returned as a copy of its pointers.
std::vector<std::shared_ptr<HostCurve>> HostOutline::ResultCurves(int item) const {
    HostFaults::Check("HostOutline.ResultCurves");
    if (item < 0 || item >= static_cast<int>(result_.size()))
        throw HostError(DISP_E_BADINDEX_, "no result item " + std::to_string(item));
    return result_[static_cast<std::size_t>(item)];
}

// Only the first 64 bytes are read; a shorter file is handled through gcount, and a file that
// cannot be opened gives false.
bool IsStepFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char head[64] = {};
    in.read(head, sizeof head);
    std::string text(head, static_cast<std::size_t>(in.gcount()));
    // A byte-order mark and blank lines may come first.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // If whitespace fills all 64 bytes, or fewer than 12 characters follow it, the compare fails
    // and the result is false.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos && text.compare(start, 12, "ISO-10303-21") == 0;
}

// ---- HostPart ----

HostPart::HostPart() = default;
HostPart::~HostPart() = default;

const std::vector<std::shared_ptr<HostFace>>& HostPart::Faces() const {
    HostFaults::Check("HostPart.Faces");
    return faces_;
}

const std::vector<std::shared_ptr<HostEdge>>& HostPart::Edges() const {
    HostFaults::Check("HostPart.Edges");
    return edges_;
}

const std::vector<std::shared_ptr<HostPart>>& HostPart::SubParts() const {
    HostFaults::Check("HostPart.SubParts");
    return subParts_;
}

const PartProperties& HostPart::Properties() const {
    HostFaults::Check("HostPart.Properties");
    return properties_;
}

namespace {

// The volume of the part's own body, kept with the document under the body's
// checksum (then the volume's bits): a document opened again does not read
// its body for it.
double KeptBodyVolume(const HostPart& part) {
    // Without a document nothing can be kept, so the volume is computed on every call.
    const PartShape& body = part.Body();
    if (body.IsNull()) return 0;
    HostDocument* doc = part.Document();
    if (!doc) return body.Volume();
    // The key uses the persistent id, so it still matches after the document is reopened.
    const std::string name = "volume " + std::to_string(part.PersistentId());
    const std::uint64_t checksum = body.Checksum();
    // The kept bytes are used only when they are exactly 16 and begin with the body's current
    // checksum. A changed body gives a different checksum and falls through to recompute.
    if (const std::string* kept = doc->DerivedResult(name);
        kept && kept->size() == 2 * sizeof(std::uint64_t) &&
        std::memcmp(kept->data(), &checksum, sizeof checksum) == 0) {
        // memcpy reads from the string's bytes without assuming alignment, and bit_cast returns
        // exactly the double that was stored.
        std::uint64_t bits = 0;
        std::memcpy(&bits, kept->data() + sizeof checksum, sizeof bits);
        return std::bit_cast<double>(bits);
    }
    const double volume = body.Volume();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(volume);
    std::string bytes(2 * sizeof(std::uint64_t), '\0');
    std::memcpy(bytes.data(), &checksum, sizeof checksum);
    std::memcpy(bytes.data() + sizeof checksum, &bits, sizeof bits);
    // This overwrites any stale entry under the same name.
    doc->SetDerivedResult(name, std::move(bytes));
    return volume;
}

}  // namespace

// The total is the part's own body plus each sub-part's Volume, recursively; a part without a body
// adds 0.
double HostPart::Volume() const {
    HostFaults::Check("HostPart.Volume");
    HostCallTime::Scope time;
    double volume = KeptBodyVolume(*this);
    for (const auto& sub : subParts_) volume += sub->Volume();
    return volume;
}

// g/cm3 times mm3 is 1e-3 g, 1e-6 kg.
double HostPart::Mass() const { return properties_.density * Volume() * 1e-6; }

// Locking only yields a raw pointer, which is null once the document is gone and is not kept alive
// by this call.
HostDocument* HostPart::Document() const { return document_.lock().get(); }

// The scan is linear and returns the first entity with that name. A found outline is attached to
// the document so that its Document() answers; other entities are returned untouched.
HostObjectPtr HostPart::FindModelObject(const std::string& name) const {
    HostFaults::Check("HostPart.FindModelObject");
    const std::shared_ptr<HostDocument> doc = document_.lock();
    if (!doc) throw HostError(E_POINTER_, "the part belongs to no document");
    for (const auto& e : doc->Entities()) {
        if (e->Name() != name) continue;
        if (auto outline = std::dynamic_pointer_cast<HostOutline>(e)) outline->Attach(doc);
        return e;
    }
    return nullptr;
}

// The name is not checked against existing entities; with duplicates, FindModelObject returns the
// earliest.
std::shared_ptr<HostOutline> HostPart::CreateOutline(const std::string& name) {
    HostFaults::Check("HostPart.CreateOutline");
    const std::shared_ptr<HostDocument> doc = document_.lock();
    if (!doc) throw HostError(E_POINTER_, "the part belongs to no document");
    auto outline = std::make_shared<HostOutline>(name);
    doc->AddEntity(outline);
    outline->Attach(doc);
    changed_ = true;
    return outline;
}

// Any nonzero value turns the switch on.
void HostPart::SetRebuildSwitch(int on) {
    HostFaults::Check("HostPart.SetRebuildSwitch");
    rebuildOn_ = on != 0;
}

void HostPart::SetRedrawSwitch(int on) {
    HostFaults::Check("HostPart.SetRedrawSwitch");
    redrawOn_ = on != 0;
}

void HostPart::SetUndoSwitch(int on) {
    HostFaults::Check("HostPart.SetUndoSwitch");
    undoOn_ = on != 0;
}

bool HostPart::StateFlag() const {
    HostFaults::Check("HostPart.StateFlag");
    return changed_;
}

void HostPart::ResetState() {
    HostFaults::Check("HostPart.ResetState");
    changed_ = false;
}

// Only the part's own members are replaced; the document's entity list is left as it is.
void HostPart::SetBodyParts(PartShape body, std::vector<std::shared_ptr<HostFace>> faces,
                            std::vector<std::shared_ptr<HostEdge>> edges) {
    body_ = std::move(body);
    faces_ = std::move(faces);
    edges_ = std::move(edges);
}

void HostPart::AddSubPart(const std::shared_ptr<HostPart>& part) {
    // The sub-part points back to this part, so TopPart never takes it for the top part.
    part->SetParent(this);
    subParts_.push_back(part);
}

// ---- document functions ----

std::shared_ptr<HostPart> TopPart(const HostDocumentPtr& doc) {
    // The first entity that is a HostPart without a parent is the top part; it is attached again
    // on every call.
    HostFaults::Check("HostDocument.TopPart");
    if (!doc) throw HostError(E_POINTER_, "no document");
    if (doc->Type() == DocumentType::Drawing2D) throw HostError(E_INVALIDARG_, "a drawing has no part");
    for (const auto& e : doc->Entities()) {
        auto part = std::dynamic_pointer_cast<HostPart>(e);
        if (part && !part->Parent()) {
            part->Attach(doc);
            return part;
        }
    }
    // Only when no such part exists is one made and added, so later calls find it.
    auto part = std::make_shared<HostPart>();
    doc->AddEntity(part);
    part->Attach(doc);
    return part;
}

std::vector<std::shared_ptr<HostDimension>> ModelDimensions(const HostDocument& doc, DimensionKind kind) {
    HostFaults::Check("HostDocument.Dimensions");
    std::vector<std::shared_ptr<HostDimension>> out;
    // The type code, a plain call, passes over a body's faces and edges,
    // nearly all the entities of a dense part, and every other entity before
    // the cast (the class is final: each of its objects reports the code).
    for (const auto& e : doc.Entities()) {
        // Null entities are skipped, and the integer type code filters out the rest before the
        // more costly cast.
        if (!e || e->ObjectType() != HostDimension::kObjectType) continue;
        if (auto d = std::dynamic_pointer_cast<HostDimension>(e); d && d->Kind() == kind) out.push_back(d);
    }
    return out;
}

std::vector<std::shared_ptr<HostRoughnessSign>> ModelRoughnessSigns(const HostDocument& doc) {
    HostFaults::Check("HostDocument.RoughnessSigns");
    std::vector<std::shared_ptr<HostRoughnessSign>> out;
    for (const auto& e : doc.Entities()) {
        if (!e || e->ObjectType() != HostRoughnessSign::kObjectType) continue;
        // This applies the same filter by type code as ModelDimensions, with no filter by kind.
        if (auto r = std::dynamic_pointer_cast<HostRoughnessSign>(e)) out.push_back(r);
    }
    return out;
}

}  // namespace zarvento
