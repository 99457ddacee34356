#pragma once
// Curve point by angle, command 118: the point where a ray from the work
// origin, at an angle to the work X axis in the work X-Y plane, first meets
// a nominal curve of the open drawing, the curve widened sideways by the
// probe radius. No measured point takes part: the point comes from the
// stored curve, the angle and the radius alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "constructions/CurveCapture.h"

namespace kernel {
class ElementMemory;
}
namespace measuring {
class CommandCycle;
}
namespace commands {
class CommandFinishTable;
}

namespace constructions {

// Unit direction of `angleDeg` in the work X-Y plane. Whole-degree angles on
// an axis give the axis exactly.
void AngleDirection(float angleDeg, float& dx, float& dy);

// The search along one ray: every chord is tested, the hit nearest the work
// origin kept. A chord parallel to the ray or of no length is passed over;
// its neighbours' ends catch any hit on it.
struct RaySearch {
    float dx = 1, dy = 0;
    float bx = 1E10f, by = 1E11f;
    bool found = false;
    void TestChord(float x1, float y1, float x2, float y2);
};

// Tests the chords of one curve (points in work coordinates, only X and Y
// used) by interpolation type: 0 straight chords widened by `r` on the left
// of travel, 1 Bezier pieces widened on the right, 2 a Catmull-Rom spline
// through the points. False when two consecutive points coincide where the
// type divides by their distance (types 0 and 1); an unknown type tests
// nothing.
bool SearchCurve(RaySearch& s, const std::vector<CurvePoint>& pts, int16_t type, float r);

// The values the command's finish reads, written by the curve dialog.
struct CurvePointState {
    float CurveAngle = 0;  // degrees
    float CurveProbeR = 0; // millimetres, whatever the display unit
};

// What the finish needs around it; the application implements it over the
// element database and the 3-D view.
class CurvePointHost {
public:
    virtual ~CurvePointHost() = default;
    virtual kernel::ElementMemory* Memory() = 0;
    virtual int16_t CurveInterpolation() = 0;
    // The element numbers of the drawing open in the 3-D view, in its order;
    // empty when no drawing is open.
    virtual std::vector<int16_t> DrawingElements() = 0;
};

// The finish of 118 for `angle`: element-stack record 1 becomes the "PT" in
// the work X-Y plane where the ray meets the nearest curve, and a learn step
// is recorded. Flag -1 when no curve is met or a curve cannot be read (the
// latter with an error box); nothing is then pushed.
void CalCurvePt(measuring::CommandCycle& c, CurvePointHost& host, const CurvePointState& st,
                float angle, int16_t& flag);

// Arms command 118: one point with a fixed count, else the open count; at
// least one. HidePanel 0 shows the output-item panel; quiet or not the curve
// dialog follows (the host's ShowCurvePointDialog).
void StartCurvePt(measuring::CommandCycle& c, int16_t& HidePanel);

// The finish of 118 in the command table.
void RegisterCurvePointFinish(commands::CommandFinishTable& table, CurvePointHost& host,
                              CurvePointState& st);

// The dialog's series: a point at `start`, then one at each further `pitch`
// while `end` is greater than the angle just taken. `takePoint(angle)` takes
// one point and says whether it completed. The series stops at a point that
// did not complete. A pitch that cannot reach the end is the caller's to
// refuse (PitchReachesEnd). Returns the angles taken.
std::vector<float> RunAngleSeries(double start, double end, double pitch,
                                  const std::function<bool(float)>& takePoint);

// Whether a series from `start` by `pitch` ends: at once when the start is
// not below the end, else only with a pitch above 0.
bool PitchReachesEnd(double start, double end, double pitch);

} // namespace constructions
