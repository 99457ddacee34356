// The quick panel as the program first shows it: every control it shows lies
// whole inside it at its full height with its caption whole, and the
// measuring window below leaves it uncovered.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "ProgramFixture.h"
#include "quickpanel/frmVEQUICK.h"

namespace {
struct QuickPanel : ProgramFixture {};
} // namespace

TEST_F(QuickPanel, FirstSizeShowsEveryControlWhole) {
    application->MainWindow()->show();
    QCoreApplication::processEvents();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(quick->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->rect().contains(quick->geometry()));
    int shown = 0;
    for (QWidget* c : quick->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(quick)) continue;
        ++shown;
        const std::string name = c->objectName().toStdString();
        const QRect r(c->mapTo(quick, QPoint(0, 0)), c->size());
        EXPECT_TRUE(quick->rect().contains(r))
            << name << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
            << " in " << quick->width() << "x" << quick->height();
        // A control squeezed below its own height is cut off all the same.
        EXPECT_GE(r.height(), c->minimumSizeHint().height()) << name;
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), face.width()) << name;
        } else {
            EXPECT_GE(r.width(), c->minimumSizeHint().width()) << name;
        }
    }
    EXPECT_GE(shown, 19); // the open tool page's 14 buttons and the five mouse boxes
    // The measuring window stands below the panel, not over its last row.
    QWidget* vemm = application->MeasuringWindow()->parentWidget();
    EXPECT_GT(vemm->geometry().top(), sub->geometry().bottom());
}
