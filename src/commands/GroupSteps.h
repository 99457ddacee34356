#pragma once
// Steps the command groups share: arming a command from its stored setting,
// and the frame of an element finish (its own code current, the new record
// on the element stack, the failure exit).
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"

namespace kernel {
struct KernelState;
}

namespace commands::steps {

// --- arming ----------------------------------------------------------------

// A finish and its dialogs own the point buffer and the counts until they
// are done: a start now would change them under it. Beeps and says so.
bool FinishOwnsTheCounts(measuring::CommandCycle& c);

// The leading digits of a stored setting as a count; -1 when there are none.
double LeadingCount(const std::string& text);

// The [SETMEASU] setting of `key` parsed into the output-item panel; a key
// the file has lost arms with the setting the program ships with. With
// `refuseCount`, a stored count the finish cannot hold (more than `most`)
// is refused with message 372 and only the items of the setting apply.
void ApplyStoredSetting(measuring::CommandCycle& c, const std::string& key, int16_t most,
                        bool refuseCount);

// --- finishes --------------------------------------------------------------

// A fault in single precision: overflow, division by zero.
void Check(bool ok, const char* what);
bool Finite(std::initializer_list<float> values);

// The unit direction from a to b; returns their distance. A division by
// zero when they coincide.
double UnitDirection(const kernel::ElemRecord& a, const kernel::ElemRecord& b, float& L, float& M,
                     float& N);

// The work system as the kernel holds it: origin X, Y, Z, Z axis, X axis.
using WorkSystem = std::array<float, 9>;
WorkSystem SaveWorkSystem(const kernel::KernelState& ks);
void PutWorkSystem(kernel::KernelState& ks, const WorkSystem& w);

// Push of the finished element as record 1 with its ring slot.
kernel::ElemRecord& PushNew(measuring::CommandCycle& c);

// A fit or solve the kernel could not carry out, as the operator is told it:
// beep, then message 372 with the error icon, unless a recognition trial is
// trying fits. True when `fitted`; else tells and gives false.
bool FittedOrTold(measuring::CommandCycle& c, bool fitted);

// Which side of its touches the probe stood, told by the approach point:
// inside (a bore, the tip adds to the size) when the approach point lies
// nearer the centre or axis than the nearest touch by more than kOnTouches,
// outside (a boss) when further than the farthest touch by more than that.
// Anywhere between, where a probe lifted straight off its last touch
// stands, it tells no side. Every probed finish judges by this one rule,
// from the distances of its own touches.
constexpr double kOnTouches = 0.05; // mm
struct TouchBand {
    double nearest = std::numeric_limits<double>::infinity();
    double farthest = -std::numeric_limits<double>::infinity();
    void Add(double distance) {
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
};
enum class ApproachSide { Inside, Outside, NoSide };
ApproachSide SideOfTouches(const TouchBand& touches, double approachDistance);

// The finish ended by an approach point that tells no side.
class ApproachOnTouches : public kernel::FloatError {
public:
    ApproachOnTouches() : FloatError(measuring::kApproachNoSideRefused) {}
};
// The side for the compensation: true inside. One that tells no side: a
// recognition trial counts it inside and goes on; otherwise the finish ends
// (ApproachOnTouches) and the command cycle keeps the touches and waits for
// another approach point, or, where none can come, the finish is refused in
// words saying so.
bool ApproachInside(measuring::CommandCycle& c, const TouchBand& touches, double approachDistance);

// A point in the working plane, as its pair of plane coordinates.
struct PlanePoint {
    double a = 0, b = 0;
};
// A probed line in the working plane through the tip centres: `at`, a point
// of it, moved by the tip radius `r` across the line, along (alpha, beta),
// to the side away from the approach point. The side is the one rule's
// (ApproachInside), judged from the distances across the line of the tip
// centres `touches` (none: the line itself) and of the approach point: it
// never hangs on the signs of the direction's components, which rounding
// flips at the quadrant directions. A line with no direction in the plane
// is taken along the first plane axis.
void MoveAcrossAwayFromApproach(measuring::CommandCycle& c, PlanePoint& at, double alpha,
                                double beta, const std::vector<PlanePoint>& touches,
                                PlanePoint approach, double r);

// A failure that carries its own words for the operator (an approach point
// among the touches): shows them alone, unless the command cycle waits for
// another approach point instead, and gives true; else false.
bool ToldInOwnWords(measuring::CommandCycle& c, const std::exception* why);

// The common failure exit: flag -1, beep and message 372 (an approach point
// among the touches: its own words alone, or none while the cycle waits); silent in a recognition
// trial when `quietInTrial`.
void FailureExit(measuring::CommandCycle& c, int16_t& flag, bool quietInTrial,
                 const std::exception* why = nullptr);

// The frame of a finish: the flag at 0, nothing done unless `code` is
// current, and a fault of `body` ends in the failure exit.
template <class Body>
void RunFinish(measuring::CommandCycle& c, int16_t& flag, std::string_view code, bool quietInTrial,
               Body&& body) {
    flag = 0;
    if (c.State().CurMeasuCode != code) return;
    try {
        body();
    } catch (const std::exception& e) {
        FailureExit(c, flag, quietInTrial, &e);
    }
}

} // namespace commands::steps
