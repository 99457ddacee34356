#pragma once
// Cylinder fit: the least-squares cylinder of all the points taken, found by
// the search over every axis direction of AxisSearch.h. Everything is
// computed in 64-bit floats. Points that determine no cylinder throw
// kernel::FloatError to the calling finish, which shows message 372 and
// stores no element.
#include "platform/basic/Vec3.h"

#include <array>
#include <cmath>
#include <cstdint>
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

// Highest index of the finishes' fit point arrays (0..121), points at 1..n.
constexpr int kFitPtLast = 121;

inline double Dist(const Vec3D& a, const Vec3D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Working state and results of the cylinder module.
struct CylinderState {
    // The largest and smallest distance of the points from the axis found.
    double CylDistMax = 0, CylDistMin = 0;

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

// Fewest and most points of an axis fit (cylinder or cone).
constexpr int16_t kAxisFitMinPtCount = 6;
constexpr int16_t kAxisFitMaxPtCount = kFitPtLast - 2;

// Fits the points at indices 1..n of x, y, z (caller's coordinates; the
// spans must hold index n): the least-squares cylinder of all of them, as
// ChooseAxisFit (AxisSearch.h) finds and judges it. Results in st.CylOut*: the axis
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
                           std::span<const double> z, int16_t n = 6);

// Throws SubscriptError naming `what` when a span holds no index n.
void RequireFitPoints(std::span<const double> x, std::span<const double> y,
                      std::span<const double> z, int16_t n, const char* what);

} // namespace kernel
