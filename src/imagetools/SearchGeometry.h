#pragma once
// The numeric routines of the element search around a click: the strongest
// gradient along a short segment, direction and turn angles, and the line and
// circle fitted to the traced edge points. Image pixels, y down.
//
// Every routine that meets a degenerate input (a zero-length vector, all
// points in one place, a singular system, a circle iteration that does not
// settle) throws SearchError; the search ends quietly on it.
#include "imagetools/GraySource.h"
#include "imagetools/Sarkar.h"
#include "imagetools/ToolSet.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace imagetools {

class SearchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One traced edge point and the point on the side its scan started from.
struct TraceRow {
    float x = 0, y = 0;   // the edge point
    float rx = 0, ry = 0; // its reference point
};

// The traced points, rows 1 .. Count() in contour order; at most kRows.
class TraceTable {
public:
    static constexpr int kRows = 1001;
    int Count() const { return n_; }
    // Row i, 1 .. Count(); SearchError outside.
    TraceRow& operator[](int i);
    const TraceRow& operator[](int i) const;
    // Appends a row; SearchError when the table is full.
    void Push(const TraceRow& r);
    // Rows 1 .. Count() in reverse order.
    void Reverse();
    void Clear() { n_ = 0; }

private:
    std::array<TraceRow, kRows + 1> rows_{};
    int n_ = 0;
};

// Results of the last line or circle fit of the traced points.
struct TraceFit {
    int16_t LineFitOrient = 1; // 1: y = OffsetY + SlopeY x; -1: x = OffsetX + SlopeX y
    double LineFitSlopeY = 0, LineFitOffsetY = 0;
    double LineFitSlopeX = 0, LineFitOffsetX = 0;
    double LineFitRms = 0;      // along the dependent axis, n - 1 in the denominator
    double LineFitStraight = 0; // largest minus smallest perpendicular residual
    double CirFitCX = 0, CirFitCY = 0, CirFitR = 0;
    double CirFitRms = 0, CirFitRound = 0;
    int CirFitPasses = 0; // Newton passes of the last circle fit

    // Slope and intercept of the present orientation.
    double Slope() const { return LineFitOrient == 1 ? LineFitSlopeY : LineFitSlopeX; }
    double Offset() const { return LineFitOrient == 1 ? LineFitOffsetY : LineFitOffsetX; }
};

// The most Newton passes of one circle fit; a fit that has not settled by
// then has failed.
inline constexpr int kMaxTraceCirclePasses = 100;

// The strongest gradient over a window of `int_ave` samples along the segment
// from (iX1, iY1) to (iX2, iY2), sampled like the edge finder into `profile`
// (entries 1 .. count), over samples dint .. count - dint + 1; 0 when that
// range is empty. SearchError for more than 1001 samples.
float get_mod_ave_max(GraySource& gray, ProfileSamples& profile, int16_t dint, int16_t int_ave,
                      int16_t iX1, int16_t iY1, int16_t iX2, int16_t iY2);

// Direction of the vector in (0, 2 pi], counter-clockwise on the screen (up
// is pi / 2); along +x it is 2 pi, never 0.
float angle_4p(float iX1, float iY1, float iX2, float iY2);

// Unsigned angle in [0, pi] between the vector (iX1, iY1) -> (iX2, iY2) and
// the vector (X3, Y3) -> (X4, Y4).
float cross_angle_4p(float iX1, float iY1, float iX2, float iY2, float X3, float Y3, float X4,
                     float Y4);

// Least-squares line of rows 1 .. n (n >= 2), in the orientation of the
// larger spread (a tie gives -1).
void FitTraceLine(TraceFit& fit, const TraceTable& t, int n);

// Circle of rows 1 .. n (n >= 3) by Newton iteration on the centre from
// (cx0, cy0); stops once both corrections are at most 0.05 pixel.
void FitTraceCircle(TraceFit& fit, const TraceTable& t, int n, float cx0, float cy0);

// Centre of the circle through three points; SearchError when they are
// collinear.
void CircleThrough(float x1, float y1, float x2, float y2, float x3, float y3, float& cx,
                   float& cy);

// A whole pixel of a position (halves to even); SearchError beyond 16 bits.
int16_t Pixel16(double v);

} // namespace imagetools
