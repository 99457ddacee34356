#pragma once
// Clicking a label panel of the status bar opens the dialog or runs the
// command that changes that mode. The dialogs and commands belong to later
// subsystems; they are reached through this interface, which the
// application implements.
#include <cstdint>
#include <string>

#include "shell/ShellServices.h"

namespace platform {
class UserPrompt;
}

namespace shell {

class StatusBarModel;
struct ShellState;

class StatusPanelServices {
public:
    virtual ~StatusPanelServices() = default;
    // "Tip"
    virtual int16_t ProbeType() = 0;            // 1: motorised probe head
    virtual void SelProbeTip(int16_t flag) = 0; // probe-tip selection, command 512
    virtual void ShowProbeHeadWindow() = 0;     // frmPHD10, modal
    // "Mag"
    virtual int16_t AutoZoom() = 0;
    virtual void ShowLensList() = 0; // frmConfigScale, modal
    // "MeasuNo": the number keypad (Form10) with NoInputMode 1, modal
    virtual void ShowMeasuNoKeypad() = 0;
    // "RefPL"
    virtual void SelWorkPlane(int16_t flag) = 0;
    // "TOL"
    virtual int16_t Get_TOL() = 0;
    virtual void Set_TOL(int16_t value) = 0;
    virtual void ShowResultLayout(int16_t resultViewType) = 0; // 1 tolerance off, 3 on
    // "RUN"
    virtual int32_t TaughtLineCount() = 0; // lines of frmVELNDATA.lstRepeatItem
    virtual int16_t EdgeGroupCount() = 0;  // edge-point groups the auto tools collected
    virtual int16_t RepeatLineNo() = 0;
    virtual void SetRepeatStopFlag(int16_t value) = 0;
    virtual void RunRepeatLine(const std::string& line) = 0;
    virtual void EndTeachAndReplay() = 0; // frmVELNDATA.Command3D5_Click
    virtual void ShowTaughtSteps() = 0;   // frmVELNDATA, modeless
    // "Select_P"
    virtual void SetCircleReticle(int16_t diameter) = 0; // shpMousePointer height and width
    virtual void SetImageMeasyType(int16_t type) = 0;
    virtual void ShowCrossLines() = 0;
    virtual void PlaceCrossLines(int16_t x, int16_t y) = 0;
    virtual void SetArrowPointer() = 0;
    virtual void EnableQuickButton37(bool enabled) = 0;
};

// The click action of the panel with `key` (the clicked panel's key).
// Panels without an action, the value panels among them, do nothing.
void StatusBar1_PanelClick(const std::string& key, StatusBarModel& bar, ShellState& state,
                           StatusPanelServices& services, platform::UserPrompt& ui);

} // namespace shell
