/*
 * Turns the corners, radii and angles of a tool into whole-pixel scan lines. The builders share no
 * state: each one overwrites its output, refuses a tool that is too small and lays its lines so
 * that they start where the edge search is to begin. None of them cuts its lines to the picture,
 * so a line must pass through ClipToFrame before its pixels are read. The size check comes before
 * the count check, so a tool that is too small returns false even when its line count is unusable.
 */
#include "autotools/ScanLines.h"

#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace autotools {

namespace pb = platform::basic;
using imagetools::kPi;
using imagetools::kTwoPi;

namespace {

int16_t CInt(double v) {
    return pb::CInt(v);
}

int Count(double spNum) {
    // The negated comparison also catches NaN, and the upper bound keeps the rounded value within
    // int16_t.
    if (!(spNum >= 0.5) || !std::isfinite(spNum) || spNum > 32767)
        throw std::domain_error("scan-line setting is no count");
    return CInt(spNum);
}

} // namespace

bool ClipToFrame(ScanLine& line) {
    double x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    // The segment is start + t * (dx, dy) with t from 0 to 1, tested against the left, right, top
    // and bottom border. A negative p enters the frame there and raises t0; a positive p leaves it
    // and lowers t1. From (-100, 240) to (100, 240) the left border gives t0 = -100 / -200 = 0.5,
    // and the line becomes (0, 240) to (100, 240).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, (kFrameWidth - 1) - x1, y1, (kFrameHeight - 1) - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this border: there is no crossing to divide for, and a negative q means the
        // whole line lies beyond it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // Rounded towards the inside of the segment, so both ends stay in the frame.
    auto inside = [](double v, int hi) {
        return static_cast<int16_t>(std::clamp(std::round(v), 0.0, static_cast<double>(hi)));
    };
    // Written only on success; a line that misses the frame keeps its old ends.
    line = {inside(x1 + t0 * dx, kFrameWidth - 1), inside(y1 + t0 * dy, kFrameHeight - 1),
            inside(x1 + t1 * dx, kFrameWidth - 1), inside(y1 + t1 * dy, kFrameHeight - 1)};
    return true;
}

bool PointScanLine(const imagetools::ToolSet& t, ScanLine& line) {
    // The ends are stored even when the result is false, and the length is taken between the
    // rounded pixels.
    line = {CInt(t.LineToolX1), CInt(t.LineToolY1), CInt(t.LineToolX2), CInt(t.LineToolY2)};
    const double len = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
    return len >= 5;
}

bool BoxScanLines(const imagetools::ToolSet& t, bool parallel, double spNum,
                  std::vector<ScanLine>& lines) {
    lines.clear();
    struct P {
        double x, y;
    };
    P A, B, C;
    if (parallel) {
        // The parallel tool keeps Singles.
        A = {t.ParaToolX2, t.ParaToolY2}, B = {t.ParaToolX3, t.ParaToolY3};
        C = {t.ParaToolX4, t.ParaToolY4};
    } else {
        const double X1 = t.BoxToolX1, Y1 = t.BoxToolY1, X2 = t.BoxToolX2, Y2 = t.BoxToolY2;
        const double X3 = t.BoxToolX3, Y3 = t.BoxToolY3, X4 = t.BoxToolX4, Y4 = t.BoxToolY4;
        A = {X1 + 0.02 * (X4 - X1), Y1 + 0.02 * (Y2 - Y1)};
        B = {X2 + 0.02 * (X3 - X2), Y2 + 0.02 * (Y1 - Y2)};
        C = {X3 + 0.02 * (X2 - X3), Y3 + 0.02 * (Y4 - Y3)};
    }
    // D closes the parallelogram, so every scan line can be A-B moved along A-D.
    const P D{A.x + C.x - B.x, A.y + C.y - B.y};
    if (std::hypot(A.x - B.x, A.y - B.y) < 5 || std::hypot(A.x - C.x, A.y - C.y) < 5) return false;
    const int n = Count(spNum);
    // The loop walks the axis on which A-D covers more pixels, so neighbouring lines differ by at
    // least one whole pixel.
    const bool steep = std::fabs(D.y - A.y) > std::fabs(D.x - A.x);
    const double e = steep ? std::fabs(D.y - A.y) : std::fabs(D.x - A.x);
    // The spacing is cut to whole pixels, so more lines than asked for can result: 192 pixels at n
    // = 10 give w = 19 and 11 lines. The minimum of 1 keeps the loop moving when n exceeds the
    // pixels available.
    const int w = std::max(1, static_cast<int>(pb::Int(e / n)));
    const double bx = B.x - A.x, by = B.y - A.y;
    if (steep) {
        const int from = CInt(A.y), to = CInt(D.y);
        const int step = (D.y > A.y ? 1 : -1) * w;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            // Position on A-D at this row. Int rounds down for negative values too, so adding 0.5
            // rounds alike on falling and rising sides.
            const int16_t x = CInt(A.x + pb::Int((D.x - A.x) * (i - A.y) / (D.y - A.y) + 0.5));
            lines.push_back({x, static_cast<int16_t>(i), CInt(x + bx), CInt(i + by)});
        }
    } else {
        // A side A-D without extent would make the loop's step 0: no lines.
        if (D.x == A.x) return true;
        const int from = CInt(A.x), to = CInt(D.x);
        const int step = (D.x > A.x ? 1 : -1) * w;
        for (int j = from; step > 0 ? j <= to : j >= to; j += step) {
            const int16_t y = CInt(A.y + pb::Int((D.y - A.y) * (j - A.x) / (D.x - A.x) + 0.5));
            lines.push_back({static_cast<int16_t>(j), y, CInt(j + bx), CInt(y + by)});
        }
    }
    return true;
}

bool CircleScanLines(const imagetools::ToolSet& t, double spNum, std::vector<ScanLine>& lines,
                     int16_t& ringScanInward) {
    lines.clear();
    const double cx = t.CircleToolCX, cy = t.CircleToolCY;
    const bool forward = t.CircleToolR2 >= t.CircleToolR1;
    const double rIn = std::fabs(forward ? t.CircleToolR1 : t.CircleToolR2);
    const double rOut = std::fabs(forward ? t.CircleToolR2 : t.CircleToolR1);
    if (std::fabs(t.CircleToolR2 - t.CircleToolR1) < 5.0f) return false;
    // Set only once the ring has passed the size check; a refused ring leaves the caller's value
    // alone.
    ringScanInward = forward ? 0 : -1;
    const int count = Count(spNum);
    const double step = kTwoPi / spNum;
    for (int i = 1; i <= count; ++i) {
        const double th = (i - 1) * step;
        const auto px = [&](double r) {
            return static_cast<int16_t>(std::floor(cx + r * std::cos(th) + 0.5));
        };
        const auto py = [&](double r) {
            return static_cast<int16_t>(std::floor(cy + r * std::sin(th) + 0.5));
        };
        // Built from the inner to the outer radius and turned round when the first radius is the
        // larger. With centre (320, 240) and radii 50 and 100 the first line is (370, 240) to
        // (420, 240); with radii 100 and 50 it runs the other way.
        const ScanLine in{px(rIn), py(rIn), px(rOut), py(rOut)};
        lines.push_back(forward ? in : ScanLine{in.x2, in.y2, in.x1, in.y1});
    }
    return true;
}

bool ArcScanLines(const imagetools::ToolSet& t, double spNum, ArcScan& scan) {
    scan = ArcScan{};
    const double C[2] = {static_cast<double>(CInt(t.ArcToolCX)),
                         static_cast<double>(CInt(t.ArcToolCY))};
    scan.cx = C[0], scan.cy = C[1];
    const double r1 = t.ArcToolR1, r2 = t.ArcToolR2;
    const double rmin = r1 <= r2 ? r1 : r2, rmax = r1 <= r2 ? r2 : r1;
    // The tool's angles grow clockwise on the screen because y points down. Counted
    // counter-clockwise, the sector therefore starts at ArcToolA2 and ends at ArcToolA1.
    double S[2] = {static_cast<double>(CInt(t.ArcToolCX + rmin * std::cos(t.ArcToolA2))),
                   static_cast<double>(CInt(t.ArcToolCY + rmin * std::sin(t.ArcToolA2)))};
    double E[2] = {static_cast<double>(CInt(t.ArcToolCX + rmax * std::cos(t.ArcToolA1))),
                   static_cast<double>(CInt(t.ArcToolCY + rmax * std::sin(t.ArcToolA1)))};
    if (std::fabs(t.ArcToolR2 - t.ArcToolR1) < 5.0f) return false;
    scan.ringScanInward = t.ArcToolR2 < t.ArcToolR1 ? -1 : 0;
    // Taken from the rounded points, and before angle() may nudge them, so the nudge changes the
    // angles but not the radii.
    const double rS = std::hypot(S[0] - C[0], S[1] - C[1]);
    const double rE = std::hypot(E[0] - C[0], E[1] - C[1]);
    auto angle = [&](double(&P)[2]) {
        // A point straight above, below or beside the centre is nudged by a
        // pixel so that neither difference is 0.
        for (int i = 0; i < 2; ++i)
            if (P[i] == C[i]) P[i] += 1;
        const double dx = P[0] - C[0], dy = P[1] - C[1];
        // atan covers only the right half plane, so the quadrant is restored by hand. A point 10
        // right of and 10 below the centre gives -pi/4, then 7 pi/4.
        double a = std::atan(-dy / dx);
        if (dx < 0)
            a += kPi;
        else if (-dy < 0)
            a += kTwoPi;
        return a;
    };
    scan.aS = angle(S);
    scan.aE = angle(E);
    const int n = Count(spNum);
    // A sector across angle 0 is unwrapped: from 350 to 20 degrees the span is 30.
    scan.span = scan.aE > scan.aS ? scan.aE - scan.aS : scan.aE - scan.aS + kTwoPi;
    const double step = scan.span / n;
    for (int i = 0; i <= n; ++i) {
        const double th = scan.aS + i * step;
        auto pt = [&](double r) {
            return std::pair<int16_t, int16_t>{
                static_cast<int16_t>(pb::Int(r * std::cos(th) + C[0] + 0.5)),
                static_cast<int16_t>(pb::Int(-r * std::sin(th) + C[1] + 0.5))};
        };
        const auto in = pt(rS), out = pt(rE);
        if (scan.ringScanInward == -1)
            scan.lines.push_back({out.first, out.second, in.first, in.second});
        else
            scan.lines.push_back({in.first, in.second, out.first, out.second});
    }
    return true;
}

// Works in Single precision throughout. Corners (100, 100), (100, 200), (300, 200), (300, 100)
// give Pa (104, 102), Pb (104, 198), Pc (296, 198) and, as Pa + Pc - Pb, Pd (296, 102).
std::array<float, 8> SilhouetteCountQuad(const imagetools::ToolSet& t) {
    const float X1 = t.BoxToolX1, Y1 = t.BoxToolY1, X2 = t.BoxToolX2, Y2 = t.BoxToolY2;
    const float X3 = t.BoxToolX3, Y3 = t.BoxToolY3, X4 = t.BoxToolX4, Y4 = t.BoxToolY4;
    const float pax = X1 + 0.02f * (X4 - X1), pay = Y1 + 0.02f * (Y2 - Y1);
    const float pbx = X2 + 0.02f * (X3 - X2), pby = Y2 + 0.02f * (Y1 - Y2);
    const float pcx = X3 + 0.02f * (X2 - X3), pcy = Y3 + 0.02f * (Y4 - Y3);
    return {pax, pay, pbx, pby, pcx, pcy, pax + pcx - pbx, pay + pcy - pby};
}

} // namespace autotools
