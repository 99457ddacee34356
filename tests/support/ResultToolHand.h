#pragma once
// A toolbar button of the result window clicked with the mouse, as an
// operator does; the button must be there and enabled.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QToolBar>

#include "resultdoc/frmEdit.h"

inline void ClickResultTool(resultdoc::frmEdit& edit, const char* key) {
    QAction* action = edit.Toolbar1->findChild<QAction*>(key);
    ASSERT_NE(action, nullptr) << key;
    QWidget* button = edit.Toolbar1->widgetForAction(action);
    ASSERT_TRUE(button && button->isEnabled()) << key;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}
