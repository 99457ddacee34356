#pragma once
// Whether a forms timer is counting towards a tick.
#include "platform/forms/Timer.h"

struct TimerReach {
    static bool Running(const platform::forms::Timer& t) { return t.timer_.isActive(); }
};
