// The motorised stage with the motion controller, driven as an operator
// drives it: the motion dialog from the machine menu, its OK and Cancel, the
// stop item, and the counters showing where the simulated stage went.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <cmath>
#include <functional>

#include "AppReach.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "OperatorSteps.h"
#include "SimMotionLibReach.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "motion/serialbox/frmOcardSet.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"

using platform::devices::SimMotionLibReach;

namespace {

using platform::sim::Vec3;

struct ControllerStage : MotorisedStageFixture {
    void BeforeStart() override {
        QuickController();
        Set("CNC", "MaxJoyX", "200000"); // the mouse jog's top speed, counts/s
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
    }
    QAction* Item(const char* name) { return application->MainWindow()->MenuItem(name); }
    motion::frmOcardSet* Dialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<motion::frmOcardSet*>(w))
                if (d->isVisible()) return d;
        return nullptr;
    }
    bool moving = false;
    double Shown(QLabel* l) { return l->text().trimmed().toDouble(); }
    // The operator picks a motion item of the machine menu and, once its
    // dialog is up, does `inDialog` there.
    OperatorSteps& OpenDialog(OperatorSteps& steps, const char* item,
                              std::function<void(motion::frmOcardSet&)> inDialog) {
        return steps
            .Then(
                "the menu", [] { return true; },
                [this, item] { ChooseMenuItem(*application->MainWindow(), Item(item)); })
            .Then(
                "the dialog", [this] { return Dialog() != nullptr; },
                [this, inDialog] { inDialog(*Dialog()); });
    }
};

} // namespace

TEST_F(ControllerStage, MotionDialogMovesToTheTypedWorkPositionAndCancelCloses) {
    auto& motion = AppReach::Motion(*application);
    ASSERT_TRUE(motion.ControllerOpen());
    EXPECT_EQ(SimMotionLibReach::Running(motion.Controller()), "BBB");
    EXPECT_TRUE(Item("mnuOcard2")->isVisible());
    EXPECT_FALSE(Item("mnuOcardSpeed2")->isVisible()); // the box's speed: not with a controller
    const Vec3 start = Machine().Position();
    OperatorSteps steps;
    OpenDialog(steps, "mnuOcardMove2",
               [](motion::frmOcardSet& d) {
                   EXPECT_FALSE(d.txtMoveZ->isEnabled());
                   d.txtMoveX->setText("");
                   QTest::keyClicks(d.txtMoveX, "160,5"); // the comma reads as the point
                   d.txtMoveY->setText("");
                   QTest::keyClicks(d.txtMoveY, "110");
                   QTest::mouseClick(d.cmdOK, Qt::LeftButton);
               })
        .Then(
            "arrived", [&] { return Dialog() && !Machine().Moving(); },
            [&] {
                SimMotionLibReach::ClearReceived(motion.Controller());
                QTest::mouseClick(Dialog()->cmdCancel, Qt::LeftButton);
            });
    ASSERT_TRUE(steps.Run([&] { return Dialog() == nullptr; })) << steps.Waiting();
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x, 160.5, 0.0005);
    EXPECT_NEAR(p.y, 110, 0.0005);
    EXPECT_NEAR(p.z, start.z, 0.0005);
    AppReach::PollOnce(*application);
    counters::frmCounter* counter = application->CounterWindow();
    EXPECT_NEAR(Shown(counter->DispX_Axis), 160.5, 0.001);
    EXPECT_NEAR(Shown(counter->DispY_Axis), 110, 0.001);
    // Cancel stopped the controller and started its idle program again.
    const auto& sent = SimMotionLibReach::Received(motion.Controller());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "ST");
    EXPECT_EQ(sent[1], "XQ#BBB");
    for (const auto& m : ui.shown)
        ADD_FAILURE() << m.text;
}

TEST_F(ControllerStage, ZMoveKeepsXYAndCancelStopsARunningMove) {
    // A slow stage: the move is still running when Cancel comes.
    AppReach::Motion(*application).State().DMC_SPEED = 2000;
    const Vec3 start = Machine().Position();
    OperatorSteps steps;
    OpenDialog(steps, "mnuOcardMoveZ", [this](motion::frmOcardSet& dialog) {
        motion::frmOcardSet* d = &dialog;
        EXPECT_FALSE(d->txtMoveX->isEnabled());
        d->txtMoveZ->setText("");
        QTest::keyClicks(d->txtMoveZ, "10");
        // Enter in the box carries out OK.
        // (from its own turn of the loop: the move's wait runs the next steps)
        QTimer::singleShot(0, d, [d] { QTest::keyClick(d->txtMoveZ, Qt::Key_Return); });
        QTimer::singleShot(300, d, [this, d] {
            moving = Machine().Moving();
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        });
    });
    const bool ran = steps.Run([&] { return Dialog() == nullptr; });
    ASSERT_TRUE(ran) << steps.Waiting();
    EXPECT_TRUE(moving);
    EXPECT_FALSE(Machine().Moving());
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x, start.x, 0.0005);
    EXPECT_NEAR(p.y, start.y, 0.0005);
    EXPECT_LT(p.z, start.z);
    EXPECT_GT(p.z, 10.5); // stopped on the way down
    EXPECT_EQ(AppReach::Motion(*application).State().MotionAbort, -1);
}

TEST_F(ControllerStage, DialogRefusesATextThatIsNoNumber) {
    OperatorSteps steps;
    OpenDialog(steps, "mnuOcardMove2",
               [](motion::frmOcardSet& d) {
                   d.txtMoveX->setText("12;XQ#AAA");
                   QTest::mouseClick(d.cmdOK, Qt::LeftButton);
               })
        .Then(
            "refused", [&] { return !ui.shown.empty(); },
            [&] { QTest::mouseClick(Dialog()->cmdCancel, Qt::LeftButton); });
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    ASSERT_TRUE(steps.Run([&] { return Dialog() == nullptr; })) << steps.Waiting();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1469));
    for (const auto& c : SimMotionLibReach::Received(AppReach::Motion(*application).Controller()))
        EXPECT_NE(c.rfind("M1=", 0), 0u) << c;
}

TEST_F(ControllerStage, ClickOnTheImageMovesTheStageThereWithClickToMoveTicked) {
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quick->ImageClickMoveCheck->isEnabled());
    quick->ImageClickMoveCheck->setChecked(true);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget())) sub->showNormal();
    ASSERT_NE(image->ScaleLengthX, 0);
    ASSERT_NE(image->ScaleLengthY, 0);
    image->ScaleAngle = 0;
    const Vec3 start = Machine().Position();
    // 100 pixels right of the centre and 40 below it.
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(420, 280));
    const Vec3 p = Machine().Position();
    EXPECT_FALSE(Machine().Moving());
    // The reading follows the true position one to one on this stage.
    EXPECT_NEAR(p.x - start.x, 100 / image->ScaleLengthX, 0.0015);
    EXPECT_NEAR(p.y - start.y, 40 / image->ScaleLengthY, 0.0015);
    EXPECT_NEAR(p.z, start.z, 0.0005);
}

// The mouse jog: with Mouse Move and its X axis ticked on the quick panel, a
// left-button drag to the right of the press jogs the stage along +X while
// the button is held; the release stops it.
TEST_F(ControllerStage, DragOnTheImageJogsTheStageWhileTheButtonIsHeld) {
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    for (QCheckBox* c : {quick->MouseMoveCheck, quick->XCheck}) {
        ASSERT_TRUE(c->isEnabled());
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        ASSERT_TRUE(c->isChecked());
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget())) sub->showNormal();
    const Vec3 start = Machine().Position();
    const QPoint press(320, 240), held(480, 240); // a quarter of the width to the right
    QTest::mousePress(image, Qt::LeftButton, {}, press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(held), image->mapToGlobal(QPointF(held)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &drag);
    // The stage jogs while the mouse is held: some millimetres come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Machine().Position().x - start.x > 2; }, 60000));
    EXPECT_TRUE(Machine().Moving());
    QTest::mouseRelease(image, Qt::LeftButton, {}, held);
    EXPECT_FALSE(Machine().Moving());
    const Vec3 p = Machine().Position();
    EXPECT_GT(p.x - start.x, 2);
    EXPECT_NEAR(p.y, start.y, 0.0005);
    EXPECT_NEAR(p.z, start.z, 0.0005);
    QTest::qWait(100);
    EXPECT_NEAR(Machine().Position().x, p.x, 0.0005); // it stays stopped
}

// The mouse boxes of the quick panel: the jog and click-to-move exclude each
// other, click-to-move greys and clears the jog's axes, and the presets set
// the boxes as the operator would. With the jog ticked first and then
// click-to-move, a click on the image moves the stage there.
TEST_F(ControllerStage, JogAndClickToMoveBoxesExcludeEachOther) {
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    auto click = [](QAbstractButton* b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    };
    // What the boxes show: ticked ones upper-case, greyed ones in brackets.
    auto boxes = [&] {
        std::string s;
        for (QCheckBox* c : {quick->MouseMoveCheck, quick->XCheck, quick->YCheck, quick->ZCheck,
                             quick->ImageClickMoveCheck}) {
            std::string n = c->objectName().left(1).toStdString();
            if (!c->isChecked()) n[0] = static_cast<char>(std::tolower(n[0]));
            s += c->isEnabled() ? n : "(" + n + ")";
        }
        return s;
    };
    // The jog's axes are offered only while the jog is ticked.
    EXPECT_EQ(boxes(), "m(x)(y)(z)i");
    click(quick->MouseMoveCheck);
    click(quick->XCheck);
    EXPECT_EQ(boxes(), "MXyzi");
    click(quick->ImageClickMoveCheck);
    EXPECT_EQ(boxes(), "m(x)(y)(z)I");

    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget())) sub->showNormal();
    image->ScaleAngle = 0;
    const Vec3 start = Machine().Position();
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(420, 280));
    const Vec3 p = Machine().Position();
    EXPECT_NEAR(p.x - start.x, 100 / image->ScaleLengthX, 0.0015);
    EXPECT_NEAR(p.y - start.y, 40 / image->ScaleLengthY, 0.0015);

    click(quick->MouseMoveCheck);
    EXPECT_EQ(boxes(), "Mxyzi");
    struct Preset {
        int button;
        const char* boxes;
    } presets[] = {{0, "MXYzi"}, {1, "MxyZi"}, {2, "m(x)(y)(z)I"}, {0, "MXYzi"}};
    for (const Preset& c : presets) {
        click(quick->MouseMove[static_cast<size_t>(c.button)]);
        EXPECT_EQ(boxes(), c.boxes) << c.button;
    }
}
