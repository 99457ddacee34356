/*
 * Maps a controller type to its channel count and level range, and reads a stored level against
 * that range. A type not listed has no channels yet still gets the full byte range, so the two
 * answers must be checked separately.
 */
#include "lights/control/LightLevels.h"

#include "platform/profile/CheckedSettings.h"

namespace lights {

int LightChannels(int16_t controlType) {
    switch (controlType) {
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 6;
    case 5:
        return 4;
    default:
        return 0;
    }
}

platform::basic::NumberRange LightLevelRange(int16_t controlType) {
    switch (controlType) {
    case 1:
    case 3:
        return {0, 254};
    case 2:
        return {1, 63};
    default:
        return {0, 255};
    }
}

int16_t ReadLightLevel(const std::string& iniFile, int16_t controlType, int channel) {
    const std::string key = "CH" + std::to_string(channel);
    return platform::profile::GetCheckedInt16("LIGHT", key, controlType == 2 ? "1" : "0", 4,
                                              iniFile, LightLevelRange(controlType));
}

} // namespace lights
