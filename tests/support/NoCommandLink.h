#pragma once
// A measuring window with no command, for the tests of the polling tick: the
// tick only shows the stage.
#include "counters/PollingTick.h"

namespace counters {

class NoCommandLink : public MeasuringWindowLink {
public:
    double RemainingPoints() const override { return 0; }
    void SetRemainingPoints(int32_t) override {}
    bool WaitingForPoints() const override { return false; }
    void SetPointCountLabel(int32_t) override {}
};

} // namespace counters
