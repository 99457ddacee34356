/*
 * Takes coordinates out of the text lines of a run by letter and position, and refuses a line
 * whole when one of its fields fails. The line readers end in Number for the check, most of them
 * through FieldAfter; ReadControllerMove cuts its fields between the letters instead. ProbeTarget
 * works on points already read, and SplitPointKeyIn parses typed text by separators. Nothing is
 * kept between calls.
 */
#include "programlines/DeviceLines.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"

namespace partprogram {
namespace b = platform::basic;

namespace {

// One leading "+" is taken off first; what is left must pass the range check as a double and then
// fit a float.
std::optional<float> Number(std::string_view text) {
    std::string t = b::Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    const auto v = b::NumberChecked(t, '.', b::kCoordinateRange);
    return v ? b::CheckedFloat(*v) : std::nullopt;
}

} // namespace

std::optional<float> FieldAfter(std::string_view line, char letter, size_t from) {
    if (from >= line.size()) return std::nullopt;
    const size_t at = line.find(letter, from);
    if (at == std::string_view::npos) return std::nullopt;
    // The window is 9 characters whatever they hold: "0001.500" and its blank fill it exactly,
    // while after the "X" of "X1.5 Y2.500" it reads "1.5 Y2.50", which is no number.
    return Number(line.substr(at + 1, 9));
}

std::optional<LinePoint> ReadControllerMove(std::string_view line) {
    std::string_view l = line;
    if (l.find("PT") != std::string_view::npos && l.size() >= 3) l = l.substr(0, l.size() - 3);
    const size_t y = l.find('Y'), z = l.find('Z');
    // These tests must come before the cuts below: with "Y" before index 5, or "Z" before "Y", the
    // unsigned lengths y - 5 and z - y - 1 would wrap round.
    if (l.size() < 5 || y == std::string_view::npos || z == std::string_view::npos || y < 5 ||
        z < y)
        return std::nullopt;
    const auto px = Number(l.substr(5, y - 5));
    const auto py = Number(l.substr(y + 1, z - y - 1));
    const auto pz = Number(l.substr(z + 1));
    if (!px || !py || !pz) return std::nullopt;
    return LinePoint{*px, *py, *pz};
}

std::optional<LinePoint> ReadMoveXY(std::string_view line) {
    const auto x = FieldAfter(line, 'X'), y = FieldAfter(line, 'Y');
    if (!x || !y) return std::nullopt;
    return LinePoint{*x, *y, 0};
}

std::optional<LinePoint> ReadPointXYZ(std::string_view line) {
    const auto x = FieldAfter(line, 'X'), y = FieldAfter(line, 'Y'), z = FieldAfter(line, 'Z');
    if (!x || !y || !z) return std::nullopt;
    return LinePoint{*x, *y, *z};
}

std::optional<ProbeMoveLine> ReadProbeMove(std::string_view line) {
    const auto first = ReadPointXYZ(line);
    const size_t z = line.find('Z');
    if (!first || z == std::string_view::npos) return std::nullopt;
    const size_t from = z + 2;
    const auto x = FieldAfter(line, 'X', from), y = FieldAfter(line, 'Y', from),
               zz = FieldAfter(line, 'Z', from);
    if (!x || !y || !zz) return std::nullopt;
    return ProbeMoveLine{*first, {*x, *y, *zz}};
}

LinePoint ProbeTarget(const LinePoint& approach, const LinePoint& end, double goHead) {
    const double dx = end.x - approach.x, dy = end.y - approach.y, dz = end.z - approach.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coinciding points give no direction, and the division below would be by zero. Otherwise,
    // approach z 10, end z 0 and goHead 5 give k = 0.5 and a target z of -5.
    if (length <= 0) return end;
    const double k = goHead / length;
    return {static_cast<float>(end.x + dx * k), static_cast<float>(end.y + dy * k),
            static_cast<float>(end.z + dz * k)};
}

double ProbeOvertravel(const std::string& iniFile) {
    return platform::profile::GetCheckedNumber("SYSTEM", "goHead", "10", 20, iniFile,
                                               {0, platform::basic::kMaxCoordinate});
}

std::optional<RelativeLine> ReadRelativeLine(std::string_view line) {
    // The search for "R" starts at index 1 because the line's own code "R01" begins with that
    // letter.
    const auto x = FieldAfter(line, 'X'), y = FieldAfter(line, 'Y'), r = FieldAfter(line, 'R', 1);
    if (!x || !y || !r) return std::nullopt;
    return RelativeLine{*x, *y, *r};
}

std::optional<std::array<double, 3>> SplitPointKeyIn(std::string_view text,
                                                     const std::array<double, 3>& previous) {
    std::array<double, 3> v = previous;
    size_t count = 0;
    std::string current;
    // A typed value beyond the stage's reach (or beyond a number) refuses
    // the line as a fourth value does.
    auto take = [&](size_t at) {
        const auto value = b::ValChecked(current, b::kCoordinateRange);
        if (value) v[at] = *value;
        current.clear();
        return value.has_value();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == ',') {
            // Also keeps the index given to take within 0 to 2, the size of the array.
            if (count == 3) return std::nullopt; // a fourth separator
            if (!take(count++)) return std::nullopt;
            while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == ','))
                ++i;
        } else {
            current += c;
        }
    }
    // The last text goes to value 3 however few came before: "1,2" sets values 1 and 3 and leaves
    // value 2 as it was.
    if (!take(2)) return std::nullopt;
    return v;
}

} // namespace partprogram
