/*
 * Gives the evaluators plain arrays in work coordinates instead of raw record places, and maps a
 * plane number to axis indices. Each conversion works on a local copy, so the record or vector
 * passed in is not changed.
 */
#include "kernel/items/ItemGeometry.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"

namespace kernel::items {

Vec3f WorkPos(KernelState& ks, const ElemRecord& rec) {
    Vec3f p{rec.V1, rec.V2, rec.V3};
    MachToWorkPoint(ks, p[0], p[1], p[2]);
    return p;
}

Vec3f WorkDir(const KernelState& ks, const ElemRecord& rec) {
    Vec3f d{rec.V4, rec.V5, rec.V6};
    MachToWorkDir(ks, d[0], d[1], d[2]);
    return d;
}

Vec3d ToWorkUnitD(const KernelState& ks, Vec3d d) {
    MachToWorkDirD(ks, d[0], d[1], d[2]);
    NormalizeVecD(d[0], d[1], d[2]);
    return d;
}

Vec3d WorkDirUnitD(const KernelState& ks, const ElemRecord& rec) {
    return ToWorkUnitD(ks, {rec.V4, rec.V5, rec.V6});
}

// The order of u, v and n stays right-handed in all planes: for plane 3, z cross x gives y. When
// the result is false, the three outputs have not been written.
bool PlaneAxes(int16_t workPlane, int& u, int& v, int& n) {
    switch (workPlane) {
    case 1:
    case 4:
        u = 0, v = 1, n = 2;
        return true;
    case 2:
        u = 1, v = 2, n = 0;
        return true;
    case 3:
        u = 2, v = 0, n = 1;
        return true;
    default:
        return false;
    }
}

float AxisLength(const ElemRecord& rec) {
    if (rec.Type == "LI") return rec.V7;
    if (rec.Type == "CS") return rec.V10;
    return rec.V9;
}

Vec3d UnitD(Vec3d a) {
    NormalizeVecD(a[0], a[1], a[2]);
    return a;
}

double Length(const Vec3d& a) {
    return std::sqrt(Dot(a, a));
}

} // namespace kernel::items
