// The home window of the motorised stage with the motion controller: the
// index search at start, the window from its menu item with the simulated
// switches, its Stop, software limits that stop the simulated stage, and the
// zoom axis's home speed sent before the quick panel homes it.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "MenuClicks.h"
#include "MotionDialog.h"
#include "MotorisedStage.h"
#include "OperatorSteps.h"
#include "SimMotionLibReach.h"
#include "motion/serialbox/frmOcardSet.h"
#include "motion/windows/frmEdgeIndex.h"
#include "platform/devices/SimMotionLib.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"

using platform::devices::SimMotionLibReach;

namespace {

using platform::sim::Vec3;

struct HomeStage : MotorisedStageFixture {
    void BeforeStart() override {
        QuickController();
        Set("SYSTEM", "InitialGoHome", "1");
        // Home towards X and Y at their low ends and Z at its top, quickly.
        Set("CNC", "HomeDirectionX", "-1");
        Set("CNC", "HomeDirectionY", "0"); // any value but 1 is the reverse direction
        Set("CNC", "HomeDirectionZ", "1");
        for (const char* k : {"HomeSPX", "HomeSPY", "HomeSPZ"})
            Set("CNC", k, "300000");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
    }
    QAction* Item(const char* name) { return application->MainWindow()->MenuItem(name); }
    platform::devices::SimMotionLib& Controller() {
        return AppReach::Motion(*application).Controller();
    }
    // The operator picks a tab of the window by its caption.
    void ShowTab(QWidget& w, const QString& caption) {
        auto* tabs = w.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
    }
    size_t Index(const std::string& c) {
        const auto& r = SimMotionLibReach::Received(Controller());
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == c) return i;
        return std::string::npos;
    }
};

} // namespace

TEST_F(HomeStage, StartSearchesTheIndexMarksOfAllThreeAxes) {
    SimMotionLibReach::ClearReceived(Controller());
    ui.answers.push_back(platform::vbYes);
    application->OfferIndexSearch();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1456));
    // The jog onto the limits, then, reversed, the index routine; the start
    // went on once all three marks were reported.
    const size_t jog = Index("JG-300000,-300000,300000");
    const size_t stop = Index("ST"), reverse = Index("JG300000,300000,-300000");
    const size_t find = Index("XQ#FIND3I");
    ASSERT_NE(jog, std::string::npos);
    ASSERT_NE(find, std::string::npos);
    EXPECT_LT(jog, Index("BGX"));
    EXPECT_LT(stop, find);
    EXPECT_LT(reverse, find);
    for (const char* v : {"INDEXX", "INDEXY", "INDEXZ"})
        EXPECT_EQ(Controller().Variable(v), 1) << v;
    // The index marks lie 2 mm inside the travel ends that were searched.
    const Vec3 p = Machine().Position();
    const double inset = platform::devices::SimMotionLib::kIndexInset;
    EXPECT_NEAR(p.x, Machine().Axis(0).travelMin + inset, 0.001);
    EXPECT_NEAR(p.y, Machine().Axis(1).travelMin + inset, 0.001);
    EXPECT_NEAR(p.z, Machine().Axis(2).travelMax - inset, 0.001);
    EXPECT_EQ(ui.shown.size(), 1u);
    // A stored direction "0" reads as reverse and is written back as "-1".
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("CNC", "HomeDirectionY", "", 256, "Tav25D.INI"),
        "-1");
}

TEST_F(HomeStage, WindowShowsTheSwitchesAndItsStopEndsASearch) {
    ChooseMenuItem(*application->MainWindow(), Item("mnuFIX"));
    motion::frmEdgeIndex& w = AppReach::Motion(*application).HomeWindow();
    ASSERT_TRUE(w.isVisible());
    // Away from the travel ends no limit switch is pressed: both lamps lit.
    ShowTab(w, "Signal");
    w.Timer1_Timer();
    for (size_t a = 0; a < 3; ++a) {
        EXPECT_TRUE(w.ImageF[a]->isVisibleTo(&w)) << a;
        EXPECT_TRUE(w.ImageR[a]->isVisibleTo(&w)) << a;
        EXPECT_FALSE(w.ImageH[a]->isVisibleTo(&w)) << a;
    }
    // X alone, slowly, towards its low end: Stop comes while it jogs.
    ShowTab(w, "Home");
    QTest::mouseClick(w.Checky, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(w.Checkz, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(w.Checky->isChecked());
    AppReach::Motion(*application).State().HomeSP[0] = 5000;
    const Vec3 start = Machine().Position();
    Vec3 atStop{};
    double stopTook = 0; // seconds on the machine's own clock
    bool goDisabled = false, moving = false;
    // Stop once X has left by half a millimetre, however long that took.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (Machine().Position().x > start.x - 0.5) return;
        watch.stop();
        goDisabled = !w.cmdGo->isEnabled();
        moving = Machine().Moving();
        atStop = Machine().Position();
        const double t0 = Machine().GetClock().Now();
        QTest::mouseClick(w.cmdStop, Qt::LeftButton);
        stopTook = Machine().GetClock().Now() - t0;
    });
    watch.start();
    SimMotionLibReach::ClearReceived(Controller());
    QTest::mouseClick(w.cmdGo, Qt::LeftButton);
    EXPECT_TRUE(goDisabled);
    EXPECT_TRUE(moving);
    EXPECT_TRUE(w.cmdGo->isEnabled());
    EXPECT_FALSE(Machine().Moving());
    // It stopped where Stop found it (5 mm/s brakes within 0.1 mm, plus the
    // way it went on while a loaded machine handled the click), far from the
    // limit switch it was heading for.
    EXPECT_NEAR(Machine().Position().x, atStop.x, 0.1 + 5.0 * stopTook);
    EXPECT_GT(Machine().Position().x, Machine().Axis(0).travelMin + 1);
    EXPECT_NE(Index("JG-5000"), std::string::npos);
    EXPECT_NE(Index("BGX"), std::string::npos);
    EXPECT_NE(Index("AMXYZW"), std::string::npos); // from "ST;AMXYZW;WT200"
    EXPECT_EQ(Index("XQ#FINDXI"), std::string::npos);
    EXPECT_EQ(Index("JG5000"), std::string::npos);
}

TEST_F(HomeStage, SoftLimitsStopTheStageAtThem) {
    ChooseMenuItem(*application->MainWindow(), Item("mnuFIX"));
    motion::frmEdgeIndex& w = AppReach::Motion(*application).HomeWindow();
    w.txtsoftlimR[0]->setText("");
    QTest::keyClicks(w.txtsoftlimR[0], "-5");
    w.txtsoftlimF[0]->setText("");
    QTest::keyClicks(w.txtsoftlimF[0], "12.5");
    SimMotionLibReach::ClearReceived(Controller());
    QTest::mouseClick(w.ComSoftlim[0], Qt::LeftButton);
    EXPECT_NE(Index("BL-5000"), std::string::npos);
    EXPECT_NE(Index("FL12500"), std::string::npos);
    EXPECT_FALSE(w.txtsoftlimR[0]->isEnabled());
    EXPECT_EQ(w.ComSoftlim[0]->text(), "Disable");
    EXPECT_EQ(platform::profile::GetPrivateProfileString("CNC", "SoftlimXF", "", 256, "Tav25D.INI"),
              "12.5");
    // The motion dialog asks for X 40: the stage stops at the forward limit.
    OperatorSteps steps;
    MotionDialogSteps(steps, *application->MainWindow(), "mnuOcardMove2",
                      [](motion::frmOcardSet& d) {
                          d.txtMoveX->setText("40");
                          QTest::mouseClick(d.cmdOK, Qt::LeftButton);
                          QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
                      });
    ASSERT_TRUE(steps.Run()) << steps.Waiting();
    EXPECT_NEAR(Machine().Position().x, 12.5, 0.001);
    // Pressed again, the limits open and the stage goes on.
    QTest::mouseClick(w.ComSoftlim[0], Qt::LeftButton);
    EXPECT_NE(Index("BL-2147483647"), std::string::npos);
    EXPECT_NE(Index("FL2147483647"), std::string::npos);
    EXPECT_EQ(w.ComSoftlim[0]->text(), "Enable");
}

namespace {

// The lens-table zoom on the controller's W axis, homed in reverse.
struct ZoomHomeStage : MotorisedStageFixture {
    void BeforeStart() override {
        QuickController();
        Set("SYSTEM", "AutoZoom", "2");
        Set("CNC", "HomeDirectionW", "-1");
        for (auto [k, v] : {std::pair{"Zoom1", "100"}, {"Zoom2", "600"}, {"Zoom3", "1200"}})
            Set("ZOOM", k, v);
    }
};

} // namespace

// The quick panel's HOME: the W axis's home speed (100000 in its home
// direction) is sent before the jog that takes it to its home switch.
TEST_F(ZoomHomeStage, HomeSendsTheWHomeSpeedBeforeItsJog) {
    ShowFrame();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    platform::devices::SimMotionLib& controller = AppReach::Motion(*application).Controller();
    SimMotionLibReach::ClearReceived(controller);
    quick->Command2->click();
    const auto& r = SimMotionLibReach::Received(controller);
    const auto speed = std::find(r.begin(), r.end(), "SP,,,-100000");
    const auto jog = std::find(r.begin(), r.end(), "JG,,,-20000");
    std::string all;
    for (const std::string& c : r)
        all += c + "\n";
    ASSERT_NE(speed, r.end()) << all;
    ASSERT_NE(jog, r.end()) << all;
    EXPECT_LT(speed, jog);
    EXPECT_EQ(std::find(r.begin(), speed, "BGW"), speed); // nothing moved before it
    EXPECT_EQ(AppReach::Motion(*application).State().HomeSP[3], 100000);
    EXPECT_EQ(quick->PreZoomNo, 99);
    EXPECT_TRUE(ui.shown.empty()) << (ui.shown.empty() ? "" : ui.shown[0].text);
}
