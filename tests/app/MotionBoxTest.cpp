// The motorised stage on the serial motion box (no controller): the box
// test window from the machine menu shows what goes to and comes from the
// simulated box, sends its test frames, and the box's origin items move the
// simulated stage.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AppReach.h"
#include "CounterCardsReach.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SerialBoxSimReach.h"
#include "counters/frmCounter.h"
#include "motion/serialbox/frmOcardSet.h"
#include "motion/serialbox/frmRs232Test.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/SerialBoxSim.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"

using platform::simdevices::SerialBoxSimReach;

namespace {

// What a box of the test window shows.
std::string Shown(const QPlainTextEdit* box) {
    return box->toPlainText().toStdString();
}

using platform::sim::Vec3;

struct BoxStage : ProgramFixture {
    void BeforeStart() override {
        auto set = [](const char* section, const char* key, const char* value) {
            platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
        };
        set("SYSTEM", "LinearCard", "O");
        set("SYSTEM", "GalilDMC", "0");
        set("SYSTEM", "NumAxis", "3");
        set("SYSTEM", "AddCheckSum", "1");
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        application->MainWindow()->show();
        if (QWidget* image = ImageWindowOf(*application))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget()))
                sub->showMinimized();
    }
    QAction* Item(const char* name) { return application->MainWindow()->MenuItem(name); }
    // Main-loop ticks, with the line given time to carry the box's bytes.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            AppReach::PollOnce(*application);
            QTest::qWait(3);
        }
    }
    platform::simdevices::SerialBoxSim& Box() {
        return *counters::CounterRuntimeReach::Box(AppReach::Counters(*application));
    }
    motion::frmOcardSet* Dialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<motion::frmOcardSet*>(w))
                if (d->isVisible()) return d;
        return nullptr;
    }
    // The operator types X and Y into the motion dialog and presses OK;
    // `whileMoving` runs from inside the move's wait.
    OperatorSteps& MoveTo(OperatorSteps& steps, const char* x, const char* y,
                          std::function<void(motion::frmOcardSet&)> whileMoving = {}) {
        return steps
            .Then(
                "the menu", [] { return true; },
                [this] { ChooseMenuItem(*application->MainWindow(), Item("mnuOcardMove2")); })
            .Then(
                "the dialog", [this] { return Dialog() != nullptr; },
                [this, x, y, whileMoving] {
                    motion::frmOcardSet* d = Dialog();
                    d->txtMoveX->setText("");
                    QTest::keyClicks(d->txtMoveX, x);
                    d->txtMoveY->setText("");
                    QTest::keyClicks(d->txtMoveY, y);
                    if (whileMoving)
                        QTimer::singleShot(900, d, [d, whileMoving] { whileMoving(*d); });
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                });
    }
};

} // namespace

TEST_F(BoxStage, TestWindowEchoesTheLineAndSendsItsFrames) {
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    ASSERT_TRUE(Item("mnuOcardRs232Test")->isVisible());
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardRs232Test"));
    motion::frmRs232Test* w = application->MainWindow()->findChild<motion::frmRs232Test*>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(AppReach::Motion(*application).State().Rs232TestOpen, -1);
    Ticks(6);
    // The main loop's position request (186 with its checksum) and the box's
    // position frames (17, a sign, three fields, 19, checksum).
    EXPECT_NE(Shown(w->txtSend).find(" 11 BA 13\n"), std::string::npos) << Shown(w->txtSend);
    EXPECT_TRUE(Shown(w->txtReceive).find(" 11 2B") != std::string::npos ||
                Shown(w->txtReceive).find(" 11 2D") != std::string::npos)
        << Shown(w->txtReceive);

    // Ticked, the requests are no longer shown.
    QTest::keyClick(w->Check1, Qt::Key_Space);
    ASSERT_TRUE(w->Check1->isChecked());
    const size_t shown = Shown(w->txtSend).size();
    Ticks(3);
    EXPECT_EQ(Shown(w->txtSend).size(), shown);

    // A touch-reply test frame with the typed values, to the box as shown.
    Box().Service();
    const size_t before = SerialBoxSimReach::Received(Box()).size();
    QTest::keyClicks(w->Text1, "12.5");
    QTest::keyClicks(w->Text2, "-3");
    QTest::mouseClick(w->send[4], Qt::LeftButton);
    EXPECT_NE(Shown(w->txtSend).find(" 11 CC 2B 30 30 31 32 2E 35 2D 30 30 30 30 30 33 13\n"),
              std::string::npos);
    const std::string frame{"\x11\xCC+0012.5-000003\x13"};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Box().Service();
            return SerialBoxSimReach::Received(Box()).find(frame, before) != std::string::npos;
        },
        60000));

    // A value the frame cannot carry: 1405, both boxes blanked, nothing sent.
    w->Text1->setText("1234567");
    const size_t sent = Shown(w->txtSend).size();
    QTest::mouseClick(w->send[1], Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1405));
    EXPECT_EQ(w->Text1->text(), " ");
    EXPECT_EQ(w->Text2->text(), " ");
    EXPECT_EQ(Shown(w->txtSend).size(), sent);

    // The item closes the open window.
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardRs232Test"));
    QTest::qWait(1);
    EXPECT_EQ(AppReach::Motion(*application).State().Rs232TestOpen, 0);
    EXPECT_EQ(application->MainWindow()->findChild<motion::frmRs232Test*>(), nullptr);
}

TEST_F(BoxStage, OriginItemsSetTheBoxOriginAndMoveTheStageBackToIt) {
    Machine().SetPosition({120, 90, 30});
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardOrgSet2"));
    Ticks(3);
    Machine().SetPosition({140.5, 70.25, 30});
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardGotoOrg2"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::PollOnce(*application);
            return !SerialBoxSimReach::BoxMoving(Box());
        },
        60000));
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x, 120, 0.0005);
    EXPECT_NEAR(p.y, 90, 0.0005);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(BoxStage, HomeReturnSendsTheBoxHomeAndPutsTheWorkSystemBackOnTheMachine) {
    auto& k = AppReach::Kernel(*application);
    k.WcsOrgX = 12, k.WcsOrgY = -3, k.WcsOrgZ = 4;
    k.WcsXL = 0.6f, k.WcsXM = 0.8f;
    AppReach::Counters(*application).State().PosiOffsetX = 2.5f;
    Machine().SetPosition({140, 70, 30});
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardHome2"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::PollOnce(*application);
            return !SerialBoxSimReach::BoxMoving(Box());
        },
        60000));
    // The simulated box homes at the travel's lower ends.
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x, Machine().Axis(0).travelMin, 0.0005);
    EXPECT_NEAR(p.y, Machine().Axis(1).travelMin, 0.0005);
    EXPECT_EQ(k.WcsOrgX, 0);
    EXPECT_EQ(k.WcsOrgY, 0);
    EXPECT_EQ(k.WcsOrgZ, 0);
    EXPECT_EQ(k.WcsXL, 1);
    EXPECT_EQ(k.WcsXM, 0);
    EXPECT_EQ(k.WcsZN, 1);
    EXPECT_EQ(AppReach::Counters(*application).State().PosiOffsetX, 0);
    EXPECT_TRUE(ui.shown.empty());
}

// The motion dialog on the box: OK sends the box's move frame (shown in the
// open test window), the stage arrives at the typed work position within a
// count and the counters show it; Cancel during a move stops the box there.
TEST_F(BoxStage, MotionDialogMovesTheBoxStageAndCancelStopsIt) {
    Machine().SetPosition({120, 90, 30});
    ChooseMenuItem(*application->MainWindow(), Item("mnuOcardRs232Test"));
    motion::frmRs232Test* test = application->MainWindow()->findChild<motion::frmRs232Test*>();
    ASSERT_NE(test, nullptr);
    QTest::keyClick(test->Check1, Qt::Key_Space); // the position requests not shown
    Ticks(3);
    const double count = Machine().Axis(0).resolution;
    OperatorSteps steps;
    MoveTo(steps, "160,5", "110")
        .Then(
            "arrived", [&] { return Dialog() && !SerialBoxSimReach::BoxMoving(Box()); },
            [&] { QTest::mouseClick(Dialog()->cmdCancel, Qt::LeftButton); });
    ASSERT_TRUE(steps.Run([&] { return Dialog() == nullptr; })) << steps.Waiting();
    Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x, 160.5, count);
    EXPECT_NEAR(p.y, 110, count);
    EXPECT_NEAR(p.z, 30, count);
    Ticks(3);
    counters::frmCounter* counter = application->CounterWindow();
    EXPECT_NEAR(counter->DispX_Axis->text().trimmed().toDouble(), 160.5, count);
    EXPECT_NEAR(counter->DispY_Axis->text().trimmed().toDouble(), 110, count);
    // The move frame (17, 200, X and Y in counts, 19, checksum) as it went.
    EXPECT_NE(Shown(test->txtSend).find(" 11 C8 2B 31 36 30 35 30 30 2B 31 31 30 30 30 30 13\n"),
              std::string::npos)
        << Shown(test->txtSend);

    // A long move, cancelled on its way: the stage stops short of it.
    bool moving = false;
    OperatorSteps again;
    MoveTo(again, "40", "30", [&](motion::frmOcardSet& d) {
        moving = SerialBoxSimReach::BoxMoving(Box());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(again.Run([&] { return Dialog() == nullptr; })) << again.Waiting();
    EXPECT_TRUE(moving);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::PollOnce(*application);
            return !Machine().Moving();
        },
        60000));
    p = Machine().Position();
    EXPECT_LT(p.x, 160.5);
    EXPECT_GT(p.x, 40 + 1);
    EXPECT_EQ(AppReach::Motion(*application).State().MotionAbort, -1);
    for (const auto& m : ui.shown)
        ADD_FAILURE() << m.text;
    // The mouse jog and click-to-move drive the controller only: greyed here.
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    for (QCheckBox* c : {quick->MouseMoveCheck, quick->XCheck, quick->YCheck, quick->ZCheck,
                         quick->ImageClickMoveCheck})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
}

// The speed item: the chosen level goes to the box and is kept for the next
// opening; a level that does not fit in a byte is refused with 1469 and
// leaves the box's level and the kept one as they were.
TEST_F(BoxStage, SpeedItemSendsTheLevelToTheBoxAndKeepsIt) {
    ASSERT_TRUE(Item("mnuOcardSpeed2")->isVisible());
    auto choose = [&](const char* level, std::string* shown) {
        OperatorSteps steps;
        steps
            .Then(
                "the menu", [] { return true; },
                [this] { ChooseMenuItem(*application->MainWindow(), Item("mnuOcardSpeed2")); })
            .Then(
                "the dialog", [this] { return Dialog() != nullptr; },
                [&, level] {
                    motion::frmOcardSet* d = Dialog();
                    EXPECT_FALSE(d->txtMoveX->isEnabled());
                    if (shown) *shown = d->cboSpeed->currentText().toStdString();
                    d->cboSpeed->setCurrentText(level);
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                    QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
                });
        ASSERT_TRUE(steps.Run([&] { return Dialog() == nullptr; })) << steps.Waiting();
        Ticks(3);
        Box().Service();
    };
    auto kept = [] {
        return platform::profile::GetPrivateProfileString("SYSTEM", "SaveSpeed", "", 256,
                                                          "Tav25D.INI");
    };
    ASSERT_NE(SerialBoxSimReach::SpeedLevel(Box()), 7);
    std::string shown;
    choose("7", &shown);
    EXPECT_EQ(shown, "4"); // nothing kept yet: the default level
    EXPECT_EQ(SerialBoxSimReach::SpeedLevel(Box()), 7);
    EXPECT_EQ(kept(), "7");
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    choose("300", &shown);
    EXPECT_EQ(shown, "7");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1469));
    EXPECT_EQ(SerialBoxSimReach::SpeedLevel(Box()), 7);
    EXPECT_EQ(kept(), "7");
}
