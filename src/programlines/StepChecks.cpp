#include "programlines/StepChecks.h"

#include <cmath>
#include <map>
#include <set>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramLines.h"
#include "programlines/ReplayHold.h"
#include "programlines/StepParameters.h"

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
    // What the program's "MEMO" lines stored under a row: none where a line
    // stood before anything it could store.
    std::map<int, std::optional<ElementKind>> rows;
    int allSteps = 0; // the program's element steps, up to its end line
    const StoredRow& stored;
    std::set<int> addresses; // work systems the program's own steps stored
    const StoredAddress& storedAddress;
    // The kinds the element stack's newest hold, newest last, as far as the
    // program's steps tell them: a step that may leave the stack otherwise
    // than with one element of a known kind on top empties it, and what
    // lies below is not known (elements of before the run among it).
    std::vector<ElementKind> stack;

    // The kind element `no` has when a step recalls it; nullopt when the
    // program has given no such element before (a later step of its own
    // gives it, or nothing does).
    std::optional<ElementKind> Of(int no) const { return OfUpTo(no, steps.size()); }
    // The same as a step after the program's first `known` element steps
    // names it.
    std::optional<ElementKind> OfUpTo(int no, size_t known) const {
        if (no >= 1 && no <= static_cast<int>(known)) return steps[static_cast<size_t>(no - 1)];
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

ProgramFault Plain(const std::vector<std::string>& lines, size_t i, std::string why) {
    return {static_cast<int>(i + 1), PrintableLine(lines[i]), std::move(why)};
}

std::optional<ProgramFault> CheckReferences(const std::vector<std::string>& lines, size_t i,
                                            const StepHeader& h, const Given& given) {
    // A reference list the reader refuses is told by the reader.
    const References& r = h.references;
    if (r.message != 0) return std::nullopt;
    // A bare "R" is a recall from the element stack, as the teaching writes
    // it for a step without output items (an alignment on the newest
    // elements): it cannot be told from a line cut after it.
    const int takes = ElementsTaken(h.code);
    if (takes > 0 && !r.numbers.empty()) {
        const int named = static_cast<int>(r.numbers.size());
        if (named != takes)
            return Plain(lines, i,
                         "the step takes " + std::to_string(takes) +
                             (takes == 1 ? " element" : " elements") + " and names " +
                             std::to_string(named));
        if (takes == 2 && r.numbers[0] == r.numbers[1])
            return Plain(lines, i,
                         "the step names element " + std::to_string(r.numbers[0]) +
                             " twice: it takes two different elements");
    }
    std::vector<ElementKind> kinds;
    for (int no : r.numbers) {
        const auto kind = given.Of(no);
        if (!kind) return Fault(lines, i, kMsgElementNotGiven, std::to_string(no));
        kinds.push_back(*kind);
    }
    if (r.numbers.empty() && takes == 2) {
        // The stack's two newest, the older first, as the recall takes them.
        const auto& stack = given.stack;
        const size_t n = stack.size();
        kinds = {n >= 2 ? stack[n - 2] : ElementKind::Unknown,
                 n >= 1 ? stack[n - 1] : ElementKind::Unknown};
    }
    const CommandEntry* e = FindCommand(h.code);
    if (kinds.size() == 2 && e && !TakesKinds(e->ArmedCode(), kinds[0], kinds[1]))
        return Fault(lines, i, kMsgKindsNotTaken,
                     std::string(KindType(kinds[0])) + ", " + std::string(KindType(kinds[1])));
    return std::nullopt;
}

// The address line of a store or recall step at `i`: a whole number in the
// store's range, and for a recall one a system is stored under.
std::optional<ProgramFault> CheckAddress(const std::vector<std::string>& lines, size_t i,
                                         bool store, Given& given) {
    // A missing address line is the parameter check's to tell.
    if (i + 1 >= lines.size() || KindOf(lines[i + 1]) != LineKind::Parameter) return std::nullopt;
    const std::string text = b::Trim(lines[i + 1]);
    if (text.empty()) return std::nullopt;
    const int last = store ? kLastStoreAddress : kLastStoreAddress - 1;
    const std::string range = "a whole number 1 to " + std::to_string(last);
    const auto v = b::IsNumeric(text) ? b::NumberChecked(text) : std::nullopt;
    if (!v || *v != std::floor(*v) || *v < 1 || *v > last)
        return Plain(lines, i + 1,
                     "the address \"" + PrintableLine(text, 20) + "\" is no address the " +
                         (store ? "store" : "recall") + " takes: " + range);
    const int address = static_cast<int>(*v);
    const AddressAnswer answer =
        given.storedAddress ? given.storedAddress(address) : AddressAnswer{true, {}};
    // A store that cannot be read takes no system and gives none back.
    if (!answer.unreadable.empty()) return Plain(lines, i + 1, answer.unreadable);
    if (store) {
        given.addresses.insert(address);
    } else if (!given.addresses.contains(address) && !answer.stored) {
        return Plain(lines, i + 1,
                     "no coordinate system is stored under address " + std::to_string(address));
    }
    return std::nullopt;
}

// An indented "RECALL" line at `i`: no number (the newest element), 0, or an
// element the program gives before its step.
std::optional<ProgramFault> CheckRecallLine(const std::vector<std::string>& lines, size_t i,
                                            const Given& given, size_t known) {
    const std::string text = b::LTrim(lines[i]);
    const std::string number = text.size() > 7 ? text.substr(7) : std::string();
    const auto value = ReadMemoLine("MEMO " + number);
    if (!number.empty() && !value)
        return Plain(lines, i,
                     "\"" + PrintableLine(b::Trim(number), 20) +
                         "\" after \"RECALL\" is no element number");
    if (value && *value != 0 && !given.OfUpTo(*value, known))
        return Fault(lines, i, kMsgElementNotGiven, std::to_string(*value));
    return std::nullopt;
}

// The run-time checks of one step header at `i`; the element it gives is
// noted.
std::optional<ProgramFault> CheckHeader(const std::vector<std::string>& lines, size_t i,
                                        const StepHeader& h, Given& given) {
    const CommandEntry* e = FindCommand(h.code);
    if (!e) return Fault(lines, i, kMsgNoCommand, "\"" + PrintableLine(h.code) + "\"");
    // Only a step that arms its command recalls what it names.
    if (e->run == StepRun::Arms && h.references.present)
        if (auto f = CheckReferences(lines, i, h, given)) return f;
    if (const StepParameters* params = ParametersOf(h.code)) {
        const bool store = params->Holds(ParamLine::StoreAddress);
        if (store || params->Holds(ParamLine::RecallAddress))
            if (auto f = CheckAddress(lines, i, store, given)) return f;
    }
    const bool element = StepMakesElement(lines[i]);
    if (element) given.steps.push_back(e->gives);
    // A measured or typed element of a known kind goes on top of the stack;
    // any other step may leave it otherwise (a construction puts its inputs
    // or several results there, a recall takes from it).
    const bool ownElement = element && !h.references.present && e->gives != ElementKind::Unknown &&
                            (e->family == Family::Point || e->family == Family::Element);
    if (ownElement)
        given.stack.push_back(e->gives);
    else
        given.stack.clear();
    return std::nullopt;
}

} // namespace

std::optional<ProgramFault> CheckStepsRun(const std::vector<std::string>& lines,
                                          const StoredRow& stored,
                                          const StoredAddress& storedAddress,
                                          const ReadingRules& rules) {
    Given given{{}, {}, ElementSteps(lines), stored, {}, storedAddress, {}};
    bool ended = false;
    size_t knownAtHeader = 0; // element steps before the last step header
    // Something a calculation line may wait for: an armed command or a
    // placed image tool.
    bool mayWaitFor = rules.armedBeforeRun;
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
            knownAtHeader = given.steps.size();
            if (auto f = CheckHeader(lines, i, h, given)) return f;
            const CommandEntry* e = FindCommand(h.code);
            if (e && e->run == StepRun::Arms) mayWaitFor = true;
            continue;
        }
        if (ended) continue;
        if (kind == LineKind::Parameter && b::LTrim(stored).starts_with("RECALL")) {
            // A recall among a step's lines names an element as the step's
            // references do; what it leaves on the stack is not known.
            if (auto f = CheckRecallLine(lines, i, given, knownAtHeader)) return f;
            given.stack.clear();
            continue;
        }
        if (kind == LineKind::Memo) {
            // The newest element stored under the row: before the program's
            // first element step, the one the run starts on, if any.
            if (auto why = MemoLineUnread(stored)) return Plain(lines, i, std::move(*why));
            const int no = *ReadMemoLine(stored);
            if (!given.steps.empty())
                given.rows[no] = given.steps.back();
            else if (rules.newestBeforeRun)
                given.rows[no] = ElementKind::Unknown;
            else
                given.rows[no] = std::nullopt;
        } else if (kind == LineKind::Relative && stored.starts_with("R01") &&
                   !PlacesTool(lines, i)) {
            return Fault(lines, i, kMsgReferencePlacesNoTool, {});
        } else if (kind == LineKind::ImageTool) {
            mayWaitFor = true;
        } else if (kind == LineKind::Motion) {
            const std::string code = stored.substr(0, 3);
            if (code == "G02") mayWaitFor = true;
            if (code == "G09" && !rules.runsHomeSearch)
                return Plain(lines, i, std::string(kHomeSearchOnTheBoxOnly));
            // A tool record right after it lets the run go on at once.
            const bool recordNext =
                i + 1 < lines.size() && KindOf(lines[i + 1]) == LineKind::ImageTool;
            if (code == "G04" && !mayWaitFor && !recordNext)
                return Plain(lines, i, std::string(kNothingToCalculate));
        }
    }
    return std::nullopt;
}

} // namespace partprogram
