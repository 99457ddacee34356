#pragma once
// What a construction's geometry gives its finish: the new elements to push
// on the element stack, in push order, or the failure to show. The geometry
// is free of windows and of the command cycle, so its cases test alone.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/ElemRecord.h"

namespace measuring {
class CommandCycle;
}

namespace constructions {

using Vec3 = std::array<double, 3>;

// A failed construction: the catalogue message (0: none) with its message
// box style, and whether a beep comes first.
struct Failure {
    int16_t message = 0;
    int style = 0;
    bool beep = false;
    bool operator==(const Failure&) const = default;
};

struct Outcome {
    std::vector<kernel::ElemRecord> push; // oldest first: the last one ends as record 1
    std::optional<Failure> failure;

    static Outcome Fail(int16_t message = 0, int style = 0, bool beep = false) {
        Outcome o;
        o.failure = Failure{message, style, beep};
        return o;
    }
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
inline bool Finite(const Vec3& a) {
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}
// Every value of the record representable as a 32-bit float.
bool Storable(const kernel::ElemRecord& r);

// A new element of `type` with position `p` and direction `d`, each stored
// as 32-bit floats; every other value 0.
kernel::ElemRecord NewElem(const char* type, const Vec3& p, const Vec3& d = {0, 0, 0});

// The finishes' common tail. A failure: flag -1, the beep and message, the
// references of the failed inputs forgotten; nothing pushed or taught. A
// success: the elements pushed in order, record 1 given the ring slot of the
// current measure number, and the step taught.
void Conclude(measuring::CommandCycle& c, int16_t& flag, const Outcome& o);

} // namespace constructions
