#pragma once
// Time source of the simulated machine. Its state is a function of time: a
// move started at t0 is evaluated at every query from the clock, so busy-wait
// loops on the user-interface thread see progress without a thread of their
// own. The program uses the monotonic clock; tests step a manual one.
#include <chrono>

namespace platform::sim {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never goes backwards.
    virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    double Now() const override { return t_; }
    void Set(double t) { t_ = t; }
    void Advance(double seconds) { t_ += seconds; }

private:
    double t_ = 0.0;
};

} // namespace platform::sim
