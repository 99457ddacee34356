// The machine menu by counter interface: without a motorised stage its
// motion items stay out of sight, and the menu too when nothing is left in
// it; with the serial motion box its motion menu shows, enabled.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "AppReach.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "measuring/frmVEMM.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

TEST_F(ProgramFixture, MachineMenuWithoutAMotorisedStageStaysOutOfTheBar) {
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_EQ(AppReach::Counters(*application).State().LinearCard, "B");
    EXPECT_FALSE(main->MenuItem("mnuOcard2")->isVisible());
    EXPECT_FALSE(main->MenuItem("mnuFIX")->isVisible());
    // Only the machine settings and the velocity plot may be left to show it.
    EXPECT_EQ(main->MenuItem("mnuMachine")->isVisible(),
              main->MenuItem("mnuMachineSetting")->isVisible() ||
                  main->MenuItem("mnuVelocityPlot")->isVisible());
}

namespace {
struct MotionBoxMenu : ProgramFixture {
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", "O", "Tav25D.INI");
    }
};
} // namespace

TEST_F(MotionBoxMenu, ShowsTheMotionMenuEnabledAndNoReferenceMarkSearch) {
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QMenu* machine = main->MenuItem("mnuMachine")->menu();
    ASSERT_TRUE(machine->menuAction()->isVisible());
    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {},
                      main->menuBar()->actionGeometry(machine->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine->isVisible(); }, 60000));
    QAction* ocard = main->MenuItem("mnuOcard2");
    EXPECT_TRUE(ocard->isVisible());
    EXPECT_TRUE(ocard->isEnabled());
    EXPECT_EQ(ocard->text().toStdString(), shell::GetMsgText(968));
    // The reference-mark search needs the motion controller (GalilDMC 1).
    EXPECT_FALSE(main->MenuItem("mnuFIX")->isVisible());
    machine->close();
}

// The velocity plot opens from the menu and reads the stage while the
// counters go on: opening or resizing it leaves the polling running.
TEST_F(ProgramFixture, VelocityPlotLeavesTheCountersPolling) {
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QAction* item = main->MenuItem("mnuVelocityPlot");
    ASSERT_TRUE(item->isVisible());
    // The fixture ticks by hand; here the window polls as in the program.
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    vemm->SetPolling(true);
    ChooseMenuItem(*main, item);
    QWidget* plot = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmFunctionPlot" && w->isVisible()) plot = w;
            return plot != nullptr;
        },
        60000));
    EXPECT_EQ(plot->windowTitle().toStdString(), "Velocity Graphic Scale");
    plot->resize(plot->width() + 50, plot->height() + 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vemm->PollingOn());
    plot->close();
}
