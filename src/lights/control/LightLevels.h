#pragma once
// The light controller's channels and the levels it takes, and the one
// reader of the stored levels ([LIGHT] CH<n>). The measuring window and the
// light windows read them here.
#include <cstdint>
#include <string>

#include "platform/basic/CheckedNumber.h"

namespace lights {

// The channels of a light-controller type (1: 4, 2: 2, 3: 6, 5: 4, other 0).
int LightChannels(int16_t controlType);
// The levels a light controller of `controlType` takes, its steps: 1 and 3
// 0..254, 2 1..63 (the two single-lamp boxes have no level 0), 5 and any
// other 0..255. A stored level outside them is none of its steps.
platform::basic::NumberRange LightLevelRange(int16_t controlType);
// [LIGHT] CH<channel>, the level the controller of `controlType` starts
// with: a level of its steps, else the key's default (type 2: 1, its lowest
// step; any other type: 0, the channel stays as it is), the key told as
// replaced. The one reader of the stored levels: what the operator is told
// is used is what the light window shows and the controller gets.
int16_t ReadLightLevel(const std::string& iniFile, int16_t controlType, int channel);

} // namespace lights
