#pragma once
// Straight lines and circles fitted to edge points while trimming outliers:
// each pass fits the points left, drops those whose residual reaches k times
// the residuals' spread and fits again, the factor k falling step by step,
// but never so far that less than the keep fraction of the input remains.
// Widget-free; points in stage units (pixels while the lens is uncalibrated).
//
// A fit that cannot give a result (all points on one abscissa, a point on the
// centre, a singular or non-converging Newton iteration, a value that is not
// finite) throws FitError; the tool run reports it.
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace autotools {

struct Pt {
    double x = 0, y = 0;
};

class FitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keep fraction from a trim share: 1 - share when that lies in
// [0.66, 1.0], else 2/3 (at most a third of the points is ever trimmed).
double KeepFraction(double trimShare);

// The largest number of Newton steps of one circle fit.
inline constexpr int kMaxNewtonSteps = 200;

struct LineFit {
    int16_t Orient = 1;         // 1: y = b x + a; -1: x = b y + a
    double Slope = 0, Icpt = 0; // b and a of that orientation
    double Sigma = 0;           // spread of the last pass's residuals
    double Straight = 0;        // largest minus smallest perpendicular residual
    std::vector<int> Kept;      // input indices (from 0) of the kept points, in input order
    Pt P1, P2;                  // the result segment as fitted (before the direction rule)
    // The published line: start point, unit direction (dominant component
    // >= 0), straightness and length.
    double X = 0, Y = 0, L = 0, M = 0, Len = 0;
};

// `result` 0: the segment between the feet of the first and the last kept
// point; 1 and 2: moved parallel through the outermost kept point on the
// side of `corner` (1) or on the other side (2). `corner` is in the units of
// the points.
LineFit FitLineTrimmed(const std::vector<Pt>& pts, double keep, int16_t result = 0, Pt corner = {});

enum class CircleTest : uint8_t {
    Relative, // each centre step within 1e-4 of the coordinate, at least 1e-7
    Coarse    // each centre step within 0.05 (the arc's test)
};

struct CircleFit {
    double CX = 0, CY = 0, R = 0;
    double Sigma = 0; // spread of the last pass's residuals
    double Form = 0;  // largest minus smallest residual of the kept points
    std::vector<int> Kept;
    int NewtonSteps = 0; // over all passes
};

// `result` 0: the mean radius; 1: plus the largest residual; 2: plus the
// smallest. Needs at least three points.
CircleFit FitCircleTrimmed(const std::vector<Pt>& pts, double keep, Pt start, CircleTest test,
                           int16_t result = 0);

// At most `limit` of the indices, evenly spread over them (first and last
// kept); all when there are no more.
std::vector<int> ThinEvenly(const std::vector<int>& idx, size_t limit);

} // namespace autotools
