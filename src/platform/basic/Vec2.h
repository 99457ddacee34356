#pragma once
// The program's two-component vector, for flat geometry (a curve in the
// working plane, a figure on the drawing), in the precision the caller keeps
// its coordinates. Vec3.h is its three-component sibling.
#include <type_traits>

namespace platform::basic {

template <class T> struct Vec2T { T x = 0, y = 0; };

template <class T> Vec2T<T> operator+(Vec2T<T> a, Vec2T<T> b) {
    return {a.x + b.x, a.y + b.y};
}
template <class T> Vec2T<T> operator-(Vec2T<T> a, Vec2T<T> b) {
    return {a.x - b.x, a.y - b.y};
}
template <class T> Vec2T<T> operator-(Vec2T<T> a) {
    return {-a.x, -a.y};
}
// The factor takes the vector's precision first, as k * a.x would in T.
template <class T> Vec2T<T> operator*(std::type_identity_t<T> k, Vec2T<T> a) {
    return {k * a.x, k * a.y};
}

using Vec2 = Vec2T<double>;

} // namespace platform::basic
