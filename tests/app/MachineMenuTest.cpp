// The machine menu on the shipped settings (the scales of interface "B", no
// motorised stage): it opens with the motion items greyed, never empty.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "ProgramFixture.h"
#include "shell/MDIFormType.h"

TEST_F(ProgramFixture, MachineMenuWithoutAMotorisedStageShowsTheMotionItemsGreyed) {
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_EQ(application->Counters().State().LinearCard, "B");
    QMenu* machine = main->MenuItem("mnuMachine")->menu();
    ASSERT_NE(machine, nullptr);
    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {},
                      main->menuBar()->actionGeometry(machine->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine->isVisible(); }, 2000));
    int shown = 0;
    for (QAction* a : machine->actions())
        shown += a->isVisible() && !a->isSeparator();
    EXPECT_GE(shown, 1);
    QAction* ocard = main->MenuItem("mnuOcard2");
    EXPECT_TRUE(ocard->isVisible());
    EXPECT_FALSE(ocard->isEnabled());
    EXPECT_EQ(ocard->text().toStdString(), shell::GetMsgText(968));
    EXPECT_FALSE(ocard->toolTip().isEmpty());
    machine->close();
}
