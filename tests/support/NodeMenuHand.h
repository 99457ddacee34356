#pragma once
// The result outline's node menu, popped up by a right click on the outline
// and its item clicked, as the operator does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "AppReach.h"
#include "app/Application.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"

// The node menu as the screen holds it, by its name.
inline QMenu* NodeMenuOf(app::Application& a) {
    return a.MainWindow()->findChild<QMenu*>("mnuNode");
}

inline void ChooseNodeItem(app::Application& a, const char* name) {
    resultdoc::frmEdit* edit = ResultDocumentOf(a);
    ASSERT_NE(edit, nullptr);
    QWidget* outline = edit->tvOutLine->viewport();
    QTest::mouseClick(outline, Qt::RightButton, {}, QPoint(10, 10));
    // A right click on a tree sends its context menu request on the press.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              outline->mapToGlobal(QPoint(10, 10)));
    QMenu* menu = NodeMenuOf(a);
    ASSERT_NE(menu, nullptr);
    if (!menu->isVisible()) QApplication::sendEvent(outline, &request);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction* item = a.MainWindow()->MenuItem(name);
    ASSERT_TRUE(item && item->isEnabled()) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}
