#pragma once
// The serial CNC box's ASCII frames: command frames from the program
// ("@" + code + "00" + fields + checksum + CR LF), the box's answers
// ("@" + code + "00OK" ...) and its status frames (STAT: counts, latch, key,
// return position, status byte). Plain functions, no port.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace motion::cncbox {

// XOR of the character codes, upper-case hexadecimal without leading zeros
// ("A" for 0Ah, "52" for "@STAT00").
std::string CheckSumX(std::string_view text);

// A 32-bit field: upper-case hexadecimal, a value of 0 or more padded with
// "0" to `width` digits, a negative one as its 32-bit two's complement.
std::string HexField(int32_t value, int width);
// Millimetres to box units (0.001 mm), rounded half to even; nullopt when the
// result is not a finite 32-bit value.
std::optional<int32_t> MmToBox(double mm);

// The frame text as the program sends it: trimmed text + checksum + CR LF.
std::string FrameOf(std::string_view text);

// Frame texts (without checksum) of the box commands.
std::string TextSTAT();
// Absolute and relative moves: X, Y, Z in box units.
std::string TextABSS(int32_t x, int32_t y, int32_t z);
std::string TextRELS(int32_t x, int32_t y, int32_t z);
// Speed profile: selector by type (1 "04", 2 "05", 3 "06", none otherwise).
std::string TextSPDP(int32_t start, int32_t top, int32_t accelTime, int16_t type);
std::string TextHOME(int32_t x, int32_t y, int32_t z);
// Return distance, box units, 4-digit fields.
std::string TextREVD(int32_t x, int32_t y, int32_t z);
std::string TextSFLS(const std::array<int32_t, 6>& limits);
std::string TextHSFT(int32_t x, int32_t y, int32_t z);
// Acceleration and joystick speed; a negative joystick speed is left out.
std::string TextVACC(int32_t accel, int32_t joySpeed);
// A command without fields: SPDH, SPDL, STOP, PCMD, VCMD, RDKB, LATF, LSIL, LSIC, CPOS.
std::string TextPlain(std::string_view code);
// The console's axis speed frame: axis code "00", "01", "02" and three fields.
std::string TextAxisSpeed(std::string_view axis, int32_t start, int32_t top, int32_t accelTime);

// A decoded status frame.
struct StatFrame {
    std::array<int32_t, 3> counts{};
    bool latched = false;  // "OK" at 30-31: the counts were latched at a touch
    std::string key;       // characters 32-35; "0600" no key
    bool returned = false; // "OK" at 36-37: the counts are the return position
    int status = 0;        // status byte
};

enum class LineKind {
    Stat,      // a STAT frame with a good checksum
    BadStat,   // a STAT frame with a wrong checksum or a field that is no hex number
    ShortStat, // a line starting "@STAT" of 40 characters or fewer (no fields)
    Answer,    // an answer to a command
};

struct BoxLine {
    LineKind kind = LineKind::Answer;
    StatFrame stat;   // Stat only
    std::string code; // characters 2-5
    bool ok = false;  // Answer: "OK" at 8-9
};

// Decodes one line (its CR LF included or not).
BoxLine DecodeLine(std::string_view line);

// Cuts the bytes read from the port into lines ended by LF; a line may come
// over several reads, and several in one read.
class LineSplitter {
public:
    std::vector<std::string> Feed(std::string_view bytes);
    void Clear() { pending_.clear(); }

private:
    std::string pending_;
};

} // namespace motion::cncbox
