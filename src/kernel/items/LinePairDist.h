#pragma once
// Distance in the working plane between the two newest axis elements: the
// newest (stack record 1) as an infinite reference line, the one before
// (record 2) as a segment of its own length from its position.
#include <cstdint>

namespace kernel {
struct KernelState;
struct MeasuPanelState;
} // namespace kernel

namespace kernel::items {

// What LinePairDistKind says about the distance just formed.
enum : int16_t {
    kPairCrosses = 0, // the segment crosses the reference line
    kPairAtStart = 1, // at the segment's start (also: no distance formed)
    kPairAtEnd = 2,   // at the segment's far end
    kPairAverage = 3, // average of both ends, not crossing
};

// Mode from the panel's option buttons, a later set one winning: OptPL 1
// point to line, OptMin 2, OptMax 3, OptAvg 4; 0 when none is set.
int16_t LinePairMode(const MeasuPanelState& panel);

// Writes the distance into `out` (0 on entry) and sets `linePairDistKind`.
// The caller calls it only when both records are axis elements.
void CalLinePairDist(KernelState& ks, const MeasuPanelState& panel, float& out,
                     int16_t& linePairDistKind);

} // namespace kernel::items
