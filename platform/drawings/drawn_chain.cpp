// The chain the offset reads from a 2D document's objects.
#include "platform/drawings/drawn_chain.h"

namespace zarvento {

// Line and arc objects are read through ReadDrawn, as a caller holding only their parameters would
// read them; curve types 8 and 80 and contours reach Skip, which still counts them in the place an
// error names.
Equidistant ReadDrawnChain(const std::vector<const Object2D*>& objects) {
    Equidistant::Reader reader(objects.size());
    for (const Object2D* object : objects) {
        const Object2D& o = *object;
        if (o.type == kObj2DLine)
            ReadDrawn(reader, o.line);
        else if (o.type == kObj2DArc)
            ReadDrawn(reader, o.arc);
        else if (o.type == kObj2DCircle)
            reader.Circle({o.circle.xc, o.circle.yc}, o.circle.rad);
        else if (o.type == kObj2DPolyline)
            reader.Polyline(o.points);
        else
            reader.Skip();
    }
    return reader.Finish();
}

}  // namespace zarvento
