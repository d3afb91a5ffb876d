// The host's side of the modelling module: finding and loading it, and the
// host's functions that need the exact body, each answered by the module.
#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/host_error.h"
#include "platform/part_model/part_model_calls.h"
#include "platform/part_model/stored_body.h"
#include "platform/processes/loaded_module.h"
#include "platform/step_reader_program.h"

namespace zarvento {

namespace {

// The table, or the reason it could not be had.
struct LoadedCalls {
    // Null when the module or its table could not be had; Load then leaves the reason in error.
    const PartModelCalls* calls = nullptr;
    std::string error;
};

// Resolves the entry symbol beside the host module and calls it once for the table. After the
// fallback below, error is never empty when calls is null: either LoadBesideHostModule wrote a
// reason or this function writes one.
LoadedCalls Load() {
    std::string error;
    const auto entry = reinterpret_cast<PartModelCallsEntry>(
        LoadBesideHostModule(kPartModelModuleFile, kPartModelCallsEntry, "modelling calls", error));
    const PartModelCalls* calls = entry ? entry() : nullptr;
    // The symbol was found but its entry function returned no table, or the module failed to load
    // without saying why; either way the caller still gets a reason.
    if (!calls && error.empty()) error = std::string(kPartModelModuleFile) + " answers no modelling calls";
    return {calls, error};
}

}  // namespace

// Returns the named symbol from fileName in the host module's folder, or null with a reason in
// error. A module that loads but lacks the symbol is still kept, not closed.
void* LoadBesideHostModule(const char* fileName, const char* entry, const char* what, std::string& error) {
    // The module lies beside the host module, wherever that was loaded from.
    const std::optional<std::filesystem::path> folder = HostModuleFolder();
    if (!folder) {
        error = "the host module's folder is unknown";
        return nullptr;
    }
    const std::filesystem::path file = *folder / fileName;
    std::unique_ptr<LoadedModule> module = LoadedModule::Load(file, &error);
    // The reason is whatever LoadedModule::Load wrote into error.
    if (!module) return nullptr;
    // The symbol is read before the module is moved into the kept list; the pointer stays usable
    // because that module is never released.
    void* symbol = module->Symbol(entry);
    // Never unloaded: Open CASCADE's libraries keep tables until the process
    // ends. The list is never destroyed, so its modules are not closed at exit.
    static std::mutex keeping;
    static auto* const kept = new std::vector<std::unique_ptr<LoadedModule>>();
    // Only the push onto the shared list is locked; finding and loading the file above run
    // unlocked.
    const std::lock_guard<std::mutex> lock(keeping);
    kept->push_back(std::move(module));
    // For Load's call this reads as the file's path followed by "holds no modelling calls".
    if (!symbol) error = file.string() + " holds no " + what;
    return symbol;
}

// dladdr, given the address of a function in this module, names the shared object that holds it;
// its parent folder is where the modelling module is looked for.
std::optional<std::filesystem::path> HostModuleFolder() {
    Dl_info self{};
    // A zero return or a missing file name means the address could not be matched to a loaded
    // object.
    if (::dladdr(reinterpret_cast<const void*>(&LoadPartModelCalls), &self) == 0 || !self.dli_fname)
        return std::nullopt;
    // For example, a host module at lib/host.so gives the folder lib.
    return std::filesystem::path(self.dli_fname).parent_path();
}

// The static is set on the first call only, so a failed load is also remembered: every later call
// throws the same error without trying to load again.
const PartModelCalls& LoadPartModelCalls() {
    static const LoadedCalls loaded = Load();
    if (!loaded.calls) throw HostError(E_FAIL_, "the modelling module cannot be loaded: " + loaded.error);
    return *loaded.calls;
}

// What is kept of a body is answered without the module.
double PartShape::Volume() const {
    // A null body has volume 0 and never loads the module.
    if (IsNull()) return 0;
    // A volume kept with the body is answered first; only a body without one asks the module to
    // measure it.
    if (impl_->volume) return *impl_->volume;
    return LoadPartModelCalls().shapeVolume(*this);
}

std::string PartShape::Encode() const {
    // A null body encodes to an empty string, which Decode turns back into a null body.
    if (IsNull()) return {};
    // Bytes held from Decode are returned as they are; anything else is encoded by the module.
    if (const std::string* bytes = impl_->StoredBytes()) return *bytes;
    return LoadPartModelCalls().encode(*this);
}

// From here on each call forwards *this and its arguments to the matching entry in the module's
// table. The first of them loads the module, and each throws HostError if it cannot be loaded.
SurfaceKind HostFace::Kind() const { return LoadPartModelCalls().faceKind(*this); }
bool HostFace::IsKind(SurfaceKind kind) const { return LoadPartModelCalls().faceIsKind(*this, kind); }
bool HostFace::Placement(Point3& origin, Point3& axisPoint) const {
    return LoadPartModelCalls().facePlacement(*this, origin, axisPoint);
}
bool HostFace::Centre(Point3& centre) const { return LoadPartModelCalls().faceCentre(*this, centre); }
bool HostFace::TurnsAbout(const Point3& origin, const Point3& direction) const {
    return LoadPartModelCalls().faceTurnsAbout(*this, origin, direction);
}
bool HostFace::TurnAxis(Turn& turn) const { return LoadPartModelCalls().faceTurnAxis(*this, turn); }
bool HostFace::Project(const Point3& p, double& u, double& v) const {
    return LoadPartModelCalls().faceProject(*this, p, u, v);
}
Point3 HostFace::PointAt(double u, double v) const { return LoadPartModelCalls().facePointAt(*this, u, v); }
void HostFace::Box(Point3& min, Point3& max) const { LoadPartModelCalls().faceBox(*this, min, max); }
double HostFace::Area() const { return LoadPartModelCalls().faceArea(*this); }
void HostEdge::Vertices(Point3& first, Point3& last) const { LoadPartModelCalls().edgeVertices(*this, first, last); }
std::shared_ptr<HostCurve> HostEdge::Curve() const { return LoadPartModelCalls().edgeCurve(*this); }
bool HostEdge::Box(Point3& min, Point3& max) const { return LoadPartModelCalls().edgeBox(*this, min, max); }
CurveKind HostCurve::Kind() const { return LoadPartModelCalls().curveKind(*this); }
void HostCurve::Range(double& tmin, double& tmax) const { LoadPartModelCalls().curveRange(*this, tmin, tmax); }
Point3 HostCurve::PointAt(double t) const { return LoadPartModelCalls().curvePointAt(*this, t); }
double HostCurve::Project(const Point3& p) const { return LoadPartModelCalls().curveProject(*this, p); }
bool HostCurve::Arc(Point3& centre, double& radius) const {
    return LoadPartModelCalls().curveArc(*this, centre, radius);
}
std::vector<double> HostCurve::Polyline(double accuracy) const {
    return LoadPartModelCalls().curvePolyline(*this, accuracy);
}
// The part, the face and the reversed flag are handed on unchanged; the module builds the frame.
LocalCoordinateSystem::Frame FrameOnFaceAxis(const HostPart& part, const HostFace& face, bool reversed) {
    return LoadPartModelCalls().frameOnFaceAxis(part, face, reversed);
}
void HostOutline::Rebuild() { LoadPartModelCalls().outlineRebuild(*this); }
// The host's face and edge entities for the body are made and swapped inside the module.
void SetPartBody(HostPart& part, const PartShape& body) { LoadPartModelCalls().setPartBody(part, body); }
void ImportStep(const HostDocumentPtr& doc, const std::string& path, const std::string& body) {
    LoadPartModelCalls().importStep(doc, path, body);
}
HostDocumentPtr OpenStepDocument(const std::string& path) { return LoadPartModelCalls().openStepDocument(path); }
int PartShape::FaceCount() const { return LoadPartModelCalls().shapeFaceCount(*this); }
int PartShape::SolidCount() const { return LoadPartModelCalls().shapeSolidCount(*this); }
// These factories need no existing body, yet they still load the module on their first use.
PartShape PartShape::Revolve(const std::vector<MeridianPiece>& profile, const RevolutionAxis& axis) {
    return LoadPartModelCalls().revolve(profile, axis);
}
PartShape PartShape::Extrude(const std::vector<MeridianPiece>& profile, double z1, double z2) {
    return LoadPartModelCalls().extrude(profile, z1, z2);
}
PartShape PartShape::SweptAlongHelix(const std::vector<MeridianPiece>& profile, double pitch, double turns,
                                     const RevolutionAxis& axis) {
    return LoadPartModelCalls().sweptAlongHelix(profile, pitch, turns, axis);
}
PartShape PartShape::Box(const Point3& min, const Point3& max) { return LoadPartModelCalls().box(min, max); }
PartShape PartShape::Cylinder(const Point3& base, const Point3& direction, double radius, double height) {
    return LoadPartModelCalls().cylinder(base, direction, radius, height);
}
// Cut and Fuse pass both bodies to the module; neither body is changed here, and the result is
// returned as a new PartShape.
PartShape PartShape::Cut(const PartShape& tool) const { return LoadPartModelCalls().cut(*this, tool); }
PartShape PartShape::Fuse(const PartShape& other) const { return LoadPartModelCalls().fuse(*this, other); }
PartShape PartShape::Translated(const Point3& offset) const { return LoadPartModelCalls().translated(*this, offset); }
PartShape PartShape::Rotated(const Point3& origin, const Point3& direction, double degrees) const {
    return LoadPartModelCalls().rotated(*this, origin, direction, degrees);
}
PartShape PartShape::Skin() const { return LoadPartModelCalls().skin(*this); }
PartShape PartShape::AsSplines() const { return LoadPartModelCalls().asSplines(*this); }
void PartShape::WriteStep(const std::string& path, const std::string& name,
                          const std::vector<std::pair<int, std::uint32_t>>& faceColours) const {
    LoadPartModelCalls().writeStep(*this, path, name, faceColours);
}
void PartShape::WriteStepAssembly(const std::string& path, const std::string& name,
                                  const std::vector<Component>& components, LengthUnit unit) {
    LoadPartModelCalls().writeStepAssembly(path, name, components, unit);
}
// The tessellation object comes from the module, and its Value, PointsAndIndices and Normals calls
// go back to the module with it.
std::shared_ptr<FaceTessellation> FaceTessellation::Of(const HostFace& face) {
    return LoadPartModelCalls().tessellationOf(face);
}
double FaceTessellation::Value() const { return LoadPartModelCalls().tessellationValue(*this); }
void FaceTessellation::PointsAndIndices(Variant& points, Variant& indices) const {
    LoadPartModelCalls().tessellationPointsAndIndices(*this, points, indices);
}
void FaceTessellation::Normals(Variant& normals) const { LoadPartModelCalls().tessellationNormals(*this, normals); }
// The view and deflection are passed on unchanged; the outline chains are computed in the module.
std::vector<OutlineChain> ProjectBodyOutline(const PartShape& body, ModelViewOrientation view, double deflection) {
    return LoadPartModelCalls().projectBodyOutline(body, view, deflection);
}
Ref2D Document2D::RegionBoundary(Ref2D group, double x, double y) {
    return LoadPartModelCalls().regionBoundary(*this, group, x, y);
}
// The host's STEP reader program runs inside the module, with the command line passed through
// unchanged; its return value is the program's exit code.
int StepReaderProgram(int argc, char** argv) { return LoadPartModelCalls().stepReaderProgram(argc, argv); }

}  // namespace zarvento
