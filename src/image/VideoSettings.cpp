/*
 * Turns ini text into an Iv4VideoSettings and back, with unreadable values ending as usable
 * defaults. ReadVideoSettings first takes the three [SYSTEM] flags, then lets ReadDefaults fill in
 * the rest, pointed either at the demo file or at [SYSTEM] again. WriteVideoSettings sends the
 * same keys back and reports trouble only through its result. The code keeps no state of its own;
 * everything lives in the caller's struct.
 */
#include "image/VideoSettings.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace image {
namespace {

constexpr const char* kSystem = "SYSTEM";
constexpr const char* kDemoSection = "IV-400-DEMO";
constexpr const char* kDemoFile = "c:\\IV-400\\Win95\\civ4demo.ini";

// A read that throws counts as a missing key: the caller gets `def` and cannot tell the two apart.
std::string Text(const char* section, const char* key, const char* def, const std::string& file) {
    try {
        return platform::profile::GetPrivateProfileString(section, key, def, 256, file);
    } catch (const std::exception&) {
        return def;
    }
}

// The leading number of the value to the nearest whole number. A value
// outside [lo, hi] (the range of its place and of the dialog's control), or
// one no number can be, reads as the key's default and is told once.
int Whole(const char* section, const char* key, const char* def, const std::string& file, int lo,
          int hi) {
    const platform::basic::NumberRange range{static_cast<double>(lo), static_cast<double>(hi)};
    try {
        return platform::profile::GetCheckedInt32(section, key, def, 256, file, range);
    } catch (const std::exception&) {
        // The default's own text is parsed here, so a failed read gives the same number as a
        // missing key: 63 for DefaultContrast.
        return platform::basic::ValOrInt32(def, 0, range);
    }
}

// The levels, card channel, VCR box and card standard under their
// "Default..." keys; only the standard is read differently in the two files.
void ReadDefaults(Iv4VideoSettings& v, const char* section, const std::string& file, bool demo) {
    // Each range handed to Whole fits the field it is cast to, so the casts drop nothing. Widening
    // a range means checking the field's type as well.
    v.VideoBrightness =
        static_cast<uint8_t>(Whole(section, "DefaultBrightness", "128", file, 0, 255));
    v.VideoContrast = static_cast<uint8_t>(Whole(section, "DefaultContrast", "63", file, 0, 127));
    v.VideoHue = static_cast<int16_t>(Whole(section, "DefaultHue", "0", file, 0, 255));
    v.VideoSaturation =
        static_cast<uint8_t>(Whole(section, "DefaultSaturation", "63", file, 0, 127));
    v.VideoChannel = static_cast<int16_t>(Whole(section, "DefaultChannel", "0", file, 0, 3));
    v.DefaultVCRMode = static_cast<uint8_t>(Whole(section, "DefaultVCRMode", "0", file, 0, 255));
    if (demo) {
        const std::string name =
            platform::basic::Trim(Text(section, "DefaultTVStandard", "0", file));
        // The demo file holds a name, not a number, and only its beginning counts, in capitals:
        // "PAL-B" gives 1, while "pal", "NTSC" and the default "0" give 0.
        v.TVStandardPAL = name.rfind("PAL", 0) == 0 ? 1 : 0;
    } else {
        // Here the standard is a number, and exactly 1 means PAL; 2 or -1 reads as 0.
        v.TVStandardPAL =
            Whole(section, "DefaultTVStandard", "0", file, -32768, 32767) == 1 ? 1 : 0;
    }
}

} // namespace

Iv4VideoSettings DefaultVideoSettings() {
    Iv4VideoSettings v;
    v.VCRMode = -1;
    v.DefaultVCRMode = 1;
    v.ChannelSetting = v.VideoChannel = 0;
    v.TVStandardSetting = 0;
    v.TVStandardPAL = 0;
    v.VideoBrightness = 128;
    v.VideoContrast = 64;
    v.VideoHue = 0;
    v.VideoSaturation = 64;
    return v;
}

bool ReadVideoSettings(Iv4VideoSettings& v, int16_t readDemo, const std::string& iniFile) {
    platform::profile::GatheredReplacements together; // the keys replaced, told in one message
    // Every value but 0 becomes -1, so a stored 1 and a stored -1 mean the same afterwards.
    v.VCRMode = Whole(kSystem, "VCRMode", "-1", iniFile, -32768, 32767) != 0 ? -1 : 0;
    v.ChannelSetting = static_cast<int16_t>(Whole(kSystem, "Channel", "0", iniFile, 0, 3));
    v.TVStandardSetting = Whole(kSystem, "TVStandard", "0", iniFile, -32768, 32767) == 1 ? 1 : 0;
    // Only exactly 1 selects the demo file; 0 or 2 reads everything from [SYSTEM].
    if (readDemo == 1) {
        const std::string demo =
            platform::basic::Trim(Text(kSystem, "civ4inifile", kDemoFile, iniFile));
        ReadDefaults(v, kDemoSection, demo, true);
        return false;
    }
    ReadDefaults(v, kSystem, iniFile, false);
    return true;
}

bool WriteVideoSettings(const Iv4VideoSettings& v, int16_t readDemo, const std::string& iniFile) {
    // An exception becomes false, so one failing key does not keep the others from being written.
    auto put = [&](const char* key, long value) {
        try {
            return platform::profile::WritePrivateProfileString(kSystem, key, std::to_string(value),
                                                                iniFile);
        } catch (const std::exception&) {
            return false;
        }
    };
    // Demo mode stores the flag alone, which leaves the levels already in [SYSTEM] as they were.
    if (readDemo == 1) return put("ReadDemo", 1);
    bool ok = put("ReadDemo", readDemo);
    // `put` stands left of && so that it runs even after an earlier failure; the other way round,
    // the first failure would skip all later keys.
    ok = put("VCRMode", v.VCRMode != 0 ? -1 : 0) && ok;
    ok = put("DefaultVCRMode", v.DefaultVCRMode) && ok;
    ok = put("Channel", v.ChannelSetting) && ok;
    ok = put("DefaultChannel", v.VideoChannel) && ok;
    ok = put("TVStandard", v.TVStandardSetting) && ok;
    ok = put("DefaultTVStandard", v.TVStandardPAL) && ok;
    ok = put("DefaultBrightness", v.VideoBrightness) && ok;
    ok = put("DefaultContrast", v.VideoContrast) && ok;
    ok = put("DefaultHue", v.VideoHue) && ok;
    ok = put("DefaultSaturation", v.VideoSaturation) && ok;
    return ok;
}

} // namespace image
