#pragma once
// The focus-area analysis: where the focus window's dominant straight edges
// lie. A Sobel magnitude thresholded at a quarter of its range gives an edge
// map; its 8-connected groups are labelled in one raster pass; each large
// group gets a straight-line fit, and the pixels near the first two straight
// ones (and the corner area between two crossing segments) become the focus
// mask the masked focus measure averages over. With no straight group the
// large groups themselves are the mask; with no large group the whole window
// is measured.
#include <cstdint>
#include <vector>

#include "focus/FocusMeasure.h"

namespace focus {

// Area of the triangle P1 P2 P3 in single precision; 0 when the angle at P1
// lies within about 0.81 degrees of 0 or 180 degrees, or a side has no
// length.
float s_3(float X1, float Y1, float X2, float Y2, float X3, float Y3);
// P against the quadrilateral ABCD (split along BD): 0 on a corner or on the
// line through a side, 1 inside one of the two triangles (the area sums
// matching exactly in single precision), -1 outside.
int16_t insideness_4(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4,
                     float x_fm, float y_fm);

struct EdgeLineFit {
    float m = 0, c = 0;                 // y = m x + c (orientation 1) or x = m y + c (-1)
    float lower = 1, upper = -1;        // perpendicular residuals on the two sides
    float spanLow = 1000, spanHigh = 0; // foot-point parameters of the segment
    int16_t orientation = 1;
    int16_t accepted = 0;
};

struct EdgePoint {
    int16_t x = 0, y = 0;
};

// The least-squares line of a group: along the axis it spreads more in,
// accepted when the spread of the perpendicular distances is at most an
// eighth of the segment's length. A group of fewer than two points is not
// accepted.
EdgeLineFit FitEdgeLine(const std::vector<EdgePoint>& points);

// The two places the analysis runs from, with their differences.
struct FocusAnalysisPath {
    float minShare;        // the share of the inner area a large group covers
    int16_t noEdgeMessage; // message when the inner window holds no edge pixel
};
inline constexpr FocusAnalysisPath kFocusWindowPath{0.03f, 1505};
inline constexpr FocusAnalysisPath kWholeFramePath{0.02f, 1537};

struct FocusAnalysisResult {
    int16_t message = 0;           // the message to show (no edge pixel), else 0
    int largeGroups = 0;           // groups that reached the minimum size
    std::vector<EdgeLineFit> fits; // the accepted fits used (at most two)
    bool corner = false;           // the corner area between two segments was marked
    bool tooManyGroups = false;
};

// The gray values of a rectangle put into the 1001 x 1001 cells (clipped).
void PutGrayInCells(std::vector<float>& cells, const uint8_t* gray, int left, int top, int w,
                    int h);

// The analysis of the window (x1, y1) .. (x2, y2) of `cells` (1001 x 1001
// gray values): FocusMask is cleared over the window first, then filled as
// above. A window clipped to the cells with an empty interior ends with the
// no-edge message; more groups than the label table holds end with the
// whole window measured (type 1, empty mask).
FocusAnalysisResult AnalyseFocusWindow(const std::vector<float>& cells, int x1, int y1, int x2,
                                       int y2, const FocusAnalysisPath& path, FocusAreaState& area);

} // namespace focus
