// Replayed zoom lines on the simulated machine: the lens-table motor zoom
// on the controller's W axis (the camera's magnification, the scale number
// and the lens lengths follow; a W axis that never homes ends the request
// on its time-out) and the serial lens changer.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <sstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ReplayRun.h"
#include "SimMotionLibReach.h"
#include "app/OpticsLink.h"
#include "app/ProgramLink.h"
#include "image/frmIMAGE.h"
#include "partprogram/ProgramList.h"
#include "platform/devices/SimMotionLib.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/LensChangerSim.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

using platform::devices::SimMotionLibReach;

namespace {

struct ZoomReplay : ImageProgramFixture {
    double now = 0; // the lens changer's clock
    // Three lenses at the camera's zoom steps, lens n assigned magnification n.
    static std::string Lenses() {
        std::ostringstream ini;
        ini << "[SCALE]\nScaleNum=3\nScaleNo=1\n";
        const char* names[] = {"1X", "2.5X", "6X"};
        for (int n = 1; n <= 3; ++n)
            ini << TrueLensKeys(n - 1, n) << "ScaleName" << n << "=" << names[n - 1] << "\n";
        return ini.str();
    }
    void StartMotorZoom(const std::string& system = {}) {
        Start(Lenses() + "[SYSTEM]\nAutoZoom=2\n" + system + kQuickToolController +
              "HomeDirectionW=-1\n[ZOOM]\nZoom1=100\nZoom2=600\nZoom3=1200\nZoom4=0\nZoom5=0\n");
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    // The seven-position zoom; the camera's second and third magnifications
    // stand at the "40 X" and "80 X" positions of the W axis.
    void StartFixedZoom() {
        Start(Lenses() + "[SYSTEM]\nAutoZoom=1\n" + kQuickToolController +
              "HomeDirectionW=-1\nMoveSPW=1000\n[ZOOM]\nZoom1=920\nZoom2=500\nZoom3=165\nZoom4=0\n"
              "Zoom5=0\n");
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    bool Sent(const char* command) {
        const std::vector<std::string>& sent = SimMotionLibReach::Received(Controller());
        return std::find(sent.begin(), sent.end(), command) != sent.end();
    }
    void Replay(const std::vector<std::string>& lines) {
        OpenSaved(*application, lines, "ZOOM.REP");
        ASSERT_TRUE(TickToEnd(*application, 20));
    }
    quickpanel::frmVEQUICK* Quick() {
        return application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    }
    platform::devices::SimMotionLib& Controller() {
        return AppReach::Motion(*application).Controller();
    }
    std::string Mag() { return AppReach::StatusBar(*application).Get_StatusBar("Mag_V"); }
};

} // namespace

// "G05 012": W homes and goes to Zoom3's position; the camera shows the
// third magnification, the image window measures with lens 3's lengths and
// [SCALE] ScaleNo holds 3. The same line again moves nothing.
TEST_F(ZoomReplay, LensTableZoomLineMovesWAndTheMagnificationFollows) {
    StartMotorZoom();
    ASSERT_EQ(Camera().Step(), 0);
    Replay({"G05 012"});
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_NEAR(Controller().WPosition(), 1200, 0.5);
    EXPECT_EQ(Camera().Step(), 2);
    EXPECT_EQ(Mag(), "6X");
    EXPECT_EQ(platform::profile::GetPrivateProfileString("SCALE", "ScaleNo", "", 256,
                                                         application->State().IniFileName),
              "3");
    const platform::sim::ZoomStep& truth = truth::CurrentStep(Camera());
    EXPECT_NEAR(ImageWindowOf(*application)->ScaleLengthX, truth.scaleX, 1e-6);
    EXPECT_NEAR(ImageWindowOf(*application)->ScaleLengthY, truth.scaleY, 1e-6);
    EXPECT_EQ(Quick()->PreZoomNo, 12);
    EXPECT_EQ(Quick()->PreZoomStep, "1200");
    for (QGroupBox* f : Quick()->Frame1)
        EXPECT_TRUE(f->isEnabled());

    SimMotionLibReach::ClearReceived(Controller());
    Replay({"G05 012"});
    // The zoom asks nothing of W past its servo: no home jog, no move.
    const std::vector<std::string>& sent = SimMotionLibReach::Received(Controller());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SHW"), sent.end());
    for (const char* c : {"BGW", "XQ#WW"})
        EXPECT_EQ(std::find(sent.begin(), sent.end(), c), sent.end()) << c;
    EXPECT_NEAR(Controller().WPosition(), 1200, 0.5);
}

// Teaching: a zoom change on the zoom page, then a circle tool on a mark of
// the calibration plate (3 mm, which fits the 6X frame): the zoom line is
// recorded before the tool's move and record. Replayed from the first lens
// and another place, the run zooms in again and measures the mark where it
// truly lies, with lens 3's lengths.
TEST_F(ZoomReplay, ZoomTaughtBeforeACircleToolIsReplayedOnTheMark) {
    StartMotorZoom("RepeatMode=0\n");
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ChooseMenuItem(*main, main->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    const platform::sim::Mark* mark = truth::MarkNamed(Machine().Workpiece(), "cal11");
    ASSERT_NE(mark, nullptr);
    Machine().SetPosition({mark->cx, mark->cy, 30});
    Quick()->cmdZoom[12]->click(); // the zoom page is hidden: its button's own click
    ASSERT_NEAR(Controller().WPosition(), 1200, 0.5);
    ASSERT_EQ(Camera().Step(), 2);
    EXPECT_EQ(Quick()->ZoomRepStep, "G05 012");
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240}); // a ring of radii 50 and 100 px about the mark's 75
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
    ChooseMenuItem(*main, main->MenuItem("learn"));
    TakeBoxes(ui);
    const std::vector<std::string> lines = AppReach::Program(*application).Program().Lines();
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    const auto zoom = std::find(lines.begin(), lines.end(), "G05 012");
    const auto move = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("G01", 0) == 0; });
    ASSERT_NE(zoom, lines.end()) << all;
    EXPECT_LT(zoom, move) << all;

    Quick()->cmdZoom[10]->click();
    ASSERT_EQ(Camera().Step(), 0);
    Machine().SetPosition({200, 100, 30});
    AppReach::Kernel(*application).ElemStack[1] = {};
    Replay(lines);
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_NEAR(Controller().WPosition(), 1200, 0.5);
    EXPECT_EQ(Camera().Step(), 2);
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "CI");
    const double px = 1 / std::fabs(truth::CurrentStep(Camera()).scaleX); // mm
    EXPECT_NEAR(e.V1, mark->cx, 0.1 * px);
    EXPECT_NEAR(e.V2, mark->cy, 0.1 * px);
    EXPECT_NEAR(e.V7, mark->diameter, 0.3 * px);
}

// A W axis whose home switch never closes: the request ends on its time-out
// with the message, the zoom page usable again, and the run goes on to its
// end; the magnification stays where it was.
TEST_F(ZoomReplay, WAxisThatNeverHomesEndsOnTheTimeOut) {
    StartMotorZoom();
    Controller().wHomeBroken = true;
    Replay({"G05 011"});
    EXPECT_EQ(TakeBoxes(ui), shell::GetMsgText(1901, &ui) + "\n");
    EXPECT_EQ(Camera().Step(), 0);
    for (QGroupBox* f : Quick()->Frame1)
        EXPECT_TRUE(f->isEnabled());
    EXPECT_NE(Quick()->PreZoomNo, 11);
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
}

// With the lens changer, "G05 012" turns it to lens 3.
TEST_F(ZoomReplay, LensChangerLineTurnsTheChanger) {
    Start(Lenses() + "[SYSTEM]\nAutoZoom=10\nuseNCNT=1\n[NCNTlens]\nNCNT1=1\nNCNT2=2\nNCNT3=3\n",
          [this](app::Application& a) { AppReach::Optics(a).lensClock = [this] { return now; }; });
    AppReach::SetHandTicks(AppReach::Program(*application));
    platform::simdevices::LensChangerSim* changer = AppReach::Optics(*application).LensChangerSim();
    ASSERT_NE(changer, nullptr);
    Replay({"G05 012"});
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(changer->Lens(), 3);
    EXPECT_EQ(Camera().Step(), 2);
    EXPECT_EQ(Mag(), "6X");
}

// The seven-position zoom: "G05 002" homes W, drives it to the "40 X"
// position and reads its latch; the camera's magnification follows the
// axis, the button shows current, and the scale the program measures with
// is left to the operator (nothing selects it). "G05 005" ("120 X", W 0)
// homes W and moves no further.
TEST_F(ZoomReplay, FixedPositionLineMovesWAndReadsItsLatch) {
    StartFixedZoom();
    const std::string mag = Mag();
    const std::string& ini = application->State().IniFileName;
    Replay({"G05 002"});
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_NEAR(Controller().WPosition(), 500, 0.5);
    EXPECT_EQ(Camera().Step(), 1);
    EXPECT_TRUE(Sent("WLR=?"));
    EXPECT_EQ(Quick()->PreZoomNo, 2);
    EXPECT_EQ(Quick()->PreZoomStep, "500");
    EXPECT_NE(Quick()->cmdZoom[2]->styleSheet().indexOf("white"), -1);
    EXPECT_EQ(Mag(), mag);
    EXPECT_EQ(platform::profile::GetPrivateProfileString("SCALE", "ScaleNo", "", 256, ini), "1");
    for (QGroupBox* f : Quick()->Frame1)
        EXPECT_TRUE(f->isEnabled());

    SimMotionLibReach::ClearReceived(Controller());
    Replay({"G05 005"});
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_NEAR(Controller().WPosition(), 0, 0.5);
    EXPECT_TRUE(Sent("AMW"));
    EXPECT_FALSE(Sent("XQ#WW"));
    EXPECT_EQ(Quick()->PreZoomNo, 100);
}

// A latch that never answers: W jogs on while the zoom waits for it, asked
// by a zoom line of a run or by a zoom button. The operator's Machine >
// Stop ends the wait at once: W stands still, no time-out message follows,
// the zoom is not taken as reached, and the next request (the latch
// answering again) goes through.
TEST_F(ZoomReplay, StopEndsTheWaitForALostLatch) {
    StartFixedZoom();
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    for (const bool replayed : {true, false}) {
        SCOPED_TRACE(replayed ? "zoom line" : "zoom button");
        Controller().wLatchLost = true;
        SimMotionLibReach::ClearReceived(Controller());
        bool stopped = false;
        // The latch questions asked once Stop was chosen: a wait that ends
        // at once asks no more than the one in hand; one that ran on to its
        // bound would ask on for seconds.
        size_t askedAtStop = 0;
        auto asked = [&] {
            const std::vector<std::string>& sent = SimMotionLibReach::Received(Controller());
            return static_cast<size_t>(std::count(sent.begin(), sent.end(), "WLR=?"));
        };
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stopped || !Sent("WLR=?")) return;
            stopped = true;
            askedAtStop = asked();
            ChooseMenuItem(*main, main->MenuItem("mnuOcardStop2"));
        });
        watch.start();
        if (replayed) {
            OpenSaved(*application, {"G05 002", "G05 002"}, "ZOOM.REP");
            TickToEnd(*application, 20);
            EXPECT_FALSE(Replaying(*application)); // the stop ended the run
        } else {
            Quick()->cmdZoom[2]->click(); // the zoom page is hidden: its button's own click
        }
        watch.stop();
        ASSERT_TRUE(stopped);
        EXPECT_LE(asked(), askedAtStop + 2); // the wait would last 10 s
        EXPECT_EQ(TakeBoxes(ui), "");
        const double w = Controller().WPosition();
        QTest::qWait(200);
        EXPECT_EQ(Controller().WPosition(), w); // W stopped
        EXPECT_NE(Quick()->PreZoomNo, 2);
        EXPECT_NE(Quick()->PreZoomStep, "500");
        for (QGroupBox* f : Quick()->Frame1)
            EXPECT_TRUE(f->isEnabled());

        Controller().wLatchLost = false;
        Replay({"G05 002"});
        EXPECT_EQ(TakeBoxes(ui), "");
        EXPECT_NEAR(Controller().WPosition(), 500, 0.5);
        EXPECT_EQ(Quick()->PreZoomNo, 2);
        Replay({"G05 005"}); // back home for the next round
    }
}
