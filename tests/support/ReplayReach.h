#pragma once
// What a part program's run keeps to itself, for the tests that look at it.
#include <optional>

#include "partprogram/Replay.h"

struct ReplayReach {
    // Where and why the last run stopped part-way, if it did.
    static const std::optional<partprogram::Replay::Stop>& LastStop(const partprogram::Replay& r) {
        return r.lastStop_;
    }
};
