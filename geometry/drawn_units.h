// The drawing parameters of a contour's units, walked once for every reader
// of them (the objects drawn into a 2D document, the offset engine's chain).
#pragma once

#include <typeinfo>

#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"

namespace zarvento {

// Calls onLine(LineParam2D) or onArc(ArcParam2D) for the units of the
// contour in order, as they are drawn in `style`; a unit without length
// draws nothing. False at the first unit that is neither a segment nor an
// arc: the contour cannot be drawn so.
template <class OnLine, class OnArc>
bool ForEachDrawnUnit(const Contour& contour, int style, OnLine&& onLine, OnArc&& onArc) {
    for (int k = 0; k < contour.Count(); ++k) {
        const CUnit* unit = contour.GetUnit(k);
        // A segment's class is final: its type alone tells it (and is asked
        // far faster than a cast).
        if (unit != nullptr && typeid(*unit) == typeid(CLineUnit)) {
            const auto* line = static_cast<const CLineUnit*>(unit);
            if (!line->IsZeroLength()) onLine(line->DrawnLine(style));
        } else if (const auto* arc = dynamic_cast<const CArcUnit*>(unit)) {
            if (!arc->IsZeroLength()) onArc(arc->DrawnArc(style));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace zarvento
