/*
 * Keeps the program being taught in one list and the lines that wait for the next step in another.
 * A waiting line ends up in the program or is dropped, and RecordStep settles on which side of a
 * step's header it lands. Edits by index and Replace touch the program list alone.
 */
#include "programlines/TaughtProgram.h"
#include "programlines/CommandCodes.h"

#include "platform/basic/Basic.h"
#include "programlines/ProgramLines.h"

namespace codes = partprogram::codes;

namespace partprogram {

namespace {
bool MovesBeforeHeader(std::string_view line) {
    return line.substr(0, 3) == "G01" || line.substr(0, 3) == "G10";
}
} // namespace

void TaughtProgram::Clear() {
    lines_.clear();
    pending_.clear();
}

void TaughtProgram::Append(std::string line) {
    lines_.push_back(std::move(line));
}

void TaughtProgram::AppendPending(std::string line) {
    pending_.push_back(std::move(line));
}

void TaughtProgram::FlushPending() {
    for (auto& l : pending_)
        lines_.push_back(std::move(l));
    pending_.clear();
}

// Kept lines move over in their waiting order; clearing afterwards drops the rest and the emptied
// strings.
void TaughtProgram::ClearPending(bool motorised) {
    for (auto& l : pending_)
        if (motorised && MovesBeforeHeader(l)) lines_.push_back(std::move(l));
    pending_.clear();
}

void TaughtProgram::RemoveLastPending() {
    if (!pending_.empty()) pending_.pop_back();
}

void TaughtProgram::SetLine(size_t index, std::string line) {
    if (index < lines_.size()) lines_[index] = std::move(line);
}

void TaughtProgram::RemoveLine(size_t index) {
    if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(index));
}

void TaughtProgram::Replace(std::vector<std::string> lines) {
    lines_ = std::move(lines);
}

void TaughtProgram::RecordStep(std::string_view header,
                               const std::vector<std::string>& parameterLines) {
    // Mid counts from 1 as in Basic, so the code is characters 2 to 4 of the header.
    const std::string code = platform::basic::Mid(header, 2, 3);
    // The plane alignments and the probe-tip change put the waiting moves
    // before their header and drop every other waiting line.
    if (code == codes::kPlaneAlign || code == codes::kInclPlaneAlign ||
        code == codes::kPlaneAlign2 || code == codes::kTipSelect) {
        for (auto& l : pending_)
            if (MovesBeforeHeader(l)) lines_.push_back(std::move(l));
        pending_.clear();
    }
    lines_.emplace_back(header);
    lines_.insert(lines_.end(), parameterLines.begin(), parameterLines.end());
    // A step outside the branch above still has its full waiting list, which lands behind its
    // parameter lines.
    FlushPending();
}

} // namespace partprogram
