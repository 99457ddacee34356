#pragma once
// The measuring window's small parts that hold no widgets: the result log's
// size limit, the switch panels, the command entry, the retry of a
// part-program step and the hand-back of the light controller at shut-down.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace measuring {

enum class PrintSwitch : uint8_t;
using MsgFn = std::function<std::string(int16_t)>;

// ---- Result log
// Above 15,000 characters the log keeps its last 10,000 (characters, not
// bytes; a multi-byte character is never split). True when it was cut.
inline constexpr size_t kLogLimit = 15000;
inline constexpr size_t kLogKeep = 10000;
bool TrimResultLog(std::string& text);

// ---- Switch panels (captions only; nothing goes to the settings file)
// Printing (Panel3D5): off (as loaded, or switched off) -> on; on -> the
// printer document is ended first (the lines so far go out as one job),
// then off.
void TogglePrint(PrintSwitch& printing, const std::function<void()>& endDoc);
// The message the print switch shows: 33 as loaded, 451 on, 389 off.
int16_t PrintSwitchMessage(PrintSwitch printing);
// Tolerance mode (Panel3D35): "OFF" -> "ON" with the heading (message 391
// and a rule of 76 minus signs) put on top of the log; otherwise "OFF".
// True when the mode was turned on.
bool ToggleTolerance(std::string& caption, std::string& log, const MsgFn& msg);
// The probe tip number for the tip keypad: every "." as the decimal mark.
std::string ProbeTipKeypadText(const std::string& caption, char decimalMark);

// Retry of a part-program step (Panel3D29): only while a program runs.
struct RetryState {
    bool RepeatActive = false;
    int16_t StepReady = 0;
    int16_t RepeatLineNo = 0, RetryLineNo = 0;
    int16_t CollectCount = 0, RetryCollectCount = 0;
};
void RetryStep(RetryState& st);

// ---- Command entry (Text2): one part-program line run as the replay would.
// Part programs run in their own subsystem; this is what the entry needs.
class RepeatLineRunner {
public:
    virtual ~RepeatLineRunner() = default;
    virtual void RunRepeatLine(const std::string& line) = 0;
    virtual int16_t RepeatLineNo() = 0;
    virtual void SetRepeatLineNo(int16_t no) = 0;
};

// Why a line cannot run, or nullopt when it can. A step header is checked
// whole: "#" + three-digit command code [+ "." + point count] [+ "R" +
// element numbers separated by ","] [+ "/" + output items]. The other line
// kinds a part program holds ("G" or "R" and a two-digit code, an image-tool record "[",
// "MEMO", a tolerance line "*") go to the replay, which reads their values
// itself. An empty line runs (and does nothing).
std::optional<std::string> CheckRepeatLine(const std::string& line);

// What the Enter key does besides running the line.
struct CommandEntryHost {
    std::function<void()> UseFixedPointCount; // FixedPointCount -1, pnlPointCount shown
    std::function<void()> UnloadRecallWindow;
    std::function<void(const std::string&)> Refuse; // the line was not run
};

// Enter in the command entry with `entryText` (taken again at the key, so
// pasted text runs too). A line that does not parse is refused and kept in
// the entry; otherwise the line runs, the entry is emptied and RepeatLineNo
// goes back by one, never below the first line (1). Returns true when run.
bool CommandEntryEnter(std::string& entryText, RepeatLineRunner& runner,
                       const CommandEntryHost& host);

// ---- Shut-down of the measuring window
struct ShutdownState {
    int16_t GalilDMC = 0;
    int32_t GalilHandle = -1;
    int32_t GalilRC = 0;
    int16_t LC_ControlType = 0;
    int16_t UseLightControl = 0;
    std::array<int16_t, 6> LightControl{}; // channel 1..6 at [0]..[5]
};

class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    virtual int32_t DMCClose(int32_t handle) = 0;
    // [LIGHT] key = value; false when it could not be written.
    virtual bool WriteLight(const std::string& key, const std::string& value) = 0;
    virtual void LC_Control(int16_t channel, int16_t level) = 0;
    virtual void LC_Finish() = 0;
};

// The unload: closes the motion controller, saves the channel levels in
// [LIGHT] and switches the lit channels off. Every step runs even when an
// earlier one failed, so a failure never leaves the lights on or the levels
// unsaved; the failures come back as texts (empty: all went well).
std::vector<std::string> MeasuringShutdown(ShutdownState& st, ShutdownHost& host);

// ---- Light levels at the load: (channel, level) of every channel of the
// controller type whose stored [LIGHT] level is not 0, in channel order;
// nothing unless the controller is in use (1). `storedLevels` holds CH1..CH6
// at [1]..[6].
std::vector<std::pair<int16_t, int16_t>>
StartLightLevels(int16_t controlType, int16_t useLightControl,
                 const std::array<int16_t, 7>& storedLevels);

} // namespace measuring
