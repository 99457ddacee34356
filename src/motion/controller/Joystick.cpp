/*
 * Turns joystick samples into Galil jog commands, one timer tick at a time. JoystickTimerTick runs
 * the stop check and then JoyControl, which reads the stick, works through the buttons and hands
 * each axis to JogAxis. MotionState carries what must survive between ticks: the last deflection
 * acted on, the last positions, the wheel value and the probe return mode. The position history
 * links jog and probe return: a starting jog clears it, and after a touch BackOffAlongThePath
 * takes the way back from it.
 */
#include "motion/controller/Joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "counters/PositionReader.h"
#include "platform/basic/Basic.h"

namespace motion {
namespace b = platform::basic;
namespace {

// A stick direction is accepted when its angle to the way back is below 22.5 degrees.
constexpr double kCos22_5 = 0.9238795;

struct Axis {
    char letter;
    const char* jog; // "JG", "JG," or "JG,,"
    int32_t zone, maxSpeed, lowSpeed;
    int16_t direction;
    float position; // its controller position now
    bool halved;    // X and Y halve the excess deflection, Z does not
};

// The history is cleared before the jog's start is read into it, so that its
// first entry is where the jog began (cleared after, the way back would point
// at the machine's zero).
void RestartHistory(MotionContext& mc) {
    counters::CounterState& cs = mc.cc.cs;
    cs.PosiHistoryNo = 0;
    for (auto& e : cs.PosiHistory)
        e = {0, 0, 0};
    counters::GetScalePosi(mc.cc, mc.ms.JogStartX, mc.ms.JogStartY, mc.ms.JogStartZ, 0, 0);
}

// The deflection is compared with the last one acted on, and a smaller change leaves that value
// alone, so slow drift adds up: from 40, readings of 42 and 44 send no new speed, 45 does.
void JogAxis(MotionContext& mc, size_t i, const Axis& a, int32_t j, bool slow) {
    MotionState& ms = mc.ms;
    int32_t& last = ms.JoyLast[i];
    const std::string A(1, a.letter);
    if (std::abs(j - last) < 5) {
        // The stick has not moved since: an axis standing although deflected begins again.
        if (std::abs(j) > a.zone && a.position == ms.JoyLastPos[i] && ms.ProbeReturnMode == 0)
            SendGalilCmd(mc, "BG" + A);
    } else if (std::abs(j) < a.zone) {
        SendGalilCmd(mc, "ST" + A);
        last = j;
    } else {
        // Speed starts from 0 at the edge of the zone: zone 10 and j 31 leave 21, halved to 10 for
        // X or Y; with speed 200 and direction -1 the jog is -2000. The double keeps the product
        // from overflowing 32 bits.
        int32_t excess = j >= 1 ? j - a.zone : j + a.zone;
        if (a.halved) excess /= 2;
        const int32_t speed = slow ? a.lowSpeed : a.maxSpeed;
        SendGalilCmd(mc, a.jog + CmdInt(static_cast<double>(excess) * speed * a.direction));
        // An axis already jogging the same way needs just the new speed. BG is sent when the stick
        // leaves the dead zone or swings from one side to the other between two ticks, and the
        // history then starts again from here.
        const bool crossed = (last > 0 && j < 0) || (last < 0 && j > 0);
        if (std::abs(last) < a.zone || crossed) {
            RestartHistory(mc);
            SendGalilCmd(mc, "BG" + A);
        }
        last = j;
    }
}

float Length(const std::array<float, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

std::array<float, 3> HistoryPoint(const counters::CounterState& cs, int16_t index) {
    const auto& e = cs.PosiHistory[static_cast<size_t>(index)];
    return {static_cast<float>(e[0]) / 1000.0f, static_cast<float>(e[1]) / 1000.0f,
            static_cast<float>(e[2]) / 1000.0f};
}

// Probe return mode 2 with a history: false when the tick ends here.
bool BackOffAlongThePath(MotionContext& mc, int32_t jx, int32_t jy, int32_t jz) {
    MotionState& ms = mc.ms;
    const counters::CounterState& cs = mc.cc.cs;
    const int16_t newest = cs.PosiHistoryNo;
    // A zero direction marks the first tick after a touch. The way back and the touch point are
    // worked out once and kept for the ticks that follow.
    if (Length(ms.ProbeReturnDir) == 0) {
        SendGalilCmd(mc, "ST;XQ#BBB");
        // Slot 100 is the end of the ring, and all zeros there count as not yet written. With
        // newest 37 the oldest entry is 38 if slot 100 is filled, else 1; with newest 100 it is 1
        // as well.
        const auto& last = cs.PosiHistory[100];
        const bool wrapped = !(newest == 100 || (last[0] == 0 && last[1] == 0 && last[2] == 0));
        const int16_t oldest = wrapped ? static_cast<int16_t>(newest + 1) : int16_t{1};
        const std::array<float, 3> from = HistoryPoint(cs, oldest);
        ms.ProbeTouch = HistoryPoint(cs, newest);
        const std::array<float, 3> back{from[0] - ms.ProbeTouch[0], from[1] - ms.ProbeTouch[1],
                                        from[2] - ms.ProbeTouch[2]};
        const float d = Length(back);
        // Start and touch coincide, so there is no direction to divide out; the mode is dropped
        // and the next tick jogs without this check.
        if (d == 0) {
            ms.ProbeReturnMode = 0;
            return false;
        }
        for (size_t k = 0; k < 3; ++k)
            ms.ProbeReturnDir[k] = back[k] / d;
    }
    const std::array<float, 3> s{static_cast<float>(jx * ms.Xdirection),
                                 static_cast<float>(jy * ms.Ydirection),
                                 static_cast<float>(jz * ms.Zdirection)};
    const float ls = Length(s);
    if (ls != 0) {
        const float dot =
            s[0] * ms.ProbeReturnDir[0] + s[1] * ms.ProbeReturnDir[1] + s[2] * ms.ProbeReturnDir[2];
        // With the way back along (0, 0, 1), a stick at (0, 40, 100) gives 0.928 and passes, one
        // at (0, 50, 100) gives 0.894 and stops the axes. The negated test refuses a NaN too.
        if (!(dot / (ls * Length(ms.ProbeReturnDir)) > kCos22_5)) {
            SendGalilCmd(mc, "STXYZ");
            return false;
        }
    }
    const std::array<float, 3> now = HistoryPoint(cs, newest);
    const std::array<float, 3> gone{now[0] - ms.ProbeTouch[0], now[1] - ms.ProbeTouch[1],
                                    now[2] - ms.ProbeTouch[2]};
    // Past ReturnDist from the touch the stick is free again. The cleared direction makes the next
    // return work out its own.
    if (Length(gone) > ms.ReturnDist) {
        ms.ProbeReturnMode = 0;
        ms.ProbeReturnDir = {0, 0, 0};
    }
    return true;
}

} // namespace

int32_t JoyDeflection(double w) {
    return static_cast<int32_t>(b::RoundHalfEven(w / 256.0 - 128.0));
}

void JoystickTimerTick(MotionContext& mc) {
    const counters::CounterState& cs = mc.cc.cs;
    if (cs.LinearCard != "O" || cs.GalilDMC != 1) return;
    CheckMotionStop(mc);
    if (mc.ms.DigitalIn4) JoyControl(mc);
}

void JoyControl(MotionContext& mc) {
    MotionState& ms = mc.ms;
    // The button-4 wait lets window events run; a timer tick in it does nothing.
    if (ms.JoyBusy) return;
    // Clears the flag on every way out, early returns included; left set, it would block each
    // later tick.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(ms.JoyBusy);

    JoyInfo joy;
    mc.host.ReadJoystick(joy);
    ms.Joy = joy;
    ms.GalilReply.assign(256, ' ');
    SendGalilCmd(mc, "LTSTAT=?");
    double latch = 0;
    ms.MGLTSTAT = ms.GalilRC == 0 && ReplyValue(ms.GalilReply, latch) && std::fabs(latch) < 32768
                      ? static_cast<int16_t>(b::RoundHalfEven(latch))
                      : int16_t{0};

    uint32_t buttons = joy.Buttons;
    if (buttons == 2) { // button 2 alone
        mc.host.StopHandler();
        return;
    }
    const bool wheel = ms.JoyStickType == 1;
    double wZ = joy.Z;
    if (wheel) {
        wZ = b::RoundHalfEven(ms.JoyWheelZ);
        // The held flags come from earlier ticks: a release clears them further down, and the tick
        // after it puts the wheel back to 32512, a deflection of -1.
        if (ms.JoyWheelDownHeld == 0 && ms.JoyWheelUpHeld == 0) {
            wZ = b::RoundHalfEven(wZ / 32768.0 * 32640.0);
            ms.JoyWheelZ = 32512;
        }
    }
    bool slow = false, stopAll = false;
    if (buttons != 0) {
        mc.host.Beep();
        if (wheel) buttons %= 16;
        if (buttons >= 8) { // button 4: on release, the position is recorded
            const double start = mc.host.Monotonic();
            JoyInfo held = joy;
            while (held.Buttons != 0) {
                mc.host.ProcessEvents();
                mc.host.ReadJoystick(held);
                if (WaitPastBound(mc, start)) return;
            }
            if (ms.QAP_Speed == 0) {
                ms.QAP_Speed = 1;
                // ControllerTouchStep takes a non-zero return point as the place to retract to, so
                // zeros here mean no retract until one is set again.
                ms.ReturnPointX = ms.ReturnPointY = ms.ReturnPointZ = 0;
                mc.host.SetSpeedHigh();
            }
            mc.host.RecordPositionLine();
        }
        if (buttons % 8 >= 4) { // button 3: slow
            slow = true;
            if (wheel) {
                ms.JoyWheelDownHeld = 1;
                // Each tick held moves the virtual wheel by 500, about two steps of deflection,
                // down to 0 here and up to 65280 (deflection 127) below.
                ms.JoyWheelZ = std::max(0.0, ms.JoyWheelZ - 500);
                wZ = b::RoundHalfEven(ms.JoyWheelZ);
            }
        }
        if (buttons % 4 >= 2) { // button 2 with another
            if (!wheel) {
                mc.host.StopHandler();
                return;
            }
            ms.JoyWheelUpHeld = 1;
            ms.JoyWheelZ = std::min(65280.0, ms.JoyWheelZ + 500);
            wZ = b::RoundHalfEven(ms.JoyWheelZ);
            stopAll = true;
        }
    } else if (wheel) {
        ms.JoyWheelDownHeld = ms.JoyWheelUpHeld = 0;
    }
    // A stick at rest reads near 32768 on each axis, so three zeros are no centred stick. State 3
    // keeps later ticks out of the jog, which needs 0.
    if (joy.X == 0 && joy.Y == 0 && joy.Z == 0) { // no joystick answers
        ms.ManualMoveState = 3;
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "XQ#BBB");
        mc.host.Inform(1547);
        mc.host.SetTimer2(false);
        return;
    }
    counters::CounterState& cs = mc.cc.cs;
    if (!mc.host.ReplayRunning() && ms.ManualMoveState == 0) {
        const int32_t jx = JoyDeflection(joy.X), jy = JoyDeflection(joy.Y),
                      jz = JoyDeflection(wheel ? b::RoundHalfEven(ms.JoyWheelZ) : wZ);
        if (!wheel && ms.ProbeReturnMode == 1) {
            if (std::abs(jx) >= ms.JoStickZeroZoneX || std::abs(jy) >= ms.JoStickZeroZoneY ||
                std::abs(jz) >= ms.JoStickZeroZoneZ)
                return; // the stick must be let go first
            ms.ProbeReturnMode = 0;
        } else if (!wheel && ms.ProbeReturnMode == 2 && cs.PosiHistoryNo != 0) {
            if (!BackOffAlongThePath(mc, jx, jy, jz)) return;
        }
        if (stopAll) {
            SendGalilCmd(mc, "STXYZ");
        } else {
            const Axis axes[3] = {
                {'X', "JG", ms.JoStickZeroZoneX, ms.MaxJoyStickSpeedX, ms.LowJoyStickSpeedX,
                 ms.Xdirection, cs.RecvPosiX, true},
                {'Y', "JG,", ms.JoStickZeroZoneY, ms.MaxJoyStickSpeedY, ms.LowJoyStickSpeedY,
                 ms.Ydirection, cs.RecvPosiY, true},
                {'Z', "JG,,", ms.JoStickZeroZoneZ, ms.MaxJoyStickSpeedZ, ms.LowJoyStickSpeedZ,
                 ms.Zdirection, cs.RecvPosiZ, false},
            };
            const int32_t j[3] = {jx, jy, jz};
            const float* now[3] = {&cs.RecvPosiX, &cs.RecvPosiY, &cs.RecvPosiZ};
            for (size_t i = 0; i < 3; ++i) {
                JogAxis(mc, i, axes[i], j[i], slow);
                ms.JoyLastPos[i] = *now[i];
            }
        }
    }
    if (cs.PosiHistoryNo == 0) {
        // The coordinates are dropped; the read is made to give the history its first entry.
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(mc.cc, x, y, z, 0, 0);
    }
}

} // namespace motion
