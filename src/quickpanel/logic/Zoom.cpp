#include "quickpanel/logic/Zoom.h"

#include <cmath>
#include <cstdio>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "quickpanel/logic/MoveCommands.h"

namespace quickpanel {

namespace b = platform::basic;

namespace {

constexpr double kFixed[] = {920, 710, 500, 340, 165, 0, -100};
// A W position is a count of the controller's 32-bit axis.
constexpr b::NumberRange kCountRange{-2147483648.0, 2147483647.0};

std::string NumberText(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.10g", v + 0.0);
    return buf;
}

bool NamesButton(int16_t no) {
    return no != kZoomSlider && no != kZoomHomed && no != kZoomHome;
}

// Waits until `done` holds; false when the operator stops or the time is up
// (`timedOut` then says which).
template <class Done>
bool WaitFor(ZoomPort& port, const ZoomSettings& s, Done done, bool& timedOut) {
    const double start = port.Now();
    timedOut = false;
    while (!done()) {
        if (port.Aborted()) return false;
        if (port.Now() - start > s.waitSeconds) {
            timedOut = true;
            return false;
        }
        port.Idle();
    }
    return true;
}

// The axes back to their program and speeds, the zoom page usable again.
void Rest(ZoomPort& port, const ZoomSettings& s) {
    port.SetFramesEnabled(true);
    port.SetManualMoveState(0);
    port.Send("ST");
    port.Send("XQ#BBB");
    port.Send("SP" + WholeText(s.speeds[0]) + "," + WholeText(s.speeds[1]) + "," +
              WholeText(s.speeds[2]) + "," + WholeText(s.speeds[3]));
}

void Closing(ZoomPort& port, const ZoomSettings& s) {
    Rest(port, s);
    if (s.replaying)
        for (const char* c : {"ST", "XQ#BBB;ST", "XQ#AAA"})
            port.Send(c);
}

// The W axis driven onto its home switch; false (told, closed) when it
// never arrives.
bool Home(ZoomPort& port, const ZoomSettings& s, int speed, ZoomOutcome& failed) {
    port.Send("ST;JG,,," + WholeText(double(s.homeDirectionW) * speed));
    port.Send("BGW");
    bool timedOut = false;
    if (WaitFor(
            port, s, [&] { return port.HomeOrLimit(); }, timedOut))
        return true;
    port.Send("STW");
    if (timedOut) port.Inform(kMsgZoomHomeTimeOut);
    failed = timedOut ? ZoomOutcome::TimedOut : ZoomOutcome::Aborted;
    return false;
}

// The latched W position, by the reply rule (kept when unusable).
void AskLatch(ZoomPort& port, double& latch) {
    const std::string reply = port.Ask("WLR=?");
    const size_t cr = reply.find('\r');
    if (cr == std::string::npos || cr < 1) return;
    // A reply without a digit, or with a count no axis has, is dropped.
    const std::string text = reply.substr(0, cr);
    if (text.find_first_of("0123456789") == std::string::npos) return;
    if (const auto v = b::ValChecked(text, kCountRange)) latch = *v;
}

} // namespace

std::optional<double> ZoomTarget(int index, const std::array<std::string, 5>& zoomPos,
                                 int sliderValue) {
    // A stored position that is no count of the axis is no position.
    if (index >= 0 && index <= 6) return kFixed[index];
    if (index >= 10 && index <= 14)
        return b::ValChecked(zoomPos[static_cast<size_t>(index - 10)], kCountRange);
    if (index == kZoomSlider) {
        const auto top = b::ValChecked(zoomPos[4], kCountRange);
        if (!top) return std::nullopt;
        return *top / 100 * sliderValue;
    }
    if (index == kZoomHome) return 0.0;
    return std::nullopt;
}

std::string ZoomLine(int index) {
    if (index < 0) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "G05 %03d", index % 1000);
    return buf;
}

int ZoomLineIndex(const std::string& line) {
    if (line.size() <= 4) return 0;
    // Three characters hold at most "999"; "9E9" is no button and asks for
    // no position.
    const auto v = b::ValChecked(line.substr(4, 3), {-99, 999});
    return v ? static_cast<int>(*v) : -1;
}

ZoomOutcome RequestZoom(ZoomPort& port, const ZoomSettings& s, ZoomState& z, int index) {
    if (s.autoZoom >= 10) {
        if (s.autoZoom != 10) return ZoomOutcome::Nothing;
        // A lens outside the changer's five is not asked for.
        const int n = index >= 10 && index <= 14 ? index - 9 : index;
        if (n < 1 || n > 5) {
            port.Inform(kMsgZoomNoPosition);
            return ZoomOutcome::NoPosition;
        }
        port.SetMeasuringTimer(false);
        const int now = port.LensNow();
        if (s.teaching) z.ZoomRepStep = ZoomLine(index);
        if (now != n) port.SelectLens(n);
        port.SetMeasuringTimer(true);
        return ZoomOutcome::Lens;
    }
    // No zoom fitted, or a motor zoom without the controller to drive it.
    if (s.autoZoom == 0 || !s.controller) return ZoomOutcome::Nothing;
    port.Send("SHW");
    if (NamesButton(z.PreZoomNo))
        for (int i = 10; i <= 14; ++i)
            port.MarkButton(i, false);
    port.SetFramesEnabled(false);
    if (s.teaching) z.ZoomRepStep = ZoomLine(index);
    std::optional<double> target = ZoomTarget(index, z.ZoomPos, z.sliderValue);
    // The lens-table zoom has its positions at 10..14 only: another button
    // index would select no lens table.
    if (s.autoZoom == 2 && !(index >= 10 && index <= 14) && index != kZoomSlider &&
        index != kZoomHome)
        target.reset();
    if (!target || !std::isfinite(*target)) {
        port.Inform(kMsgZoomNoPosition);
        port.SetFramesEnabled(true);
        return ZoomOutcome::NoPosition;
    }
    const float t = static_cast<float>(*target);
    // After a failed move the W position is not known (empty): the zoom
    // moves again even to the position it was asked for before.
    if (s.replaying && !z.PreZoomStep.empty() &&
        t - b::ValOrFloat(z.PreZoomStep, std::nanf(""), kCountRange) == 0.0f) {
        port.SetFramesEnabled(true);
        return ZoomOutcome::AlreadyThere;
    }
    ZoomOutcome failed = ZoomOutcome::Nothing;
    if (s.autoZoom == 1) {
        port.ClearAbort();
        if (!Home(port, s, 400, failed)) {
            z.PreZoomStep.clear();
            Closing(port, s);
            return failed;
        }
        port.Send("STW;AMW;WT200");
        z.PreZoomNo = kZoomHome;
        const double settled = port.Now();
        while (port.Now() - settled <= 0.2)
            port.Idle();
        if (t == 0.0f) {
            Rest(port, s);
            return ZoomOutcome::Homed;
        }
        ZoomOutcome out = ZoomOutcome::Moved;
        if (port.MoveZoomAxis(t)) {
            port.Send("MC;ST;WLR=_LRW");
            double latch = 0;
            AskLatch(port, latch);
            if (latch == 0) {
                port.Send("JG,,," + WholeText(s.speeds[3]));
                port.Send("BGW");
                bool timedOut = false;
                const bool latched = WaitFor(
                    port, s,
                    [&] {
                        port.Send("WLR=_LRW");
                        AskLatch(port, latch);
                        return latch != 0;
                    },
                    timedOut);
                port.Send("ST");
                if (!latched) {
                    z.PreZoomStep.clear();
                    if (timedOut) port.Inform(kMsgZoomLatchTimeOut);
                    Closing(port, s);
                    return timedOut ? ZoomOutcome::TimedOut : ZoomOutcome::Aborted;
                }
            }
            z.PreZoomNo = static_cast<int16_t>(index);
            z.PreZoomStep = NumberText(*target);
            if (NamesButton(z.PreZoomNo)) port.MarkButton(index, true);
        } else {
            z.PreZoomNo = kZoomHome;
            z.PreZoomStep.clear();
            port.Inform(kMsgZoomAborted);
            out = ZoomOutcome::Aborted;
        }
        Closing(port, s);
        return out;
    }
    if (s.autoZoom == 2) {
        port.SetHomeSpeedW();
        port.SetMeasuringTimer(false);
        if (!Home(port, s, 20000, failed)) {
            z.PreZoomStep.clear();
            port.SetMeasuringTimer(true);
            Closing(port, s);
            return failed;
        }
        port.Send("STW;AM");
        z.PreZoomStep = "0";
        port.ClearAbort();
        z.PreZoomNo = kZoomHomed;
        if (t == 0.0f) {
            port.SetFramesEnabled(true);
            port.SetManualMoveState(0);
            port.Send("ST");
            port.Send("XQ#BBB");
            port.SetMeasuringTimer(true);
            return ZoomOutcome::Homed;
        }
        port.Send("SP,,,20000");
        ZoomOutcome out = ZoomOutcome::Moved;
        if (port.MoveZoomAxis(t)) {
            z.PreZoomNo = static_cast<int16_t>(index);
            z.PreZoomStep = NumberText(*target);
            if (NamesButton(z.PreZoomNo)) port.MarkButton(index, true);
            if (index >= 10 && index <= 14) port.SelectScale(index - 9);
        } else {
            z.PreZoomStep.clear();
            out = ZoomOutcome::Aborted;
        }
        port.SetMeasuringTimer(true);
        Closing(port, s);
        return out;
    }
    Closing(port, s);
    return ZoomOutcome::Nothing;
}

} // namespace quickpanel
