#pragma once
// Time source of the simulated machine. Its state is a function of time: a
// move started at t0 is evaluated at every query from the clock, so busy-wait
// loops on the user-interface thread see progress without a thread of their
// own. The program uses the monotonic clock; tests step one of their own.
#include <chrono>

namespace platform::sim {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never goes backwards.
    virtual double Now() const = 0;
    // True when time moves only by its owner's steps (a test's clock), so
    // that what a simulated device draws may follow it: the same steps give
    // the same draws. Any clock that runs by itself keys nothing on time.
    virtual bool Stepped() const { return false; }
};

class SteadyClock final : public Clock {
public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// The steady clock that can be held and stepped: while paced, time stands
// and goes on only by Step(); released, it runs on from where the steps left
// it. A test paces the machine so that what it sees between two of the
// program's own events does not depend on how fast the computer runs.
class PacedClock final : public Clock {
public:
    double Now() const override { return paced_ ? t_ : steady_.Now() + offset_; }
    void Pace() {
        if (paced_) return;
        t_ = Now();
        paced_ = true;
    }
    void Step(double seconds) {
        if (paced_ && seconds > 0) t_ += seconds;
    }
    void Release() {
        if (!paced_) return;
        offset_ = t_ - steady_.Now();
        paced_ = false;
    }

private:
    SteadyClock steady_;
    bool paced_ = false;
    double t_ = 0.0, offset_ = 0.0;
};

} // namespace platform::sim
