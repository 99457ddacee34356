/*
 * Holds the steps that element finishes share: keeping the work system, pushing the result record,
 * choosing the side for the probe radius and reporting failures. Numeric faults and an approach
 * point level with the touches leave as exceptions, which a finish catches and hands to the
 * failure steps near the end. Those steps set the flag, beep and choose the message. AutoRecogOn
 * at -1 marks a recognition trial, in which several of them stay quiet or accept a doubtful case.
 */
#include "commands/GroupSteps.h"

#include <cmath>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Transforms.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

namespace commands::steps {
namespace b = platform::basic;
using measuring::CommandCycle;

bool FinishOwnsTheCounts(CommandCycle& c) {
    if (!c.FinishRunning()) return false;
    c.Counters().prompt.Beep();
    return true;
}

// Reads digits from the very start of the text: "12AB" gives 12, while "AB" and "-5" give -1. As
// -1 exceeds no limit, ApplyStoredSetting never refuses a setting without a count.
double LeadingCount(const std::string& text) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return n == 0 ? -1 : b::ValChecked(text.substr(0, n)).value_or(-1);
}

void ApplyStoredSetting(CommandCycle& c, const std::string& key, int16_t most, bool refuseCount) {
    auto& ks = c.Kernel();
    const std::string stored = kernel::StoredMeasuSetting(key, c.Counters().iniFile);
    const double count = LeadingCount(stored);
    std::string setting = stored;
    // The count must exceed both the points already taken and the limit. With 12 points taken and
    // a limit of 50, 60 is refused, while 40 and 500 pass.
    if (refuseCount && count > ks.MeasuPtCount && count != 500 && count > most) {
        c.ShowMessage(372, platform::vbCritical);
        // Only the count is dropped and the rest is still parsed: "60AB" becomes "AB". For digits
        // alone the search gives npos, which erases the whole string.
        setting.erase(0, setting.find_first_not_of("0123456789"));
    }
    kernel::ParseMeasuSetting(ks, c.State().Panel, setting, &c);
}

// Throws instead of returning, so the caller needs a handler around it, as the line finish has.
void Check(bool ok, const char* what) {
    if (!ok) throw kernel::FloatError(what);
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Returns the distance and sets the direction from a to b: (0,0,0) to (3,4,0) gives 5 and (0.6,
// 0.8, 0). Coinciding points throw before L, M and N are written.
double UnitDirection(const kernel::ElemRecord& a, const kernel::ElemRecord& b, float& L, float& M,
                     float& N) {
    const double dx = static_cast<double>(b.V1) - a.V1;
    const double dy = static_cast<double>(b.V2) - a.V2;
    const double dz = static_cast<double>(b.V3) - a.V3;
    const double s = std::sqrt(dx * dx + dy * dy + dz * dz);
    Check(s != 0, "Division by zero");
    L = static_cast<float>(dx / s), M = static_cast<float>(dy / s), N = static_cast<float>(dz / s);
    return s;
}

// The order is origin, Z direction, X direction; PutWorkSystem reads by the same indexes, so
// change both together.
WorkSystem SaveWorkSystem(const kernel::KernelState& ks) {
    return {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM,
            ks.WcsZN,   ks.WcsXL,   ks.WcsXM,   ks.WcsXN};
}

void PutWorkSystem(kernel::KernelState& ks, const WorkSystem& w) {
    ks.WcsOrgX = w[0], ks.WcsOrgY = w[1], ks.WcsOrgZ = w[2];
    ks.WcsZL = w[3], ks.WcsZM = w[4], ks.WcsZN = w[5];
    ks.WcsXL = w[6], ks.WcsXM = w[7], ks.WcsXN = w[8];
}

// The reference is to slot 1 itself, so fill the record before anything else is pushed.
kernel::ElemRecord& PushNew(CommandCycle& c) {
    kernel::PushElemStack(c.Kernel());
    kernel::ElemRecord& rec = c.Kernel().ElemStack[1];
    c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    rec.RingNo = c.State().MeasuRingNo;
    return rec;
}

// Between the nearest and farthest touch, or within kOnTouches of either, there is no side to
// tell.
ApproachSide SideOfTouches(const TouchBand& touches, double approachDistance) {
    if (approachDistance > touches.farthest + kOnTouches) return ApproachSide::Outside;
    if (approachDistance < touches.nearest - kOnTouches) return ApproachSide::Inside;
    return ApproachSide::NoSide;
}

bool ApproachInside(CommandCycle& c, const TouchBand& touches, double approachDistance) {
    const ApproachSide side = SideOfTouches(touches, approachDistance);
    if (side != ApproachSide::NoSide) return side == ApproachSide::Inside;
    // A trial cannot ask for another point, so an undecided side counts as inside.
    if (c.Kernel().AutoRecogOn == -1) return true;
    // Refused, the touch is used up; a cycle that waits for another approach
    // point marks it again.
    c.Counters().cs.ProbeTouched = false;
    throw ApproachOnTouches();
}

void MoveAcrossAwayFromApproach(CommandCycle& c, PlanePoint& at, double alpha, double beta,
                                const std::vector<PlanePoint>& touches, PlanePoint approach,
                                double r) {
    // The unit normal on the left of the direction.
    double h = std::hypot(alpha, beta);
    // The negated test also catches NaN; the direction then becomes (1, 0) and its normal (0, 1).
    if (!(h > 0)) alpha = 1, beta = 0, h = 1;
    const double na = -beta / h, nb = alpha / h;
    const auto across = [&](PlanePoint p) { return (p.a - at.a) * na + (p.b - at.b) * nb; };
    TouchBand band;
    for (const PlanePoint& t : touches)
        band.Add(across(t));
    // Without touches the line itself, at distance 0, is the band.
    if (touches.empty()) band.Add(0);
    // Right of the touches ("inside" of the one rule), the surface lies on
    // their left; left of them, on their right.
    const double side = ApproachInside(c, band, across(approach)) ? 1 : -1;
    // All distances are measured by now, which matters because across reads at by reference. For
    // direction (1, 0) through (0, 0), touches on the line, approach at (0, 5) and r = 1, side is
    // -1 and the point moves to (0, -1).
    at.a += side * r * na;
    at.b += side * r * nb;
}

bool FittedOrTold(CommandCycle& c, bool fitted) {
    if (fitted) return true;
    c.Counters().prompt.Beep();
    if (c.Kernel().AutoRecogOn != -1) c.Counters().prompt.MsgBox(c.Msg(372), platform::vbCritical);
    return false;
}

// True means the fault was an approach on the touches, even if no message appeared because the
// touches are kept for another approach. A null why gives false.
bool ToldInOwnWords(CommandCycle& c, const std::exception* why) {
    if (!dynamic_cast<const ApproachOnTouches*>(why)) return false;
    if (!c.KeepTouchesForAnotherApproach())
        c.Counters().prompt.MsgBox(why->what(), platform::vbInformation, c.Counters().appTitle);
    return true;
}

void FailureExit(CommandCycle& c, int16_t& flag, bool quietInTrial, const std::exception* why) {
    flag = -1;
    c.Counters().prompt.Beep();
    // Leaves before ToldInOwnWords, so a quiet trial never asks to keep the touches; the flag is
    // already set.
    if (quietInTrial && c.Kernel().AutoRecogOn == -1) return;
    if (!ToldInOwnWords(c, why))
        c.Counters().prompt.MsgBox(c.Msg(372), platform::vbInformation, c.Counters().appTitle);
}

} // namespace commands::steps
