#pragma once
// The controller's switch status ("TSXYZW"): four status values X, Y, Z, W,
// each read as eight binary digits, most significant first. Digit 1 is the
// axis in motion (for W its home switch), digit 5 the forward limit, digit
// 6 the reverse limit, and digit 7 of W its limit switch.
#include <string>

#include "motion/controller/Channel.h"

namespace motion {

// Decodes a reply into the switch states of `ms`. A reply without a CR
// after its first character, with fewer than three commas, or with a value
// that is not a whole number in 0..255 changes nothing (false).
bool DecodeSwitchStatus(const std::string& reply, MotionState& ms);

// The status tick of the home-search window: the plain exchange "TSXYZW"
// (no additional response), the decode, then the stop check. Nothing at all
// without the controller.
void SwitchStatusTick(MotionContext& mc);

} // namespace motion
