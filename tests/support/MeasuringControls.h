#pragma once
// The measuring window's controls as the operator finds them: by the name
// each control carries on the screen, never through the window's members.
// Null when the window has no such control; Click and the asserts of the
// callers say so.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTextEdit>
#include <QWidget>

// A button by its object name: "cmdPointInput", "cmdRecall", "cmdCancel",
// "cmdMemo", "cmd3dCal", "cmdQuit", "Command3D4" (delete last point),
// "Command3D13" (print the result log), ...
inline QPushButton* VemmButton(const QWidget* vemm, const char* name) {
    return vemm ? vemm->findChild<QPushButton*>(name) : nullptr;
}

// A panel by its object name: "pnlPointCount", "pnlNonLimitPointCount",
// "lblPointCount", "Unit", ...
inline QLabel* VemmPanel(const QWidget* vemm, const char* name) {
    return vemm ? vemm->findChild<QLabel*>(name) : nullptr;
}

// Function picture n (1..10) of the row above the counts.
inline QPushButton* VemmPicture(const QWidget* vemm, int n) {
    return vemm ? vemm->findChild<QPushButton*>(QStringLiteral("Picture%1").arg(n)) : nullptr;
}

// The result log (Text1) and the command entry below it (Text2).
inline QTextEdit* VemmLog(const QWidget* vemm) {
    return vemm ? vemm->findChild<QTextEdit*>("Text1") : nullptr;
}
inline QLineEdit* VemmEntry(const QWidget* vemm) {
    return vemm ? vemm->findChild<QLineEdit*>("Text2") : nullptr;
}
