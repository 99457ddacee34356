#pragma once
// The fields of the motion, relative and image-tool lines a run executes, and
// the typed point of a replayed point key-in. Every coordinate is checked
// here: a field that is not a finite number gives nothing, and the line is
// then refused instead of moving the stage anywhere.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace partprogram {

struct LinePoint {
    float x = 0, y = 0, z = 0;
};

// The number in the (at most) 9 characters after the first `letter` at or
// after `from` (0-based); nullopt when there is no such letter or the
// characters are no number (blanks around it allowed, "+" allowed).
std::optional<float> FieldAfter(std::string_view line, char letter, size_t from = 0);

// An absolute move "G01 X.. Y.. Z..[ PT]" as the motion controller replays it:
// x from character 6 up to "Y", y up to "Z", z to the end, a final " PT"
// dropped first.
std::optional<LinePoint> ReadControllerMove(std::string_view line);

// x and y of an absolute move as a stage without motors waits for it: the
// 9 characters after "X" and "Y".
std::optional<LinePoint> ReadMoveXY(std::string_view line);

// "G13 X.. Y.. Z..": the 9 characters after "X", "Y" and "Z".
std::optional<LinePoint> ReadPointXYZ(std::string_view line);

// "G03" and its two points: the approach point after the first "X", "Y", "Z",
// the touch point after the first "X", "Y", "Z" from two characters past the
// first "Z".
struct ProbeMoveLine {
    LinePoint approach, end;
};
std::optional<ProbeMoveLine> ReadProbeMove(std::string_view line);

// Where a probing move aims: `goHead` beyond the touch point on the line from
// the approach point (the touch point itself when the two coincide).
LinePoint ProbeTarget(const LinePoint& approach, const LinePoint& end, double goHead);

// [SYSTEM] goHead of `iniFile`: how far beyond the touch point a probing
// move aims, in millimetres. One that is no number, below 0 or beyond the
// stage's reach reads as the default 10 and is told once.
double ProbeOvertravel(const std::string& iniFile);

// "R01 X.. Y.. R..": x and y after "X" and "Y", r after the first "R" from
// character 2.
struct RelativeLine {
    float x = 0, y = 0, r = 0;
};
std::optional<RelativeLine> ReadRelativeLine(std::string_view line);

// The typed point of a point key-in line: numbers separated by blanks or
// commas (a run of separators counts as one) go to values 1, 2, 3 in order,
// and the text after the last separator always to value 3. A fourth
// separator (five numbers or more) is refused: nullopt, and so is a value
// beyond the stage's reach or beyond a number. Each number is its text's
// leading value. A value not typed keeps `previous`.
std::optional<std::array<double, 3>> SplitPointKeyIn(std::string_view text,
                                                     const std::array<double, 3>& previous);

} // namespace partprogram
