#pragma once
// Around the arc fit: a start centre good enough for its Newton steps, and
// the angular extent that the kept edge points of all groups cover.
#include "autotools/AutoToolState.h"
#include "autotools/Calibration.h"
#include "autotools/TrimmedFits.h"
#include "imagetools/ToolSet.h"

namespace autotools {

// The shortest arc that is fitted as a circle of its own, radians: the
// drawing's limit on the arc tool.
inline constexpr double kMinArcSweep = 0.5;

// Sample points the triangle search of several groups looks at, at most.
inline constexpr int kMaxStartSamples = 60;

// Rating of a triangle by its smallest angle: -cos of that angle, -1 for a
// degenerate one (a side of 0).
float triangle_minA_arccos(float a, float b, float c);

// The start centre: the tool's centre (stage units) for one short group,
// else the circumcentre of three well spread points. Throws FitError when
// the three points lie on one line.
Pt ArcStartCentre(const EdgePointBuffer& buf, Pt toolCentreStage, double edgeNum);

struct ArcAngles {
    double start = 0, end = 0, sweep = 0; // stage directions, radians
    double imageA1 = 0, imageA2 = 0;      // the extent on the screen, counter-clockwise
};

// The extent covered by the kept points of `fit` (its indices are rows of
// the buffer), about the fitted centre moved by the gauge offset.
ArcAngles ArcAngularExtent(const EdgePointBuffer& buf, const CircleFit& fit,
                           const ImageCalibration& cal, Pt gaugeOffset);

// The part of the fitted circle that its kept points cover, radians: a whole
// turn less the widest gap between them seen from the fitted centre.
double KeptCoverage(const std::vector<Pt>& pts, const CircleFit& fit);

// Index 1 .. 8 of the direction arrow for (dx, dy), dy up: 1 up-right, 2
// right, 3 down-right, 4 down, 5 down-left, 6 left, 7 up-left, 8 up.
int YellowRectIndex(float dx, float dy);
// (x, y) inside the rectangle, bounds included and in either order.
bool CheckInRect(float x, float y, float x1, float x2, float y1, float y2);

// The arc tool's control points on its middle radius: at either end angle
// and in the middle of its sweep (opposite the ends when A1 >= A2).
struct ArcControlPoints {
    imagetools::PtF s1, s2, mid;
};
ArcControlPoints ArcControls(const imagetools::ToolSet& t);
// In the 640 x 480 picture: one control point is enough, or all three.
bool ArcInView(const ArcControlPoints& c, bool needAll);

} // namespace autotools
