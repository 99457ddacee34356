#pragma once
// An operator's actions as steps that run from the event loop, each once its
// condition holds. They go on while the program sits in a modal window of
// its own (a nested event loop inside a timer's slot), which a test body
// cannot: the body only resumes when that window has closed.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class OperatorSteps {
public:
    OperatorSteps() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        // A timer does not fire again inside a modal loop opened from its own
        // slot, so a step whose action ends in one of the program's modal
        // windows would stop the rest. Every turn of any loop, nested ones
        // included, also runs the steps.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
                if (timer_.isActive()) Step();
            });
    }
    ~OperatorSteps() { QObject::disconnect(awake_); }
    OperatorSteps(const OperatorSteps&) = delete;
    OperatorSteps& operator=(const OperatorSteps&) = delete;
    // `act` runs once `when` holds and the steps before it have run.
    OperatorSteps& Then(std::string what, std::function<bool()> when, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(when), std::move(act)});
        return *this;
    }
    // Runs the event loop until every step has run and `finally` holds, or
    // the time is up (then false; Waiting() names the step not reached).
    // When the time is up inside a modal window of the program, that window
    // is closed, so that a stuck run ends instead of waiting there.
    bool Run(
        std::function<bool()> finally = [] { return true; }, int timeoutMs = 120000) {
        timeoutMs_ = timeoutMs;
        clock_.start();
        timer_.start();
        const bool ok =
            QTest::qWaitFor([&] { return next_ == steps_.size() && finally(); }, timeoutMs);
        timer_.stop();
        return ok && !closedModal_;
    }
    std::string Waiting() const {
        if (next_ < steps_.size()) return steps_[next_].what;
        return closedModal_ ? "a modal window, closed at the time limit" : "the end";
    }

private:
    struct Entry {
        std::string what;
        std::function<bool()> when;
        std::function<void()> act;
    };
    void Step() {
        // One step per turn of the loop; when a step opens a modal window,
        // the next ones run from inside it.
        if (clock_.elapsed() > timeoutMs_) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowModality() != Qt::NonModal) {
                    closedModal_ = true;
                    w->close();
                }
            return;
        }
        if (next_ >= steps_.size() || !steps_[next_].when()) return;
        steps_[next_++].act();
    }
    QTimer timer_;
    QMetaObject::Connection awake_;
    std::vector<Entry> steps_;
    size_t next_ = 0;
    QElapsedTimer clock_;
    int timeoutMs_ = 0;
    bool closedModal_ = false;
};
