#include "app/AppParts.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace app {

AppParts::AppParts(platform::UserPrompt& prompt)
    : ui(prompt), msg(shell::CatalogueTexts(&prompt)),
      counters(kernel, prompt, shell::kIniFileName, shell::MakeAppTitle()) {
    state.AppTitle = shell::MakeAppTitle();
    counters.Context().msgText = msg;
}

AppParts::~AppParts() = default;

void AppWindows::ShowChild(QWidget* w, const QRect& geometry) {
    QMdiSubWindow* sub = main->MdiArea()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setGeometry(geometry);
    sub->show();
}

void AppWindows::UnloadChild(QWidget* w) {
    if (!w) return;
    // Unloading is immediate: the window is gone when the next step runs.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->close();
        delete sub;
    } else {
        w->close();
        delete w;
    }
}

QRect AppWindows::ChildrenArea() const {
    QRect area;
    if (!main) return area;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) {
        if (!sub->isVisibleTo(main)) continue;
        area |= QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    }
    return area;
}

namespace {
QRect ScreenArea(const QWidget* near) {
    QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}
} // namespace

namespace {
// The frame's height inside its border; where a window other than `except`
// reaches past the right edge, the sideways scroll bar takes its height at
// the bottom.
int FrameBottom(QMdiArea* area, const QMdiSubWindow* except = nullptr) {
    const QRect inside = area->contentsRect();
    int bottom = inside.height();
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub != except && sub->isVisible() && sub->geometry().right() >= inside.width()) {
            bottom -= area->horizontalScrollBar()->sizeHint().height();
            break;
        }
    return bottom;
}
} // namespace

void AppWindows::KeepInFrame(QWidget* w) const {
    auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    if (!main || !sub) return;
    QMdiArea* area = main->MdiArea();
    // A frame not yet shown has no size of its own to keep to.
    if (!area->isVisible()) return;
    const QSize room(area->contentsRect().width(), FrameBottom(area, sub));
    const QSize least = sub->minimumSizeHint();
    QRect g = sub->geometry();
    g.setSize(g.size().boundedTo(room).expandedTo(least.boundedTo(g.size())));
    if (g.right() >= room.width()) g.moveRight(room.width() - 1);
    if (g.bottom() >= room.height()) g.moveBottom(room.height() - 1);
    if (g.left() < 0) g.moveLeft(0);
    if (g.top() < 0) g.moveTop(0);
    if (g != sub->geometry()) sub->setGeometry(g);
}

void AppWindows::FitChildren() const {
    if (!main) return;
    QMdiArea* area = main->MdiArea();
    const int bottom = FrameBottom(area);
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QRect g = sub->geometry();
        if (g.bottom() < bottom) continue;
        // Down to its least height first; it moves up only by what that
        // leaves lacking, so it covers as little as it can of what stands
        // above it.
        const int least = std::min(g.height(), std::max(sub->minimumSizeHint().height(), 120));
        g.setBottom(bottom - 1);
        if (g.height() < least) g.setTop(std::max(0, bottom - least));
        sub->setGeometry(g);
    }
}

void AppWindows::PlaceBeside(QWidget& window) const {
    window.adjustSize();
    const QRect screen = ScreenArea(main);
    const QRect children = ChildrenArea();
    const QSize size = window.frameGeometry().size().expandedTo(window.size());
    QPoint at(screen.right() - size.width(), screen.bottom() - size.height());
    if (!children.isEmpty()) {
        if (children.right() + size.width() < screen.right())
            at = QPoint(children.right() + 1, children.top());
        else if (children.bottom() + size.height() < screen.bottom())
            at = QPoint(children.left(), children.bottom() + 1);
    }
    window.move(at);
}

void AppWindows::PlaceOverFrame(QWidget& window) const {
    window.adjustSize();
    if (!main) return;
    const QRect frame = main->ChildAreaOnScreen();
    QRect placed(QPoint(0, 0), window.size());
    placed.moveCenter(frame.center());
    // Within the frame where it fits, so the strip docked below it stays
    // free; never above the frame's top: the menus and the toolbar stay free.
    if (placed.bottom() > frame.bottom()) placed.moveBottom(frame.bottom());
    if (placed.top() < frame.top()) placed.moveTop(frame.top());
    if (placed.left() < frame.left()) placed.moveLeft(frame.left());
    window.move(placed.topLeft());
}

void AppWindows::PlaceOverFrameClearOf(QWidget& window, const QWidget* keep) const {
    PlaceOverFrame(window);
    if (!main || !keep || !keep->isVisible()) return;
    const QWidget* outer = keep->parentWidget() ? keep->parentWidget() : keep;
    const QRect kept(outer->mapToGlobal(QPoint(0, 0)), outer->size());
    const QRect frame = main->ChildAreaOnScreen();
    const QSize size = window.frameGeometry().size().expandedTo(window.size());
    if (!QRect(window.pos(), size).intersects(kept)) return;
    // The frame's corners in turn: the first that leaves `keep` uncovered.
    const QPoint corners[] = {
        frame.topLeft(),
        {frame.right() - size.width() + 1, frame.top()},
        {frame.left(), frame.bottom() - size.height() + 1},
        {frame.right() - size.width() + 1, frame.bottom() - size.height() + 1}};
    for (const QPoint& at : corners) {
        const QRect placed(at, size);
        if (placed.top() >= frame.top() && placed.left() >= frame.left() &&
            !placed.intersects(kept)) {
            window.move(at);
            return;
        }
    }
}

} // namespace app
