/*
 * Runs one polling tick: it looks for a touch on the interface that LinearCard names, stores the
 * point when a command waits for one, then refreshes the position, the cross and the displays.
 * RunPollingTick calls one trigger branch, whose After value decides how much of the tail follows.
 * Branches and tail share the machine position held in CounterState (CurPosiX, CurPosiY,
 * CurPosiZ); the software zero is subtracted only from copies, in the stored point and in the
 * shown values. Ticks can nest, and only the outermost one polls a trigger.
 */
#include "counters/PollingTick.h"
#include "platform/basic/Angles.h"

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "counters/Reading.h"
#include "counters/RecordWatch.h"
#include "counters/Setup.h"
#include "counters/internal/SerialReaders.h"
#include "counters/internal/SerialTriggers.h"
#include "counters/internal/TickText.h"
#include "kernel/Transforms.h"
#include "platform/basic/Basic.h"
#include "platform/devices/DeviceError.h"

#include <charconv>
#include <cmath>

namespace counters {
namespace b = platform::basic;
using platform::devices::DeviceError;
using platform::devices::Need;

namespace {

// Counts the nesting in a destructor so that an early return or an exception also lowers it. A
// count left raised would keep every later tick from polling its trigger.
struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
};

bool Waiting(const MeasuringWindowLink& link) {
    return link.RemainingPoints() > 0 && link.WaitingForPoints();
}

// Tool kinds that receive the touch themselves in branches A and N. For other kinds, such as 7, 8,
// 12 or 13, the touch goes to the point store instead.
bool ToolKindTakesTrigger(int32_t kind) {
    return (kind >= 1 && kind <= 6) || (kind >= 9 && kind <= 11) || kind == 14;
}

float Round4(double v) {
    // "#0.0000": four decimals, halves away from zero.
    return static_cast<float>(std::copysign(std::floor(std::abs(v) * 10000.0 + 0.5), v) / 10000.0);
}
double Deg(double t) {
    return platform::basic::RadToDeg(std::atan(t));
}

using After = internal::TickExit;

bool StorePoint(CounterContext& ctx, MeasuringWindowLink& link, const Reading& r);
void CountDown(MeasuringWindowLink& link);

// Bit 0 of the byte read with command 4 is the touch. It has to be tested before the
// acknowledgement, which overwrites ProbeInByte three times. The touch position is also read
// before acknowledging, and the acknowledgement goes out whether or not a point was wanted.
After BranchA(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
    cs.ProbeInByte = io.CPU_CharIO(4, cs.XAxisAddress);
    auto acknowledge = [&] {
        cs.ProbeInByte = io.CPU_CharIO(6, cs.XAxisAddress);
        cs.ProbeInByte = io.CPU_CharIO(6, cs.YAxisAddress);
        cs.ProbeInByte = io.CPU_CharIO(6, cs.ZAxisAddress);
    };
    if (Waiting(link) && (cs.ProbeInByte & 1)) {
        const Reading touch = ReadTouch(ctx);
        acknowledge();
        if (ToolKindTakesTrigger(link.AutoToolKind()))
            link.PassTriggerToTool();
        else
            StoreTriggerPoint(ctx, link, touch);
    } else {
        acknowledge();
    }
    return After::Tail;
}

// Works on the card's two latch inputs. A latch that was seen is remembered in LsiLatchSeen1 or
// LsiLatchSeen2 until both inputs are released; only then is latching enabled again, so a probe
// held down gives no second point.
After BranchB1(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display) {
    CounterState& cs = ctx.cs;
    auto& lsi = Need(ctx.libs.lsi3113, "lsi3113.dll");
    for (int16_t a = 0; a < 3; ++a) {
        int16_t flag = 0;
        lsi.lsi3113_read_hard_homing_flag(cs.LsiHandle, a, flag);
        if (flag == 1 && display) display->SetAxisColor(a, 0xFFFF00);
    }
    lsi.lsi3113_read_latch_flag(cs.LsiHandle, 1, cs.LsiLatchFlag1);
    lsi.lsi3113_read_latch_flag(cs.LsiHandle, 2, cs.LsiLatchFlag2);
    double now = ctx.Clock();
    cs.PlotStartTime = now;
    // The clock counts seconds since midnight. With the last touch at 86399.5 and now at 0.25, now
    // becomes 86400.25 and the difference 0.75 s; without the added day it would be negative and
    // always pass as shorter than LatchWaitTime.
    if (static_cast<float>(now) < cs.LastTouchTime) now += 86400; // past midnight
    if (static_cast<float>(now - cs.LastTouchTime) < cs.LatchWaitTime && cs.LsiLatchFlag2 == 1) {
        // Input 2 is disregarded for a while after a point. Its latch was
        // read, so it has to be armed again once the inputs are released.
        cs.LsiLatchFlag2 = 0;
        cs.LsiLatchSeen2 = 1;
    }
    cs.LsiLatched = (cs.LsiLatchFlag1 == 1 || cs.LsiLatchFlag2 == 1) ? 1 : 0;
    if (!cs.LsiLatched) {
        // From here the two flag fields hold the live input levels, no longer the latches. Both
        // must be 0 before the latch is armed again.
        lsi.lsi3113_read_input_status(cs.LsiHandle, cs.LsiLatchFlag1, cs.LsiLatchFlag2);
        if (cs.LsiLatchFlag1 == 0 && cs.LsiLatchFlag2 == 0 &&
            (cs.LsiLatchSeen1 == 1 || cs.LsiLatchSeen2 == 1)) {
            lsi.lsi3113_enable_latch_in(cs.LsiHandle, 1, 1);
            cs.LsiLatchSeen1 = 0;
            cs.LsiLatchSeen2 = 0;
        }
        return After::Tail;
    }
    if (cs.LsiLatchFlag1 == 1) cs.LsiLatchSeen1 = 1;
    if (cs.LsiLatchFlag2 == 1) cs.LsiLatchSeen2 = 1;
    // A pending tool calculation takes the touch ahead of the point store, even when no command is
    // waiting.
    if (link.ToolCalculationPending()) {
        link.PassTriggerToTool();
    } else if (Waiting(link)) {
        StoreTriggerPoint(ctx, link, ReadTouch(ctx, ReadMode::Latched));
        // The clock is read anew because the count-down inside StoreTriggerPoint may have run for
        // a while; the dead time of input 2 starts after it.
        cs.LastTouchTime = static_cast<float>(ctx.Clock());
        link.UnloadRecallWindow();
    }
    return After::Tail;
}

// A touch needs two status reads: the first must report a touch, the second must not report that
// the probe has left. The status is cleared on each path, since otherwise the same touch could be
// seen again at the next tick.
After BranchB0(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
    const bool v2 = cs.WordCardVariant == 2;
    // Variant 2 reads with command 2 and clears with 7; any other variant, the default 3 included,
    // reads with 1 and clears with 8.
    const int16_t cRead = v2 ? 2 : 1, cClear = v2 ? 7 : 8;
    cs.WordCardStatus = io.CPU_WordIO(cRead, cs.B_Type_ADDRESS);
    int16_t touched = io.ProbeTouch(cs.WordCardStatus);
    if (!(Waiting(link) && touched >= 1)) {
        cs.WordCardStatus = io.CPU_WordIO(cClear, cs.B_Type_ADDRESS);
        return After::Tail;
    }
    // Settle: the status is read a second time; a probe that has already
    // left was a bounce and takes no point.
    cs.WordCardStatus = io.CPU_WordIO(cRead, cs.B_Type_ADDRESS);
    // End also skips the tail, so after a bounce the held position and the displays stay as they
    // were until the next tick.
    if (io.ProbeLeave(cs.WordCardStatus) >= 1) {
        cs.WordCardStatus = io.CPU_WordIO(cClear, cs.B_Type_ADDRESS);
        return After::End;
    }
    const Reading touch = ReadTouch(ctx);
    // The card's touch is cleared before the count-down, whose dispatcher
    // may run for a while (and nested ticks with it).
    bool stored = StorePoint(ctx, link, touch);
    cs.WordCardStatus = io.CPU_WordIO(cClear, cs.B_Type_ADDRESS);
    // A failed reading stores nothing and must not count down, or the command would finish one
    // point short.
    if (stored) CountDown(link);
    cs.LastTouchTime = static_cast<float>(ctx.Clock());
    link.UnloadRecallWindow();
    return After::Tail;
}

After BranchB2(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    ReadCA220(ctx, cs.CA220Counts);
    auto& ca = Need(ctx.libs.capciisa, "capciisa.dll");
    // A pending zero (-1) is cleared on the card once the axis reads within 50 counts of zero,
    // both ends included. Resetting the field first makes this a single call for each request.
    if (cs.CA220Counts[0] >= -50 && cs.CA220Counts[0] <= 50 && cs.CA220ZeroPendingX == -1) {
        cs.CA220ZeroPendingX = 0;
        ca.CASetXPassedZeroClear(0, 0);
    }
    if (cs.CA220Counts[1] >= -50 && cs.CA220Counts[1] <= 50 && cs.CA220ZeroPendingY == -1) {
        cs.CA220ZeroPendingY = 0;
        ca.CASetYPassedZeroClear(0, 0);
    }
    if (!cs.Comm3.Received.empty()) {
        // A signal byte on the trigger port; taken only while the command waits.
        if (Waiting(link)) StoreTriggerPoint(ctx, link, ReadTickPosition(ctx));
        // The bytes are dropped even when no command waits, so an old signal cannot take a point
        // for a later command. Several bytes found together count as one touch.
        cs.Comm3.Received.clear();
    }
    return After::Tail;
}

// Port inputs of "N" and "Z" are levels: one point per press, taken on the
// edge from released to active.
bool PressEdge(CounterState& cs, bool active) {
    bool edge = active && !cs.PortProbeDown;
    cs.PortProbeDown = active;
    return edge;
}

After BranchN(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.win95io, "WIN95IO.DLL");
    // The input is active low: bit 0 at the address after N_Type_ADDRESS, so with the default
    // 0x300 it is read at 0x301.
    bool active = (io.vbInp(static_cast<int16_t>(cs.N_Type_ADDRESS + 1)) & 1) == 0;
    // PressEdge must stand before the waiting test. It then records the level on every poll, and a
    // probe already pressed when a command starts waiting is not taken for a new press.
    if (PressEdge(cs, active) && Waiting(link)) {
        const Reading touch = ReadTouch(ctx);
        if (ToolKindTakesTrigger(link.AutoToolKind()))
            link.PassTriggerToTool();
        else
            StoreTriggerPoint(ctx, link, touch);
    }
    return After::Tail;
}

After BranchZ(CounterContext& ctx, MeasuringWindowLink& link) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.win95io, "WIN95IO.DLL");
    // Bit 3 is active low: a reading of 0xF7 means pressed, 0xFF released.
    bool active = (io.vbInp(0x20E) & 8) == 0;
    if (PressEdge(cs, active) && Waiting(link)) StoreTriggerPoint(ctx, link, ReadTouch(ctx));
    return After::Tail;
}

// Picks the branch by interface letter, and for "B" by card type as well. A letter that matches
// nothing has no trigger here and goes straight to the tail.
After Trigger(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display) {
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    if (L == "A") return BranchA(ctx, link);
    if (L == "B") {
        if (cs.BCardType == 1) return BranchB1(ctx, link, display);
        if (cs.BCardType == 0) return BranchB0(ctx, link);
        if (cs.BCardType == 2) return BranchB2(ctx, link);
        if (cs.BCardType == 3 && Waiting(link)) ReadTickPosition(ctx);
        return After::Tail;
    }
    if (L == "N") return BranchN(ctx, link);
    if (L == "Z") return BranchZ(ctx, link);
    if (L == "W") return internal::CncTrigger(ctx, link);
    // The serial boxes, the motorised stage and the USB box.
    if (internal::IsSerialTriggerLetter(ctx)) return internal::SerialTrigger(ctx, link);
    return After::Tail;
}

// The tail; from the display step (displayStep) the position stands as the
// branch left it: no re-read, no offsets, no cross.
void Tail(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display,
          bool displayStep = false) {
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    Position shown = TickPosition(cs);
    if (!displayStep) {
        // M and E read in their trigger. M's trigger is skipped while its
        // reader has failed: the tail reads, so that the next good record
        // ends the failure.
        const bool readInTrigger = L == "M" || L == "E";
        Position at = shown;
        if (!readInTrigger || (L == "M" && cs.ReaderErrorShown)) at = ReadTickPosition(ctx).at;
        if (readInTrigger && cs.NumAxis != 3) at.z = 0;
        // Held before the software zero is subtracted, because this value is what the next reading
        // starts from.
        HoldTickPosition(cs, at);
        // The shown values are a copy: the tick's position stays the machine
        // position, so a source that leaves it untouched does not drift by
        // the offsets.
        shown = {at.x - cs.PosiOffsetX, at.y - cs.PosiOffsetY, at.z - cs.PosiOffsetZ};
        // The cross is transformed from a copy with height 0, so the Z reading does not enter its
        // place and the shown position is left untouched.
        float cx = shown.x, cy = shown.y, cz = 0;
        kernel::MachToWorkPoint(ctx.ks, cx, cy, cz);
        link.DrawCrossLine(cx, cy, cz);
    }
    if (!cs.Sts_MCS) kernel::MachToWorkPoint(ctx.ks, shown.x, shown.y, shown.z);
    // The stage's lengths, work origin and software zero stay in millimetres, so the inch
    // conversion comes last, after the work transform, and touches only the shown copy.
    if (L == "O" && ctx.ks.Unit == "INCH")
        shown = {static_cast<float>(shown.x / 25.4), static_cast<float>(shown.y / 25.4),
                 static_cast<float>(shown.z / 25.4)};
    cs.Text3.clear();
    for (const float v : {shown.x, shown.y, shown.z}) {
        internal::AppendGeneral(cs.Text3, v);
        cs.Text3.push_back('$');
    }
    link.SetText3(cs.Text3);
    // Text3 is set even without a display; the wait tick passes none and leaves the axis texts to
    // its own window.
    if (!display) return;
    FormatDisplay(ctx, shown, cs.OptDMS, cs.DispTextX, cs.DispTextY, cs.DispTextZ);
    if (cs.CoordType == '1' || cs.CoordType == '2' || cs.CoordType == '3')
        display->ShowAxes(cs.DispTextX, cs.DispTextY, cs.DispTextZ);
}

} // namespace

// The usual pattern is a plain count of decimals and is written into the caller's string, reusing
// its storage. A negative count means the pattern is not plain; it is trimmed of its padding
// blanks and handed to the general formatter.
void FormatLength(const CounterContext& ctx, float v, std::string& out) {
    const std::string& pattern = ctx.cs.DecimalFmt;
    const int places = internal::PlainPatternPlaces(pattern);
    if (places >= 0)
        internal::FormatFixed(out, v, places);
    else
        out = b::Format(v, b::Trim(pattern)); // an unusual pattern
}

// Type '1' gives X, Y and Z, '2' the plane radius, angle and Z, '3' the space radius and two
// angles. Any other type leaves the three strings as they were.
void FormatDisplay(const CounterContext& ctx, const Position& p, bool dms, std::string& dx,
                   std::string& dy, std::string& dz) {
    const CounterState& cs = ctx.cs;
    const float X = p.x, Y = p.y, Z = p.z;
    auto fixed = [&](std::string& out, float v) { FormatLength(ctx, v, out); };
    auto general = [](std::string& out, float v) {
        out.clear();
        internal::AppendGeneral(out, v);
    };
    if (cs.CoordType == '1') {
        fixed(dx, X), fixed(dy, Y), fixed(dz, Z);
        return;
    }
    // The arctangent covers only -90 to 90 degrees, so the quadrant is restored from the signs: X
    // = -1, Y = 1 gives -45 + 180 = 135, and X = 1, Y = -1 gives -45 + 360 = 315. X = 0 is settled
    // first to avoid the division. On the positive X axis type '3' shows 360 where type '2' shows
    // 0.
    auto planeAngle = [&](bool sphere) -> float {
        if (X == 0 && Y == 0) return 0;
        if (X == 0) return Y > 0 ? 90.0f : 270.0f;
        double t = Deg(static_cast<double>(Y) / X);
        if (X < 0) return Round4(t + 180);
        if (Y > 0) return Round4(t);
        if (Y == 0) return sphere ? Round4(t + 360) : Round4(t);
        return Round4(t + 360);
    };
    if (cs.CoordType == '2') {
        const float r =
            static_cast<float>(std::sqrt(static_cast<double>(X) * X + static_cast<double>(Y) * Y));
        const float angle = planeAngle(false);
        fixed(dx, r);
        if (dms) {
            // Degrees, whole minutes and whole seconds (cut), as the angle
            // texts of the results print them, without their blanks.
            const double a = std::fabs(static_cast<double>(angle));
            const double d = std::trunc(a);
            // The fraction times 3600 gives whole seconds, cut rather than rounded. For 12.3456
            // that is 1244, hence 20 minutes and 44 seconds, printed as 12:20:44.
            const double sec = std::trunc((a - d) * 0.36 * 10000);
            const int minutes = static_cast<int>(std::trunc(sec / 60));
            const int seconds = static_cast<int>(sec - 60.0 * minutes);
            dy.clear();
            if (angle < 0) dy.push_back('-');
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
            dy.append(buf, static_cast<size_t>(r.ptr - buf));
            dy.push_back(':');
            dy.push_back(static_cast<char>('0' + minutes / 10 % 10));
            dy.push_back(static_cast<char>('0' + minutes % 10));
            dy.push_back(':');
            dy.push_back(static_cast<char>('0' + seconds / 10 % 10));
            dy.push_back(static_cast<char>('0' + seconds % 10));
        } else {
            internal::FormatFixed(dy, angle, 3);
        }
        fixed(dz, Z);
        return;
    }
    if (cs.CoordType == '3') {
        double xy = std::sqrt(static_cast<double>(X) * X + static_cast<double>(Y) * Y);
        const float r = static_cast<float>(std::sqrt(xy * xy + static_cast<double>(Z) * Z));
        float b = 90;
        // The angle is measured from the positive Z axis. At Z = 0 the preset 90 stands and no
        // division is made; a negative arctangent is moved up by 180, so a plane radius of 1 with
        // Z = -1 gives 135.
        if (Z != 0) {
            double t = Deg(xy / Z);
            b = Round4(t >= 0 ? t : t + 180);
        }
        fixed(dx, r);
        // Both angles of this type are printed as plain degrees; the dms choice applies to type
        // '2' only.
        general(dy, planeAngle(true));
        general(dz, b);
    }
}

namespace {

// Steps 1 and 2 of the point step: false when no point is to be taken.
bool StorePoint(CounterContext& ctx, MeasuringWindowLink& link, const Reading& r) {
    CounterState& cs = ctx.cs;
    const double remaining = link.RemainingPoints();
    // Points are taken only while the command still needs some, and only
    // from a reading that succeeded.
    if (!(remaining > 0) || r.failed) return false;
    // MeasuPtCount is the command's last slot, and the slots fill upwards: with MeasuPtCount 4 and
    // 4 points remaining the index is 1, with 1 remaining it is 4. PointWait raises MeasuPtCount
    // by one for its tick, so its single point lands in slot 5.
    const double index = b::RoundHalfEven(ctx.ks.MeasuPtCount - remaining + 1);
    if (index < 0 || index > kernel::kPointBufLast)
        throw b::RuntimeError(9, "Subscript out of range");
    kernel::ElemRecord& p = ctx.ks.PointBuf[static_cast<size_t>(index)];
    p.V1 = r.at.x - cs.PosiOffsetX;
    p.V2 = r.at.y - cs.PosiOffsetY;
    p.V3 = r.at.z - cs.PosiOffsetZ;
    return true;
}

// Steps 3 and 4: count down; the last point runs the finish.
void CountDown(MeasuringWindowLink& link) {
    link.CountDownTo(static_cast<int32_t>(b::RoundHalfEven(link.RemainingPoints())) - 1);
}

} // namespace

// The point must be in its slot before the count-down, since the last one runs the finish, which
// works on the stored points. A failed reading leaves the count alone and the command goes on
// waiting.
void StoreTriggerPoint(CounterContext& ctx, MeasuringWindowLink& link, const Reading& r) {
    if (StorePoint(ctx, link, r)) CountDown(link);
}

Position TickPosition(const CounterState& cs) {
    return {cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ};
}

void HoldTickPosition(CounterState& cs, const Position& at) {
    cs.CurPosiX = at.x, cs.CurPosiY = at.y, cs.CurPosiZ = at.z;
}

// The last held position is passed in as the starting value and the result is held whether or not
// the reading failed, so a caller that stores a point has to test the failed mark.
Reading ReadTickPosition(CounterContext& ctx, ReadMode mode) {
    const Reading r = ReadPosition(ctx, TickPosition(ctx.cs), mode);
    HoldTickPosition(ctx.cs, r.at);
    return r;
}

// ProbeTouched is set before the reading and stays set when that fails: it tells that a touch
// came, not that a point was stored.
Reading ReadTouch(CounterContext& ctx, ReadMode mode) {
    ctx.prompt.Beep();
    ctx.cs.ProbeTouched = true;
    return ReadTickPosition(ctx, mode);
}

// The trigger is polled only at depth 1, with no point wait running and the interface neither
// offline nor failing to read. The tail still runs in those cases, so the displays stay live and a
// later good reading can end a reader failure.
void RunPollingTick(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display) {
    CounterState& cs = ctx.cs;
    DepthGuard depth(cs.TickDepth);
    try {
        ctx.Service();
        link.BeforeTrigger();
        After after = After::Tail;
        // A nested tick (a modal window of the dispatcher, a motion wait
        // inside a branch) and an offline interface poll no trigger.
        if (cs.DummyActive != -1 && cs.TickDepth == 1 && !cs.InterfaceOffline &&
            !cs.ReaderErrorShown) {
            try {
                after = Trigger(ctx, link, display);
            } catch (const DeviceError& e) {
                // Both flags are raised before the message, so a tick running while it is open
                // polls no trigger and reports nothing a second time. The interface stays offline
                // until it is set up again.
                if (!cs.InterfaceOffline) {
                    cs.InterfaceOffline = true;
                    cs.ReaderErrorShown = true; // one report for this failure
                    if (e.Number() == platform::devices::kErrLibraryMissing &&
                        cs.LinearCard == "B" && cs.BCardType == 1)
                        ctx.prompt.MsgBox(ctx.Msg(1548), platform::vbOKOnly, ctx.appTitle);
                    else
                        ctx.prompt.MsgBox("Error " + std::to_string(e.Number()) + " : " + e.what(),
                                          platform::vbOKOnly, ctx.appTitle);
                }
                return;
            }
        }
        if (cs.TickDepth == 1 && !cs.InterfaceOffline &&
            (internal::IsSerialReaderLetter(ctx) || cs.LinearCard == "D" || cs.LinearCard == "G" ||
             cs.LinearCard == "J" || cs.LinearCard == "K"))
            WatchBoxRecords(ctx);
        // End leaves out the tail altogether; Display runs it without a new reading, the software
        // zero or the cross.
        if (after == After::End) return;
        Tail(ctx, link, display, after == After::Display);
    } catch (const std::exception&) {
        // Any other failure ends this tick; the next one starts afresh.
    }
}

// The wait may be polled from inside the measuring window's tick, where the depth is already 1 and
// a further tick would reach 2 and skip its trigger. Starting again from 0 brings this tick to 1;
// the destructor puts the outer depth back, also on an exception. DummyActive must not be -1
// during the call, which is why PointWait sets it to 0 first.
void RunWaitTick(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display) {
    int& depth = ctx.cs.TickDepth;
    struct Restore {
        int& d;
        int outer;
        ~Restore() { d = outer; }
    } restore{depth, depth};
    depth = 0;
    RunPollingTick(ctx, link, display);
}

} // namespace counters
