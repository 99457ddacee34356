#pragma once
// The best cylinder or cone through points taken anywhere on its surface,
// and the judgement of the shape a fit keeps.
//
// The section descent of the cylinder and cone fits (Cylinder.h, Cone.h)
// moves two axis points within the planes of points 1..3 and 4..6: it finds
// the shape the operator meant when those points lie on two sections, and
// may end on another local minimum when they do not. The search here does
// not depend on the order of the points: it starts a geometric least-squares
// fit (Levenberg-Marquardt, orthogonal distances, 64-bit about the centroid)
// from every axis the points suggest. The shape kept is the one with the
// least sum of squares, whatever the order and the layout of the points;
// sections only decide between shapes that meet the points about as well.
//
// The kept shape is judged by what the points allow:
// - touches: every point lies within the bound of the points' spread that
//   the plane, circle and sphere fits hold their points to
//   (fitmath::ResidualsPass: the largest deviation within 20 resolution
//   steps or 5 % of the spread, the RMS within half of it). The form of a
//   part (scatter, lobes, taper) stays far inside it and is reported as
//   form error, never refused; a point beyond it cannot be a touch of the
//   surface: FloatError, message 372 at the finish;
// - sections: points taken section after section (runs of three or more
//   points in the order taken, each run on one plane, the planes parallel)
//   mean the shape whose axis crosses the sections, as do points 1..3 and
//   4..6 of the six-point command when their heights along its axis put
//   them on two sections: such points need only follow their shape;
// - ill-conditioned: points taken anywhere (not on sections) that do not
//   pin the shape down: no point more than the shape has parameters (a
//   cylinder from 5 points, a cone from 6), only one more and a best shape
//   beyond the noise floor (an RMS of kRmsFloors floors, a deviation of
//   kFormSteps floors or kFormShare of the diameter: so few points cannot
//   tell the form of a part from a shape that misses it), two shapes that the points
//   cannot tell apart within their scatter (kPosBound and kDirBound apart),
//   or a shape whose standard errors at that scatter, kConditionSigmas of
//   them, leave it open: its axis or its radius at either end of the points'
//   span along the axis beyond kPosBound, or its direction or half angle
//   beyond kDirOpen: IllConditionedFit. Measured points scatter by
//   the noise floor; exact points (deviations far below it) by what
//   rounding leaves, so only points that truly leave the shape open are
//   refused;
// - one section and two points: a cone taken as all its points but two on
//   one plane and the two off it. The section pins the axis in its plane
//   and the radius there; the tilt of the axis and the angle meet the two
//   further points at first order in only two ways, and the section's
//   ellipse settles the third at second order. The normal equations leave
//   such a cone open, so the refinement is taken on along that direction,
//   and the cone counts as determined when a step of one bound (kPosBound,
//   kDirBound) in any direction, along the weakest one on the profile of
//   the best fits with it held, raises the sum of squares beyond
//   (kConditionSigmas scatter)^2, with no second minimum on that profile
//   out to some thirty degrees of tilt below that or within the noise
//   floor. Exact points are fitted; measured ones, whose scatter moves the
//   tilt by degrees, are refused as not determining the cone.
#include <array>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/fits/Cylinder.h"

namespace platform {
class UserPrompt;
}

namespace kernel {

// Message: the points do not determine the shape.
constexpr int16_t kMsgIllConditioned = 1637;

// A fit the points do not determine. Its text is the catalogue's.
class IllConditionedFit : public FloatError {
public:
    using FloatError::FloatError;
};

// Judgement bounds (see above), mm and radians.
constexpr double kRmsFloors = 5;
constexpr double kFormSteps = 20;
constexpr double kFormShare = 0.001;
constexpr double kPosBound = 0.010;
constexpr double kDirBound = 0.01 * std::numbers::pi / 180;
constexpr double kDirOpen = 0.1 * std::numbers::pi / 180;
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

// The section descent on points 1..n of the arrays given (the caller's
// points, possibly put in section order): its axis points P1, P2 in the
// caller's frame; FloatError when it ended on no result.
using SectionDescent = std::function<std::array<Vec3D, 2>(
    std::span<const double>, std::span<const double>, std::span<const double>)>;

struct AxisFitChoice {
    bool fromSections = false; // the section descent's own result is kept
    AxisShape shape;           // the kept shape
    // The first point of the second section: 4 for the six-point layout,
    // the first point of the second run of points taken section after
    // section.
    int secondSection = 4;
    // The kept shape stands at the least sum of squares of the points, or
    // meets them within the resolution.
    bool atMinimum = true;
};

// Fits a cylinder (or a cone) to points 1..n of x, y, z, in named steps:
// - the layout: sections taken one after another, a cone's section and two
//   points, or points 1..6 that may be two sections (exactly, or for six
//   points in another order, or as taken by hand);
// - the section route: on such points 1..6 the section descent runs in
//   section order when they lie across the line through the triples'
//   circles, and the refinement starts from its result and from that line;
// - the search from every axis the points suggest (none depending on their
//   order);
// - the pick: the shape with the least sum of squares, unless the points
//   lie on sections across the axis of a shape that meets them about as
//   well (the sections' shape, the one the operator meant); a shape that
//   meets them clearly better (less than half the RMS, and by more than the
//   form a part shows) always wins. Points lie on sections across an
//   axis when the heights of points 1..3 and of 4..6 along it each stay
//   within a fifth of the distance between the two (or, for sections taken
//   one after another, when the axis stands within some twenty degrees of
//   their planes' normal);
// - the judgement: points on sections across the kept shape's axis need
//   only follow it; points taken anywhere must pin it down (see above).
// The section descent's own result is kept when it stands at the least sum
// of squares and meets the points as well as the kept shape.
// Throws FloatError when the kept shape does not follow the points (or a
// cone's angle cannot be told from zero), IllConditionedFit with the text of
// message kMsgIllConditioned (read through `prompt`, which may be null) when
// the points do not determine it.
AxisFitChoice ChooseAxisFit(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone,
                            const SectionDescent& descent, platform::UserPrompt* prompt);

// Points 1..3 and 4..6 taken as two sections of one axis: the plane of
// each triple parallel to the other's (within some three degrees) and the
// two planes apart. Points 1..6 of x, y, z.
bool TriplesOnTwoSections(std::span<const double> x, std::span<const double> y,
                          std::span<const double> z);

// The shapes of the search, best first: every start refined, equal results
// merged. Points 1..n of x, y, z.
std::vector<AxisShape> SearchAxisShapes(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z, int n, bool cone);

// Six points taken on two sections in some other order: the split into two
// triples whose planes are parallel to each other and at right angles to the
// line through their circles' centres (and, for a cylinder, whose circles
// have one radius). `order` receives the point numbers 1..6 with the split's
// triples at 1..3 and 4..6, the triple of point 1 first, each in the order
// taken. False when the points are in section order already, or when no
// split looks like two sections.
bool SplitIntoSections(std::span<const double> x, std::span<const double> y,
                       std::span<const double> z, bool cone, std::array<int, 7>& order);

// The axis point at the level of the lowest point along d and at the
// highest; d turned so that points 4..6 lie further along it than points
// 1..3 (k follows the turn), or, for points taken section after section,
// the first point of the second section (`second`) further than point 1.
// Points 1..n.
void OrientAxisShape(std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, int n, AxisShape& s, Vec3D& P1, Vec3D& P2,
                     int second = 4);

// Six points: P1 where the axis of `s` meets the plane of points 1..3, P2
// where it meets the plane of points 4..6, as the section descent leaves
// them, and s.d turned to run from P1 towards P2 (k follows the turn).
// False, s, P1 and P2 unchanged, when a triple lies on a line or its plane
// runs within some six degrees of the axis.
bool PlaceOnTriplePlanes(std::span<const double> x, std::span<const double> y,
                         std::span<const double> z, AxisShape& s, Vec3D& P1, Vec3D& P2);

} // namespace kernel
