/*
 * Clicks the panels of the status bar by key and checks what each click sets off. The fixture
 * passes the same bar, state, host and prompt to every click, so within a test one click builds on
 * the one before, as in the reticle cycle and the tolerance switch. FakeHost logs the actions as
 * texts, and the tests clear that log between clicks to see the effect of one click alone.
 * Settings that a click reads, such as the circle size or the stop method, are written to the
 * profile first.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"
#include "shell/StatusPanelClick.h"
#include "shell/StatusStore.h"

namespace {

// GoogleTest builds a new fixture for each test, so the bar, state and log start fresh. The home
// is declared first and therefore outlives the other members when they are destroyed.
struct PanelFixture : ::testing::Test {
    TempHome home;
    shell::StatusBarModel bar;
    shell::ShellState state;
    shelltest::FakeHost host;
    platform::RecordingPrompt ui;

    void Click(const std::string& key) { shell::StatusBar1_PanelClick(key, bar, state, host, ui); }
};

} // namespace

TEST_F(PanelFixture, ReticleSwitchCyclesCrossCircle1Circle2) {
    platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineCircleSize", "36",
                                                 state.IniFileName);
    // The blanks around 300 are dropped on reading. No Y position is written, which is why the
    // last step of the cycle shows 240.
    platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineXPosi", " 300 ",
                                                 state.IniFileName);
    // The bar starts at "Cross", so the first click leads to Circle-1, which takes its size from
    // the 36 written above.
    Click("Select_P");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Circle-1");
    EXPECT_EQ(state.AutoToolKind, 15);
    EXPECT_EQ(host.log, (std::vector<std::string>{"circle 36", "MeasyType 1011",
                                                  "cross lines shown", "arrow", "button37 off"}));
    host.log.clear();
    Click("Select_P");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Circle-2");
    EXPECT_EQ(host.log.back(), "button37 off");
    host.log.clear();
    // The third click closes the cycle: the tool kind returns to 0 and the cross lines are placed
    // again from the profile.
    Click("Select_P");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Cross");
    EXPECT_EQ(state.AutoToolKind, 0);
    // Y falls back to its default.
    EXPECT_EQ(host.log, (std::vector<std::string>{"cross lines at 300,240", "button37 on"}));
}

TEST_F(PanelFixture, ReticleSwitchIgnoresAnUnknownShape) {
    // A text outside the cycle has no successor, so the click neither changes the panel nor
    // reaches the host.
    bar.Set_StatusBar("Cross_L", "Square");
    Click("Select_P");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Square");
    EXPECT_TRUE(host.log.empty());
}

TEST_F(PanelFixture, RunPanel) {
    using shell::RunMode;
    // At load the caption reads as the ended replay's ("Normal" in the shipped
    // catalogue); the mode, not the text, decides: the list opens.
    bar.Set_StatusBar("RUN_V", "Normal");
    Click("RUN");
    EXPECT_EQ(host.log, (std::vector<std::string>{"frmVELNDATA"}));

    // Replay loaded, stop method 0: the taught-steps list opens.
    host.log.clear();
    bar.SetRunMode(RunMode::Replaying, "M387");
    Click("RUN");
    EXPECT_EQ(host.log, (std::vector<std::string>{"frmVELNDATA"}));

    // Replay ended: nothing, whatever the text.
    host.log.clear();
    bar.SetRunMode(RunMode::Ended, "Normal");
    Click("RUN");
    EXPECT_TRUE(host.log.empty());

    // Stop method 1 stops the replay; the stop flag follows the lines left
    // and the collected edge-point groups.
    platform::profile::WritePrivateProfileString("SYSTEM", "RepeatStopMethod", "1",
                                                 state.IniFileName);
    bar.SetRunMode(RunMode::Replaying, "M387");
    const struct {
        int16_t lineNo;
        int32_t lines;
        int16_t groups;
        const char* flag; // nullptr: left alone
    } cases[] = {{2, 5, 0, "RepeatStopFlag 1"},
                 {2, 5, 1, "RepeatStopFlag 2"},
                 {2, 5, 3, nullptr},
                 {5, 5, 0, nullptr}};
    for (const auto& c : cases) {
        host.log.clear();
        host.repeatLineNo = c.lineNo;
        host.taughtLines = c.lines;
        host.groups = c.groups;
        Click("RUN");
        // The flag, when there is one, must be logged before the three closing steps, which run in
        // every case and in this order.
        std::vector<std::string> expected;
        if (c.flag) expected.push_back(c.flag);
        expected.insert(expected.end(),
                        {"RunRepeatLine G04", "RunRepeatLine #999", "Command3D5_Click"});
        EXPECT_EQ(host.log, expected) << c.lineNo << "/" << c.lines << "/" << c.groups;
    }

    // Teaching or idle: the list.
    host.log.clear();
    // The stop method is still 1 here, yet the list opens: the method matters only during a
    // replay.
    bar.SetRunMode(RunMode::Teaching, "M384");
    Click("RUN");
    EXPECT_EQ(host.log, (std::vector<std::string>{"frmVELNDATA"}));
}

TEST_F(PanelFixture, TipAsksOnlyWithAProbeHead) {
    // With the host's initial probe type there is no question, and the click goes straight to the
    // same action that Yes gives below.
    Click("Tip");
    EXPECT_EQ(host.log, (std::vector<std::string>{"SelProbeTip 0"}));
    EXPECT_TRUE(ui.shown.empty());

    host.probeType = 1;
    const std::pair<int, const char*> answers[] = {{platform::vbYes, "SelProbeTip 0"},
                                                   {platform::vbNo, "frmPHD10"},
                                                   {platform::vbCancel, nullptr}};
    for (auto [answer, action] : answers) {
        host.log.clear();
        ui.shown.clear();
        // The answer must be queued before the click, because the prompt is asked while the click
        // runs.
        ui.answers.push_back(answer);
        Click("Tip");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "Do you want to use Optical Probe?");
        EXPECT_EQ(ui.shown[0].title, "Probe Select");
        // The second button is the default, so No is preselected, the answer that opens frmPHD10.
        EXPECT_EQ(ui.shown[0].style,
                  platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2);
        EXPECT_EQ(host.log, action ? std::vector<std::string>{action} : std::vector<std::string>{});
    }
}

TEST_F(PanelFixture, TolToggles) {
    // The first click switches the tolerance on with view type 3, the second switches it off with
    // view type 1.
    Click("TOL");
    EXPECT_EQ(host.log, (std::vector<std::string>{"Set_TOL 1", "ResultViewType 3"}));
    host.log.clear();
    Click("TOL");
    EXPECT_EQ(host.log, (std::vector<std::string>{"Set_TOL 0", "ResultViewType 1"}));
}

TEST_F(PanelFixture, MagOpensTheLensListOnlyWithoutAutoZoom) {
    Click("Mag");
    EXPECT_EQ(host.log, (std::vector<std::string>{"frmConfigScale"}));
    EXPECT_FALSE(state.SelectMag);
    host.log.clear();
    // With auto zoom the click only sets SelectMag in the state and calls nothing on the host.
    host.autoZoom = 1;
    Click("Mag");
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(state.SelectMag);
}

TEST_F(PanelFixture, OtherPanels) {
    Click("MeasuNo");
    Click("RefPL");
    EXPECT_EQ(host.log, (std::vector<std::string>{"Form10", "SelWorkPlane 0"}));
    host.log.clear();
    // The "_V" panels show values and do not react, even where the panel beside them does, as with
    // TOL and RUN.
    for (const char* key :
         {"Angle", "Angle_V", "MeasuNo_V", "TOL_V", "RUN_V", "Tip_V", "Cross_L", "Mag_V"})
        Click(key);
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(ui.shown.empty());
}
