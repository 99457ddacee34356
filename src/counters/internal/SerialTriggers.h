#pragma once
// The polling tick's trigger branches of the serial counter boxes, the USB
// box and the serial motion box / motion controller (letters C D E F G H I
// J K L M O Q S T U V), and of the serial CNC box (W, in CncTrigger.cpp).
#include <cstdint>

namespace counters {
struct CounterContext;
class MeasuringWindowLink;
} // namespace counters

namespace counters::internal {

// How the branch leaves the tick: the whole tail, the display step (the
// position as the branch left it, no re-read, no offsets), or at once.
enum class TickExit { Tail, Display, End };

bool IsSerialTriggerLetter(const CounterContext& ctx);
TickExit SerialTrigger(CounterContext& ctx, MeasuringWindowLink& link);

// The serial CNC box: its latched touch becomes the point of the waiting
// command; while teaching the touch is written into the taught list as a
// probing line; while a part program replays it counts down the touches
// the replayed steps expect. End: a taught touch waits for the box's return
// report (no display this tick).
TickExit CncTrigger(CounterContext& ctx, MeasuringWindowLink& link);

} // namespace counters::internal
