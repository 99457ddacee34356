/*
 * Loads and saves the text and line styles of new marks in an ini file, and turns typed input into
 * values a mark can hold. Sizes, colours and the pen type are forced into range while reading, so
 * a damaged entry still yields a usable style. The writers store the fields without range checks.
 * Applying a style only copies it into MarkSettings, so saving it is a separate call.
 */
#include "marks/MarkStyle.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

namespace marks {

namespace pb = platform::basic;
namespace pp = platform::profile;

namespace {

constexpr const char* kText = "MarkTextSetting";
constexpr const char* kLine = "MarkLineSetting";

// A number as a whole number within [lo, hi]: nearest, halves to even.
double Whole(double v, double lo, double hi) {
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(v)) return lo;
    // The inner clamp keeps huge values away from the rounding, the outer one sets the final
    // range. With limits 1 and 32767, 40000 becomes 32768 and then 32767; 2.5 becomes 2.
    return std::clamp(pb::RoundHalfEven(std::clamp(v, lo - 1, hi + 1)), lo, hi);
}

// The leading number of a key (a value too large for a number reads as the
// default); `room` the longest value read, in characters.
double Number(const char* section, const char* key, const char* def, int room,
              const std::string& ini) {
    return pp::GetProfileNumber(section, key, def, room + 1, ini);
}

// Both limits are exact as doubles, so a clamped colour always fits the int32_t cast.
constexpr double kInt32Min = -2147483648.0, kInt32Max = 2147483647.0;

} // namespace

int16_t WholePoints(double points) {
    return static_cast<int16_t>(Whole(points, 1, 32767));
}

int32_t TypedLineSize(const std::string& text, int32_t old) {
    // Beyond any number: nothing to take.
    const auto v = pb::ValChecked(text);
    // Zero keeps the old size, but other small or negative numbers are taken and raised to 1, such
    // as 0.3 or -3.
    if (!v || *v == 0) return old;
    return static_cast<int32_t>(Whole(*v, 1, 32767));
}

bool MarkCaptionOf(const std::string& typed, std::string& caption) {
    // The line break test comes before the assignment, so a refused text leaves `caption` as it
    // was. Text of blanks alone is accepted as an empty caption.
    if (typed.find_first_of("\r\n") != std::string::npos) return false;
    caption = pb::Trim(typed);
    return true;
}

TextMarkStyle ReadTextMarkStyle(const std::string& iniFile, const std::string& defaultFont) {
    TextMarkStyle s;
    s.color = static_cast<int32_t>(
        Whole(Number(kText, "TextColor", "255", 14, iniFile), kInt32Min, kInt32Max));
    s.font = pb::Trim(pp::GetPrivateProfileString(kText, "TextType", defaultFont, 30, iniFile));
    // Any nonzero number means on, so both 1 and the -1 written below are understood.
    s.bold = Number(kText, "TextBold", "0", 14, iniFile) != 0;
    s.italic = Number(kText, "TextItalic", "0", 14, iniFile) != 0;
    s.size = WholePoints(Number(kText, "TextSize", "9", 14, iniFile));
    return s;
}

LineMarkStyle ReadLineMarkStyle(const std::string& iniFile) {
    LineMarkStyle s;
    s.color = static_cast<int32_t>(
        Whole(Number(kLine, "LineColor", "255", 9, iniFile), kInt32Min, kInt32Max));
    // The range is one wider at each end so that a bad type stays recognisable: a value far too
    // large lands on kLastPenStyle + 1 and then becomes 0, not the last style.
    const double type = Whole(Number(kLine, "LineType", "0", 9, iniFile), -1, kLastPenStyle + 1);
    s.type = type < 0 || type > kLastPenStyle ? int16_t{0} : static_cast<int16_t>(type);
    s.size = static_cast<int32_t>(Whole(Number(kLine, "LineSize", "1", 9, iniFile), 1, 32767));
    return s;
}

bool WriteTextMarkStyle(const TextMarkStyle& s, const std::string& iniFile) {
    bool ok = pp::WritePrivateProfileString(kText, "TextType", pb::Trim(s.font), iniFile);
    // The write stands before `&& ok`, so a failed key doesn't stop the later ones; the result is
    // true only if each write succeeded.
    ok = pp::WritePrivateProfileString(kText, "TextSize", std::to_string(s.size), iniFile) && ok;
    ok = pp::WritePrivateProfileString(kText, "TextBold", s.bold ? "-1" : "0", iniFile) && ok;
    ok = pp::WritePrivateProfileString(kText, "TextItalic", s.italic ? "-1" : "0", iniFile) && ok;
    ok = pp::WritePrivateProfileString(kText, "TextColor", std::to_string(s.color), iniFile) && ok;
    return ok;
}

bool WriteLineMarkStyle(const LineMarkStyle& s, const std::string& iniFile) {
    bool ok = pp::WritePrivateProfileString(kLine, "LineType", std::to_string(s.type), iniFile);
    ok = pp::WritePrivateProfileString(kLine, "LineSize", std::to_string(s.size), iniFile) && ok;
    ok = pp::WritePrivateProfileString(kLine, "LineColor", std::to_string(s.color), iniFile) && ok;
    return ok;
}

// MarkTextCaption is left alone, as the style carries no caption.
void ApplyTextStyle(const TextMarkStyle& s, MarkSettings& m) {
    m.MarkTextFont = s.font;
    m.MarkTextSize = s.size;
    m.MarkTextBold = s.bold;
    m.MarkTextItalic = s.italic;
    m.MarkTextColor = s.color;
}

void ApplyLineStyle(const LineMarkStyle& s, MarkSettings& m) {
    m.MarkLineType = s.type;
    m.MarkLineSize = s.size;
    m.MarkLineColor = s.color;
}

} // namespace marks
