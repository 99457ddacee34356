#pragma once
// The small linear solver of the fits and the vector routines shared by the
// fits, constructions, reports and drawings. All of them work in place on
// the caller's variables or on KernelState::WorkMatrix and allocate nothing.
#include <cstdint>
#include <span>

#include "kernel/ElemRecord.h"
#include "platform/basic/Pi.h"

namespace kernel {

struct KernelState;

// pi and 2 pi as the angle routines use them.
using platform::basic::kHalfPi;
using platform::basic::kPi;
using platform::basic::kTwoPi;

// Gaussian elimination with partial pivoting on WorkMatrix rows 1..n, columns
// 1..n, right-hand side in column n + 1; on success the solution stands in
// column n + 1. False at a zero pivot (no single solution), the matrix left
// as far as the elimination got; tells no one: the caller words the failure.
// n above 14 throws SubscriptError.
bool SolveLinearSysQuiet(KernelState& ks, int16_t n);

// Unit length in place; the zero vector stays as it is.
void NormalizeVec(float& x, float& y, float& z);
void NormalizeVecD(double& x, double& y, double& z);
// A unit vector at right angles to (a, b, c), replacing it.
void PerpUnitVec(float& a, float& b, float& c);
// Angle of (x, y) from the positive x axis, 0..2pi (2pi excluded).
float CalVecAngle(float x, float y);
// Arc cosine after rounding x up at the sixth decimal (which also changes x).
float ArcCosRound(double& x);
// (x, y) becomes (y, -x); the third argument is not used.
void RotVecCW90(float& x, float& y, float& unused);
// Intersection in the working plane of the lines in records 1 and 2 of
// `recs` (point V1..V3, direction V4..V6, machine coordinates); the two
// records are left rewritten in plane coordinates. flag 0 with X, Y, Z in
// machine coordinates, or -1 when the lines are parallel (outputs unwritten).
void CalLineCrossInPlane(KernelState& ks, std::span<ElemRecord> recs, float& X, float& Y, float& Z,
                         int16_t& flag);

} // namespace kernel
