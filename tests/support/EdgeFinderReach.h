#pragma once
// How many samples the edge finder's last profile holds, as the tests and
// the yardsticks read it.
#include "imagetools/EdgeFinder.h"

#include <cstdint>

namespace imagetools {

struct EdgeFinderReach {
    static int16_t SampleCount(const imagetools::EdgeFinder& f) { return f.count_; }
};

} // namespace imagetools

using imagetools::EdgeFinderReach;
