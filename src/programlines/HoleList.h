#pragma once
// Drilling hole lists turned into part programs that measure every hole with
// the image circle tool.
//
// A hole list is a text file laid out like an NC drill file: three lines
// ignored, a tool table up to a line "%" (a line holding "T" gives the tool
// number in its 2nd and 3rd characters and the diameter after its first
// "C"), then tool selects (lines holding "T") and hole lines ("X.. Y..") up
// to a line holding "M". Group g is the run of holes after the g-th select
// (group 1 also takes the holes before the first select) and is measured
// with the diameter of tool number g; the selects' own tool numbers are not
// read.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace partprogram {

inline constexpr int kMaxHoleTool = 100;
// The largest circle-tool radius in image pixels.
inline constexpr double kMaxHoleToolRadius = 240;

struct HolePoint {
    float x = 0, y = 0;
};

struct HoleList {
    // Diameter by tool number 0..100, in the file's unit.
    std::array<float, kMaxHoleTool + 1> toolDia{};
    // Holes of group g at holeCount[g] (index 0 unused).
    std::array<double, kMaxHoleTool + 1> holeCount{};
    // Hole centres in file order.
    std::vector<HolePoint> holes;
    // Tool selects read (the number of groups).
    int groups = 0;
};

// Why a hole list cannot be converted.
enum class HoleListFault {
    NoToolTableEnd, // no line "%"
    NoEndLine,      // no line holding "M" after the tool table
    BadHole,        // a hole line without "X" or "Y", or with "Y" before "X"
    BadToolNumber,  // characters 2 and 3 of a tool line are no number 0..100
    TooManyGroups,  // more than 100 tool selects
    BeyondReach,    // a hole whose X or Y, in millimetres, lies beyond the stage's reach
};
struct HoleListProblem {
    HoleListFault fault;
    int lineNo = 0; // 1-based line of the file; 0 when the fault is a missing line
    std::string line;
};

// The hole list in `text` (lines ended by CR LF, LF or CR); the problem with
// the line it lies in when the list cannot be read whole. `unitFactor` turns
// the list's unit into millimetres (1, or 25.4 for inches): every hole must
// lie within platform::basic::kMaxCoordinate mm, as the program's reference
// lines carry it.
std::optional<HoleList> ReadHoleList(std::string_view text, HoleListProblem* problem = nullptr,
                                     double unitFactor = 1);

struct HoleProgramSettings {
    double ringWidth = 20;  // [SYSTEM] CircleR: the circle tool's ring width in pixels
    double unitFactor = 1;  // 1: the list is in millimetres; 25.4: in inches
    double scaleLength = 1; // pixels per millimetre of the current lens
    float crossX = 320;     // the reticle in the image, pixels
    float crossY = 240;
    std::string valueFormat = "0.0000"; // number format of the tool radii
};

// A group whose circle tool would not fit the image: message 1446 (inner
// radius below 0) or 1447 (outer radius beyond 240 pixels), with the tool's
// diameter as the runtime prints it.
struct SkippedHoleGroup {
    int group = 0;
    int16_t message = 0;
    std::string diameter;
};

struct HoleProgram {
    std::vector<std::string> lines; // without the closing "#999"
    std::vector<SkippedHoleGroup> skipped;
};

// For every hole of every group that fits: "#141.0/XYDF", the reference line
// "R01 X.. Y.. R.." and the circle-tool record centred on the reticle. A
// group of radius 0 is left out without a word.
HoleProgram ConvertHoleList(const HoleList& list, const HoleProgramSettings& settings);

// The part program's file for a hole list: ".txt" in any case becomes
// ".rep"; any other name gets ".rep" added, so that the hole list itself is
// never the output.
std::filesystem::path HoleProgramPath(const std::filesystem::path& holeList);

} // namespace partprogram
