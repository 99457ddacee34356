#pragma once
// The status bar of the main window is at once the display of the current
// modes and the program-wide store of them: the text of a panel is the mode.
// This model holds the sixteen panels without any widget; the main window's
// status bar shows it and follows every change.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

// The run mode that the panel "RUN_V" shows: the load-time caption (message
// 279), teaching (384), a part program replayed (387), a replay ended (396),
// or the drawing view's simulation modes. Decisions are taken on the mode,
// never on the text, which may be the same for two modes in a catalogue.
enum class RunMode : uint8_t { Loaded, Teaching, Replaying, Ended, Simulate, SimLearn };

// The catalogue message a mode shows; 0 for the literal texts.
int16_t RunModeMessage(RunMode mode);
// Neither teaching nor replaying: at load, or after a replay has ended.
inline bool IsNormalRunMode(RunMode mode) {
    return mode == RunMode::Loaded || mode == RunMode::Ended;
}

struct StatusPanel {
    std::string key;     // identity of the panel, compared exactly
    std::string text;    // the mode (or the label) it shows
    std::string toolTip; // the designed text; empty panels have none
};

class StatusBarModel {
public:
    static constexpr int kPanelCount = 16;

    // The sixteen panels with their designed texts.
    StatusBarModel();

    // Sets the text of every panel whose key equals `key` (case included).
    // A key that no panel has ("SP_V" among them) changes nothing.
    void Set_StatusBar(std::string_view key, std::string_view value);
    // The text of the last panel with that key; empty for an unknown key.
    std::string Get_StatusBar(std::string_view key) const;

    // The run mode and its text on "RUN_V"; a plain Set_StatusBar of
    // "RUN_V" changes the text only.
    void SetRunMode(RunMode mode, std::string_view text);
    RunMode GetRunMode() const { return runMode_; }

    const StatusPanel& Panel(int index) const { return panels_.at(static_cast<size_t>(index)); }
    // Index of the last panel with that key, -1 when none has it.
    int IndexOf(std::string_view key) const;

    // Called with the panel index after each change of a panel's text.
    void SetChangeHandler(std::function<void(int)> handler) { onChange_ = std::move(handler); }

private:
    std::array<StatusPanel, kPanelCount> panels_;
    std::function<void(int)> onChange_;
    RunMode runMode_ = RunMode::Loaded;
};

} // namespace shell
