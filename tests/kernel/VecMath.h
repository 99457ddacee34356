#pragma once
// Vector arithmetic for building the test shapes of the axis fits (double
// precision, independent of the code under test).
#include <cmath>

#include "kernel/fits/Cylinder.h"

namespace vecmath {

using kernel::Vec3D;

inline Vec3D Add(Vec3D a, Vec3D b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3D Sub(Vec3D a, Vec3D b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3D Mul(Vec3D a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3D a, Vec3D b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3D Cross(Vec3D a, Vec3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(Vec3D a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3D Unit(Vec3D a) {
    return Mul(a, 1 / Norm(a));
}

} // namespace vecmath
