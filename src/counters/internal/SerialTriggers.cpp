#include "counters/internal/SerialTriggers.h"

#include "counters/BoxRecords.h"
#include "counters/Compensation.h"
#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "counters/internal/SerialReaders.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Checksum.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace counters::internal {
namespace b = platform::basic;
namespace box = counters::box;

namespace {

// A switch line closed for its settling pause is open again however the
// point in between ends (a failing point must not leave it dead).
struct ReopenGuard {
    CommPort& port;
    ~ReopenGuard() {
        if (!port.PortOpen) try {
                port.Open();
            } catch (...) {
            }
    }
};

bool PointsRemain(const MeasuringWindowLink& link) {
    return link.RemainingPoints() > 0;
}

// The switch line's settling pause: 0.081 s on the monotonic clock, so that
// it ends whatever the time of day does (midnight).
void SettlePause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(82));
}

void LivePoint(CounterContext& ctx, MeasuringWindowLink& link, ReadMode mode = ReadMode::Current) {
    StoreTriggerPoint(ctx, link, ReadTouch(ctx, mode));
}

// The box's touch mark that a reading saw, taken (and cleared) by the trigger.
bool TakeBoxTouch(CounterState& cs) {
    const bool touched = cs.BoxTouchFlag == 1;
    cs.BoxTouchFlag = 0;
    return touched;
}

// Collects one whole touch record from Comm1 within the record wait:
// damaged records and noise ahead of it are dropped; false when none came
// whole in time (a part stays for the next tick).
bool CollectRecord(CounterContext& ctx, const box::RecordLayout& layout, box::Decoded& d,
                   std::string& rec) {
    CounterState& cs = ctx.cs;
    const double end = ctx.Monotonic() + cs.RecordWaitMs / 1000.0;
    int dropped = 0;
    bool got = false;
    for (;;) {
        cs.RecordInBuf += cs.Comm1.Input();
        got = NextRecord(cs.RecordInBuf, layout, d, rec, dropped);
        KeepRecent(cs.RecordInBuf, layout, dropped);
        if (got || ctx.Monotonic() >= end) break;
        ctx.Service();
        cs.Comm1.WaitForInput(1, 5);
    }
    cs.BoxRecordsDropped += static_cast<uint32_t>(dropped);
    if (got) ++cs.BoxRecordCount;
    return got;
}

TickExit RecordBranch(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    const std::string L = cs.LinearCard;
    const bool cl = L == "C" || L == "L";
    const TickExit none = cl ? TickExit::End : TickExit::Tail;
    // A record that came behind another waits in RecordInBuf for its tick.
    if (cs.Comm1.InBufferCount() == 0 && cs.RecordInBuf.find_first_of("\r\n") == std::string::npos)
        return none;
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Trigger);
    // K takes no record of 21 characters or fewer.
    const size_t whole = layout.LongestContent() + (layout.endings.empty() ? 0 : 2);
    box::Decoded d;
    std::string rec;
    const bool pass = CollectRecord(ctx, layout, d, rec) && (L != "K" || whole > 21);
    if (!(PointsRemain(link) && pass)) return none; // discarded
    ctx.prompt.Beep();
    float x = static_cast<float>(d.v[0]), y = static_cast<float>(d.v[1]), z = 0;
    if (L == "C" || L == "L") {
        if (!cs.PositiveX) x = -x;
        if (!cs.PositiveY) y = -y;
        if (cs.CompType == '2') {
            ApplyAxisComp(ctx.comp, 1, x);
            ApplyAxisComp(ctx.comp, 2, y);
        } else if (cs.CompType == '3') {
            ApplyCoordComp(ctx.comp, x, y, z);
        } else if (cs.CompType == '4') {
            ApplyGridCorr(ctx, x, y);
        }
    } else if (L == "D") {
        cs.RecvPosiX = x, cs.RecvPosiY = y;
        cs.RecvPosiZ = static_cast<float>(d.v[2]);
    } else if (L == "G" && cs.UseZMuxIn == 1) {
        // The scale answers the request of its previous reading: the
        // point's Z is asked for now and its answer awaited (bounded).
        z = ReadSerialZ(ctx, 1);
        if (WaitForBytes(ctx, 2, 13)) z = ReadSerialZ(ctx, 1);
    }
    Reading point{{x, y, z}};
    if (L == "D")
        point = ReadTickPosition(ctx);
    else
        HoldTickPosition(cs, point.at);
    StoreTriggerPoint(ctx, link, point);
    cs.ProbeTouched = true;
    if (L == "C") return TickExit::Display;
    if (L == "L") {
        cs.Comm1.Discard();
        cs.RecordInBuf.clear();
        return TickExit::Display;
    }
    if (L == "K") {
        cs.Comm1.Input();
        cs.Comm1.Discard();
        cs.RecordInBuf.clear();
    }
    return TickExit::Tail;
}

TickExit TouchSignalBranch(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    // The touch mark of the box's replies, seen by the position reader.
    if (TakeBoxTouch(cs) && PointsRemain(link) && link.WaitingForPoints()) LivePoint(ctx, link);
    return TickExit::Tail;
}

TickExit SwitchF(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    CommPort& c2 = cs.Comm2;
    if (cs.UseZMuxIn != 0 || !c2.PortOpen) return TickExit::Tail;
    const int16_t state = link.CommandStateMessage();
    if (state == 451) {
        if (c2.InBufferCount() == 0) return TickExit::Tail;
        c2.Input();
        c2.Close();
        ReopenGuard reopen{c2};
        if (PointsRemain(link)) LivePoint(ctx, link);
        SettlePause();
        c2.Open();
        c2.Discard();
    } else if (state == 907 || state == 908) {
        if (c2.InBufferCount() > 0) {
            c2.Input();
            c2.Close();
            c2.Open();
            c2.Discard();
        }
    }
    return TickExit::Tail;
}

TickExit SwitchHI(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    CommPort& c2 = cs.Comm2;
    if (cs.UseZMuxIn == 1 || !c2.PortOpen) return TickExit::Tail;
    if (c2.InBufferCount() == 0) return TickExit::Tail;
    c2.Input();
    c2.Close();
    ReopenGuard reopen{c2};
    if (link.ToolCalculationPending())
        link.PassTriggerToTool();
    else if (PointsRemain(link))
        LivePoint(ctx, link);
    SettlePause();
    c2.Open();
    c2.Discard();
    return TickExit::Tail;
}

bool ToolKindTakesTrigger(int32_t kind) {
    return (kind >= 1 && kind <= 6) || (kind >= 9 && kind <= 11) || kind == 14;
}

// The foot switch on Comm2: variant A (T, U, V) and variant B (Q).
TickExit FootSwitch(CounterContext& ctx, MeasuringWindowLink& link, bool variantB) {
    CounterState& cs = ctx.cs;
    CommPort& c2 = cs.Comm2;
    if (!c2.PortOpen || c2.InBufferCount() < 1) return TickExit::Tail;
    c2.Input();
    c2.Close();
    ReopenGuard reopen{c2};
    const bool tool =
        variantB ? link.ToolCalculationPending() : ToolKindTakesTrigger(link.AutoToolKind());
    if (tool)
        link.PassTriggerToTool();
    else if (PointsRemain(link))
        LivePoint(ctx, link);
    if (variantB) {
        SettlePause();
        c2.Open();
    } else {
        c2.Open();
        SettlePause();
    }
    c2.Discard();
    return TickExit::Tail;
}

TickExit UsbBox(CounterContext& ctx, MeasuringWindowLink& link) {
    auto* usb = ctx.libs.esusb;
    ReadTickPosition(ctx);
    if (!usb || !PointsRemain(link)) return TickExit::Tail;
    if (usb->foot_switch_triggered() == 1) LivePoint(ctx, link);
    // The foot-switch point may have finished the command: a probe report
    // in the same tick is not taken below zero.
    if (PointsRemain(link) && usb->probe_switch_triggered() == 1)
        LivePoint(ctx, link, ReadMode::Latched);
    return TickExit::Tail;
}

TickExit BoxS(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    if (!cs.Comm1.PortOpen) return TickExit::Tail;
    const std::string in = cs.Comm1.Input();
    for (char c : in) {
        float x, y, z;
        if (box::FeedSFrame(cs.SReplyBuf, cs.SRecvIndex, static_cast<uint8_t>(c), x, y, z))
            cs.RecvPosiX = x, cs.RecvPosiY = y, cs.RecvPosiZ = z;
    }
    cs.Comm1.Output(std::string(cs.SRequest.begin(), cs.SRequest.end()));
    return TickExit::Tail;
}

// A sign and six digits (the frame's form was checked before).
int32_t Field7(const std::string& f, long at) {
    return b::CLng(box::FieldNum(f, at, 7, {-999999, 999999}).value_or(0));
}

void DispatchMotionFrame(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    const std::string& f = cs.BoxFrameText;
    const size_t L = f.size();
    const int16_t cmd = cs.BoxCmdByte;
    if (cmd == '+' || cmd == '-') {
        ++cs.MotionBoxPosFrames;
        if (L >= 23) {
            cs.MotionBoxPosX = Field7(f, 2), cs.MotionBoxPosY = Field7(f, 9);
            cs.MotionBoxPosZ = Field7(f, 16);
        } else if (L >= 16) {
            cs.MotionBoxPosX = Field7(f, 2), cs.MotionBoxPosY = Field7(f, 9);
        } else if (L >= 9) {
            cs.MotionBoxPosZ = 0;
        }
    } else if (cmd == 204 || cmd == 187) {
        cs.MotionBoxTouched = -1;
        if (L >= 23) {
            cs.MotionBoxCountX = Field7(f, 3), cs.MotionBoxCountY = Field7(f, 10);
            cs.MotionBoxCountZ = Field7(f, 17);
        } else if (L >= 17) {
            cs.MotionBoxCountX = Field7(f, 3), cs.MotionBoxCountY = Field7(f, 10);
            cs.MotionBoxCountZ = cs.MotionBoxPosZ;
        }
        if (PointsRemain(link) && cs.MotionBoxTouched == -1) {
            cs.MotionBoxTouched = 0;
            // The point is where the box latched the touch.
            StoreTriggerPoint(ctx, link, ReadTickPosition(ctx, ReadMode::Latched));
        }
    } else if (cmd == 201 || cmd == 185) {
        cs.MotionBoxGoToOK = -1;
    } else if (cmd == 197) {
        cs.MotionBoxReplyOK = -1;
    }
}

// The longest frame of another command (in-position, reply) kept while it
// has not ended.
constexpr size_t kOtherFrameMax = 256;

void EndMotionFrame(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    if (box::MotionFrameWellFormed(cs.BoxFrameText, cs.NumAxis))
        DispatchMotionFrame(ctx, link);
    else
        ++cs.BoxRecordsDropped;
    cs.BoxFrameText.clear();
    cs.BoxCmdByte = -1;
}

TickExit MotionBox(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    if (cs.Comm1.PortOpen && cs.Comm1.InBufferCount() > 0) {
        const std::string block = cs.Comm1.Input();
        ctx.Neighbours().BoxBytesIn(block);
        for (char ch : block) {
            const uint8_t by = static_cast<uint8_t>(ch);
            if (cs.BoxXorPending) {
                // The byte after the end is the frame's XOR, whatever its value.
                cs.BoxXorPending = false;
                if (by == platform::basic::XorChecksum(cs.BoxFrameText)) {
                    EndMotionFrame(ctx, link);
                } else {
                    ++cs.BoxRecordsDropped;
                    cs.BoxFrameText.clear();
                    cs.BoxCmdByte = -1;
                }
                continue;
            }
            if (cs.BoxCmdPending) {
                cs.BoxCmdPending = 0;
                cs.BoxCmdByte = by;
            }
            if (by == 17) {
                if (!cs.BoxFrameText.empty()) ++cs.BoxRecordsDropped; // a frame without its end
                cs.BoxFrameText.clear();
                cs.BoxCmdByte = 0;
                cs.BoxCmdPending = -1;
            } else if (cs.BoxCmdByte == -1) {
                continue; // outside a frame: noise, dropped
            }
            cs.BoxFrameText.push_back(ch);
            const bool counts = cs.BoxCmdByte == '+' || cs.BoxCmdByte == '-' ||
                                cs.BoxCmdByte == 204 || cs.BoxCmdByte == 187;
            if (cs.BoxFrameText.size() > (counts ? box::kMotionFrameMax : kOtherFrameMax)) {
                // Longer than any frame of its kind: dropped unended.
                ++cs.BoxRecordsDropped;
                cs.BoxFrameText.clear();
                cs.BoxCmdByte = -1;
                cs.BoxCmdPending = 0;
                continue;
            }
            if (by == 19) {
                if (cs.AddCheckSum == 1)
                    cs.BoxXorPending = true;
                else
                    EndMotionFrame(ctx, link);
            }
        }
    }
    std::string req{static_cast<char>(17), static_cast<char>(cs.NumAxis == 2 ? 196 : 186),
                    static_cast<char>(19)};
    if (cs.AddCheckSum == 1) req.push_back(static_cast<char>(platform::basic::XorChecksum(req)));
    if (cs.Comm1.PortOpen) cs.Comm1.Output(req);
    ctx.Neighbours().BoxRequestOut(req);
    return TickExit::Tail;
}

TickExit Controller(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    ReaderNeighbours& nb = ctx.Neighbours();
    if (nb.ManualMoveState() == 3) return TickExit::End;
    std::string reply;
    nb.GalilCommand("EX=_SCX;EY=_SCY;EZ=_SCZ", reply);
    const char* q[3] = {"EX=?", "EY=?", "EZ=?"};
    for (int a = 0; a < 3; ++a) {
        reply.clear();
        if (!nb.GalilCommand(q[a], reply)) continue;
        const size_t cr = reply.find('\r');
        if (cr == std::string::npos || cr < 1) continue; // the previous code stays
        // A reply no stop code can be leaves the previous code as well.
        const auto code = b::ValChecked(reply.substr(0, cr + 1));
        const auto whole = code ? b::CheckedInt16(*code) : std::nullopt;
        if (!whole) continue;
        if (a == 0) cs.StopCodeX = *code;
        if (a == 1) cs.StopCodeY = *code;
        if (a == 2) cs.StopCodeZ = *whole;
    }
    auto any = [&](double c) {
        return cs.StopCodeX == c || cs.StopCodeY == c || cs.StopCodeZ == c;
    };
    if (any(8)) ctx.prompt.MsgBox(ctx.Msg(1388), platform::vbOKOnly, ctx.appTitle);
    if (any(2) || any(3)) {
        cs.AxisLimitHit = -1;
        nb.GalilCommand("STXYZW", reply);
        ctx.prompt.MsgBox(ctx.Msg(1483), platform::vbOKOnly, ctx.appTitle);
        nb.SetMotionAbort();
        if (!nb.RunStateTeaching()) nb.EndRepeatRun();
    } else {
        cs.AxisLimitHit = 0;
    }
    if (nb.ControllerTouchTick()) {
        // The touch (the stage already back at a return point) is the armed
        // command's next point, at the position the controller latched.
        if (link.ToolCalculationPending()) {
            link.PassTriggerToTool();
        } else if (PointsRemain(link) && link.WaitingForPoints()) {
            LivePoint(ctx, link, ReadMode::Latched);
        }
    }
    return TickExit::Tail;
}

} // namespace

bool IsSerialTriggerLetter(const CounterContext& ctx) {
    const std::string& L = ctx.cs.LinearCard;
    return L.size() == 1 && std::string("CDEFGHIJKLMOQSTUV").find(L[0]) != std::string::npos;
}

TickExit SerialTrigger(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    if (L == "C" || L == "L") {
        if (cs.CardCtype == "1") return TouchSignalBranch(ctx, link);
        if (cs.CardCtype == "2") return RecordBranch(ctx, link);
        return TickExit::Tail;
    }
    if (L == "D" || L == "G" || L == "J" || L == "K") return RecordBranch(ctx, link);
    if (L == "F") return SwitchF(ctx, link);
    if (L == "H" || L == "I") return SwitchHI(ctx, link);
    if (L == "M") {
        const Reading r = ReadTickPosition(ctx);
        if (TakeBoxTouch(cs)) {
            if (link.ToolCalculationPending())
                link.PassTriggerToTool();
            else if (PointsRemain(link)) {
                ctx.prompt.Beep();
                cs.ProbeTouched = true;
                StoreTriggerPoint(ctx, link, r);
            }
        }
        return TickExit::Tail;
    }
    if (L == "E") {
        // The reading serves the box; the tick shows the received values
        // as the box sent them, to seven digits.
        ReadPosition(ctx, TickPosition(cs));
        auto seven = [](float v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
            return static_cast<float>(std::strtod(buf, nullptr));
        };
        HoldTickPosition(cs, {seven(cs.RecvPosiX), seven(cs.RecvPosiY), seven(cs.RecvPosiZ)});
        return TickExit::Tail;
    }
    if (L == "S") return BoxS(ctx);
    if (L == "U" && cs.UCardType == 1) return UsbBox(ctx, link);
    if (L == "T" || L == "U" || L == "V")
        return cs.UseZMuxIn != 1 ? FootSwitch(ctx, link, false) : TickExit::Tail;
    if (L == "Q") return FootSwitch(ctx, link, true);
    if (L == "O") return cs.GalilDMC == 1 ? Controller(ctx, link) : MotionBox(ctx, link);
    return TickExit::Tail;
}

} // namespace counters::internal
