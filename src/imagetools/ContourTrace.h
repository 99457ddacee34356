#pragma once
// Following an edge from two seed points: each step extrapolates the contour
// by a fixed length, lays a short scan line across the predicted place,
// checks that the line crosses an edge of the search's strength, lets the
// edge finder place the point and keeps it when it lies close enough to the
// prediction. Both ends grow in turn until each stops; on the way the contour
// is classed as a line (traced against its fitted line), a curve (against a
// fitted circle) or a closed circle.
#include "imagetools/EdgeFinder.h"
#include "imagetools/GraySource.h"
#include "imagetools/SearchGeometry.h"

#include <cstdint>

namespace imagetools {

struct TraceParams {
    float R = 10;           // search radius: half length of every scan line
    float T = 0;            // edge threshold (also the finder's fixed level)
    float scan_rel = 0.5f;  // a point may lie up to scan_rel R off its prediction
    float test_length = 10; // step length, pixels
    float line_lenMin = 60; // traced length after which type 0 classifies
    float A = 0.6981317f;   // turn threshold, radians
    int16_t W = 640, H = 480;
    int16_t type = 0; // 0 any element, 1 line, 2 circle, 3 arc
};

enum class TraceEnd : uint8_t { LineLoop, GeneralLoop, ZeroStep };

struct TraceOutcome {
    TraceEnd end = TraceEnd::GeneralLoop;
    int16_t mode = 0;            // 0 no bend, 1 curve, 2 closed circle
    float cx = 0, cy = 0, r = 0; // circle of the last step (modes 1 and 2)
};

// Traces from rows 1 and 2 of `table` (the seeds with their reference
// point); the finder must hold the fixed level T and SearchState 1. Leaves the
// table in its final order and the last fits in `fit`. SearchError on a fit
// or angle failure or a full table.
class ContourTracer {
public:
    ContourTracer(EdgeFinder& finder, GraySource& gray, TraceTable& table, TraceFit& fit,
                  const TraceParams& params)
        : f_(finder), gray_(gray), t_(table), fit_(fit), p_(params) {}

    TraceOutcome Run();

    // Steps taken and failed (for tests and the bench).
    int Steps() const { return steps_; }

private:
    enum class Step : uint8_t { Added, Failed, Zero };
    enum class Deviation : uint8_t { FromLine, FromPrediction, FromCircle };
    // One tracing step from P (the point before the last) and C (the last).
    Step TraceStep(float px, float py, float cx, float cy, Deviation dev);
    TraceOutcome LineLoop(int16_t& phase);

    EdgeFinder& f_;
    GraySource& gray_;
    TraceTable& t_;
    TraceFit& fit_;
    TraceParams p_;
    float ccx_ = 0, ccy_ = 0, cr_ = 0; // the current circle
    int steps_ = 0;
};

} // namespace imagetools
