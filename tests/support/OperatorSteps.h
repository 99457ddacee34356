#pragma once
// An operator's actions as steps that run from the event loop, each once its
// condition holds. They go on while the program sits in a modal window of
// its own (a nested event loop inside a timer's slot), which a test body
// cannot: the body only resumes when that window has closed.
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class OperatorSteps {
public:
    OperatorSteps() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    }
    // `act` runs once `when` holds and the steps before it have run.
    OperatorSteps& Then(std::string what, std::function<bool()> when, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(when), std::move(act)});
        return *this;
    }
    // Runs the event loop until every step has run and `finally` holds, or
    // the time is up (then false; Waiting() names the step not reached).
    bool Run(
        std::function<bool()> finally = [] { return true; }, int timeoutMs = 20000) {
        timer_.start();
        const bool ok =
            QTest::qWaitFor([&] { return next_ == steps_.size() && finally(); }, timeoutMs);
        timer_.stop();
        return ok;
    }
    std::string Waiting() const { return next_ < steps_.size() ? steps_[next_].what : "the end"; }

private:
    struct Entry {
        std::string what;
        std::function<bool()> when;
        std::function<void()> act;
    };
    void Step() {
        // One step per turn of the loop; when a step opens a modal window,
        // the next ones run from inside it.
        if (next_ >= steps_.size() || !steps_[next_].when()) return;
        steps_[next_++].act();
    }
    QTimer timer_;
    std::vector<Entry> steps_;
    size_t next_ = 0;
};
