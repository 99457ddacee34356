#pragma once
// Finishes of the circle group: circle (141), space circle (142), arc (145,
// with its circle variant told by the title panel), ellipse (151), and the
// automatic recognition that picks point, line, circle or arc for the points
// of the open count (998). Every finish sets its flag to 0 on entry and to
// -1 when no element was made; a finish acts only while its own code is
// current. Circle and arc also run as silent trials (AutoRecogOn -1): the
// result then goes into the trial record instead of the element stack.
#include <array>
#include <cstdint>
#include <string>

#include "kernel/ElemRecord.h"

namespace measuring {
class CommandCycle;
struct Measurement;
} // namespace measuring

namespace commands {

// Trial circles whose radius (three points) or diameter (more points) is
// above this are no circle for the recognition.
constexpr float kTrialCircleLimit = 5000;

// From the taken points.
void CalCircleMeasu(measuring::CommandCycle& c, int16_t& flag);
void CalSpaceCircleMeasu(measuring::CommandCycle& c, int16_t& flag);
void CalArcMeasu(measuring::CommandCycle& c, int16_t& flag);
// From the measurement: the circle (arc) tool's element when it gave one,
// else the taken points.
void CalCircleMeasu(measuring::CommandCycle& c, const measuring::Measurement& m, int16_t& flag);
void CalArcMeasu(measuring::CommandCycle& c, const measuring::Measurement& m, int16_t& flag);
void CalEllipseMeasu(measuring::CommandCycle& c, int16_t& flag);

// What the recognition started from, kept for a later refit of the same
// points as another element type.
struct AutoRecogState {
    std::string AutoElemType;                            // "PT", "LI", "CI" or "AR"
    int16_t AutoPointCount = 0;                          // points of the last automatic measurement
    int32_t AutoSavMeasuNo = 0;                          // measure number at the recognition
    std::array<float, 9> AutoSavWcs{};                   // origin, Z axis, X axis
    std::array<kernel::ElemRecord, 501> AutoSavPoints{}; // points 1..500, machine coordinates
    // The approach slot after the last point and the probe's touch flag: the
    // trials consume both, and the finish that follows (or a refit) needs
    // them to put the probe radius on the right side.
    kernel::ElemRecord AutoSavApproach{};
    bool AutoSavProbeTouched = false;
};

// Chooses the command for the points 1..MeasuPtCount: 1 point "111", 2
// points "121", else the line, circle and arc trials decide by the arc's
// included angle (below 15 degrees a line, below 190 an arc, else a circle).
// Leaves the chosen code current and the points and the work system as
// taken.
void AutoRecognize(measuring::CommandCycle& c, AutoRecogState& saved);

} // namespace commands
