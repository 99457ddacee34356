#pragma once
// Pi to the fourteen decimals every angle conversion and circle of the
// program has always used; results and stored values depend on this exact
// figure, so nobody writes M_PI or a longer one in its place.
namespace platform::basic {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 6.28318530717958;
// Exactly kPi / 2 (1.570796326794895).
inline constexpr double kHalfPi = kPi / 2;
// The same figures as 32-bit floats (3.1415927f, 6.2831855f, 1.5707964f), for
// the angles that are kept in singles.
inline constexpr float kPiF = static_cast<float>(kPi);
inline constexpr float kTwoPiF = static_cast<float>(kTwoPi);
inline constexpr float kHalfPiF = static_cast<float>(kHalfPi);

} // namespace platform::basic
