#pragma once
// Degrees and radians, the one pair of conversions, with the program's
// one figure of pi. An angle kept
// in single precision is the double result rounded once.
#include "platform/basic/Pi.h"

namespace platform::basic {

constexpr double DegToRad(double degrees) {
    return degrees * kPi / 180;
}

constexpr double RadToDeg(double radians) {
    return radians * 180 / kPi;
}

} // namespace platform::basic
