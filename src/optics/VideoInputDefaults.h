#pragma once
// The FlashPoint card's default picture adjustments for each input type
// (0 composite .. 3) and TV standard (0 NTSC, 1 PAL), as the card's library
// gives them; the video input dialog's Reset puts them back.
#include <array>
#include <cstdint>

namespace platform::devices {
class FlashPointLib;
}

namespace optics {

// The card's adjustment numbers.
enum VideoAdjustment : int16_t {
    kAdjustHue = 0,
    kAdjustSaturation = 1,
    kAdjustBrightness = 2,
    kAdjustContrast = 3,
    kAdjustSharpness = 6,
};

struct VideoInputDefaults {
    // At index input type * 2 + standard.
    std::array<int16_t, 8> Brightness{}, Contrast{}, Hue{}, Saturation{};
    // Every input type 0..3 and standard from the library's standard
    // adjustments.
    void Fill(platform::devices::FlashPointLib& card);
    // The index of an input type and standard; -1 where the card keeps no
    // defaults (the RS170 input, type 4).
    static int Index(int16_t inputType, int16_t standard);
};

} // namespace optics
