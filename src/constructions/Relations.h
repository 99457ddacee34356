#pragma once
// Constructions that choose, copy or reorder elements: the two-element
// combination (210), the distance (215) and angle (216) relations and the
// re-registration of one element (291).
#include <cstdint>

namespace measuring {
class CommandCycle;
}

namespace constructions {

// Two points, or a point and a line: their midpoint (taught as 221). Two
// lines: their projected intersection (taught as 211). Any other pair: the
// midpoint, then the projected intersection points; `count` the elements
// pushed, `flag` -1 only when neither gave one. 210 is current afterwards.
void CalTwoElemComb(measuring::CommandCycle& c, int16_t& flag, int16_t& count);

// Point-buffer record 2 becomes stack record 1 and record 1 stack record 2,
// for the report's relation items; nothing is pushed, no failure.
void CalElemDist(measuring::CommandCycle& c, int16_t& flag);

// Two lines: as the distance, with the angle items CA2 and CA ticked. Any
// other pair: the angle items unticked and the stack left alone.
void CalElemAngle(measuring::CommandCycle& c, int16_t& flag);

// A copy of point-buffer record 1 pushed as a new measurement under the
// current measure number, while 291 is current.
void CalSimpleComb(measuring::CommandCycle& c);

} // namespace constructions
