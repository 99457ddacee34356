#pragma once
// Part-program files (".REP"): one line per program line in the system's
// single-byte code page, each ended by CR LF, "#999" last.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programlines/ReadingRules.h"

namespace partprogram {

// Lines one chunk of a run holds.
inline constexpr int64_t kChunkLines = 30000;
// Most lines a program file holds (the list index is 16-bit).
inline constexpr size_t kMaxWholeFileLines = 32767;
// The last line of every program.
inline constexpr std::string_view kEndLine = "#999";

// True for the end line: "#999", blanks or tabs after it allowed (the run
// reads such a line as its end).
bool IsEndLine(std::string_view line);

// True when `name` ends with ".REP" in any case.
bool HasProgramExtension(std::string_view name);

// The file's bytes split into lines without their ends (CR LF, LF or CR). An
// end after the last line adds no empty line; empty lines inside are kept.
// A UTF-8 byte-order mark before the first line (an editor's) is read past.
std::vector<std::string> SplitLines(std::string_view bytes);

// The bytes of a program: every line as it stands with CR LF, then "#999".
std::string JoinProgram(const std::vector<std::string>& lines);

// Writes `lines` and "#999" to `path`, replacing it whole (never half
// written). False and `error` on failure, which says that the program file
// was not saved, why, and that the file under its name is kept as it was
// (or that none was made); a program longer than kMaxWholeFileLines is
// refused.
bool SaveProgram(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 std::string* error = nullptr);

// The first fault of a program file that refuses it before a run: the line
// number (1-based; 0 for a file that cannot be read or holds no line) and
// that line as printable text.
struct ProgramFault {
    int line = 0;
    std::string text;
    std::string why;
    // A fault told by a catalogue message: its number, `why` then holding
    // what follows the message's text (0: `why` is the whole reason).
    int message = 0;
};

// What the coordinate-system store answers for an address before the run.
struct AddressAnswer {
    bool stored = false; // a system is stored under the address
    // Why the store cannot be read, when it cannot: a step that stores or
    // recalls a system would be refused for it.
    std::string unreadable;
};
// The store's answer for an address before the run.
using StoredAddress = std::function<AddressAnswer(int address)>;

// The file read and checked whole: text lines only (no control bytes but
// tabs), not empty, no more than kMaxWholeFileLines of them, ending in its
// "#999" line (a file cut short has none), every number on a line one that a
// 32-bit float holds, every line the run carries out one its reader reads
// under `rules` (LineReading.h), every step followed by the parameter lines
// of its kind, each read by its reader (CheckStepParameters), and every step
// one the run can carry out (CheckStepsRun). The lines, or nullopt with the
// first fault.
// `stored` tells what element memory holds before the run, `storedAddress`
// under which addresses the coordinate-system store holds a system, or why
// it cannot be read (StepChecks.h).
std::optional<std::vector<std::string>>
ReadCheckedProgram(const std::filesystem::path& path, ProgramFault& fault,
                   const std::function<std::optional<std::string>(int)>& stored = {},
                   const StoredAddress& storedAddress = {}, const ReadingRules& rules = {});
// The same check of lines already read.
std::optional<ProgramFault>
CheckProgramLines(const std::vector<std::string>& lines,
                  const std::function<std::optional<std::string>(int)>& stored = {},
                  const StoredAddress& storedAddress = {}, const ReadingRules& rules = {});
// The fault as the operator reads it: the file, then the line and why, a
// catalogue message's text read through `messageText`.
std::string DescribeFault(const std::filesystem::path& path, const ProgramFault& fault,
                          const std::function<std::string(int)>& messageText = {});
// A line cut to what a message shows: printable characters only (others as
// "?"), at most `most` of them.
std::string PrintableLine(std::string_view line, size_t most = 80);

// One chunk of a run's load. `chunkStart` is the number of file lines the
// earlier loads consumed when they stopped at a multiple of kChunkLines (0
// for a new file). Lines past it are appended to `into` until the line count
// reaches a multiple of kChunkLines (chunkStart then becomes that count) or
// the file ends; an end line (IsEndLine) sets chunkStart to 0 (lines
// after it still load). Returns the new chunkStart.
int64_t LoadChunk(const std::vector<std::string>& fileLines, int64_t chunkStart,
                  std::vector<std::string>& into);

} // namespace partprogram
