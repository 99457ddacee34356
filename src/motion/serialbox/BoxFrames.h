#pragma once
// The serial motion box's frames (host to box): 17, the command code, its
// fields, 19, and with AddCheckSum 1 the XOR of every byte before it. The
// senders write through the motion host's box port and, while the box test
// window is open, hand the same bytes to its echo.
#include <cstdint>
#include <string>

#include "motion/controller/Channel.h"

namespace motion {

// The XOR of every byte of `frame` but the last (the checksum's own place).
uint8_t FrameXorChecksum(const std::string& frame);
// Seven characters of the value times 1000, whole: "+012345", "-001500",
// "1000000" (seven digits carry no sign; longer texts are cut to seven).
std::string BoxPositionField(float value);
// 17, code, fields, 19, and the checksum byte when `addChecksum`.
std::string SerialMotionBoxFrame(uint8_t code, const std::string& fields, bool addChecksum);

// One finished frame to the box (and to the test window's echo while open).
void SendBoxFrame(MotionContext& mc, const std::string& frame);
// A frame of `code` with `fields`, the checksum by the interface's AddCheckSum.
std::string BoxFrame(const MotionContext& mc, uint8_t code, const std::string& fields = {});

void SendBoxSpeed(MotionContext& mc, int16_t level);
void StopMotion(MotionContext& mc);
void SendBoxFrame205(MotionContext& mc);
// Quick-panel jog buttons 0..3; `pressed` -1 for a press, else a release.
void SendBoxJog(MotionContext& mc, int16_t button, int16_t pressed);
void BoxZOriginSet(MotionContext& mc, int16_t type);

// The serial-box branches of MoveXY and MoveZ (stage units; z as passed).
void BoxMoveXY(MotionContext& mc, float x, float y, int16_t waitAfter);
void BoxMoveZ(MotionContext& mc, float z, float settle);

} // namespace motion
