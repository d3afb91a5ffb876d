// Document2D: objects in creation order, object sets, iterators, the object
// list, boxes, the equidistant call, and the active-document switch.
#include "platform/drawings/document_2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <set>

#include "platform/core/host_faults.h"
#include "platform/core/process_state.h"
#include "platform/drawings/drawn_chain.h"

namespace zarvento {

namespace {
// This is the document ActiveDocument2D hands out. Null means the hidden work document; the
// pointer is not owned here.
Document2D* active = nullptr;

bool IsCurveType(int type) { return type == kObj2DCurve8 || type == kObj2DPolyline || type == kObj2DCurve80; }

Box2D PointBox(Point2D p) { return {p.x, p.y, p.x, p.y}; }

// The box is chosen by object type. Objects without geometry give nullopt, and SelectInRect and
// BoundingBox then skip them.
std::optional<Box2D> ObjectBox(const Object2D& o) {
    switch (o.type) {
        case kObj2DLine: {
            Box2D b = PointBox({o.line.x1, o.line.y1});
            b.Add(PointBox({o.line.x2, o.line.y2}));
            return b;
        }
        case kObj2DArc: {
            const ArcParam2D& a = o.arc;
            const double a1 = std::atan2(a.y1 - a.yc, a.x1 - a.xc);
            const double a2 = std::atan2(a.y2 - a.yc, a.x2 - a.xc);
            // When direction is negative, the sweep is the normalized angle from end to start,
            // negated; otherwise it runs from start to end.
            const double sweep = a.direction < 0 ? -NormalizeAngle(a1 - a2) : NormalizeAngle(a2 - a1);
            Curve2D c = Curve2D::Arc({a.xc, a.yc}, a.rad, a1, sweep);
            // The stored end points replace the computed ones, so the box uses exactly the
            // coordinates the arc was drawn with.
            c.a = {a.x1, a.y1};
            c.b = {a.x2, a.y2};
            return c.Box();
        }
        case kObj2DCircle:
            // For example, centre (2,3) with radius 1 gives the box (1,2)–(3,4).
            return Box2D{o.circle.xc - o.circle.rad, o.circle.yc - o.circle.rad, o.circle.xc + o.circle.rad,
                         o.circle.yc + o.circle.rad};
        case kObj2DContour: {
            if (o.pieces.empty()) return std::nullopt;
            Box2D b = o.pieces.front().Box();
            for (const Curve2D& c : o.pieces) b.Add(c.Box());
            return b;
        }
        default:
            // Polylines and other point-based objects take the box of their points; with no points
            // they have none.
            if (o.points.empty()) return std::nullopt;
            Box2D b = PointBox(o.points.front());
            for (Point2D p : o.points) b.Add(PointBox(p));
            return b;
    }
}

// Writes the low `bytes` bytes of v, least significant first. For example, v = 0x0102 with bytes 2
// gives out[at] = 0x02 and out[at+1] = 0x01.
void PutLE(std::array<std::uint8_t, EquidistantRequest::kSize>& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// This is the inverse of PutLE: byte i is shifted left by 8*i and or-ed in.
std::uint64_t GetLE(const std::array<std::uint8_t, EquidistantRequest::kSize>& in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{in[at + static_cast<std::size_t>(i)]} << (8 * i);
    return v;
}
}  // namespace

// On a state reset, the active pointer is dropped and the hidden document is emptied, so drawing
// goes to a fresh hidden document.
ZARVENTO_STATE_RESET {
    active = nullptr;
    HiddenWorkDocument2D().Clear();
}

std::array<std::uint8_t, EquidistantRequest::kSize> EquidistantRequest::Pack() const {
    // The layout is group at 0–3, side at 4, options at 5 and 6, distance at 7–14, distance2 at
    // 15–22 and style at 23–24, all little-endian. kSize must be at least 25.
    std::array<std::uint8_t, kSize> out{};
    PutLE(out, 0, static_cast<std::uint32_t>(group), 4);
    out[4] = side;
    out[5] = option1;
    out[6] = option2;
    // The doubles travel as their raw IEEE bits through bit_cast, so Unpack gives back exactly the
    // same values.
    PutLE(out, 7, std::bit_cast<std::uint64_t>(distance), 8);
    PutLE(out, 15, std::bit_cast<std::uint64_t>(distance2), 8);
    PutLE(out, 23, static_cast<std::uint16_t>(style), 2);
    return out;
}

EquidistantRequest EquidistantRequest::Unpack(const std::array<std::uint8_t, kSize>& bytes) {
    EquidistantRequest r;
    r.group = static_cast<Ref2D>(static_cast<std::uint32_t>(GetLE(bytes, 0, 4)));
    r.side = bytes[4];
    r.option1 = bytes[5];
    r.option2 = bytes[6];
    r.distance = std::bit_cast<double>(GetLE(bytes, 7, 8));
    r.distance2 = std::bit_cast<double>(GetLE(bytes, 15, 8));
    // Going through uint16 restores the sign, so the bytes FF FF give style -1.
    r.style = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLE(bytes, 23, 2)));
    return r;
}

Ref2D Document2D::Add(Object2D obj) {
    // Objects and groups draw from the same counter, so a ref is never both. Because objects are
    // appended in rising ref order, objects_ stays sorted by ref, which Find and EraseObjects rely
    // on.
    obj.ref = nextRef_++;
    objects_.push_back(std::move(obj));
    const Ref2D ref = objects_.back().ref;
    // Every open set receives the object, so an object drawn inside nested sets belongs to each of
    // them.
    for (auto& set : openSets_) set.push_back(ref);
    return ref;
}

Object2D Document2D::LineObject(const LineParam2D& p) {
    Object2D o;
    o.type = kObj2DLine;
    o.line = p;
    o.style = p.style;
    return o;
}

Object2D Document2D::ArcObject(const ArcParam2D& p) {
    Object2D o;
    o.type = kObj2DArc;
    o.arc = p;
    o.style = p.style;
    return o;
}

Object2D Document2D::CurveObject(const Curve2D& c, int style) {
    // Curves become arcs or lines. Their end points, centre and direction are carried over
    // unchanged.
    return c.arc ? ArcObject(CurveArc(c, style)) : LineObject(CurveLine(c, style));
}

LineParam2D Document2D::CurveLine(const Curve2D& c, int style) { return {c.a.x, c.a.y, c.b.x, c.b.y, style}; }

ArcParam2D Document2D::CurveArc(const Curve2D& c, int style) {
    return {c.c.x, c.c.y, c.r, c.a.x, c.a.y, c.b.x, c.b.y, c.Direction(), style};
}

Ref2D Document2D::AddLine(const LineParam2D& p) { return Add(LineObject(p)); }

Ref2D Document2D::AddArc(const ArcParam2D& p) { return Add(ArcObject(p)); }

Ref2D Document2D::LineSeg(double x1, double y1, double x2, double y2, int style) {
    // Each drawing call first runs HostFaults::Check under its own name. If that throws, nothing
    // is added.
    HostFaults::Check("Document2D.LineSeg");
    return AddLine({x1, y1, x2, y2, style});
}

Ref2D Document2D::ArcByPoint(double xc, double yc, double rad, double x1, double y1, double x2, double y2,
                             int direction, int style) {
    HostFaults::Check("Document2D.ArcByPoint");
    return AddArc({xc, yc, rad, x1, y1, x2, y2, direction, style});
}

Ref2D Document2D::Circle(double xc, double yc, double rad, int style) {
    HostFaults::Check("Document2D.Circle");
    Object2D o;
    o.type = kObj2DCircle;
    o.circle = {xc, yc, rad, style};
    o.style = style;
    return Add(std::move(o));
}

Ref2D Document2D::Polyline(const std::vector<Point2D>& points, int style) {
    HostFaults::Check("Document2D.Polyline");
    Object2D o;
    o.type = kObj2DPolyline;
    o.points = points;
    o.style = style;
    return Add(std::move(o));
}

Ref2D Document2D::DrawCurve(const Curve2D& c, int style) {
    // The check is made under the name of the call whose object is actually made.
    HostFaults::Check(c.arc ? "Document2D.ArcByPoint" : "Document2D.LineSeg");
    return AddCurve(c, style);
}

Ref2D Document2D::AddCurve(const Curve2D& c, int style) { return Add(CurveObject(c, style)); }

void Document2D::BeginObjectSet() {
    HostFaults::Check("Document2D.BeginObjectSet");
    // Sets nest: EndObjectSet closes the one opened last.
    openSets_.emplace_back();
}

Ref2D Document2D::EndObjectSet() {
    HostFaults::Check("Document2D.EndObjectSet");
    // Without an open set, EndObjectSet makes no group and returns 0.
    if (openSets_.empty()) return 0;
    std::vector<Ref2D> members = std::move(openSets_.back());
    openSets_.pop_back();
    return NewGroup(std::move(members));
}

Ref2D Document2D::NewGroup(std::vector<Ref2D> members) {
    const Ref2D ref = nextRef_++;
    groups_.emplace(ref, std::move(members));
    return ref;
}

bool Document2D::IsGroup(Ref2D ref) const { return groups_.count(ref) != 0; }

bool Document2D::AddToGroup(Ref2D group, Ref2D object) {
    HostFaults::Check("Document2D.AddToGroup");
    const auto it = groups_.find(group);
    // Only existing objects can be added. A member is appended even if it is already in the group.
    if (it == groups_.end() || !Find(object)) return false;
    it->second.push_back(object);
    return true;
}

std::vector<const Object2D*> Document2D::Members(Ref2D group) const {
    std::vector<const Object2D*> out;
    const auto it = groups_.find(group);
    if (it == groups_.end()) return out;
    // Group lists are not pruned when objects are deleted, so deleted members are skipped here.
    for (Ref2D r : it->second)
        if (const Object2D* o = Find(r)) out.push_back(o);
    return out;
}

std::vector<Ref2D> Document2D::GroupObjects(Ref2D group) const {
    HostFaults::Check("Document2D.GroupObjects");
    std::vector<Ref2D> out;
    for (const Object2D* o : Members(group)) out.push_back(o->ref);
    return out;
}

// A group ref deletes the group and all its members, a plain ref deletes one object, and an
// unknown ref returns false.
bool Document2D::DeleteObject(Ref2D ref) {
    HostFaults::Check("Document2D.DeleteObject");
    std::vector<Ref2D> doomed;
    if (!TakeOut(ref, doomed)) return false;
    EraseObjects(std::move(doomed));
    return true;
}

void Document2D::DeleteObjects(const std::vector<Ref2D>& refs) {
    std::vector<Ref2D> doomed;
    try {
        for (Ref2D ref : refs) {
            HostFaults::Check("Document2D.DeleteObject");
            TakeOut(ref, doomed);
        }
    } catch (...) {
        EraseObjects(std::move(doomed));
        throw;
    }
    EraseObjects(std::move(doomed));
}

bool Document2D::TakeOut(Ref2D ref, std::vector<Ref2D>& doomed) {
    if (const auto g = groups_.find(ref); g != groups_.end()) {
        // Members are queued even if already deleted; EraseObjects passes over refs it cannot
        // find.
        doomed.insert(doomed.end(), g->second.begin(), g->second.end());
        groups_.erase(g);
        return true;
    }
    if (!Find(ref)) return false;
    doomed.push_back(ref);
    return true;
}

namespace {

// The references in ascending order. They come as a few ascending runs (a
// group's members in the order they were made, one run per group): the runs
// are merged into the first one by one; many runs are sorted at once.
void SortRefs(std::vector<Ref2D>& refs) {
    // For example, [5,6,9,2,3] has the runs 5,6,9 and 2,3, and one merge gives [2,3,5,6,9].
    // Anything still unsorted after 16 merges is fully sorted.
    constexpr int kMergedRuns = 16;
    auto sorted = std::is_sorted_until(refs.begin(), refs.end());
    for (int run = 0; run < kMergedRuns && sorted != refs.end(); ++run) {
        const auto next = std::is_sorted_until(sorted, refs.end());
        std::inplace_merge(refs.begin(), sorted, next);
        sorted = next;
    }
    if (sorted != refs.end()) std::sort(refs.begin(), refs.end());
}

}  // namespace

void Document2D::EraseObjects(std::vector<Ref2D> doomed) {
    if (doomed.empty()) return;
    SortRefs(doomed);
    // Objects lie in the order of their references, so one walk from the
    // first doomed object on meets the doomed references in their order;
    // what a computation made last sits at the end and goes without moving
    // anything.
    const auto byRef = [](const Object2D& o, Ref2D r) { return o.ref < r; };
    // Objects before the first doomed ref are never touched.
    auto out = std::lower_bound(objects_.begin(), objects_.end(), doomed.front(), byRef);
    auto next = doomed.begin();
    for (auto it = out; it != objects_.end(); ++it) {
        while (next != doomed.end() && *next < it->ref) ++next;
        if (next != doomed.end() && *next == it->ref) continue;
        // For example, refs 1–5 with doomed [2,4] keep 1, move 3 and 5 down, and leave [1,3,5]
        // after the erase.
        if (out != it) *out = std::move(*it);
        ++out;
    }
    objects_.erase(out, objects_.end());
}

Iter2D Document2D::CreateIterator(Ref2D group) {
    HostFaults::Check("Document2D.CreateIterator");
    // Iterators only run over groups, and their ids use a counter separate from refs. The members
    // are copied now, so later additions to the group are not seen.
    if (!IsGroup(group)) return 0;
    Iteration iteration;
    for (const Object2D* o : Members(group)) iteration.refs.push_back(o->ref);
    const Iter2D id = nextIter_++;
    iterators_.emplace(id, std::move(iteration));
    return id;
}

Iter2D Document2D::CreateDocumentIterator() {
    HostFaults::Check("Document2D.CreateIterator");
    Iteration iteration;
    // This takes a snapshot of every object in ref order at this moment.
    for (const Object2D& o : objects_) iteration.refs.push_back(o.ref);
    const Iter2D id = nextIter_++;
    iterators_.emplace(id, std::move(iteration));
    return id;
}

Ref2D Document2D::MoveFirst(Iter2D it) {
    HostFaults::Check("Document2D.MoveFirst");
    const auto i = iterators_.find(it);
    if (i == iterators_.end()) return 0;
    // Rewinding and taking the next gives the first member that still exists.
    i->second.pos = 0;
    return MoveNext(it);
}

Ref2D Document2D::MoveNext(Iter2D it) {
    HostFaults::Check("Document2D.MoveNext");
    const auto i = iterators_.find(it);
    if (i == iterators_.end()) return 0;
    Iteration& s = i->second;
    // Refs deleted since the snapshot are skipped, and 0 marks the end.
    while (s.pos < s.refs.size()) {
        const Ref2D r = s.refs[s.pos++];
        if (Find(r)) return r;
    }
    return 0;
}

void Document2D::DeleteIterator(Iter2D it) {
    HostFaults::Check("Document2D.DeleteIterator");
    iterators_.erase(it);
}

int Document2D::ObjectType(Ref2D ref) const {
    HostFaults::Check("Document2D.ObjectType");
    const Object2D* o = Find(ref);
    // An unknown ref gives type 0.
    return o ? o->type : 0;
}

std::optional<LineParam2D> Document2D::GetLineParam(Ref2D ref) const {
    HostFaults::Check("Document2D.GetLineParam");
    const Object2D* o = Find(ref);
    if (!o || o->type != kObj2DLine) return std::nullopt;
    return o->line;
}

std::optional<ArcParam2D> Document2D::GetArcParam(Ref2D ref) const {
    HostFaults::Check("Document2D.GetArcParam");
    const Object2D* o = Find(ref);
    if (!o || o->type != kObj2DArc) return std::nullopt;
    return o->arc;
}

std::optional<CircleParam2D> Document2D::GetCircleParam(Ref2D ref) const {
    HostFaults::Check("Document2D.GetCircleParam");
    const Object2D* o = Find(ref);
    if (!o || o->type != kObj2DCircle) return std::nullopt;
    return o->circle;
}

// Tolerance is not used.
void Document2D::AddPlainCopies(const Object2D& o, double /*tolerance*/) {
    switch (o.type) {
        case kObj2DLine:
        case kObj2DArc: {
            // The copy's ref is replaced by Add with a fresh one.
            Object2D copy = o;
            Add(std::move(copy));
            return;
        }
        case kObj2DCircle: {
            const CircleParam2D& c = o.circle;
            // A circle becomes two arcs with direction 1 through its horizontal extremes. For
            // example, centre (0,0) with radius 2 gives (2,0)→(-2,0) and (-2,0)→(2,0).
            AddArc({c.xc, c.yc, c.rad, c.xc + c.rad, c.yc, c.xc - c.rad, c.yc, 1, c.style});
            AddArc({c.xc, c.yc, c.rad, c.xc - c.rad, c.yc, c.xc + c.rad, c.yc, 1, c.style});
            return;
        }
        case kObj2DContour:
            // Each contour piece becomes a line or an arc in the contour's style.
            for (const Curve2D& c : o.pieces) AddCurve(c, o.style);
            return;
        default:
            // The curves this host makes are polylines: their segments are exact
            // at any tolerance. Repeated vertices make no segment.
            if (!IsCurveType(o.type)) return;
            for (std::size_t k = 1; k < o.points.size(); ++k) {
                const Point2D p = o.points[k - 1], q = o.points[k];
                // For example, the points (0,0),(0,0),(1,0) give a single line.
                if (p.x != q.x || p.y != q.y) AddLine({p.x, p.y, q.x, q.y, o.style});
            }
    }
}

Ref2D Document2D::ObjectList(Ref2D source, int /*mode*/, double tolerance, int /*flag*/) {
    HostFaults::Check("Document2D.ObjectList");
    // Adding to the deque leaves the sources where they are.
    std::vector<const Object2D*> sources;
    // A group stands for its existing members and an object for itself; any other ref gives 0 and
    // adds nothing.
    if (IsGroup(source)) {
        sources = Members(source);
    } else if (const Object2D* o = Find(source)) {
        sources.push_back(o);
    } else {
        return 0;
    }
    // The copies are made first and grouped after, so an open object set
    // collects them like anything else drawn.
    const std::size_t first = objects_.size();
    for (const Object2D* o : sources) AddPlainCopies(*o, tolerance);
    std::vector<Ref2D> made;
    // Add only appends, so everything from index `first` on was made by this call.
    for (std::size_t i = first; i < objects_.size(); ++i) made.push_back(objects_[i].ref);
    return NewGroup(std::move(made));
}

Ref2D Document2D::ApproximateCurve(Ref2D curve, double tolerance) {
    HostFaults::Check("Document2D.ApproximateCurve");
    const Object2D* o = Find(curve);
    // Only curve types are accepted; lines, arcs, circles and contours give 0.
    if (!o || !IsCurveType(o->type)) return 0;
    // A copy is taken first, and the copies are then made from it.
    const Object2D copy = *o;
    const std::size_t first = objects_.size();
    AddPlainCopies(copy, tolerance);
    std::vector<Ref2D> made;
    for (std::size_t i = first; i < objects_.size(); ++i) made.push_back(objects_[i].ref);
    return NewGroup(std::move(made));
}

bool Document2D::ReleaseGroup(Ref2D group) {
    HostFaults::Check("Document2D.ReleaseGroup");
    // Only the group goes; its members stay in the document.
    return groups_.erase(group) != 0;
}

int Document2D::SelectInRect(double x1, double y1, double x2, double y2, int mode) {
    HostFaults::Check("Document2D.SelectInRect");
    // The corners may come in any order.
    const Box2D rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // Objects on the rectangle's sides count as inside.
    const double slack =
        1e-9 *
        (1.0 + std::max({std::fabs(rect.xmin), std::fabs(rect.xmax), std::fabs(rect.ymin), std::fabs(rect.ymax)}));
    auto inside = [&](const Object2D& o) {
        const auto b = ObjectBox(o);
        return b && b->xmin >= rect.xmin - slack && b->xmax <= rect.xmax + slack && b->ymin >= rect.ymin - slack &&
               b->ymax <= rect.ymax + slack;
    };
    std::set<Ref2D> outside;  // objects of a group that reaches out of the rectangle
    if (mode == 1) {
        for (const auto& [ref, members] : groups_) {
            bool whole = true;
            // In mode 1, a group with any member outside shuts out all of its members, even those
            // inside. A group with no existing members counts as whole.
            for (const Object2D* o : Members(ref)) whole = whole && inside(*o);
            if (!whole) outside.insert(members.begin(), members.end());
        }
    }
    int count = 0;
    for (const Object2D& o : objects_) {
        if (!inside(o) || outside.count(o.ref)) continue;
        // Only open sets receive the selection; with none open the call just counts.
        for (auto& set : openSets_) set.push_back(o.ref);
        ++count;
    }
    return count;
}

bool Document2D::Translate(Ref2D ref, double dx, double dy) {
    std::vector<Ref2D> refs;
    // Ref 0 means every object, and an unknown ref returns false.
    if (ref == 0) {
        for (const Object2D& o : objects_) refs.push_back(o.ref);
    } else if (IsGroup(ref)) {
        // Of these paths, only the group one runs a host check, through GroupObjects.
        refs = GroupObjects(ref);
    } else if (Find(ref)) {
        refs.push_back(ref);
    } else {
        return false;
    }
    for (Ref2D r : refs) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [r](const Object2D& o) { return o.ref == r; });
        if (it == objects_.end()) continue;
        Object2D& o = *it;
        // Every coordinate field is shifted, whatever the object's type.
        o.line.x1 += dx, o.line.x2 += dx, o.line.y1 += dy, o.line.y2 += dy;
        o.arc.xc += dx, o.arc.x1 += dx, o.arc.x2 += dx, o.arc.yc += dy, o.arc.y1 += dy, o.arc.y2 += dy;
        o.circle.xc += dx, o.circle.yc += dy;
        for (Point2D& p : o.points) p.x += dx, p.y += dy;
        for (Curve2D& c : o.pieces) c.a.x += dx, c.a.y += dy, c.b.x += dx, c.b.y += dy, c.c.x += dx, c.c.y += dy;
    }
    return true;
}

std::optional<Box2D> Document2D::BoundingBox(Ref2D ref) const {
    HostFaults::Check("Document2D.BoundingBox");
    std::vector<const Object2D*> objs;
    // Ref 0 takes every object. An unknown ref, or objects without a box, give nullopt.
    if (ref == 0) {
        for (const Object2D& o : objects_) objs.push_back(&o);
    } else if (IsGroup(ref)) {
        objs = Members(ref);
    } else if (const Object2D* o = Find(ref)) {
        objs.push_back(o);
    }
    std::optional<Box2D> box;
    for (const Object2D* o : objs) {
        const auto b = ObjectBox(*o);
        if (!b) continue;
        if (box)
            box->Add(*b);
        else
            box = b;
    }
    return box;
}

EquidistantReply Document2D::Equidistant(const EquidistantRequest& request) {
    HostFaults::Check("Document2D.Equidistant");
    EquidistantReply reply;
    // A failure returns the reply with only the error and a message set. An empty message is
    // replaced by the error's standard text.
    const auto fail = [&](EquidistantError e, const std::string& message) {
        reply.error = e;
        reply.message = message.empty() ? EquidistantErrorText(e) : message;
        return reply;
    };
    if (!IsGroup(request.group)) return fail(EquidistantError::EmptyChain, "");
    // Side 0 takes the distance as given and side 1 negates it; anything larger is rejected.
    if (request.side > 1) return fail(EquidistantError::BadSide, "");
    // distance2 is only checked for being finite and is not used otherwise.
    if (!std::isfinite(request.distance) || !std::isfinite(request.distance2))
        return fail(EquidistantError::NonFiniteValue,
                    std::string(EquidistantErrorText(EquidistantError::NonFiniteValue)) + ": the distance");
    const zarvento::Equidistant engine = ReadDrawnChain(Members(request.group));
    const EquidistantResult result = engine.Execute(request.side == 0 ? request.distance : -request.distance);
    if (result.error != EquidistantError::None) return fail(result.error, result.message);
    const std::size_t first = objects_.size();
    // closed stays true only while every chain is closed. With no chains the reply says closed,
    // with 0 chains and an empty group.
    reply.closed = true;
    for (const EquidistantChain& chain : result.chains) {
        for (const Curve2D& c : chain.pieces) AddCurve(c, request.style);
        reply.closed = reply.closed && chain.closed;
    }
    reply.chains = static_cast<int>(result.chains.size());
    std::vector<Ref2D> made;
    for (std::size_t i = first; i < objects_.size(); ++i) made.push_back(objects_[i].ref);
    reply.group = NewGroup(std::move(made));
    return reply;
}

const Object2D* Document2D::Find(Ref2D ref) const {
    // Readers ask for one object several times and then for the next one:
    // those two places are tried before the search.
    const std::size_t count = objects_.size();
    // findHint_ is changed inside a const method. For example, after a find of objects_[5], asking
    // for objects_[5] or [6] again skips the binary search.
    for (const std::size_t k : {findHint_, findHint_ + 1}) {
        if (k < count && objects_[k].ref == ref) {
            findHint_ = k;
            return &objects_[k];
        }
    }
    auto it =
        std::lower_bound(objects_.begin(), objects_.end(), ref, [](const Object2D& o, Ref2D r) { return o.ref < r; });
    if (it == objects_.end() || it->ref != ref) return nullptr;
    // Even a search keeps the hint, so the next object's lookup is quick.
    findHint_ = static_cast<std::size_t>(it - objects_.begin());
    return &*it;
}

void Document2D::DeleteAllObjects() {
    HostFaults::Check("Document2D.DeleteAllObjects");
    // Open sets, iterators and counters stay. Existing iterators then only return 0, since no ref
    // is found.
    objects_.clear();
    groups_.clear();
}

// The counters restart, so the next object or group gets ref 1 and the next iterator id 1.
void Document2D::Clear() {
    objects_.clear();
    groups_.clear();
    openSets_.clear();
    iterators_.clear();
    nextIter_ = 1;
    nextRef_ = 1;
    viewRefreshes_.clear();
}

void Document2D::RefreshView(int mode) {
    HostFaults::Check("Document2D.RefreshView");
    // The mode is only recorded.
    viewRefreshes_.push_back(mode);
}

Document2D& HiddenWorkDocument2D() {
    // The document is created on first use and lives until the program ends.
    static Document2D doc;
    return doc;
}

Document2D& ActiveDocument2D() { return active ? *active : HiddenWorkDocument2D(); }

WorkObjects::~WorkObjects() {
    // Only objects in the hidden work document are deleted; those in an active document stay.
    if (&doc_ != &HiddenWorkDocument2D()) return;
    // A destructor lets no host failure out: what cannot be deleted stays.
    try {
        // Objects are deleted in reverse order of refs_.
        doc_.DeleteObjects(std::vector<Ref2D>(refs_.rbegin(), refs_.rend()));
    } catch (...) {
    }
}

// The document is not owned. Passing null returns drawing to the hidden work document.
void SetActiveDocument2D(Document2D* doc) { active = doc; }

}  // namespace zarvento
