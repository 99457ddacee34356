// Where the windows of the operator's road open, and that none is lost: on
// the shipped settings at common screen sizes the approach wait window, the
// spreadsheet window and the output-item panel lie on the screen, clear of
// the simulator's strip and of the measuring window; each child window that
// can be closed comes back from its menu, and the others have no close box;
// the menus hold no empty entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <string>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "SpreadsheetBookReach.h"
#include "WindowHand.h"
#include "dialogs/frmVEMEASU.h"
#include "measuring/frmVEMM.h"
#include "platform/spreadsheet/SheetWindow.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct ShippedProgram : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    void PressKey(const std::string& key) {
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(Main()->ToolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        Click(button);
    }
    QMdiSubWindow* Frame(QWidget* w) {
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    }
};

struct WindowPlaces : ShippedProgram, ::testing::WithParamInterface<QSize> {
    // The screen is the main window's full extent, as the program opens.
    QRect screen;
    QRect strip;
    void SetUp() override {
        ShippedProgram::SetUp();
        Main()->setGeometry(QRect(QPoint(0, 0), GetParam()));
        ShowFrame();
        application->ShowSimulatorWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main()));
        QCoreApplication::processEvents();
        screen = Main()->frameGeometry();
        auto* dock = Main()->findChild<QDockWidget*>("SimulatorDock");
        ASSERT_NE(dock, nullptr);
        strip = GlobalRect(dock);
    }
    // On the screen and off the strip the next step's touches are made on.
    void ExpectInView(QWidget* w, const char* what) {
        ASSERT_NE(w, nullptr) << what;
        ASSERT_TRUE(w->isVisible()) << what;
        const QRect at = w->frameGeometry();
        EXPECT_TRUE(screen.contains(at)) << what << " at " << RectText(at);
        EXPECT_FALSE(at.intersects(strip))
            << what << " at " << RectText(at) << " over the strip at " << RectText(strip);
    }
};

} // namespace

TEST_P(WindowPlaces, RoadWindowsOpenOnTheScreenClearOfTheStrip) {
    // The spreadsheet link from its key: the sheet opens over the result
    // document, whose results it repeats.
    PressKey("Excel");
    ASSERT_NE(SpreadsheetBookReach::Window(*application->Parts().book), nullptr);
    ExpectInView(SpreadsheetBookReach::Window(*application->Parts().book),
                 "the spreadsheet window");
    QWidget* vemm = Frame(MeasuringWindowOf(*application));
    ASSERT_NE(vemm, nullptr);
    const QRect sheet = SpreadsheetBookReach::Window(*application->Parts().book)->frameGeometry();
    EXPECT_FALSE(sheet.intersects(GlobalRect(vemm)))
        << "the spreadsheet window at " << RectText(sheet) << " over the measuring window at "
        << RectText(GlobalRect(vemm));

    // A circle probed in bore 1 from the element menu; the wait window opens
    // after the last touch.
    SimulatorHand hand(*SimulatorHand::Find(), Machine());
    MeasuringWindowOf(*application)->SetPolling(true);
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    // The output-item panel opens with the command from the menu, beside the
    // measuring window, whose counts the touches that follow change.
    QCoreApplication::processEvents();
    QWidget* panel = MeasuPanelOf(*application);
    ExpectInView(panel, "the output-item panel");
    if (panel) {
        EXPECT_FALSE(panel->frameGeometry().intersects(GlobalRect(vemm)))
            << "the output-item panel at " << RectText(panel->frameGeometry())
            << " over the measuring window at " << RectText(GlobalRect(vemm));
    }
    const Vec3 bore{100, 80, -5};
    const char* towards[] = {"+X", "+Y", "-X", "-Y"};
    auto left = [&] {
        return VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text().toInt();
    };
    const int points = left();
    ASSERT_GE(points, 3);
    bool seen = false;
    OperatorSteps steps;
    for (int i = 0; i < points && i < 4; ++i)
        steps.Then(
            "touch " + std::to_string(i + 1), [&, i] { return left() == points - i; },
            [&, i] { hand.TouchFrom(bore, towards[i]); });
    steps.Then(
        "the wait window", [] { return Shown("frmVEDUMMY") != nullptr; },
        [&] {
            seen = true;
            QWidget* wait = Shown("frmVEDUMMY");
            ExpectInView(wait, "the approach wait window");
            EXPECT_FALSE(wait->frameGeometry().intersects(GlobalRect(vemm)))
                << "the wait window at " << RectText(wait->frameGeometry())
                << " over the measuring window at " << RectText(GlobalRect(vemm));
            hand.SetPosition(bore);
        });
    ASSERT_TRUE(steps.Run([&] { return seen && !Shown("frmVEDUMMY"); }))
        << "waiting for " << steps.Waiting();
}

// The result display window from the window menu opens on the screen clear
// of every key of the measuring window; it leaves the keyboard where it
// was, so that a number typed for the recall window goes there; its close
// box hides it, and the menu shows it again.
TEST_P(WindowPlaces, ResultDisplayWindowLeavesTheMeasuringKeysFree) {
    QWidget* vemm = MeasuringWindowOf(*application);
    ASSERT_NE(vemm, nullptr);
    Main()->activateWindow();
    QCoreApplication::processEvents();
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuResultShow"));
    QCoreApplication::processEvents();
    QWidget* result = Shown("frmRESULT");
    ASSERT_NE(result, nullptr);
    ExpectInView(result, "the result display window");
    const QRect at = result->frameGeometry();
    int keys = 0;
    for (QPushButton* key : vemm->findChildren<QPushButton*>()) {
        if (!key->isVisible()) continue;
        ++keys;
        EXPECT_FALSE(at.intersects(GlobalRect(key)))
            << "the result display window at " << RectText(at) << " over "
            << key->objectName().toStdString() << " at " << RectText(GlobalRect(key));
    }
    EXPECT_GT(keys, 10);
    auto* text = result->findChild<QTextEdit*>("Text1");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(QApplication::activeWindow(), result);
    Click(VemmButton(vemm, "cmdRecall"));
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && result->isAncestorOf(focus)) << "the keyboard went to the result window";
    if (focus) QTest::keyClicks(focus, "12");
    EXPECT_TRUE(text->toPlainText().isEmpty()) << text->toPlainText().toStdString();
    if (QWidget* recall = Shown("frmVERECALL")) recall->hide();

    EXPECT_TRUE(result->close());
    EXPECT_FALSE(result->isVisible());
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuResultShow"));
    EXPECT_EQ(Shown("frmRESULT"), result);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowPlaces,
                         ::testing::Values(QSize(1600, 1000), QSize(1280, 1024), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

TEST_F(ShippedProgram, ClosedWindowsComeBackFromTheirMenus) {
    ShowFrame();
    // The 3-D view, closed by its close box, comes back with any item of the
    // drawing menu. (The result document and the simulator's strip come back
    // from the window menu.)
    auto view = [&] { return Frame(Main()->findChild<QWidget*>("Dx7Canvas")); };
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(view()->isVisible());
    ASSERT_TRUE(view()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuZoomAll"));
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());

    // No command brings these back: they have no close box, and the close
    // key of a child window leaves them open.
    for (QWidget* inner : {static_cast<QWidget*>(ImageWindowOf(*application)),
                           static_cast<QWidget*>(MeasuringWindowOf(*application)),
                           static_cast<QWidget*>(application->CounterWindow()),
                           Main()->findChild<QWidget*>("frmVEQUICK")}) {
        QMdiSubWindow* sub = Frame(inner);
        ASSERT_NE(sub, nullptr);
        SCOPED_TRACE(inner->objectName().toStdString());
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowSystemMenuHint);
        sub->showNormal();
        Main()->MdiArea()->setActiveSubWindow(sub);
        QTest::keyClick(sub, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(sub->isVisible());
    }
}

TEST_F(ShippedProgram, MenusHoldWhatTheyShow) {
    ShowFrame();
    // Without a result command of its own, the result menu stays out of the
    // menu bar; every menu that shows has an item to choose.
    EXPECT_FALSE(Main()->MenuItem("mnuResult")->isVisible());
    for (QAction* top : Main()->menuBar()->actions()) {
        if (!top->isVisible() || !top->menu()) continue;
        bool item = false;
        for (QAction* a : top->menu()->actions())
            item = item || (a->isVisible() && !a->isSeparator());
        EXPECT_TRUE(item) << top->text().toStdString();
    }
    // The reference-mark search sits in the machine menu; on the hand-moved
    // stage it is not offered.
    QAction* search = Main()->MenuItem("mnuFIX");
    QMenu* machine = Main()->MenuItem("mnuMachine")->menu();
    ASSERT_TRUE(machine->actions().contains(search));
    emit machine->aboutToShow();
    EXPECT_FALSE(search->isVisible());
    // The conversion of a hole list into a program belongs to the system menu.
    EXPECT_TRUE(Main()
                    ->MenuItem("mnuSystem")
                    ->menu()
                    ->actions()
                    .contains(Main()->MenuItem("mnuTransferToRef")));
}
