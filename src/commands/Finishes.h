#pragma once
// Finishes of the first element commands: the element is computed from the
// taken points in PointBuf, pushed on the element stack as record 1 with its
// ring slot, and the teach step recorded. A finish acts only while its own
// command code is current.
#include <cstdint>

#include "measuring/CommandCycle.h"

namespace commands {

// Point (111) and ball end face (114): "PT" at the mean of the points, V4 the
// largest distance of a point from the mean. Machine coordinates, no probe
// compensation. The command's count panels are armed again at the end.
void CalPointMeasu(measuring::CommandCycle& c);
void CalBallEndMeasu(measuring::CommandCycle& c);

// Line in the working plane (121): "LI" with position, unit direction from
// the first toward the last point, length and straightness; moved by the
// probe radius away from the approach point after a probe touch. flag -1
// when no line could be made (message 372 shown, points and work system as
// before the fit, nothing stored).
// From the measurement: the line tool's line when the tool gave one, else
// the taken points.
void CalLineMeasu(measuring::CommandCycle& c, int16_t& flag);
void CalLineMeasu(measuring::CommandCycle& c, const measuring::Measurement& m, int16_t& flag);

// The most points a line fit holds (its copy of the points has slots 0..500).
constexpr int kLineFitLast = 500;

} // namespace commands
