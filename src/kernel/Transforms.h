#pragma once
// Conversions between machine and work coordinates, in place, and the loops
// over the point buffer. The point transforms use the shared WorkMatrix,
// OperandMatrix and ResultMatrix (rows/columns 1..3); WorkToMachDir and the
// direction transforms leave them alone. No allocation: they run on every
// polling tick.
#include <cstdint>

namespace kernel {

struct KernelState;

// (p - o) . X, (p - o) . Y, (p - o) . Z with Y = Z x X.
void MachToWorkPoint(KernelState& ks, float& x, float& y, float& z);
// (d . X, d . Y, d . Z)
void MachToWorkDir(const KernelState& ks, float& x, float& y, float& z);
// The same in 64-bit floats; the axes stay 32-bit.
void MachToWorkDirD(const KernelState& ks, double& x, double& y, double& z);
// o + R^-1 (x, y, z). R is inverted by cofactors (not transposed), so
// non-orthogonal axes still invert MachToWorkPoint. Throws FloatError when
// the axes are parallel or zero (determinant 0).
void WorkToMachPoint(KernelState& ks, float& x, float& y, float& z);
// R^-1 (x, y, z); throws FloatError like WorkToMachPoint.
void WorkToMachDir(const KernelState& ks, float& x, float& y, float& z);

// ResultMatrix(1..MulRows, 1..MulCols) = WorkMatrix(rows, 1..3) x OperandMatrix(1..3, cols).
void MulMatrix(KernelState& ks);

// Points 1..MeasuPtCount of PointBuf (V1..V3). Throw SubscriptError when
// MeasuPtCount is above 1000.
void MachToWorkBufPts(KernelState& ks);
void WorkToMachBufPts(KernelState& ks);
// Projects the points onto the working plane through the work origin; they
// end in machine coordinates.
void ProjPtsToWorkPlane(KernelState& ks);

// Work coordinates (x, y, z) to the working plane's pair of axes and the
// height across it (u, v, h), in place, and back. Plane 1 (and the inclined
// plane 4) is X-Y, 2 Y-Z, 3 Z-X.
void ToPlane(int16_t plane, float& x, float& y, float& z);
void FromPlane(int16_t plane, float& u, float& v, float& h);
// Points 1..last of PointBuf to work coordinates laid on the working plane,
// as (u, v, 0); returns the height of point 1 across the plane.
float ProjectBufPtsOnPlane(KernelState& ks, int last);

} // namespace kernel
