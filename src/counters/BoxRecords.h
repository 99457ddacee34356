#pragma once
// The records of the serial counter boxes as plain functions on bytes: the
// field rule, the binary packet of box "I" and the reply frame of box "S"
// (the text records' layouts are in RecordLayout.h). The readers and the
// tick's branches use them; tests feed them byte arrays.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/CheckedNumber.h"

namespace counters::box {

// The n bytes from column `start` (1-based), fewer where the text ends.
// A start below 1 or a negative length is run-time error 5.
std::string Field(std::string_view text, long start, long length);
// The number of a field by the counter-box number rule (0 without one),
// through the checked way in: nothing when it overflows or lies outside
// `range`, so that no damaged reply becomes a position.
std::optional<double> FieldNum(std::string_view text, long start, long length,
                               platform::basic::NumberRange range = platform::basic::kAnyFinite);
// A value times 1000 as a count, halves to the even neighbour.
int32_t ToCount(double value);

// --- box "I": 17-byte packet, byte 0 the mark 254 ---
constexpr uint8_t kPacketMark = 254;
constexpr size_t kPacketSize = 17;
int16_t BcdToInt(int16_t b);
// "X = +12.345,Y = -0.5,Z = +0" for one 17-byte packet (bytes 0..16).
std::string DecodeCounterPacket(std::string_view packet);
// The three signed values of a packet.
void PacketValues(std::string_view packet, double& x, double& y, double& z);

// --- box "S": 20-byte reply frame, STX (02) first and ETX (03) last ---
constexpr size_t kSFrameSize = 20;
// Feeds one byte into the frame being assembled (`index` the last byte
// stored, -1 none). A frame starts only at STX; a frame whose last byte is
// not ETX is damaged: assembly restarts at the next STX inside it. True when
// a whole frame was completed: x, y, z are its values (counts of the box).
bool FeedSFrame(std::array<uint8_t, kSFrameSize>& frame, int16_t& index, uint8_t byte, float& x,
                float& y, float& z);
// The values of a frame by its byte table.
void SFrameValues(const std::array<uint8_t, kSFrameSize>& frame, float& x, float& y, float& z);

} // namespace counters::box
