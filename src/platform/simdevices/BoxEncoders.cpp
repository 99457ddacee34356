/*
 * Formats axis values and scale counts as the byte strings a counter box or motion controller
 * would send. Most builders produce text records from signed, zero-filled fields made by Num,
 * differing in labels, widths and line ends. PacketI and FrameS pack the numbers into bytes
 * instead, and the Motion functions frame integer counts between two control bytes. No state is
 * kept between calls, so each result depends on the arguments alone.
 */
#include "platform/simdevices/BoxEncoders.h"

#include "platform/basic/Checksum.h"

#include <cmath>
#include <cstdio>

namespace platform::simdevices {

// The width counts sign and point, so Num(12.5, 9, 3) gives "+0012.500". A value too large for the
// width lengthens the field instead of being cut, which moves whatever follows it.
std::string Num(double v, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+0*.*f", width, decimals, v);
    return buf;
}

// The touch mark shows only in the Y record; for axis 1 it is ignored.
std::string RecordC1(int axis, double value, bool touchMark) {
    std::string head = axis == 1 ? "X: " : (touchMark ? "YT:" : "Y: ");
    return head + Num(value, 12, 4) + "\r\n";
}

std::string RecordC2(const Vec& v) {
    return "X: " + Num(v[0], 9, 3) + "    " + Num(v[1], 9, 3) + "\r\n";
}

namespace {
// A text already longer than length - 2 is not cut, so the record then exceeds `length`.
std::string PadTo(std::string s, int length) {
    // Filled with blanks to length - 2, then CR LF.
    if (static_cast<int>(s.size()) < length - 2)
        s.append(static_cast<size_t>(length - 2) - s.size(), ' ');
    return s + "\r\n";
}
// `start` is a column counted from 1. Characters beyond the record's end are dropped, so its
// length stays fixed.
void Put(std::string& rec, int start, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        size_t at = static_cast<size_t>(start - 1) + i;
        if (at < rec.size()) rec[at] = text[i];
    }
}
} // namespace

// Both heads are nine characters long, so the mark does not shift the numbers.
std::string RecordL(const Vec& v, bool touchMark, int length) {
    std::string s = touchMark ? "L:T      " : "L:       ";
    s += Num(v[0], 11, 4) + "    " + Num(v[1], 11, 4);
    return PadTo(s, length);
}

// comInStriLeng includes the CR LF. Where fields overlap, the later axis overwrites the earlier.
std::string RecordFixed(const Vec& v, const BoxLayout& l) {
    std::string rec(static_cast<size_t>(std::max(l.comInStriLeng - 2, 0)), ' ');
    Put(rec, l.xSt, Num(v[0], l.xLen, 3));
    Put(rec, l.ySt, Num(v[1], l.yLen, 3));
    Put(rec, l.zSt, Num(v[2], l.zLen, 3));
    return rec + "\r\n";
}

std::string RecordG(const Vec& v, int length) {
    return PadTo("X" + Num(v[0], 11, 4) + " Y" + Num(v[1], 11, 4), length);
}

std::string RecordJ(const Vec& v) {
    return "X:" + Num(v[0], 9, 3) + " Y:" + Num(v[1], 9, 3) + "\r\n";
}

std::string RecordF(const Vec& v, int counterType) {
    std::string s = Num(v[0], 10, 3) + "," + Num(v[1], 10, 3);
    if (counterType == 3) s += "," + Num(v[2], 10, 3);
    return s + "\r\n";
}

std::string RecordFZ(double z) {
    return Num(z, 10, 3) + "\r\n";
}

std::string RecordH(const Vec& v) {
    return "X" + Num(v[0], 10, 3) + " Y" + Num(v[1], 10, 3) + " Z " + Num(v[2], 10, 3) + "\r";
}

std::string PacketI(const Vec& v, bool inch) {
    std::string p(17, '\0');
    p[0] = static_cast<char>(254);
    uint8_t status = inch ? 16 : 0;
    for (int a = 0; a < 3; ++a) {
        if (v[static_cast<size_t>(a)] < 0) status |= static_cast<uint8_t>(1 << a);
        // Magnitude in thousandths, or ten-thousandths for inch; the sign travels only in status
        // bits 0 to 2.
        long long m = std::llround(std::fabs(v[static_cast<size_t>(a)]) * (inch ? 10000 : 1000));
        for (int k = 0; k < 4; ++k) {
            int two = static_cast<int>(m % 100);
            m /= 100;
            // Two decimal digits per byte, lowest pair first: 12.345 becomes 12345 and is stored
            // as 0x45, 0x23, 0x01, 0x00. Digits above the eighth are lost.
            p[static_cast<size_t>(3 + 4 * a + k)] = static_cast<char>((two / 10) * 16 + two % 10);
        }
    }
    p[1] = static_cast<char>(status);
    return p;
}

std::string RecordM(const Vec& v, int numAxis, bool touchMark) {
    std::string s = "X" + Num(v[0], 10, 3) + " Y" + Num(v[1], 10, 3);
    if (numAxis == 3) s += " Z" + Num(v[2], 10, 3);
    if (touchMark) s += " T";
    return s + "\r\n";
}

std::string RecordQ(const Vec& v) {
    auto axis = [](double d) {
        // Rounding to whole thousandths before splitting lets a carry reach the integer part:
        // 1.9996 gives "+0002.000".
        long long m = std::llround(std::fabs(d) * 1000);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%c%04lld.%03lld", d < 0 ? '-' : '+', m / 1000, m % 1000);
        return std::string(buf);
    };
    return "X:" + axis(v[0]) + "  Y:" + axis(v[1]) + "\r\n";
}

std::string RecordT(const Vec& v, int tCard) {
    if (tCard == 1) return "X = " + Num(v[0], 9, 3) + ", Y = " + Num(v[1], 9, 3) + "\r\n";
    return "X:" + Num(v[0], 9, 3) + " Y:" + Num(v[1], 9, 3) + "\r\n";
}

std::string RecordU(const Vec& v, int numAxis) {
    std::string s = "X:" + Num(v[0], 11, 4) + "   Y: " + Num(v[1], 11, 4);
    if (numAxis == 3) s += "   Z: " + Num(v[2], 11, 4);
    return s + "   \n\n"; // the shortest record the reader takes
}

std::string FrameS(const Vec& v) {
    std::string f(20, '\0');
    f[0] = 0x02, f[1] = 0x32, f[19] = 0x03;
    auto put = [&](int at, long long raw) {
        // The top byte is biased by 16 and rounded down for negatives, which keeps `rest` within
        // 0..65535. For -1 mm in X, raw is -2000, giving the bytes 15, 248, 48.
        long long b0 = raw / 65536 + 16 - (raw % 65536 < 0 ? 1 : 0);
        long long rest = raw - (b0 - 16) * 65536;
        f[static_cast<size_t>(at)] = static_cast<char>(b0);
        f[static_cast<size_t>(at + 1)] = static_cast<char>(rest / 256);
        f[static_cast<size_t>(at + 2)] = static_cast<char>(rest % 256);
    };
    put(4, std::llround(v[0] * 2000)); // X and Y in half counts
    put(7, std::llround(v[1] * 2000));
    put(10, std::llround(v[2] * 1000));
    return f;
}

std::string ZScaleRecord1(double z) {
    return "Z " + Num(z, 10, 3) + "\r";
}

namespace {
// Keeps seven characters by dropping digits above the sixth: 1234567 becomes "+234567".
std::string Field7(int64_t c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%06lld", c < 0 ? '-' : '+',
                  static_cast<long long>(c < 0 ? -c : c) % 1000000);
    return buf;
}
} // namespace

std::string MotionPositionFrame(const std::array<int64_t, 3>& c, int fields) {
    std::string f(1, static_cast<char>(17));
    for (int a = 0; a < fields && a < 3; ++a)
        f += Field7(c[static_cast<size_t>(a)]);
    return f + static_cast<char>(19);
}

// Differs from the position frame by the byte 204 after the opening 17.
std::string MotionTouchFrame(const std::array<int64_t, 3>& c, int fields) {
    std::string f{static_cast<char>(17), static_cast<char>(204)};
    for (int a = 0; a < fields && a < 3; ++a)
        f += Field7(c[static_cast<size_t>(a)]);
    return f + static_cast<char>(19);
}

// The checksum covers the whole frame passed in, end byte included, so add it last.
std::string MotionFrameWithXor(std::string frame, bool addChecksum) {
    if (!addChecksum) return frame;
    return frame + static_cast<char>(platform::basic::XorChecksum(frame));
}

} // namespace platform::simdevices
