#pragma once
// The stage position reader and the small procedures every counter interface
// shares: zeroing an axis, the word card's count decoding, the separate
// serial Z scale and the position text of taught motion lines.
#include "counters/Reading.h"

#include <cstdint>
#include <string>

namespace counters {

struct CounterContext;

// One reading of the stage: the interface's source read in `mode`, its
// counts or values through the axis factors, compensated by CompType and
// moved to the cross hair for image tool 16. An interface without a source
// gives back `from`. `rawCounts` asks interfaces "N" and "W" for their raw
// counts (no factors, no compensation). A failing source is reported once
// (until a good reading) and gives a failed reading.
Reading ReadPosition(CounterContext& ctx, const Position& from, ReadMode mode = ReadMode::Current,
                     bool rawCounts = false);

// ReadPosition for callers that keep the position in three numbers:
// ReadMode 0 current, 1 latched, 2 retreat; RawRead -1 the raw counts.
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
