#pragma once
// Moves of the motorised stage through the motion controller: X/Y and Z
// moves with their arrival waits, the zoom axis, the index wait, the
// correction moves of a servo machine and the moves of a stepper machine
// that end on a probe touch. Targets are stage units (PosToCounts) unless
// said otherwise. Every wait runs the main loop's tick and the stop check,
// and ends on arrival, on MotionAbort or, as a stop, after WaitBound seconds.
#include <cstdint>

#include "motion/controller/Channel.h"

namespace motion {

// Touch modes of the probing moves.
enum : int16_t { kPlainMove = 0, kProbingMove = 2 };

void MoveXY(MotionContext& mc, float x, float y, int16_t& waitAfter);
// z in reading form (mm, origin included), as the position reader gives it.
void MoveZ(MotionContext& mc, float z, float& settle);
bool MoveZoomAxis(MotionContext& mc, float w);
void WaitForHome(MotionContext& mc);

void MoveXYZCorrected(MotionContext& mc, float x, float y);
void MoveXYZCorrectedVS(MotionContext& mc, float x, float y, float z, int32_t speed,
                        int16_t touchMode);
void MoveXYZCorrectedReturn(MotionContext& mc, float x, float y, float z, int16_t touchMode);
void MoveXYZProbe(MotionContext& mc, float x, float y, float z, int32_t speed, int16_t touchMode);
void MoveXYZ(MotionContext& mc, float x, float y, float z, int32_t speed, int16_t touchMode);

// The pair of a motor type: MoveXY or MoveXYZCorrected; MoveXYZProbe or
// MoveXYZCorrectedVS.
void MoveXYPair(MotionContext& mc, float x, float y);
void MoveXYZProbePair(MotionContext& mc, float x, float y, float z, int32_t speed,
                      int16_t touchMode);

// A whole number in 1..2147483647 from a speed field; false for anything else.
bool ParseSpeed(const std::string& text, int32_t& speed);

// The main loop's probe-touch step with the controller: when LFLAG reads 2
// and no touch is being handled, the axes stop, the latched position is
// taken, and with a return point the stage goes back to it (G03return -1);
// a touch while jogging backs the jog off. True when a touch was taken.
bool ControllerTouchStep(MotionContext& mc);

} // namespace motion
