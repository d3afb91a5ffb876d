// The unit base: common fields, copies, transforms, selection, the shared
// intersection filter and the split at points.
#include "geometry/unit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "geometry/contour.h"
#include "geometry/exception.h"
#include "geometry/lsc_transform.h"
#include "geometry/primitives.h"
#include "geometry/unit_colours.h"
#include "platform/core/host_error.h"
#include "platform/core/messages.h"
#include "platform/dialogs/selection_manager.h"

namespace zarvento {

namespace {

// Returns the host's selection manager, or throws HostError when the host has none. The Select and
// Unselect loops below call it once for each non-null object, so a unit whose objects are all null
// never needs a manager.
SelectionManager& RequireSelectionManager() {
    SelectionManager* manager = HostSelectionManager();
    if (!manager) throw HostError(E_POINTER_, "no selection manager");
    return *manager;
}

// Maps 1 to -1 and every other value, 0 included, to 1. MirrorZ, MirrorX and InvertDirection
// negate instead, which leaves 0 as 0.
std::int16_t FlippedDirection(std::int16_t dir) { return dir == 1 ? -1 : 1; }

}  // namespace

// Shifts the angle by one turn at most in either direction. With slack 0.01, a = 6.3 lies above 2π
// - 0.01 (about 6.273) and becomes about 0.0168. a = -0.005 is not below -0.01, so it is left as
// it is.
double NormalizeAngle(double a, double slack) {
    if (a > 2 * PI - slack) a -= 2 * PI;
    if (a < -slack) a += 2 * PI;
    return a;
}

void CheckPointStep(double step, double length) {
    // The negated tests also reject a NaN step. In the second test they reject a NaN or infinite
    // ratio. Example: length 10 with step 0.001 asks for 10000 points, and it throws when that
    // exceeds kMaxStepPoints.
    if (!(step > 0.0) || !std::isfinite(step)) throw Exception("Invalid step for points along a unit");
    if (!(length / step <= kMaxStepPoints)) throw Exception("Too many points along a unit: the step is too small");
}

// Grows `box` in place on each axis so that it also covers `other`.
void UniteBoxes(BoundBox& box, const BoundBox& other) {
    box.zmin = std::min(box.zmin, other.zmin);
    box.xmin = std::min(box.xmin, other.xmin);
    box.zmax = std::max(box.zmax, other.zmax);
    box.xmax = std::max(box.xmax, other.xmax);
}

// The members' initialisers give every field the value InitFields sets: a
// new unit does not pay for setting them twice (contours make units by the
// ten thousand).
CUnit::CUnit(char kind) : Kind(kind) {}

CUnit::CUnit(char kind, const SharedName& surfaceName) : SurfaceName(surfaceName), Kind(kind) {}

// Copies every field directly. The rare values are copied only when their copied flag is set,
// through CopiedValues, so drawn state (host object id, edge, face, colour) never passes to the
// new unit.
CUnit::CUnit(CopyOf copy)
    : SurfaceName(copy.unit.SurfaceName),
      StartPoint(copy.unit.StartPoint),
      EndPoint(copy.unit.EndPoint),
      CentrePoint(copy.unit.CentrePoint),
      SourceUnit(copy.unit.SourceUnit),
      HostObjects(copy.unit.HostObjects),
      DirVector(copy.unit.DirVector),
      Selected(copy.unit.Selected),
      IsRapid(copy.unit.IsRapid),
      IsMarked(copy.unit.IsMarked),
      FromComplex(copy.unit.FromComplex),
      Kind(copy.unit.Kind),
      rare_(copy.unit.CopiedValues()) {}

CUnit::~CUnit() = default;

// Resets the fields to their construction values. An allocated rare state stays allocated: its
// values are cleared and its host object id is zeroed, while its edge, face, source object and
// face colour remain.
void CUnit::InitFields() {
    StartPoint = EndPoint = CentrePoint = Point3D{};
    if (rare_) {
        rare_->ClearValues();
        rare_->drawn.hostObjectId = 0;
    }
    SourceUnit = nullptr;
    Selected = false;
    DirVector = 1;
    IsRapid = IsMarked = FromComplex = false;
    HostObjects.Free();
    SurfaceName.clear();
}

// The fields copied here are those CUnit(CopyOf) takes: the two go together.
void CUnit::CopyFrom(const CUnit& other) {
    if (this == &other) return;
    SourceUnit = other.SourceUnit;
    HostObjects = other.HostObjects;
    Selected = other.Selected;
    StartPoint = other.StartPoint;
    EndPoint = other.EndPoint;
    CentrePoint = other.CentrePoint;
    // Takes the rare values only when the other unit marked them as copied. Otherwise it clears
    // this unit's values without allocating any, and this unit's drawn state stays untouched
    // either way.
    if (other.rare_ && other.rare_->copied)
        Rare().TakeValues(*other.rare_);
    else if (rare_)
        rare_->ClearValues();
    DirVector = other.DirVector;
    SurfaceName = other.SurfaceName;
    Kind = other.Kind;
    IsRapid = other.IsRapid;
    IsMarked = other.IsMarked;
    FromComplex = other.FromComplex;
}

bool CUnit::ClonesExactly() const { return false; }

// Reports whether any drawn trace is held. A unit with no rare state answers false without
// allocating one.
bool CUnit::HoldsDrawnState() const {
    if (!rare_) return false;
    const DrawnState& drawn = rare_->drawn;
    return drawn.hostObjectId != 0 || drawn.sourceObject || drawn.edge || drawn.face || drawn.faceColour != 0;
}

const HostObjectPtr CUnit::kNoObject;

// Allocates the rare state on first use. Setters that must store a value go through here, while
// readers test rare_ first so that plain units never allocate.
CUnit::RareState& CUnit::Rare() {
    if (!rare_) rare_ = std::make_unique<RareState>();
    return *rare_;
}

CUnit::DrawnState& CUnit::Drawn() { return Rare().drawn; }

void CUnit::SetHostObjectId(Ref2D id) {
    // An id of 0 on a unit with no rare state is not stored, because an absent state already reads
    // as 0. Any other id allocates the state.
    if (id != 0 || rare_) Drawn().hostObjectId = id;
}

void CUnit::SetFaceColour(std::uint32_t colour) {
    // Handles a colour of 0 the same way as SetHostObjectId handles an id of 0.
    if (colour != 0 || rare_) Drawn().faceColour = colour;
}

// Only z and x of the two ends are replaced. The y values and the centre come from the clone. A
// null clone is returned as null.
UnitPtr CUnit::CloneWithEnds(double z1, double x1, double z2, double x2) const {
    UnitPtr copy = Clone();
    if (!copy) return copy;
    copy->StartPoint.z = z1;
    copy->StartPoint.x = x1;
    copy->EndPoint.z = z2;
    copy->EndPoint.x = x2;
    return copy;
}

// GetMidPoint receives only the two ends, so the result is the midpoint of the chord between them.
void CUnit::GetMiddlePoint(IntersectPoint& out) const {
    GetMidPoint(out, StartPoint.z, StartPoint.x, EndPoint.z, EndPoint.x);
}

// Sorts the caller's points in place by their length from the start, then clones one piece between
// each pair of consecutive distinct positions. Example: a unit from z 0 to 10 with points at 7, 3
// and 3 sorts them to 3, 3, 7 and yields the pieces 0–3, 3–7 and 7–10.
void CUnit::SplitAtPoints(UnitList& units, IntersectPointList& points) const {
    const std::uint32_t n = points.Count();
    std::vector<double> keys(n);
    for (std::uint32_t i = 0; i < n; ++i) keys[i] = GetLengthToPoint(points[i].z, points[i].x);
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts an index vector, so GetLengthToPoint runs once per point. The stable sort keeps points
    // with equal lengths in their given order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    std::vector<IntersectPoint> sorted(n);
    for (std::uint32_t i = 0; i < n; ++i) sorted[i] = points[order[i]];
    for (std::uint32_t i = 0; i < n; ++i) points[i] = sorted[i];

    double cz = StartPoint.z, cx = StartPoint.x;
    for (std::uint32_t i = 0; i < n; ++i) {
        const IntersectPoint& p = points[i];
        // A point at the current position, such as a duplicate or a point at the start, would give
        // a zero-length piece, so it is skipped.
        if (IsEqualPoint(cz, cx, p.z, p.x)) continue;
        if (UnitPtr piece = CloneWithEnds(cz, cx, p.z, p.x)) units.Add(std::move(piece));
        cz = p.z;
        cx = p.x;
    }
    // Closes the last piece at the end point unless the last split point already lies there.
    if (!IsEqualPoint(cz, cx, EndPoint.z, EndPoint.x)) {
        if (UnitPtr piece = CloneWithEnds(cz, cx, EndPoint.z, EndPoint.x)) units.Add(std::move(piece));
    }
}

void CUnit::SetSourceObject(const HostObjectPtr& object) {
    // Skips the store when the object is already the current source, so that such a call never
    // allocates rare state.
    if (SameHostObject(GetSourceInterface(), object)) return;
    Drawn().sourceObject = object;
}

void CUnit::AddObject(const HostObjectPtr& object) {
    const int n = HostObjects.Size();
    // Nearly every unit of a part's section is tied to one face: its first
    // object needs no array to grow from.
    if (n == 0) {
        HostObjects.SetSize(1);
        HostObjects[0] = object;
        return;
    }
    // Appends by copying into a new array of n + 1. No test for duplicates is made here; HasObject
    // is that test.
    CheckedArray<HostObjectPtr> grown;
    grown.SetSize(n + 1);
    for (int i = 0; i < n; ++i) grown[i] = HostObjects[i];
    grown[n] = object;
    HostObjects = std::move(grown);
}

bool CUnit::HasObject(const HostObjectPtr& object) const {
    for (int i = 0; i < HostObjects.Size(); ++i)
        if (SameHostObject(HostObjects[i], object)) return true;
    return false;
}

void CUnit::CopyObjectsTo(CUnit& other) const {
    // A copy first: copying a unit's objects onto itself must not run on forever.
    const CheckedArray<HostObjectPtr> objects = HostObjects;
    for (int i = 0; i < objects.Size(); ++i) other.AddObject(objects[i]);
}

HostObjectPtr CUnit::GetSourceObject(int i) const {
    // An index out of range gives null rather than throwing.
    if (i < 0 || i >= HostObjects.Size()) return nullptr;
    return HostObjects[i];
}

const CUnit* CUnit::GetBridge(int) const { return nullptr; }

// A complex unit compared with a complex unit still needs TouchOnOneCarrier to hold.
bool CUnit::IsOverlap(const CUnit& other) const { return Kind == other.Kind && TouchOnOneCarrier(*this, other); }

bool CUnit::IsSameCarrier(const CUnit&) const { return false; }
UnitPtr CUnit::GetOffsetUnit(bool, double) const { return nullptr; }
bool CUnit::IsPointOnUnit(double, double, int) const { return false; }

void CUnit::SetStartPoint(double z, double x) {
    StartPoint.z = z;
    StartPoint.x = x;
}

void CUnit::SetEndPoint(double z, double x) {
    EndPoint.z = z;
    EndPoint.x = x;
}

// Compares only z and x, within IsEqualPoint's tolerance.
bool CUnit::IsZeroLength() const { return IsEqualPoint(StartPoint.z, StartPoint.x, EndPoint.z, EndPoint.x); }

// Sets the copied flag, so the reference travels with CopyFrom and CUnit(CopyOf).
CUnit::Reference& CUnit::Referenced() {
    RareState& rare = Rare();
    rare.copied = true;
    return rare.reference;
}

void CUnit::SetCopiedValue(double RareState::*field, double value) {
    // Storing +0.0 on a unit without rare state is skipped, because that state reads as +0.0. A
    // -0.0, told apart by signbit, is stored like any other value and sets the copied flag.
    if (!rare_ && value == 0.0 && !std::signbit(value)) return;
    RareState& rare = Rare();
    rare.*field = value;
    rare.copied = true;
}

// Returns null unless the values were marked as copied. The copy carries the values only and
// starts with empty drawn state.
std::unique_ptr<CUnit::RareState> CUnit::CopiedValues() const {
    if (!rare_ || !rare_->copied) return nullptr;
    auto copy = std::make_unique<RareState>();
    copy->TakeValues(*rare_);
    return copy;
}

// Copies the three distances, the reference and the flag, never the drawn state.
void CUnit::RareState::TakeValues(const RareState& other) {
    offsetDistance = other.offsetDistance;
    startExtension = other.startExtension;
    endExtension = other.endExtension;
    reference = other.reference;
    copied = other.copied;
}

// Resets the values to those of a default RareState and keeps the drawn state.
void CUnit::RareState::ClearValues() { TakeValues(RareState{}); }

void CUnit::SetRefVector(const Point3D& vector) { Referenced().vector = vector; }

void CUnit::SetRefPoint(const Point3D& point) { Referenced().point = point; }

// Only the point is taken to local coordinates. Each near-zero x falls back on its y, and both are
// stored back, marking them as copied. Example: with vector.x below EPS, point.x = 5 and ends at z
// 10 and then 2, the unit is reversed so that z rises.
void CUnit::OrientByLSC() {
    Point3D point = RefPoint();
    Point3D vector = RefVector();
    LscTransform::Global().GlobalToLocal(point.x, point.y, point.z);
    if (std::fabs(point.x) < EPS) point.x = point.y;
    if (std::fabs(vector.x) < EPS) vector.x = vector.y;
    SetRefPoint(point);
    SetRefVector(vector);
    if (vector.x < EPS &&
        ((point.x > EPS && StartPoint.z > EndPoint.z) || (point.x < EPS && StartPoint.z < EndPoint.z)))
        Reverse();
}

// Swaps only z and x of the ends. The y values and the centre stay put, and the direction is
// flipped.
void CUnit::Reverse() {
    std::swap(StartPoint.z, EndPoint.z);
    std::swap(StartPoint.x, EndPoint.x);
    DirVector = FlippedDirection(DirVector);
}

void CUnit::InvertX() {
    StartPoint.x = -StartPoint.x;
    EndPoint.x = -EndPoint.x;
    CentrePoint.x = -CentrePoint.x;
    DirVector = FlippedDirection(DirVector);
}

void CUnit::Move(double dz, double dx) {
    for (Point3D* p : {&StartPoint, &EndPoint, &CentrePoint}) {
        p->z += dz;
        p->x += dx;
    }
}

// Maps (z, x) to (-x, z) for all three points, so (1, 0) goes to (0, 1). DirVector is unchanged.
void CUnit::Rotate90() {
    for (Point3D* p : {&StartPoint, &EndPoint, &CentrePoint}) {
        const double z = p->z;
        p->z = -p->x;
        p->x = z;
    }
}

void CUnit::MirrorZ() {
    for (Point3D* p : {&StartPoint, &EndPoint, &CentrePoint}) p->z = -p->z;
    DirVector = static_cast<std::int16_t>(-DirVector);
}

void CUnit::MirrorX() {
    for (Point3D* p : {&StartPoint, &EndPoint, &CentrePoint}) p->x = -p->x;
    DirVector = static_cast<std::int16_t>(-DirVector);
}

void CUnit::InvertDirection() { DirVector = static_cast<std::int16_t>(-DirVector); }

void CUnit::Move3D(double dx, double dy, double dz) {
    for (Point3D* p : {&StartPoint, &EndPoint, &CentrePoint}) {
        p->x += dx;
        p->y += dy;
        p->z += dz;
    }
}

UnitEdgeDrawable& CUnit::EdgeDrawable() {
    DrawnState& drawn = Drawn();
    if (!drawn.edge) drawn.edge = CreateUnitEdge();
    return *drawn.edge;
}

UnitFaceDrawable& CUnit::FaceDrawable() {
    DrawnState& drawn = Drawn();
    if (!drawn.face) drawn.face = CreateUnitFace();
    return *drawn.face;
}

// Checked in this order: the pass-through colour is returned as given, then selected, rapid and
// marked units take their own colours.
std::uint32_t CUnit::EdgeColour(std::uint32_t given) const {
    const UnitColours c = CurrentUnitColours();
    if (given == c.passThrough) return given;
    if (Selected) return c.selection;
    if (IsRapid) return c.rapid;
    if (IsMarked) return c.marked;
    return given;
}

// A selected unit returns the selection colour without storing the given one.
std::uint32_t CUnit::TakeFaceColour(std::uint32_t given) {
    if (Selected) return CurrentUnitColours().selection;
    SetFaceColour(given);
    return given;
}

// Rapid units are drawn in style 4 at least. Style 2 becomes 4, while style 5 stays 5.
int CUnit::DrawStyle(int style) const { return IsRapid && style < 4 ? 4 : style; }

void CUnit::CreateTessellationEdge(std::uint32_t) {}

void CUnit::ClearTessellationEdge() {
    if (rare_ && rare_->drawn.edge) rare_->drawn.edge->Erase();
}

void CUnit::CreateTessellationFace(std::uint32_t) {}

void CUnit::ClearTessellationFace() {
    if (rare_ && rare_->drawn.face) rare_->drawn.face->Erase();
}

Ref2D CUnit::Draw2D(int) { return 0; }

void CUnit::Intersect(const CUnit* other, IntersectPointList& list) const {
    // The base handles only pairs where at least one unit is complex. Any other pair adds nothing.
    if (!other || (Kind != kUnitComplex && other->Kind != kUnitComplex)) return;
    // A complex unit meets its partner piece by piece, as two contours.
    const std::unique_ptr<Contour> mine = GetContour();
    const std::unique_ptr<Contour> theirs = other->GetContour();
    if (mine && theirs) mine->Intersect(*theirs, list, true);
}

// Returns a one-unit contour holding a clone, or an empty contour when Clone gives null.
std::unique_ptr<Contour> CUnit::GetContour() const {
    auto contour = std::make_unique<Contour>();
    if (UnitPtr copy = Clone()) contour->AddUnit(std::move(copy));
    return contour;
}

// Returns false for partners of other kinds, leaving their intersection to the caller. Gap
// partners are met through their bridges, and complex partners through CUnit::Intersect called
// directly, not virtually.
bool CUnit::IntersectSpecialPartner(const CUnit& other, IntersectPointList& list) const {
    if (other.Kind == kUnitGap) {
        const std::uint32_t before = list.Count();
        for (int i = 0; i < 2; ++i)
            if (const CUnit* bridge = other.GetBridge(i)) Intersect(bridge, list);
        FilterNewPoints(other, list, before);
        return true;
    }
    if (other.Kind == kUnitComplex) {
        CUnit::Intersect(&other, list);
        return true;
    }
    return false;
}

void CUnit::FilterNewPoints(const CUnit& other, IntersectPointList& list, std::uint32_t before) const {
    const std::uint32_t added = list.Count() - before;
    // Filters only when one or two points were added. With none, or three or more, the list is
    // left as it is.
    if (added != 1 && added != 2) return;
    auto onBoth = [&](const IntersectPoint& p) {
        return IsPointOnUnit(p.z, p.x, 0) && other.IsPointOnUnit(p.z, p.x, 0);
    };
    // The later point first, so that removing it leaves the earlier in place.
    for (std::uint32_t i = before + added; i-- > before;)
        if (!onBoth(list[i])) list.RemoveAt(i);
}

CadrePtr CUnit::CreateCadre() const { return NoCadre(); }

// An already selected unit returns before the manager is called again. Deselect has no such guard
// and always unselects.
void CUnit::Select() {
    if (Selected) return;
    Selected = true;
    for (int i = 0; i < HostObjects.Size(); ++i)
        if (HostObjects[i]) RequireSelectionManager().Select(HostObjects[i]);
}

void CUnit::Deselect() {
    Selected = false;
    for (int i = 0; i < HostObjects.Size(); ++i)
        if (HostObjects[i]) RequireSelectionManager().Unselect(HostObjects[i]);
}

// Shows only drawables that already exist and never creates one.
void CUnit::ShowTessellation() {
    if (!rare_) return;
    if (rare_->drawn.edge) rare_->drawn.edge->Show();
    if (rare_->drawn.face) rare_->drawn.face->Show();
}

void CUnit::HideTessellation() {
    if (!rare_) return;
    if (rare_->drawn.edge) rare_->drawn.edge->Hide();
    if (rare_->drawn.face) rare_->drawn.face->Hide();
}

// Reapplies the host selection for a selected unit without changing the flag.
void CUnit::ShowSelection() {
    if (!Selected) return;
    for (int i = 0; i < HostObjects.Size(); ++i)
        if (HostObjects[i]) RequireSelectionManager().Select(HostObjects[i]);
}

void CUnit::HideSelection() {
    if (!Selected) return;
    for (int i = 0; i < HostObjects.Size(); ++i)
        if (HostObjects[i]) RequireSelectionManager().Unselect(HostObjects[i]);
}

// The base gives zero angles, no points and no text.
double CUnit::GetStartAngle() const { return 0.0; }
double CUnit::GetEndAngle() const { return 0.0; }
int CUnit::GetPointAtAngle(double, double&, double&) const { return 0; }
double CUnit::GetCurvature() const { return 0.0; }
void CUnit::GetNearestPoint(double, double, IntersectPointList&, int) const {}
void CUnit::GetFarthestPoint(double, double, IntersectPointList&, int) const {}
void CUnit::GetPointsByStep(IntersectPointList&, double, int) const {}
void CUnit::GetPointsByStep3D(UnitPoint3DList&, double, int) const {}
// The base angle tolerance is the general EPS.
double CUnit::GetAngleTolerance() const { return EPS; }
std::string CUnit::GetScriptText() const { return {}; }
void CUnit::PrintInfo() const { HostTextOutput(""); }

}  // namespace zarvento
