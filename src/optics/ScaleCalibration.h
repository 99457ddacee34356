#pragma once
// The arithmetic of the pixel-scale calibration: pixels per length unit of
// the image axes, with their signs, and the image rotation, from points taken
// at known stage positions. Free of windows; the command around it arms the
// points and stores the result.
//
// Methods: 2 three points and a typed length; 3 one feature under two crosses
// 400 pixels apart; 4 circle centres at two stage positions; 5 circle centres
// at two positions apart in X and two apart in Y, which also gives the angle.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace optics {

// One point of the calibration: the stage position of the run (X, Y) and,
// for the circle methods, the circle's centre in image pixels (CX, CY).
struct CalPoint {
    double X = 0, Y = 0, CX = 0, CY = 0;
};

struct ScaleResult {
    double ScaleLength = 1, ScaleLengthX = 1, ScaleLengthY = 1;
    std::optional<double> ScaleAngle; // method 5 only
};

// Points armed for a method (ScaleTimes for 4 and 5; 0 for method 1 and
// unknown methods).
int16_t CalibrationPointCount(int16_t method, int16_t scaleTimes);
// Runs of the circle tool per group: half (method 4) or a quarter (method 5)
// of the point count, halves to even; 0 for other methods.
int16_t CircleRunsPerGroup(int16_t method, int16_t pointCount);
// 0 when `scaleTimes` splits into the method's equal groups; else the
// message that says why not (its %1 the count). Method 4 needs an even
// count, method 5 a multiple of 4 of at least 8 (a group of one point has no
// modal stage value).
int16_t ScaleTimesProblem(int16_t method, int16_t scaleTimes);

// Method 2: unit signs from the order of the points and the axis directions
// (signs of the counters' Xoffset, Yoffset); the typed length scales them.
void Method2Signs(const CalPoint& p1, const CalPoint& p2, const CalPoint& p3, float xOffset,
                  float yOffset, double& signX, double& signY);
ScaleResult Method3(const CalPoint& p1, const CalPoint& p2);
ScaleResult Method4(const std::vector<CalPoint>& points, int16_t pointCount);
ScaleResult Method5(const std::vector<CalPoint>& points, int16_t pointCount);

// Runs the next calculation takes: the rest of the group under way, so that
// a run that found no circle is made up at the same position.
int16_t CircleRunsLeftInGroup(int16_t method, int16_t pointCount, int32_t remaining);

// Why the stage positions of a circle calibration cannot give a result.
// Positions are the groups of runs, counted from 1.
struct PositionIssue {
    enum Kind {
        SpreadGroup,    // the runs of position `first` were not all at one stage position
        NotAlongX,      // positions first, second must be apart along X only
        NotAlongY,      // ... along Y only
        TooClose,       // the circle moved `shift` pixels between them
        TooCloseXY,     // method 4: `shift` along image x and `shift2` along image y
        TrackNotAlongX, // the circle's track does not run along the picture's x axis
        TrackNotAlongY,
    } kind;
    int first = 0, second = 0;
    double shift = 0, shift2 = 0;
};
// The least shift of the circle on the picture between two positions: a
// tenth of a pixel of centre error is then a thousandth of the scale.
constexpr double kMinCircleShift = 100;
// How far the stage may stray across a move, as a part of the move; the
// stray turns the measured image angle by as much in radians.
constexpr double kStrayPerTravel = 0.001;
// Checks the first `positions` groups of a method 4 or 5 calibration (all of
// them at the finish): every group at one stage position; method 5 moves
// along X only from position 1 to 2 and along Y only from 3 to 4, the circle
// following along the picture's matching axis; method 4 moves along both
// axes; each move shifts the circle by kMinCircleShift pixels at least.
std::vector<PositionIssue> CheckCirclePositions(int16_t method, const std::vector<CalPoint>& points,
                                                int16_t pointCount, int positions);
// Positions of the method (2 for method 4, 4 for method 5, else 0).
int CirclePositions(int16_t method);

// The stage value that occurs most often in points [first, first + q):
// the value of the first point with the most equal others; 0 when no two
// are equal.
double ModalValue(const std::vector<CalPoint>& points, size_t first, size_t q, bool alongY);

} // namespace optics
