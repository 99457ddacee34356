#pragma once
// Curve capture, command 124: a free-form curve taken point by point. Every
// taken point goes into the curve at once ("InputPoint"); the end of the
// capture ("CalSegment") closes it. The curve lives in three places: its
// point rows in table "SPLINE" of the element database, its record in the
// 3-D view, and element-stack record 1 as a "CU" element.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::db {
class Database;
}
namespace kernel {
class ElementMemory;
}
namespace measuring {
class CommandCycle;
}

namespace constructions {

// One curve point, machine coordinates in millimetres.
struct CurvePoint {
    float X = 0, Y = 0, Z = 0;
};

// The curve point rows of table "SPLINE": a curve's rows carry its number
// in "SegmentNo" and are appended in capture order ("PointNo" 1, 2, ...).
class CurvePointRows {
public:
    explicit CurvePointRows(platform::db::Database& db) : db_(db) {}
    // Through the element memory: appends are queued there and written in
    // one transaction when the capture ends (ElementMemory::Flush).
    explicit CurvePointRows(kernel::ElementMemory& memo);
    // Removes every row of curve `no`; returns how many there were.
    int64_t DeleteCurve(int16_t no);
    // Appends a point after the curve's last row.
    void Append(int16_t no, const CurvePoint& p);
    // Removes the curve's last row; false when it has none.
    bool DeleteLast(int16_t no);
    // The curve's points in capture order.
    std::vector<CurvePoint> Read(int16_t no) const;

private:
    platform::db::Database& db_;
    kernel::ElementMemory* memo_ = nullptr;
};

// The curve captured so far: its points (point k at Points[k - 1]), its box
// in the 3-D view's vertex space (Y negated), which only ever widens during a
// capture, and its label point, the middle of the raw points' extent.
struct CurveShape {
    int16_t No = 0;
    std::vector<CurvePoint> Points;
    float MaxX = -1000000, MaxY = -1000000, MaxZ = -1000000;
    float MinX = 1000000, MinY = 1000000, MinZ = 1000000;
    float LabelX = 0, LabelY = 0, LabelZ = 0;

    void ResetBox();
    // Point n (1-based) of the curve: the list is cut or grown to n points,
    // the box widened with the point and the label point recomputed.
    void PlacePoint(int n, const CurvePoint& p);
};

// The "CU" element of a shape: V1..V3 the box maximum, V4..V6 its minimum,
// V7 the point count, V8 the interpolation type (lengths in millimetres).
std::array<float, 12> CurveValues(const CurveShape& s, int16_t curveType);

// What the capture needs around it; the application implements it over the
// element database and the 3-D view.
class CurveCaptureHost {
public:
    virtual ~CurveCaptureHost() = default;
    // The element database; nullptr when it cannot be opened.
    virtual kernel::ElementMemory* Memory() = 0;
    // The interpolation type of curves (0 none, 1 Bezier, 2 second order).
    virtual int16_t CurveInterpolation() = 0;
    // First point of a capture: element `no` gets a fresh record in the 3-D
    // view; with a drawing open it also becomes the drawing's newest element.
    virtual void BeginCurveRecord(int16_t no) = 0;
    // The 3-D record follows the shape. `values` (D1..D12, millimetres) is
    // given at the end of the capture: the record then becomes a selected
    // curve with those values.
    virtual void ShowCurveRecord(const CurveShape& s, const std::array<float, 12>* values) = 0;
    // The last point of curve `no` was taken back: a drawing's element list
    // and its plot follow.
    virtual void CurvePointTakenBack(int16_t no) = 0;
};

// Arms command 124 with the open count (500) and a smallest count of 4.
// HidePanel 0 shows the output-item panel. Refused with a beep while a finish
// runs.
void StartCurveMeasu(measuring::CommandCycle& c, int16_t& HidePanel);

// The arming both curve commands share: the dispatcher idle while the
// counts are written, `count` points with at least `least` on the fixed or
// the open count panel, the command's name, delete-last off; then the code,
// `afterCode`, the items offered (`items` on, `kept` as they are) and the
// ticks stored for the code in [SETMEASU]; the output-item panel shown when
// HidePanel is 0. False, with a beep, while a finish runs.
// Whether a command may start now: not while a finish runs, which owns the
// point buffer until it is done (refused with a beep).
bool StartAllowed(measuring::CommandCycle& c);

// The point count a curve without a fixed count is armed with, and the
// millimetres of an inch the curves' texts convert by.
inline constexpr int16_t kOpenCount = 500;
inline constexpr float kMmPerInch = 25.4f;
struct CurveArming {
    std::string code;
    bool fixedCount = false;
    int32_t count = 0;
    int16_t least = 0;
    std::string name;
    const char* items = "";
    const char* kept = "";
};
bool ArmCurveCommand(measuring::CommandCycle& c, const CurveArming& a, int16_t HidePanel,
                     const std::function<void()>& afterCode);

// "InputPoint" adds the newest taken point to the curve; any other mode ends
// it. The number of taken points is the measuring window's open count. True
// when the step was taken and taught; false when there was no point to take.
bool CalCurveMeasu(measuring::CommandCycle& c, CurveShape& shape, CurveCaptureHost& host,
                   const std::string& mode);

// The measuring window's undo gave back a point of the capture: the curve's
// stored element loses one point and its last row goes.
void TakeBackCurvePoint(measuring::CommandCycle& c, CurveCaptureHost& host);

} // namespace constructions
