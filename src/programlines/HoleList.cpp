/*
 * Reads a drilling list into tool diameters, hole centres and a hole count for each group, then
 * writes the program lines that measure those holes. ReadHoleList makes two passes over
 * consecutive lines, the tool table and then the holes, and stops at the first fault, which Fail
 * records. ConvertHoleList relies on the order of the holes: it walks the groups and cuts each
 * one's run out of the single hole vector by its count. Coordinates and diameters stay in the
 * list's unit until they are converted there.
 */
#include "programlines/HoleList.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/CommandCodes.h"
#include "programlines/ProgramFile.h"

namespace partprogram {

namespace b = platform::basic;

namespace {

// The leading number of the trimmed text; nullopt beyond the stage's reach.
std::optional<float> LeadingNumber(std::string_view text) {
    return b::ValCheckedFloat(b::Trim(text), b::kCoordinateRange);
}

// Returns false in every case, so that a reader can record the fault and give up in one statement;
// a null `problem` just drops the details.
bool Fail(HoleListProblem* problem, HoleListFault fault, int lineNo, std::string line) {
    if (problem) *problem = {fault, lineNo, std::move(line)};
    return false;
}

// A tool of the table: its number from characters 2 and 3, its diameter
// after the first "C" (the whole line without one, which reads 0).
bool ReadTool(const std::string& line, int lineNo, HoleList& list, HoleListProblem* problem) {
    const std::string number = line.size() >= 2 ? line.substr(1, 2) : std::string();
    const auto tool = b::NumberChecked(number, '.', {0, kMaxHoleTool});
    // A number such as "1." passes and one with a fraction does not, since the value becomes an
    // array index below. The range 0 to kMaxHoleTool matches the size of toolDia.
    if (!tool || *tool != std::floor(*tool))
        return Fail(problem, HoleListFault::BadToolNumber, lineNo, line);
    // A diameter no tool can have fails its line as a bad number does.
    const size_t c = line.find('C');
    const auto dia = LeadingNumber(c == std::string::npos ? line : line.substr(c + 1));
    if (!dia) return Fail(problem, HoleListFault::BadToolNumber, lineNo, line);
    // A tool number listed twice keeps the later diameter.
    list.toolDia[static_cast<size_t>(*tool)] = *dia;
    return true;
}

// A hole's coordinate as kept (single precision), when it lies within the
// stage's reach once turned into millimetres as the program line writes it.
std::optional<float> HoleCoordinate(std::string_view text, double unitFactor) {
    const auto v = b::ValCheckedFloat(b::Trim(text));
    // The limit is tested in millimetres but the value is returned unconverted: 2 with a factor of
    // 25.4 is tested as 50.8 and kept as 2. The negated comparison also refuses a product that is
    // not a number.
    if (!v || !(std::fabs(unitFactor * *v) <= b::kMaxCoordinate)) return std::nullopt;
    return v;
}

bool ReadHole(const std::string& line, int lineNo, double unitFactor, HoleList& list,
              HoleListProblem* problem) {
    const size_t x = line.find('X'), y = line.find('Y');
    // "Y" before "X" has to be refused here, or the length y - x - 1 below would wrap round.
    if (x == std::string::npos || y == std::string::npos || y < x)
        return Fail(problem, HoleListFault::BadHole, lineNo, line);
    const auto hx = HoleCoordinate(std::string_view(line).substr(x + 1, y - x - 1), unitFactor);
    const auto hy = HoleCoordinate(std::string_view(line).substr(y + 1), unitFactor);
    if (!hx || !hy) return Fail(problem, HoleListFault::BeyondReach, lineNo, line);
    list.holes.push_back({*hx, *hy});
    return true;
}

std::string Fixed(double v, std::string_view pattern) {
    return b::Format(v, pattern);
}

} // namespace

std::optional<HoleList> ReadHoleList(std::string_view text, HoleListProblem* problem,
                                     double unitFactor) {
    const std::vector<std::string> lines = SplitLines(text);
    HoleList list;
    size_t i = 3; // three lines ignored
    for (;; ++i) {
        if (i >= lines.size()) {
            Fail(problem, HoleListFault::NoToolTableEnd, 0, {});
            return std::nullopt;
        }
        const std::string& line = lines[i];
        // Only a line that is exactly "%" ends the table; lines without a "T" before it are passed
        // over.
        if (line == "%") break;
        if (line.find('T') != std::string::npos &&
            !ReadTool(line, static_cast<int>(i + 1), list, problem))
            return std::nullopt;
    }
    int selects = 0;
    double count = 0;
    for (++i;; ++i) {
        if (i >= lines.size()) {
            Fail(problem, HoleListFault::NoEndLine, 0, {});
            return std::nullopt;
        }
        const std::string& line = lines[i];
        const int lineNo = static_cast<int>(i + 1);
        // Tested before "T", so a line holding both letters ends the list.
        if (line.find('M') != std::string::npos) break;
        if (line.find('T') != std::string::npos) {
            // Stops before a 101st group, whose index would lie outside holeCount.
            if (selects == kMaxHoleTool) {
                Fail(problem, HoleListFault::TooManyGroups, lineNo, line);
                return std::nullopt;
            }
            ++selects;
            // A select closes the group before it. The first select closes none and leaves the
            // count running: 2 holes, a select, 3 holes, a select, 1 hole and the end give
            // holeCount[1] = 5 and holeCount[2] = 1.
            if (selects >= 2) {
                list.holeCount[static_cast<size_t>(selects - 1)] = count;
                count = 0;
            }
            continue;
        }
        // What is neither a select nor the end must be a hole, so an empty line here fails the
        // list too.
        if (!ReadHole(line, lineNo, unitFactor, list, problem)) return std::nullopt;
        ++count;
    }
    // No select follows the last group, so its count is stored here.
    if (selects > 0) list.holeCount[static_cast<size_t>(selects)] = count;
    list.groups = selects;
    return list;
}

HoleProgram ConvertHoleList(const HoleList& list, const HoleProgramSettings& s) {
    HoleProgram out;
    const double h = std::fabs(s.ringWidth) / 2;
    const double sl = s.scaleLength;
    size_t k = 0; // holes of the groups before
    for (int g = 1; g <= list.groups; ++g) {
        const size_t first = k;
        const size_t count = static_cast<size_t>(list.holeCount[static_cast<size_t>(g)]);
        // Moved on before the group can be skipped below; otherwise the next group would start at
        // the skipped group's holes.
        k += count;
        const float dia = list.toolDia[static_cast<size_t>(g)];
        const double radius = s.unitFactor * dia / 2;
        // A tool number the table never gave still has its initial diameter 0 and ends here.
        if (radius == 0) continue;
        // The ring lies half its width to either side of the hole's edge. A diameter of 2 mm, 50
        // pixels per millimetre and a ring of 20 give outer 60, inner 40 and r = 60 / 50 = 1.2 mm.
        const double outer = radius * sl + h, inner = radius * sl - h;
        const double r = outer / sl;
        // Written as a negation so that an inner radius that is not a number is skipped too; the
        // test of r catches a scale of 0.
        if (!(inner >= 0) || !std::isfinite(r)) {
            out.skipped.push_back({g, 1446, b::Str(dia)});
            continue;
        }
        if (!(outer <= kMaxHoleToolRadius)) {
            out.skipped.push_back({g, 1447, b::Str(dia)});
            continue;
        }
        const std::string tool =
            "[CI " + Fixed(s.crossX, s.valueFormat) + " " + Fixed(s.crossY, s.valueFormat) + " " +
            Fixed(outer, s.valueFormat) + " " + Fixed(inner, s.valueFormat) + "]";
        for (size_t i = first; i < first + count && i < list.holes.size(); ++i) {
            const HolePoint& p = list.holes[i];
            out.lines.push_back("#" + std::string(codes::kCircle) + ".0/XYDF");
            out.lines.push_back("R01 X" + Fixed(s.unitFactor * p.x, "0000.000") + " Y" +
                                Fixed(s.unitFactor * p.y, "0000.000") + " R" +
                                Fixed(r, "0000.000"));
            out.lines.push_back(tool);
        }
    }
    return out;
}

std::filesystem::path HoleProgramPath(const std::filesystem::path& holeList) {
    std::filesystem::path out = holeList;
    // "a.TXT" gives "a.rep" and "a.drl" gives "a.drl.rep".
    if (b::UCase(holeList.extension().string()) == ".TXT")
        out.replace_extension(".rep");
    else
        out += ".rep";
    return out;
}

} // namespace partprogram
