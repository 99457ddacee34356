#pragma once
// Part-program files (".REP"): one line per program line in the system's
// single-byte code page, each ended by CR LF, "#999" last.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace partprogram {

// Lines one chunk of a run holds.
inline constexpr int64_t kChunkLines = 30000;
// Most lines a whole-file load accepts (the list index is 16-bit).
inline constexpr size_t kMaxWholeFileLines = 32767;
// The last line of every program.
inline constexpr std::string_view kEndLine = "#999";

// True when `name` ends with ".REP" in any case.
bool HasProgramExtension(std::string_view name);

// The file's bytes split into lines without their ends (CR LF, LF or CR). An
// end after the last line adds no empty line; empty lines inside are kept.
std::vector<std::string> SplitLines(std::string_view bytes);

// The bytes of a program: every line as it stands with CR LF, then "#999".
std::string JoinProgram(const std::vector<std::string>& lines);

// Writes `lines` and "#999" to `path`, replacing it whole (never half
// written). False and `error` on failure; a program longer than
// kMaxWholeFileLines is refused.
bool SaveProgram(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 std::string* error = nullptr);

// Every line of the file; nullopt and `error` when it cannot be read or holds
// more than kMaxWholeFileLines lines.
std::optional<std::vector<std::string>> LoadWholeProgram(const std::filesystem::path& path,
                                                         std::string* error = nullptr);

// One chunk of a run's load. `chunkStart` is the number of file lines the
// earlier loads consumed when they stopped at a multiple of kChunkLines (0
// for a new file). Lines past it are appended to `into` until the line count
// reaches a multiple of kChunkLines (chunkStart then becomes that count) or
// the file ends; a line that is "#999" exactly sets chunkStart to 0 (lines
// after it still load). Returns the new chunkStart.
int64_t LoadChunk(const std::vector<std::string>& fileLines, int64_t chunkStart,
                  std::vector<std::string>& into);

} // namespace partprogram
