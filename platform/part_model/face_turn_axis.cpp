// The axis a face of a part's body is turned about: its surface's own for
// the kinds that have one, for a spline surface the line all its normals
// meet, found from them; and the side of the face the body lies on.
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/part_model/part_model_occt.h"

namespace zarvento {

namespace {

// Cells along each parameter of the grid a face is sampled on.
constexpr int kCells = 6;

struct Sample {
    gp_Pnt point;
    gp_Dir normal;
};

std::vector<Sample> Samples(const HostFace::Geometry& face) {
    std::vector<Sample> samples;
    samples.reserve((kCells + 1) * (kCells + 1));
    ForEachGridNormal(face, kCells, [&](const gp_Pnt& p, const gp_Dir& n) {
        samples.push_back({p, n});
        return true;
    });
    return samples;
}

// The line all the samples' normals meet, when one line does. A line of
// direction d and moment m meets the normal through p along n where
// d.(n x p) - n.m = 0: one linear equation a sample, whose least squares
// (the null space of their 6 x 6 normal matrix) give the line's direction;
// its point is where the normals cross in the plane square to it. A plane
// (normals all along one direction) or a sphere (normals all through one
// point: every line through it) has no one such line; a cylinder's null
// space holds besides its axis the line at infinity along it, which has no
// direction.
std::optional<gp_Ax1> NormalsAxis(const std::vector<Sample>& samples) {
    if (samples.size() < 6) return std::nullopt;
    gp_XYZ centre(0, 0, 0);
    for (const Sample& s : samples) centre += s.point.XYZ();
    centre /= static_cast<double>(samples.size());
    double size = 0;
    for (const Sample& s : samples) size = std::max(size, (s.point.XYZ() - centre).Modulus());
    if (size < 1e-9) return std::nullopt;
    const gp_Dir& first = samples.front().normal;
    if (std::all_of(samples.begin(), samples.end(), [&](const Sample& s) { return s.normal.IsParallel(first, 1e-9); }))
        return std::nullopt;
    // The moments are taken about the samples' centre, in units of their
    // spread, so that the six unknowns weigh alike.
    math_Matrix normal(1, 6, 1, 6, 0.0);
    for (const Sample& s : samples) {
        const gp_XYZ n = s.normal.XYZ();
        const gp_XYZ q = (s.point.XYZ() - centre) / size;
        const gp_XYZ nq = n.Crossed(q);
        const std::array<double, 6> row{nq.X(), nq.Y(), nq.Z(), -n.X(), -n.Y(), -n.Z()};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                normal(i + 1, j + 1) += row[static_cast<std::size_t>(i)] * row[static_cast<std::size_t>(j)];
    }
    const math_Jacobi eigen(normal);
    if (!eigen.IsDone()) return std::nullopt;
    std::array<int, 6> order{1, 2, 3, 4, 5, 6};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return eigen.Value(a) < eigen.Value(b); });
    const double largest = eigen.Value(order[5]);
    constexpr double kNull = 1e-8;
    if (!(largest > 0) || eigen.Value(order[2]) <= kNull * largest) return std::nullopt;
    const auto direction = [&](int k) {
        const math_Matrix& v = eigen.Vectors();
        return gp_XYZ(v(1, k), v(2, k), v(3, k));
    };
    gp_XYZ along = direction(order[0]);
    if (eigen.Value(order[1]) <= kNull * largest && direction(order[1]).Modulus() > along.Modulus())
        along = direction(order[1]);
    if (along.Modulus() < 1e-9) return std::nullopt;
    const gp_Dir d(along);
    // The point: least squares of (c - p).(d x n) = 0 over c = centre + s e1
    // + t e2 in the plane square to d through the centre.
    const gp_XYZ e1 = gp_Dir(d).XYZ().Crossed(std::fabs(d.X()) < 0.9 ? gp_XYZ(1, 0, 0) : gp_XYZ(0, 1, 0)).Normalized();
    const gp_XYZ e2 = d.XYZ().Crossed(e1);
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (const Sample& s : samples) {
        const gp_XYZ w = d.XYZ().Crossed(s.normal.XYZ());
        const double w1 = e1.Dot(w), w2 = e2.Dot(w), r = (s.point.XYZ() - centre).Dot(w);
        a11 += w1 * w1;
        a12 += w1 * w2;
        a22 += w2 * w2;
        b1 += w1 * r;
        b2 += w2 * r;
    }
    const double det = a11 * a22 - a12 * a12;
    if (!(det > 1e-12 * (a11 + a22) * (a11 + a22))) return std::nullopt;
    const double s = (b1 * a22 - b2 * a12) / det, t = (a11 * b2 - a12 * b1) / det;
    return gp_Ax1(gp_Pnt(centre + e1 * s + e2 * t), d);
}

// The surface's own axis, for the kinds that are made about one.
std::optional<gp_Ax1> OwnAxis(const BRepAdaptor_Surface& surface) {
    switch (surface.GetType()) {
        case GeomAbs_Cylinder: return surface.Cylinder().Axis();
        case GeomAbs_Cone: return surface.Cone().Axis();
        case GeomAbs_Torus: return surface.Torus().Axis();
        case GeomAbs_SurfaceOfRevolution: return surface.AxeOfRevolution();
        default: return std::nullopt;
    }
}

}  // namespace

void ForEachGridNormal(const HostFace::Geometry& face, int cells,
                       const std::function<bool(const gp_Pnt&, const gp_Dir&)>& visit) {
    // The surface as the face places it.
    const Handle(Geom_Surface) geometry = BRep_Tool::Surface(face.face);
    if (geometry.IsNull()) return;
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const double u = face.umin + (face.umax - face.umin) * i / cells;
            const double v = face.vmin + (face.vmax - face.vmin) * j / cells;
            GeomLProp_SLProps props(geometry, u, v, 1, 1e-9);
            // Where a parameter's direction shrinks to nothing beside the
            // other's (the pole of a spline sphere) the normal the
            // derivatives give is no sure one.
            const gp_Vec& du = props.D1U();
            const gp_Vec& dv = props.D1V();
            if (!(du.Crossed(dv).Magnitude() > 1e-6 * (du.SquareMagnitude() + dv.SquareMagnitude())) ||
                !props.IsNormalDefined())
                continue;
            if (!visit(props.Value(), props.Normal())) return;
        }
    }
}

std::optional<FaceTurn> FaceTurnAxis(const HostFace::Geometry& face) {
    const GeomAbs_SurfaceType type = face.surface.GetType();
    if (type == GeomAbs_Plane || type == GeomAbs_Sphere) return std::nullopt;
    const std::vector<Sample> samples = Samples(face);
    std::optional<gp_Ax1> axis = OwnAxis(face.surface);
    if (!axis) {
        // A spline surface's axis is the one the face's own test takes.
        axis = NormalsAxis(samples);
        if (!axis || !FaceTurnsAbout(face, *axis)) return std::nullopt;
    }
    // The side of the face away from the body, summed over the samples: a
    // torus's or a spline's normal may lean either way along it.
    const bool reversed = face.face.Orientation() == TopAbs_REVERSED;
    double away = 0;
    for (const Sample& s : samples) {
        gp_XYZ radial = s.point.XYZ() - axis->Location().XYZ();
        radial -= axis->Direction().XYZ() * radial.Dot(axis->Direction().XYZ());
        if (radial.Modulus() < 1e-9) continue;
        away += (reversed ? -1 : 1) * s.normal.XYZ().Dot(radial.Normalized());
    }
    return FaceTurn{*axis, away > 0};
}

}  // namespace zarvento
