/*
 * Lays families of scan lines over a band or a ring sector and collects the edge points found on
 * them for a line or circle fit, and computes two kinds of centre point. Both scans check the
 * direction first, then the step count, round the line ends to whole pixels and run the lines
 * through ScanInto, which fills a local table. The fit is called once, after the last line; a
 * SearchError on the way drops the whole table.
 */
#include "imagetools/ScanLayouts.h"

#include "imagetools/SearchGeometry.h"
#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>

namespace imagetools {

namespace {

constexpr int16_t kMsgBandDirection = 1536, kMsgRingDirection = 1535;

// The step count of a setting, rounded halves to even; 0 when unusable.
int Steps(double setting) {
    // Tested before rounding, so that neither a NaN nor an infinity reaches the integer cast.
    if (!std::isfinite(setting)) return 0;
    const double n = platform::basic::RoundHalfEven(setting);
    // n steps make n + 1 lines, so the limit of 1000 steps keeps a full scan within the table's
    // 1001 rows. A setting of 0.5 rounds to 0 and is refused.
    return n >= 1 && n < ScanPtTable::kRows ? static_cast<int>(n) : 0;
}

// One scan line; a found edge is the next row.
void ScanInto(EdgeFinder& f, ScanHandOver& out, ScanPtTable& t, double fx, double fy, double tx,
              double ty) {
    double x = 0, y = 0;
    // A line without an edge adds no row, so the table may end up shorter than the number of
    // lines, or empty.
    if (!out.ScanEdge(f, Pixel16(fx), Pixel16(fy), Pixel16(tx), Pixel16(ty), x, y)) return;
    if (t.count >= ScanPtTable::kRows) return;
    ++t.count;
    t.rows[static_cast<size_t>(t.count)] = {x, y};
}

} // namespace

bool CalBandScanPts(EdgeFinder& f, ScanHandOver& out, double RT_SP_num, float x1, float y1,
                    float x2, float y2, float x3, float y3, float x4, float y4, int16_t dir) {
    if (dir != 1 && dir != -1) {
        out.ShowMessage(kMsgBandDirection);
        return false;
    }
    const int n = Steps(RT_SP_num);
    if (n == 0) return false;
    ScanPtTable t;
    try {
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            // Halves go to the even pixel: a side from 0 to 10 in 4 steps gives 0, 2, 5, 8, 10.
            const double ax = platform::basic::RoundHalfEven(x1 + (x3 - x1) * s);
            const double ay = platform::basic::RoundHalfEven(y1 + (y3 - y1) * s);
            const double bx = platform::basic::RoundHalfEven(x2 + (x4 - x2) * s);
            const double by = platform::basic::RoundHalfEven(y2 + (y4 - y2) * s);
            if (dir == 1)
                ScanInto(f, out, t, bx, by, ax, ay);
            else
                ScanInto(f, out, t, ax, ay, bx, by);
        }
    } catch (const SearchError&) {
        return false; // a line beyond 16-bit pixel positions
    }
    out.FitScanLine(t, t.count);
    return true;
}

bool CalRingScanPts(EdgeFinder& f, ScanHandOver& out, double AR_SP_num, float cx, float cy,
                    float x1, float y1, float x2, float y2, float sweep, int16_t sense,
                    int16_t dir) {
    if (dir != 1 && dir != -1) {
        out.ShowMessage(kMsgRingDirection);
        return false;
    }
    const int n = Steps(AR_SP_num);
    const double r1 = std::hypot(double(x1) - cx, double(y1) - cy);
    const double r2 = std::hypot(double(x2) - cx, double(y2) - cy);
    if (n == 0 || r2 == 0) return false; // no start direction without a second radius
    const double dx = double(x2) - cx, dy = double(y2) - cy;
    double theta0;
    // Dividing the smaller difference by the larger avoids a zero divisor, as r2 > 0 rules out
    // both being 0. A P2 straight below the centre gives pi / 2, one straight above 3 pi / 2.
    if (std::fabs(dy) < std::fabs(dx))
        theta0 = std::atan(dy / dx) + (dx < 0 ? kPi : 0);
    else
        theta0 = kPi / 2 - std::atan(dx / dy) + (dy < 0 ? kPi : 0);
    if (theta0 < 0) theta0 += kTwoPi;
    ScanPtTable t;
    try {
        for (int i = 0; i <= n; ++i) {
            // With y down, a positive sense turns from right towards the bottom of the image,
            // clockwise on the screen.
            const double th = theta0 + sense * double(sweep) * i / n;
            const double c = std::cos(th), s = std::sin(th);
            const double q1x = platform::basic::RoundHalfEven(cx + r1 * c);
            const double q1y = platform::basic::RoundHalfEven(cy + r1 * s);
            const double q2x = platform::basic::RoundHalfEven(cx + r2 * c);
            const double q2y = platform::basic::RoundHalfEven(cy + r2 * s);
            if (dir == 1)
                ScanInto(f, out, t, q2x, q2y, q1x, q1y);
            else
                ScanInto(f, out, t, q1x, q1y, q2x, q2y);
        }
    } catch (const SearchError&) {
        return false;
    }
    out.FitScanCircle(t, t.count, cx, cy);
    return true;
}

bool CalQuadCentroid(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     QuadCentroid& q) {
    // Area of the triangle (P1, Pa, Pb) from its sides about P1.
    auto area = [&](double ax, double ay, double bx, double by, double& A) {
        const double a = std::hypot(ax - x1, ay - y1), b = std::hypot(bx - x1, by - y1);
        const double c = std::hypot(ax - bx, ay - by);
        if (a == 0 || b == 0) return false;
        const double cg = (a * a + b * b - c * c) / (2 * a * b);
        // Rounding can push the cosine of a flat triangle slightly past 1, and the clamp keeps the
        // root real. The area comes out positive whichever way round the corners run.
        A = 0.5 * a * b * std::sqrt(std::max(0.0, 1 - cg * cg));
        return true;
    };
    double A1 = 0, A2 = 0;
    if (!area(x2, y2, x3, y3, A1) || !area(x3, y3, x4, y4, A2)) return false;
    // Written as a negation so that a NaN sum is refused too.
    if (!(A1 + A2 > 0)) return false;
    const double c1x = (double(x1) + x2 + x3) / 3, c1y = (double(y1) + y2 + y3) / 3;
    const double c2x = (double(x1) + x3 + x4) / 3, c2y = (double(y1) + y3 + y4) / 3;
    q.QuadArea = static_cast<float>(A1 + A2);
    // Each triangle's centroid weighs by its area: the rectangle (0,0), (4,0), (4,2), (0,2) has
    // two areas of 4 and centroids (8/3, 2/3) and (4/3, 4/3), giving (2, 1).
    q.QuadCX = static_cast<float>((A1 * c1x + A2 * c2x) / (A1 + A2));
    q.QuadCY = static_cast<float>((A1 * c1y + A2 * c2y) / (A1 + A2));
    return true;
}

void CalArcMeanPoint(float a1, float a2, float r, float cx, float cy, float& ArcMeanX,
                     float& ArcMeanY) {
    double from = a1;
    // From 3 pi / 2 to pi / 2 the start becomes -pi / 2, so the arc runs through 0 instead of
    // backwards.
    if (a1 > a2) from -= kTwoPi;
    const double q = (a2 - from) / 4;
    double sc = 0, ss = 0;
    for (double k : {0.5, 1.5, 2.5, 3.5}) {
        sc += std::cos(from + k * q);
        ss += std::sin(from + k * q);
    }
    ArcMeanX = static_cast<float>(cx + r * sc / 4);
    // The sine is subtracted because these angles run counter-clockwise while y points down,
    // unlike the angles of the ring scan.
    ArcMeanY = static_cast<float>(cy - r * ss / 4);
}

} // namespace imagetools
