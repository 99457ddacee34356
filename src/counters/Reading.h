#pragma once
// One reading of the stage as it travels from a counter interface to the
// point buffer and the displays: handed on by value, never left in the
// counter state for the next call to pick up.
#include <cstdint>

namespace counters {

// Which position a source gives.
enum class ReadMode : int16_t {
    Current = 0, // where the stage stands now
    Latched = 1, // where the interface latched the last touch
    Retreat = 2, // the held counts: where the serial CNC box backed off to
};

struct Position {
    float x = 0, y = 0, z = 0;
};

struct Reading {
    // The stage in the unit of the axis factors, compensated; the software
    // zero (PosiOffsetX..Z) is not subtracted. An interface without a source
    // gives back the position the reading started from.
    Position at;
    ReadMode mode = ReadMode::Current;
    // No reading: the source failed (reported once) or the word card's error
    // box is up. A failed reading takes no point.
    bool failed = false;
};

} // namespace counters
