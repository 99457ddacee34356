#pragma once
// Taking the approach point after the last touch of a probe command: the
// stage position from which the finish judges on which side of the element
// the probe stood. It goes into PointBuf(MeasuPtCount + 1), less the
// software zero. While it waits, DummyActive is -1 so the measuring window's
// polling takes no points; the wait watches the interface's own trigger
// (the touch is the approach point) or, with AutoDummy, waits until the
// probe has backed away AutoDummyLength from the last point (and from a
// position refused before, when there was one). It ends taken,
// cancelled, timed out or skipped; only a taken point sets
// CounterState::ApproachPointTaken, so that a finish never judges from a
// stale slot. Widget-free: the point-wait window drives it from its timer.
#include <array>
#include <functional>
#include <optional>

namespace counters {

struct CounterContext;
class CounterDisplay;

enum class ApproachResult { Waiting, Taken, Cancelled, TimedOut, Skipped };

struct PointWaitOptions {
    bool autoDummy = false;
    float autoDummyLength = 0.5f; // in the unit of the readings
    // A position already refused as the approach point (less the software
    // zero): the back-off takes none within autoDummyLength of it either.
    std::optional<std::array<float, 3>> awayFrom;
    double timeLimitSeconds = 120;
    // Monotonic seconds; the steady clock unless a test gives one.
    std::function<double()> now;
};

class PointWait {
public:
    PointWait(CounterContext& ctx, PointWaitOptions options);

    // Activation: the wait starts (an interface without a trigger, "E",
    // skips it at once).
    ApproachResult Start();
    // One tick of the window's timer: the trigger or the back-off, the time
    // limit, and the counter displays (the stage less the software zero, in
    // machine coordinates). Also when the wait was opened from inside the
    // measuring window's polling tick.
    ApproachResult Poll(CounterDisplay* display);
    // "OK": the present position now. "QUIT": no approach point.
    ApproachResult Ok();
    ApproachResult Quit();
    ApproachResult Result() const { return result_; }

private:
    ApproachResult Finish(ApproachResult r, bool store, float x = 0, float y = 0, float z = 0);
    ApproachResult PollBackOff();
    ApproachResult PollTrigger();
    void ShowPosition(CounterDisplay* display);
    double Now() const;

    CounterContext& ctx_;
    PointWaitOptions o_;
    double started_ = 0;
    ApproachResult result_ = ApproachResult::Waiting;
};

} // namespace counters
