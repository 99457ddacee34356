// A part program opened as an operator opens it from the measuring window's
// run button: its name typed into the open window and Open pressed.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "OperatorSteps.h"
#include "WindowHand.h"

// Fails the test when the open window never shows or never closes.
inline void OpenFromRunButton(QWidget* measuringWindow, const QString& name) {
    OperatorSteps open;
    open.Then(
        "the open window", [] { return Shown("frmVEREPEAT") != nullptr; },
        [name] {
            QWidget* w = Shown("frmVEREPEAT");
            Type(w->findChild<QLineEdit*>("Text1"), name);
            Click(w->findChild<QPushButton*>("Command1"));
        });
    QTimer::singleShot(0, [measuringWindow] {
        QTest::mouseClick(measuringWindow->findChild<QPushButton*>("Command3D8"), Qt::LeftButton);
    });
    ASSERT_TRUE(open.Run([] { return !Shown("frmVEREPEAT"); })) << open.Waiting();
}
