#pragma once
// Cylinder fit: the least-squares cylinder of all the points taken, found by
// the search over every axis direction of AxisSearch.h. The section descent
// here (two axis points moving within the planes of points 1..3 and 4..6)
// and the frame procedures it runs on are kept as procedures of their own.
// Everything is computed in 64-bit floats.
//
// The start axis, the 3 x 3 Cramer solver and the back transform work on an
// AxisFitFrame; the cone fit (Cone.h) runs the same procedures on a frame of
// its own. Arithmetic faults (a triple on one line, coinciding axis points, a
// point on the axis ...) throw kernel::FloatError to the calling finish,
// which shows message 372 and stores no element.
#include "platform/basic/Sign.h"
#include "platform/basic/Vec3.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>

namespace kernel {

// Larger and smaller of two doubles, the first one when they are equal.
inline double MaxDbl(double a, double b) {
    return a >= b ? a : b;
}
inline double MinDbl(double a, double b) {
    return a > b ? b : a;
}

using Vec3D = platform::basic::Vec3;

using platform::basic::Sgn;

// z of the point of plane pl.x x + pl.y y + pl.z z = 1 above (x, y).
inline double PlaneZ(const Vec3D& pl, double x, double y) {
    return (1 - pl.x * x - pl.y * y) / pl.z;
}

// Highest index of the fit point arrays (0..121): points at 1..n, the two
// final axis points parked at n + 1 and n + 2 for the back transform.
constexpr int kFitPtLast = 121;

// Points and start-axis values shared by the procedures of both axis fits.
// Planes are (a, b, c) of a.x + b.y + c.z = 1.
struct AxisFitFrame {
    std::array<double, kFitPtLast + 1> PtX{}, PtY{}, PtZ{};
    int16_t PtCount = 0;
    Vec3D P1, P2; // axis points
    Vec3D U, V;   // plane of points 1..3 (P1 moves in it), of points 4..6 (P2)
    double CramerU = 0, CramerV = 0, CramerW = 0; // last SolveCramer3 solution
    Vec3D Shift;                                  // translation of the fitting frame
    double Angle1 = 0, Angle2 = 0, Angle3 = 0;    // its three turns, radians
};

// A result that came out infinite or NaN: throws FloatError(what).
void RequireFinite(double v, const char* what);

// Fit point i of a frame.
inline Vec3D FramePt(const AxisFitFrame& f, int i) {
    return {f.PtX[i], f.PtY[i], f.PtZ[i]};
}

inline double Dist(const Vec3D& a, const Vec3D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Working state and results of the cylinder module. The fit points
// (CylPtX, CylPtY, CylPtZ, CylPtCount), the axis points and the frame live in
// `frame`.
struct CylinderState {
    AxisFitFrame frame;
    std::array<double, kFitPtLast + 1> CylPtDist{}; // distance of each point from the axis
    double CylTol = 0;
    double CylMeanRad = 0; // R: mean start radius, scales the descent's tests
    // Last distance evaluation.
    double CylDistMax = 0, CylDistMin = 0, CylDistSum = 0, CylSqDev = 0;
    double CylSpread = 0; // largest minus smallest distance at the last gradient
    double CylGradX = 0, CylGradY = 0;
    // Point returned by the last axis-point descent and its objective.
    double CylNewPtX = 0, CylNewPtY = 0, CylNewPtZ = 0, CylNewSqDev = 0;

    // Results read by the cylinder finish.
    double CylOutPtX = 0, CylOutPtY = 0, CylOutPtZ = 0;    // final P2, caller's frame
    double CylOutDirL = 0, CylOutDirM = 0, CylOutDirN = 0; // unit direction P1 -> P2
    double CylOutLen = 0;                                  // |P2 - P1|
    double CylOutDia = 0;  // largest plus smallest distance from the final axis
    double CylOutForm = 0; // largest minus smallest distance
    // Points 1..3 and 4..6 stand for two sections (AxisFitChoice::
    // triplesAsSections): the section circles are theirs.
    bool CylOutSections = false;
};

// Cycle limit of the section descent of FitCylinder: passing it ends the
// cycles on the last accepted state.
constexpr int kCylCycleLimit = 3000;

// Fewest and most points of an axis fit (cylinder or cone). The fit arrays
// end at index 121 and the two axis points are parked after the last point,
// so 119 is the most a fit can take.
constexpr int16_t kAxisFitMinPtCount = 6;
constexpr int16_t kAxisFitMaxPtCount = kFitPtLast - 2;

// Fits the points at indices 1..n of x, y, z (caller's coordinates; the
// spans must hold index n): the least-squares cylinder of all of them, as
// ChooseAxisFit (AxisSearch.h) finds and judges it; the tolerance (1e-6
// from the finish) is kept in st.CylTol. Results in st.CylOut*: the axis
// points where the axis meets the planes of points 1..3 and 4..6 when those
// stand for two sections, else at the levels of the lowest and the highest
// point; the direction from the first section towards the others; the
// diameter and form from the largest and smallest distance of the points.
// Returns MayNotBeLeastSquares when the cylinder handed on may not be the
// least-squares one (its refinement stopped short and its points do not lie
// on it within the resolution); the caller tells the operator. Throws
// FloatError when no shape follows the points, IllConditionedFit (a
// FloatError) when the points do not determine it, SubscriptError for a
// count outside 6..119 or spans too short.
enum class CylinderFitEnd { LeastSquares, MayNotBeLeastSquares };
CylinderFitEnd FitCylinder(CylinderState& st, std::span<const double> x, std::span<const double> y,
                           std::span<const double> z, double tolerance, int16_t n = 6);

// a11 (a22 a33 - a23 a32) - a12 (a21 a33 - a23 a31) + a13 (a21 a32 - a22 a31).
double CalDet3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
               double a32, double a33);

// Solves c1[k] u + c2[k] v + c3[k] w = b[k], k = 1..3, by Cramer's rule into
// f.CramerU, CramerV, CramerW. A zero determinant throws FloatError.
void SolveCramer3(AxisFitFrame& f, const Vec3D& c1, const Vec3D& c2, const Vec3D& c3,
                  const Vec3D& b);

// U, V from points 1..3 and 4..6 and P1, P2 the centres of the circles
// through each triple, in its plane. Throws FloatError for a triple on one
// line or a triple whose plane passes through the origin (the plane form
// a.x + b.y + c.z = 1 cannot hold it).
void CalStartAxis(AxisFitFrame& f);

// Throws SubscriptError naming `what` when a span holds no index n.
void RequireFitPoints(std::span<const double> x, std::span<const double> y,
                      std::span<const double> z, int16_t n, const char* what);

// Points 1..n of x, y, z into the frame (PtCount n). Throws SubscriptError
// naming `what` when a span holds no index n.
void LoadFitPoints(AxisFitFrame& f, std::span<const double> x, std::span<const double> y,
                   std::span<const double> z, int16_t n, const char* what);

// The start axis in the caller's frame, as CalStartAxis, but a section plane
// through the origin is no failure: the points are then moved by a shift
// that takes the origin off both planes, and the shift is returned (zero when
// none was needed). The points and P1, P2 stay in the shifted frame; the
// caller folds the shift into the frame shift so the back transform undoes it.
Vec3D CalStartAxisAnyOrigin(AxisFitFrame& f);

// Points 1..last moved by the frame's Shift.
void ShiftFitPts(AxisFitFrame& f, int last);

// The cylinder's frame change: shifts and turns points 1..PtCount so that the
// start axis P1 -> P2 runs along (1/2, 1/2, sqrt2/2) from the origin.
void MoveToFitFrame(AxisFitFrame& f);

// Turn points 1..last about the Z axis (x' = x cos a - y sin a,
// y' = x sin a + y cos a) and in the X-Z plane (x' = x cos a - z sin a,
// z' = x sin a + z cos a).
void TurnFitPtsAboutZ(AxisFitFrame& f, int last, double a);
void TurnFitPtsInXZ(AxisFitFrame& f, int last, double a);

// Undoes the frame change for points 1..PtCount + 2, negating the saved
// angles and the shift in place.
void MoveBackFromFitFrame(AxisFitFrame& f);
// The axis points P1, P2 back with the points: parked after the last point
// for MoveBackFromFitFrame and read back from there.
void MoveAxisBackFromFitFrame(AxisFitFrame& f);

// An axis fit's objective at a point of a plane and its gradient in x and y
// (z follows the plane).
struct AxisPtValue {
    double gx = 0, gy = 0, sum = 0;
};

// Axis-point descent and its objective (the variance sum CylSqDev of the
// point distances from the line P-Q). Planes as (A, B, C), C non-zero.
void CalAxisDistStats(CylinderState& st, const Vec3D& P, const Vec3D& Q);
AxisPtValue CalAxisPtGradient(CylinderState& st, const Vec3D& P, const Vec3D& Q,
                              const Vec3D& plane);
void MinimizeAxisPt(CylinderState& st, const Vec3D& P, const Vec3D& Q, const Vec3D& plane);

// The descent of one axis point within its plane, as both axis fits run it:
// line searches down the gradient of the fit's objective, each bracketed by
// the slope along its direction and closed by secant steps (a bisection once
// one end has moved twice in a row). What differs between the fits is the
// objective, the step rule and the tests' sizes.
struct AxisPtDescent {
    std::function<AxisPtValue(const Vec3D&)> evaluate;
    // The step (dx, dy) from the linear-zero step (dx0, dy0); s0 is the slope
    // at the base.
    std::function<std::array<double, 2>(double dx0, double dy0, double s0)> step;
    // The first step moved x so little (from x0 to x1) that it ends its search.
    std::function<bool(double x0, double x1)> steppedLittle;
    double tol = 0;        // the relative tolerance of the fit
    double slopeEps = 0;   // a slope below this ends a line search
    double bracketEps = 0; // bracket ends closer than this in x end it too
    double shrink = 1;     // the objective's step scale is divided by it when
                           // a slope leaves the bracket's range
    int maxSearches = 0;   // accepted line searches before it returns
    double moveEps = 0;    // a search that moved x less than this ends the
                           // descent when the objective stagnates
};
struct AxisPtDescentEnd {
    Vec3D point;    // the accepted point, z on the plane
    double sum = 0; // the objective at the last evaluation (made there)
    int searches = 0;
};
AxisPtDescentEnd DescendAxisPt(const AxisPtDescent& d, const Vec3D& start, const Vec3D& plane);

// Turning angle sgn(s) * arccos(c) of the frame changes, with the arc cosine
// in its old form atan(-c / sqrt(1 - c^2)) + 2 atan(1). That form divides by
// zero for c = +-1 (a turned vector already along an axis, or one exactly
// along Z): the same turn is then taken from atan2(s, cn), cn being the
// numerator of c. Wherever the old form is defined it is used unchanged.
double FrameTurnAngle(double s, double c, double cn);

} // namespace kernel
