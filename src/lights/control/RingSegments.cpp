/*
 * Converts between a click on the ring, the four segment states and the picture number, with one
 * table serving both directions.
 */
#include "lights/control/RingSegments.h"

namespace lights {

namespace {
// Pictures 1..16 by the selection, bit k-1 for segment k.
constexpr int kPictureOfMask[16] = {16, 1, 2, 5, 3, 6, 8, 13, 4, 7, 9, 11, 10, 14, 12, 15};
} // namespace

int RingSegmentAt(double x, double y) {
    const bool left = x >= 0 && x < 599;
    const bool right = x >= 600 && x < 1199;
    const bool top = y >= 0 && y < 599;
    const bool bottom = y >= 600 && y < 1199;
    if (left && top) return 1;
    if (right && top) return 2;
    if (left && bottom) return 3;
    return 4;
}

int RingPictureFor(const std::array<bool, 4>& on) {
    // Segments 1 and 4 lit give mask 1 + 8 = 9, and entry 9 of the table is picture 7.
    int mask = 0;
    for (int k = 0; k < 4; ++k)
        if (on[static_cast<size_t>(k)]) mask |= 1 << k;
    return kPictureOfMask[mask];
}

std::array<bool, 4> RingSegmentsOf(int picture) {
    // Each picture stands in the table once, so the first match is the only one; a number outside
    // 1 to 16 gives no segment lit.
    for (int mask = 0; mask < 16; ++mask)
        if (kPictureOfMask[mask] == picture)
            return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    return {};
}

} // namespace lights
