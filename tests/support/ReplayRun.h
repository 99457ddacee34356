// A part program run as an operator runs it in the program tests: saved
// under a name of the program folder, opened from the measuring window's
// run button, and its replay ticks fired by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppReach.h"
#include "RecordingPrompt.h"
#include "RunButtonFile.h"
#include "app/Application.h"
#include "app/ProgramLink.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"

// The motion controller with stepper moves on a quick stage, and the focus
// sweep's settings as a machine's settings window writes them (a coarse jog
// slow enough for dense frames from the live picture on a loaded machine): a replay's
// move lines take the stage there by themselves. Its first lines belong in
// [SYSTEM]: it follows that section's header and keys of the test's own.
inline const char* const kQuickToolController =
    "LinearCard=O\nGalilDMC=1\nMotorType=1\n"
    "[CNC]\nDMC_SPEED=400000\nGearRatioX=1\nGearRatioY=1\n"
    "GearRatioZ=1\nMoveACX=20000000\nMoveACY=20000000\n"
    "MoveACZ=20000000\nFocusSpeed=2000\nFocusSpeedFinesearch=400\n"
    "AutoFocusDist=1\nAutoFocusDistFinesearch=0.2\n";

inline bool Replaying(app::Application& a) {
    return AppReach::StatusBar(a).GetRunMode() == shell::RunMode::Replaying;
}

// Saves `lines` as `name` (upper case, ".REP") and opens it from the run
// button; the run must have started.
inline void OpenSaved(app::Application& a, const std::vector<std::string>& lines,
                      const std::string& name) {
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / name, lines));
    OpenFromRunButton(MeasuringWindowOf(a), QString::fromStdString(name).toLower());
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(Replaying(a));
}

// The run stands on a circle-tool record.
inline bool OnCircleRecord(app::Application& a) {
    app::ProgramLink& p = AppReach::Program(a);
    return p.Program().Line(p.RepeatLineNo()).rfind("[CI", 0) == 0;
}

// Ticks until the run reaches a circle-tool record, then one tick on it:
// true when the run holds there (the tool is placed for the operator).
inline bool TickToCircleRecord(app::Application& a, int ticks = 30) {
    for (int i = 0; i < ticks && Replaying(a); ++i) {
        AppReach::Program(a).Timer1_Timer();
        if (OnCircleRecord(a)) {
            AppReach::Program(a).Timer1_Timer();
            return OnCircleRecord(a);
        }
    }
    return false;
}

// Up to `ticks` replay ticks while the run lasts; true when it has ended.
inline bool TickToEnd(app::Application& a, int ticks) {
    for (int i = 0; i < ticks && Replaying(a); ++i)
        AppReach::Program(a).Timer1_Timer();
    return !Replaying(a);
}

// The texts of the boxes shown since the last call, one a line.
inline std::string TakeBoxes(platform::RecordingPrompt& ui) {
    std::string all;
    for (const auto& b : ui.shown)
        all += b.text + "\n";
    ui.shown.clear();
    return all;
}
