// The marker and the focus window on the camera image of the running
// program: the circle reticle's marker on the mouse, and the focus window put
// up by the quick panel and moved and sized with the mouse.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "AppReach.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "image/frmRotatingCross.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

struct ImageGestures : ProgramFixture {
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    void Show() {
        Main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main()));
    }
    const kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
};

} // namespace

// The circle reticle: its marker follows the mouse over the image.
TEST_F(ImageGestures, CircleReticleMarkerFollowsTheMouse) {
    Show();
    QLabel* select =
        Main()->StatusPanelLabel(AppReach::StatusBar(*application).IndexOf("Select_P"));
    ASSERT_NE(select, nullptr);
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_TRUE(Window().shpMousePointer.Visible);
    const float d = Window().shpMousePointer.Width;
    EXPECT_EQ(d, static_cast<int16_t>(Window().shpMousePointer.Width));
    QTest::mouseMove(&Window(), QPoint(150, 120));
    EXPECT_EQ(Window().shpMousePointer.Left, 150 - d / 2);
    EXPECT_EQ(Window().shpMousePointer.Top, 120 - d / 2);
    EXPECT_EQ(Window().CrossPoint().toPoint(), QPoint(150, 120)); // the cross goes with it
    // Back to the plain cross: no marker.
    QTest::mouseClick(select, Qt::LeftButton);
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_FALSE(Window().shpMousePointer.Visible);
}

// The quick panel's focus button puts the focus window up from its settings;
// the mouse moves it by its inside and sizes it by a side, and the focus area
// follows.
TEST_F(ImageGestures, FocusButtonPutsUpTheWindowTheMouseMovesAndSizes) {
    Show();
    auto* focus = Main()->findChild<QPushButton*>("cmdRepeat_38");
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus->isEnabled());
    QTest::mouseClick(focus, Qt::LeftButton);
    ASSERT_EQ(Window().Tools.CheckEdit, -1);
    const image::ImageSettings& s = Window().Settings;
    const float x1 = s.FocusX1, y1 = s.FocusY1, x2 = s.FocusX2, y2 = s.FocusY2;
    ASSERT_LT(x1 + 20, x2);
    const QPoint inside(static_cast<int>((x1 + x2) / 2), static_cast<int>((y1 + y2) / 2));
    QTest::mouseMove(&Window(), inside);
    EXPECT_EQ(Window().cursor().shape(), Qt::SizeAllCursor);
    QTest::mousePress(&Window(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(&Window(), inside + QPoint(10, 5));
    QTest::mouseMove(&Window(), inside + QPoint(20, 10));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, inside + QPoint(20, 10));
    EXPECT_EQ(s.FocusX1, x1 + 20);
    EXPECT_EQ(s.FocusY1, y1 + 10);
    EXPECT_EQ(s.FocusX2, x2 + 20);
    EXPECT_EQ(s.FocusY2, y2 + 10);
    // The right side, 30 px further out.
    const QPoint side(static_cast<int>(x2 + 20), inside.y() + 10);
    QTest::mouseMove(&Window(), side);
    EXPECT_EQ(Window().cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(&Window(), Qt::LeftButton, {}, side);
    QTest::mouseMove(&Window(), side + QPoint(15, 7));
    QTest::mouseMove(&Window(), side + QPoint(30, -4));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, side + QPoint(30, -4));
    EXPECT_EQ(s.FocusX1, x1 + 20);
    EXPECT_EQ(s.FocusX2, x2 + 50);
    EXPECT_EQ(s.FocusY2, y2 + 10);
    // A tool command ends the editing.
    QTest::mouseClick(Main()->findChild<QPushButton*>("cmdRepeat_22"), Qt::LeftButton);
    EXPECT_EQ(Window().Tools.CheckEdit, 0);
}
