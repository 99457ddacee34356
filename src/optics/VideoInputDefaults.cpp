/*
 * Holds the card's default picture adjustments in four parallel arrays that share one index,
 * filled in a single pass over the input types and standards.
 */
#include "optics/VideoInputDefaults.h"

#include "platform/devices/CaptureLibs.h"

namespace optics {

void VideoInputDefaults::Fill(platform::devices::FlashPointLib& card) {
    for (int16_t type = 0; type <= 3; ++type)
        for (int16_t standard = 0; standard <= 1; ++standard) {
            // The loops stay inside Index's range, so the cast never sees -1; type 2 with standard
            // 1 lands at 5.
            const auto i = static_cast<size_t>(Index(type, standard));
            Brightness[i] = card.FPV_GetSTVideoAdjustments(standard, type, kAdjustBrightness);
            Contrast[i] = card.FPV_GetSTVideoAdjustments(standard, type, kAdjustContrast);
            Hue[i] = card.FPV_GetSTVideoAdjustments(standard, type, kAdjustHue);
            Saturation[i] = card.FPV_GetSTVideoAdjustments(standard, type, kAdjustSaturation);
        }
}

// Callers have to test for -1 before using the result as a subscript.
int VideoInputDefaults::Index(int16_t inputType, int16_t standard) {
    if (inputType < 0 || inputType > 3 || standard < 0 || standard > 1) return -1;
    return inputType * 2 + standard;
}

} // namespace optics
