#pragma once
// Start procedures of the first element commands, the end of a command and
// the point taken at the cross line. A start arms its command: code, point
// counts, the measuring window's count panels and command name, the output
// items the command offers and the ticks stored for it in [SETMEASU].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace measuring {
class CommandCycle;
struct CommandState;
} // namespace measuring

namespace commands {

// HidePanel: 0 shows the output-item panel after arming, any other value
// arms without showing it. A start while a finish runs is refused (beep).
void StartLineMeasu(measuring::CommandCycle& c, int16_t& HidePanel);

// The start procedure of a command code ("111" ...); false for a code that
// has no start here.
bool StartByCode(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);
// Whether StartByCode has a start for the code.
bool HasStart(const std::string& code);

// Most points the finish of a command code can hold (point, line and element
// commands); 0 for a code without a start here. A larger count is refused
// when the command is armed (message 372), never after its points are taken.
int16_t MostPointCount(const std::string& code);

// The output items every point command offers, blank-separated; each point
// command adds its own after them (" Q NN" and more).
inline constexpr std::string_view kPointItems =
    "X XD LC Y Z I J K A B L S F YD ZD ID JD KD AD BD LD SD LS LL SC SS SL";

// The check-box numbers of the output items named in `names` (blank-separated
// captions such as "X Y D1"), in the order named; unknown names are skipped.
std::vector<int> ItemBoxes(std::string_view names);

// The output items an armed command offers: the boxes named in `enabled` on,
// every other box off, except the boxes named in `kept`, which stay as they are.
void OfferItems(measuring::CommandState& st, std::string_view enabled, std::string_view kept);

// Back to idle: no code, nothing outstanding, no name, no ticks, keypad locked.
void EndMeasuCmd(measuring::CommandCycle& c);

// One point at the stage position for the armed command (point-input button,
// space bar): less the lens's gauge offset and the axis offsets.
void TakeStagePoint(measuring::CommandCycle& c);

// [SYSTEM] LimitPoint read as the menus read it: true when it is 0 (fixed count).
bool FixedCountFromLimitPoint(const std::string& iniFile);

} // namespace commands
