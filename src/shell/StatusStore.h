#pragma once
// The status bar of the main window is at once the display of the current
// modes and the program-wide store of them: the text of a panel is the mode.
// This model holds the sixteen panels without any widget; the main window's
// status bar shows it and follows every change.
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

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

    const StatusPanel& Panel(int index) const { return panels_.at(static_cast<size_t>(index)); }
    // Index of the last panel with that key, -1 when none has it.
    int IndexOf(std::string_view key) const;

    // Called with the panel index after each change of a panel's text.
    void SetChangeHandler(std::function<void(int)> handler) { onChange_ = std::move(handler); }

private:
    std::array<StatusPanel, kPanelCount> panels_;
    std::function<void(int)> onChange_;
};

} // namespace shell
