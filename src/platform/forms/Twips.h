#pragma once
// Window places and sizes kept in twips (1/1440 inch), as the settings file
// stores them ("VEMOPosiTop", "ImgWidth"...), against the screen's pixels.
// The program draws at 15 twips per pixel in both directions, the factor the
// stored values were made with.
#include <cstdint>

#include "platform/basic/Basic.h"

namespace platform::forms {

inline constexpr int TwipsPerPixelX = 15;
inline constexpr int TwipsPerPixelY = 15;
inline constexpr int TwipsPerCentimetre = 567;

// Pixels of a twips value, to the nearest whole pixel, halves to even
// (OverflowError beyond 32 bits).
inline int32_t TwipsToPixelsX(double twips) {
    return basic::CLng(twips / TwipsPerPixelX);
}
inline int32_t TwipsToPixelsY(double twips) {
    return basic::CLng(twips / TwipsPerPixelY);
}

} // namespace platform::forms
