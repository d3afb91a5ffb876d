// The canned cycles of a lathe control of the Fanuc-T kind as the control
// runs them: the moves it makes of a cycle's words (the layers, retracts and
// contour pass of a roughing cycle, the finishing pass along a profile, the
// passes of a threading cycle with their infeed, the pecks of a drilling
// cycle and the strokes of a tapping cycle). The written program's reader
// hands these the words of the blocks, read in millimetres and the internal
// turning plane; the simulation, the statistics and the check then see the
// same moves the control makes.
#pragma once

#include <string>
#include <vector>

#include "post/written_program_reader.h"

namespace zarvento {

// The roughing cycle along Z (G71), its two blocks' words.
struct RoughingCycle {
    double depth = 0.0;       // U of the first block: each layer's depth, a radius
    double retract = 0.0;     // R of the first block: the retract at 45 degrees after a layer
    double allowanceX = 0.0;  // U of the second block, as a shift of the internal x
    double allowanceZ = 0.0;  // W of the second block
    double feed = 0.0;        // F of the second block (else the modal feed)
    // Type II: the profile's first block names Z as well, and the profile
    // may dip (a pocket) and rise again while it runs on along Z.
    bool pockets = false;
};

// The moves of a roughing cycle begun at (z0, x0) over the profile (its
// moves in order from the cycle's start, the first being its P block), the
// profile shifted by the allowance: layer after layer from the start point's
// level towards the profile, each cut along Z to the profile, a retract at
// 45 degrees and a rapid back; pockets (type II) entered at feed from the
// deepest level already cut across the way there; then the contour pass along
// the shifted profile and a rapid return to the start. Empty, with `fault`
// set, when the control would refuse the cycle (no depth, a profile that turns
// back along Z or has no length along it, too many layers).
std::vector<WrittenMove> RoughingMoves(const RoughingCycle& cycle, double z0, double x0,
                                       const std::vector<WrittenMove>& profile, std::string& fault);

// The finishing cycle (G70) along the profile: the P block in its own mode,
// the rest at feed, then rapid back to the start, X first.
std::vector<WrittenMove> FinishingMoves(double z0, double x0, const std::vector<WrittenMove>& profile, double feed,
                                        std::string& fault);

// The threading cycle (G76), its two blocks' words.
struct ThreadingCycle {
    int finishingPasses = 1;        // the first block's P, its first two digits
    double chamfer = 0.0;           // the pull-out at the end, a length along Z (0: none)
    double angle = 0.0;             // the tool's angle in degrees: the infeed runs along one flank
    double minimumCut = 0.0;        // the first block's Q: no pass cuts less (but the last roughing one)
    double finishAllowance = 0.0;   // the first block's R: left for the finishing passes
    double zEnd = 0.0, xEnd = 0.0;  // the thread's end at its root, in the internal plane
    double taper = 0.0;             // R of the second block: the radius at the start less the radius at the end
    double height = 0.0;            // P of the second block: the thread's height
    double firstCut = 0.0;          // Q of the second block: the depth of the first pass
    double lead = 0.0;              // F of the second block
};

// Pass n of the roughing cuts to the depth firstCut * sqrt(n) below the
// crest (at least minimumCut deeper than the pass before), until the depth
// of the height less the allowance, where the last roughing pass cuts; the
// finishing passes cut to the full height. Each pass: a rapid in from the
// start to its depth, its start moved along Z by the depth times the tangent
// of half the angle towards the thread's end (the trailing flank cuts
// nothing), the thread cut to the end (with the pull-out), a rapid out to the
// start's X and back along Z to the start.
std::vector<WrittenMove> ThreadingMoves(const ThreadingCycle& cycle, double z0, double x0, std::string& fault);

// The peck drilling cycle (G83) from (z0, x0) to zEnd: pecks of `peck`
// (all at once when 0) at feed, a rapid back to the start Z after each and
// down again to `clearance` short of the hole's bottom; the dwell at the
// bottom of the last peck.
std::vector<WrittenMove> PeckDrillingMoves(double z0, double x0, double zEnd, double peck, double dwell, double feed,
                                           double clearance, std::string& fault);

// The tapping cycle (G84): in to zEnd at the lead, the dwell, and out again at
// the lead (the spindle turned back).
std::vector<WrittenMove> TappingMoves(double z0, double x0, double zEnd, double lead, double dwell);

}  // namespace zarvento
