#pragma once
// Whether a serial counter box's records are being read at all. A box whose
// every record is dropped (a record length or columns in the settings that
// are not the box's) would leave the counters standing still without a
// word; the polling tells the operator once, until a record is read again.
#include <cstdint>

namespace counters {

struct CounterContext;
struct CounterState;

struct RecordWatch {
    bool armed = false;   // marks taken
    bool told = false;    // reported in this spell
    uint32_t decoded = 0; // records read when the marks were taken
    uint32_t dropped = 0; // records dropped since then are counted from here
};

// Dropped records in a row, none read, that count as a box whose records
// do not match its layout.
constexpr uint32_t kUnmatchedRecords = 3;

// True exactly once per spell in which kUnmatchedRecords records were
// dropped and none read; a record read ends the spell. The first call, and
// one that sees the counts go back (a state started afresh), only take the
// marks.
bool RecordsUnmatched(RecordWatch& w, uint32_t decodedCount, uint32_t droppedCount);

// The tick's check for the serial boxes: the message once per spell. The
// watch is kept per counter state.
void WatchBoxRecords(CounterContext& ctx);
// A new record layout or line: the box's records are judged afresh.
void RestartRecordWatch(const CounterState& cs);

} // namespace counters
