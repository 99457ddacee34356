// The simulator's strip as a person uses it on the shipped settings: a
// position typed into its boxes and driven to with Move or Set meets the part
// as a touch-trigger probe does (the stage stops at the contact, the touch
// counts and the program takes the point), a move away from the surface in
// contact is free, and the keyboard focus stays on the strip's own controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <string>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "measuring/frmVEMM.h"
#include "shell/MDIFormType.h"

namespace {

struct SimulatorStrip : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;
    void BeforeStart() override { CopyShippedSettings(); }
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
    }
    // The stage stands at `want`.
    void ExpectAt(const Vec3& want, double tolerance) {
        const Vec3 at = Machine().Position();
        EXPECT_NEAR(at.x, want.x, tolerance);
        EXPECT_NEAR(at.y, want.y, tolerance);
        EXPECT_NEAR(at.z, want.z, tolerance);
    }
    // Points the measuring window has taken in the open count.
    int PointsTaken() {
        AppReach::PollOnce(*application);
        return VemmPanel(MeasuringWindowOf(*application), "pnlNonLimitPointCount")->text().toInt();
    }
};

} // namespace

TEST_F(SimulatorStrip, TypedMovesStopAtTheContactAndBackOffFreely) {
    // The automatic mode takes every touch as a point.
    shell::MDIFormType* main = application->MainWindow();
    auto* bar = main->findChild<QToolBar*>("Toolbar1");
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->widgetForAction(main->ToolbarButton("auto")), Qt::LeftButton);
    const double r = Machine().Probe().tipDiameter / 2;
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    struct Case {
        const char* what;
        Vec3 from, to;
        bool set;     // "Set" (at once) rather than "Move" (at the stage's speed)
        Vec3 contact; // the tip's centre where it meets the part
    };
    const Case cases[] = {
        {"Move across into the plate's left face",
         {30, 100, -10},
         {150, 100, -10},
         false,
         {50 - r, 100, -10}},
        {"Move down onto the plate's top", {150, 100, 30}, {150, 100, -10}, false, {150, 100, r}},
        {"Move out to the bore's wall from its middle",
         {bore.cx, bore.cy, -5},
         {bore.cx + 30, bore.cy, -5},
         false,
         {bore.cx + bore.diameter / 2 - r, bore.cy, -5}},
        {"Set across into the plate's front face",
         {150, 20, -10},
         {150, 100, -10},
         true,
         {150, 40 - r, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hand->MoveOver(c.from);
        const uint32_t touches = Machine().TouchCount();
        const int points = PointsTaken();
        if (c.set)
            hand->SetPosition(c.to);
        else
            hand->MoveTo(c.to);
        // Stopped at the contact, the touch counted and taken as a point.
        const Vec3 at = Machine().Position();
        ExpectAt(c.contact, 1e-3);
        EXPECT_TRUE(Machine().ProbeDeflected());
        EXPECT_EQ(Machine().TouchCount(), touches + 1);
        EXPECT_EQ(PointsTaken(), points + 1);
        // Pushed on towards the target, the deflected tip stays and counts nothing.
        hand->MoveTo(c.to);
        ExpectAt(at, 1e-6);
        EXPECT_EQ(Machine().TouchCount(), touches + 1);
        // Back to where it came from: free, no touch.
        hand->MoveTo(c.from);
        ExpectAt(c.from, 1e-6);
        EXPECT_FALSE(Machine().ProbeDeflected());
        EXPECT_EQ(Machine().TouchCount(), touches + 1);
        EXPECT_EQ(PointsTaken(), points + 1);
    }
}

TEST_F(SimulatorStrip, TabGoesRoundTheStripsControlsInView) {
    counters::frmSimulator* strip = SimulatorHand::Find();
    auto* scroll = application->MainWindow()->findChild<QScrollArea*>("SimulatorScroll");
    ASSERT_NE(scroll, nullptr);
    application->MainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(application->MainWindow()));
    hand->SetPosition({150, 100, 30});
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "SetPosition");
    for (Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        for (int i = 0; i < 12; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key);
            focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            SCOPED_TRACE(focus->objectName().toStdString() + " " +
                         focus->metaObject()->className());
            ASSERT_TRUE(strip->isAncestorOf(focus));
            EXPECT_TRUE(focus->isVisible());
            // Whole in the strip's visible part.
            const QRect shown(focus->mapTo(scroll->viewport(), QPoint(0, 0)), focus->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        }
    }
}
