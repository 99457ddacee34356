#pragma once
// The controls of the machine settings that talk to the controller at once:
// the motors switched on and off per axis, the gear-ratio test of a stepper
// machine with its rewrite of the controller program, and the servo gains
// read and burnt.
#include <array>
#include <filesystem>
#include <string>

#include "motion/controller/Channel.h"

namespace motion {

// Axes X, Y, Z, W at 0..3.
enum class MotorState { On, Off, Unknown };
// Sends "MotorX=_MOX" .. "MotorW=_MOW", then asks each: 1 off, 0 on, else unknown.
std::array<MotorState, 4> QueryMotorStates(MotionContext& mc);
// Switches a motor on: X/Y/Z read their position first; a servo machine
// sends its switch-on sequence only for a press by the operator, a stepper
// "SH"; W is switched on whatever the type.
void MotorOn(MotionContext& mc, int axis, bool pressedByOperator);
void MotorOff(MotionContext& mc, int axis);

// Shortest decimal text of a ratio, "." mark, never an exponent ("0.5", "-0.25").
std::string RatioText(double ratio);
// The three counts before the third comma of a position reply; false when
// the reply is unusable or a field is not a whole number of 32 bits.
bool ReplyCounts(const std::string& reply, std::array<double, 3>& counts);
// The gear test: `pulses` step pulses on X, Y and Z at `speed`, the encoder
// counts read after 3 s; the ratios counts / pulses. False (the controller
// back at its idle program, nothing sent to it of the ratios) when the
// reply is unusable or an axis gave 0. On success the controller takes the
// ratios as GEARX1..GEARZ1.
bool RunGearTest(MotionContext& mc, int32_t pulses, int32_t speed, std::array<double, 3>& ratios);
// The controller program with every GEARX1/GEARY1/GEARZ1 line dropped and
// the three put after each line that is exactly "#AAA"; lines end CR LF.
std::string WithGearLines(const std::string& program, const std::array<std::string, 3>& ratios);
// The same on the file, replaced whole (a temporary file renamed over it);
// false with `error` when it cannot be read or written (the file unchanged).
bool RewriteGearLines(const std::filesystem::path& file, const std::array<std::string, 3>& ratios,
                      std::string& error);

// Gains of one axis ('X', 'Y', 'Z'): P, I, D; an unusable reply leaves its
// value and gives false in `read`.
void ReadAxisGains(MotionContext& mc, char axis, std::array<float, 3>& gains,
                   std::array<bool, 3>& read);
void BurnGains(MotionContext& mc, char axis, const std::array<float, 3>& gains);

} // namespace motion
