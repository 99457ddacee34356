// The quick panel's program buttons: a part program given to a button in
// its set-up window and run by a click on the simulated machine, measured
// against the part's truth; the clicks that cannot start a run; the names
// of the tabs. The lens is calibrated with the camera's true values (0.1 px
// for a centre, 0.3 px for a diameter, as in the tool tests).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "AppReach.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "ReplayRun.h"
#include "SimMotionLibReach.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/ProgramLink.h"
#include "app/QuickPanelLink.h"
#include "autotools/AutoTools.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "partprogram/frmButtonSet.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "quickpanel/frmVEQUICK.h"
#include "quickpanel/logic/ButtonKeys.h"
#include "shell/MDIFormType.h"

using platform::devices::SimMotionLibReach;

namespace {

constexpr double kPx = 0.125;

struct ProgramButtons : ImageProgramFixture {
    void StartOnTheBore(const std::string& more = {}) {
        StartCalibrated("[SYSTEM]\nRepeatMode=0\nquickbuttontext=1\n" + more);
        AppReach::SetHandTicks(AppReach::Program(*application));
        Machine().SetPosition({100.3, 79.8, 30});
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    quickpanel::frmVEQUICK* Quick() { return Main()->findChild<quickpanel::frmVEQUICK*>(); }
    QPushButton* Button(int index) { return Quick()->cmdRepeat(index); }
    // The tool button that shows as active ("Find" by its red caption, the
    // others by their colour); -1 when none does.
    int ShownActiveTool() {
        int shown = -1;
        for (int i = 0; i < 100; ++i) {
            const QPushButton* b = Button(i);
            if (!b || quickpanel::frmVEQUICK::ToolCommandOf(i) < 0) continue;
            const QString look = b->styleSheet();
            if (look == "color: rgb(255, 0, 0)" || look == "background-color: rgb(255, 214, 120)") {
                EXPECT_EQ(shown, -1) << "two tools show as active";
                shown = i;
            }
        }
        return shown;
    }
    std::string Ini() { return application->State().IniFileName; }
    std::string Msg(int16_t n) { return application->Parts().msg(n); }
    // A circle tool over bore 1 where the stage stands (100.3, 79.8), saved
    // as `name` in the program folder; its full path.
    std::string SaveBoreProgram(const std::string& name) {
        auto four = [](double v) { return platform::basic::Format(v, "0000.0000", '.'); };
        const std::string x = four(100.3 - zero.x), y = four(79.8 - zero.y);
        const std::filesystem::path path = platform::files::ProgramFolder() / name;
        EXPECT_TRUE(
            partprogram::SaveProgram(path, {"#141/XY", "G01 X" + x + " Y" + y + " Z0000.0000",
                                            "[CI " + x + " " + y + " 50.000 100.000]"}));
        return path.string();
    }
    // The tab strip's tab `tab` clicked, as the operator opens a page.
    void OpenTab(int tab) {
        QTabBar* bar = Quick()->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(Quick()->SSTab1->currentIndex(), tab);
    }
    // The right button released over program button `index`; `answer`
    // works its set-up window.
    void EditButton(int index, std::function<void(partprogram::frmButtonSet&)> answer) {
        bool answered = false;
        WhenModal("frmButtonSet", [&](QWidget& w) {
            answer(static_cast<partprogram::frmButtonSet&>(w));
            answered = true;
        });
        QTest::mouseClick(Button(index), Qt::RightButton);
        ASSERT_TRUE(answered);
    }
    void ExpectBore1() {
        const kernel::ElemRecord& e = Newest();
        ASSERT_EQ(e.Type, "CI");
        EXPECT_NEAR(e.V1, 100 - zero.x, 0.1 * kPx);
        EXPECT_NEAR(e.V2, 80 - zero.y, 0.1 * kPx);
        EXPECT_NEAR(e.V7, 20, 0.3 * kPx);
    }
    void Restart() {
        application.reset();
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
    }
};

} // namespace

// Button 3 of tab P1 given the bore's program, its name and caption in the
// set-up window, then clicked: the program runs on the simulated machine
// and measures the bore where it truly lies; after a restart the button
// still carries its caption and name.
TEST_F(ProgramButtons, AssignedButtonRunsItsProgramAndKeepsItsLooksAfterARestart) {
    StartOnTheBore();
    const std::string path = SaveBoreProgram("BORE.REP");
    OpenTab(0);
    EditButton(3, [&](partprogram::frmButtonSet& w) {
        EXPECT_TRUE(w.txtFileName->text().isEmpty()); // nothing stored yet
        Type(w.txtFileName, QString::fromStdString(path));
        Type(w.txtItemName, "Bore one");
        Type(w.txtIconTEXT, "Bore");
        Click(w.cmd3dOK);
    });
    EXPECT_EQ(Button(3)->text(), "Bore");
    EXPECT_EQ(Button(3)->toolTip(), "Bore one");
    const quickpanel::ButtonKeys stored = quickpanel::ReadButtonKeys(3, Ini());
    EXPECT_EQ(stored.RepFile, path);
    EXPECT_EQ(stored.Icon, "");
    // The pointer on the button names it in the panel's caption.
    UserHover(Button(3), Button(3)->rect().center());
    EXPECT_EQ(Quick()->windowTitle().toStdString(), Msg(774) + " : Bore one");

    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    UserClick(Button(3));
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), Msg(387));
    EXPECT_TRUE(TickToEnd(*application, 20));
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), Msg(396));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    ExpectBore1();

    Restart();
    EXPECT_EQ(Button(3)->text(), "Bore");
    EXPECT_EQ(Button(3)->toolTip(), "Bore one");
    EXPECT_EQ(Button(2)->text(), "");
}

// With [SYSTEM] ProgStartClear 1 a button's run starts a new drawing: the
// measure numbers count from the start again and the turned cross lines
// are straight again.
TEST_F(ProgramButtons, ProgStartClearStartsTheRunOnANewDrawing) {
    StartOnTheBore("ProgStartClear=1\n");
    ASSERT_TRUE(quickpanel::WriteButtonKeys(8, {SaveBoreProgram("B.REP"), "", "", "B"}, Ini()));
    OpenTab(0);
    int32_t first = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ImageWindowOf(*application)->CrossAngle = 0.25f;
        UserClick(Button(8));
        EXPECT_EQ(ImageWindowOf(*application)->CrossAngle, 0);
        ASSERT_TRUE(TickToEnd(*application, 20));
        ExpectBore1();
        // The second run numbers its bore as the first did.
        if (run == 0) first = AppReach::Cycle(*application).Get_MeasuNo();
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), first);
    }
    EXPECT_LE(first, 2);
    EXPECT_EQ(TakeBoxes(ui), "");
}

// A button with no program, one whose file is gone, a click while teaching
// and one on a frozen picture: each starts nothing; the first three say why.
TEST_F(ProgramButtons, ClicksThatCannotStartARunSayWhyAndStartNothing) {
    StartOnTheBore();
    const std::string gone = (platform::files::ProgramFolder() / "GONE.REP").string();
    ASSERT_TRUE(quickpanel::WriteButtonKeys(1, {gone, "", "", "Gone"}, Ini()));
    ASSERT_TRUE(quickpanel::WriteButtonKeys(2, {SaveBoreProgram("B.REP"), "", "", "B"}, Ini()));
    struct Case {
        const char* what;
        int button;
        std::function<void()> before, after;
        int16_t message; // 0: no box
    };
    QAction* learn = Main()->MenuItem("learn");
    QAction* freeze = Main()->MenuItem("mnuFREEZE");
    const Case cases[] = {
        {"no program stored", 0, [] {}, [] {}, 1390},
        {"the file is gone", 1, [] {}, [] {}, 379},
        {"while teaching", 2, [&] { ChooseMenuItem(*Main(), learn); },
         [&] {
             ui.answers.push_back(platform::vbNo); // the taught nothing is not saved
             ChooseMenuItem(*Main(), learn);
             ui.shown.clear();
         },
         373},
        {"on a frozen picture", 2, [&] { freeze->trigger(); }, [&] { freeze->trigger(); }, 0},
    };
    OpenTab(0);
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ui.shown.clear();
        const shell::RunMode mode = AppReach::StatusBar(*application).GetRunMode();
        Quick()->MouseMoveCheck->setChecked(true);
        UserClick(Button(c.button));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), mode);
        EXPECT_FALSE(Quick()->MouseMoveCheck->isChecked()); // every click unticks the jog
        if (c.message) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text.rfind(Msg(c.message), 0), 0u) << ui.shown[0].text;
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        c.after();
    }
    EXPECT_TRUE(SimMotionLibReach::Received(AppReach::Motion(*application).Controller()).empty());
}

// The right button on the tab strip renames the open tab. The program tabs
// keep their names through the next load; the tool tabs show their own
// again; the move, joystick and zoom pages never show.
TEST_F(ProgramButtons, TabNamesAreStoredAndTheProgramTabsKeepThem) {
    StartOnTheBore();
    QTabBar* bar = Quick()->SSTab1->tabBar();
    auto rename = [&](int tab, const char* entry) {
        OpenTab(tab);
        ui.inputs.push_back(entry);
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(tab).center());
    };
    rename(1, "Plates");
    EXPECT_EQ(Quick()->SSTab1->tabText(1), "Plates");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, "Input Title2 Name : ");
    rename(1, ""); // cancelled: nothing changes
    EXPECT_EQ(Quick()->SSTab1->tabText(1), "Plates");
    rename(2, "Tools A");
    EXPECT_EQ(Quick()->SSTab1->tabText(2), "Tools A");
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("Button", "Title3ItemName", "", 256, Ini()),
        "Tools A");

    AppReach::QuickPanel(*application).Reload();
    const QTabWidget* tabs = Quick()->SSTab1;
    EXPECT_EQ(tabs->tabText(0), "P1");
    EXPECT_EQ(tabs->tabText(1), "Plates");
    EXPECT_EQ(tabs->tabText(2), "Tool1");
    EXPECT_EQ(tabs->currentIndex(), 3);
    for (int t = 0; t < tabs->count(); ++t)
        EXPECT_EQ(tabs->isTabVisible(t), t <= 3) << t;
}

// The test loop on the first tool page: "Start Test" calculates the armed
// circle tool again and again on the panel's timer while the measuring
// window stops polling; every result is the bore where it truly lies.
// "End Test" stops the loop and gives the measuring window its polling back;
// a calculation that gives no result ends the loop after its one message.
TEST_F(ProgramButtons, TestLoopCalculatesTheArmedToolUntilItEnds) {
    StartOnTheBore();
    QTimer* polling = MeasuringWindowOf(*application)->findChild<QTimer*>("Timer1");
    polling->start();
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240}); // a ring of radii 50 and 100 px about the bore
    OpenTab(2);
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    UserClick(Quick()->cmdStartTest);
    EXPECT_FALSE(polling->isActive());
    EXPECT_TRUE(Quick()->Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppReach::Cycle(*application).Get_MeasuNo() >= before + 3; }, 60000));
    ExpectBore1();
    UserClick(Quick()->cmdEndTest);
    EXPECT_FALSE(Quick()->Timer1->isActive());
    EXPECT_TRUE(polling->isActive());
    const int32_t ended = AppReach::Cycle(*application).Get_MeasuNo();
    ASSERT_TRUE(WaitForTicks(polling));
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), ended);
    EXPECT_EQ(TakeBoxes(ui), "");

    // Over the bare plate the calculation finds no edge: its message once,
    // and the loop ends by itself with the polling back.
    Machine().SetPosition({200, 60, 30});
    UserClick(Quick()->cmdStartTest);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Quick()->Timer1->isActive(); }, 60000));
    EXPECT_TRUE(polling->isActive());
    EXPECT_NE(TakeBoxes(ui), "");
    ASSERT_TRUE(WaitForTicks(polling));
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), ended);
    EXPECT_EQ(TakeBoxes(ui), "");
}

// The run buttons of a box of several passes on the plate's left edge: 36
// calculates by itself once 1000 edge-point groups are collected, with
// message 1457, not at 999; 28 of the first tool page only runs the pass.
TEST_F(ProgramButtons, RunButtonCalculatesAtAThousandGroups) {
    StartOnTheBore();
    Machine().SetPosition({50.2, 100, 30});
    QuickClick(21);
    DragOnImage({280, 100}, {360, 200});
    QuickClick(36);
    autotools::AutoTools* tools = AppReach::AutoTools(*application).Engine();
    ASSERT_NE(tools, nullptr);
    int16_t& groups = tools->State().Buffer.num_group_SP;
    ASSERT_EQ(groups, 1);
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    struct Case {
        int button;
        int16_t collected; // groups before the click
        bool calculates;
    } cases[] = {{28, 999, false}, {36, 998, false}, {36, 999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " after " + std::to_string(c.collected));
        groups = c.collected; // as if so many passes had run
        OpenTab(c.button == 28 ? 2 : 3);
        UserClick(Button(c.button));
        EXPECT_EQ(TakeBoxes(ui), c.calculates ? Msg(1457) + "\n" : "");
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + (c.calculates ? 1 : 0));
    }
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
}

// One tool button at a time shows as active: "Find" (39) by its red caption,
// blue again once another tool is chosen; the run and calculate buttons
// change nothing; a program button's run leaves the tools, all normal.
TEST_F(ProgramButtons, OneToolButtonShowsActiveUntilTheToolsAreLeft) {
    StartOnTheBore();
    auto looks = [&](int index) { return Button(index)->styleSheet().toStdString(); };
    QuickClick(39);
    EXPECT_EQ(ShownActiveTool(), 39);
    EXPECT_EQ(looks(39), "color: rgb(255, 0, 0)");
    QuickClick(22);
    EXPECT_EQ(ShownActiveTool(), 22);
    EXPECT_EQ(looks(39), "color: rgb(0, 0, 255)");
    EXPECT_NE(looks(22), "");
    DragOnImage({220, 240}, {420, 240});
    QuickClick(37);
    EXPECT_EQ(ShownActiveTool(), 22);
    for (int other : {20, 21, 23, 30, 33, 43})
        EXPECT_EQ(looks(other), "") << other;

    ASSERT_TRUE(quickpanel::WriteButtonKeys(0, {SaveBoreProgram("B.REP"), "", "", "B"}, Ini()));
    OpenTab(0);
    UserClick(Button(0));
    EXPECT_EQ(ShownActiveTool(), -1);
    EXPECT_EQ(looks(22), "");
    EXPECT_TRUE(TickToEnd(*application, 20));
}

// The spare buttons at the end of the second tool page: a click unticks the
// mouse boxes and sizes the search marker to the element search's reach
// (four times its radius setting), as every click does, and nothing else:
// no tool, no box, nothing sent. The right button opens nothing on them.
TEST_F(ProgramButtons, SpareButtonsDoOnlyWhatEveryClickDoesFirst) {
    StartOnTheBore();
    image::frmIMAGE* image = ImageWindowOf(*application);
    image->Settings.Text_minDis_max = 7;
    OpenTab(3);
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    const shell::RunMode mode = AppReach::StatusBar(*application).GetRunMode();
    for (int i = quickpanel::kFirstSpareButton; i <= quickpanel::kLastSpareButton; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Button(i), nullptr);
        ASSERT_TRUE(Button(i)->isVisible());
        Quick()->MouseMoveCheck->setChecked(true);
        image->shpMousePointer.Width = image->shpMousePointer.Height = 1;
        UserClick(Button(i));
        EXPECT_FALSE(Quick()->MouseMoveCheck->isChecked());
        EXPECT_EQ(image->shpMousePointer.Width, 28);
        EXPECT_EQ(image->shpMousePointer.Height, 28);
        QTest::mouseClick(Button(i), Qt::RightButton);
        EXPECT_EQ(ShownActiveTool(), -1);
    }
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), mode);
    EXPECT_TRUE(SimMotionLibReach::Received(AppReach::Motion(*application).Controller()).empty());
}
