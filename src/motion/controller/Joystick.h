#pragma once
// The joystick jog of the motion controller: stick deflection to per-axis
// jog commands with dead zones, fast and slow speeds, the buttons (stop,
// slow, record a position, the virtual Z wheel of joystick type 1), and the
// probe's way back from a touch along the recorded path.
#include <cstdint>

#include "motion/controller/Channel.h"

namespace motion {

// One position 0..65535 as a deflection -128..128 (halves to even).
int32_t JoyDeflection(double w);

// The measuring window's joystick timer: the stop check, then the jog while
// the controller's input 4 is on. Nothing unless the stage is "O" with the
// controller.
void JoystickTimerTick(MotionContext& mc);

// One tick of the jog.
void JoyControl(MotionContext& mc);

} // namespace motion
