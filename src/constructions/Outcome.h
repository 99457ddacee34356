#pragma once
// What a construction's geometry gives its finish: the new elements to push
// on the element stack, in push order, or the failure to show. The geometry
// is free of windows and of the command cycle, so its cases test alone.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/ElemRecord.h"
#include "programlines/CommandTable.h"

// The names every construction header passes by reference: the kernel's
// state the geometry reads and the cycle a finish runs on.
namespace kernel {
struct KernelState;
}
namespace measuring {
class CommandCycle;
}

namespace constructions {

using Vec3 = std::array<double, 3>;

// A failed construction: the catalogue message (0: none) with its message
// box style, whether a beep comes first, and a message whose text follows
// on the next line (0: none).
struct Failure {
    int16_t message = 0;
    int style = 0;
    bool beep = false;
    int16_t detail = 0;
    bool operator==(const Failure&) const = default;
};

// The catalogue's "no result", which a construction that finds none shows.
inline constexpr int16_t kMsgNoResult = 372;

struct Outcome {
    std::vector<kernel::ElemRecord> push; // oldest first: the last one ends as record 1
    std::optional<Failure> failure;

    static Outcome Fail(int16_t message = 0, int style = 0, bool beep = false) {
        Outcome o;
        o.failure = Failure{message, style, beep};
        return o;
    }
    // What the error trap of the arithmetic reports: a beep and "no result".
    static Outcome Fault();
    static Outcome Of(kernel::ElemRecord r) {
        Outcome o;
        o.push.push_back(std::move(r));
        return o;
    }
    bool ok() const { return !failure; }
};

// Vector helpers in double precision.
inline Vec3 Pos(const kernel::ElemRecord& r) {
    return {r.V1, r.V2, r.V3};
}
inline Vec3 Dir(const kernel::ElemRecord& r) {
    return {r.V4, r.V5, r.V6};
}
inline double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// a + s b
inline Vec3 Add(const Vec3& a, const Vec3& b, double s = 1) {
    return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
inline Vec3 Scale(const Vec3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
inline double Norm(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}
// `a` made a unit vector; the zero vector stays as it is.
inline Vec3 Unit(const Vec3& a) {
    const double n = Norm(a);
    return n > 0 ? Scale(a, 1 / n) : a;
}
inline bool Finite(const Vec3& a) {
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}
// The working plane's two in-plane coordinates of a work point: X-Y (and
// the inclined plane, 4) (x, y), Y-Z (y, z), Z-X (z, x); and back to a work
// point with the coordinate across the plane 0.
inline std::array<double, 2> InPlane(int16_t plane, double x, double y, double z) {
    if (plane == 2) return {y, z};
    if (plane == 3) return {z, x};
    return {x, y};
}
inline void FromInPlane(int16_t plane, double a, double b, float& x, float& y, float& z) {
    const auto fa = static_cast<float>(a), fb = static_cast<float>(b);
    if (plane == 2)
        x = 0, y = fa, z = fb;
    else if (plane == 3)
        x = fb, y = 0, z = fa;
    else
        x = fa, y = fb, z = 0;
}

// Every value of the record representable as a 32-bit float.
bool Storable(const kernel::ElemRecord& r);

// A new element of `type` with position `p` and direction `d`, each stored
// as 32-bit floats; every other value 0.
kernel::ElemRecord NewElem(const char* type, const Vec3& p, const Vec3& d = {0, 0, 0});

// The kinds of two recalled elements, each known from its record type; when
// both are known and the command table says construction `code` takes them
// in this order. A type no kind has is taken by no construction.
std::optional<std::pair<partprogram::ElementKind, partprogram::ElementKind>>
KindsTakenBy(std::string_view code, const kernel::ElemRecord& first,
             const kernel::ElemRecord& second);

// The finishes' common tail. A failure: flag -1, the beep and message, the
// references of the failed inputs forgotten; nothing pushed or taught. A
// success: the elements pushed in order, record 1 given the ring slot of the
// current measure number, and the step taught.
void Conclude(measuring::CommandCycle& c, int16_t& flag, const Outcome& o);

} // namespace constructions
