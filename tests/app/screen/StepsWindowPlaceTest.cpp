// The taught-steps window on a 1600x1000 screen, the main window maximised
// with the simulator's strip docked below its frame: opened from the status
// bar's run cell, its row of buttons lies on the screen and in the part of
// the frame the strip leaves free, where the pointer reaches each button.
// It keeps its column beside the measuring window and its size, and moves
// up only by what the frame lacks; shown again after Hide, it is in view
// again.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <string>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "measuring/frmVEMM.h"
#include "partprogram/frmVELNDATA.h"
#include "shell/MDIFormType.h"

namespace {

struct StepsWindowPlace : ProgramFixture {
    QRect screen, strip, frame;
    void BeforeStart() override { CopyShippedSettings(); }
    void SetUp() override {
        ProgramFixture::SetUp();
        QScreen* s = QGuiApplication::primaryScreen();
        ASSERT_NE(s, nullptr);
        screen = s->availableGeometry();
        if (screen.width() < 1600 || screen.height() < 1000)
            GTEST_SKIP() << "screen " << RectText(screen) << " smaller than 1600x1000";
        // As the program starts: maximised on the screen, then the strip.
        Main()->setGeometry(screen);
        Main()->showMaximized();
        application->ShowSimulatorWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main()));
        QCoreApplication::processEvents();
        auto* dock = Main()->findChild<QDockWidget*>("SimulatorDock");
        ASSERT_TRUE(dock && dock->isVisible());
        strip = GlobalRect(dock);
        frame = GlobalRect(Main()->MdiArea()->viewport());
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    QMdiSubWindow* Frame(QWidget* w) {
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    }
    partprogram::frmVELNDATA* OpenFromRunCell() {
        auto* cell = Main()->findChild<QLabel*>("RUN");
        EXPECT_NE(cell, nullptr);
        if (!cell) return nullptr;
        UserClick(cell);
        QCoreApplication::processEvents();
        return Main()->findChild<partprogram::frmVELNDATA*>("frmVELNDATA");
    }
    // Each button of the row on the screen, in the free part of the frame,
    // off the strip, and the one the pointer reaches there.
    void ExpectButtonsInReach(partprogram::frmVELNDATA& steps) {
        ASSERT_TRUE(steps.isVisibleTo(Main()));
        for (QPushButton* b : {steps.Command3D5, steps.Command3D4, steps.Command3D3,
                               steps.Command3D2, steps.Command3D1}) {
            SCOPED_TRACE(b->objectName().toStdString());
            const QRect at = GlobalRect(b);
            EXPECT_TRUE(screen.contains(at))
                << RectText(at) << " off the screen " << RectText(screen);
            EXPECT_TRUE(frame.contains(at))
                << RectText(at) << " outside the frame " << RectText(frame);
            EXPECT_FALSE(at.intersects(strip))
                << RectText(at) << " under the strip " << RectText(strip);
            QWidget* hit = WidgetUnderPointer(b, b->rect().center());
            EXPECT_TRUE(hit == b || b->isAncestorOf(hit))
                << "covered by " << hit->metaObject()->className() << " "
                << hit->objectName().toStdString();
        }
    }
};

} // namespace

TEST_F(StepsWindowPlace, ButtonsInReachAboveTheStripInItsColumn) {
    partprogram::frmVELNDATA* steps = OpenFromRunCell();
    ASSERT_NE(steps, nullptr) << "the run cell shows no taught steps";
    ExpectButtonsInReach(*steps);
    QMdiSubWindow* own = Frame(steps);
    QMdiSubWindow* vemm = Frame(MeasuringWindowOf(*application));
    ASSERT_TRUE(own && vemm);
    // Beside the measuring window, its size kept: the frame at this screen
    // holds it whole, so it moves up rather than shrinks.
    EXPECT_EQ(own->geometry().left(), vemm->geometry().right() + 1);
    EXPECT_EQ(own->geometry().size(), QSize(320, 360));

    // Hide from its own button, then shown again from the run cell.
    UserClick(steps->Command3D1);
    ASSERT_FALSE(steps->isVisibleTo(Main()));
    ASSERT_EQ(OpenFromRunCell(), steps);
    ExpectButtonsInReach(*steps);
}
