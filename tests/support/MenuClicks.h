#pragma once
// Menu items chosen as a person does: the menus opened from the menu bar and
// the item clicked, with the mouse. The window has to be shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <vector>

// The menu bar's path to an item: the menus that hold it, outermost first.
inline bool MenuPath(const QList<QAction*>& actions, QAction* item, std::vector<QMenu*>& path) {
    for (QAction* a : actions) {
        if (a == item) return true;
        if (QMenu* m = a->menu()) {
            path.push_back(m);
            if (MenuPath(m->actions(), item, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// Opens the menus from the menu bar and clicks the item, with the mouse.
inline void ChooseMenuItem(QMainWindow& main, QAction* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QMenuBar* bar = main.menuBar();
    std::vector<QMenu*> path;
    ASSERT_TRUE(MenuPath(bar->actions(), item, path)) << "not in the menu bar's menus";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(path[0]->menuAction()).center());
    for (size_t i = 0; i < path.size(); ++i) {
        QMenu* m = path[i];
        // A loaded machine can take seconds to show a popup; the wait ends as
        // soon as it is up.
        ASSERT_TRUE(QTest::qWaitFor([m] { return m->isVisible(); }, 60000))
            << m->title().toStdString();
        QAction* next = i + 1 < path.size() ? path[i + 1]->menuAction() : item;
        ASSERT_TRUE(next->isEnabled()) << next->text().toStdString();
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(next).center());
    }
}
