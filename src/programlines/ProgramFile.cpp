/*
 * Carries a part program between its file and a list of lines, and checks that list before a run.
 * ReadCheckedProgram reads the bytes, SplitLines cuts them, and CheckProgramLines passes the list
 * or gives back one fault, which DescribeFault words for the operator. A list that was read keeps
 * its "#999" line, while JoinProgram adds one of its own, so SaveProgram expects lines without it.
 * LoadChunk copies the lines piece by piece, and its caller carries the returned position into the
 * next call.
 */
#include "programlines/ProgramFile.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

#include "platform/files/Files.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramLines.h"
#include "programlines/StepChecks.h"
#include "programlines/StepParameters.h"
#include <cstring>

namespace partprogram {

bool IsEndLine(std::string_view line) {
    // For a bare "#999" the search starts at the very end and finds nothing, which counts as a
    // match. "#9990" fails on its "0", and " #999" fails because blanks before the mark are not
    // allowed.
    return line.starts_with(kEndLine) &&
           line.find_first_not_of(" \t", kEndLine.size()) == std::string_view::npos;
}

bool HasProgramExtension(std::string_view name) {
    // The length test must come first: on a shorter name the subtraction would wrap round and
    // substr would throw.
    return name.size() >= 4 && platform::basic::UCase(name.substr(name.size() - 4)) == ".REP";
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    size_t start = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // The LF of a CR LF pair is taken with its CR, or each such pair would yield an extra
        // empty line. "a\r\n\r\nb" gives "a", "" and "b".
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

std::string JoinProgram(const std::vector<std::string>& lines) {
    std::string out;
    // Starts with the end line and its CR LF, then adds each line with two bytes for its own, so
    // the text is built in one allocation.
    size_t size = kEndLine.size() + 2;
    for (const auto& l : lines)
        size += l.size() + 2;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    out += kEndLine;
    out += "\r\n";
    return out;
}

bool SaveProgram(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 std::string* error) {
    // The end line that JoinProgram adds counts too, so at most 32766 lines of the caller's can be
    // saved.
    if (lines.size() + 1 > kMaxWholeFileLines) {
        if (error) *error = "the program has more than 32767 lines";
        return false;
    }
    std::error_code ec;
    // Asked before the write, because the failure text depends on whether a file stood under the
    // name beforehand.
    const bool before = std::filesystem::exists(path, ec);
    std::string why;
    if (platform::files::ReplaceFile(path, JoinProgram(lines), &why)) return true;
    // The failure names the temporary file the program was written to
    // first; the operator is told of the program file itself.
    if (error)
        *error = "The program file " + path.string() + " was not saved (" + why + "); " +
                 (before ? "the file under that name is kept as it was."
                         : "no file was made under that name.");
    return false;
}

std::string PrintableLine(std::string_view line, size_t most) {
    std::string out;
    for (const char ch : line) {
        // The limit is tested before each character, so a line of exactly `most` characters gets
        // no "..."; the dots come on top of the limit.
        if (out.size() >= most) {
            out += "...";
            break;
        }
        // Without the cast, bytes from 0x80 up could compare as negative where char is signed.
        // Those bytes and tabs are shown as "?".
        const auto u = static_cast<unsigned char>(ch);
        out += u >= 0x20 && u < 0x7F ? ch : '?';
    }
    return out;
}

namespace {

bool ControlByte(unsigned char u) {
    // Bytes from 0x80 up pass, since they can be letters of the single-byte code page.
    return (u < 0x20 && u != '\t') || u == 0x7F;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The first number written on the line that no 32-bit float holds (a
// mantissa with its exponent, "1E999" or "-4D40"), or none.
std::optional<std::string> NumberOutOfReach(std::string_view line) {
    size_t i = 0;
    while (i < line.size()) {
        if (!IsDigit(line[i]) && !(line[i] == '.' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            ++i;
            continue;
        }
        size_t start = i;
        // The scan steps over a sign as ordinary text, so it is fetched back here to make the
        // number complete in the message.
        if (start > 0 && (line[start - 1] == '-' || line[start - 1] == '+')) --start;
        while (i < line.size() && (IsDigit(line[i]) || line[i] == '.'))
            ++i;
        if (i + 1 < line.size() && std::strchr("EeDd", line[i])) {
            size_t e = i + 1;
            if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
            // The letter belongs to the number only when a digit follows, with or without a sign:
            // "2E+5" is taken whole, but "2E" and "2DX" give just "2". In "-4D40" the exponent is
            // taken, and 4 times 10 to the 40th is more than a 32-bit float holds.
            if (e < line.size() && IsDigit(line[e])) {
                i = e;
                while (i < line.size() && IsDigit(line[i]))
                    ++i;
            }
        }
        const std::string_view number = line.substr(start, i - start);
        if (!platform::basic::ValChecked(number, platform::basic::kFloatRange))
            return std::string(number);
    }
    return std::nullopt;
}

} // namespace

std::optional<ProgramFault>
CheckProgramLines(const std::vector<std::string>& lines,
                  const std::function<std::optional<std::string>(int)>& stored,
                  const StoredAddress& storedAddress, const ReadingRules& rules) {
    if (lines.size() > kMaxWholeFileLines) {
        const size_t past = kMaxWholeFileLines;
        return ProgramFault{static_cast<int>(past + 1), PrintableLine(lines[past]),
                            "the file goes on past line " + std::to_string(kMaxWholeFileLines) +
                                ", the most lines a program can have"};
    }
    bool any = false, ended = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int no = static_cast<int>(i + 1);
        for (const char ch : line)
            if (ControlByte(static_cast<unsigned char>(ch)))
                return ProgramFault{no, PrintableLine(line),
                                    "the file holds bytes that are no text: it is no part program"};
        // A step header's count stands after the "." of its code: a number of its own.
        std::string scanned = line;
        if (scanned.size() > 4 && scanned[0] == '#' && scanned[4] == '.') scanned[4] = ' ';
        if (const auto n = NumberOutOfReach(scanned))
            return ProgramFault{no, PrintableLine(line),
                                "the number " + PrintableLine(*n, 20) + " is beyond every value"};
        if (line.find_first_not_of(" \t") != std::string::npos) any = true;
        if (IsEndLine(line)) ended = true;
    }
    if (!any) return ProgramFault{0, {}, "the file is empty"};
    if (!ended) {
        // The last line that holds something is where the file was cut.
        size_t last = lines.size();
        // `any` is true here, so some line holds text and `last` stops at 1 or above, which keeps
        // lines[last - 1] within the list.
        while (last > 0 && lines[last - 1].find_first_not_of(" \t") == std::string::npos)
            --last;
        return ProgramFault{static_cast<int>(last), PrintableLine(lines[last - 1]),
                            "the file ends here without its end line \"#999\": it was cut short"};
    }
    // The earliest of the checks' first faults.
    std::optional<ProgramFault> first;
    auto take = [&first](std::optional<ProgramFault> f) {
        if (f && (!first || f->line < first->line)) first = std::move(f);
    };
    take(CheckLinesRead(lines, rules));
    take(CheckStepParameters(lines, rules));
    take(CheckStepsRun(lines, stored, storedAddress, rules));
    return first;
}

std::optional<std::vector<std::string>>
ReadCheckedProgram(const std::filesystem::path& path, ProgramFault& fault,
                   const std::function<std::optional<std::string>(int)>& stored,
                   const StoredAddress& storedAddress, const ReadingRules& rules) {
    std::string why;
    const auto bytes = platform::files::ReadWholeFile(path, &why);
    if (!bytes) {
        fault = {0, {}, why.empty() ? "the file cannot be read" : why};
        return std::nullopt;
    }
    // A NUL ends no line: a binary file is refused by its first line that holds one.
    auto lines = SplitLines(*bytes);
    // `fault` is written only on a refusal; after a success it still holds what the caller put in.
    if (const auto f = CheckProgramLines(lines, stored, storedAddress, rules)) {
        fault = *f;
        return std::nullopt;
    }
    return lines;
}

std::string DescribeFault(const std::filesystem::path& path, const ProgramFault& fault,
                          const std::function<std::string(int)>& messageText) {
    std::string text = PrintableLine(path.string(), 200);
    if (fault.line > 0)
        text += "\r\nline " + std::to_string(fault.line) + ": \"" + fault.text + "\"";
    std::string why = fault.why;
    if (fault.message != 0) {
        const std::string told = messageText ? messageText(fault.message) : std::string();
        // The catalogue text leads and `why` follows it. Without a messageText function, or when
        // it gives an empty text, `why` stands alone.
        why = told.empty() ? why : why.empty() ? told : told + " " + why;
    }
    return text + "\r\n" + why;
}

int64_t LoadChunk(const std::vector<std::string>& fileLines, int64_t chunkStart,
                  std::vector<std::string>& into) {
    for (int64_t i = chunkStart + 1; i <= static_cast<int64_t>(fileLines.size()); ++i) {
        const std::string& line = fileLines[static_cast<size_t>(i - 1)];
        into.push_back(line);
        if (i % kChunkLines == 0) return i;
        if (IsEndLine(line)) chunkStart = 0;
    }
    return chunkStart;
}

} // namespace partprogram
