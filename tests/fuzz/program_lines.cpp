// Lines of a part program as a run reads them: any bytes, cut into lines,
// through the file splitter and every reader a run uses for a line of its
// kind, then the check before a run. Nothing escapes as an exception, each
// coordinate a reader gives for a move, touch or key-in is finite and within
// the stage's reach, and a refusal names a line the file has.
#include "FuzzCheck.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/DeviceLines.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/StepChecks.h"

#include <cmath>
#include <string>

namespace {

bool InReach(double v) {
    return std::isfinite(v) && std::fabs(v) <= platform::basic::kMaxCoordinate;
}

void CheckPoint(const partprogram::LinePoint& p) {
    FUZZ_CHECK(InReach(p.x) && InReach(p.y) && InReach(p.z));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace partprogram;
    if (size > 100000) return 0;
    const std::vector<std::string> lines = SplitLines(fuzz::Bytes(data, size));
    std::array<double, 3> keyed{0, 0, 0};
    for (const std::string& line : lines) {
        KindOf(line);
        RunPassesOver(line, "511");
        if (auto p = ReadControllerMove(line)) CheckPoint(*p);
        if (auto p = ReadMoveXY(line)) CheckPoint(*p);
        if (auto p = ReadPointXYZ(line)) CheckPoint(*p);
        if (auto m = ReadProbeMove(line)) {
            CheckPoint(m->approach);
            CheckPoint(m->end);
            const LinePoint aim = ProbeTarget(m->approach, m->end, 2);
            FUZZ_CHECK(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
        }
        if (auto r = ReadRelativeLine(line))
            FUZZ_CHECK(InReach(r->x) && InReach(r->y) && InReach(r->r));
        if (auto k = SplitPointKeyIn(line, keyed)) {
            for (double v : *k)
                FUZZ_CHECK(InReach(v));
            keyed = *k;
        }
        const StepHeader h = ParseStepHeader(line);
        const int n = PointCountFromHeader(h.count, 3, 200);
        FUZZ_CHECK(n >= 3 && n <= 200);
        ReadToleranceLine(line);
        ReadMemoLine(line);
        ReadTipNumber(line);
        ReadWorkPlane(line);
    }
    // The check before a run names a line of the file, or none.
    const auto stored = [](int row) -> std::optional<std::string> {
        if (row % 2 == 0) return "CI";
        return std::nullopt;
    };
    const auto address = [](int a) { return AddressAnswer{a % 2 == 1, a > 15 ? "unread" : ""}; };
    if (const auto fault = CheckProgramLines(lines, stored, address))
        FUZZ_CHECK(fault->line >= 0 && fault->line <= static_cast<int>(lines.size()));
    return 0;
}
