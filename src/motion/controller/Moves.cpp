/*
 * Drives the stage to a target and waits until it is there, through the Galil controller or, for
 * plain XY and Z moves, the serial box. A typical move clears MotionAbort, reads the position,
 * brings it and the target to the controller's terms, starts a controller program and polls its
 * done flags. Stepper moves send absolute targets, correction moves send the remaining errors, and
 * MotorType 2 picks the latter. ControllerTouchStep handles a probe contact and ends a waiting
 * move through MotionAbort or, in probing moves, G03return.
 */
#include "motion/controller/Moves.h"

#include <algorithm>
#include <cmath>

#include "counters/PositionReader.h"
#include "motion/controller/Coordinates.h"
#include "motion/serialbox/BoxFrames.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace motion {
namespace b = platform::basic;
namespace {

void Pause(MotionContext& mc, double seconds, bool events) {
    WaitSeconds(mc, seconds, events);
}

bool PastBound(MotionContext& mc, double start) {
    return WaitPastBound(mc, start);
}

bool Aborted(const MotionContext& mc) {
    return mc.ms.MotionAbort == -1;
}

// Current position (reading form) and target by CompType, both in the form
// the controller's counts follow.
void Convert(MotionContext& mc, float& cx, float& cy, float& cz, float& tx, float& ty, float& tz,
             bool scaleTarget = true) {
    const counters::CounterState& cs = mc.cc.cs;
    // For '1' the position is brought to the target's form: a reading of 10 with Xoffset -2
    // becomes -5, and a factor of 0 leaves it. For '2' to '4' both go through TargetToCounts, the
    // target after scaling by the factor's size alone. Other types change nothing.
    switch (cs.CompType) {
    case '1':
        // Back to the controller's counts: the factor's size and its sign,
        // as the target got them from PosToCounts.
        if (cs.Xoffset != 0) cx /= cs.Xoffset;
        if (cs.Yoffset != 0) cy /= cs.Yoffset;
        if (cs.Zoffset != 0) cz /= cs.Zoffset;
        break;
    case '2':
    case '3':
    case '4':
        if (scaleTarget) {
            tx *= std::fabs(cs.Xoffset);
            ty *= std::fabs(cs.Yoffset);
            tz *= std::fabs(cs.Zoffset);
        }
        TargetToCounts(mc.cc, cx, cy, cz);
        TargetToCounts(mc.cc, tx, ty, tz);
        break;
    default:
        break;
    }
}

// Each target goes out in thousandths over the axis's XMagEC, YMagEC or ZMagEC: x 12.5 with XMagEC
// 0.5 gives 25000.
std::string TargetText(const MotionState& ms, float x, float y, float z) {
    return "M1=" + CmdInt(static_cast<float>(x * 1000.0f / ms.XMagEC)) +
           ";M2=" + CmdInt(static_cast<float>(y * 1000.0f / ms.YMagEC)) +
           ";M3=" + CmdInt(static_cast<float>(z * 1000.0f / ms.ZMagEC));
}

std::string ErrorText(float ex, float ey, float ez) {
    return "ERROR=" + CmdInt(static_cast<float>(ex * 1000.0f)) +
           ";ERROR2=" + CmdInt(static_cast<float>(ey * 1000.0f)) +
           ";ERROR3=" + CmdInt(static_cast<float>(ez * 1000.0f));
}

void Closing(MotionContext& mc) {
    mc.host.SetTimers(true);
    mc.host.SetRepeatAutoStep(-1);
    SendGalilCmd(mc, "ST");
    SendGalilCmd(mc, "XQ#BBB");
}

// An abort left from an earlier move would end the new wait on its first pass, so it is cleared
// here. The timers are off on return, and the caller has to switch them on again.
void StartOfMove(MotionContext& mc, float& cx, float& cy, float& cz) {
    mc.host.SetTimers(false);
    mc.ms.MotionAbort = 0;
    mc.cc.cs.MotionBoxGoToOK = 0;
    counters::GetScalePosi(mc.cc, cx, cy, cz, 0, 0);
}

// Polls `flag` until it reads 1, MotionAbort or the bound; `probing` also ends
// on G03return -1 (touch mode 2). Each pass runs the main loop's tick and the
// stop check. A wait for a move that was never commanded (the stage already
// stood there) ends after one pass whatever the flag reads: nothing will set
// it, and a flag left at 0 by an earlier stop would hold the wait to its bound.
void WaitFlag(MotionContext& mc, const char* flag, bool probing, bool commanded) {
    double value = 0;
    const double start = mc.host.Monotonic();
    for (;;) {
        QueryVariable(mc, flag, value);
        mc.host.MainLoopTick();
        CheckMotionStop(mc);
        // Tested before the abort: ControllerTouchStep stops the axes before it sets -1, so a
        // touch leaves without another ST.
        if (probing && mc.ms.G03return == -1) break;
        if (Aborted(mc) || PastBound(mc, start)) {
            SendGalilCmd(mc, "ST");
            break;
        }
        if (value == 1 || !commanded) break;
        mc.host.ProcessEvents();
    }
}

// The axis with the longer geared way gets DMC_SPEED and the other a share, so both arrive
// together: ways of 50 and 10 at DMC_SPEED 400 give t = 0.125 and speeds 400 and 80.
void SpeedsOfTravel(const MotionState& ms, float dx, float dy, int32_t& spx, int32_t& spy) {
    const float gx = dx / ms.GearRatioX, gy = dy / ms.GearRatioY;
    const float m = gy > gx ? gy : gx;
    const double t = static_cast<double>(m) / ms.DMC_SPEED;
    auto speed = [&](float g) -> int32_t {
        const double s = std::floor(g / t);
        // Two zero ways make g / t NaN, which is caught here before the cast to integer. An axis
        // with no way beside a moving one gets 100 instead of 0.
        if (!std::isfinite(s) || s > 2147483647.0) return ms.DMC_SPEED;
        return s <= 0 ? 100 : static_cast<int32_t>(s);
    };
    spx = speed(gx), spy = speed(gy);
}

} // namespace

// Digits alone are accepted, so "1200" passes while "12.5", "-3" and "0" do not; speed keeps its
// old value on failure. Ten characters are enough for the largest 32-bit value, and the double
// holds them exactly.
bool ParseSpeed(const std::string& text, int32_t& speed) {
    const std::string t = b::Trim(text);
    if (t.empty() || t.size() > 10) return false;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const double v = std::strtod(t.c_str(), nullptr);
    if (v < 1 || v > 2147483647.0) return false;
    speed = static_cast<int32_t>(v);
    return true;
}

void MoveXY(MotionContext& mc, float x, float y, int16_t& waitAfter) {
    MotionState& ms = mc.ms;
    ms.GalilReply.assign(256, ' ');
    ms.GalilReplyLen = 256;
    if (mc.cc.cs.GalilDMC == 1) {
        float cx = 0, cy = 0, cz = 0;
        StartOfMove(mc, cx, cy, cz);
        float tz = 0;
        // x and y are converted in place, so what is sent below is in the controller's terms. tz
        // fills the third place and is not used afterwards.
        Convert(mc, cx, cy, cz, x, y, tz);
        const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        const bool commanded = std::sqrt(dx * dx + dy * dy) > 0.002f;
        if (commanded) {
            int32_t spx = 0, spy = 0;
            SpeedsOfTravel(ms, dx, dy, spx, spy);
            ms.MotionBusy = -1;
            SendGalilCmd(mc, "SP" + CmdInt(spx) + "," + CmdInt(spy));
            SendGalilCmd(mc, "ST");
            // _TPZ is the controller's own present Z, which leaves Z no way to go.
            SendGalilCmd(mc, "M1=" + CmdInt(static_cast<float>(x * 1000.0f / ms.XMagEC)) + ";M2=" +
                                 CmdInt(static_cast<float>(y * 1000.0f / ms.YMagEC)) + ";M3=_TPZ");
            SendGalilCmd(mc, "XQ#AAA");
        }
        Pause(mc, 0.03, false);
        double fx = 0, fy = 0;
        const double start = mc.host.Monotonic();
        // One pass runs even when nothing was commanded. Both flags must read 1 in the same pass;
        // on an abort the ST comes from Closing.
        do {
            mc.host.ProcessEvents();
            QueryVariable(mc, "GOTOXOK", fx);
            QueryVariable(mc, "GOTOYOK", fy);
            mc.host.MainLoopTick();
            CheckMotionStop(mc);
        } while (commanded && !(Aborted(mc) || (fx == 1 && fy == 1) || PastBound(mc, start)));
        ms.MotionBusy = 0;
    } else if (mc.cc.cs.LinearCard == "O") {
        BoxMoveXY(mc, x, y, waitAfter);
    }
    Closing(mc);
}

// Unlike MoveXY this compares no distances: with the controller the move is commanded even when Z
// already stands at z, so the wait depends on the flag.
void MoveZ(MotionContext& mc, float z, float& settle) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC == 1) {
        mc.host.SetTimers(false);
        ms.MotionAbort = 0;
        mc.cc.cs.MotionBoxGoToOK = 0;
        const float spz = static_cast<float>(ms.DMC_SPEED) / ms.GearRatioZ;
        float a = 0, bb = 0, zz = z;
        TargetToCounts(mc.cc, a, bb, zz);
        ms.MotionBusy = -1;
        SendGalilCmd(mc, "SP,," + CmdNumber(spz));
        SendGalilCmd(mc, "ST;WT100");
        SendGalilCmd(mc,
                     "M1=_TPX;M2=_TPY;M3=" + CmdInt(static_cast<float>(zz * 1000.0f / ms.ZMagEC)));
        SendGalilCmd(mc, "XQ#AAA");
        Pause(mc, 0.03, true);
        double fz = 0;
        const double start = mc.host.Monotonic();
        do {
            mc.host.ProcessEvents();
            QueryVariable(mc, "GOTOZOK", fz);
            mc.host.MainLoopTick();
            CheckMotionStop(mc);
        } while (!(Aborted(mc) || fz == 1 || PastBound(mc, start)));
        ms.MotionBusy = 0;
    } else if (mc.cc.cs.LinearCard == "O") {
        BoxMoveZ(mc, z, settle);
    }
    Closing(mc);
}

// False means the wait was cut short by an abort or the bound. Without the controller the move is
// skipped, Closing runs and the result is true.
bool MoveZoomAxis(MotionContext& mc, float w) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC == 1) {
        ms.MotionAbort = 0;
        mc.cc.cs.MotionBoxGoToOK = 0;
        mc.host.SetTimers(false);
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "M4=" + CmdInt(w));
        SendGalilCmd(mc, "XQ#WW");
        ms.MotionBusy = -1;
        Pause(mc, 0.1, false);
        double fw = 0;
        const double start = mc.host.Monotonic();
        while (fw != 1) {
            QueryVariable(mc, "GOTOWOK", fw);
            mc.host.MainLoopTick();
            mc.host.JoystickTick();
            if (Aborted(mc) || PastBound(mc, start)) {
                // An aborted zoom move still closes: busy cleared, timers back.
                SendGalilCmd(mc, "ST");
                ms.MotionBusy = 0;
                Closing(mc);
                return false;
            }
        }
        ms.MotionBusy = 0;
    }
    Closing(mc);
    return true;
}

void WaitForHome(MotionContext& mc) {
    if (mc.cc.cs.GalilDMC != 1) return;
    bool fx = false, fy = false, fz = false;
    const double start = mc.host.Monotonic();
    // MotionAbort is not cleared here, so an abort already standing at entry ends the wait at
    // once.
    while (!(Aborted(mc) || (fx && fy && fz))) {
        double v = 0;
        auto poll = [&](const char* name, bool& flag) {
            v = flag ? 1 : 0;
            SendGalilCmd(mc, std::string(name) + "=?");
            double r = 0;
            // A failed query or an unreadable reply keeps the flag as it was. Any non-zero value
            // counts as found, whereas the done flags of a move must read exactly 1.
            if (mc.ms.GalilRC == 0 && ReplyValue(mc.ms.GalilReply, r)) flag = r != 0;
        };
        poll("INDEXX", fx);
        poll("INDEXY", fy);
        poll("INDEXZ", fz);
        // The operator's stop reaches this wait too.
        mc.host.ProcessEvents();
        if (PastBound(mc, start)) break;
    }
}

// ---- correction moves (servo) ------------------------------------------------

namespace {

struct Errors {
    float ex = 0, ey = 0, ez = 0;
    float Length() const { return std::sqrt(ex * ex + ey * ey + ez * ez); }
};

// Works on a fresh position. The targets are copies, so the caller's values stay unconverted, and
// an axis that is not asked for reports an error of 0 whatever its target.
Errors ErrorsTo(MotionContext& mc, float tx, float ty, float tz, bool useZ, bool useXY) {
    float cx = 0, cy = 0, cz = 0;
    counters::GetScalePosi(mc.cc, cx, cy, cz, 0, 0);
    Convert(mc, cx, cy, cz, tx, ty, tz);
    Errors e;
    if (useXY) e.ex = tx - cx, e.ey = ty - cy;
    if (useZ) e.ez = tz - cz;
    return e;
}

// Two reads at least 0.01 s apart decide: a shift of 0.004 starts another round, 0.002 counts as
// standing still. The main loop's tick keeps running in between.
void Settle(MotionContext& mc) {
    for (;;) {
        float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
        counters::GetScalePosi(mc.cc, x1, y1, z1, 0, 0);
        const double t0 = mc.host.Monotonic();
        while (mc.host.Monotonic() - t0 <= 0.01)
            mc.host.MainLoopTick();
        counters::GetScalePosi(mc.cc, x2, y2, z2, 0, 0);
        const float d =
            std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
        if (d < 0.003f || Aborted(mc)) return;
    }
}

// The end of a probing move that had no touch: 1482, the run ended.
void ProbingEnd(MotionContext& mc, int16_t touchMode, int16_t noTouchMessage, bool endRun) {
    // A plain or stopped move just resets the repeat step. Past this point G03return 0 means that
    // no touch was reported, and endRun decides whether the repeat run ends with it.
    if (touchMode == kPlainMove || Aborted(mc)) {
        mc.host.SetRepeatAutoStep(-1);
        return;
    }
    if (touchMode == kProbingMove && mc.ms.G03return == 0) {
        mc.host.Inform(noTouchMessage);
        if (endRun) {
            SendGalilCmd(mc, "ST;XQ#BBB");
            mc.host.EndRepeatRun();
        }
    }
    if (endRun) {
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "XQ#BBB");
    }
}

} // namespace

namespace {

// A correction at the vector speed: the errors of X and Y to the target go
// to the controller's correction routine, then the wait for its arrival
// flag. Without a controller only the timers run on.
void CorrectOnController(MotionContext& mc, float x, float y) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC != 1) {
        mc.host.SetTimers(true);
        mc.host.SetRepeatAutoStep(-1);
        return;
    }
    SendGalilCmd(mc, "VS" + CmdInt(ms.VectorSP));
    SendGalilCmd(mc, "ST");
    mc.host.SetTimers(false);
    ms.MotionAbort = 0;
    mc.cc.cs.MotionBoxGoToOK = 0;
    // Z is masked out, so its 0 is no target; X and Y alone decide whether a correction is due.
    const Errors e = ErrorsTo(mc, x, y, 0, false, true);
    const bool commanded = e.Length() > 0.01f;
    if (commanded) {
        ms.MotionBusy = -1;
        SendGalilCmd(mc, "ST;AMXYZ;XQ#CORRECT");
        SendGalilCmd(mc, ErrorText(e.ex, e.ey, 0) + ";WT50");
    }
    Pause(mc, 0.01, true);
    WaitFlag(mc, "GOTOXOK", false, commanded);
    ms.MotionBusy = 0;
    mc.host.SetTimers(true);
    mc.host.SetRepeatAutoStep(-1);
}

} // namespace

void MoveXYZCorrected(MotionContext& mc, float x, float y) {
    CorrectOnController(mc, x, y);
}

namespace {

// A corrected move at vector speed `speed`: the errors to the target go to
// the controller's correction routine, then the wait for its arrival flag.
void CorrectedMoveAt(MotionContext& mc, float x, float y, float z, int32_t speed, int16_t touchMode,
                     double pause, bool settle, int16_t noTouchMessage, bool endRun) {
    MotionState& ms = mc.ms;
    SendGalilCmd(mc, "VS" + CmdInt(speed));
    mc.host.SetTimers(false);
    ms.MotionAbort = 0;
    mc.cc.cs.MotionBoxGoToOK = 0;
    const Errors e = ErrorsTo(mc, x, y, z, true, true);
    const bool commanded = e.Length() > 0.01f;
    if (commanded) {
        ms.MotionBusy = -1;
        SendGalilCmd(mc, "ST;XQ#AAA");
        SendGalilCmd(mc, ErrorText(e.ex, e.ey, e.ez));
    }
    Pause(mc, pause, false);
    WaitFlag(mc, "GOTOXOK", touchMode == kProbingMove, commanded);
    // MotionBusy stays set while the stage settles, so a touch in that time counts as one during a
    // move and not as one while jogging.
    if (settle) Settle(mc);
    ms.MotionBusy = 0;
    mc.host.SetTimers(true);
    ProbingEnd(mc, touchMode, noTouchMessage, endRun);
}

} // namespace

void MoveXYZCorrectedVS(MotionContext& mc, float x, float y, float z, int32_t speed,
                        int16_t touchMode) {
    if (mc.cc.cs.GalilDMC != 1) {
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "XQ#BBB");
        return;
    }
    CorrectedMoveAt(mc, x, y, z, speed, touchMode, 0.05, true, 1482, true);
}

void MoveXYZCorrectedReturn(MotionContext& mc, float x, float y, float z, int16_t touchMode) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC != 1) return;
    int32_t speed = 0;
    if (!ParseSpeed(ms.ReturnSpeedText, speed)) {
        // A return speed that is not a whole number in range commands nothing.
        mc.host.Inform(1469);
        return;
    }
    // ControllerTouchStep uses this move as its retract, so it skips the settling, reports 1484
    // instead of 1482 and leaves the repeat run going.
    CorrectedMoveAt(mc, x, y, z, speed, touchMode, 0.1, false, 1484, false);
}

// ---- stepper moves -----------------------------------------------------------

namespace {

// The start of a stepper move to (x, y, z): the stage's position read and,
// with the target (converted in place), in the controller's terms; the
// errors from the one to the other.
Errors StartMoveTo(MotionContext& mc, float& x, float& y, float& z) {
    // x, y and z are overwritten: after the call they hold the target in the controller's terms,
    // ready for TargetText, and no longer the position the caller passed.
    float cx = 0, cy = 0, cz = 0;
    StartOfMove(mc, cx, cy, cz);
    Convert(mc, cx, cy, cz, x, y, z);
    return {x - cx, y - cy, z - cz};
}

} // namespace

void MoveXYZProbe(MotionContext& mc, float x, float y, float z, int32_t speed, int16_t touchMode) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC != 1) return;
    const auto [ex, ey, ez] = StartMoveTo(mc, x, y, z);
    const float dx = std::fabs(ex / ms.GearRatioX), dy = std::fabs(ey / ms.GearRatioY),
                dz = std::fabs(ez / ms.GearRatioZ);
    const bool probing = touchMode == kProbingMove;
    // Nothing commanded (the stage stands at the target): one pass of the
    // wait, as nothing will set the done flags.
    const bool commanded = std::sqrt(dx * dx + dy * dy + dz * dz) > 0.004f;
    if (commanded) {
        SendGalilCmd(mc, "ST");
        const std::string s = CmdInt(speed);
        SendGalilCmd(mc, "SP" + s + "," + s + "," + s);
        // A probing move triples the deceleration so that the stage stops sooner after a touch;
        // the normal values go back after the wait.
        if (probing)
            SendGalilCmd(mc, "DC" + CmdInt(3.0 * ms.MoveDCX) + "," + CmdInt(3.0 * ms.MoveDCY) +
                                 "," + CmdInt(3.0 * ms.MoveDCZ));
        ms.MotionBusy = -1;
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, TargetText(ms, x, y, z) + ";WT30");
        // Arms the probe watch before the program starts, so that a touch early in the move is
        // seen.
        SendGalilCmd(mc, "LFLAG=1");
        SendGalilCmd(mc, "XQ#AAA");
    }
    Pause(mc, 0.02, false);
    ms.GalilReplyLen = 256;
    double fx = 0, fy = 0, fz = 0;
    const double start = mc.host.Monotonic();
    for (;;) {
        if (probing) {
            SendGalilCmd(mc, "LFLAG=?");
            const std::string& r = ms.GalilReply;
            // The reply is cut just after its first carriage return, dropping what follows.
            // Without one, or with one in first place, the whole reply is taken, and text that is
            // no number gives 0.
            const size_t cr = r.find('\r');
            const double lflag =
                b::ValOr(cr != std::string::npos && cr >= 1 ? r.substr(0, cr + 1) : r, 0);
            // 2 marks a touch. The axes are stopped at once, but this does not leave the loop; the
            // tests below do.
            if (lflag == 2) SendGalilCmd(mc, "STXYZ");
        }
        QueryVariable(mc, "GOTOXOK", fx);
        QueryVariable(mc, "GOTOYOK", fy);
        QueryVariable(mc, "GOTOZOK", fz);
        CheckMotionStop(mc);
        mc.host.MainLoopTick();
        if (probing && ms.G03return == -1) break;
        // The result is dropped: the bound ends this loop through MotionAbort, tested on the next
        // line.
        if (!Aborted(mc)) PastBound(mc, start);
        if (Aborted(mc)) {
            SendGalilCmd(mc, "ST;XQ#BBB");
            break;
        }
        mc.host.ProcessEvents();
        if ((fx == 1 && fy == 1 && fz == 1) || !commanded) break;
    }
    // True after a touch as well when its abort still stands, not just after the operator's stop.
    const bool stopped = Aborted(mc);
    if (probing) {
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "DC" + CmdInt(ms.MoveDCX) + "," + CmdInt(ms.MoveDCY) + "," +
                             CmdInt(ms.MoveDCZ));
        // A stopped probing move must not resume the old target: the idle
        // program, not the move program, runs after it.
        SendGalilCmd(mc, stopped ? "XQ#BBB" : "XQ#AAA");
    }
    ms.MotionBusy = 0;
    mc.host.MainLoopTick();
    mc.host.SetTimers(true);
    ProbingEnd(mc, touchMode, 1482, true);
}

void MoveXYZ(MotionContext& mc, float x, float y, float z, int32_t speed, int16_t touchMode) {
    MotionState& ms = mc.ms;
    if (mc.cc.cs.GalilDMC != 1) return;
    const auto [ex, ey, ez] = StartMoveTo(mc, x, y, z);
    const bool commanded = std::sqrt(ex * ex + ey * ey + ez * ez) > 0.004f;
    if (commanded) {
        // The longest axis gets the full speed and the others a share, so all arrive together:
        // errors of 40, 10 and 0 at speed 80 give t = 0.5 and speeds 80, 20 and 500, the last a
        // filler for an axis with no way. speed must be above 0.
        const float m = std::max({std::fabs(ex), std::fabs(ey), std::fabs(ez)});
        const float t = m / static_cast<float>(speed);
        auto axis = [&](float e) {
            const float s = std::fabs(e) / t;
            return s == 0 ? 500.0f : s;
        };
        SendGalilCmd(mc, "SP" + CmdNumber(axis(ex)) + "," + CmdNumber(axis(ey)) + "," +
                             CmdNumber(axis(ez)));
        SendGalilCmd(mc, "ST");
        // Flags still at 1 from the last move would end the wait before this one has begun.
        SendGalilCmd(mc, "GOTOXOK=0;GOTOYOK=0;GOTOZOK=0");
        SendGalilCmd(mc, TargetText(ms, x, y, z));
        SendGalilCmd(mc, "AMXYZW;XQ#AAA");
        ms.MotionBusy = -1;
    }
    double fx = 0, fy = 0, fz = 0;
    const double start = mc.host.Monotonic();
    for (;;) {
        QueryVariable(mc, "GOTOXOK", fx);
        mc.host.ProcessEvents();
        QueryVariable(mc, "GOTOYOK", fy);
        QueryVariable(mc, "GOTOZOK", fz);
        mc.host.MainLoopTick();
        CheckMotionStop(mc);
        mc.host.ProcessEvents();
        if (touchMode == kProbingMove && ms.G03return == -1) break;
        if (Aborted(mc) || PastBound(mc, start)) {
            SendGalilCmd(mc, "ST");
            break;
        }
        if ((fx == 1 && fy == 1 && fz == 1) || !commanded) break;
    }
    ms.MotionBusy = 0;
    mc.host.SetTimers(true);
    SendGalilCmd(mc, "ST");
    SendGalilCmd(mc, "XQ#BBB");
    if (touchMode == kPlainMove || Aborted(mc))
        mc.host.SetRepeatAutoStep(-1);
    else if (touchMode == kProbingMove && ms.G03return == 0)
        mc.host.Inform(1484);
}

void MoveXYPair(MotionContext& mc, float x, float y) {
    // MotorType 2 takes the way through errors, any other type the one through targets; the
    // probing pair below divides the same way.
    if (mc.ms.MotorType == 2) {
        MoveXYZCorrected(mc, x, y);
    } else {
        int16_t waitAfter = 0;
        MoveXY(mc, x, y, waitAfter);
    }
}

void MoveXYZProbePair(MotionContext& mc, float x, float y, float z, int32_t speed,
                      int16_t touchMode) {
    if (mc.ms.MotorType == 2)
        MoveXYZCorrectedVS(mc, x, y, z, speed, touchMode);
    else
        MoveXYZProbe(mc, x, y, z, speed, touchMode);
}

bool ControllerTouchStep(MotionContext& mc) {
    MotionState& ms = mc.ms;
    // The retract below waits in loops that run the main loop's tick and window events; a nested
    // call made from there returns here.
    if (ms.TouchBeingHandled) return false;
    double lflag = 0;
    QueryVariable(mc, "LFLAG", lflag);
    if (lflag != 2) return false;
    ms.TouchBeingHandled = true;
    mc.host.SetRepeatAutoStep(0);
    SendGalilCmd(mc, "STXYZ");
    // A touch while the stick jogs (no move commanded) leaves the stick in
    // charge, to back the probe off; a touch during a move holds the jog.
    const bool jogging = ms.MotionBusy == 0;
    // JoyControl jogs only in state 0, so 1 holds the stick off.
    if (!jogging) ms.ManualMoveState = 1;
    ms.MotionAbort = -1;
    float lx = 0, ly = 0, lz = 0;
    // Read before the retract moves the stage away. The 1 sets this read apart from the other
    // position reads here, which pass 0.
    counters::GetScalePosi(mc.cc, lx, ly, lz, 1, 0);
    ms.LatchedX = lx, ms.LatchedY = ly, ms.LatchedZ = lz;
    ++ms.ControllerTouches;
    mc.cc.cs.ProbeTouched = true;
    // The probe watch is armed again for the next touch.
    SendGalilCmd(mc, "LFLAG=1");
    if (ms.ReturnPointX != 0 || ms.ReturnPointY != 0 || ms.ReturnPointZ != 0) {
        const float rx = ms.ReturnPointX, ry = ms.ReturnPointY, rz = ms.ReturnPointZ;
        // Taken and cleared first, so that the next touch does not run the same retract again.
        ms.ReturnPointX = ms.ReturnPointY = ms.ReturnPointZ = 0;
        SendGalilCmd(mc, "DC" + CmdInt(ms.MoveDCX) + "," + CmdInt(ms.MoveDCY) + "," +
                             CmdInt(ms.MoveDCZ));
        if (ms.MotorType == 2) {
            MoveXYZCorrectedReturn(mc, rx, ry, rz, kPlainMove);
        } else {
            int32_t speed = 0;
            if (ParseSpeed(ms.ReturnSpeedText, speed))
                MoveXYZ(mc, rx, ry, rz, speed, kPlainMove);
            else
                mc.host.Inform(1469);
        }
        // Set after the retract, which clears MotionAbort when it starts: this value is what then
        // ends the waiting probing move.
        ms.G03return = -1;
    } else if (jogging) {
        // The joystick backs the probe off along its path.
        ms.ProbeReturnMode = 2;
        // Zero makes BackOffAlongThePath work out the way back from the history on its next call.
        ms.ProbeReturnDir = {0, 0, 0};
    }
    ms.TouchBeingHandled = false;
    return true;
}

} // namespace motion
