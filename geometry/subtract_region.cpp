// Region subtraction: which engine cuts the figure out of the stock, and the
// switches the checks and the diagnostic run set.
//
// Three engines build the arrangement of stock and cutter, walk round the face
// that holds the reference point and apply its boundary to the stock; they are
// tried in this order: near the cutter (subtract_region_near_cutter.cpp) for a
// long stock, near the stock (subtract_region_near_stock.cpp) for a long
// cutter, and the whole arrangement (subtract_region_whole.cpp), which decides
// whatever the other two leave. Their shared steps are in
// subtract_region_steps.h.
//
// Every step finds its partners through indexes (a grid of EPS cells over
// points, vertices sorted along Z, a Z sweep of unit boxes), so one call costs
// about (n + m) log(n + m) for n stock and m cutter units; a long stock enters
// with its units near the cutter only, and the rest costs a pass over boxes. The indexes only
// narrow the search: each candidate still passes the same exact test, in the
// same order, as a scan over every pair would apply.
#include "geometry/subtract_region.h"

#include <memory>
#include <optional>

#include "geometry/simulation_hook.h"
#include "geometry/subtract_region_steps.h"
#include "platform/core/process_state.h"

namespace zarvento {

namespace {

bool wholeStockOnly = false;

ZARVENTO_STATE_RESET { wholeStockOnly = false; }

int Subtract(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX, RemovedUnitList& removed,
             AddedUnitList& added, int stepIndex, int stepCount) {
    // 1. The cutter loses its zero-length units for good.
    for (int k = cutter.Count() - 1; k >= 0; --k)
        if (cutter.GetUnit(k)->IsZeroLength()) cutter.DeleteUnit(cutter.GetUnit(k));
    const bool draw = SimulationCheckMode && stepIndex == stepCount - 2;
    if (!draw && !wholeStockOnly) {
        if (const std::optional<int> result =
                subtraction::SubtractNearCutter(stock, cutter, takeCutter, refZ, refX, removed, added))
            return *result;
        if (const std::optional<int> result =
                subtraction::SubtractNearStock(stock, cutter, takeCutter, refZ, refX, removed, added))
            return *result;
    }
    return subtraction::SubtractWholeStock(stock, cutter, takeCutter, refZ, refX, removed, added, draw);
}

}  // namespace

int SubtractRegion(Contour& stock, Contour& cutter, double refZ, double refX, RemovedUnitList& removed,
                   AddedUnitList& added, int stepIndex, int stepCount) {
    return Subtract(stock, cutter, false, refZ, refX, removed, added, stepIndex, stepCount);
}

int SubtractRegion(Contour& stock, std::unique_ptr<Contour> cutter, double refZ, double refX, RemovedUnitList& removed,
                   AddedUnitList& added, int stepIndex, int stepCount) {
    if (!cutter) return 0;
    return Subtract(stock, *cutter, true, refZ, refX, removed, added, stepIndex, stepCount);
}

void SetWholeStockSubtraction(bool on) { wholeStockOnly = on; }

void SetRegionDiagnosticRun(bool on) { SimulationCheckMode = on; }
bool RegionDiagnosticRun() { return SimulationCheckMode; }

}  // namespace zarvento
