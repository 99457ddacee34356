/*
 * Gives an arc fit the centre it starts from and, once the fit is done, works out how much of the
 * circle its kept points cover. Before the fit, ArcStartCentre picks three well spread edge
 * points, rating triangles by their smallest angle when there are several groups, and takes their
 * circumcentre. After it, ArcAngularExtent and KeptCoverage look up the fit's Kept indices in the
 * point list, so the list must keep its order in between. The remaining functions are plain
 * geometry for direction arrows and for tools in the picture. Nothing here holds state between
 * calls.
 */
#include "autotools/ArcExtent.h"

#include "imagetools/ToolSet.h"
#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>

namespace autotools {

namespace pb = platform::basic;
using imagetools::kPi;
using imagetools::kTwoPi;

// The cosine rule gives the cosine of each angle; the largest belongs to the smallest angle, and
// the minus sign makes a higher score a better triangle. Sides 3, 4 and 5 give 0, 0.6 and 0.8, so
// -0.8; an equilateral triangle reaches the best score, -0.5.
float triangle_minA_arccos(float a, float b, float c) {
    if (a * b * c == 0) return -1;
    const double ca =
        (static_cast<double>(b) * b + static_cast<double>(c) * c - static_cast<double>(a) * a) /
        (2.0 * b * c);
    const double cb =
        (static_cast<double>(a) * a + static_cast<double>(c) * c - static_cast<double>(b) * b) /
        (2.0 * a * c);
    const double cc =
        (static_cast<double>(a) * a + static_cast<double>(b) * b - static_cast<double>(c) * c) /
        (2.0 * a * b);
    return static_cast<float>(-std::max(std::max(ca, cb), cc));
}

namespace {

Pt Circumcentre(Pt p1, Pt p2, Pt p3) {
    // Perpendicular bisectors of P1P2 and P1P3, about P1.
    const double bx = p2.x - p1.x, by = p2.y - p1.y, cx = p3.x - p1.x, cy = p3.y - p1.y;
    // Twice the cross product of the two sides, so 0 means there is no circle. For (0,0), (2,0)
    // and (0,2) it is 8 and the centre comes out as (1,1).
    const double d = 2 * (bx * cy - by * cx);
    if (d == 0 || !std::isfinite(d)) throw FitError("the start points lie on one line");
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return {p1.x + (cy * b2 - by * c2) / d, p1.y + (bx * c2 - cx * b2) / d};
}

} // namespace

Pt ArcStartCentre(const EdgePointBuffer& buf, Pt toolCentre, double edgeNum) {
    const int g = buf.num_group_SP;
    const auto& rows = buf.EdgePoints;
    const int n = static_cast<int>(rows.size());
    if (g == 1) {
        const double span = buf.ArcToolSpan;
        if (span < kPi / 3) return toolCentre;
        int c = n;
        // On a long arc the third point is taken about 240 degrees along, so that the three stay
        // spread instead of closing up near a full turn. A full circle with edgeNum 100 gives c =
        // 66 and m = 34: rows near 0, 120 and 240 degrees.
        if (span >= 4 * kPi / 3) c = static_cast<int>(pb::Int((4 * kPi / 3) / span * edgeNum));
        // A row beyond the points or too near the first gives no triangle.
        c = std::clamp(c, std::min(3, n), n);
        // The middle row between the first and row c, counted from 1. With only two rows it
        // repeats one of them, and Circumcentre then throws.
        const int m = std::clamp(static_cast<int>(pb::Int((c + 1) / 2.0 + 0.5)), 1, n);
        return Circumcentre(rows[0], rows[static_cast<size_t>(c - 1)],
                            rows[static_cast<size_t>(m - 1)]);
    }
    std::vector<Pt> samples;
    for (int k = 1; k <= g; ++k) {
        if (buf.GroupPointCount[static_cast<size_t>(k)] < 1) continue;
        const auto& s = buf.GroupSamplePts[static_cast<size_t>(k)];
        samples.push_back({s[5], s[9]});
        samples.push_back({s[6], s[10]});
        // Up to ten groups give three samples each, 30 at most; beyond that two each, so the limit
        // is first passed at 31 groups.
        if (g <= 10) samples.push_back({s[7], s[11]});
    }
    // The search visits every triple: keep it to an even spread of samples.
    if (samples.size() > static_cast<size_t>(kMaxStartSamples)) {
        std::vector<int> idx(samples.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = static_cast<int>(i);
        std::vector<Pt> thin;
        for (int i : ThinEvenly(idx, kMaxStartSamples))
            thin.push_back(samples[static_cast<size_t>(i)]);
        samples = std::move(thin);
    }
    if (samples.size() < 3) throw FitError("too few sample points for a start centre");
    // The score of a degenerate triangle, which a triple must beat. If none does, the first three
    // samples stay chosen and Circumcentre throws when they lie on one line.
    float best = -1.0f;
    size_t bi = 0, bj = 1, bl = 2;
    for (size_t i = 0; i < samples.size(); ++i)
        for (size_t j = i + 1; j < samples.size(); ++j)
            for (size_t l = j + 1; l < samples.size(); ++l) {
                auto d = [&](size_t u, size_t v) {
                    return static_cast<float>(
                        std::hypot(samples[u].x - samples[v].x, samples[u].y - samples[v].y));
                };
                const float score = triangle_minA_arccos(d(i, j), d(i, l), d(l, j));
                if (score > best) best = score, bi = i, bj = j, bl = l;
            }
    return Circumcentre(samples[bi], samples[bj], samples[bl]);
}

namespace {

// Angle on the screen, counter-clockwise from the right, from 0 up to a full turn. Pixel y runs
// down, hence -dy: (1, 1) points down-right and gives -45 degrees, turned into 315.
double ImageAngle(double dx, double dy) {
    if (dx == 0) return dy > 0 ? 3 * kPi / 2 : kPi / 2;
    double a = std::atan(-dy / dx);
    if (dx > 0 && dy > 0)
        a += kTwoPi;
    else if (dx < 0)
        a += kPi;
    return a;
}

// Maps a one pixel step in screen direction `a` and the origin through the calibration.
// Subtracting the two removes the shift, leaving only the direction on the stage.
double StageDirection(const ImageCalibration& cal, double a) {
    double x1 = std::cos(a), y1 = -std::sin(a), x0 = 0, y0 = 0;
    cal.PixelToPosiD(x1, y1);
    cal.PixelToPosiD(x0, y0);
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx == 0) return dy > 0 ? kPi / 2 : 3 * kPi / 2;
    double d = std::atan(dy / dx);
    if (dx > 0 && dy < 0)
        d += kTwoPi;
    else if (dx < 0)
        d += kPi;
    return d;
}

} // namespace

ArcAngles ArcAngularExtent(const EdgePointBuffer& buf, const CircleFit& fit,
                           const ImageCalibration& cal, Pt gauge) {
    // Segments: the first and the last kept row of each group.
    std::vector<char> kept(buf.EdgePoints.size(), 0);
    for (int j : fit.Kept)
        if (j >= 0 && static_cast<size_t>(j) < kept.size()) kept[static_cast<size_t>(j)] = 1;
    struct Seg {
        Pt a, b;
    };
    std::vector<Seg> segs;
    size_t offset = 0;
    const int g = buf.num_group_SP;
    for (int k = 1; k <= g; ++k) {
        // A single group owns all the rows whatever its count says; several groups lie one after
        // another, each as long as its count.
        const size_t p = g == 1 ? buf.EdgePoints.size()
                                : static_cast<size_t>(std::max<int16_t>(
                                      buf.GroupPointCount[static_cast<size_t>(k)], 0));
        int first = -1, last = -1;
        for (size_t r = offset; r < offset + p && r < kept.size(); ++r)
            if (kept[r]) {
                if (first < 0) first = static_cast<int>(r);
                last = static_cast<int>(r);
            }
        if (first >= 0)
            segs.push_back({buf.EdgePoints[static_cast<size_t>(first)],
                            buf.EdgePoints[static_cast<size_t>(last)]});
        // Moves on even when the group kept nothing, otherwise the later groups would read the
        // wrong rows.
        offset += p;
    }
    auto toPixel = [&](Pt q) {
        double dx = q.x, dy = q.y;
        cal.PosiToPixelDelta(dx, dy);
        const double c = std::cos(cal.ScaleAngle), s = std::sin(cal.ScaleAngle);
        return Pt{320 + dx * c + dy * s, 240 - dx * s + dy * c};
    };
    const Pt centre = toPixel({fit.CX + gauge.x, fit.CY + gauge.y});
    struct End {
        double angle;
        int no; // 2r - 1 the first end of segment r, 2r its second
    };
    std::vector<End> ends;
    std::vector<std::pair<double, double>> segAngles;
    for (size_t r = 0; r < segs.size(); ++r) {
        // The ends move by the gauge offset like the centre, so the angles
        // are taken about the centre the points belong to.
        const Pt a = toPixel({segs[r].a.x + gauge.x, segs[r].a.y + gauge.y});
        const Pt b = toPixel({segs[r].b.x + gauge.x, segs[r].b.y + gauge.y});
        const double p = ImageAngle(a.x - centre.x, a.y - centre.y);
        const double q = ImageAngle(b.x - centre.x, b.y - centre.y);
        segAngles.push_back({p, q});
        ends.push_back({p, static_cast<int>(2 * r + 1)});
        ends.push_back({q, static_cast<int>(2 * r + 2)});
    }
    // Stable, so a segment of a single kept point has its start ahead of its end and spans 0.
    std::stable_sort(ends.begin(), ends.end(),
                     [](const End& x, const End& y) { return x.angle < y.angle; });
    // The extent is the shortest arc holding all segments, which leaves out the widest gap.
    // Segments 10 to 50 and 90 to 130 degrees: from 10 round to 130 is 120, from 90 round to 50 is
    // 320, so 10 to 130 wins. Without any segment both angles stay 0.
    double a1 = 0, a2 = 0, bestSpan = 0;
    bool found = false;
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i].no % 2 == 0) continue;
        const double A = ends[i].angle;
        const size_t own = static_cast<size_t>((ends[i].no - 1) / 2);
        bool inside = false;
        for (size_t r = 0; r < segAngles.size() && !inside; ++r) {
            if (r == own) continue;
            const double p = segAngles[r].first, q = segAngles[r].second;
            // A segment whose end is not above its start runs through 0: with 350 to 20, a start
            // at 5 lies inside. Such a start cannot open the extent.
            inside = q > p ? (p < A && A < q) : (A > p || A < q);
        }
        if (inside) continue;
        // The end just before this start, going round, is where the points stop ahead of the gap.
        const double end = ends[i == 0 ? ends.size() - 1 : i - 1].angle;
        double span = end - A;
        if (A > end) span += kTwoPi;
        if (!found || span < bestSpan) found = true, bestSpan = span, a1 = A, a2 = end;
    }
    ArcAngles out;
    out.imageA1 = a1, out.imageA2 = a2;
    // The ends change places: the stage start comes from the screen's last angle. The sweep below
    // is taken from the screen angles and is never negative; 300 to 40 degrees gives 100.
    out.start = StageDirection(cal, a2);
    out.end = StageDirection(cal, a1);
    out.sweep = a2 - a1 + (a1 > a2 ? kTwoPi : 0);
    return out;
}

double KeptCoverage(const std::vector<Pt>& pts, const CircleFit& fit) {
    std::vector<double> a;
    for (int j : fit.Kept)
        if (j >= 0 && static_cast<size_t>(j) < pts.size())
            a.push_back(std::atan2(pts[static_cast<size_t>(j)].y - fit.CY,
                                   pts[static_cast<size_t>(j)].x - fit.CX));
    if (a.size() < 2) return 0;
    std::sort(a.begin(), a.end());
    // The gap across the join of the sorted angles, from the last back to the first. Points at 0,
    // 90 and 180 degrees leave 180 here, so they cover 180.
    double gap = a.front() + kTwoPi - a.back();
    for (size_t i = 1; i < a.size(); ++i)
        gap = std::max(gap, a[i] - a[i - 1]);
    return kTwoPi - gap;
}

int YellowRectIndex(float dx, float dy) {
    if (dx == 0) return dy > 0 ? 8 : 4;
    if (dy == 0) return dx > 0 ? 2 : 6;
    const double t = std::atan(static_cast<double>(dy) / dx);
    // 67.5 and 22.5 degrees in radians, which makes eight sectors of 45 degrees, each centred on
    // its arrow.
    const double hi = 1.1780972, lo = 0.3926991;
    if (dx > 0) {
        if (t > hi) return 8;
        if (t > lo) return 1;
        if (t > -lo) return 2;
        if (t > -hi) return 3;
        return 4;
    }
    // The arctangent is the same for opposite directions, so on the left side the same bands give
    // the opposite arrows: (-1, 1) has -45 degrees and gives 7.
    if (t > hi) return 4;
    if (t > lo) return 5;
    if (t > -lo) return 6;
    if (t > -hi) return 7;
    return 8;
}

bool CheckInRect(float x, float y, float x1, float x2, float y1, float y2) {
    // Negating the value with both bounds puts them in order: 5 between 10 and 0 becomes -5
    // between -10 and 0.
    if (x1 > x2) x = -x, x1 = -x1, x2 = -x2;
    if (y1 > y2) y = -y, y1 = -y1, y2 = -y2;
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

ArcControlPoints ArcControls(const imagetools::ToolSet& t) {
    const double rm = (t.ArcToolR1 + t.ArcToolR2) / 2.0;
    const double a1 = t.ArcToolA1, a2 = t.ArcToolA2;
    // When the sweep passes 0 the plain mean lies on the far side: 350 and 30 degrees give 190,
    // and half a turn more is 370, which is 10.
    const double am = a1 < a2 ? (a1 + a2) / 2 : (a1 + a2) / 2 + kPi;
    auto at = [&](double a) {
        // The sine is added to y, so the tool's angles follow the pixel axes, unlike those of
        // ImageAngle.
        return imagetools::PtF{static_cast<float>(t.ArcToolCX + rm * std::cos(a)),
                               static_cast<float>(t.ArcToolCY + rm * std::sin(a))};
    };
    return {at(a1), at(a2), at(am)};
}

bool ArcInView(const ArcControlPoints& c, bool needAll) {
    auto in = [](imagetools::PtF p) { return CheckInRect(p.x, p.y, 0, 640, 0, 480); };
    return needAll ? in(c.s1) && in(c.s2) && in(c.mid) : in(c.s1) || in(c.s2) || in(c.mid);
}

} // namespace autotools
