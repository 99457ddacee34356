#include "motion/serialbox/BoxFrames.h"

#include <cmath>
#include <cstdio>

#include "counters/PositionReader.h"
#include "motion/controller/Coordinates.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Checksum.h"
#include "platform/devices/MotionGate.h"

namespace motion {
namespace b = platform::basic;
namespace {

constexpr char kStart = 17, kEnd = 19;
constexpr uint8_t kStopCode = 203;

bool IsO(const MotionContext& mc) {
    return mc.cc.cs.LinearCard == "O";
}

// The box's waits let the operator's stop in: window events (the stop item,
// the dialog's Cancel) and a byte on the second port; a stop ends them as
// MotionAbort. Past the bound they end as a stop does.
bool BoxWaitEnds(MotionContext& mc, double start) {
    mc.host.ProcessEvents();
    if (mc.ms.MotionAbort != -1 && mc.host.Comm2Waiting()) {
        mc.host.ClearComm2();
        mc.host.StopHandler();
        mc.ms.MotionAbort = -1;
        StopWarning(mc);
    }
    if (mc.ms.MotionAbort == -1) return true;
    if (mc.host.Monotonic() - start > mc.ms.WaitBound) {
        mc.ms.MotionAbort = -1;
        StopWarning(mc);
        return true;
    }
    return false;
}

// With ReceiveOK 1: the frame again every ReceiveTime seconds until the
// box acknowledges it (reply 197) or the move is stopped.
void AckWait(MotionContext& mc, const std::string& frame) {
    if (mc.ms.ReceiveOK != 1) return;
    counters::CounterState& cs = mc.cc.cs;
    cs.MotionBoxReplyOK = 0;
    const double start = mc.host.Monotonic();
    double last = start;
    for (;;) {
        if (mc.host.Monotonic() - last > mc.ms.ReceiveTime) {
            mc.host.MainLoopTick();
            if (cs.MotionBoxReplyOK == -1 || mc.ms.MotionAbort == -1) break;
            SendBoxFrame(mc, frame);
            last = mc.host.Monotonic();
        }
        if (cs.MotionBoxReplyOK == -1 || BoxWaitEnds(mc, start)) break;
    }
}

// A main-loop tick every 0.02 s until `arrived` holds or the move is stopped.
template <typename Arrived> void ArrivalWait(MotionContext& mc, Arrived arrived) {
    const double start = mc.host.Monotonic();
    double last = start;
    for (;;) {
        if (mc.host.Monotonic() - last >= 0.02) {
            mc.host.MainLoopTick();
            last = mc.host.Monotonic();
            if (arrived()) break;
        }
        if (BoxWaitEnds(mc, start)) break;
    }
}

// After the box has reported its arrival: ticks until a position frame
// asked for after that report has come in, so that the reading the caller
// goes on with is where the stage stopped, not one taken on the way.
// A box that sends no position frames is not waited for past half a second.
void FreshPositionWait(MotionContext& mc) {
    const counters::CounterState& cs = mc.cc.cs;
    const uint32_t seen = cs.MotionBoxPosFrames;
    const double start = mc.host.Monotonic();
    double last = start;
    while (cs.MotionBoxPosFrames - seen < 2 && mc.host.Monotonic() - start < 0.5) {
        if (mc.host.Monotonic() - last >= 0.02) {
            mc.host.MainLoopTick();
            last = mc.host.Monotonic();
        }
        if (BoxWaitEnds(mc, start)) break;
    }
}

// The stage now, in stage units.
void StageNow(MotionContext& mc, float& x, float& y, float& z) {
    counters::GetScalePosi(mc.cc, x, y, z, 0, 0);
    PosToCounts(mc.cc, x, y, z);
}

// The start of a box move: flags and polling cleared, the box given
// `pause` seconds, then the move's frame (`code` with `fields`) sent and
// acknowledged.
void SendBoxMove(MotionContext& mc, double pause, uint8_t code, const std::string& fields) {
    mc.ms.MotionAbort = 0;
    mc.host.SetTimer1(false);
    mc.cc.cs.MotionBoxGoToOK = 0;
    WaitSeconds(mc, pause, false);
    const std::string frame = BoxFrame(mc, code, fields);
    SendBoxFrame(mc, frame);
    AckWait(mc, frame);
}

// The wait for a move's arrival: the box's go-to flag (and a fresh position
// after it) where the box reports one, else the stage within Dev_dist of
// the target, `distance` telling how far the stage's position is from it.
template <typename Distance> void WaitArrival(MotionContext& mc, Distance distance) {
    MotionState& ms = mc.ms;
    counters::CounterState& cs = mc.cc.cs;
    if (ms.WaitGoToOK == 1) {
        ArrivalWait(mc, [&] { return cs.MotionBoxGoToOK == -1; });
        if (ms.MotionAbort != -1) FreshPositionWait(mc);
    } else {
        ArrivalWait(mc, [&] {
            float cx = 0, cy = 0, cz = 0;
            StageNow(mc, cx, cy, cz);
            return distance(cx, cy, cz) <= ms.Dev_dist;
        });
    }
}

} // namespace

uint8_t FrameXorChecksum(const std::string& frame) {
    return b::XorChecksum(std::string_view(frame).substr(0, frame.empty() ? 0 : frame.size() - 1));
}

std::string BoxPositionField(float value) {
    const double v = b::RoundHalfEven(static_cast<double>(value) * 1000.0);
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return "+000000";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%06.0f", std::fabs(v));
    std::string t = (v < 0 ? "-" : "") + std::string(buf);
    if (t.size() == 6) t = "+" + t;
    return t.substr(0, 7);
}

std::string SerialMotionBoxFrame(uint8_t code, const std::string& fields, bool addChecksum) {
    std::string f{kStart, static_cast<char>(code)};
    f += fields;
    f.push_back(kEnd);
    if (addChecksum) {
        f.push_back('\0');
        f.back() = static_cast<char>(FrameXorChecksum(f));
    }
    return f;
}

std::string BoxFrame(const MotionContext& mc, uint8_t code, const std::string& fields) {
    return SerialMotionBoxFrame(code, fields, mc.cc.cs.AddCheckSum == 1);
}

void SendBoxFrame(MotionContext& mc, const std::string& frame) {
    if (!platform::devices::MotionGatePasses(mc.cc.neighbours && mc.cc.neighbours->DxfSimulate(),
                                             platform::devices::MotionPath::SerialBox, frame))
        return;
    mc.host.WriteBox(frame);
    if (mc.ms.Rs232TestOpen == -1) mc.host.EchoBoxFrame(frame);
}

void SendBoxSpeed(MotionContext& mc, int16_t level) {
    if (!IsO(mc)) return;
    if (level < 1) level = 1;
    if (level > 10) level = 10;
    SendBoxFrame(mc, BoxFrame(mc, 202, std::string(1, static_cast<char>(level))));
}

void StopMotion(MotionContext& mc) {
    if (IsO(mc)) {
        if (mc.cc.cs.GalilDMC == 1) {
            mc.ms.ManualMoveState = 0;
            SendGalilCmd(mc, "ST");
            SendGalilCmd(mc, "XQ#BBB");
        } else {
            WaitSeconds(mc, 0.1, false);
            SendBoxFrame(mc, BoxFrame(mc, kStopCode));
        }
    }
    mc.ms.MotionAbort = -1;
}

void SendBoxFrame205(MotionContext& mc) {
    if (!IsO(mc)) return;
    WaitSeconds(mc, 0.1, false);
    SendBoxFrame(mc, BoxFrame(mc, 205));
}

void SendBoxJog(MotionContext& mc, int16_t button, int16_t pressed) {
    if (!IsO(mc) || button < 0 || button > 3) return;
    static constexpr uint8_t kPress[4] = {16, 32, 64, 128}, kRelease[4] = {129, 130, 132, 136};
    const uint8_t code = pressed == -1 ? kPress[button] : kRelease[button];
    SendBoxFrame(mc, BoxFrame(mc, 195, std::string(1, static_cast<char>(code))));
}

void BoxZOriginSet(MotionContext& mc, int16_t type) {
    const bool o = IsO(mc);
    if (o && (type == 0 || type == 2)) SendBoxFrame(mc, BoxFrame(mc, 193));
    WaitSeconds(mc, 0.2, false);
    if (o && (type == 1 || type == 2)) SendBoxFrame(mc, BoxFrame(mc, 177));
}

void BoxMoveXY(MotionContext& mc, float x, float y, int16_t waitAfter) {
    MotionState& ms = mc.ms;
    SendBoxMove(mc, 0.3, 200, BoxPositionField(x) + BoxPositionField(y));
    WaitArrival(mc,
                [&](float cx, float cy, float) { return std::fabs(x - cx) + std::fabs(y - cy); });
    if (ms.MotionAbort == -1) SendBoxFrame(mc, BoxFrame(mc, kStopCode));
    if (waitAfter == -1) WaitSeconds(mc, 0.5, false);
}

void BoxMoveZ(MotionContext& mc, float z, float settle) {
    MotionState& ms = mc.ms;
    SendBoxMove(mc, 0.2, 184, BoxPositionField(z));
    if (settle > 0) {
        WaitArrival(mc, [&](float, float, float cz) { return std::fabs(z - cz); });
    }
    if (ms.MotionAbort == -1) SendBoxFrame(mc, BoxFrame(mc, kStopCode));
    if (settle > 0) WaitSeconds(mc, settle, false);
}

} // namespace motion
