#pragma once
// Clicks where the operator's pointer lands. The window system hands a press
// to the topmost visible widget under the pointer, not to the control the
// test has in mind: a control covered by a sibling never gets it. These
// helpers find that widget in the top-level window, move the pointer there
// first (hover handlers run as they do by hand) and click it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

// The widget a press at `local` of `target` reaches, and its point there.
inline QWidget* WidgetUnderPointer(QWidget* target, QPoint local, QPoint* at = nullptr) {
    QWidget* top = target->window();
    const QPoint p = target->mapTo(top, local);
    QWidget* hit = top->childAt(p);
    if (!hit) hit = top;
    if (at) *at = hit->mapFrom(top, p);
    return hit;
}

// Moves the pointer onto `target` at `local` (its middle when null) and
// clicks there; a failure when something else lies on top of the point.
inline void UserClick(QWidget* target, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(target, nullptr);
    if (local.isNull()) local = target->rect().center();
    QPoint at;
    QWidget* hit = WidgetUnderPointer(target, local, &at);
    ASSERT_TRUE(hit == target || target->isAncestorOf(hit))
        << target->objectName().toStdString() << " is covered at (" << local.x() << ", "
        << local.y() << ") by " << hit->metaObject()->className() << " "
        << hit->objectName().toStdString();
    QTest::mouseMove(hit, at);
    QTest::mouseClick(hit, button, {}, at);
}

// The quick panel's button `index` of the main window `main`, clicked where
// the pointer lands; it must be there and enabled.
inline void UserClickQuickButton(QWidget* main, int index) {
    auto* b = main->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(index));
    ASSERT_NE(b, nullptr) << index;
    ASSERT_TRUE(b->isEnabled()) << index;
    // A button on a tab that is not open: the operator opens its tab first.
    for (QWidget* w = b->parentWidget(); w; w = w->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(w);
        if (!tabs) continue;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            if (i == tabs->currentIndex() || !(page == b || page->isAncestorOf(b))) continue;
            QTabBar* bar = tabs->tabBar();
            ASSERT_TRUE(bar->isTabVisible(i)) << "the tab of button " << index << " is hidden";
            UserClick(bar, bar->tabRect(i).center());
            ASSERT_EQ(tabs->currentIndex(), i) << "the tab of button " << index << " did not open";
        }
        break;
    }
    UserClick(b);
}

// The pointer moved onto `target` at `local`, no button held.
inline void UserHover(QWidget* target, QPoint local) {
    ASSERT_NE(target, nullptr);
    QPoint at;
    QWidget* hit = WidgetUnderPointer(target, local, &at);
    ASSERT_TRUE(hit == target || target->isAncestorOf(hit))
        << target->objectName().toStdString() << " is covered by " << hit->metaObject()->className()
        << " " << hit->objectName().toStdString();
    QTest::mouseMove(hit, at);
}
