#pragma once
// The program's one three-component vector, in the precision the caller
// keeps its coordinates: double for the fits, the simulated machine and the
// 3-D view, float where the measuring core rounds as the stored values do.
#include <cmath>
#include <type_traits>

namespace platform::basic {

template <class T> struct Vec3T { T x = 0, y = 0, z = 0; };

template <class T> Vec3T<T> operator+(Vec3T<T> a, Vec3T<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T> Vec3T<T> operator-(Vec3T<T> a, Vec3T<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T> Vec3T<T> operator-(Vec3T<T> a) {
    return {-a.x, -a.y, -a.z};
}
// The factor takes the vector's precision first, as k * a.x would in T.
template <class T> Vec3T<T> operator*(std::type_identity_t<T> k, Vec3T<T> a) {
    return {k * a.x, k * a.y, k * a.z};
}
template <class T> T Dot(Vec3T<T> a, Vec3T<T> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T> Vec3T<T> Cross(Vec3T<T> a, Vec3T<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T> T Norm(Vec3T<T> a) {
    return std::sqrt(Dot(a, a));
}
// a over its length; the caller's vector is not zero.
template <class T> Vec3T<T> Unit(Vec3T<T> a) {
    return (1 / Norm(a)) * a;
}

using Vec3 = Vec3T<double>;

} // namespace platform::basic
