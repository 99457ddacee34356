#pragma once
// The ring light of controller type 3: four quadrant segments (1 top left,
// 2 top right, 3 bottom left, 4 bottom right) chosen on its picture.
#include <array>
#include <cstddef>

namespace lights {

// The segment a click at (x, y) twips on the 1200 x 1200 ring picture
// toggles; the seams and the last twip belong to segment 4.
int RingSegmentAt(double x, double y);

// The picture (1..16) of a selection; 16 shows no segment lit.
int RingPictureFor(const std::array<bool, 4>& on);

// The segments lit on picture 1..16 (the inverse of RingPictureFor).
std::array<bool, 4> RingSegmentsOf(int picture);

} // namespace lights
