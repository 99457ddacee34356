/*
 * Turns commands into the box's text frames and its lines back into values. The Text functions
 * return a frame without its ending; FrameOf adds the checksum and CR LF just before sending. On
 * the way in, LineSplitter cuts the byte stream into lines and DecodeLine sorts each one into an
 * answer or a status, checking a status against its checksum. Only LineSplitter keeps anything
 * between calls.
 */
#include "motion/cncbox/CncFrames.h"

#include "platform/basic/Basic.h"
#include "platform/basic/Checksum.h"

#include <cmath>
#include <limits>

namespace motion::cncbox {
namespace b = platform::basic;

namespace {

std::string Head(std::string_view code) {
    return "@" + std::string(code) + "00";
}

// Two-digit or longer hexadecimal text to a value; nullopt for any other
// character or an empty text.
std::optional<uint32_t> HexValue(std::string_view s) {
    // More than eight digits are refused, so the value cannot overflow 32 bits.
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

} // namespace

std::string CheckSumX(std::string_view text) {
    // The characters' 16-bit codes XORed: for ASCII text the high bytes are
    // zero, so the sum fits one byte.
    return b::Hex(b::XorChecksum(text));
}

// Pads with zeros but never cuts: 5000 at width 8 becomes "00001388". A negative value goes out
// just as b::Hex writes it, whatever the width.
std::string HexField(int32_t value, int width) {
    std::string h = b::Hex(value);
    if (value >= 0 && static_cast<int>(h.size()) < width)
        h.insert(0, static_cast<size_t>(width) - h.size(), '0');
    return h;
}

std::optional<int32_t> MmToBox(double mm) {
    // Thousandths of a millimetre, ties going to the even count: 2.5 becomes 2 and 3.5 becomes 4.
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined.
    const double v = b::RoundHalfEven(mm * 1000.0);
    if (!std::isfinite(v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string FrameOf(std::string_view text) {
    // Trimmed first, so that the sum covers exactly the characters sent. "@STAT00" sums to 52h and
    // goes out as "@STAT0052" with CR LF.
    const std::string t = b::Trim(text);
    return t + CheckSumX(t) + "\r\n";
}

std::string TextSTAT() {
    return TextPlain("STAT");
}

std::string TextABSS(int32_t x, int32_t y, int32_t z) {
    return Head("ABSS") + HexField(x, 8) + HexField(y, 8) + HexField(z, 8) + HexField(0, 8);
}

std::string TextRELS(int32_t x, int32_t y, int32_t z) {
    return Head("RELS") + HexField(x, 8) + HexField(y, 8) + HexField(z, 8) + HexField(0, 8);
}

std::string TextSPDP(int32_t start, int32_t top, int32_t accelTime, int16_t type) {
    std::string t = Head("SPDP");
    // These share the field in which TextAxisSpeed puts 00 to 02. Any other type leaves the field
    // out, which moves the speeds two places forward.
    if (type == 1) t += "04";
    if (type == 2) t += "05";
    if (type == 3) t += "06";
    return t + HexField(start, 8) + HexField(top, 8) + HexField(accelTime, 8);
}

std::string TextHOME(int32_t x, int32_t y, int32_t z) {
    return Head("HOME") + HexField(x, 8) + HexField(y, 8) + HexField(z, 8) + HexField(1500, 8);
}

std::string TextREVD(int32_t x, int32_t y, int32_t z) {
    // Four-digit fields, unlike the other moves: 3 mm is 3000 counts, "0BB8".
    return Head("REVD") + HexField(x, 4) + HexField(y, 4) + HexField(z, 4) + "0000";
}

std::string TextSFLS(const std::array<int32_t, 6>& limits) {
    std::string t = Head("SFLS");
    for (int32_t v : limits)
        t += HexField(v, 8);
    return t;
}

std::string TextHSFT(int32_t x, int32_t y, int32_t z) {
    return Head("HSFT") + HexField(x, 8) + HexField(y, 8) + HexField(z, 8) + HexField(0, 8);
}

std::string TextVACC(int32_t accel, int32_t joySpeed) {
    std::string t = Head("VACC") + HexField(accel, 4);
    // A negative speed means no field at all. 100 and 150 give "@VACC0000640096"; 100 and -1 give
    // "@VACC000064".
    if (joySpeed >= 0) t += HexField(joySpeed, 4);
    return t;
}

std::string TextPlain(std::string_view code) {
    return Head(code);
}

std::string TextAxisSpeed(std::string_view axis, int32_t start, int32_t top, int32_t accelTime) {
    // Any axis but "Y" and "Z" gets "00".
    const std::string code = axis == "Y" ? "01" : axis == "Z" ? "02" : "00";
    return Head("SPDP") + code + HexField(start, 8) + HexField(top, 8) + HexField(accelTime, 8);
}

BoxLine DecodeLine(std::string_view line) {
    BoxLine out;
    // The min keeps substr from throwing on an empty line, which then decodes as an answer without
    // OK.
    out.code = std::string(line.substr(std::min<size_t>(1, line.size()), 4));
    if (out.code != "STAT") {
        out.kind = LineKind::Answer;
        // The OK follows the seven-character head, as in "@HOME00OK".
        out.ok = line.size() >= 9 && line.substr(7, 2) == "OK";
        return out;
    }
    if (line.size() <= 40) {
        out.kind = LineKind::ShortStat;
        return out;
    }
    // Set ahead of the checks, so that each early return below reports a bad frame. The stat
    // fields may then be half filled and count only with LineKind::Stat.
    out.kind = LineKind::BadStat;
    // The checksum is a two-digit hexadecimal value: "0A" stands for 0Ah.
    const auto sum = HexValue(line.substr(39, 2));
    if (!sum || *sum != b::XorChecksum(line.substr(0, 39))) return out;
    StatFrame& f = out.stat;
    for (size_t a = 0; a < 3; ++a) {
        const auto v = HexValue(line.substr(5 + 8 * a, 8));
        if (!v || line.substr(5 + 8 * a, 8).size() != 8) return out;
        // The cast brings back the sign: "FFFFFC18" is read as 4294966296 and becomes -1000.
        f.counts[a] = static_cast<int32_t>(*v);
    }
    const auto status = HexValue(line.substr(37, 2));
    if (!status) return out;
    f.status = static_cast<int>(*status);
    f.latched = line.substr(29, 2) == "OK";
    f.key = std::string(line.substr(31, 4));
    f.returned = line.substr(35, 2) == "OK";
    out.kind = LineKind::Stat;
    return out;
}

std::vector<std::string> LineSplitter::Feed(std::string_view bytes) {
    std::vector<std::string> lines;
    for (char c : bytes) {
        // An unfinished line stays in pending_ for the next call, so a frame split over two reads
        // comes out whole. Lines keep their CR LF.
        pending_.push_back(c);
        if (c == '\n') {
            lines.push_back(std::move(pending_));
            // A moved-from string has no guaranteed content, so it is emptied before the next line
            // starts.
            pending_.clear();
        }
    }
    return lines;
}

} // namespace motion::cncbox
