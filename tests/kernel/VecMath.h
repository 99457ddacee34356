#pragma once
// Vector arithmetic for building the test shapes of the axis fits (double
// precision, independent of the code under test).
#include <array>
#include <cmath>
#include <cstdint>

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

// Points at indices 1..n of three arrays, as the axis fits take them.
struct FitPoints {
    std::array<double, kernel::kFitPtLast + 1> x{}, y{}, z{};
    int16_t n = 0;
    void Push(Vec3D p) {
        ++n;
        x[n] = p.x, y[n] = p.y, z[n] = p.z;
    }
    Vec3D At(int i) const { return {x[i], y[i], z[i]}; }
};

} // namespace vecmath
