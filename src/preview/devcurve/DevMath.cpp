/*
 * Turns measured points into the coordinates of their element, finds how far they lie from the
 * nominal shape, and prepares scale, order and texts for drawing them. A frame is built first from
 * the element's direction; projecting on its axes gives object coordinates, which the deviation
 * rules expect, and a second table leads back for planes and ellipses. No state is kept between
 * calls: results go out through return values and reference parameters. Degenerate input is
 * reported by throwing DevCalcError, mostly from one checked division, so a caller may find some
 * out-parameters already written when that happens.
 */
#include "preview/devcurve/DevMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/basic/Angles.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Sign.h"

namespace b = platform::basic;

namespace preview {

namespace {

// Marks each place where a double result is rounded to the 32-bit storage format. Moving or
// dropping a call changes the last digits of the results.
float F(double v) {
    return static_cast<float>(v);
}

// Squares are summed in double, so large components do not overflow and small ones are not lost
// before the root.
float Length(float x, float y, float z) {
    return F(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

void Need(bool ok, const char* what) {
    if (!ok) throw DevCalcError(what);
}

// A quotient that the old runtime refused with "Division by zero".
double Quot(double a, double b) {
    Need(b != 0, "Division by zero");
    const double q = a / b;
    // Also stops an infinite or NaN operand, not only a quotient that is too large.
    Need(std::isfinite(q), "Overflow");
    return q;
}

using platform::basic::Sgn;

} // namespace

// ---- element frame

double CalAtnAngle(float l, float m, float n) {
    (void)n;
    // Directions without an X part are settled here because m / l would have no value.
    if (l == 0) {
        if (m == 0) return 0;
        return m > 0 ? kDevPi / 2 : 3 * kDevPi / 2;
    }
    // The arc tangent covers only -pi/2 to pi/2, so a negative l needs half a turn more: (-1, 1)
    // gives -pi/4 + pi = 3pi/4. The result is not brought to 0..2pi; (1, -1) stays at -pi/4.
    const double t = std::atan(double(m) / l);
    return l > 0 ? t : t + kDevPi;
}

double calPHIL(float l, float m, float n) {
    // A direction along Z is decided by its sign alone, so it need not have unit length. Every
    // other direction must, since n is taken as the cosine.
    if (l == 0 && m == 0 && n > 0) return 0;
    if (l == 0 && m == 0 && n < 0) return kDevPi;
    if (n == 1.0f) return 0;
    // Rounding can leave n slightly beyond 1, where the arc cosine would give NaN; the clamp
    // prevents that.
    return std::acos(std::clamp(double(n), -1.0, 1.0));
}

// Local Z is carried onto the direction with polar angle phil and azimuth theta: (0, 0, 10)
// becomes 10 * (sin phil cos theta, sin phil sin theta, cos phil). CalObjectVector relies on this
// to get the two axes that go with a given direction.
void TransitionEX(float xe, float ye, float ze, float& xw, float& yw, float& zw, double theta,
                  double phil) {
    const double z1 = std::cos(phil) * ze - xe * std::sin(phil);
    const double x1 = std::sin(phil) * ze + xe * std::cos(phil);
    xw = F(std::cos(theta) * x1 - ye * std::sin(theta));
    yw = F(std::sin(theta) * x1 + ye * std::cos(theta));
    zw = F(z1);
}

double fnrad(double degrees) {
    return platform::basic::DegToRad(degrees);
}

// The angles are returned as floats, but the axes are turned with the unrounded doubles. Each row
// stores its length in column 3, by which the projections divide, so the axes need not be unit
// vectors. Direction (0, 0, 1) gives rows (10, 0, 0, 10), (0, 10, 0, 10) and (0, 0, 1, 1).
void CalObjectVector(float l, float m, float n, float& theta, float& phil, DevMatrix& frame) {
    theta = F(CalAtnAngle(l, m, n));
    phil = F(calPHIL(l, m, n));
    auto axis = [&](int k, float x, float y, float z) {
        frame[static_cast<size_t>(k)] = {x, y, z, Length(x, y, z)};
    };
    float x, y, z;
    TransitionEX(10, 0, 0, x, y, z, CalAtnAngle(l, m, n), calPHIL(l, m, n));
    axis(0, x, y, z);
    TransitionEX(0, 10, 0, x, y, z, CalAtnAngle(l, m, n), calPHIL(l, m, n));
    axis(1, x, y, z);
    axis(2, l, m, n);
}

void CalObjectVectorPlandEl(float a, float b, float c, float d, float e, float f,
                            DevMatrix& frame) {
    frame[0] = {d, e, f, Length(d, e, f)};
    // Y is the cross product normal x in-plane direction, which keeps the frame right-handed:
    // normal (0, 0, 1) and direction (1, 0, 0) give (0, 1, 0). Parallel inputs give a Y axis of
    // length 0, which the later projections refuse.
    const float yx = F(double(b) * f - double(c) * e), yy = F(double(c) * d - double(a) * f),
                yz = F(double(a) * e - double(b) * d);
    frame[1] = {yx, yy, yz, Length(yx, yy, yz)};
    frame[2] = {a, b, c, Length(a, b, c)};
}

// Each measuring axis, taken with length 10, is expressed in the object frame; projecting an
// object vector on row j then yields its measuring coordinate j. This inverts the frame only while
// its axes are perpendicular to one another.
void CalMeasureVectorPlandEl(const DevMatrix& frame, DevMatrix& inverse) {
    for (size_t j = 0; j < 3; ++j) {
        std::array<float, 3> v{0, 0, 0};
        v[j] = 10;
        std::array<float, 3> c{};
        for (size_t k = 0; k < 3; ++k) {
            const auto& a = frame[k];
            c[k] = F(Quot(double(v[0]) * a[0] + double(v[1]) * a[1] + double(v[2]) * a[2], a[3]));
        }
        inverse[j] = {c[0], c[1], c[2], Length(c[0], c[1], c[2])};
    }
}

namespace {
// The projections of v on the three axes of a table.
void Project(const DevMatrix& axes, double vx, double vy, double vz, float& xt, float& yt,
             float& zt) {
    // Dividing the dot product by the stored length makes the result independent of how long the
    // axis is. An axis of length 0 throws.
    float* out[3] = {&xt, &yt, &zt};
    for (size_t k = 0; k < 3; ++k) {
        const auto& a = axes[k];
        *out[k] = F(Quot(vx * a[0] + vy * a[1] + vz * a[2], a[3]));
    }
}
} // namespace

void ConvertMeasureCToObjectC(const DevMatrix& frame, const std::array<float, 3>& origin, float xw,
                              float yw, float zw, float& xt, float& yt, float& zt) {
    Project(frame, double(xw) - origin[0], double(yw) - origin[1], double(zw) - origin[2], xt, yt,
            zt);
}

// Only the direction is turned back; the element's origin is not added, so a position comes out
// relative to it.
void ConvertObjectcToMeasuCPlandEl(const DevMatrix& inverse, float xw, float yw, float zw,
                                   float& xt, float& yt, float& zt) {
    Project(inverse, xw, yw, zw, xt, yt, zt);
}

// Both angles are in radians. The intermediate x1 and z1 are rounded to float before the second
// turn, unlike in TransitionEX. With a = 0 and b = pi/2, (0, 0, 1) goes to (1, 0, 0) apart from
// rounding.
void DevRotatePoint(float x, float y, float z, float& xr, float& yr, float& zr, float a, float b) {
    const float x1 = F(x * std::cos(double(b)) + z * std::sin(double(b)));
    const float y1 = y;
    const float z1 = F(-x * std::sin(double(b)) + z * std::cos(double(b)));
    xr = F(x1 * std::cos(double(a)) - y1 * std::sin(double(a)));
    yr = F(x1 * std::sin(double(a)) + y1 * std::cos(double(a)));
    zr = z1;
}

// ---- deviation

void EllTol(float A, float B, float x, float y, float& ex, float& ey) {
    const double a = A / 2.0, bb = B / 2.0;
    // The foot lies in the same half as the point, so y chooses the half of the ellipse to bisect.
    double lo = y >= 0 ? 0 : -bb, hi = y >= 0 ? bb : 0;
    double f = 10000000;
    float ym = 0;
    auto xAt = [&](float ymv) {
        const double q = Quot(double(ymv) * ymv, bb * bb);
        // Rounding may push the quotient just above 1 at the tip, hence the floor of 0 under the
        // root. The sign of x keeps the foot on the point's side.
        return Sgn(x) * std::sqrt(std::max(0.0, 1 - q)) * a;
    };
    while (std::fabs(f) >= 0.0005 && std::fabs(lo - hi) >= 0.0005) {
        ym = F((lo + hi) / 2);
        const double xm = xAt(ym);
        const double m = Quot(-a * a * ym, bb * bb * xm);
        // With m as dx/dy along the ellipse, f is half the derivative of the squared distance,
        // which is 0 at the foot. A positive f means the foot lies lower. For axes 20 and 10 and
        // the point (20, 0), the first ym = 2.5 gives f of about 15.6, so the upper bound drops to
        // 2.5.
        f = (xm - x) * m + (ym - y);
        if (f > 0) hi = ym;
        if (f < 0) lo = ym;
    }
    ey = ym;
    ex = F(xAt(ym));
}

// The point is expected in object coordinates, relative to the element's own origin; ElemX and
// ElemY serve only to derive a line's direction.
void Tolerance(const DevNominal& nom, float x, float y, float z, float& dx, float& dy, float& dz) {
    const std::string& k = nom.Kind;
    const double r = std::sqrt(double(x) * x + double(y) * y);
    if (k == "PT") {
        dx = x, dy = y, dz = 0;
    } else if (k == "LI") {
        // The foot along the line's direction; a line parallel to the
        // drawing's Y axis has no slope but a direction all the same.
        const double ux = double(nom.LiEndX) - nom.ElemX, uy = double(nom.LiEndY) - nom.ElemY;
        const double len = std::sqrt(ux * ux + uy * uy);
        Need(len > 0, "Division by zero");
        const double t = (x * ux + y * uy) / len;
        dx = F(x - t * ux / len);
        dy = F(y - t * uy / len);
        dz = 0;
    } else if (k == "CI" || k == "AR" || k == "CY") {
        // q is nominal radius over actual radius, so x - x * q is the radial excess along x.
        // Diameter 18 and point (6, 8) give r = 10, q = 0.9 and the deviation (0.6, 0.8). A point
        // on the axis has no radial direction and throws.
        const float q = F(Quot(nom.Diameter / 2.0, r));
        dx = F(x - x * q), dy = F(y - y * q), dz = 0;
    } else if (k == "SP") {
        // The same rule as for the circle, with the distance taken in space.
        const float s = F(Quot(nom.Diameter, 2 * std::sqrt(r * r + double(z) * z)));
        dx = F(x - x * s), dy = F(y - y * s), dz = F(z - z * s);
    } else if (k == "PL") {
        dx = 0, dy = 0, dz = z;
    } else if (k == "EL") {
        float ex = 0, ey = 0;
        EllTol(nom.AxisA, nom.AxisB, x, y, ex, ey);
        dx = F(double(x) - ex), dy = F(double(y) - ey), dz = 0;
    } else if (k == "CO") {
        // h0 is the apex height above the base circle and rn the nominal radius at height z. The
        // horizontal excess dev is split into the part perpendicular to the surface: dev * cos²
        // radially and dev * cos * sin along the axis. With a full angle of 90 degrees, diameter
        // 20 and point (8, 0, 4): h0 = 10, rn = 6, dev = 2, foot radius q = 7, so the deviation is
        // (1, 0, 1) and the foot (7, 0, 3) lies on the cone.
        const double beta = nom.ConeAngle / 2.0;
        const float tb = F(std::tan(beta));
        const float h0 = F(Quot(nom.Diameter / 2.0, tb));
        const float rn = F((double(h0) - z) * tb);
        const float dev = F(r - rn);
        const float r2 = F(double(dev) + rn);
        const double c = std::cos(beta);
        const float q = F(r2 - c * c * dev);
        const float ratio = F(Quot(q, r2));
        dx = F(x - double(x) * ratio);
        dy = F(y - double(y) * ratio);
        dz = F(dev * c * std::sin(beta));
    }
}

// ---- arc, scale, order

bool arc_angle(float x, float y, float extent, float& start, float& end) {
    // The branches bring the start angle into one turn from 0, unlike CalAtnAngle, which can
    // return a negative angle.
    if (x != 0) {
        const float a = F(std::atan(double(y) / x));
        if (x > 0 && y >= 0)
            start = a;
        else if (x < 0)
            start = F(a + kDevPi);
        else
            start = F(a + kDevTwoPi);
    } else if (y > 0) {
        start = F(kDevPi / 2);
    } else if (y < 0) {
        start = F(3.0 / 2 * kDevPi);
    } else {
        return false;
    }
    end = F(double(extent) + start);
    // At most one turn is taken off, so an arc across the +X axis ends at a smaller angle than it
    // starts: 270 degrees plus 180 gives 90. Comparing with the rounded 2pi lets a full circle
    // from 0 keep its end at 2pi instead of falling to 0.
    if (end > F(kDevTwoPi)) end = F(end - kDevTwoPi);
    return true;
}

void CalScale(const DevPointTable& pts, int count, float& scale) {
    for (int i = 1; i <= count && i <= pts.Count(); ++i) {
        const float ax = std::fabs(pts.At(1, i)), ay = std::fabs(pts.At(2, i));
        const float a = ay >= ax ? ay : ax;
        // The larger coordinate decides: (50, -100) gives 500 / 100 * 0.75 = 3.75. The scale is
        // only ever lowered, so the caller must start from a large value; with no points it stays
        // unchanged.
        const float candidate = F(Quot(500.0, a) * 0.75);
        if (candidate < scale) scale = candidate;
    }
}

namespace {
// Coordinates and measuring number move together, so order[i] keeps naming the point now in column
// i. Rows other than 1 and 2 stay where they are.
void Exchange(DevPointTable& pts, std::vector<int16_t>& order, int i, int j) {
    std::swap(pts.At(1, i), pts.At(1, j));
    std::swap(pts.At(2, i), pts.At(2, j));
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
}
void StartOrder(const DevPointTable& pts, std::vector<int16_t>& order) {
    const int n = pts.Count();
    // Entry 0 is a filler that keeps the indices equal to the table's columns, which start at 1.
    order.assign(static_cast<size_t>(n + 1), 0);
    for (int i = 1; i <= n; ++i)
        order[static_cast<size_t>(i)] = static_cast<int16_t>(i);
}
} // namespace

// An exchange sort that reorders the table itself: x values 3, 1, 2 become 1, 2, 3 and `order`
// becomes 2, 3, 1.
void LiCompare(DevPointTable& pts, std::vector<int16_t>& order) {
    StartOrder(pts, order);
    const int n = pts.Count();
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i; j <= n; ++j)
            if (pts.At(1, j) < pts.At(1, i)) Exchange(pts, order, i, j);
}

// Puts the points in the sequence of a walk round the curve. The points (5, 1), (-5, -1), (-5, 1),
// (5, -1) end as (-5, 1), (5, 1), (5, -1), (-5, -1) with `order` 3, 1, 4, 2.
void CiCompare(DevPointTable& pts, std::vector<int16_t>& order) {
    StartOrder(pts, order);
    const int n = pts.Count();
    auto x = [&](int i) { return pts.At(1, i); };
    auto y = [&](int i) { return pts.At(2, i); };
    int start = 0;
    for (int i = 1; i <= n; ++i) {
        if (y(i) < 0) {
            // A lower point in this column is exchanged for the next upper one. When none is left,
            // the upper half is complete and the lower half begins here.
            int found = 0;
            for (int j = i + 1; j <= n && !found; ++j)
                if (y(j) > 0) found = j;
            if (found) {
                Exchange(pts, order, i, found);
            } else if (i < n) {
                start = i;
                break;
            }
        }
        for (int j = i; j <= n; ++j)
            if (x(j) < x(i) && y(j) > 0) Exchange(pts, order, i, j);
    }
    // `start` is still 0 if the first loop ran to its end, as with a single lower point in the
    // last column; the pass then begins at column 1 and skips everything not below the axis.
    for (int i = std::max(start, 1); i <= n; ++i) {
        if (!(y(i) < 0)) continue;
        for (int j = i; j <= n; ++j)
            if (x(j) > x(i) && y(j) < 0) Exchange(pts, order, i, j);
    }
}

// ---- texts

std::array<std::string, 13> ElementPanels(const std::string& kind, const std::array<float, 13>& d,
                                          char decimalMark) {
    std::array<std::string, 13> p{};
    auto f3 = [&](const char* label, double v) {
        return std::string(label) + b::Format(v, "0.000", decimalMark);
    };
    // Panels `first`, first + 1, ... with these labels, each showing the value
    // of its own index.
    auto panels = [&](size_t first, std::initializer_list<const char*> labels) {
        for (const char* label : labels) {
            p[first] = f3(label, d[first]);
            ++first;
        }
    };
    panels(1, {"X:", "Y:", "Z:"});
    // Every kind with an axis or a normal shows its direction.
    for (const char* directed : {"LI", "CI", "AR", "EL", "PL", "CY", "CO"})
        if (kind == directed) panels(4, {"L:", "M:", "N:"});
    if (kind == "LI") {
        panels(7, {"H:", "F:"});
    } else if (kind == "CI") {
        panels(7, {"D:", "F:"});
    } else if (kind == "AR") {
        // An arc's values do not sit at their panel numbers: the radius is half of d[10], and the
        // extent in d[11] is shown in degrees, a negative one raised by a full turn, so -pi/2
        // reads 270.0.
        p[7] = f3("R:", d[10] / 2.0);
        double deg = platform::basic::RadToDeg(d[11]);
        if (d[11] < 0) deg += 360;
        p[8] = "A:" + b::Format(deg, "0.0", decimalMark);
    } else if (kind == "EL") {
        panels(7, {"L1:", "M1:", "N1:", "D1:", "D2:", "F:"});
    } else if (kind == "PL") {
        panels(7, {"L1:", "M1:", "N1:", "H1:", "H2:", "F:"});
    } else if (kind == "CY") {
        panels(7, {"D:", "H:", "F:"});
    } else if (kind == "CO") {
        panels(7, {"D:", "H:", "T:", "F:"});
    } else if (kind == "SP") {
        // A sphere has no direction, so its diameter takes panel 4, while d[5] is shown in panel
        // 7.
        p[4] = f3("D:", d[4]);
        p[7] = f3("F:", d[5]);
    }
    return p;
}

std::string RatioText(double devScale, double magni, char decimalMark) {
    // At magnification 5 the ratio is simply devScale * 0.6, so a scale of 3.75 gives 2.25.
    return b::Replace(b::Str(devScale * magni / 5 * 0.6), ".", std::string(1, decimalMark));
}

// Reads back what RatioText wrote, so both need the same decimal mark; it is turned into a point
// before the number is parsed. With `inch`, 2.54 becomes 0.1.
double RatioValue(const std::string& ratioText, char decimalMark, bool inch) {
    // A ratio beyond a double reads 0, which the legend refuses.
    const double v = b::ValOr(b::Replace(ratioText, std::string(1, decimalMark), "."), 0);
    return inch ? v / 25.4 : v;
}

double MagnificationInput(const std::string& text) {
    // A typed magnification beyond a double reads 0, which is refused.
    return b::ValOr(text, 0);
}

std::string ReadoutText(int mode, const std::array<float, 3>& point,
                        const std::array<float, 3>& deviation, const std::string& decimalFmt,
                        char decimalMark) {
    // The format setting may carry padding blanks, as its default does; trimming keeps them out of
    // the brackets.
    const std::string f = b::Trim(decimalFmt);
    auto triple = [&](const std::array<float, 3>& v) {
        return "(" + b::Format(v[0], f, decimalMark) + "," + b::Format(v[1], f, decimalMark) + "," +
               b::Format(v[2], f, decimalMark) + ")";
    };
    switch (mode) {
    case 1:
        return triple(point);
    case 2:
        return triple(deviation);
    case 3:
        return "[" + triple(point) + "," + triple(deviation) + "]";
    // An unknown mode gives an empty text rather than an error.
    default:
        return {};
    }
}

} // namespace preview
