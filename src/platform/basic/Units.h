#pragma once
// The inch in millimetres: the one figure every conversion between the
// millimetres the machine holds and an inch display reads.
namespace platform::basic {

inline constexpr double kMmPerInch = 25.4;

} // namespace platform::basic
