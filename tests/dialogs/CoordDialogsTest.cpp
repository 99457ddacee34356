// The coordinate-system choice dialogs, the rotation dialog and the value
// keypad on their own, and in the running program: a rotation by 90 degrees
// about Z from the menu and the Y-Z plane from the measuring window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "counters/frmCounter.h"
#include "dialogs/CoordDialogs.h"
#include "shell/MDIFormType.h"

namespace {

std::string Msg(int16_t n) {
    return "m" + std::to_string(n);
}

void Open(QDialog& d) {
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
}

} // namespace

// Axis 1 at first; a picture selects its axis and leaves the window open;
// Exit and the close box keep the choice like OK; the next opening shows it.
TEST(CoordDialogs, OriginChoice) {
    coordsys::CoordState s;
    {
        dialogs::Form7 d(s, Msg);
        EXPECT_EQ(d.windowTitle(), "m221");
        EXPECT_TRUE(d.Option(2)->isChecked());
        Open(d);
        QTest::mouseClick(d.Picture(2), Qt::LeftButton);
        EXPECT_TRUE(d.Option(3)->isChecked());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Command29->text(), "m18");
        d.Command29->click(); // Exit
        EXPECT_EQ(s.OriginOption, 3);
    }
    {
        dialogs::Form7 d(s, Msg);
        EXPECT_TRUE(d.Option(3)->isChecked());
        Open(d);
        d.Option(5)->setChecked(true);
        d.close();
        EXPECT_EQ(s.OriginOption, 5);
    }
    dialogs::frmVE542 axis(s, Msg);
    EXPECT_TRUE(axis.XAlignment->isChecked());
    EXPECT_EQ(axis.YAlignment->text(), "m256");
    Open(axis);
    axis.YAlignment->setChecked(true);
    axis.close();
    EXPECT_EQ(s.AxisOption, coordsys::AxisChoice::Y);
}

// OK keeps the chosen plane (the caller applies it); Cancel and the close
// box select the plane in force again; an unknown plane selects nothing.
TEST(CoordDialogs, PlaneChoice) {
    struct Case {
        int16_t workPlane;
        int chosen;
        bool ok;
        int16_t kept;
    } cases[] = {{1, 4, true, 4}, {1, 3, false, 1}, {2, 1, false, 2}, {7, 3, false, 3}};
    for (const Case& c : cases) {
        coordsys::CoordState s;
        s.PlaneOption = 3;
        dialogs::frmVEPLNASG d(s, c.workPlane, Msg);
        EXPECT_TRUE(d.Option(3)->isChecked());
        EXPECT_TRUE(d.Option(4)->font().bold());
        Open(d);
        if (c.chosen <= 3)
            QTest::mouseClick(d.Picture(c.chosen), Qt::LeftButton);
        else
            d.Option(c.chosen)->setChecked(true);
        EXPECT_TRUE(d.Option(c.chosen)->isChecked());
        (c.ok ? d.Command20 : d.Command1)->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.ok);
        EXPECT_EQ(s.PlaneOption, c.kept) << c.workPlane << " " << c.chosen;
    }
}

// Keys append, clear, and put a minus in front at every press; each
// activation empties the angle; Cancel applies nothing; OK hands the axis and
// the angle over and then rotates; the axis follows the state at each use.
TEST(CoordDialogs, RotationDialog) {
    coordsys::CoordState s;
    int applied = 0;
    dialogs::frmVECDRT d(s, Msg);
    d.applied = [&] { ++applied; };
    EXPECT_TRUE(d.RotateZ->isChecked());
    EXPECT_EQ(d.PictureFile(), "Z.bmp");
    EXPECT_FALSE(d.Picture1->pixmap().isNull());
    Open(d);
    for (int k : {8, 10, 11, 9, 13, 13}) // "2", "0", ".", "3", then two minus signs
        d.Command3D[static_cast<size_t>(k)]->click();
    EXPECT_EQ(d.Text1->text(), "--20.3");
    d.Command2->click(); // Cancel
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Text1->text(), "--20.3");
    EXPECT_EQ(applied, 0);
    Open(d);
    EXPECT_EQ(d.Text1->text(), "");
    d.Text1->setText("12");
    d.RotateX->setChecked(true);
    EXPECT_EQ(d.PictureFile(), "X.bmp");
    d.Command1->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(s.RotateOption, coordsys::Axis::X);
    EXPECT_EQ(s.RotateAngle, "12");
    s.RotateOption = coordsys::Axis::Y; // an alignment chose Y
    d.TakeState();
    EXPECT_TRUE(d.RotateY->isChecked());
}

// The keypad appends to the opener's preset; OK takes only a number (the
// box is kept and the dialog stays open otherwise); Cancel and the close box
// set cancelclick.
TEST(CoordDialogs, ValueKeypad) {
    platform::RecordingPrompt prompt;
    dialogs::Form4 d(Msg, prompt);
    d.Text1->setText("2");
    d.Command3D[5]->click(); // "5"
    EXPECT_EQ(d.Text1->text(), "25");
    d.Command3D[12]->click();
    Open(d);
    d.Command1->click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "m364");
    EXPECT_EQ(prompt.shown[0].title, "m362");
    EXPECT_TRUE(d.isVisible());
    for (const char* typed : {"-3", " 2.5E1 ", "1.5"}) {
        d.show();
        d.Text1->setText(typed);
        d.Command1->click();
        EXPECT_FALSE(d.isVisible()) << typed;
        EXPECT_FALSE(d.cancelclick);
    }
    d.show();
    d.close();
    EXPECT_TRUE(d.cancelclick);
    EXPECT_EQ(prompt.shown.size(), 1u);
}

namespace {
struct CoordDialogProgram : ProgramFixture {};
} // namespace

// The rotation from the coordinate menu: 90 degrees about Z typed on the
// keypad turns the work X axis onto machine Y and the counters show work
// coordinates; the Y-Z plane chosen from the measuring window's plane panel
// is in force with its status text.
TEST_F(CoordDialogProgram, RotateAndChooseThePlane) {
    auto* main = application->MainWindow();
    QAction* rotate = main->MenuItem("mnuROTATEAXIS");
    ASSERT_NE(rotate, nullptr);
    ASSERT_TRUE(rotate->isEnabled());
    rotate->trigger();
    auto* dlg = main->findChild<dialogs::frmVECDRT*>("frmVECDRT");
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    QTest::mouseClick(dlg->RotateZ, Qt::LeftButton);
    for (int k : {3, 10}) // "9", "0"
        QTest::mouseClick(dlg->Command3D[static_cast<size_t>(k)], Qt::LeftButton);
    QTest::mouseClick(dlg->Command1, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    const auto& ks = AppReach::Kernel(*application);
    EXPECT_NEAR(ks.WcsXL, 0, 1e-6);
    EXPECT_NEAR(ks.WcsXM, 1, 1e-6);
    EXPECT_NEAR(ks.WcsZN, 1, 1e-6);
    // A stage move along machine Y reads as work X.
    const Vec3 at = Machine().Position();
    ASSERT_NEAR(at.x - zero.x, 0, 1e-9);
    Machine().SetPosition({at.x, at.y + 5, at.z});
    AppReach::PollOnce(*application);
    counters::frmCounter* counter = application->CounterWindow();
    EXPECT_EQ(counter->DispX_Axis->text().trimmed().toStdString(), "5.0000");
    EXPECT_EQ(counter->DispY_Axis->text().trimmed().toStdString(), "0.0000");

    bool chose = false;
    QTimer hand;
    hand.setInterval(1);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        auto* plane = qobject_cast<dialogs::frmVEPLNASG*>(QApplication::activeModalWidget());
        if (!plane || !plane->isVisible()) return;
        chose = true;
        // The window and its frame name the working plane.
        EXPECT_EQ(plane->windowTitle(), "Working Plane");
        QTest::mouseClick(plane->Picture(2), Qt::LeftButton);
        QTest::mouseClick(plane->Command20, Qt::LeftButton);
    });
    hand.start();
    QWidget* panel = MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D28");
    ASSERT_TRUE(panel->isEnabled());
    QTest::mouseClick(panel, Qt::LeftButton);
    hand.stop();
    EXPECT_TRUE(chose);
    EXPECT_EQ(AppReach::Kernel(*application).WorkPlane, 2);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RefPL_V"), "Y-Z");
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}
