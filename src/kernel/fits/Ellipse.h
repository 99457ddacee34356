#pragma once
// Ellipse fit in the working plane: a start estimate from the conic through
// the first five points, refined by Newton steps on the sum of squared
// algebraic residuals of all points. Sums and solves run in 64-bit about the
// points' centroid. A refinement that ends on an ellipse not following its
// points (see FitMath.h), fails to converge or runs away is tried once more
// from the least-squares conic of all points, then counts as a failure.
#include <cstdint>

namespace kernel {

struct KernelState;

// Newton steps of the refinement at most.
constexpr int kEllipseMaxSteps = 100;

// Fits the points 1..MeasuPtCount (machine coordinates, at least five) of the
// point buffer. Position MeasuPtCount + 1 (the approach point of a probed
// command) is mapped and restored with them but never fitted; CurDirL..N get
// the plane's normal. Buffer positions 1..MeasuPtCount + 1 are as before on
// every return, a thrown error included.
//
// flag 0: X, Y, Z the centre in work coordinates (0 across the plane), LenA
// and LenB the full axis lengths (LenA along (DirU, DirV), not reordered:
// LenA may come out the shorter), (DirU, DirV) unit, in plane coordinates.
// flag -1: no ellipse (told to no one: the caller words it). Arithmetic
// faults (a semi-axis reaching zero, overflow) with no further start to try
// throw FloatError.
void FitEllipse(KernelState& ks, float& X, float& Y, float& Z, float& LenA, float& LenB,
                float& DirU, float& DirV, int16_t& flag);

} // namespace kernel
