#pragma once
// The second start of the cylinder and cone fits, and the judgement of their
// results. The section start assumes points 1..3 on one section and 4..6
// on another; points taken in another order give a start the descent cannot
// recover from. The second start takes the axis from all points instead, and
// every result is judged against its points before it counts.
#include <array>
#include <functional>
#include <span>

#include "kernel/fits/Cylinder.h"

namespace kernel {

// An axis through c along unit d; for a cone the radius r0 at c and its
// growth k per unit along d.
struct AxisGuess {
    Vec3D c, d;
    double r0 = 0, k = 0;
};

// The axis of points 1..n of x, y, z: each principal direction of the points
// is refined by a pattern search on the residual of the circle (cylinder) or
// of the circle with a radius linear in the height (cone) fitted to the
// points seen along it; the best one wins. Oriented so that points 4..6 lie
// further along it than points 1..3. False when no direction gives a fit.
bool GuessAxisFromAllPoints(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone, AxisGuess& g);

// Six points taken on two sections in some other order: the split into two
// triples whose planes are parallel to each other and at right angles to the
// line through their circles' centres (and, for a cylinder, whose circles
// have one radius). `order` receives the point numbers 1..6 with the split's
// triples at 1..3 and 4..6, the triple of point 1 first, each in the order
// taken. False when the points are in section order already, or when no
// split looks like two sections.
bool SplitIntoSections(std::span<const double> x, std::span<const double> y,
                       std::span<const double> z, bool cone, std::array<int, 7>& order);

// Start of the fit from `g`: P1 and P2 on the axis at the lowest and highest
// point, in the caller's frame; the frame moved as the fit moves it (the
// cone's frame when `cone`), and U, V the planes through P1 and P2 at right
// angles to the axis, in the fit frame. Points 1..n must be loaded.
void StartFromAxis(AxisFitFrame& f, const AxisGuess& g, bool cone);

// Start of one try of a cylinder or cone fit, points 1..n loaded: from the
// sections (points 1..3 and 4..6), or (`fromAllPoints`) from the axis of all
// points. R receives the start radius; `started` is set once the section
// start stands. False when all points give no axis.
bool StartAxisFitTry(AxisFitFrame& f, std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, int n, bool cone, bool fromAllPoints, double& R,
                     bool& started);

// One try of a cylinder or cone fit on the given points, from the section
// start or (last argument) from the axis of all points; true when its result
// follows the points.
using AxisFitAttempt = std::function<bool(std::span<const double>, std::span<const double>,
                                          std::span<const double>, bool)>;

// The tries of a cylinder or cone fit in turn: the section start; then, for
// six points (`six`) on two sections taken in another order, the same start
// on the points put in section order, or the first try's result again when
// that one fails; last the axis of all points. `started` is the flag the
// tries set once a section start stands: when the first try cannot even form
// it, FloatError. False when no try follows the points.
bool RunAxisFitTries(std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, bool six, bool cone, const AxisFitAttempt& attempt,
                     const bool& started);

// The fitted axis P1 -> P2 (caller's frame) of a cylinder or cone follows
// points 1..n: residuals within the bound of the points' spread, and settled
// (see fitmath::IsSettled).
bool AxisFitFollowsPoints(std::span<const double> x, std::span<const double> y,
                          std::span<const double> z, int n, const Vec3D& P1, const Vec3D& P2,
                          bool cone);

} // namespace kernel
