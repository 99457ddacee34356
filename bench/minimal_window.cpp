// The start-up yardstick: a bare Qt main window with a menu bar, shown
// maximised on the screen's whole area as the program's frame is (without a
// window manager a maximise request alone leaves the window at its own
// size), holding the content the operator looks for first in the program,
// drawn the same way: three counter lines of digits in labels and a view
// whose axis symbol is painted with QPainter into a picture kept for the
// widget. Once both have been painted and their pictures handed to the
// screen it writes "content painted" to the error output, as the program
// does when started with --trace-start.
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The axis symbol of a 3-D view: three coloured lines and their letters on a
// dark ground, painted into a picture on the first paint.
class AxesView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.size() != size()) {
            picture_ = QImage(size(), QImage::Format_RGB32);
            QPainter p(&picture_);
            p.fillRect(picture_.rect(), QColor(0, 0, 64));
            const QPointF o(60, height() - 60);
            const struct {
                QPointF to;
                QColor colour;
                const char* name;
            } axes[] = {
                {{50, 0}, Qt::red, "X"}, {{0, -50}, Qt::green, "Y"}, {{-30, 30}, Qt::cyan, "Z"}};
            for (const auto& a : axes) {
                p.setPen(a.colour);
                p.drawLine(o, o + a.to);
                p.drawText(o + a.to * 1.2, a.name);
            }
        }
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

// Writes `text` once each of `widgets` has been painted, from the event loop
// after the last paint (the paint's picture is then on its way to the screen).
class AllPainted : public QObject {
public:
    AllPainted(std::initializer_list<QWidget*> widgets, const char* text)
        : left_(static_cast<int>(widgets.size())), text_(text) {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            if (--left_ == 0)
                QTimer::singleShot(0, this, [this] { std::fprintf(stderr, "%s\n", text_); });
        }
        return false;
    }

private:
    int left_;
    const char* text_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Minimal main window");
    w.menuBar()->addMenu("File")->addAction("Exit", &app, &QApplication::quit);
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    auto* view = new AxesView;
    row->addWidget(view, 3);
    auto* counter = new QVBoxLayout;
    QFont digits("Arial", 28, QFont::Bold);
    QLabel* first = nullptr;
    for (const char* axis : {"X     0.0000", "Y     0.0000", "Z     0.0000"}) {
        auto* label = new QLabel(axis);
        label->setFont(digits);
        counter->addWidget(label);
        if (!first) first = label;
    }
    counter->addStretch();
    row->addLayout(counter, 1);
    w.setCentralWidget(central);
    AllPainted watch({first, view}, "content painted");
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return app.exec();
}
