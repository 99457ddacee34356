#pragma once
// The measuring window's polling tick: the program's main loop on the counter
// side. It polls the trigger of the counter interface, turns a trigger into a
// point of the current command, and shows the stage position.
#include "counters/Reading.h"

#include <cstdint>
#include <string>

namespace counters {

struct CounterContext;
struct CounterState;

// What the tick needs of the measuring window (which implements it).
class MeasuringWindowLink {
public:
    virtual ~MeasuringWindowLink() = default;
    // Val of pnlPointCount's caption: the points the current command still needs.
    virtual double RemainingPoints() const = 0;
    // pnlPointCount's caption := n.
    virtual void SetRemainingPoints(int32_t n) = 0;
    // Panel3D17 shows the text of message 451: the command waits for points.
    virtual bool WaitingForPoints() const = 0;
    // lblPointCount's caption := n; its change runs the measuring dispatcher
    // at once, which finishes the command when n is 0.
    virtual void SetPointCountLabel(int32_t n) = 0;
    // A point was taken and `left` remain: both captions count down, and the
    // last point finishes the command.
    virtual void CountDownTo(int32_t left) {
        SetRemainingPoints(left);
        SetPointCountLabel(left);
    }
    // The message number whose text Panel3D17 shows (451 waiting for points,
    // 907, 908 the other states the switch line knows), 0 for another text.
    virtual int16_t CommandStateMessage() const { return WaitingForPoints() ? 451 : 0; }
    // Frozen-video title and the serial lens changer's poll (tick steps 2, 3).
    virtual void BeforeTrigger() {}
    // Image tools: the kind of the active tool, a calculation pending, and
    // the hand-over of a trigger to them (quick-panel items 36 / 37).
    virtual int32_t AutoToolKind() const { return 0; }
    virtual bool ToolCalculationPending() const { return false; }
    virtual void PassTriggerToTool() {}
    // The element recall window is closed after a card point.
    virtual void UnloadRecallWindow() {}
    // Text3 := the shown position ("x$y$z$").
    virtual void SetText3(const std::string& text) {}
    // The 3-D view's cross at work coordinates, when the view has a drawing.
    virtual void DrawCrossLine(float x, float y, float z) {}
};

// The counter windows' three position displays.
class CounterDisplay {
public:
    virtual ~CounterDisplay() = default;
    // The counter window's DispX_Axis..DispZ_Axis, copied to the small panel.
    virtual void ShowAxes(const std::string& x, const std::string& y, const std::string& z) = 0;
    // Fore colour of one display (0 X, 1 Y, 2 Z), RGB as 0xBBGGRR.
    virtual void SetAxisColor(int axis, uint32_t bgr) {}
};

// One tick. Every error ends the tick quietly; a failing device puts the
// interface offline (reported once). A tick entered while another runs (from
// a modal window opened by the dispatcher, or a motion wait) does not poll
// the trigger.
void RunPollingTick(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display);

// The tick of a modal wait that stands in for the measuring window's polling
// while that is held (the approach-point wait): it polls the trigger even
// when the wait was opened from inside a tick, whose own trigger step has
// already cleared its touch. The depth of the ticks around it is kept.
void RunWaitTick(CounterContext& ctx, MeasuringWindowLink& link, CounterDisplay* display);

// The position the tick holds (CurPosiX..Z): the machine position of its
// last reading, where a reading of an interface without a source starts.
Position TickPosition(const CounterState& cs);
void HoldTickPosition(CounterState& cs, const Position& at);
// A reading of the tick: read from the position the tick holds, which then
// holds the reading.
Reading ReadTickPosition(CounterContext& ctx, ReadMode mode = ReadMode::Current);
// A probe touch: the beep, the probe flag, and the tick's reading in `mode`.
Reading ReadTouch(CounterContext& ctx, ReadMode mode = ReadMode::Current);

// The common point step of every trigger branch: stores the reading less the
// software zero at PointBuf(MeasuPtCount - remaining + 1), counts down and
// writes the label (the dispatcher). Stores nothing when no point remains or
// the reading failed.
void StoreTriggerPoint(CounterContext& ctx, MeasuringWindowLink& link, const Reading& r);

// One length as the displays show it: DecimalFmt without its blanks.
void FormatLength(const CounterContext& ctx, float v, std::string& out);

// The three display texts of a position in the form of CoordType.
void FormatDisplay(const CounterContext& ctx, const Position& p, bool dms, std::string& dx,
                   std::string& dy, std::string& dz);

} // namespace counters
