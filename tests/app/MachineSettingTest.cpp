// The machine settings of the motorised stage behind the access code: a
// wrong code or Cancel opens nothing, the code opens the window, and OK
// sends a new vector speed to the simulated controller, stores it and the
// next move runs at it.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "MotionDialog.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SimMotionLibReach.h"
#include "counters/frmCounter.h"
#include "kernel/KernelState.h"
#include "motion/controller/Moves.h"
#include "motion/serialbox/frmOcardSet.h"
#include "motion/windows/frmMachineSetting.h"
#include "platform/devices/SimMotionLib.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

using platform::devices::SimMotionLibReach;

namespace {

// Whether the lamp of a motor button is lit (the lamp keeps it as the
// button's "lit" property beside its picture).
bool Lit(const QPushButton* button) {
    return button && button->property("lit").toBool();
}

struct SettingsStage : ProgramFixture {
    void BeforeStart() override {
        auto set = [](const char* section, const char* key, const char* value) {
            platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
        };
        set("SYSTEM", "LinearCard", "O");
        set("SYSTEM", "GalilDMC", "1");
        set("SYSTEM", "MotorType", "1");
        set("SYSTEM", "MachineSetting", "1"); // the item shown
        set("CNC", "DMC_SPEED", "400000");
        for (const char* k : {"GearRatioX", "GearRatioY", "GearRatioZ"})
            set("CNC", k, "1");
    }
    QAction* Item(const char* name) { return application->MainWindow()->MenuItem(name); }
    platform::devices::SimMotionLib& Controller() {
        return AppReach::Motion(*application).Controller();
    }
    motion::frmMachineSetting* Shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<motion::frmMachineSetting*>(w))
                if (s->isVisible()) return s;
        return nullptr;
    }
    // The settings item chosen from the menu bar with `code` typed as the
    // access code; the settings window that opened, else null.
    motion::frmMachineSetting* OpenSettings(const char* code) {
        application->MainWindow()->show();
        ui.inputs.push_back(code);
        ChooseMenuItem(*application->MainWindow(), Item("mnuMachineSetting"));
        return Shown();
    }
    // The message boxes shown (input boxes are recorded too).
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& m : ui.shown)
            if (m.style >= 0) out.push_back(m.text);
        return out;
    }
    bool Sent(const std::string& c) {
        for (const auto& r : SimMotionLibReach::Received(Controller()))
            if (r == c) return true;
        return false;
    }
    std::string Stored(const char* key) {
        return platform::profile::GetPrivateProfileString("CNC", key, "", 256, "Tav25D.INI");
    }
};

} // namespace

TEST_F(SettingsStage, AccessCodeOpensTheSettingsAndOkSendsTheVectorSpeed) {
    application->MainWindow()->show();
    // The set-up took the settings: the moves read its speed.
    EXPECT_EQ(AppReach::Motion(*application).State().DMC_SPEED, 400000);
    // A wrong code and Cancel open nothing, and say nothing.
    for (const char* entry : {"nope", ""})
        EXPECT_EQ(OpenSettings(entry), nullptr) << entry;
    EXPECT_TRUE(Boxes().empty());
    // The code is asked masked.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].style, platform::RecordingPrompt::kMaskedInputBox);
    motion::frmMachineSetting* w = OpenSettings("plux"); // upper-cased before the check
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtDMC_SP->text(), "400000");

    // A field the controller cannot take is named, and nothing is sent.
    SimMotionLibReach::ClearReceived(Controller());
    w->txtVAC->setText("");
    QTest::keyClicks(w->txtVAC, "3;XQ#AAA");
    QTest::mouseClick(w->cmdok, Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Vector Acceleration"), std::string::npos);
    EXPECT_TRUE(SimMotionLibReach::Received(Controller()).empty());
    EXPECT_EQ(Shown(), w);

    w->txtVAC->setText("");
    QTest::keyClicks(w->txtVAC, "256000");
    w->txtDMC_SP->setText("");
    QTest::keyClicks(w->txtDMC_SP, "50000");
    QTest::mouseClick(w->cmdok, Qt::LeftButton);
    EXPECT_TRUE(Sent("VS50000"));
    EXPECT_TRUE(Sent("VA256000"));
    EXPECT_TRUE(Sent("IT1,1,1")); // the stepper's smoothing
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(Stored("DMC_SPEED"), "50000");
    EXPECT_EQ(AppReach::Motion(*application).State().DMC_SPEED, 50000);

    // The next move runs at it: 10 mm along X alone goes at 50000 counts/s.
    SimMotionLibReach::ClearReceived(Controller());
    const platform::sim::Vec3 p = Machine().Position();
    float x = static_cast<float>(p.x + 10), y = static_cast<float>(p.y);
    ASSERT_TRUE(AppReach::Motion(*application).MoveStageTo(x, y, 1));
    std::string sp;
    for (const auto& r : SimMotionLibReach::Received(Controller()))
        if (r.rfind("SP", 0) == 0 && sp.empty()) sp = r;
    EXPECT_EQ(sp, "SP50000,100");
    EXPECT_NEAR(Machine().Position().x, p.x + 10, 0.001);
}

TEST_F(SettingsStage, MotorLampsGearTestAndServoGainsActAtOnce) {
    motion::frmMachineSetting* w = OpenSettings("PLUX");
    ASSERT_NE(w, nullptr);
    // Captions from the catalogue.
    EXPECT_EQ(w->frmMotorControl->title().toStdString(), shell::GetMsgText(1231));
    EXPECT_EQ(w->cmdCheckPGearRatio->text().toStdString(), shell::GetMsgText(1227));
    // The joystick's direction options say which way the axis jogs; the
    // motors' On and Off belong to the lamps.
    for (size_t i = 0; i < w->Option1.size(); ++i)
        EXPECT_EQ(w->Option1[i]->text(), i % 2 == 0 ? "Normal" : "Reverse") << i;
    // A stepper machine: the gear test shows, the servo gains do not.
    EXPECT_TRUE(w->cmdCheckPGearRatio->isVisibleTo(w));
    EXPECT_FALSE(w->cmdSendMotorPID->isVisibleTo(w));
    // The load asked the motors: all on, their on lamps lit.
    for (int a = 0; a < 4; ++a) {
        EXPECT_TRUE(Lit(w->MotorOnButton[static_cast<size_t>(a)]));
        EXPECT_FALSE(Lit(w->MotorOffButton[static_cast<size_t>(a)]));
    }
    SimMotionLibReach::ClearReceived(Controller());
    QTest::mouseClick(w->MotorOffButton[0], Qt::LeftButton);
    EXPECT_TRUE(Sent("MOX"));
    EXPECT_TRUE(SimMotionLibReach::MotorOff(Controller(), 0));
    EXPECT_TRUE(Lit(w->MotorOffButton[0]));
    EXPECT_FALSE(Lit(w->MotorOnButton[0]));
    QTest::mouseClick(w->MotorOnButton[0], Qt::LeftButton);
    EXPECT_TRUE(Sent("SHX")); // a stepper machine
    EXPECT_FALSE(SimMotionLibReach::MotorOff(Controller(), 0));

    // A pulse count that is no whole number is named; nothing moves.
    w->txtPulse->setText("");
    QTest::keyClicks(w->txtPulse, "10000;XQ#AAA");
    SimMotionLibReach::ClearReceived(Controller());
    QTest::mouseClick(w->cmdCheckPGearRatio, Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(shell::GetMsgText(1229)), std::string::npos);
    EXPECT_TRUE(SimMotionLibReach::Received(Controller()).empty());
    // The test: the simulated stage's own gear ratios, and the program file
    // gets them after its #AAA.
    w->txtPulse->setText("");
    QTest::keyClicks(w->txtPulse, "10000");
    ui.shown.clear();
    QTest::mouseClick(w->cmdCheckPGearRatio, Qt::LeftButton);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{shell::GetMsgText(1543), shell::GetMsgText(1544)}));
    const auto& truth = Controller().StepGear;
    for (size_t a = 0; a < 3; ++a)
        EXPECT_DOUBLE_EQ(w->txtGearRatio[a]->text().toDouble(), truth[a]);
    const auto program = platform::files::ReadWholeFile(
        platform::files::FindNoCase(platform::files::ProgramFolder(), "TAVP.DMC"));
    ASSERT_TRUE(program.has_value());
    EXPECT_NE(program->find("#AAA\r\nGEARX1=0.5\r\nGEARY1=0.5\r\nGEARZ1=0.25\r\n"),
              std::string::npos);
    EXPECT_EQ(Controller().Variable("GEARZ1"), 0.25);
}

// The gear test zeroes the controller's reading where it starts (its "DE"),
// so the counters count from there afterwards; a move typed in those
// counters has to end where they say, not as far from the old zero.
TEST_F(SettingsStage, AfterTheGearTestAMoveEndsWhereTheCountersSay) {
    motion::frmMachineSetting* w = OpenSettings("plux");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->cmdCheckPGearRatio, Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 2u);
    QTest::mouseClick(w->cmdok, Qt::LeftButton);
    AppReach::PollOnce(*application);
    counters::frmCounter* counter = application->CounterWindow();
    auto shown = [](QLabel* l) { return l->text().trimmed().toDouble(); };
    const double x0 = shown(counter->DispX_Axis), y0 = shown(counter->DispY_Axis);
    const platform::sim::Vec3 start = Machine().Position();
    OperatorSteps steps;
    MotionDialogSteps(steps, *application->MainWindow(), "mnuOcardMove2",
                      [&](motion::frmOcardSet& d) {
                          d.txtMoveX->setText("");
                          QTest::keyClicks(d.txtMoveX, QString::number(x0 + 10, 'f', 3));
                          d.txtMoveY->setText("");
                          QTest::keyClicks(d.txtMoveY, QString::number(y0 - 4, 'f', 3));
                          QTest::mouseClick(d.cmdOK, Qt::LeftButton);
                      })
        .Then(
            "arrived", [&] { return ShownMotionDialog() && !Machine().Moving(); },
            [] { QTest::mouseClick(ShownMotionDialog()->cmdCancel, Qt::LeftButton); });
    ASSERT_TRUE(steps.Run([] { return ShownMotionDialog() == nullptr; })) << steps.Waiting();
    const platform::sim::Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x - start.x, 10, 0.0015);
    EXPECT_NEAR(p.y - start.y, -4, 0.0015);
    EXPECT_NEAR(p.z, start.z, 0.0005);
    AppReach::PollOnce(*application);
    EXPECT_NEAR(shown(counter->DispX_Axis), x0 + 10, 0.001);
    EXPECT_NEAR(shown(counter->DispY_Axis), y0 - 4, 0.001);
}

// "Finished." is one message for two ends: the 499th point of a curve,
// which closes the curve, and the gear ratio test.
TEST_F(SettingsStage, CurveAtItsLastPointAndGearTestBothSayFinished) {
    application->MainWindow()->show();
    const struct {
        const char* end;
        std::function<void()> run;
    } ends[] = {
        {"the 499th curve point",
         [this] {
             shell::MDIFormType* main = application->MainWindow();
             auto* bar = main->findChild<QToolBar*>("Toolbar1");
             ASSERT_NE(bar, nullptr);
             QTest::mouseClick(bar->widgetForAction(main->ToolbarButton("Curve")), Qt::LeftButton);
             ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "124");
             QPushButton* take = VemmButton(MeasuringWindowOf(*application), "cmdPointInput");
             const platform::sim::Vec3 at = Machine().Position();
             for (int k = 1; k <= 499; ++k) {
                 Machine().SetPosition({at.x + 0.01 * k, at.y, at.z});
                 AppReach::PollOnce(*application);
                 QTest::mouseClick(take, Qt::LeftButton);
             }
             // The curve was closed with all its points, from the first
             // stage position to the last.
             const kernel::ElemRecord& curve = AppReach::Kernel(*application).ElemStack[1];
             EXPECT_EQ(curve.Type, "CU");
             EXPECT_EQ(curve.V7, 499);
             EXPECT_NEAR(curve.V1 - curve.V4, 4.98, 1e-3);
         }},
        {"the gear ratio test",
         [this] {
             motion::frmMachineSetting* w = OpenSettings("PLUX");
             ASSERT_NE(w, nullptr);
             w->txtPulse->setText("10000");
             QTest::mouseClick(w->cmdCheckPGearRatio, Qt::LeftButton);
             w->close();
         }},
    };
    ASSERT_EQ(shell::GetMsgText(1544), "Finished.");
    for (const auto& e : ends) {
        SCOPED_TRACE(e.end);
        ui.shown.clear();
        e.run();
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), shell::GetMsgText(1544));
    }
}
