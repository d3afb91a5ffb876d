// The sketch of one operation, and the view of a tool's model that it shows.
#pragma once

#include <string>

namespace zarvento {

class CTurn;
class DrawingDocument;
class ParamTool;

// The operation's sketch ("Переход %d"): stock before it, the hatched section
// after it, the surfaces it machines with their dimensions, its path, its
// tool, the cutting-data table, the title and the roughness mark. An empty
// name leaves the drawing open; otherwise it is saved there and closed, and
// the part document is active again.
void CreateSketch(CTurn& turn, const std::string& fileName);

// The diameter the cutting table shows and works its speeds out at (mm):
// twice the mean X of the operation's moves at feed, a machine cycle's
// passes among them (the operation's `_DMID` leaves those to the control,
// and without moves stands for it); a chisel thread's `_DMID`, its crest
// line's mean X; for drilling and tap/die threading `_DMID`, the tool's
// diameter already. Given as a size: a part on the -X side of its system
// has a negative X.
double SketchCuttingDiameter(CTurn& turn);

// The depth of cut the cutting table shows (mm): the operation's `_DEPT`,
// but for a chisel thread the depth its passes reach (its `_DEPT` is the
// first pass's).
double SketchCuttingDepth(CTurn& turn);

// A view of the tool's model (its working copy) as the simulation sees it:
// in the projection of its spindle direction ("#Снизу", or "#Сверху" for a
// tool turned over), turned by its mounting, its nose centre at (x, y); its
// number, or -1 when the model cannot be read (no view is made then).
int AddToolModelView(DrawingDocument& drawing, const ParamTool& tool, double x, double y);

}  // namespace zarvento
