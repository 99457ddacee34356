// The field tool's run: two half rings over the ends of a slot and two bands
// across its sides, laid by the ring and band scans and fitted, joined into the slot's outline, and
// its area centroid; two lines, two arcs and the point handed on as elements.
#include "autotools/AutoTools.h"
#include "autotools/DoubleRect.h"
#include "autotools/FieldTool.h"
#include "imagetools/ScanLayouts.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace autotools {

namespace {

constexpr int16_t kMsgFieldWidthZero = 1519;
constexpr QRgb kLightMagenta = 0xFFFF00FF;

// A fitted side as a point and a direction.
struct Side {
    // The direction is not a unit vector; Junction scales its parameter to match, so the length
    // does not matter.
    double x = 0, y = 0, dx = 0, dy = 0;
};

// Brings both line forms to one shape, so a vertical side needs no infinite slope: x = b y + a
// becomes the point (a, 0) with direction (b, 1).
Side SideOf(const LineFit& f) {
    if (f.Orient == 1) return {0, f.Icpt, 1, f.Slope};
    return {f.Icpt, 0, f.Slope, 1};
}

// Where the side meets the line through c and a.
PtF Junction(const Side& s, PtF c, PtF a) {
    // Solves s + u d = c + v e by crossing both sides with e, which removes v. For the side y =
    // 10, c = (50, 0) and a = (50, 12), den is 12 and u is 50, giving (50, 10): the tangent point
    // at 12 is pulled onto the fitted side.
    const double ex = a.x - c.x, ey = a.y - c.y;
    const double den = s.dx * ey - s.dy * ex;
    if (den == 0 || !std::isfinite(den)) throw FitError("a side runs along its end's radius");
    const double u = ((c.x - s.x) * ey - (c.y - s.y) * ex) / den;
    return {static_cast<float>(s.x + u * s.dx), static_cast<float>(s.y + u * s.dy)};
}

} // namespace

// Receives the callbacks of one band scan: edges are searched through the running tool, and the
// finished point table is fitted here. line and circle stay empty until a fit is handed over,
// which is how the callers notice a scan that produced none. It holds a reference to the tool, so
// it must not outlive the call that made it.
class AutoTools::BandFits final : public imagetools::ScanHandOver {
public:
    BandFits(AutoTools& run, double keep) : run_(run), keep_(keep) {}

    bool ScanEdge(imagetools::EdgeFinder& f, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  double& x, double& y) override {
        // A scan line without an edge is reported as false and leaves no mark.
        if (!run_.FindEdge(f, ScanLine{x1, y1, x2, y2}, x, y)) return false;
        run_.MarkFound(f);
        return true;
    }
    void FitScanLine(const imagetools::ScanPtTable& t, int16_t count) override {
        Take(t, count);
        line = FitLineTrimmed(pts, keep_);
    }
    void FitScanCircle(const imagetools::ScanPtTable& t, int16_t count, double cx,
                       double cy) override {
        Take(t, count);
        circle = FitCircleTrimmed(pts, keep_, {cx, cy}, CircleTest::Coarse);
    }
    void ShowMessage(int16_t number) override { run_.host_.ShowMessage(number, true); }

    // Kept in the fit's order, because the Kept indexes of a circle fit refer to positions in this
    // list.
    std::vector<Pt> pts;
    std::optional<LineFit> line;
    std::optional<CircleFit> circle;

private:
    void Take(const imagetools::ScanPtTable& t, int16_t count) {
        pts.clear();
        // The table's rows count from 1, so row 0 is skipped and row 1 becomes pts[0].
        for (int i = 1; i <= count; ++i)
            pts.push_back({t.rows[static_cast<size_t>(i)][0], t.rows[static_cast<size_t>(i)][1]});
    }

    AutoTools& run_;
    double keep_;
};

// Fits the circle over one end and returns the scanned points through pts. The caller needs both,
// since the fit names its kept points by index.
CircleFit AutoTools::ScanArcBand(imagetools::EdgeFinder& f, PtF c, PtF p1, PtF p2, double sweep,
                                 int turn, int polarity, std::vector<Pt>& pts) {
    BandFits fits(*this, 2.0 / 3.0);
    // A failed scan short-circuits the test; a scan that succeeds without handing over a circle is
    // treated the same way.
    if (!imagetools::CalRingScanPts(f, fits, host_.Settings().AR_SP_num, c.x, c.y, p1.x, p1.y, p2.x,
                                    p2.y, static_cast<float>(sweep), static_cast<int16_t>(turn),
                                    static_cast<int16_t>(polarity)) ||
        !fits.circle)
        throw std::domain_error("no ring of scan lines over the end");
    pts = std::move(fits.pts);
    return *fits.circle;
}

// The straight counterpart of ScanArcBand: a1 and b1 bound the band at one end, a2 and b2 at the
// other. The points are dropped with the local object, as only the line is used.
LineFit AutoTools::ScanLineBand(imagetools::EdgeFinder& f, PtF a1, PtF b1, PtF a2, PtF b2,
                                int polarity, double keep) {
    BandFits fits(*this, keep);
    if (!imagetools::CalBandScanPts(f, fits, host_.Settings().RT_SP_num, a1.x, a1.y, b1.x, b1.y,
                                    a2.x, a2.y, b2.x, b2.y, static_cast<int16_t>(polarity)) ||
        !fits.line)
        throw std::domain_error("no scan lines across the band");
    return *fits.line;
}

// Scans the ends first, because their centres fix the centre line, the tangent points and the A
// and B sides that the straight sides are then joined to. The scan helpers and geometry checks
// throw on failure, and the segments and arcs are stored only after the four fits and four
// junctions have succeeded.
void AutoTools::ScanField(imagetools::EdgeFinder& f) {
    const imagetools::ToolSet& t = host_.Tools();
    FieldGeometry g;
    if (!FieldConstruction({t.FieldToolX1, t.FieldToolY1}, {t.FieldToolX2, t.FieldToolY2},
                           {t.FieldToolX3, t.FieldToolY3}, g)) {
        host_.ShowMessage(kMsgFieldWidthZero, true);
        return;
    }
    const double pi = std::numbers::pi;
    imagetools::DrawSurface& s = host_.Surface();
    // Read before the drawing below changes it, and passed on to ShowCentre at the end.
    const int16_t width = s.DrawWidth;
    // The gauge offset is added for drawing only; the stored segments and arcs stay without it.
    const auto gx = static_cast<float>(gaugePixX_), gy = static_cast<float>(gaugePixY_);
    auto dots = [&](const std::vector<Pt>& pts, const CircleFit& fit) {
        s.DrawWidth = 4;
        // Marks the first and last points that survived the trimming, which shows how much of the
        // end the fit rests on.
        for (int k : {fit.Kept.front(), fit.Kept.back()}) {
            const Pt& p = pts[static_cast<size_t>(k)];
            s.PSet(static_cast<float>(p.x) + gx, static_cast<float>(p.y) + gy, kLightMagenta);
        }
        s.DrawWidth = 1;
    };
    // The ends.
    std::vector<Pt> pts1, pts2;
    // Half a turn over each end. t2 is the negative of t1, so the two rings, both laid from the P2
    // and Q2 side, turn in opposite directions.
    const CircleFit e1 = ScanArcBand(f, g.P1, g.P2, g.F, pi, g.t1, g.polarity, pts1);
    dots(pts1, e1);
    const CircleFit e2 = ScanArcBand(f, g.C2, g.Q2, g.P3, pi, g.t2, g.polarity, pts2);
    dots(pts2, e2);
    const PtF c1{static_cast<float>(e1.CX), static_cast<float>(e1.CY)};
    const PtF c2{static_cast<float>(e2.CX), static_cast<float>(e2.CY)};
    // Tangent points on the normal of the centre line; the A side is where
    // the scan of end 1 began.
    double nx = 0, ny = 0;
    // Dividing by the larger difference keeps k within -1 to 1, so a vertical or horizontal slot
    // is no special case. Centres (0, 0) and (40, 30) give k = 0.75, a root of 1.25 and the unit
    // normal (-0.6, 0.8).
    if (std::abs(e1.CX - e2.CX) >= std::abs(e1.CY - e2.CY)) {
        const double k = (e1.CY - e2.CY) / (e1.CX - e2.CX);
        nx = -k / std::sqrt(k * k + 1), ny = 1 / std::sqrt(k * k + 1);
    } else {
        const double k = (e1.CX - e2.CX) / (e1.CY - e2.CY);
        nx = 1 / std::sqrt(k * k + 1), ny = -k / std::sqrt(k * k + 1);
    }
    // Equal centres make k = 0 / 0, and the NaN surfaces here.
    if (!std::isfinite(nx) || !std::isfinite(ny)) throw FitError("the two ends share a centre");
    auto at = [](const CircleFit& e, double sign, double ux, double uy) {
        return PtF{static_cast<float>(e.CX + sign * e.R * ux),
                   static_cast<float>(e.CY + sign * e.R * uy)};
    };
    const PtF t1p = at(e1, 1, nx, ny), t1m = at(e1, -1, nx, ny);
    const PtF t2p = at(e2, 1, nx, ny), t2m = at(e2, -1, nx, ny);
    const Pt first = pts1[static_cast<size_t>(e1.Kept.front())];
    const Pt last = pts1[static_cast<size_t>(e1.Kept.back())];
    auto d2 = [](const Pt& p, PtF q) { return std::pow(p.x - q.x, 2) + std::pow(p.y - q.y, 2); };
    // Squared distances are enough for a comparison. The choice made at end 1 also holds for end
    // 2, because both use the same normal; deciding it separately could cross the sides over.
    const bool plusIsA = d2(last, t1p) > d2(first, t1p);
    const PtF A1 = plusIsA ? t1p : t1m, A2 = plusIsA ? t2p : t2m;
    const PtF B1 = plusIsA ? t1m : t1p, B2 = plusIsA ? t2m : t2p;
    // The sides: the band beside the operator's points and its mirror.
    const LineFit side1 = ScanLineBand(f, g.P2, g.F, g.Q2, g.P3, g.polarity);
    // Reflects through a point, not a line: about (100, 100), (100, 80) becomes (100, 120).
    // Distances from the centre are kept, so the second band has the same inner and outer order
    // and takes the same polarity.
    auto mirror = [](PtF about, PtF p) { return PtF{2 * about.x - p.x, 2 * about.y - p.y}; };
    const LineFit side2 = ScanLineBand(f, mirror(g.P1, g.P2), mirror(g.P1, g.F), mirror(g.C2, g.Q2),
                                       mirror(g.C2, g.P3), g.polarity);
    const Side s1 = SideOf(side1), s2 = SideOf(side2);
    // side1 belongs to the A points because the ring over end 1 was laid from P2, which also
    // bounds this band. J1 to J4 run round the outline: A at end 1, A at end 2, B at end 2, B at
    // end 1.
    const PtF J1 = Junction(s1, c1, A1), J2 = Junction(s1, c2, A2);
    const PtF J3 = Junction(s2, c2, B2), J4 = Junction(s2, c1, B1);
    s.DrawWidth = 1;
    s.Line(J1.x + gx, J1.y + gy, J2.x + gx, J2.y + gy);
    s.Line(J4.x + gx, J4.y + gy, J3.x + gx, J3.y + gy);
    // Start point, unit direction and length. From (100, 80) to (300, 80) the direction is (1, 0)
    // and the length 200; a zero length would leave the direction undefined.
    auto segment = [](PtF a, PtF b) {
        const double len =
            std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
        if (len == 0) throw FitError("a side of the slot has no length");
        return ToolSegment{a.x,
                           a.y,
                           static_cast<float>((b.x - a.x) / len),
                           static_cast<float>((b.y - a.y) / len),
                           0,
                           static_cast<float>(len)};
    };
    st_.Segments[0] = segment(J1, J2);
    st_.Segments[1] = segment(J4, J3);
    // The arcs, from their tangent points.
    const double aA1 = UpAngle(A1.x - c1.x, A1.y - c1.y), aB1 = UpAngle(B1.x - c1.x, B1.y - c1.y);
    const double aA2 = UpAngle(A2.x - c2.x, A2.y - c2.y), aB2 = UpAngle(B2.x - c2.x, B2.y - c2.y);
    // Start and end are chosen so that the counter-clockwise arc bulges away from the slot. With
    // end 1 on the left and A above it, t1 is -1: arc 1 runs from pi/2 to 3 pi/2 through the left,
    // arc 2 from 3 pi/2 to pi/2 through 0.
    double s1a = aB1, e1a = aA1, s2a = aA2, e2a = aB2;
    if (g.t1 != 1) s1a = aA1, e1a = aB1, s2a = aB2, e2a = aA2;
    s.Arc(c1.x + gx, c1.y + gy, static_cast<float>(e1.R), s1a, e1a);
    s.Arc(c2.x + gx, c2.y + gy, static_cast<float>(e2.R), s2a, e2a);
    // The element takes the end angle before the start angle, the reverse of the order passed to
    // Arc.
    st_.Arcs[0] = {
        c1.x, c1.y, static_cast<float>(e1.R), static_cast<float>(e1a), static_cast<float>(s1a), 0};
    st_.Arcs[1] = {
        c2.x, c2.y, static_cast<float>(e2.R), static_cast<float>(e2a), static_cast<float>(s2a), 0};
    // The area centroid: two half discs and the two halves of the middle.
    auto sector = [](double a, double b, double r) {
        double d = b - a;
        // An arc through angle 0 has b below a: from 3 pi/2 to pi/2 the difference is -pi, which
        // becomes pi.
        if (d < 0) d += 2 * std::numbers::pi;
        return 0.5 * r * r * d;
    };
    const double S1 = sector(s1a, e1a, e1.R), S2 = sector(s2a, e2a, e2.R);
    const PtF G1 = SectorCentroid(s1a, e1a, e1.R, e1.CX, e1.CY);
    const PtF G2 = SectorCentroid(s2a, e2a, e2.R, e2.CX, e2.CY);
    double Q1 = 0, Q2 = 0;
    // The centre line splits the middle in two, each half bounded by a fitted side. For a radius
    // of 20 and centres 200 apart, each half weighs 4000 and each end about 628, so the sum is
    // near 9257.
    const PtF H1 = QuadAreaCentroid(J1, J2, c2, c1, &Q1);
    const PtF H2 = QuadAreaCentroid(J4, J3, c2, c1, &Q2);
    const double sum = Q1 + Q2 + S1 + S2;
    const PtF G{static_cast<float>((Q1 * H1.x + Q2 * H2.x + S1 * G1.x + S2 * G2.x) / sum),
                static_cast<float>((Q1 * H1.y + Q2 * H2.y + S1 * G1.y + S2 * G2.y) / sum)};
    ShowCentre(G, 3, width, 11);
}

} // namespace autotools
