#pragma once
// Probe compensation on balls: the probe calibration on the reference sphere
// (415: five touches give the tip's stage offsets and its diameter, kept on
// the current tip's row), the origin-ball calibration (431: four touches set
// the stage offsets to the ball's centre) and the image origin set (417: one
// circle measured by the probe and by the camera puts the camera into the
// probe's frame, row 30 of the tip table). A failed fit or a refused element
// leaves the stage offsets, the diameter and the table as they were.
#include <cstdint>
#include <functional>

#include "coordsys/CoordFwd.h"

namespace coordsys {

// What the finishes need besides the cycle: the dialogs' state, the result
// document and printer, the tip table (null when it cannot be opened) and
// the reference sphere's diameter in the held unit.
struct ProbeCalContext {
    CoordState* state = nullptr;
    CoordHost* host = nullptr;
    std::function<TipTable*()> tips;
    std::function<float()> sphereDia;
    // With a motorised probe head: stores the calibration into the position
    // table's row of the head's orientation.
    std::function<void()> headStore{};
};

void StartProbeCal(measuring::CommandCycle& c);
void StartOrgBallCal(measuring::CommandCycle& c);
// 417 armed for two recalled circles. With a camera offset already on row 30
// the operator is asked first; No (or no table) arms nothing: false.
bool StartImageOrgSet(measuring::CommandCycle& c, TipTable* tips);

// The cross-line alignment (416), started only by a replayed step: armed for
// three points, with nothing to compute when they are in.
void StartCrossLineAlign(measuring::CommandCycle& c);

// Registers the finishes of 415, 417 and 431 with their storing steps.
void RegisterProbeFinishes(commands::CommandFinishTable& table, ProbeCalContext context);

} // namespace coordsys
