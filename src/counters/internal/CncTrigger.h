#pragma once
// The polling tick's branch of the serial CNC box ("W"): the box's latched
// touch becomes the point of the waiting command; while teaching the touch
// is written into the taught list as a probing line; while a part program
// replays it counts down the touches the replayed steps expect.
namespace counters {
struct CounterContext;
class MeasuringWindowLink;
} // namespace counters

namespace counters::internal {

// false: the tick ends without a display (a taught touch waits for the
// box's return report); true: the tick's tail follows.
bool CncTrigger(CounterContext& ctx, MeasuringWindowLink& link);

} // namespace counters::internal
