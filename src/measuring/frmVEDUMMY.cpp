#include "measuring/frmVEDUMMY.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "counters/CounterContext.h"
#include "platform/forms/NamedControls.h"
#include "platform/forms/Twips.h"

namespace measuring {

namespace {

// Swallows the operator's input to a frame while it lives, except in the
// widgets named (and their children) and in windows of their own.
class FrameInputGate : public QObject {
public:
    FrameInputGate(QWidget* frame, const std::vector<QWidget*>& open) : frame_(frame), open_(open) {
        qApp->installEventFilter(this);
    }
    ~FrameInputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            break;
        case QEvent::Close:
            // The frame stays open until the wait ends.
            if (watched != frame_) return false;
            event->ignore();
            return true;
        case QEvent::Shortcut:
            // The frame's menu and toolbar shortcuts.
            for (QObject* o = watched; o; o = o->parent())
                if (auto* owner = qobject_cast<QWidget*>(o)) return Blocked(owner);
            return true;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        return w && Blocked(w);
    }

private:
    bool Blocked(QWidget* w) const {
        if (w->window() != frame_) return false;
        for (QWidget* open : open_)
            if (open == w || open->isAncestorOf(w)) return false;
        return true;
    }
    QWidget* frame_;
    std::vector<QWidget*> open_;
};

} // namespace

frmVEDUMMY::frmVEDUMMY(counters::CounterContext& ctx, counters::PointWaitOptions options,
                       int intervalMs, counters::CounterDisplay* display, QWidget* parent)
    : QDialog(parent), wait_(ctx, options), display_(display) {
    setObjectName("frmVEDUMMY");
    setWindowTitle(QString()); // the window has no caption text
    // Modal to the main window only: the simulator window stays in reach.
    setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(this);
    Panel3D1 = new QLabel(this); // the prompt comes from the message catalogue
    Panel3D1->setObjectName("Panel3D1");
    Panel3D1->setFont(QFont("Tahoma", 12));
    Panel3D1->setAlignment(Qt::AlignCenter);
    Panel3D1->setFrameShape(QFrame::Panel);
    Panel3D1->installEventFilter(this);
    box->addWidget(Panel3D1);
    auto* row = new QHBoxLayout;
    Command3D2 = platform::forms::Named<QPushButton>("Command3D2", "OK", this);
    Command3D1 = platform::forms::Named<QPushButton>("Command3D1", "QUIT", this);
    row->addWidget(Command3D2);
    row->addWidget(Command3D1);
    box->addLayout(row);
    connect(Command3D1, &QPushButton::clicked, this, [this] { Command3D1_Click(); });
    connect(Command3D2, &QPushButton::clicked, this, [this] { Command3D2_Click(); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(intervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // Near the top left of the main window, over the corner of the image
    // window, clear of the measuring window, the counters and the
    // simulator's strip below.
    // It stays on the screen even where backing off ends the wait by itself:
    // the window is the operator's prompt to back off.
    namespace f = platform::forms;
    QPoint at(f::TwipsToPixelsX(1230), f::TwipsToPixelsY(1005));
    if (parent) at += parent->window()->geometry().topLeft();
    adjustSize();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
}

frmVEDUMMY::~frmVEDUMMY() {
    // Closed any other way (the program ends): no approach point.
    wait_.Quit();
}

counters::ApproachResult frmVEDUMMY::Run() {
    if (wait_.Start() != counters::ApproachResult::Waiting) return wait_.Result();
    Timer1->start();
    if (inReach_.empty() || !parentWidget()) {
        exec();
    } else {
        // A window modal to the frame would block the parts kept in reach
        // too: the rest of the frame takes no input for the wait instead.
        FrameInputGate gate(parentWidget(), inReach_);
        setWindowModality(Qt::NonModal);
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        show();
        if (isVisible()) loop.exec();
    }
    Timer1->stop();
    if (wait_.Result() == counters::ApproachResult::Waiting) wait_.Quit();
    return wait_.Result();
}

void frmVEDUMMY::CloseWhenDone(counters::ApproachResult r) {
    if (r == counters::ApproachResult::Waiting) return;
    Timer1->stop();
    done(r == counters::ApproachResult::Taken ? Accepted : Rejected);
}

bool frmVEDUMMY::eventFilter(QObject* watched, QEvent* event) {
    // A click on the text moves the focus to "OK".
    if (watched == Panel3D1 && event->type() == QEvent::MouseButtonPress) Command3D2->setFocus();
    return QDialog::eventFilter(watched, event);
}

void frmVEDUMMY::Timer1_Timer() {
    CloseWhenDone(wait_.Poll(display_));
}

void frmVEDUMMY::Command3D1_Click() {
    CloseWhenDone(wait_.Quit());
}

void frmVEDUMMY::Command3D2_Click() {
    CloseWhenDone(wait_.Ok());
}

} // namespace measuring
