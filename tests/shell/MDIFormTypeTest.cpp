/*
 * Builds the real main window over a FakeHost, a RecordingPrompt and a scratch settings file, and
 * checks what the operator would see. Settings have to be written before Load, which runs the
 * window's three load steps in order. After that, results are read from four places: ShellState,
 * the status bar model, the Qt actions and labels, and the host's log. Tests that look at one
 * command clear the log after Load, so the load steps do not count.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <fstream>

#include "Fakes.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"
#include "shell/messages/Messages.h"

namespace {

// main is declared last and so destroyed first, while the state, bar, host and prompt it was built
// with still exist.
struct MainWindowFixture : ::testing::Test {
    TempHome home;
    shell::ShellState state;
    shell::StatusBarModel bar;
    shelltest::FakeHost host;
    platform::RecordingPrompt ui;
    std::unique_ptr<shell::MDIFormType> main;

    // Has an effect only if called before Load, because the window picks the settings up while
    // loading.
    void Setting(const char* key, const char* value) {
        platform::profile::WritePrivateProfileString("SYSTEM", key, value, shell::kIniFileName);
    }
    // May be called again in the same test: the new window is built first and then replaces the
    // old one. The 1 and 5 are the version numbers shown in the title.
    void Load() {
        main = std::make_unique<shell::MDIFormType>(state, bar, host, ui, shelltest::FakeTexts());
        main->LoadFrame(1, 5);
        main->LoadMenus();
        main->LoadChildWindows();
    }
    // An unknown item fails the test and returns false, so the null action is not dereferenced.
    bool Visible(const char* item) {
        QAction* a = main->MenuItem(item);
        EXPECT_NE(a, nullptr) << item;
        return a && a->isVisible();
    }
    // Shown, and in a shown menu: the operator can reach it.
    bool Reachable(const char* item) {
        QAction* a = main->MenuItem(item);
        if (!a || !a->isVisible()) return false;
        // Hiding a menu leaves the visible flag of the actions inside it unchanged, so each menu
        // that holds the action is checked too. The cast skips holders that are not menus, such as
        // toolbars. Just the direct menus are looked at, not the ones above them.
        for (QObject* o : a->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o); menu && !menu->menuAction()->isVisible())
                return false;
        return true;
    }
};

} // namespace

TEST_F(MainWindowFixture, EmptySettingsFileGivesTheDefaults) {
    // The file exists but holds no keys, so each value below is the default used for a missing
    // key.
    std::ofstream(platform::files::SystemFolder() / shell::kIniFileName) << "";
    Load();
    // The version numbers 1 and 5 are padded to two digits each, giving "01.05".
    EXPECT_EQ(main->windowTitle().toStdString(), "Tav25D 3-Axis   Version 01.05");
    EXPECT_EQ(state.VersionText, "01.05");
    // The title is padded with four spaces to ten characters, and message boxes use it with the
    // padding.
    EXPECT_EQ(state.AppTitle, "Tav25D    ");
    EXPECT_EQ(state.DecimalMark, '.');
    EXPECT_EQ(state.MachineSetting, 0);
    EXPECT_FALSE(Visible("mnuMachineSetting"));
    EXPECT_EQ(state.Edgeoffset, 0);
    EXPECT_FALSE(Visible("mnuImageLineCalibration"));
    EXPECT_FALSE(Visible("mnuImageRoundCalibration"));
    // std::count gives a number, and any count above zero passes.
    EXPECT_TRUE(std::count(host.log.begin(), host.log.end(), "fraOffset hidden"));
    EXPECT_TRUE(state.FixedPointCount);
    EXPECT_EQ(state.ExcelMode, 1);
    EXPECT_EQ(state.SynchroDel, 1);
    EXPECT_FALSE(Visible("mnuTransferToRef"));
    EXPECT_FALSE(Visible("mnuTestInputXYZ"));
    EXPECT_FALSE(main->MenuItem("mnuGraphfile")->isEnabled());
    EXPECT_FALSE(main->MenuItem("mnuDXFfile")->isEnabled());
    EXPECT_EQ(state.AppVariant, 2);
    EXPECT_FLOAT_EQ(state.GraphMarkSize, 0.1f);
    EXPECT_EQ(state.ExcelByRow, -1);
    EXPECT_FALSE(state.ExcelLinkOn);
}

TEST_F(MainWindowFixture, ChildWindowsComeUpInOrder) {
    Load();
    // The whole log is compared, so an extra host call during loading fails as well. Both folder
    // panels start at AppPath.
    const std::vector<std::string> expected = {"fraOffset hidden",
                                               "create frmIMAGE",
                                               "show frmIMAGE",
                                               "show frmVEQUICK",
                                               "show frmVEMM",
                                               "show frmCounter",
                                               "hide frmRESULT",
                                               "show frmEdit",
                                               "panels " + state.AppPath + " | " + state.AppPath,
                                               "mnuStartDrawing_Click",
                                               "probe head"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(state.StartDir, "/work");
    // "/work" has no drive letter, so the drive part stays empty.
    EXPECT_EQ(state.StartDrive, "");
}

TEST_F(MainWindowFixture, TextsFromTheCatalogue) {
    Load();
    // Status panels labelled at load; the value panels keep their designed texts.
    const std::pair<const char*, const char*> panels[] = {
        {"MeasuNo", "M276"}, {"RefPL", "M552"},   {"Angle", "M286"}, {"Angle_V", "M283"},
        {"TOL", "M287"},     {"RUN", "M348"},     {"RUN_V", "M279"}, {"Mag", "M1133"},
        {"TOL_V", "OFF"},    {"Cross_L", "Cross"}};
    for (auto [key, text] : panels) {
        EXPECT_EQ(bar.Get_StatusBar(key), text) << key;
        // Each text is checked twice, in the model and on the label, which proves that the label
        // at the model's index shows the model's text.
        EXPECT_EQ(main->StatusPanelLabel(bar.IndexOf(key))->text().toStdString(), text) << key;
    }
    EXPECT_EQ(main->ToolbarButton("Point")->toolTip().toStdString(), "M461");
    EXPECT_EQ(main->ToolbarButton("auto")->toolTip().toStdString(), "AUTO");
    EXPECT_EQ(main->ToolbarButton("Light")->toolTip().toStdString(), "Light"); // designed tip kept
    // Most captions are the plain message text, but mnuClearAll keeps its "&E " shortcut prefix in
    // front of message 64.
    const std::pair<const char*, const char*> captions[] = {
        {"mnuAutoFocus", "M1255"}, {"mnuFIX", "M1256"},           {"mnuMachineSetting", "M1257"},
        {"mnuImageSet", "M1361"},  {"mnuOcardRs232Test", "M977"}, {"ClearGridPicture", "M924"},
        {"mnuClearAll", "&E M64"}, {"mnu_ZeroSetZ", "M1374"},     {"mnuMark", "M1360"}};
    for (auto [item, text] : captions)
        EXPECT_EQ(main->MenuItem(item)->text().toStdString(), text) << item;
    // A later write shows at once.
    main->Set_StatusBar("TOL_V", "ON");
    // This write comes after loading, so the label must follow the model without another load.
    EXPECT_EQ(main->StatusPanelLabel(bar.IndexOf("TOL_V"))->text(), "ON");
}

TEST_F(MainWindowFixture, MenuItemsFollowTheSettings) {
    Setting("MachineSetting", "1");
    Setting("Edgeoffset", "3");
    Setting("TransferToRef", "2");
    Load();
    // These items are hidden with an empty settings file, so their being visible comes from the
    // three settings above.
    EXPECT_TRUE(Visible("mnuMachineSetting"));
    EXPECT_TRUE(Visible("mnuImageLineCalibration"));
    EXPECT_TRUE(std::count(host.log.begin(), host.log.end(), "fraOffset shown"));
    EXPECT_TRUE(Visible("mnuTransferToRef"));
    EXPECT_EQ(main->MenuItem("mnuTransferToRef")->text().toStdString(), "M1096");
}

TEST_F(MainWindowFixture, MachineSettingTwoLeavesTheItemAsDesigned) {
    Setting("MachineSetting", "2");
    Load();
    // Values 1 and 2 both leave the item visible; the default 0 hides it.
    EXPECT_TRUE(Visible("mnuMachineSetting"));
}

TEST_F(MainWindowFixture, ZeroSetMenusFollowTheCounterCard) {
    // all, x, y and z say which zero-set items can be reached. Card "B" with type 1 offers all of
    // them, and with type 2 everything but Z. clearOff marks the one case where the passed-zero
    // clearing is switched off at load.
    const struct {
        const char* card;
        int16_t bType, uType;
        bool all, x, y, z;
        bool clearOff;
    } cases[] = {
        {"B", 1, 0, true, true, true, true, false},
        {"B", 0, 0, false, false, false, false, false},
        {"B", 2, 0, true, true, true, false, true},
        {"U", 0, 1, false, false, false, false, false},
        {"U", 0, 0, false, false, false, false, false},
        {"O", 0, 0, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Assigns into the same object, so the window left from the previous round keeps a valid
        // host while the log starts empty.
        host = shelltest::FakeHost();
        host.linearCard = c.card;
        host.bCardType = c.bType;
        host.uCardType = c.uType;
        Load();
        // Names the failing case in the output: card "B" with types 2 and 0 reads "B20".
        SCOPED_TRACE(std::string(c.card) + std::to_string(c.bType) + std::to_string(c.uType));
        EXPECT_EQ(Reachable("mnu_ZeroSet"), c.all);
        EXPECT_EQ(Reachable("mnu_ZeroSetX"), c.x);
        EXPECT_EQ(Reachable("mnu_ZeroSetY"), c.y);
        EXPECT_EQ(Reachable("mnu_ZeroSetZ"), c.z);
        // The switch-off comes after the "probe head" entry that otherwise ends the load, so
        // looking at the last entry is enough.
        EXPECT_EQ(host.log.back() == "CASetXPassedZeroClear CASetYPassedZeroClear", c.clearOff);
    }
}

TEST_F(MainWindowFixture, CloseBoxAsksAndNoKeepsTheWindow) {
    Load();
    host.log.clear();
    ui.answers.push_back(platform::vbNo);
    // close() returns false when the window refuses the close event, which is how the answer No
    // shows up here.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(host.log.empty());
    ui.answers.push_back(platform::vbYes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(host.log.back(), "End");
    // Once ended, nothing asks again.
    const size_t asked = ui.shown.size();
    // No further answer is scripted; the unchanged count shows that the click returns without
    // opening a box.
    main->OVER_Click();
    EXPECT_EQ(ui.shown.size(), asked);
}

TEST_F(MainWindowFixture, ExitButtonRunsTheExitCommand) {
    Load();
    host.log.clear();
    // The first three characters are the key and the rest is the value: "1213/XY" is stored under
    // "121" as "3/XY".
    state.PendingMeasuSet = "1213/XY";
    ui.answers.push_back(platform::vbYes);
    main->ToolbarButton("Exit")->trigger();
    EXPECT_EQ(host.log.back(), "End");
    // Of the three exit paths only Over unloads this panel, so one entry shows that the button
    // takes that path, and takes it once.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "unload frmVEQUICK"), 1);
    // The pending output-item setting is saved before the button acts.
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SETMEASU", "121", "", 256, shell::kIniFileName),
        "3/XY");
}

TEST_F(MainWindowFixture, ExcelButtonWithoutSpreadsheetReportsMessage1378) {
    Load();
    // Starts with the link on, so the check after the click proves that the failure switches it
    // off.
    state.ExcelLinkOn = true;
    main->Toolbar1_ButtonClick("Excel");
    EXPECT_FALSE(state.ExcelLinkOn);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "M1378");
    EXPECT_EQ(ui.shown[0].style, platform::vbInformation);
}

TEST_F(MainWindowFixture, LanguageCommandsRebuildTheCatalogue) {
    Load();
    const auto folder = platform::files::ProgramFolder();
    std::string english(916, '\n');
    std::ofstream(folder / "VEMOE.MSG", std::ios::binary)
        << "Font\r\n"
        << english.substr(1) << "Language changed\r\n";
    std::ofstream(folder / "VEMOC.MSG", std::ios::binary)
        << "Chinese font\r\n"
        << english.substr(1) << "Language set\r\n";

    // The main window here shows the catalogue's texts.
    main = std::make_unique<shell::MDIFormType>(state, bar, host, ui,
                                                [](int16_t n) { return shell::GetMsgText(n); });
    main->mnuLangEnglish_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Language changed");
    EXPECT_EQ(ui.shown[0].style, platform::vbInformation);
    EXPECT_EQ(shell::GetMsgText(1), "Font");

    main->mnuTriChinese_Click();
    EXPECT_EQ(ui.shown.back().text, "Language set");
    EXPECT_EQ(shell::GetMsgText(1), "Chinese font");

    // No source for the third language: the error, and the catalogue stays.
    main->mnuLangOthers_Click();
    // The box must be a new one with the exclamation style, and message 1 must still come from the
    // catalogue loaded before, so a failed change does not leave it empty.
    EXPECT_NE(ui.shown.back().text, "Language set");
    EXPECT_EQ(ui.shown.back().style, platform::vbExclamation);
    EXPECT_EQ(shell::GetMsgText(1), "Chinese font");
}

TEST_F(MainWindowFixture, StatusPanelClickReachesTheStore) {
    Load();
    host.log.clear();
    // The panel read "Cross" after loading. The click changes the model, and the label follows
    // from there.
    main->StatusBar1_PanelClick("Select_P");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Circle-1");
    EXPECT_EQ(main->StatusPanelLabel(bar.IndexOf("Cross_L"))->text(), "Circle-1");
}

TEST_F(MainWindowFixture, NeverStaysRestored) {
    Load();
    main->showMaximized();
    QCoreApplication::processEvents();
    main->showNormal();
    // The return to maximised goes through the event loop and may need more than one pass, so the
    // events are processed several times before looking.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(main->isMaximized());
    main->showMinimized();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(main->isMinimized()) << "a minimised window is left alone";
}
