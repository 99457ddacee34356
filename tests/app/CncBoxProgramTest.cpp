// The measuring machine on the serial CNC box ("W") as an operator uses it:
// the counters follow the box, the box's keypad (on the simulator window)
// arms a circle, and an alarm of the box ends a part-program run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "app/CncLink.h"
#include "app/ProgramLink.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "partprogram/lines/ProgramFile.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/CncBoxSim.h"
#include "shell/MDIFormType.h"

namespace {

using platform::sim::Vec3;
struct CncBoxProgram : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", "W", "Tav25D.INI");
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
        application->MeasuringWindow()->Timer1->start();
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
        application->Cycle().State().ProbeDia = 2; // the simulated tip
        // Backing off from the last touch gives the approach point.
        application->Cycle().State().AutoDummy = true;
        application->Program().SetHandTicks(true);
        ASSERT_NE(application->Counters().CncBox(), nullptr);
        ASSERT_TRUE(application->Cnc().Active());
    }
    platform::simdevices::CncBoxSim& Box() { return *application->Counters().CncBox(); }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return application->MeasuringWindow(); }
    int PointsLeft() { return Vemm()->pnlPointCount->text().toInt(); }
    // A key of the box's keypad, pressed on the simulator window.
    void Key(const char* code) {
        auto* key = SimulatorHand::Find()->findChild<QPushButton*>(QString("CncKey") + code);
        ASSERT_NE(key, nullptr) << code;
        ASSERT_TRUE(key->isVisible()) << "the keypad shows with the CNC box";
        Click(key);
    }
    std::string Msg(int16_t n) { return application->Parts().msg(n); }
    int ShownCount(int16_t n) {
        int count = 0;
        for (const auto& s : ui.shown)
            count += s.text == Msg(n);
        return count;
    }
};

} // namespace

TEST_F(CncBoxProgram, CountersFollowTheBoxAndItsStartUpCommandsWentOnce) {
    // The box's start-up commands, one each.
    for (const char* code : {"VCMD", "REVD", "SFLS", "VACC", "HSFT"})
        EXPECT_EQ(Box().Count(code), 1) << code;
    EXPECT_EQ(Box().Count("SPDP"), 3);

    // The counters show the stage as the box reports it.
    hand->SetPosition({120.5, 90.25, 20});
    auto* counter = application->CounterWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::fabs(counter->DispX_Axis->text().toDouble() - 120.5) < 1e-3; }, 5000))
        << counter->DispX_Axis->text().toStdString();
    EXPECT_NEAR(counter->DispY_Axis->text().toDouble(), 90.25, 1e-3);
    EXPECT_NEAR(counter->DispZ_Axis->text().toDouble(), 20, 1e-3);

    // The keypad's circle key arms a circle with its default three points.
    Key("0304");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return application->Cycle().State().CurMeasuCode == "141"; }, 5000));
    EXPECT_EQ(PointsLeft(), 3);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

TEST_F(CncBoxProgram, AnAlarmOfTheBoxEndsTheRun) {
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CNCHOME.REP",
                                         {"G09", "G09", "#999"}));
    OpenFromRunButton(Vemm(), "cnchome.rep");
    if (HasFatalFailure()) return;
    ASSERT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Replaying);
    // The home search under way, the box raises its alarm.
    for (int i = 0; i < 200 && Box().Count("HOME") == 0; ++i) {
        application->Program().Timer1_Timer();
        QTest::qWait(5);
    }
    ASSERT_EQ(Box().Count("HOME"), 1);
    Box().alarmBits = 0x40;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCount(757) > 0; }, 5000));
    Box().alarmBits = 0;
    application->Program().Timer1_Timer();
    EXPECT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Ended);
    EXPECT_EQ(application->StatusBar().Get_StatusBar("RUN_V"), Msg(396));
    EXPECT_FALSE(application->Cnc().Driver().RepCMDNow);
    // The second home line never ran.
    EXPECT_EQ(Box().Count("HOME"), 1);
    EXPECT_EQ(ui.shown.front().title, "STAT MESSAGE");
}
