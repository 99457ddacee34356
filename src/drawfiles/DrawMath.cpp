/*
 * Stateless angle and vector arithmetic for the drawing code; several procedures hand results back
 * through their reference arguments.
 */
#include "drawfiles/DrawMath.h"

#include "platform/basic/Pi.h"
#include <cmath>

namespace drawfiles {

namespace {
using platform::basic::kPi;
}

double CalPolarAngle(float x, float y) {
    if (x == 0) {
        if (y > 0) return platform::basic::kHalfPi;
        if (y < 0) return 4.712388980384685;
        return 0;
    }
    const double a = std::atan(static_cast<double>(y) / x);
    if (x > 0) return y < 0 ? a + platform::basic::kTwoPi : a;
    // atan covers only the right half-plane, so points left of the Y axis gain half a turn: (-1,
    // -1) gives pi/4 + pi = 5 pi/4.
    return a + kPi;
}

float CalPolarAngleV(float x, float y) {
    return static_cast<float>(CalPolarAngle(x, y));
}

void CrossProduct(float& a1, float& a2, float& a3, float b1, float b2, float b3) {
    // Computed in full before a1 to a3 are overwritten, since each component needs the old values.
    const float x = a2 * b3 - a3 * b2, y = a3 * b1 - a1 * b3, z = a1 * b2 - a2 * b1;
    a1 = x, a2 = y, a3 = z;
}

void NormalizeVec(float& x, float& y, float& z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return;
    x /= len, y /= len, z /= len;
}

float CalArcCos(double& v) {
    const double scaled = v * 1000000;
    // A fraction below a half leaves v unrounded: 0.1234567 becomes 0.123457, but 0.1234563 stays.
    if (scaled - std::floor(scaled) >= 0.5) v = (std::floor(scaled) + 1) / 1000000;
    if (std::fabs(v - 1) < 1e-8) return 0;
    if (v == -1) return platform::basic::kPiF;
    // fabs keeps the root real when v lies slightly beyond 1 in size.
    return static_cast<float>(std::atan(-v / std::sqrt(std::fabs(1 - v * v))) + 1.5708);
}

void RotatePtYZ(float x, float y, float z, float& ox, float& oy, float& oz, float b, float c) {
    const float cc = std::cos(c), sc = std::sin(c);
    // With c = pi/2, (1, 0, 0) turns to (0, 0, -1).
    const float x1 = x * cc + z * sc, y1 = y, z1 = -x * sc + z * cc;
    const float cb = std::cos(b), sb = std::sin(b);
    ox = x1 * cb - y1 * sb;
    oy = x1 * sb + y1 * cb;
    oz = z1;
}

} // namespace drawfiles
