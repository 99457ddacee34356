#pragma once
// The old runtime's Sgn: the sign of a number as a whole number.
namespace platform::basic {

// 1 above 0, -1 below, 0 for 0 (and for NaN).
inline int Sgn(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace platform::basic
