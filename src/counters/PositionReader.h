#pragma once
// The stage position reader and the small procedures every counter interface
// shares: zeroing an axis, the word card's count decoding, the separate
// serial Z scale and the position text of taught motion lines.
#include <cstdint>
#include <string>

namespace counters {

struct CounterContext;

// The stage position in the unit of the axis factors, compensated by
// CompType; the software zero (PosiOffsetX..Z) is not subtracted.
// ReadMode 0 current, 1 latched at the last touch, 2 the held/retreat counts.
// RawRead -1 asks interfaces "N" and "W" for their raw counts. An interface
// without a source here leaves X, Y, Z as they were passed in.
void GetScalePosi(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode = 0,
                  int16_t RawRead = 0);

// Zeroes axis 1 X, 2 Y, 3 Z in the way the interface allows (a clear command
// to the card, the controller's software zero or PosiOffsetX..Z). A failing
// card library is passed to the caller.
void ZeroCounter(CounterContext& ctx, int16_t Axis);
// The same for a window's button: a failure is shown ("Error " number " : "
// description) instead of ending the event handler.
void ZeroCounterReported(CounterContext& ctx, int16_t Axis);

// Five 16-bit words of the word card to three signed 24-bit counts.
void DecodeWordCounts(int16_t W1, int16_t W2, int16_t W3, int16_t W4, int16_t W5, int32_t& CountX,
                      int32_t& CountY, int32_t& CountZ);

// The separate serial Z scale on Comm2: mode 1 records ended by CR (and the
// next request sent), mode 2 records of fixed length. Other modes give 0.
float ReadSerialZ(CounterContext& ctx, int16_t Mode);

// Appends "X+0012.500, Y-0003.250, Z+0000.000" (with Fmt "0000.000").
void FormatPosText(std::string& Text, const std::string& Fmt, float X, float Y, float Z);

} // namespace counters
