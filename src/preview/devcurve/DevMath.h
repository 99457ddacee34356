#pragma once
// The computations of the deviation curve: the element frame and its
// conversions, the deviation of a point from the nominal element, the view
// rotation, the arc's angles, the drawing scale of a point element, the
// drawing order of the points and the texts of the status bars, the legend
// and the pointer read-out. Values are stored as 32-bit floats; squares,
// roots and angles are computed in double precision.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/basic/Pi.h"

namespace preview {

// A degenerate case of a drawing (a zero diameter, a point on an axis, a
// line without extent): the window reports it and closes.
struct DevCalcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr double kDevPi = platform::basic::kPi;
inline constexpr double kDevTwoPi = platform::basic::kTwoPi;

// The working points of a drawing: rows 1..3 (flat kinds) or 1..9 (spatial
// kinds), columns 1..n; row 0 and column 0 are not used.
struct DevPointTable {
    int Rows = 3;
    std::vector<std::array<float, 10>> Cols = std::vector<std::array<float, 10>>(1);
    int Count() const { return static_cast<int>(Cols.size()) - 1; }
    float& At(int row, int col) {
        return Cols.at(static_cast<size_t>(col))[static_cast<size_t>(row)];
    }
    float At(int row, int col) const {
        return Cols.at(static_cast<size_t>(col))[static_cast<size_t>(row)];
    }
    void Reset(int rows) {
        Rows = rows;
        Cols.assign(1, {});
    }
};

// The object frame: three axes of X, Y, Z components and the length.
using DevMatrix = std::array<std::array<float, 4>, 3>;

// What the deviation of a point depends on.
struct DevNominal {
    std::string Kind; // "PT", "LI", "CI", "AR", "EL", "PL", "SP", "CY", "CO"
    float ElemX = 0, ElemY = 0;
    float LiEndX = 0, LiEndY = 0;
    float Diameter = 0;
    float ConeAngle = 0; // full apex angle, radians
    float AxisA = 0, AxisB = 0;
};

// ---- element frame

// Azimuth of a direction (exact pi); 0 for a direction along Z.
double CalAtnAngle(float l, float m, float n);
// Polar angle from +Z of a unit direction: the arc cosine of n.
double calPHIL(float l, float m, float n);
// (xe, ye, ze) turned by phil about Y, then by theta about Z.
void TransitionEX(float xe, float ye, float ze, float& xw, float& yw, float& zw, double theta,
                  double phil);
double fnrad(double degrees);
// The frame of an axis: theta, phil and the axes (X and Y of length 10).
void CalObjectVector(float l, float m, float n, float& theta, float& phil, DevMatrix& frame);
// The frame of a plane or ellipse from its normal and in-plane direction.
void CalObjectVectorPlandEl(float a, float b, float c, float d, float e, float f, DevMatrix& frame);
// The back-conversion table of a plane or ellipse frame.
void CalMeasureVectorPlandEl(const DevMatrix& frame, DevMatrix& inverse);
// A point relative to `origin` projected on each axis of the frame.
void ConvertMeasureCToObjectC(const DevMatrix& frame, const std::array<float, 3>& origin, float xw,
                              float yw, float zw, float& xt, float& yt, float& zt);
void ConvertObjectcToMeasuCPlandEl(const DevMatrix& inverse, float xw, float yw, float zw,
                                   float& xt, float& yt, float& zt);
// The view rotation: by b about Y, then by a about Z.
void DevRotatePoint(float x, float y, float z, float& xr, float& yr, float& zr, float a, float b);

// ---- deviation

// The point minus its foot on the nominal element (the kinds without a rule
// leave the out-parameters alone). Throws DevCalcError for a degenerate case.
void Tolerance(const DevNominal& nom, float x, float y, float z, float& dx, float& dy, float& dz);
// The nearest point of the ellipse of full axes A (along X) and B (along Y).
void EllTol(float A, float B, float x, float y, float& ex, float& ey);

// ---- arc, scale, order

// Start and end angle of an arc from its start direction (x, y) and extent;
// false (angles untouched) for a zero start direction.
bool arc_angle(float x, float y, float extent, float& start, float& end);
// The largest scale at which none of the first `count` points lies farther
// than 375 units along x or y; lowers `scale`. Throws for a point at 0, 0.
void CalScale(const DevPointTable& pts, int count, float& scale);
// Line points by ascending x; `order` gets the measuring numbers.
void LiCompare(DevPointTable& pts, std::vector<int16_t>& order);
// Upper half by ascending x, then lower half by descending x.
void CiCompare(DevPointTable& pts, std::vector<int16_t>& order);

// ---- texts

// The twelve status panels of an element ("X:12.500" ...); index 0 unused,
// empty panels are empty texts.
std::array<std::string, 13> ElementPanels(const std::string& kind, const std::array<float, 13>& d,
                                          char decimalMark);
// The drawing ratio DevScale * Magni / 5 * 0.6, as the runtime's plain
// number text with the decimal mark (a blank before a value not negative).
std::string RatioText(double devScale, double magni, char decimalMark);
// The ratio as a number, in inches when `inch`.
double RatioValue(const std::string& ratioText, char decimalMark, bool inch);
// A magnification typed in the dialog: the leading number of the text;
// 0 when it has none.
double MagnificationInput(const std::string& text);
// The read-out of one point: mode 1 coordinates, 2 deviation, 3 both.
std::string ReadoutText(int mode, const std::array<float, 3>& point,
                        const std::array<float, 3>& deviation, const std::string& decimalFmt,
                        char decimalMark);

} // namespace preview
