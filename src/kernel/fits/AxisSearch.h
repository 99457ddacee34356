#pragma once
// The least-squares cylinder or cone of all its points, and the judgement
// whether the points determine it.
//
// The search does not read the order of the points (they are put in the
// order of their coordinates first) and prefers no way of taking them:
// - every axis direction of the hemisphere is scored by the best shape for
//   that direction that can be had in closed form: the circle (cone: the
//   section whose squared radius is quadratic in the height) fitted
//   algebraically to the points seen along it. The sums of that fit are
//   contractions of the points' moments up to the fourth order, so a
//   direction costs the same for 6 points as for 1,500, and the cost of the
//   search grows only with the one pass that forms the moments;
// - a fixed lattice of directions gives the local minima of the score;
//   the best of them, its lowest points, and the principal axes of the
//   points (the start that finds the narrow valley of a thin cylinder), are
//   followed down the score to the bottom of their valleys (a compass
//   search with a Newton step where the score is about quadratic). Before
//   the points are refused, the search runs again over a lattice four
//   times as fine, from every minimum of it: a valley narrower than the
//   coarse lattice can hide among the walls of others;
// - the bottoms, the lowest first, are refined by Levenberg-Marquardt on
//   the orthogonal distances (64-bit, about the centroid); a bottom whose
//   score stands far above what the judgement looks at is not refined. The
//   shape kept is the refined one with the least sum of squared orthogonal
//   distances, with no margin and no preference for a layout.
//
// The kept shape is judged by what the points allow:
// - determined: no second distinct shape meets the points within their
//   scatter. The scatter is the kept shape's own RMS over the degrees of
//   freedom the points leave (never less than kRoundingRms, what rounding
//   leaves of exact points). A second shape meets them within it when its
//   RMS is within the scatter; it is distinct when, at either end of the
//   points' span along the axis, its axis or its radius stands further than
//   DistinctBound (kPosBound, or three scatters and one resolution step if
//   more) from the kept shape's. Far from the kept shape, a minimum meets
//   the points within their scatter when its RMS is within the largest
//   scatter they are consistent with (the upper end of its 95 % confidence
//   interval: few points say little of it), or within kFormRms. The same holds for shapes next to
//   the kept one: when a step of that size along the points' weakest direction keeps the sum of
//   squares within the scatter (the normal equations tell), the shape is open;
// - undetermined: where a second distinct shape meets the points about as
//   closely as the kept one (twice its RMS and the counters' rounding), or
//   points no more than the shape has parameters meet several exactly, the
//   result is the shape the sections as probed name beyond doubt: in every
//   way a hand may have taken the touches (runs, or in turn) whose sections
//   lie across one of the shapes, the circles through the sections stand
//   near that shape and clearly apart from every other. Where they name
//   none, or another in another way, the points are refused as
//   undetermined (the finish words its message). A shape meeting the
//   points less closely than that is never the result: where the sections
//   name one within a finished part's form (kFormRms), the least-squares
//   shape is refused too. The shape handed on must be settled by the
//   points at the largest scatter they are consistent with;
// - a shape that does not follow its points (a deviation beyond the bound
//   the plane, circle and sphere fits hold their points to) was not taken
//   on this surface: refused as not followed. A part's form stays far
//   inside it and is reported as form;
// - a cone whose half angle the points cannot tell from zero is no cone:
//   refused as such.
#include <array>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/fits/Cylinder.h"

namespace kernel {

// A fit the points do not determine. The finish words the message.
class IllConditionedFit : public FloatError {
public:
    IllConditionedFit() : FloatError("the points do not determine the shape") {}
};

// Two shapes are distinct beyond this, mm (or three scatters and a
// resolution step, if more).
constexpr double kPosBound = 0.010;
// What rounding leaves of exact points: the least scatter a fit is judged
// at, mm RMS.
constexpr double kRoundingRms = 1e-6;
// A second shape that meets the points within this, mm RMS (the form of a
// finished part), cannot be told from the best by a measurement.
constexpr double kFormRms = 0.010;
// A cone's half angle must exceed this many of its standard errors.
constexpr double kConditionSigmas = 2;

// A cylinder or cone in the caller's frame: the axis through c along unit d,
// radius r0 at c growing by k per unit along d (k = 0: a cylinder); the RMS
// and the largest of the points' orthogonal deviations from it.
struct AxisShape {
    Vec3D c, d;
    double r0 = 0, k = 0;
    double rms = 0, maxDev = 0;
    // The refinement that led to it ended where no step lowers the sum of
    // squares (not on its iteration limit).
    bool converged = false;
};

// Where point p stands about shape s: its axial coordinate t along s.d
// from s.c and its distance r from the axis.
struct AxisPlace {
    double t = 0, r = 0;
};

inline AxisPlace PlaceAbout(const AxisShape& s, Vec3D p) {
    const Vec3D w = p - s.c;
    const double t = Dot(w, s.d);
    return {t, std::sqrt(std::fmax(0.0, Dot(w, w) - t * t))};
}

// Why points give no shape.
enum class AxisRefusal : uint8_t {
    None,         // a shape is kept
    Undetermined, // the points do not determine it
    NotFollowed,  // the shape does not follow its points
    NoConeAngle,  // a cone's half angle cannot be told from zero
};

struct AxisFitChoice {
    // The kept shape, its direction turned from the first section (the
    // points taken with point 1) towards the others.
    AxisShape shape;
    // The point that stands for the second section: the first point, in the
    // order taken, of another section than point 1's when the points lie as
    // sections across the axis, else 4.
    int secondSection = 4;
    // Points 1..3 and 4..6 stand for two sections: they lie as two of the
    // sections across the axis, or they are the six points of a command
    // that takes no sections otherwise.
    bool triplesAsSections = false;
    // The kept shape stands at the least sum of squares of the points, or
    // meets them within the resolution.
    bool atMinimum = true;
    // Why no shape is kept; None: the fields above hold it.
    AxisRefusal refusal = AxisRefusal::None;
};

// Fits a cylinder (or a cone) to points 1..n of x, y, z (see above); the
// refusal says when the points give none.
AxisFitChoice ChooseAxisFit(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone);

// What a refusal raises to the finishes, whose error trap words it:
// IllConditionedFit for points that do not determine the shape, FloatError
// for the others; nothing for None.
void RaiseRefusal(AxisRefusal refusal, bool cone);

// The shapes of the quick search, best first: every start refined, equal
// results merged. Points 1..n of x, y, z.
std::vector<AxisShape> SearchAxisShapes(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z, int n, bool cone);

// The axis points of s at the level of the lowest point along s.d (P1) and
// of the highest (P2). Points 1..n.
void AxisEnds(std::span<const double> x, std::span<const double> y, std::span<const double> z,
              int n, const AxisShape& s, Vec3D& P1, Vec3D& P2);

// Six points: P1 where the axis of `s` meets the plane of points 1..3, P2
// where it meets the plane of points 4..6, as the section descent leaves
// them, and s.d turned to run from P1 towards P2 (k follows the turn).
// False, s, P1 and P2 unchanged, when a triple lies on a line or its plane
// runs within some six degrees of the axis.
bool PlaceOnTriplePlanes(std::span<const double> x, std::span<const double> y,
                         std::span<const double> z, AxisShape& s, Vec3D& P1, Vec3D& P2);

} // namespace kernel
