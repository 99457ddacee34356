// The joystick of the motorised stage, moved by a hand on the simulator
// window: the stick jogs the simulated stage and the counters follow, button
// 2 stops with the stop warning, and a stick plugged out stops the
// controller with its message.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "AppReach.h"
#include "MotorisedStage.h"
#include "SimMotionLibReach.h"
#include "counters/frmCounter.h"
#include "shell/messages/Messages.h"

using platform::devices::SimMotionLibReach;

namespace {

using platform::sim::Vec3;

struct JoystickStage : MotorisedStageFixture {
    void BeforeStart() override { QuickController(); }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        application->ShowSimulatorWindow();
        // The joystick timer runs at the controller's set-up; the test fires it.
        QTimer* t2 = MeasuringWindowOf(*application)->findChild<QTimer*>("Timer2");
        timerWasRunning = t2->isActive() && t2->interval() == 100;
        t2->stop();
    }
    bool timerWasRunning = false;
    template <class W> W* Sim(const char* name) {
        return SimulatorWindowOf(*application)->findChild<W*>(name);
    }
    void FireJoystickTimer() { AppReach::Motion(*application).Timer2_Timer(); }
    // The hand lets the stick go: a click on its knob.
    void LetGo(QSlider* s) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum(), opt.maximum = s->maximum();
        opt.sliderPosition = opt.sliderValue = s->value();
        opt.upsideDown = s->invertedAppearance();
        const QRect knob =
            s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
        QTest::mouseClick(s, Qt::LeftButton, {}, knob.center());
    }
    bool Received(const std::string& c) {
        for (const auto& r :
             SimMotionLibReach::Received(AppReach::Motion(*application).Controller()))
            if (r == c) return true;
        return false;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& m : ui.shown)
            out.push_back(m.text);
        return out;
    }
};

} // namespace

TEST_F(JoystickStage, StickJogsTheStageAndTheCountersFollow) {
    EXPECT_TRUE(timerWasRunning);
    QSlider* x = Sim<QSlider>("StickX");
    ASSERT_NE(x, nullptr);
    const Vec3 start = Machine().Position();
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    QTest::keyClick(x, Qt::Key_End); // pushed fully right
    FireJoystickTimer();
    EXPECT_TRUE(Received("JG147500"));
    EXPECT_TRUE(Received("BGX"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Machine().Position().x > start.x + 2; }, 60000));
    LetGo(x);
    EXPECT_EQ(x->value(), 32768);
    FireJoystickTimer();
    EXPECT_TRUE(Received("STX"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Machine().Moving(); }, 60000));
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.y, start.y, 0.0005);
    EXPECT_NEAR(p.z, start.z, 0.0005);
    AppReach::PollOnce(*application);
    EXPECT_NEAR(application->CounterWindow()->DispX_Axis->text().trimmed().toDouble(), p.x,
                0.0011); // within one count of the true position
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(JoystickStage, ButtonTwoStopsWithTheWarningAndAStickPluggedOutSays1547) {
    QSlider* y = Sim<QSlider>("StickY");
    QTest::keyClick(y, Qt::Key_End);
    FireJoystickTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Machine().Moving(); }, 60000));
    QPushButton* two = Sim<QPushButton>("JoyButton2");
    QTest::mousePress(two, Qt::LeftButton);
    FireJoystickTimer();
    QTest::mouseRelease(two, Qt::LeftButton);
    EXPECT_FALSE(Machine().Moving());
    EXPECT_EQ(AppReach::Motion(*application).State().MotionAbort, -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{shell::GetMsgText(1504)});
    LetGo(y);
    ui.shown.clear();
    // Plugged out: the controller stops, the message once, the timer off.
    QTest::mouseClick(Sim<QCheckBox>("JoyConnected"), Qt::LeftButton);
    QTimer* t2 = MeasuringWindowOf(*application)->findChild<QTimer*>("Timer2");
    t2->start();
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    FireJoystickTimer();
    EXPECT_EQ(Boxes(), std::vector<std::string>{shell::GetMsgText(1547)});
    EXPECT_FALSE(t2->isActive());
    EXPECT_TRUE(Received("ST"));
    EXPECT_TRUE(Received("XQ#BBB"));
}

// The stop's warning box opens while button 2 is still held and takes the
// mouse: the button's release goes to the box. The stick lets go all the
// same, so the next tick stops nothing and warns no more.
TEST_F(JoystickStage, AWarningBoxOpenedWhileButtonTwoIsHeldLetsTheButtonGo) {
    QPushButton* two = Sim<QPushButton>("JoyButton2");
    QTest::mousePress(two, Qt::LeftButton);
    FireJoystickTimer();
    EXPECT_EQ(Boxes(), std::vector<std::string>{shell::GetMsgText(1504)});
    // A message box over the simulator: its window is blocked.
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(two->window(), &blocked);
    EXPECT_FALSE(two->isDown());
    ui.shown.clear();
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    FireJoystickTimer();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Received("ST"));
}
