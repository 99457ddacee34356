#include "app/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace app {

namespace {

// Watches the paints of the window and everything in it until the first
// one; the work follows that paint rather than running inside it. A window
// whose children cover it whole gets no paint of its own: the first paint
// of any of them counts.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), window_(window), work_(std::move(work)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaintWatch() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_ || !watched->isWidgetType()) return false;
        auto* painted = static_cast<QWidget*>(watched);
        if (painted != &window_ && !window_.isAncestorOf(painted)) return false;
        done_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, &window_, std::move(work_));
        deleteLater();
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> work) {
    new FirstPaintWatch(window, std::move(work));
}

} // namespace app
