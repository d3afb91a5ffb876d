// CGapUnit: the unit of kind 'G' that closes a hole between two consecutive
// units whose end and start do not meet, by one or two bridging lines or arcs.
#pragma once

#include "geometry/unit.h"

namespace zarvento {

// The ways a gap is bridged.
inline constexpr int kGapNone = 0;      // no bridge
inline constexpr int kGapFromAxis = 1;  // square corner, first along X
inline constexpr int kGapToAxis = 2;    // square corner, first along Z
inline constexpr int kGapSegment = 3;   // one segment from start to end
inline constexpr int kGapCorner = 4;    // the neighbours prolonged to their crossing

// The text of a gap type (empty for an unknown one).
const char* GapTypeText(int type);

class CGapUnit : public CUnit {
public:
    // No neighbours: nothing computed, no bridge.
    CGapUnit();
    // Keeps clones of both neighbours and bridges them at once (without
    // trimming them) when the previous end and the next start differ.
    CGapUnit(const CUnit* prev, const CUnit* next);
    // For a caller that types the gap at once (SetGapType, SetBridge or
    // CalculateGapFromSegment): the neighbours, the ends and the corner are
    // left as CGapUnit(prev, next) leaves them, but no bridge is built nor
    // named, since the typing replaces it.
    struct TypedNext {};
    CGapUnit(const CUnit* prev, const CUnit* next, TypedNext);
    // The same as CGapUnit(prev, next) followed by CalculateGapFromSegment(false),
    // with the corner searched once where the constructor's calculation
    // leaves the neighbours as they were.
    struct CalculatedFromSegment {};
    CGapUnit(const CUnit* prev, const CUnit* next, CalculatedFromSegment);
    // For a caller that wants only the bridges, the ends and the type of that
    // calculation: the neighbours are read where they stand and copied only
    // when the calculation cuts one back; the gap keeps neither neighbour and
    // takes no name. Both must outlive the constructor only.
    struct BridgesFromSegment {};
    CGapUnit(const CUnit* prev, const CUnit* next, BridgesFromSegment);
    // The same as CGapUnit(prev, next, TypedNext) followed by
    // SetBridge(*first, *second), for the two bridging pieces a gap left
    // between prev and next: a piece that is a line where the corner bridge
    // is built as one becomes that bridge instead of a new line. Each piece
    // must be a bridge a gap built, its ends since moved at most.
    CGapUnit(const CUnit* prev, const CUnit* next, UnitPtr first, UnitPtr second);
    ~CGapUnit() override;

    // Chooses the gap type from the neighbours and builds the bridge; unless
    // noTrimming is set, neighbours that pass the corner are cut back to it.
    void CalculateGap(bool noTrimming);
    // The same as SetGapType(kGapSegment) followed by CalculateGap, without
    // the segment bridge that the calculation replaces at once.
    void CalculateGapFromSegment(bool noTrimming);
    // Writes CornerPoint, the crossing of the prolonged neighbours: 1 when
    // found, 0 when none, -1 / -2 for coincident carriers or concentric circles.
    int IntersectNeighbours(const CUnit& prev, const CUnit& next);
    // Sets the type (and its text as SurfaceName) and rebuilds the bridge from
    // the stored start, end and corner.
    void SetGapType(int type);
    // A corner bridge through a's start, a's end (the corner) and b's end.
    void SetBridge(const CUnit& a, const CUnit& b);
    void CopyGapFields(const CGapUnit& other);

    UnitPtr Clone() const override;
    // A clone copies every field and clones the neighbours and the bridges:
    // it is exact when the gap and each of them hold no drawn state.
    bool ClonesExactly() const override;
    // A gap has no geometry of its own: null, with a trace line on the host output.
    UnitPtr GetSimpleCopy() const override;
    bool IsPointOnUnit(double z, double x, int flag = 0) const override;
    // Moves the end onto a bridge that holds the point; a bridge left without
    // length is dropped and the gap becomes a plain segment gap.
    void SetStartPoint(double z, double x) override;
    void SetEndPoint(double z, double x) override;
    // Transforms move the bridges, the neighbours, the corner and the gap's
    // own ends alike, so a transformed contour keeps its gaps in place.
    void Reverse() override;
    void InvertX() override;
    void Move(double dz, double dx) override;
    void Rotate90() override;
    void MirrorZ() override;
    void MirrorX() override;
    void CreateTessellationEdge(std::uint32_t colour) override;
    void ClearTessellationEdge() override;
    void CreateTessellationFace(std::uint32_t colour) override;
    void ClearTessellationFace() override;
    Ref2D Draw2D(int style) override;
    void Intersect(const CUnit* other, IntersectPointList& list) const override;
    double GetLength() const override;
    double GetLength3D() const override;
    double GetLengthToPoint(double z, double x) const override;
    double GetLengthToPoint3D(double x, double y, double z) const override;
    void GetMidPoint(IntersectPoint& out, double z1, double x1, double z2, double x2) const override;
    void Select() override;
    void Deselect() override;
    void ShowTessellation() override;
    void HideTessellation() override;
    void ShowSelection() override;
    void HideSelection() override;
    // The union of the bridges' boxes; without bridges the box of the two ends.
    void GetBoundBox(BoundBox& box) const override;
    void PrintInfo() const override;
    const CUnit* GetBridge(int index) const override;
    std::unique_ptr<Contour> GetContour() const override;

    UnitPtr PrevUnit;
    UnitPtr NextUnit;
    int GapType = kGapNone;
    double CornerZ = 0.0;
    double CornerX = 0.0;
    UnitPtr Bridge1;
    UnitPtr Bridge2;

private:
    // The calculation of CalculatedFromSegment on neighbours already taken.
    void CalculateFromSegment();
    // The neighbours as the calculation reads them: the gap's own copies, or
    // while a BridgesFromSegment gap is made, the callers' units it has not
    // had to change.
    const CUnit* Prev() const { return PrevUnit ? PrevUnit.get() : prevInPlace_; }
    const CUnit* Next() const { return NextUnit ? NextUnit.get() : nextInPlace_; }
    // The neighbour the calculation is about to change, copied first if it is the caller's.
    CUnit& PrevToChange();
    CUnit& NextToChange();
    // Clones both neighbours and takes the ends from them; true when the
    // ends differ, so that the gap needs a bridge.
    bool TakeNeighbours(const CUnit* prev, const CUnit* next);
    // The crossing of the neighbours (CornerZ, CornerX written) and where it lies.
    struct CornerChoice {
        int found = 0;  // as IntersectNeighbours
        bool onPrev = false, onNext = false, usable = false;
    };
    CornerChoice ChooseCorner();
    // The gap's ends and corner set from `a` to `b` through a's end, as
    // SetBridge sets them; nothing built.
    void PlaceCorner(const CUnit& a, const CUnit& b);
    // The search of ChooseCorner alone: CornerZ and CornerX written, the
    // result as IntersectNeighbours gives it.
    int FindCorner();
    // What CGapUnit(prev, next, TypedNext) does to the neighbours taken: the
    // type it settles on is set anew by its caller, but a corner bridge cuts
    // back the neighbours it covers. Where the corner lies on them is asked
    // only when a bridge to it would cover one.
    void TrimAsTypedGap();
    // The type CalculateGap settles on for the corner, with (unless
    // noTrimming) the neighbours cut back; nothing built. Only BuildBridge
    // may follow it in a gap made for its bridges, whose neighbours are not
    // cut back where the corner closes the gap.
    int TypeForCorner(const CornerChoice& corner, bool noTrimming);
    int ChooseGapType(bool noTrimming) { return TypeForCorner(ChooseCorner(), noTrimming); }
    // What BuildCornerBridge does to the neighbours and ends, without the
    // bridges; true when a neighbour was cut back.
    bool TrimAsCornerBridge();
    // Cuts a neighbour back to the corner where its bridge covers its far end.
    bool TrimCoveredNeighbours(bool prevCovered, bool nextCovered);
    void BuildBridge();
    // The corner bridge of type 4 and the trimming of neighbours it covers;
    // a piece given (as to the constructor from pieces) is taken over where
    // it serves as the bridge.
    void BuildCornerBridge(UnitPtr first = nullptr, UnitPtr second = nullptr);
    // The two bridges of the corner bridge alone, the pieces taken over as
    // BuildCornerBridge takes them; nothing trimmed.
    void MakeCornerBridges(UnitPtr first, UnitPtr second);
    template <typename F>
    void ForEachBridge(F&& f) const {
        if (Bridge1) f(*Bridge1);
        if (Bridge2) f(*Bridge2);
    }
    // Tries the bridge; when it holds the point, moves the bridge's end (start
    // when `start`) there and drops it if no length is left.
    bool MoveBridgeEnd(UnitPtr& bridge, double z, double x, bool start);
    // The bridge goes and the gap counts as a segment gap.
    void DropBridge(UnitPtr& bridge);
    // Applies a point transform of the unit interface to every part of the gap.
    void TransformWhole(void (*apply)(CUnit&));
    // The corner search when one or both neighbours are complex units.
    int ComplexCornerSearch();

    // Set only while a BridgesFromSegment gap is made.
    const CUnit* prevInPlace_ = nullptr;
    const CUnit* nextInPlace_ = nullptr;
};

}  // namespace zarvento
