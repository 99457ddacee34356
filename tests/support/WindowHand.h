// What an operator's hand does to the program's windows in the program tests:
// find a shown window by name, click an enabled control, type into a box.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

// The visible top-level window of that object name, or null.
// A widget's place and size on the screen, and the same as text for a
// failure message ("x,y wxh").
inline QRect GlobalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}
inline std::string RectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

inline QWidget* Shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// The visible top-level window of that class, or null.
template <class Window> Window* ShownOf() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Window*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Waits until a running timer of the program has ticked `n` more times.
// "Nothing changes while the program goes on" is checked over ticks of the
// loop that would change it: a fixed wait on a loaded machine can pass with
// no tick at all and then proves nothing.
inline ::testing::AssertionResult WaitForTicks(QTimer* timer, int n = 3) {
    if (!timer) return ::testing::AssertionFailure() << "no timer";
    if (!timer->isActive())
        return ::testing::AssertionFailure() << timer->objectName().toStdString() << " is stopped";
    QSignalSpy ticks(timer, &QTimer::timeout);
    if (QTest::qWaitFor([&] { return ticks.count() >= n; }, 120000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ticks.count() << " of " << n << " ticks came";
}

// A left click on a control that must be there and enabled.
inline void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}

// Replaces a box's text as typed keys.
inline void Type(QLineEdit* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Answers the next modal window named `form` once it is up and on the
// screen with its controls laid out; `answer` works its controls. Runs
// inside the window's own event loop.
inline void WhenModal(const char* form, std::function<void(QWidget&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, form, answer] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != form || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        answer(*w);
    });
    timer->start();
}
