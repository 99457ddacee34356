#pragma once
// The record readers of the serial counter boxes, called by the position
// reader for the letters C, F, H, I, L, M, Q, T, V and U with a serial box.
#include "counters/Reading.h"
#include "counters/RecordLayout.h"

#include <array>
#include <cstdint>
#include <string>

namespace counters {
struct CounterContext;
struct CounterState;
} // namespace counters

namespace counters::internal {

// What one source of the position reader gives, before the axis factors.
struct SourceReading {
    enum class Path {
        None,   // nothing read: the reading keeps the position it started from
        Failed, // the read was abandoned: no position, the reading failed
        Raw,    // raw counts asked for, in `value` as they are
        Count,  // scale counts in `counts` (thousandths, the scale's sign reversed)
        Value,  // lengths in `value`
    };
    Path path = Path::None;
    Position value{};
    std::array<int32_t, 3> counts{};
    bool touchMark = false; // the box's record carried the touch mark

    static SourceReading Counted(const std::array<int32_t, 3>& c) {
        return {Path::Count, {}, c, false};
    }
    static SourceReading Valued(const Position& v) { return {Path::Value, v, {}, false}; }
};

// The counts the interface gave last: a source that reads only some axes
// (or none in this mode) gives the others as they were.
std::array<int32_t, 3> LastCounts(const CounterState& cs);

// True when `letter` is a serial box read here.
bool IsSerialReaderLetter(const CounterContext& ctx);
SourceReading ReadSerialBox(CounterContext& ctx, ReadMode mode);

// The record-layout settings of the interface.
box::LayoutKeys KeysOf(const CounterState& cs);
// The layout of the interface's record of `kind`.
box::RecordLayout LayoutOf(const CounterState& cs, box::RecordKind kind);

// Cuts records from `buf` until one decodes; records that do not decode
// are dropped like damaged text. `dropped` counts what was dropped.
bool NextRecord(std::string& buf, const box::RecordLayout& layout, box::Decoded& d,
                std::string& record, int& dropped);

// Where records are taken one at a time (H, V, the touch records) those
// waiting behind are kept, but not more than a few: a box sending faster
// than it is read loses its oldest ones (counted in `dropped`).
void KeepRecent(std::string& buf, const box::RecordLayout& layout, int& dropped);

// Waits on port 1 or 2, bounded by RecordWaitMs on the monotonic clock and serving the
// context's wait hook, until `count` bytes are waiting on the port.
bool WaitForBytes(CounterContext& ctx, int port, int32_t count);

} // namespace counters::internal
