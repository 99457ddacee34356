#include "programlines/StepChecks.h"

#include <map>

#include "platform/basic/Basic.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/ProgramLines.h"
#include "programlines/ReplayHold.h"

namespace partprogram {
namespace b = platform::basic;

namespace {

ProgramFault Fault(const std::vector<std::string>& lines, size_t i, int message,
                   std::string detail) {
    ProgramFault f{static_cast<int>(i + 1), PrintableLine(lines[i]), std::move(detail)};
    f.message = message;
    return f;
}

// Whether the reference line at `i` is followed by the tool record it places:
// only moves and other relative lines may stand between.
bool PlacesTool(const std::vector<std::string>& lines, size_t i) {
    for (size_t j = i + 1; j < lines.size(); ++j) {
        const std::string& next = lines[j];
        const LineKind kind = KindOf(next);
        if (kind == LineKind::ImageTool) return true;
        if (kind == LineKind::Motion) continue;
        if (kind == LineKind::Relative && !next.starts_with("R01")) continue;
        return false;
    }
    return false;
}

// The kinds a program's element steps and its stored rows give, as the
// program goes on.
struct Given {
    std::vector<ElementKind> steps; // the n-th element step's kind at n - 1
    std::map<int, ElementKind> rows;
    int allSteps = 0; // the program's element steps, up to its end line
    const StoredRow& stored;

    // The kind element `no` has when a step recalls it; nullopt when the
    // program has given no such element before (a later step of its own
    // gives it, or nothing does).
    std::optional<ElementKind> Of(int no) const {
        if (no >= 1 && no <= static_cast<int>(steps.size()))
            return steps[static_cast<size_t>(no - 1)];
        const auto row = rows.find(no);
        if (row != rows.end()) return row->second;
        if (no <= allSteps) return std::nullopt;
        if (!stored) return ElementKind::Unknown;
        const auto type = stored(no);
        if (!type) return std::nullopt;
        return KindOfType(*type);
    }
};

int ElementSteps(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& line : lines) {
        if (KindOf(line) != LineKind::StepHeader) continue;
        if (ParseStepHeader(line).code == codes::kIdle) break;
        if (StepMakesElement(line)) ++n;
    }
    return n;
}

std::optional<ProgramFault> CheckReferences(const std::vector<std::string>& lines, size_t i,
                                            const StepHeader& h, const Given& given) {
    const References& r = h.references;
    if (r.message != 0) return Fault(lines, i, r.message, r.Why);
    std::vector<ElementKind> kinds;
    for (int no : r.numbers) {
        const auto kind = given.Of(no);
        if (!kind) return Fault(lines, i, kMsgElementNotGiven, std::to_string(no));
        kinds.push_back(*kind);
    }
    const CommandEntry* e = FindCommand(h.code);
    if (kinds.size() == 2 && e && !TakesKinds(e->ArmedCode(), kinds[0], kinds[1]))
        return Fault(lines, i, kMsgKindsNotTaken,
                     std::string(KindType(kinds[0])) + ", " + std::string(KindType(kinds[1])));
    return std::nullopt;
}

} // namespace

std::optional<ProgramFault> CheckStepsRun(const std::vector<std::string>& lines,
                                          const StoredRow& stored) {
    Given given{{}, {}, ElementSteps(lines), stored};
    bool ended = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& stored = lines[i];
        const LineKind kind = KindOf(stored);
        if (kind == LineKind::StepHeader) {
            const StepHeader h = ParseStepHeader(stored);
            // Further end lines after the end are harmless; any other step
            // there would never run.
            if (h.code == codes::kIdle) {
                ended = true;
                continue;
            }
            if (ended) return Fault(lines, i, kMsgStepAfterEnd, {});
            const CommandEntry* e = FindCommand(h.code);
            if (!e) return Fault(lines, i, kMsgNoCommand, "\"" + PrintableLine(h.code) + "\"");
            // Only a step that arms its command recalls what it names.
            if (e->run == StepRun::Arms && h.references.present)
                if (auto f = CheckReferences(lines, i, h, given)) return f;
            if (StepMakesElement(stored)) given.steps.push_back(e->gives);
            continue;
        }
        if (ended) continue;
        if (kind == LineKind::Memo) {
            // The newest element stored under the row.
            if (const auto no = ReadMemoLine(stored))
                given.rows[*no] = given.steps.empty() ? ElementKind::Unknown : given.steps.back();
        } else if (kind == LineKind::Relative && stored.starts_with("R01") &&
                   !PlacesTool(lines, i)) {
            return Fault(lines, i, kMsgReferencePlacesNoTool, {});
        }
    }
    return std::nullopt;
}

} // namespace partprogram
