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
#include <filesystem>
#include <functional>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "ReplayRun.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "app/QuickPanelLink.h"
#include "partprogram/frmButtonSet.h"
#include "partprogram/lines/ProgramFile.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"
#include "quickpanel/logic/ButtonKeys.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125;

struct ProgramButtons : ImageProgramFixture {
    void StartOnTheBore(const std::string& more = {}) {
        StartCalibrated("[SYSTEM]\nRepeatMode=0\nquickbuttontext=1\n" + more);
        application->Program().SetHandTicks(true);
        Machine().SetPosition({100.3, 79.8, 30});
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    quickpanel::frmVEQUICK* Quick() { return Main()->findChild<quickpanel::frmVEQUICK*>(); }
    QPushButton* Button(int index) { return Quick()->cmdRepeat(index); }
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
        application->CreateMainWindow(1, 0);
        application->MeasuringWindow()->Timer1->stop();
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

    const int32_t before = application->Cycle().Get_MeasuNo();
    UserClick(Button(3));
    EXPECT_EQ(application->StatusBar().Get_StatusBar("RUN_V"), Msg(387));
    EXPECT_TRUE(TickToEnd(*application, 20));
    EXPECT_EQ(application->StatusBar().Get_StatusBar("RUN_V"), Msg(396));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(application->Cycle().Get_MeasuNo(), before + 1);
    ExpectBore1();

    Restart();
    EXPECT_EQ(Button(3)->text(), "Bore");
    EXPECT_EQ(Button(3)->toolTip(), "Bore one");
    EXPECT_EQ(Button(2)->text(), "");
}

// With [SYSTEM] ProgStartClear 1 a button's run starts a new drawing: the
// measure numbers count from the start again.
TEST_F(ProgramButtons, ProgStartClearStartsTheRunOnANewDrawing) {
    StartOnTheBore("ProgStartClear=1\n");
    ASSERT_TRUE(quickpanel::WriteButtonKeys(8, {SaveBoreProgram("B.REP"), "", "", "B"}, Ini()));
    OpenTab(0);
    int32_t first = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        UserClick(Button(8));
        ASSERT_TRUE(TickToEnd(*application, 20));
        ExpectBore1();
        // The second run numbers its bore as the first did.
        if (run == 0) first = application->Cycle().Get_MeasuNo();
        EXPECT_EQ(application->Cycle().Get_MeasuNo(), first);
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
    application->Motion().Controller().ClearReceived();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ui.shown.clear();
        const shell::RunMode mode = application->StatusBar().GetRunMode();
        Quick()->MouseMoveCheck->setChecked(true);
        UserClick(Button(c.button));
        EXPECT_EQ(application->StatusBar().GetRunMode(), mode);
        EXPECT_FALSE(Quick()->MouseMoveCheck->isChecked()); // every click unticks the jog
        if (c.message) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text.rfind(Msg(c.message), 0), 0u) << ui.shown[0].text;
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        c.after();
    }
    EXPECT_TRUE(application->Motion().Controller().Received().empty());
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

    application->QuickPanel().Reload();
    const QTabWidget* tabs = Quick()->SSTab1;
    EXPECT_EQ(tabs->tabText(0), "P1");
    EXPECT_EQ(tabs->tabText(1), "Plates");
    EXPECT_EQ(tabs->tabText(2), "Tool1");
    EXPECT_EQ(tabs->currentIndex(), 3);
    for (int t = 0; t < tabs->count(); ++t)
        EXPECT_EQ(tabs->isTabVisible(t), t <= 3) << t;
}
