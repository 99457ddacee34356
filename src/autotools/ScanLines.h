#pragma once
// Where the automatic tools lay their scan lines across the image: one line
// per edge point, whole pixels, each run in the direction in which the edge
// is to be met. Widget-free; the tool geometry is that of the image window's
// tool set (pixels, image y down).
#include "imagetools/ToolSet.h"

#include <array>
#include <cstdint>
#include <vector>

namespace autotools {

struct ScanLine {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const ScanLine&) const = default;
};

inline constexpr int kFrameWidth = 640, kFrameHeight = 480;

// Cuts a scan line to the 640 x 480 frame, keeping its direction; false when
// it lies wholly outside. Tools placed by part programs may reach beyond the
// picture; no sample is ever taken outside it.
bool ClipToFrame(ScanLine& line);

// Point tool: the line tool's ends to whole pixels; false when shorter than
// 5 pixels.
bool PointScanLine(const imagetools::ToolSet& t, ScanLine& line);

// Box tool (corners 1 .. 4, each pulled 2 % towards a neighbour) or, with
// `parallel`, the parallel tool's points 2, 3 and 4: lines from the side A-D
// to the side B-C, `spNum` intervals apart across the tool. False when a side
// is shorter than 5 pixels. Throws std::domain_error when spNum is not a
// positive count.
bool BoxScanLines(const imagetools::ToolSet& t, bool parallel, double spNum,
                  std::vector<ScanLine>& lines);

// Circle ring: `spNum` radial lines at equal angles from the first radius
// towards the second. False when the radii differ by less than 5 pixels.
bool CircleScanLines(const imagetools::ToolSet& t, double spNum, std::vector<ScanLine>& lines,
                     int16_t& ringScanInward);

// Arc sector: spNum + 1 radial lines over the sector from the first radius
// towards the second, with the sector's data for the group tables.
struct ArcScan {
    std::vector<ScanLine> lines;
    double cx = 0, cy = 0; // centre to whole pixels
    double aS = 0, aE = 0; // start and end angle (counter-clockwise, y up)
    double span = 0;       // aE - aS, into (0, 2 pi]
    int16_t ringScanInward = 0;
};
bool ArcScanLines(const imagetools::ToolSet& t, double spNum, ArcScan& scan);

// The box of the silhouette count: corners 1 to 3 each pulled 2 % towards a
// neighbour (X and Y from different neighbours) and closed into a
// parallelogram; x, y of Pa, Pb, Pc and Pd in turn.
std::array<float, 8> SilhouetteCountQuad(const imagetools::ToolSet& t);

} // namespace autotools
