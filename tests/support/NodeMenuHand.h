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

#include "app/Application.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"

inline void ChooseNodeItem(app::Application& a, const char* name) {
    resultdoc::frmEdit* edit = a.ResultDocument();
    ASSERT_NE(edit, nullptr);
    QWidget* outline = edit->tvOutLine->viewport();
    QTest::mouseClick(outline, Qt::RightButton, {}, QPoint(10, 10));
    // A right click on a tree sends its context menu request on the press.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              outline->mapToGlobal(QPoint(10, 10)));
    if (!a.MainWindow()->NodeMenu()->isVisible()) QApplication::sendEvent(outline, &request);
    QMenu* menu = a.MainWindow()->NodeMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction* item = a.MainWindow()->MenuItem(name);
    ASSERT_TRUE(item && item->isEnabled()) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}
