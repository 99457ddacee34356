/*
 * Keeps the placed tool in step with the stage by comparing each look with the position last
 * placed at, and finds and classifies step headers by their leading "#" and code.
 */
#include "programlines/ReplayHold.h"
#include "programlines/CommandTable.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace partprogram {

namespace {
// Half a micrometre: finer than any scale reads, coarser than rounding.
constexpr double kRest = 0.0005;
} // namespace

void StageFollow::Placed(double x, double y) {
    x_ = x, y_ = y;
    still_ = false;
}

StageFollow::Act StageFollow::Look(double x, double y) {
    // Small shifts leave x_ and y_ as they are, so a slow drift adds up: two looks 0.0003 further
    // each time make 0.0006 and count as a move.
    if (std::fabs(x - x_) > kRest || std::fabs(y - y_) > kRest) {
        x_ = x, y_ = y;
        still_ = false;
        return Act::PlaceMoving;
    }
    if (still_) return Act::Keep;
    still_ = true;
    return Act::PlaceStill;
}

int NextStepLine(const std::vector<std::string>& lines, int from) {
    const int count = static_cast<int>(lines.size());
    for (int i = from + 1; i < count; ++i) {
        const std::string t = platform::basic::LTrim(lines[static_cast<size_t>(i)]);
        if (!t.empty() && t[0] == '#') return i;
    }
    return count;
}

bool StepMakesElement(const std::string& header) {
    const std::string t = platform::basic::LTrim(header);
    // The size test guarantees a full three-character code after the "#".
    if (t.size() < 4 || t[0] != '#') return false;
    return GivesResult(t.substr(1, 3));
}

} // namespace partprogram
