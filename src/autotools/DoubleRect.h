#pragma once
// The double-rectangle tool's geometry: from its three defining points the
// four bands scanned across the sides of a four-sided feature, the corners
// where the fitted sides meet, and the feature's area centroid. Image pixels;
// widget-free.
#include "imagetools/ToolSet.h"

#include <array>
#include <cstdint>

namespace autotools {

using imagetools::PtF;

// One band: scan lines from the points of segment A (from aFrom to aTo) to
// the matching points of segment B (bFrom to bTo), or the other way round.
struct ScanBand {
    PtF aFrom, aTo, bFrom, bTo;
};

struct DoubleRectGeometry {
    int16_t polarity = 1; // +1: scanned from B to A (inwards); -1 from A to B
    float k = 0;          // d2 / d1
    PtF M, P1, P2, P3;    // centre and the (normalised) defining points
    PtF A1, B1, A2, B2, C2;
    std::array<ScanBand, 4> sides;
};

// False when the half axes are equal (the tool is a square cross).
bool DoubleRectConstruction(const std::array<float, 6>& pts, DoubleRectGeometry& g);

// A fitted side: orientation 1 for y = b x + a, -1 for x = b y + a.
struct SideLine {
    int16_t orient = 0;
    double b = 0, a = 0;
};
// Where sides i and j meet; false for an orientation pair that is not
// (+-1, +-1). Parallel sides give no finite corner: FitError.
bool SideCorner(const SideLine& i, const SideLine& j, PtF& corner);

// Area-weighted mean of the centroids of (k1, k2, k3) and (k1, k3, k4);
// the enclosed area (not signed) in `area` when given.
PtF QuadAreaCentroid(PtF k1, PtF k2, PtF k3, PtF k4, double* area = nullptr);

} // namespace autotools
