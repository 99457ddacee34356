#pragma once
// A test's clock for the simulated machine: time stands until the test sets
// or steps it, so what the machine and the camera do follows the test's
// steps alone (Stepped: the camera keys its noise by the video period).
#include "platform/sim/Clock.h"

namespace platform::sim {

class ManualClock final : public Clock {
public:
    double Now() const override { return t_; }
    bool Stepped() const override { return true; }
    void Set(double t) { t_ = t; }
    void Advance(double seconds) { t_ += seconds; }

private:
    double t_ = 0.0;
};

} // namespace platform::sim
