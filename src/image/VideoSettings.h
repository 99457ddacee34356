#pragma once
// The IV4 card's video settings: input channel, TV standard, VCR mode and the
// four picture levels, as kept in memory, read from the settings file's
// [SYSTEM] section (or, in demo mode, partly from the card's own demo file)
// and written back to [SYSTEM].
#include <cstdint>
#include <string>

namespace image {

struct Iv4VideoSettings {
    int16_t VCRMode = -1;          // -1 on, 0 off: what the card gets outside demo mode
    uint8_t DefaultVCRMode = 0;    // the dialog's VCR box, not 0 ticked
    int16_t ChannelSetting = 0;    // [SYSTEM] Channel, shown outside demo mode
    int16_t VideoChannel = 0;      // the channel the card gets: 0 red .. 3 S-video
    int16_t TVStandardSetting = 0; // [SYSTEM] TVStandard: 1 PAL, 0 NTSC
    uint8_t TVStandardPAL = 0;     // the standard the card gets: 1 PAL, 0 NTSC
    uint8_t VideoBrightness = 128; // 0..255
    uint8_t VideoContrast = 63;    // 0..127 in the dialog
    int16_t VideoHue = 0;          // 0..255 in the dialog
    uint8_t VideoSaturation = 63;  // 0..127 in the dialog
};

// The settings the Default button puts in place (not written to the file).
Iv4VideoSettings DefaultVideoSettings();

// Reads the settings into `v`. With `readDemo` 1 the VCR mode, channel and
// standard of [SYSTEM] are read and the levels, card channel, VCR box and
// card standard come from section [IV-400-DEMO] of the demo file that
// [SYSTEM] civ4inifile names; returns false. Otherwise everything comes from
// [SYSTEM]; returns true. A missing key reads as its default, and so does a
// value beyond the range of its setting (brightness and hue 0..255, contrast
// and saturation 0..127 as the dialog's sliders, channels 0..3, the flags
// 16-bit) or beyond any number.
//
// "VCRMode" is stored as a flag, not 0 on; a missing key reads as on.
bool ReadVideoSettings(Iv4VideoSettings& v, int16_t readDemo, const std::string& iniFile);

// Writes "ReadDemo" and, outside demo mode, every setting to [SYSTEM].
// False when a write failed.
bool WriteVideoSettings(const Iv4VideoSettings& v, int16_t readDemo, const std::string& iniFile);

} // namespace image
