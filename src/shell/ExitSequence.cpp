/*
 * Asks whether to quit and then takes the program down in an order set by the exit path. The
 * question and the teaching check come first and change nothing, so a refusal leaves the program
 * running as it was. After them the motion stop, the window and card steps and ExitProgram run,
 * and EndProgram comes last.
 */
#include "shell/ExitSequence.h"

#include "platform/prompt/UserPrompt.h"

namespace shell {

namespace {
constexpr int16_t kMsgQuitQuestion = 1380;
constexpr int16_t kMsgTeachWarning = 448;

void StopAxes(ExitSteps& steps) {
    if (steps.GalilDMC() == 1) steps.SendGalilCmd("ST");
}

// The counter card of interface "B" that the set-up opened.
void ClosePciCard(ExitSteps& steps) {
    if (steps.LinearCard() != "B") return;
    if (steps.BCardType() == 1) steps.CloseLsiCard();
    if (steps.BCardType() == 2) steps.CloseCa220Card();
}

void WarnTeaching(platform::UserPrompt& ui, const MessageText& msg, const std::string& appTitle) {
    ui.MsgBox(msg(kMsgTeachWarning), platform::vbExclamation | platform::vbOKOnly, appTitle);
}
} // namespace

bool IsTeaching(ExitSteps& steps) {
    return steps.RunMode() == RunMode::Teaching;
}

void ExitProgram(ExitSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                 const std::string& appTitle) {
    if (IsTeaching(steps)) {
        WarnTeaching(ui, msg, appTitle);
        return;
    }
    steps.RestoreStartFolder();
    const std::string card = steps.LinearCard();
    if (card == "I" || card == "F") {
        // Comm1 and Comm2 belong to the measuring window, so RunExitPath calls ExitProgram before
        // it unloads that window.
        if (steps.IsCommOpen(1)) steps.CloseComm(1);
        if (steps.IsCommOpen(2)) steps.CloseComm(2);
    }
}

bool RunExitPath(ExitPath path, ExitSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                 const std::string& appTitle) {
    // The sum is 4 for Yes/No, 32 for the question icon and 256 for the second button, so a plain
    // Enter answers No.
    const int style = platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2; // 292
    if (ui.MsgBox(msg(kMsgQuitQuestion), style, appTitle) != platform::vbYes) return false;

    // Nothing has been unloaded yet: a part program being taught can still be saved.
    if (IsTeaching(steps)) {
        WarnTeaching(ui, msg, appTitle);
        return false;
    }

    // The stop goes out while the controller is still open; unloading the measuring window closes
    // it.
    StopAxes(steps);
    steps.UnloadResultDocument();
    steps.UnloadImageWindow();
    switch (path) {
    case ExitPath::QueryUnload:
        ClosePciCard(steps);
        steps.UnloadView3D();
        ExitProgram(steps, ui, msg, appTitle);
        steps.UnloadMeasuringWindow();
        break;
    case ExitPath::Unload:
        steps.UnloadCounterWindow();
        ClosePciCard(steps);
        steps.UnloadView3D();
        ExitProgram(steps, ui, msg, appTitle);
        steps.UnloadMeasuringWindow();
        break;
    case ExitPath::Over:
        ClosePciCard(steps);
        ExitProgram(steps, ui, msg, appTitle);
        steps.UnloadView3D();
        steps.UnloadMeasuringWindow();
        steps.UnloadQuickPanel();
        break;
    }
    steps.EndProgram();
    return true;
}

} // namespace shell
