// The program's start shows the frame first and makes the child windows
// after its first paint; it must end exactly where the one-step load (the
// frame loaded whole, then shown) ends: the same windows in the same places
// and sizes, the same menus, keys, panels and boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <map>
#include <string>
#include <vector>

#include "AppReach.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "app/AfterFirstPaint.h"
#include "app/Application.h"
#include "app/ProgramStart.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"

namespace {

// What the started main window shows: its child windows' frames, every
// named menu item and toolbar key (caption, shown, enabled), the status
// bar's texts and the boxes the start put up.
struct Started {
    std::map<std::string, QRect> windows;
    std::map<std::string, std::string> actions;
    std::vector<std::string> panels;
    std::vector<std::string> boxes;
};

std::string Flags(const QAction* a) {
    return std::string(a->isVisible() ? "shown" : "hidden") + (a->isEnabled() ? "" : " greyed");
}

Started Look(app::Application& a, const platform::RecordingPrompt& ui) {
    Started s;
    shell::MDIFormType* main = a.MainWindow();
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) {
        EXPECT_TRUE(sub->isVisible()) << sub->widget()->objectName().toStdString();
        s.windows[sub->widget()->objectName().toStdString()] = sub->geometry();
    }
    for (QAction* action : main->findChildren<QAction*>())
        if (!action->objectName().isEmpty())
            s.actions[action->objectName().toStdString()] =
                action->text().toStdString() + " " + Flags(action);
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        for (QAction* key : bar->actions())
            s.actions["key " + key->text().toStdString() + " " + key->toolTip().toStdString()] =
                Flags(key);
    for (QLabel* panel : main->statusBar()->findChildren<QLabel*>())
        s.panels.push_back(panel->text().toStdString());
    for (const auto& box : ui.shown)
        s.boxes.push_back(box.text);
    return s;
}

// Notes the welcome window's show: how far the start had come by then.
class WelcomeWatch : public QObject {
public:
    shell::MDIFormType* main = nullptr;
    int shown = 0;
    int childWindowsThen = -1;
    bool menuItemsThen = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "frmWelcome" && main) {
            ++shown;
            childWindowsThen = static_cast<int>(main->MdiArea()->subWindowList().size());
            menuItemsThen = main->MenuItem("OVER") != nullptr;
        }
        return false;
    }
};

bool WelcomeOnScreen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmWelcome" && w->isVisible()) return true;
    return false;
}

// The frame as the program starts it: maximised on the screen.
QRect Screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
}

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Starts the program in a fresh home with the shipped files and settings,
// in one step (the frame loaded whole, then shown) or frame first, and looks
// at the main window once everything is in place.
Started Start(bool frameFirst) {
    TempHome home;
    std::vector<std::string> errors;
    shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
    shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(shell::EnsureMessageCatalogue());
    platform::RecordingPrompt ui;
    app::Application application(ui);
    if (!frameFirst) {
        shell::MDIFormType& main = StartMainWindow(application);
        main.setGeometry(Screen());
        main.showMaximized();
        application.ShowSimulatorWindow();
    } else {
        bool loaded = false;
        WelcomeWatch welcome;
        QCoreApplication::instance()->installEventFilter(&welcome);
        shell::MDIFormType& main =
            app::ShowFrameFirst(application, Screen(), [&loaded] { loaded = true; });
        welcome.main = &main;
        // The frame is on the screen before any child window is made, with
        // the menu bar's titles but not yet the menus' items, and without
        // the welcome window, which comes after its first paint.
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
        const QAction* file = main.MenuItem("mnuFile");
        EXPECT_TRUE(file && file->isVisible());
        EXPECT_EQ(main.MenuItem("OVER"), nullptr);
        EXPECT_FALSE(WelcomeOnScreen());
        const QDeadlineTimer deadline(20000);
        while (!loaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::instance()->removeEventFilter(&welcome);
        EXPECT_TRUE(loaded) << "the child windows were not made after the first paint";
        // The welcome window stood over the frame before its menus' items
        // and child windows were made, and is gone at the end.
        EXPECT_EQ(welcome.shown, 1);
        EXPECT_EQ(welcome.childWindowsThen, 0);
        EXPECT_FALSE(welcome.menuItemsThen);
        EXPECT_FALSE(WelcomeOnScreen());
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(application.MainWindow()));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return Look(application, ui);
}

} // namespace

TEST(FrameFirstStart, EndsWithTheWindowsMenusAndBoxesOfTheOneStepStart) {
    // On a screen smaller than the windows' layout the frame squeezes them
    // as it settles; the comparison runs on a screen of a common size (an X
    // server of its own, see the test list).
    if (Screen().width() < 1600 || Screen().height() < 1000)
        GTEST_SKIP() << "screen " << Text(Screen()) << " smaller than 1600x1000";
    const Started once = Start(false);
    const Started split = Start(true);

    // The windows the operator saw: the 3-D view in the right-hand column
    // above the counter window, clear of the measuring window and the quick
    // panel beside the image window.
    ASSERT_EQ(once.windows.size(), 6u);
    const QRect view = once.windows.at("Dx7Canvas");
    const QRect counter = once.windows.at("frmCounter");
    EXPECT_EQ(view.left(), counter.left());
    EXPECT_LT(view.bottom(), counter.top());
    for (const char* beside : {"frmVEMM", "frmVEQUICK", "frmIMAGE"})
        EXPECT_FALSE(view.intersects(once.windows.at(beside))) << beside;

    for (const auto& [name, at] : once.windows) {
        const auto it = split.windows.find(name);
        ASSERT_NE(it, split.windows.end()) << name;
        EXPECT_EQ(Text(it->second), Text(at)) << name;
    }
    EXPECT_EQ(split.windows.size(), once.windows.size());
    EXPECT_EQ(split.panels, once.panels);
    EXPECT_EQ(split.boxes, once.boxes);
    ASSERT_FALSE(once.actions.empty());
    for (const auto& [name, state] : once.actions) {
        const auto it = split.actions.find(name);
        ASSERT_NE(it, split.actions.end()) << name;
        EXPECT_EQ(it->second, state) << name;
    }
    EXPECT_EQ(split.actions.size(), once.actions.size());
}

TEST(FrameFirstStart, WorkAfterTheFirstPaintWaitsForItAndIsDroppedWithTheWindow) {
    // Not before the paint: a window never shown runs nothing.
    QWidget hidden;
    bool ranHidden = false;
    app::AfterFirstPaint(hidden, [&ranHidden] { ranHidden = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranHidden);

    // Gone before its paint: nothing runs.
    auto* window = new QWidget;
    bool ran = false;
    app::AfterFirstPaint(*window, [&ran] { ran = true; });
    window->show();
    delete window;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);

    // Painted: runs once.
    QWidget shown;
    int runs = 0;
    app::AfterFirstPaint(shown, [&runs] { ++runs; });
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QDeadlineTimer deadline(5000);
    while (runs == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    shown.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}
