// The child windows as the program first lays them out in a main window of
// a common screen's size, with the simulated machine's strip docked below
// the frame: the program stays as wide as the screen, and no window lies
// over another's title bar or any of its shown controls.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <vector>

#include "ProgramFixture.h"

namespace {

struct FirstLayout : ProgramFixture, ::testing::WithParamInterface<QSize> {};

// What a window offers the hand, in the frame's coordinates: its title bar
// and every shown control that holds no shown control of its own.
struct Spot {
    std::string name;
    QRect at;
};
std::vector<Spot> Controls(QMdiSubWindow* sub, QWidget* frame) {
    std::vector<Spot> spots;
    QWidget* w = sub->widget();
    const std::string window = w->objectName().toStdString();
    const QRect inner(w->mapTo(frame, QPoint(0, 0)), w->size());
    spots.push_back(
        {window + " title bar",
         QRect(sub->geometry().topLeft(), QPoint(sub->geometry().right(), inner.top() - 1))});
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w)) continue;
        bool leaf = true;
        for (QWidget* inside : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (inside->isVisibleTo(w)) leaf = false;
        if (!leaf) continue;
        // Only what shows inside the window's own rectangle.
        const QRect r = QRect(c->mapTo(frame, QPoint(0, 0)), c->size()) & inner;
        if (!r.isEmpty())
            spots.push_back(
                {window + " " + c->metaObject()->className() + " " + c->objectName().toStdString(),
                 r});
    }
    return spots;
}

} // namespace

TEST_P(FirstLayout, NoWindowCoversAnothersControls) {
    shell::MDIFormType* main = application->MainWindow();
    main->setGeometry(QRect(QPoint(0, 0), GetParam()));
    main->show();
    application->ShowSimulatorWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The windows fit the frame once the strip has taken its room.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The strip scrolls sideways rather than widen the program past the
    // screen; windows beyond the frame's right edge scroll into view.
    EXPECT_LE(main->width(), GetParam().width());
    QWidget* frame = main->MdiArea()->viewport();
    const QList<QMdiSubWindow*> stack = main->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_GE(stack.size(), 5);
    int checked = 0;
    for (qsizetype below = 0; below < stack.size(); ++below) {
        if (!stack[below]->isVisible()) continue;
        // Above the frame's bottom edge, not under its scroll bar, and tall
        // enough for its rows.
        QWidget* w = stack[below]->widget();
        EXPECT_LE(stack[below]->geometry().bottom(), frame->height() - 1)
            << w->objectName().toStdString();
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        for (const Spot& spot : Controls(stack[below], frame)) {
            ++checked;
            for (qsizetype above = below + 1; above < stack.size(); ++above) {
                QMdiSubWindow* over = stack[above];
                if (!over->isVisible()) continue;
                const QRect g = over->geometry();
                EXPECT_FALSE(g.intersects(spot.at))
                    << over->widget()->objectName().toStdString() << " at " << g.x() << "," << g.y()
                    << " " << g.width() << "x" << g.height() << " covers " << spot.name << " at "
                    << spot.at.x() << "," << spot.at.y() << " " << spot.at.width() << "x"
                    << spot.at.height();
            }
        }
    }
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, FirstLayout,
                         ::testing::Values(QSize(1600, 1000), QSize(1280, 1024), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });
