#pragma once
// Work-coordinate views of element records and the in-plane coordinates of
// the working plane, shared by the output-item evaluators.
//
// WorkPlane 1 X-Y: (u, v) = (x, y), normal z; 2 Y-Z: (y, z), normal x;
// 3 Z-X: (z, x), normal y; 4 the inclined plane in its own work system, as
// X-Y. Any other value has no in-plane coordinates.
#include <array>
#include <cstdint>
#include <string>

#include "kernel/ElemRecord.h"

namespace kernel {
struct KernelState;
}

namespace kernel::items {

using Vec3f = std::array<float, 3>;
using Vec3d = std::array<double, 3>;

// V1..V3 through MachToWorkPoint.
Vec3f WorkPos(KernelState& ks, const ElemRecord& rec);
// V4..V6 through MachToWorkDir, not normalised.
Vec3f WorkDir(const KernelState& ks, const ElemRecord& rec);
// V4..V6 through MachToWorkDirD, then NormalizeVecD.
Vec3d WorkDirUnitD(const KernelState& ks, const ElemRecord& rec);
// Any machine-coordinate direction through MachToWorkDirD and NormalizeVecD.
Vec3d ToWorkUnitD(const KernelState& ks, Vec3d d);

// Index (0 x, 1 y, 2 z) of the first in-plane axis, the second and the
// normal; false for a WorkPlane outside 1..4.
bool PlaneAxes(int16_t workPlane, int& u, int& v, int& n);

template <class T> bool InPlane(int16_t workPlane, const std::array<T, 3>& p, T& u, T& v) {
    int iu, iv, in;
    if (!PlaneAxes(workPlane, iu, iv, in)) return false;
    u = p[iu];
    v = p[iv];
    return true;
}

// Length of an axis element: V7 for "LI", V10 for "CS", V9 for the others.
float AxisLength(const ElemRecord& rec);

// "CO", "LI", "CY" or "CS" (blanks around the code allowed).
inline bool IsAxisType(const std::string& type) {
    return IsAxisElem(type) != 0;
}

inline double Dot(const Vec3d& a, const Vec3d& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3d UnitD(Vec3d a); // NormalizeVecD; the zero vector stays zero
double Length(const Vec3d& a);
inline bool IsZero(const Vec3d& a) {
    return a[0] == 0 && a[1] == 0 && a[2] == 0;
}

} // namespace kernel::items
