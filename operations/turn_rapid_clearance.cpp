// The clearance of the rapids of a finished path: every rapid keeps the
// tool's nose the operation's clearance off the part and the stock standing
// at the move; the stretch of a rapid that comes nearer is made at feed, so
// that the tool enters the material (and the allowance left on it) at feed
// only.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogs/param_tool.h"
#include "geometry/step_array.h"
#include "nc/cadre_line_g01.h"
#include "nc/modal_state.h"
#include "operations/path_clearance.h"
#include "operations/swept_stock.h"
#include "operations/turn.h"
#include "plan/spid.h"

namespace zarvento {

namespace {

// The stretches of a rapid are found to this length along it.
constexpr double kResolution = 1e-3;
constexpr double kSlack = CTurn::kClearanceSlack;

// What the rapids keep off: the part's section, the stock before the
// operation until its first feed move, and what the operation leaves of the
// stock all along, as the main job's check has them; and, where the tool's
// outline is known, what of the stock before the operation stands at the
// move once the passes began (its surface the outline swept along the feed
// moves so far has not taken: the raw sawn face and the raw bar over the
// passes still to come). Each outline is indexed when a rapid first asks for
// it.
class StandingMaterial {
public:
    // `tool`: the tool's outline, when it is known.
    StandingMaterial(const CTurn& op, double noseRadius, double clearance, const Contour* tool)
        : r_(noseRadius), keep_(noseRadius + clearance) {
        sources_[0] = GetSPID()->GetDetailContour();
        sources_[1] = op.finalContour.get();
        sources_[2] = op.prevFinalContour.get();
        if (!tool || tool->Empty()) return;
        // Placed as the simulation places it, with the length corrections.
        const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*op.GetTool());
        std::unique_ptr<Contour> shifted = tool->Clone();
        shifted->Move(shiftZ, shiftX);
        swept_.emplace(*shifted);
    }

    // A feed move of the tool's point: its outline takes what it sweeps.
    void Fed(const Curve2D& move) {
        fed_ = true;
        if (swept_) swept_->Take(move);
    }

    // Before the stretches of a rapid of the nose along `path` are measured:
    // what of the stock before the operation's surface within the clearance
    // of it the feed moves so far left standing, to the sampling step (a
    // standing sample stands for the half steps either side of it).
    void Reach(const Curve2D& path) {
        standing_.reset();
        const ClearanceOutline* before = Outline(2);
        if (!fed_ || !swept_ || !before || before->Distance(path, keep_) >= keep_) return;
        constexpr double kStep = 0.02;
        const Box2D box = path.Box();
        std::vector<Curve2D> stands;
        for (const Curve2D& piece : before->Pieces()) {
            if (!piece.Box().Overlaps(box, keep_)) continue;
            const int n = std::clamp(static_cast<int>(std::ceil(piece.Length() / kStep)), 1, 1000000);
            int first = -1;
            const auto close = [&](int last) {
                if (first < 0) return;
                const double t0 = std::max(0.0, (first - 0.5) / n), t1 = std::min(1.0, (last + 0.5) / n);
                stands.push_back(piece.Sub(t0, t1, piece.At(t0), piece.At(t1)));
                first = -1;
            };
            for (int i = 0; i <= n; ++i) {
                const Point2D q = piece.At(static_cast<double>(i) / n);
                const bool standing = path.SegmentDistance(q) < keep_ && swept_->Beyond(q) > kTaken;
                if (standing && first < 0) first = i;
                if (!standing) close(i - 1);
            }
            close(n);
        }
        if (!stands.empty()) standing_.emplace(std::move(stands));
    }

    // How far the nose about the piece keeps off the material, up to what
    // it must keep; below 0 when it lies inside.
    double Gap(const Curve2D& piece) {
        double least = keep_ - r_;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == 2 && fed_) continue;
            const ClearanceOutline* o = Outline(i);
            if (!o) continue;
            double d = o->Distance(piece, keep_);
            if (d >= keep_ && o->Inside(piece.a)) d = -d;
            least = std::min(least, d - r_);
        }
        if (standing_) least = std::min(least, standing_->Distance(piece, keep_) - r_);
        return least;
    }
    bool Near(const Curve2D& piece) { return Gap(piece) < keep_ - r_ - kSlack; }

private:
    // A point of the stock this near what the outline swept is taken.
    static constexpr double kTaken = 1e-3;

    const ClearanceOutline* Outline(std::size_t i) {
        if (!outlines_[i] && sources_[i] && !sources_[i]->Empty()) outlines_[i] = SharedOutline(*sources_[i]);
        return outlines_[i] && !outlines_[i]->Empty() ? outlines_[i].get() : nullptr;
    }

    double r_, keep_;
    const Contour* sources_[3] = {nullptr, nullptr, nullptr};  // the part, the stock after, the stock before
    std::shared_ptr<const ClearanceOutline> outlines_[3];
    std::optional<SweptStock> swept_;
    std::optional<ClearanceOutline> standing_;
    bool fed_ = false;
};

// The stretches [t0, t1] of the line along which the nose comes nearer than
// the clearance, to the resolution, in order and merged.
void AddNearStretches(StandingMaterial& material, const Curve2D& line, double t0, double t1,
                      std::vector<std::pair<double, double>>& out) {
    const Curve2D piece = line.Sub(t0, t1, line.At(t0), line.At(t1));
    if (!material.Near(piece)) return;
    if (piece.Length() <= kResolution) {
        if (!out.empty() && out.back().second >= t0 - 1e-12)
            out.back().second = t1;
        else
            out.emplace_back(t0, t1);
        return;
    }
    const double mid = 0.5 * (t0 + t1);
    AddNearStretches(material, line, t0, mid, out);
    AddNearStretches(material, line, mid, t1, out);
}

}  // namespace

double CTurn::RapidClearance() const {
    return kind == kTurnKONTUR || kind == kTurnOTREZKA ? kDefaultRapidClearance : 0.0;
}

void CTurn::FeedWithinClearance() {
    const double clearance = RapidClearance();
    if (!(clearance > 0.0)) return;
    const ParamTool* tool = GetTool();
    if (!tool || frames.empty()) return;
    // A path the machine compensates drives the contour, the nose off it.
    const bool point = MachineCompensatesRadius() && !CorrectsRadius();
    const double r = point ? 0.0 : std::max(0.0, tool->r);
    const double dz = point ? 0.0 : tool->dNoseDx, dx = point ? 0.0 : -tool->dNoseDy;
    // A blade goes back into the kerf it cut along its walls: it keeps the
    // clearance as it comes to the stock, until it first cuts.
    const bool blade = kind == kTurnOTREZKA || (kind == kTurnMnogoProhod && indCycleElementar == 1);
    bool fed = false;
    StandingMaterial material(*this, r, clearance, point ? nullptr : ToolOutline());
    const double keep = clearance - kSlack;
    const double position[3] = {ModalState.position[0], ModalState.position[1], ModalState.position[2]};
    std::vector<std::unique_ptr<CCadreISO>> kept;
    kept.reserve(frames.size());
    // What a feed move takes, along the tool's point.
    const auto take = [&](CCadreISO& frame) {
        if (frame.noMaterial != 0) {
            fed = true;
            return;
        }
        StepArray<CUnit*> units(4);
        frame.AddPathUnits(units);
        for (std::uint32_t u = 0; u < units.Count(); ++u) material.Fed(PieceOf(*units[u], 0.0, 0.0));
        fed = true;
    };
    for (std::unique_ptr<CCadreISO>& frame : frames) {
        const bool moves = std::hypot(frame->end.z - frame->start.z, frame->end.x - frame->start.x) > 1e-6;
        // A cut once the material knows of one changes nothing: kept as it is.
        if (fed && !frame->rapid) {
            if (moves) take(*frame);
            kept.push_back(std::move(frame));
            continue;
        }
        auto* line = dynamic_cast<CCadre_LineG01*>(frame.get());
        if (!line || !moves || line->move3D || !line->rapid || (blade && fed)) {
            if (moves && !frame->rapid) take(*frame);
            kept.push_back(std::move(frame));
            continue;
        }
        const Point2D a{line->start.z + dz, line->start.x + dx}, b{line->end.z + dz, line->end.x + dx};
        const Curve2D path = Curve2D::Line(a, b);
        material.Reach(path);
        // A rapid that sets off nearer, from where a cut left the tool (out
        // of a kerf along its wall, say), and ends the clearance off leaves
        // the material as it should; not one that sets off with the nose in
        // material still standing (past the part's back face in the bar,
        // say): it leaves that at feed.
        const double from = material.Gap(Curve2D::Line(a, a));
        const double to = material.Gap(Curve2D::Line(b, b));
        if (to >= keep && ((from < keep && from > -kSlack) || material.Gap(path) >= keep)) {
            kept.push_back(std::move(frame));
            continue;
        }
        std::vector<std::pair<double, double>> near;
        AddNearStretches(material, path, 0.0, 1.0, near);
        if (near.empty()) {
            kept.push_back(std::move(frame));
            continue;
        }
        // The rapid in pieces: at rapid between the stretches, at feed along them.
        double t = 0.0;
        const auto piece = [&](double t0, double t1, bool rapid) {
            if (t1 - t0 <= 1e-12) return;
            const double z1 = line->start.z + t0 * (line->end.z - line->start.z);
            const double x1 = line->start.x + t0 * (line->end.x - line->start.x);
            const double z2 = line->start.z + t1 * (line->end.z - line->start.z);
            const double x2 = line->start.x + t1 * (line->end.x - line->start.x);
            if (std::hypot(z2 - z1, x2 - x1) < 1e-6) return;
            auto made =
                std::make_unique<CCadre_LineG01>(x1, z1, x2, z2, -1.0, rapid, line->forceAll != 0, line->hidden != 0);
            made->feed = line->feed;
            made->spindleSpeed = line->spindleSpeed;
            made->outF = line->outF;
            made->option1 = line->option1;
            made->operation = this;
            made->CreatePathFigure();
            kept.push_back(std::move(made));
        };
        for (const auto& [t0, t1] : near) {
            piece(t, t0, true);
            piece(t0, t1, false);
            t = t1;
        }
        piece(t, 1.0, true);
    }
    frames = std::move(kept);
    ModalState.position[0] = position[0];
    ModalState.position[1] = position[1];
    ModalState.position[2] = position[2];
}

}  // namespace zarvento
