#pragma once
// A measuring window with no command: the polling tick only shows the stage.
// For the counter tests whose window takes no points.
#include <cstdint>

#include "counters/PollingTick.h"

struct NoCommandLink : counters::MeasuringWindowLink {
    double RemainingPoints() const override { return 0; }
    void SetRemainingPoints(int32_t) override {}
    bool WaitingForPoints() const override { return false; }
    void SetPointCountLabel(int32_t) override {}
};
