// The modelling module's table: each entry answers the host's function of
// that name with the module's own definition of it.
#include "platform/part_model/part_model_calls.h"
#include "platform/step_reader_program.h"

namespace zarvento {

namespace {

// Entries are bound by position, in the order the members of PartModelCalls are declared, so the
// two lists must stay in step. Several members share a signature (the face, solid and volume
// counts of a shape; the face kind tests), so a moved entry still compiles and answers the wrong
// call. Capture-free lambdas become plain function pointers; they wrap member functions, while
// free functions and static members are named directly.
const PartModelCalls kCalls{
    [](const HostFace& face) { return face.Kind(); },
    [](const HostFace& face, SurfaceKind kind) { return face.IsKind(kind); },
    [](const HostFace& face, Point3& origin, Point3& axisPoint) { return face.Placement(origin, axisPoint); },
    [](const HostFace& face, Point3& centre) { return face.Centre(centre); },
    [](const HostFace& face, const Point3& origin, const Point3& direction) {
        // A direction shorter than 1e-12 answers false without a search; a modelling failure comes
        // back as a HostError naming a face's turn.
        return face.TurnsAbout(origin, direction);
    },
    [](const HostFace& face, HostFace::Turn& turn) { return face.TurnAxis(turn); },
    [](const HostFace& face, const Point3& p, double& u, double& v) { return face.Project(p, u, v); },
    [](const HostFace& face, double u, double v) { return face.PointAt(u, v); },
    [](const HostFace& face, Point3& min, Point3& max) { face.Box(min, max); },
    [](const HostFace& face) { return face.Area(); },

    [](const HostEdge& edge, Point3& first, Point3& last) { edge.Vertices(first, last); },
    [](const HostEdge& edge) { return edge.Curve(); },
    [](const HostEdge& edge, Point3& min, Point3& max) { return edge.Box(min, max); },

    [](const HostCurve& curve) { return curve.Kind(); },
    [](const HostCurve& curve, double& tmin, double& tmax) { curve.Range(tmin, tmax); },
    [](const HostCurve& curve, double t) { return curve.PointAt(t); },
    [](const HostCurve& curve, const Point3& p) { return curve.Project(p); },
    [](const HostCurve& curve, Point3& centre, double& radius) { return curve.Arc(centre, radius); },
    [](const HostCurve& curve, double accuracy) { return curve.Polyline(accuracy); },

    FrameOnFaceAxis,
    [](HostOutline& outline) { outline.Rebuild(); },
    SetPartBody,
    ImportStep,
    OpenStepDocument,

    [](const PartShape& shape) { return shape.FaceCount(); },
    [](const PartShape& shape) { return shape.SolidCount(); },
    [](const PartShape& shape) { return shape.Volume(); },
    PartShape::Revolve,
    PartShape::Extrude,
    PartShape::SweptAlongHelix,
    PartShape::Box,
    PartShape::Cylinder,
    [](const PartShape& shape, const PartShape& tool) { return shape.Cut(tool); },
    [](const PartShape& shape, const PartShape& other) { return shape.Fuse(other); },
    [](const PartShape& shape, const Point3& offset) { return shape.Translated(offset); },
    [](const PartShape& shape, const Point3& origin, const Point3& direction, double degrees) {
        // The angle is passed on in degrees, as the table's member names it, with no conversion
        // here.
        return shape.Rotated(origin, direction, degrees);
    },
    [](const PartShape& shape) { return shape.Skin(); },
    [](const PartShape& shape) { return shape.AsSplines(); },
    [](const PartShape& shape, const std::string& path, const std::string& name,
       const std::vector<std::pair<int, std::uint32_t>>& faceColours) { shape.WriteStep(path, name, faceColours); },
    PartShape::WriteStepAssembly,
    [](const PartShape& shape) { return shape.Encode(); },

    FaceTessellation::Of,
    [](const FaceTessellation& mesh) { return mesh.Value(); },
    [](const FaceTessellation& mesh, Variant& points, Variant& indices) { mesh.PointsAndIndices(points, indices); },
    [](const FaceTessellation& mesh, Variant& normals) { mesh.Normals(normals); },
    ProjectBodyOutline,
    [](Document2D& doc, Ref2D group, double x, double y) { return doc.RegionBoundary(group, x, y); },
    StepReaderProgram,
};

}  // namespace

}  // namespace zarvento

// C linkage and default visibility keep this name unmangled and exported, so it matches
// kPartModelCallsEntry and the PartModelCallsEntry signature the host looks up through
// LoadBesideHostModule.
extern "C" __attribute__((visibility("default"))) const zarvento::PartModelCalls* ZarventoPartModelCalls() {
    // The table is a namespace-scope constant of the module, so the pointer holds while the module
    // stays loaded, which is for the life of the process; each call answers the same address.
    return &zarvento::kCalls;
}
