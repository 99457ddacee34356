/*
 * Keeps the panels in a fixed array filled from one table of keys and captions, and finds them by
 * linear search on the key. Later text changes go through Set_StatusBar, which reports them to the
 * change handler; SetRunMode stores the separate mode value and then takes the same path.
 */
#include "shell/StatusStore.h"

namespace shell {

namespace {
// Designed texts. The label panels carry a short caption of their own until
// the main window's load step replaces it with the catalogue's text.
constexpr const char* kDesign[StatusBarModel::kPanelCount][2] = {
    {"MeasuNo", "No."}, {"MeasuNo_V", "1"}, {"RefPL", "Plane"},  {"RefPL_V", "X-Y"},
    {"Angle", "Angle"}, {"Angle_V", "Deg"}, {"TOL", "Tol"},      {"TOL_V", "OFF"},
    {"RUN", ""},        {"RUN_V", "Stop"},  {"Mag", "Mag"},      {"Mag_V", ""},
    {"Tip", "Tip"},     {"Tip_V", "1"},     {"Select_P", "Sel"}, {"Cross_L", "Cross"},
};
} // namespace

StatusBarModel::StatusBarModel() {
    for (int i = 0; i < kPanelCount; ++i) {
        panels_[static_cast<size_t>(i)] = {kDesign[i][0], kDesign[i][1], kDesign[i][1]};
    }
}

void StatusBarModel::Set_StatusBar(std::string_view key, std::string_view value) {
    for (int i = 0; i < kPanelCount; ++i) {
        StatusPanel& p = panels_[static_cast<size_t>(i)];
        // The loop goes on after a match, so panels sharing a key all get the text. The handler
        // runs even when the text is the same as before.
        if (p.key != key) continue;
        p.text = std::string(value);
        if (onChange_) onChange_(i);
    }
}

int16_t RunModeMessage(RunMode mode) {
    switch (mode) {
    case RunMode::Loaded:
        return 279;
    case RunMode::Teaching:
        return 384;
    case RunMode::Replaying:
        return 387;
    case RunMode::Ended:
        return 396;
    default:
        return 0;
    }
}

void StatusBarModel::SetRunMode(RunMode mode, std::string_view text) {
    // The mode is stored before the text, so a change handler that asks GetRunMode already gets
    // the new one.
    runMode_ = mode;
    Set_StatusBar("RUN_V", text);
}

std::string StatusBarModel::Get_StatusBar(std::string_view key) const {
    int i = IndexOf(key);
    return i < 0 ? std::string() : panels_[static_cast<size_t>(i)].text;
}

int StatusBarModel::IndexOf(std::string_view key) const {
    for (int i = kPanelCount - 1; i >= 0; --i) {
        if (panels_[static_cast<size_t>(i)].key == key) return i;
    }
    return -1;
}

} // namespace shell
