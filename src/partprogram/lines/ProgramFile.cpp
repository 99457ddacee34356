/*
 * Converts part programs between lists of lines and file bytes, and hands a long program over in
 * chunks. Saving and whole-file loading share one line limit, while LoadChunk works on lines
 * already split and carries its position only in the value it returns.
 */
#include "partprogram/lines/ProgramFile.h"

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"

namespace partprogram {

bool HasProgramExtension(std::string_view name) {
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    return name.size() >= 4 && platform::basic::UCase(name.substr(name.size() - 4)) == ".REP";
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // CR LF is one line end, so "A\r\n\r\nB" gives A, an empty line and B.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

std::string JoinProgram(const std::vector<std::string>& lines) {
    std::string out;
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
    // The added "#999" counts too: 32766 lines are saved, 32767 are refused.
    if (lines.size() + 1 > kMaxWholeFileLines) {
        if (error) *error = "the program has more than 32767 lines";
        return false;
    }
    return platform::files::ReplaceFile(path, JoinProgram(lines), error);
}

std::optional<std::vector<std::string>> LoadWholeProgram(const std::filesystem::path& path,
                                                         std::string* error) {
    const auto bytes = platform::files::ReadWholeFile(path, error);
    if (!bytes) return std::nullopt;
    auto lines = SplitLines(*bytes);
    if (lines.size() > kMaxWholeFileLines) {
        if (error) *error = "the file has more than 32767 lines";
        return std::nullopt;
    }
    return lines;
}

// With 70000 lines ending in "#999", successive calls return 30000, 60000 and 0. Without that end
// line the third call returns 60000 again.
int64_t LoadChunk(const std::vector<std::string>& fileLines, int64_t chunkStart,
                  std::vector<std::string>& into) {
    for (int64_t i = chunkStart + 1; i <= static_cast<int64_t>(fileLines.size()); ++i) {
        const std::string& line = fileLines[static_cast<size_t>(i - 1)];
        into.push_back(line);
        if (i % kChunkLines == 0) return i;
        // Only the return value changes here; the loop index was set from chunkStart at the start
        // and runs on.
        if (line == kEndLine) chunkStart = 0;
    }
    return chunkStart;
}

} // namespace partprogram
