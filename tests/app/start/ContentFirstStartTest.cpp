// The start puts the counter's digits and the 3-D view on the screen before
// it makes the simulated machine's window; that window, asked for before its
// turn, is made there and then, once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QScreen>
#include <QTest>
#include <string>
#include <vector>

#include "AppReach.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "app/Application.h"
#include "app/ProgramStart.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"

namespace {

QRect Screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
}

void ShippedFiles() {
    std::vector<std::string> errors;
    shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
    shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(shell::EnsureMessageCatalogue());
}

int Docks(QWidget& main) {
    return static_cast<int>(main.findChildren<QDockWidget*>("SimulatorDock").size());
}

// Notes whether the simulated machine's window was there when the counter's
// digits and the 3-D view had both been painted once.
class ContentPaintWatch : public QObject {
public:
    app::Application* application = nullptr;
    int counterPaints = 0, viewPaints = 0;
    int docksThen = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !application || !application->MainWindow())
            return false;
        QWidget* main = application->MainWindow();
        const counters::frmCounter* counter = application->CounterWindow();
        const QWidget* canvas = application->Parts().w.canvas;
        const QWidget* view = canvas ? canvas->findChild<QWidget*>("Dx7IMCtrl1") : nullptr;
        const bool isCounter = counter && watched == counter->DispX_Axis;
        const bool isView = view && watched == view;
        if (!isCounter && !isView) return false;
        (isCounter ? counterPaints : viewPaints)++;
        // The moment both have been painted once.
        if (counterPaints > 0 && viewPaints > 0 && docksThen == -1) docksThen = Docks(*main);
        return false;
    }
};

} // namespace

TEST(ContentFirstStart, TheSimulatorWindowFollowsTheFirstPaintOfTheDigitsAndTheView) {
    TempHome home;
    ShippedFiles();
    platform::RecordingPrompt ui;
    app::Application application(ui);
    ContentPaintWatch watch;
    watch.application = &application;
    QCoreApplication::instance()->installEventFilter(&watch);
    bool loaded = false;
    int docksAtLoaded = -1;
    shell::MDIFormType& main = app::ShowFrameFirst(application, Screen(), [&] {
        loaded = true;
        docksAtLoaded = Docks(*application.MainWindow());
    });
    // However long a busy machine takes: a start that never ends is ended by
    // the test runner's own limit.
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::instance()->removeEventFilter(&watch);
    EXPECT_GT(watch.counterPaints, 0);
    EXPECT_GT(watch.viewPaints, 0);
    // Both painted before the simulated machine's window was made ...
    EXPECT_EQ(watch.docksThen, 0);
    // ... which stands, shown, before the start's last step.
    EXPECT_EQ(docksAtLoaded, 1);
    auto* dock = main.findChild<QDockWidget*>("SimulatorDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isAncestorOf(SimulatorWindowOf(application)));
}

TEST(ContentFirstStart, ADeferredSimulatorWindowShownEarlyIsMadeThenAndOnce) {
    TempHome home;
    ShippedFiles();
    platform::RecordingPrompt ui;
    app::Application application(ui);
    shell::MDIFormType& main = StartMainWindow(application);
    main.setGeometry(Screen());
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_EQ(SimulatorWindowOf(application), nullptr) << "made without being asked for";

    application.DeferSimulatorWindow();
    EXPECT_EQ(Docks(main), 0);
    application.ShowSimulatorWindow();
    counters::frmSimulator* asked = SimulatorWindowOf(application);
    ASSERT_NE(asked, nullptr);
    auto* dock = main.findChild<QDockWidget*>("SimulatorDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isAncestorOf(asked));
    EXPECT_TRUE(dock->isVisible());

    // The deferred step, when it comes, makes no second one, and a window the
    // operator closed meanwhile stays closed.
    dock->close();
    application.MakeDeferredWindows();
    EXPECT_EQ(Docks(main), 1);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(SimulatorWindowOf(application), asked);
}
