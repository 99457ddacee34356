#pragma once
// The record readers of the serial counter boxes, called by the position
// reader for the letters C, F, H, I, L, M, Q, T, V and U with a serial box.
#include "counters/RecordLayout.h"

#include <cstdint>
#include <string>

namespace counters {
struct CounterContext;
struct CounterState;
} // namespace counters

namespace counters::internal {

enum class SerialPath { None, Count, Value };

// True when `letter` is a serial box read here. The path says how the
// reader goes on: Count (ScaleCountX..Z set), Value (X, Y, Z set) or None
// (X, Y, Z left as passed in).
bool IsSerialReaderLetter(const CounterContext& ctx);
SerialPath ReadSerialBox(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode);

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
