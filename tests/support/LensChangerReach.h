#pragma once
// Whether the lens changer's status query waits for its reply.
#include "optics/LensChanger.h"

struct LensChangerReach {
    static bool Waiting(const optics::LensChanger& changer) { return changer.pending_; }
};
