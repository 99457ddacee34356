#include "counters/internal/SerialTriggers.h"

#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "platform/basic/Basic.h"

#include <cmath>
#include <optional>

namespace counters::internal {

namespace {

bool Begins(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}

// The box's raw position in `mode`, in work coordinates when the taught
// positions are; nothing when the reading failed.
std::optional<Position> TaughtPosition(CounterContext& ctx, CncTickLink& cnc, ReadMode mode) {
    const Reading r = ReadPosition(ctx, Position{}, mode, true);
    if (r.failed) return std::nullopt;
    Position p = r.at;
    if (cnc.ToolRecInWCS()) cnc.StageToWork(p.x, p.y, p.z);
    return p;
}

// The touch into the taught list; false when the box has not yet reported
// where it backed off to (the touch is handled again at the next tick) or
// its position could not be read (nothing is taught: a failed reading takes
// no point).
bool TeachTouch(CounterContext& ctx, CncTickLink& cnc) {
    const std::optional<Position> latched = TaughtPosition(ctx, cnc, ReadMode::Latched);
    if (!latched) return false;
    const Position touch = *latched;
    HoldTickPosition(ctx.cs, touch);
    const float px = touch.x, py = touch.y, pz = touch.z;
    std::string& g03 = cnc.WCNCG03();
    if (g03 == "G03") {
        const std::vector<std::string> held = cnc.HeldLines();
        if (!held.empty()) {
            std::string line = held.back() + " ";
            FormatPosText(line, "0000.000", px, py, pz);
            cnc.ReplaceLastHeld(line);
        }
        g03.clear();
        return true;
    }
    if (!cnc.Return_flag()) {
        cnc.LATFflag() = true;
        cnc.ReadAxis();
        return false;
    }
    const std::optional<Position> retreat = TaughtPosition(ctx, cnc, ReadMode::Retreat);
    if (!retreat) return false;
    const Position back = *retreat;
    const std::vector<std::string> held = cnc.HeldLines();
    if (!held.empty() && Begins(held.back(), "G03") && platform::basic::Len(held.back()) < 73)
        cnc.RemoveLastHeld();
    std::string t1 = " ";
    FormatPosText(t1, "0000.000", px, py, pz);
    double d[3] = {double(back.x) - px, double(back.y) - py, double(back.z) - pz};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A return position on the touch itself gives no direction: the
    // approach point is the touch.
    const double k = len > 0 ? cnc.ReturnDist() / len : 0;
    std::string line = "G03 ";
    FormatPosText(line, "0000.000", static_cast<float>(px + d[0] * k),
                  static_cast<float>(py + d[1] * k), static_cast<float>(pz + d[2] * k));
    cnc.AppendHeld(line + t1);
    return true;
}

} // namespace

TickExit CncTrigger(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    CncTickLink* cnc = ctx.Neighbours().Cnc();
    if (!cnc) return TickExit::Tail;
    cnc->R_STAT();
    const bool trigger = link.RemainingPoints() > 0 && link.WaitingForPoints() && cnc->LATFflag();
    auto touched = [&] {
        cnc->LATFflag() = false;
        cs.LastTouchTime = static_cast<float>(ctx.Clock());
        ctx.prompt.Beep();
        cs.ProbeTouched = true;
    };
    if (cnc->Replaying()) {
        if (trigger) {
            touched();
            StoreTriggerPoint(ctx, link, ReadTickPosition(ctx, ReadMode::Latched));
            --cnc->TouchPts();
        }
        cnc->ReadAxis();
        return TickExit::Tail;
    }
    if (trigger) {
        touched();
        if (cnc->Teaching() && !TeachTouch(ctx, *cnc)) return TickExit::End;
        StoreTriggerPoint(ctx, link, ReadTickPosition(ctx, ReadMode::Latched));
    }
    cnc->Return_flag() = false;
    cnc->ReadAxis();
    return TickExit::Tail;
}

} // namespace counters::internal
