#pragma once
// Least-squares plane, circle and sphere from the points 1..MeasuPtCount of
// the point buffer. SumPointMoments gives the 32-bit moment sums the line
// finishes use; the fits themselves form their sums and solve in 64-bit about
// the points' centroid (the sphere's passes about the running centre), so
// points far from the origin keep their precision. Results are 32-bit
// floats. Failure flags: 0 fitted, -1 failed; a failure is told to no one:
// the caller words it.
#include <cstdint>

namespace kernel {

struct KernelState;

// Passes of FitSphereQuiet before it gives up (flag -1). In 64-bit
// the centre settles in the first or second pass.
constexpr int kMaxSpherePasses = 100;

// Kinds 1..16: Sx, Sy, Sz, Sxy, Sx2, Syz, Sy2, Sxz, Sz2, Sx4, Sx3, Sy4, Sy3,
// Sx2y2, Sx2y, Sxy2; 0 for any other kind or an empty buffer.
float SumPointMoments(const KernelState& ks, int16_t kind);

// How a plane fit ended: fitted; no single plane (the system is singular:
// the points lie on one line, or the plane holds the Z direction); or no
// result for another reason (no points, an overflowed coordinate or result).
enum class PlaneFit { Fitted, Singular, Fault };

// Plane A x + B y + z + C = 0 (z fitted over x, y); unit normal with N > 0.
// L, M, N are written only when the plane is fitted.
PlaneFit FitPlaneZ(KernelState& ks, float& L, float& M, float& N);

// Algebraic circle u^2 + v^2 + D u + E v + F = 0 in the working plane; the
// centre in work coordinates, D, E, F left in WorkMatrix(1..3, 4). The buffer
// positions 1..MeasuPtCount + 1 are restored on every return.
// Points 1..last of the buffer mapped into the working plane: V1, V2 the
// in-plane pair (u, v) of their work coordinates, V3 = 0; CurDir := the
// plane's normal axis. The caller saves and restores the points.
void MapBufferToWorkPlane(KernelState& ks, int last);

void FitCircle(KernelState& ks, float& X, float& Y, float& Z, int16_t& flag);

// Sphere centre (machine coordinates) and diameter, refitted about the
// previous centre until the centre moves less than 0.001. A sphere whose
// radial deviations exceed the bound of the points' spread (see FitMath.h)
// is no result: flag -1. Work origin and buffer are as before on every
// return; the origin is kept in SavedOrgX..Z.
void FitSphereQuiet(KernelState& ks, float& X, float& Y, float& Z, float& D, int16_t& flag);

// The sphere through buffer points 1..4 exactly, solved in 64-bit about
// point 1: centre, diameter, and D, E, F, G of x^2 + y^2 + z^2 + D x + E y +
// F z + G = 0 in WorkMatrix(1..4, 5). Four points on one plane: flag -1. No
// real sphere throws FloatError.
void FitSphereFourPointsQuiet(KernelState& ks, float& X, float& Y, float& Z, float& D,
                              int16_t& flag);

// Largest distance along (L, M, N), normalised first, of points 2..n from point 1.
void CalMaxNormalDev(const KernelState& ks, float L, float M, float N, float& Dev);

} // namespace kernel
