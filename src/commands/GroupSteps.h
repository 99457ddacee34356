#pragma once
// Steps the command groups share: arming a command from its stored setting,
// and the frame of an element finish (its own code current, the new record
// on the element stack, the failure exit).
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"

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

// The probe stood inside its touches (a bore, the tip adds to the size)
// when the approach point lies nearer their centre or axis than the nearest
// touch, outside (a boss) when further than the farthest. One on the
// touches, within kOnTouches of them (a probe lifted straight off its last
// touch stands there), tells no side: the finish is refused with words
// saying so (ApproachOnTouches), but for a recognition trial, which counts
// it inside and goes on.
constexpr double kOnTouches = 0.05; // mm
class ApproachOnTouches : public kernel::FloatError {
public:
    ApproachOnTouches()
        : FloatError("The approach point lies on the touched surface, so it does not tell which "
                     "side the probe came from. Measure again, and take the approach point away "
                     "from the surface on the side the probe came from.") {}
};
bool ApproachInside(measuring::CommandCycle& c, double nearTouch, double farTouch,
                    double approachDistance);

// A failure that carries its own words for the operator (an approach point
// on the touches): shows them alone and gives true; else false.
bool ToldInOwnWords(measuring::CommandCycle& c, const std::exception* why);

// The common failure exit: flag -1, beep and message 372 (an approach point
// on the touches: its own words alone); silent in a recognition trial when
// `quietInTrial`.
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
