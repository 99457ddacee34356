#pragma once
// The figures one run of the automatic image tools finds, as elements: the
// image commands 126 (line) and 127 (arc) armed for the run, and each found
// line, arc and the centre point stored as the newest element with its own
// measurement, result block, element-memory row and report, like a measured
// element. The image window's tool run calls these.
#include <array>
#include <cstdint>

namespace measuring {
class CommandCycle;
}

namespace keyin {

// A found line: start X, Y (machine coordinates, millimetres), direction
// cosines I, J in the X-Y plane, a fifth value (the form position) and the
// length.
using ImgLineRecord = std::array<float, 6>;
// A found arc: centre X, Y, radius, end angle, start angle (radians), and a
// sixth value not used here.
using ImgArcRecord = std::array<float, 6>;

// Arms command 126 / 127: counts, the command's name (1060 / 1061), its
// output items and its stored [SETMEASU] setting; `flag` 0 shows the
// output-item panel.
void StartImgLineMeasu(measuring::CommandCycle& c, int16_t flag);
void StartImgArcMeasu(measuring::CommandCycle& c, int16_t flag);

// One found figure as the newest element, reported under 126, 127 or 128
// while the armed command stays armed. The point is PointBuf record 1 (the
// caller has put the found point there) and is the one that is taught, so a
// tool run is taught once.
void StoreImgLine(measuring::CommandCycle& c, const ImgLineRecord& line);
void StoreImgArc(measuring::CommandCycle& c, const ImgArcRecord& arc);
void StoreImgPoint(measuring::CommandCycle& c);

} // namespace keyin
