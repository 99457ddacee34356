#pragma once
// Interface set-up of the motorised stage with the motion controller: open
// it, load its program, set its speeds and limits, and take the settings the
// moves and the joystick read.
#include <string>

#include "motion/controller/Channel.h"

namespace motion {

// The values of the machine settings that the moves read ([CNC] DMC_SPEED,
// GearRatioX..Z as absolute values, ReturnSP, ReturnDist, MeasureSP), each
// with its default; a stored value that is not a number gives the default.
void LoadMotionSettings(MotionState& ms, const std::string& iniFile);

// Opens the controller (message 1553 and GalilDMC 0 when it does not open),
// loads TAVP.DMC (motor type 1) or TAVV.DMC (2) from `programFolder`, takes
// the settings and sends the start commands. `cs.GalilDMC` is 1 on entry.
void SetupController(MotionContext& mc, const std::string& programFolder);

} // namespace motion
