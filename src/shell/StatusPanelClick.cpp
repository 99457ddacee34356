/*
 * Maps the key of a clicked panel to one action and carries it out through StatusPanelServices,
 * with the prompt used for the probe question. StatusBar1_PanelClick picks the handler; the
 * handler reads the mode it needs from the bar, the services or ShellState, then switches that
 * mode or opens a window. A key without a branch falls through without effect.
 */
#include "shell/StatusPanelClick.h"

#include "platform/prompt/UserPrompt.h"
#include "programlines/ProgramFile.h"
#include "shell/ShellSettings.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace shell {

namespace {
constexpr int16_t kReticleSearchTool = 15;
constexpr int16_t kMeasyTypeReticle = 1011;

void ClickTip(StatusPanelServices& s, platform::UserPrompt& ui) {
    if (s.ProbeType() != 1) {
        s.SelProbeTip(0);
        return;
    }
    // No is the default button, so Enter leads to the probe head window; Cancel changes nothing.
    const int style = platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2;
    switch (ui.MsgBox("Do you want to use Optical Probe?", style, "Probe Select")) {
    case platform::vbYes:
        s.SelProbeTip(0);
        break;
    case platform::vbNo:
        s.ShowProbeHeadWindow();
        break;
    default:
        break;
    }
}

void ClickMag(ShellState& state, StatusPanelServices& s) {
    // SelectMag is set before the modal lens list opens and cleared once it closes. With AutoZoom
    // nonzero no list opens and the flag is still set on return.
    state.SelectMag = true;
    if (s.AutoZoom() == 0) {
        s.ShowLensList();
        state.SelectMag = false;
    }
}

void ClickTol(StatusPanelServices& s) {
    if (s.Get_TOL() == 1) {
        s.Set_TOL(0);
        s.ShowResultLayout(1);
    } else {
        s.Set_TOL(1);
        s.ShowResultLayout(3);
    }
}

void ClickRun(StatusBarModel& bar, ShellState& state, StatusPanelServices& s) {
    // The load-time caption may read as the ended replay's; only the mode
    // tells them apart.
    const RunMode run = bar.GetRunMode();
    if (run == RunMode::Ended) return;
    if (run == RunMode::Replaying && ReadRepeatStopMethod(state.IniFileName) == 1) {
        const int32_t lines = s.TaughtLineCount();
        const int16_t groups = s.EdgeGroupCount();
        const bool linesLeft = s.RepeatLineNo() < lines;
        if (linesLeft && groups == 0)
            s.SetRepeatStopFlag(1);
        else if (linesLeft && groups == 1)
            s.SetRepeatStopFlag(2);
        s.RunRepeatLine("G04");
        s.RunRepeatLine(std::string(partprogram::kEndLine));
        s.EndTeachAndReplay();
        return;
    }
    s.ShowTaughtSteps();
}

void ClickSelect(StatusBarModel& bar, ShellState& state, StatusPanelServices& s) {
    const std::string shape = bar.Get_StatusBar("Cross_L");
    // The copy in shape keeps the text from before the click, so it still selects the next step
    // after the panel is rewritten. Cross goes to Circle-1, Circle-1 to Circle-2 and Circle-2 back
    // to Cross; another text is left alone.
    if (shape == "Cross" || shape == "Circle-1") {
        bar.Set_StatusBar("Cross_L", shape == "Cross" ? "Circle-1" : "Circle-2");
        s.SetCircleReticle(ReadReticleSettings(state.IniFileName).CircleSize);
        state.AutoToolKind = kReticleSearchTool;
        s.SetImageMeasyType(kMeasyTypeReticle);
        s.ShowCrossLines();
        s.SetArrowPointer();
        s.EnableQuickButton37(false);
    } else if (shape == "Circle-2") {
        bar.Set_StatusBar("Cross_L", "Cross");
        state.AutoToolKind = 0;
        const ReticleSettings r = ReadReticleSettings(state.IniFileName);
        s.PlaceCrossLines(r.XPosi, r.YPosi);
        s.EnableQuickButton37(true);
    }
}
} // namespace

void StatusBar1_PanelClick(const std::string& key, StatusBarModel& bar, ShellState& state,
                           StatusPanelServices& services, platform::UserPrompt& ui) {
    if (key == "Tip")
        ClickTip(services, ui);
    else if (key == "Mag")
        ClickMag(state, services);
    else if (key == "MeasuNo")
        services.ShowMeasuNoKeypad();
    else if (key == "RefPL")
        services.SelWorkPlane(0);
    else if (key == "TOL")
        ClickTol(services);
    else if (key == "RUN")
        ClickRun(bar, state, services);
    else if (key == "Select_P")
        ClickSelect(bar, state, services);
}

} // namespace shell
