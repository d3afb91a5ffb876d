// The chisel threading operation: construction and copy, the profile depth,
// the default tool, the cycle variables, the kind's stored values and the
// path driver.
#include "operations/turn_threading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "catalogs/param_tool.h"
#include "geometry/line_unit.h"
#include "geometry/number_format.h"
#include "geometry/primitives.h"
#include "operations/path_clearance.h"
#include "operations/thread_clearance.h"
#include "plan/plan.h"
#include "plan/spid.h"
#include "plan/stored_value.h"
#include "platform/core/interface_transfer.h"
#include "platform/core/variant.h"
#include "platform/documents/storage_record.h"
#include "platform/host/object_reference.h"

namespace zarvento {

CTurnTHREADING::CTurnTHREADING() {
    kind = kTurnTHREADING;
    sNameTurn = "Нарезание резьбы резцом";
    sDescription = sNameTurn;
    typeKey = "Threading_Chisel";
    Vrezanie = 3.0;
    Perebeg = 3.0;
    Spod = Spod2 = Step;  // the feed per revolution is the pitch
    Nshp = Nshp2 = 500.0;
    Vconst = Vconst2 = 30.0;
    ReplaceWorkBuilder(std::make_unique<CContourBuilderThreading>());
    cycle.SetParentParameters(&Parameters());
}

CTurnTHREADING::~CTurnTHREADING() {
    // Frames link to the cycle's provider: they go before the cycle does.
    ReleaseFrames();
    currentCycle = nullptr;
}

CTurnTHREADING& CTurnTHREADING::operator=(const CTurnTHREADING& other) {
    if (this == &other) return *this;
    CTurn::operator=(other);
    isModel = other.isModel;
    ThreadBuilder().suppressBuild = isModel;
    Obj7 = other.Obj7;
    Step = other.Step;
    isAutoStep = other.isAutoStep;
    Nzahod = other.Nzahod;
    Depth = other.Depth;
    isAutoDepth = other.isAutoDepth;
    dZ0rep = other.dZ0rep;
    Nrep = other.Nrep;
    dZrep = other.dZrep;
    cycle.Copy(other.cycle);
    // The copy keeps its own variables under its formulas.
    cycle.SetParentParameters(&Parameters());
    return *this;
}

CContourBuilderThreading& CTurnTHREADING::ThreadBuilder() {
    return static_cast<CContourBuilderThreading&>(*workBuilder);
}

double CTurnTHREADING::CalcProfileDepth() const {
    const double h = std::tan(PI / 3.0) * Step / 2.0;
    const double depth = 17.0 / 24.0 * h;
    return std::ceil(depth * 1000.0 - 0.5) / 1000.0;
}

void CTurnTHREADING::SetupTool() {
    if (!workContour || workContour->Count() == 0) return;
    nToolPosition = -1;
    const double z1 = workContour->GetUnit(0)->StartPoint.z;
    const double z2 = workContour->GetUnit(workContour->Count() - 1)->EndPoint.z;
    // A line running towards +Z is cut with the tool of the other hand.
    const int wanted = z2 - EPS > z1 ? 16 : 15;
    CSPID& spid = *GetSPID();
    for (int i = 0; i < CSPID::kMaxTools; ++i) {
        const ParamTool* tool = spid.GetTool(i);
        if (tool && tool->GetType() == wanted) {
            nToolPosition = i;
            break;
        }
    }
    CTurn::SetupTool();
}

void CTurnTHREADING::GetCycleVariables(std::string& text) {
    char feedText[64];
    std::snprintf(feedText, sizeof feedText, "_FEED=%1.3f  ", Spod);
    text += feedText;
    text += CycleVariablesString("_NTHREADS", Nzahod);
    text += CycleVariablesString("_DEPTH", Depth);
    text += CycleVariablesString("_LEFT", indNapr ? 1.0 : 0.0);
    text += CycleVariablesString("_L1", Vrezanie);
    text += CycleVariablesString("_L2", Perebeg);
}

void CTurnTHREADING::SaveCycleParameters(StorageRecord& record) { cycle.SaveParameters(record); }

void CTurnTHREADING::LoadCycleParameters(StorageRecord& record) { cycle.LoadParameters(record); }

bool CTurnTHREADING::SaveKindValues(StorageRecord& record) {
    record.AddNamedValue("isModel", Variant::Bool(isModel));
    HostObjectPtr stored = Obj7 ? TransferInterface(Obj7, 2, 0) : nullptr;
    const bool isThread = stored && stored->ObjectType() == kThreadDesignationType;
    record.AddNamedValue("isThread", Variant::Bool(isThread));
    if (isThread) record.WriteNamedValueNow("Obj7", Variant::Dispatch(stored));
    record.AddNamedValue("Step", Variant::R8(Step));
    record.AddNamedValue("isAutoStep", Variant::Bool(isAutoStep));
    record.AddNamedValue("Nzahod", Variant::I4(Nzahod));
    record.AddNamedValue("Depth", Variant::R8(Depth));
    record.AddNamedValue("isAutoDepth", Variant::Bool(isAutoDepth));
    record.AddNamedValue("dZ0rep", Variant::R8(dZ0rep));
    record.AddNamedValue("Nrep", Variant::Int(Nrep));
    record.AddNamedValue("dZrep", Variant::R8(dZrep));
    return true;
}

bool CTurnTHREADING::LoadKindValues(StorageRecord& record) {
    isModel = ReadStoredBool(record, "isModel");
    ThreadBuilder().suppressBuild = isModel;
    if (ReadStoredBool(record, "isThread")) {
        record.ReadNamedValue("Obj7");
        const HostObjectPtr stored =
            record.ReadBuffer().Type() == VarType::Dispatch ? record.ReadBuffer().AsDispatch() : nullptr;
        const HostDocumentPtr part = partLink.lock();
        const HostObjectPtr found =
            part && stored ? FindSameObjectOfType(*part, kThreadDesignationType, stored) : nullptr;
        if (found) {
            Obj7 = TransferInterface(stored, 3, kThreadDesignationType);
        } else {
            Obj7.reset();
            if (isModel) ReportError(kLostDesignation);
        }
    }
    Step = ReadStoredR8(record, "Step");
    isAutoStep = ReadStoredBool(record, "isAutoStep");
    Nzahod = ReadStoredI4(record, "Nzahod");
    Depth = ReadStoredR8(record, "Depth");
    isAutoDepth = ReadStoredBool(record, "isAutoDepth");
    dZ0rep = ReadStoredR8(record, "dZ0rep");
    Nrep = ReadStoredI4(record, "Nrep");
    dZrep = ReadStoredR8(record, "dZrep");
    if (Nrep < 1) Nrep = 1;
    ApplyAutoDepth();
    return true;
}

namespace {

std::string Millimetres(double v) { return FormatG(std::round(v * 1000.0) / 1000.0) + " мм"; }

// Where the insert meets the material, as the program gives it: Z and the diameter.
std::string Place(Point2D at) {
    return " у Z" + FormatG(std::round(at.x * 1000.0) / 1000.0) + " D" + FormatG(std::round(-2000.0 * at.y) / 1000.0);
}

// How far the insert's outline reaches towards -Z from its nose centre.
double ReachBack(const ThreadInsert& insert) {
    double back = insert.r;
    for (const Curve2D& piece : insert.pieces) back = std::max(back, -piece.Box().xmin);
    return back;
}

// The clearance check's own measure: a nose this little past the part is no cut.
constexpr double kRoomTolerance = 1e-3;

// One repetition of a thread as its room is judged: the crest line and the
// room the part leaves along it, the line the passes drive, how far they
// shift along it, and the nose centre at full depth where the line begins
// and ends.
struct ThreadEnds {
    ThreadSweep sweep;
    ThreadRoom room;
    ThreadLine line;
    ThreadShifts shifts;
    Point2D begin, end;
    Point2D toRunOut;  // the unit direction along the line past its end
};

std::optional<ThreadEnds> EndsOf(const CTurnTHREADING& op, const Contour& programmed, const ClearanceOutline& part,
                                 double shift, Point2D nose, double r) {
    ThreadEnds e;
    const CUnit& crest = *op.workContour->GetUnit(0);
    const CUnit& driven = *programmed.GetUnit(0);
    const CLineUnit at(driven.StartPoint.z + shift, driven.StartPoint.x, driven.EndPoint.z + shift, driven.EndPoint.x);
    if (!ExtendThreadLine(at, op.indNapr, 0.0, 0.0, e.line)) return std::nullopt;
    e.sweep.a = {crest.StartPoint.z + shift, crest.StartPoint.x};
    e.sweep.b = {crest.EndPoint.z + shift, crest.EndPoint.x};
    if (std::fabs(e.sweep.a.x - e.sweep.b.x) < EPS) return std::nullopt;
    e.sweep.depth = op.Depth;
    e.sweep.r = r;
    e.sweep.runOutAtLo = e.line.end.z < e.line.start.z;
    e.room = RoomAlongThread(part, e.sweep, kRoomTolerance);
    if (e.room.deeper == 0.0) return std::nullopt;
    e.shifts = ThreadShiftsOf(op, e.line.sigma);
    const double deep = e.line.sigma * op.Depth * e.line.q;
    e.end = {e.line.end.z + nose.x, e.line.end.x + deep + nose.y};
    e.begin = {e.line.start.z + nose.x, e.line.start.x + deep + nose.y};
    e.toRunOut = {-e.line.back.z, -e.line.back.x};
    return e;
}

// What stops the run-out first, and what it is: the part (a shoulder), the
// stock standing across the crest line (the bottom of a bore in the bar, a
// bar not turned down) or the chuck at the bar's far end. Bar past the part's
// back face at the thread's diameter is no stop, whether a cut-off in this
// plan takes it away or it stays on: the run-out's groove in it goes with the
// parting off, here or later.
struct RunOutStop {
    ThreadObstacle obstacle;
    const char* into = CTurnTHREADING::kRunOutIntoPart;
};

RunOutStop StopOfRunOut(const ThreadEnds& e, const ClearanceOutline& part, const ClearanceOutline* stock,
                        const ThreadInsert& insert, double reach) {
    RunOutStop stop;
    stop.obstacle = FreeTravel(part, {e.sweep, e.room.deeper, e.room.lo, e.room.hi}, insert, e.end, e.toRunOut, reach);
    if (!stock) return stop;
    ThreadRoom standing = e.room;
    NarrowRoomByStock(standing, *stock, e.sweep, kRoomTolerance);
    const ThreadObstacle inStock =
        FreeTravel(*stock, {e.sweep, e.room.deeper, standing.lo, standing.hi}, insert, e.end, e.toRunOut, reach);
    if (inStock.met && (!stop.obstacle.met || inStock.travel < stop.obstacle.travel)) {
        stop.obstacle = inStock;
        stop.into = CTurnTHREADING::kRunOutIntoStock;
    }
    if (e.toRunOut.x < -1e-9) {
        const double chuck = stock->Bounds().xmin;
        const double toChuck = (e.end.x - ReachBack(insert) - chuck) / -e.toRunOut.x;
        if (!stop.obstacle.met || toChuck < stop.obstacle.travel) {
            stop.obstacle.met = true;
            stop.obstacle.travel = toChuck;
            stop.obstacle.already = toChuck < -kRoomTolerance;
            stop.obstacle.at = {chuck, e.end.y};
            stop.into = CTurnTHREADING::kRunOutToChuck;
        }
    }
    return stop;
}

// The warning when `wanted` (the length and the shift before it) does not
// fit before the obstacle, with the longest length that does; empty when it
// fits. An insert that stands in the material at the line's end already
// fits no length, 0 neither: its last pass would cut there.
std::string RoomRefusal(const char* into, double wanted, double shift, const ThreadObstacle& stop,
                        const char* longest) {
    if (!stop.met || (!stop.already && wanted - stop.travel <= kRoomTolerance)) return {};
    std::string text = into + Millimetres(wanted - stop.travel) + Place(stop.at);
    if (!stop.already && stop.travel - shift > -kRoomTolerance)
        text += std::string(". ") + longest + Millimetres(std::max(0.0, stop.travel - shift));
    return text;
}

}  // namespace

bool CTurnTHREADING::ThreadHasRoom() {
    const Contour* section = GetSPID()->GetDetailContour();
    if (!section || section->Empty() || !threadContour_ || threadContour_->Count() == 0 || !workContour ||
        workContour->Count() == 0)
        return true;
    // The insert as the simulation cuts with it: its flank trails the nose
    // into the run-out.
    ToolOutline();
    const ThreadInsert insert = ThreadInsertOf(*this);
    Point2D nose;
    if (const ParamTool* tool = GetTool()) tool->NoseCentre(nose.x, nose.y);
    const ClearanceOutline part(*section);
    std::optional<ClearanceOutline> stock;
    if (prevFinalContour && !prevFinalContour->Empty()) stock.emplace(*prevFinalContour);
    const int firstStep = indShema == 1 ? 1 : 0;
    const int repetitions = std::clamp(Nrep, 1, kMaxThreadPasses);
    for (int r = 0; r < repetitions; ++r) {
        const double shift = dZ0rep + (r + firstStep) * dZrep;
        const std::optional<ThreadEnds> e = EndsOf(*this, *threadContour_, part, shift, nose, insert.r);
        if (!e) continue;
        const double runOut = Perebeg + e->shifts.ahead;
        const RunOutStop stop = StopOfRunOut(*e, part, stock ? &*stock : nullptr, insert, std::max(runOut, 0.0) + 1.0);
        std::string refusal = RoomRefusal(stop.into, runOut, e->shifts.ahead, stop.obstacle, kLongestRunOut);
        if (refusal.empty()) {
            // The approach, with the later starts' and the flank infeed's shifts.
            const double approach = Vrezanie + e->shifts.back;
            const ThreadObstacle before =
                FreeTravel(part, {e->sweep, e->room.deeper, e->room.lo, e->room.hi}, insert, e->begin,
                           {e->line.back.z, e->line.back.x}, std::max(approach, 0.0) + 1.0);
            refusal = RoomRefusal(kApproachIntoPart, approach, e->shifts.back, before, kLongestApproach);
        }
        if (!refusal.empty()) {
            ReportWarning(refusal);
            return false;
        }
    }
    return true;
}

double CTurnTHREADING::InnerThreadFront(const ThreadLine& line) {
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    // In front of the material by as much as a rapid approach keeps off the stock.
    constexpr double kFrontClearance = 1.0;
    if (line.deeper >= 0.0) return kNone;
    double front = kNone;
    for (const Contour* c : {GetSPID()->GetDetailContour(), prevFinalContour.get(), finalContour.get()})
        if (c && !c->Empty()) front = std::max(front, c->GetBoundBox().zmax);
    if (!std::isfinite(front)) return kNone;
    // How far the tool reaches ahead of the point the program drives, towards the part.
    double ahead = 0.0;
    if (const ParamTool* tool = GetTool()) ahead = std::max(0.0, tool->r - tool->dNoseDx);
    if (const Contour* outline = ToolOutline(); outline && !outline->Empty())
        ahead = std::max(ahead, -outline->GetBoundBox().zmin);
    return front + ahead + kFrontClearance;
}

void CTurnTHREADING::ApproachThread(const ThreadLine& line, double x, double z) {
    MoveToStartFromFront(x, z, InnerThreadFront(line));
}

void CTurnTHREADING::LeaveThread(const ThreadLine& line, double x, double z) {
    const double front = InnerThreadFront(line);
    if (front > z + EPS) {
        AddLineFrame(x, z, x, front, -1.0, true);
        z = front;
    }
    ReturnToHome(x, z);
}

bool CTurnTHREADING::CreateContourPath() {
    ApplyAutoDepth();
    if (!CTurn::CreateContourPath()) return false;
    threadContour_ = calc.regionList.front().get();
    pairedThread_ = calc.pairedList.front().get();
    if ((indShema == 0 || indShema == 1) && !ThreadHasRoom()) {
        // No thread is better than one cut into the shoulder.
    } else if (indShema == 0) {
        CreateThreadPasses();
    } else if (indShema == 1) {
        CreateThreadCycle();
    }
    threadContour_ = nullptr;
    pairedThread_ = nullptr;
    FinishContourPath();
    return true;
}

}  // namespace zarvento
