/*
 * Turns the raw bytes of the counter boxes into numbers: text fields cut by column, a packet of
 * BCD digits, and a reply frame assembled byte by byte. The functions keep no state of their own;
 * the frame buffer and its index belong to the caller, who passes the same pair to FeedSFrame with
 * each byte. Magnitude supplies the unsigned digits for both packet readers, which take sign and
 * unit from the status byte.
 */
#include "counters/BoxRecords.h"

#include "platform/basic/Basic.h"

#include <cmath>
#include <cstdio>

namespace counters::box {
namespace b = platform::basic;

std::string Field(std::string_view text, long start, long length) {
    if (start < 1 || length < 0) throw b::RuntimeError(5, "Invalid procedure call or argument");
    const size_t from = static_cast<size_t>(start - 1);
    // A start past the end gives an empty field; substr would throw there.
    if (from >= text.size()) return {};
    return std::string(text.substr(from, static_cast<size_t>(length)));
}

std::optional<double> FieldNum(std::string_view text, long start, long length,
                               b::NumberRange range) {
    return b::ValChecked(Field(text, start, length), range);
}

int32_t ToCount(double value) {
    return b::CLng(value * 1000.0);
}

// The high nibble is the tens digit, the low one the ones: 0x45 gives 4 * 10 + 5 = 45.
int16_t BcdToInt(int16_t v) {
    return static_cast<int16_t>((v / 16) * 10 + (v % 16));
}

namespace {

// Four BCD bytes, lowest pair of digits first: hex 45 23 01 00 gives 12345, which is 12.345 at a
// unit of 1000.
double Magnitude(std::string_view p, size_t first) {
    auto d = [&](size_t i) { return static_cast<double>(BcdToInt(static_cast<uint8_t>(p[i]))); };
    return d(first + 3) * 1000000 + d(first + 2) * 10000 + d(first + 1) * 100 + d(first);
}

// Plain decimal text of a value: no exponent, no trailing zeros.
std::string Plain(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    // The zeros stop at the point, so "100.0000" becomes "100." and then "100".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

void PacketValues(std::string_view p, double& x, double& y, double& z) {
    const uint8_t status = static_cast<uint8_t>(p[1]);
    const double unit = (status & 16) ? 10000.0 : 1000.0;
    x = Magnitude(p, 3) / unit * ((status & 1) ? -1 : 1);
    y = Magnitude(p, 7) / unit * ((status & 2) ? -1 : 1);
    z = Magnitude(p, 11) / unit * ((status & 4) ? -1 : 1);
}

std::string DecodeCounterPacket(std::string_view p) {
    const uint8_t status = static_cast<uint8_t>(p[1]);
    const double unit = (status & 16) ? 10000.0 : 1000.0;
    std::string s;
    const char* names[3] = {"X = ", "Y = ", "Z = "};
    for (int a = 0; a < 3; ++a) {
        if (a) s += ",";
        s += names[a];
        s += (status & (1 << a)) ? "-" : "+";
        s += Plain(Magnitude(p, 3 + 4 * static_cast<size_t>(a)) / unit);
    }
    return s;
}

void SFrameValues(const std::array<uint8_t, kSFrameSize>& f, float& x, float& y, float& z) {
    auto v = [&](int i) {
        // The high byte is offset by 16, which lets a value be negative: 16, 1, 2 gives 258 and
        // 15, 255, 255 gives -1.
        return (static_cast<double>(f[i]) - 16) * 65536 + f[i + 1] * 256.0 + f[i + 2];
    };
    x = static_cast<float>(v(4) * 0.5);
    y = static_cast<float>(v(7) * 0.5);
    z = static_cast<float>(v(10));
}

bool FeedSFrame(std::array<uint8_t, kSFrameSize>& frame, int16_t& index, uint8_t byte, float& x,
                float& y, float& z) {
    if (index < 0 && byte != 0x02) return false; // noise between frames
    frame[static_cast<size_t>(++index)] = byte;
    if (index < static_cast<int16_t>(kSFrameSize) - 1) return false;
    // Reset before the ETX check, so a damaged frame without a second STX waits for a new one.
    index = -1;
    if (frame[kSFrameSize - 1] == 0x03) {
        SFrameValues(frame, x, y, z);
        return true;
    }
    // Damaged (a byte lost or added): take up again at the next STX in it.
    for (size_t i = 1; i < kSFrameSize; ++i)
        if (frame[i] == 0x02) {
            // With an STX at i = 5, the 15 bytes from there move to the front and index becomes
            // 14.
            std::array<uint8_t, kSFrameSize> rest{};
            size_t n = kSFrameSize - i;
            for (size_t k = 0; k < n; ++k)
                rest[k] = frame[i + k];
            frame = rest;
            index = static_cast<int16_t>(n - 1);
            break;
        }
    return false;
}

} // namespace counters::box
