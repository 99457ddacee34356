// The element search on frames of the simulated camera against the part's
// true outline: bores, the boss and the plate edge, with the camera's noise,
// near the middle and near the corners of the picture; the band and ring
// scans across the plate edge, a bore rim, the pad and the slot; the
// silhouette count and the tip walk on the back-lit pin.
#include "imagetools/ElementSearch.h"
#include "imagetools/ScanLayouts.h"
#include "imagetools/Silhouette.h"

#include "SearchRig.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace imagetools;
namespace sim = platform::sim;

namespace {

struct CameraRig {
    TempHome home;
    sim::ManualClock clock;
    sim::SimMachine machine{clock};
    sim::SimCamera cam{machine};
    platform::devices::SimIv4 iv4{cam};
    CaptureState st;
    CaptureGraySource gray{st, {&iv4, nullptr, nullptr}};
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{gray, settings};
    ToolSet tools;
    QImage layer{640, 480, QImage::Format_RGB32};
    DrawSurface surface{&layer};
    searchtest::RecordingHost host;
    SearchSettings set;
    ElementSearch search{f, gray, tools, surface, host};
    CameraRig() {
        EdgeSettings::Invalidate();
        cam.noiseSigma = 2;
        cam.Changed();
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        f.Text_para_mod_ave = 0.7f;
    }
    // The stage placed so that machine point (x, y) shows at pixel (u, v).
    void Show(double x, double y, double u, double v) {
        machine.SetPosition({x, y, 30});
        const sim::PixelPoint p = cam.PixelOf(x, y, machine.Position());
        const sim::ZoomStep& z = cam.CurrentStep();
        machine.SetPosition({x + (p.u - u) / z.scaleX, y + (p.v - v) / z.scaleY, 30});
        clock.Advance(cam.videoPeriod);
        cam.frozen = false;
        cam.Frame();
        cam.frozen = true;
    }
    sim::PixelPoint Pixel(double x, double y) { return cam.PixelOf(x, y, machine.Position()); }
};

} // namespace

TEST(SearchTruth, CirclesOfThePartAreTracedOnTheirTrueRims) {
    struct Case {
        const char* name;
        bool boss;
        double u, v; // where the centre shows
        double tol;  // px
    } cases[] = {
        {"bore1", false, 320, 240, 0.3},
        {"bore2", false, 320, 240, 0.3},
        {"bore2", false, 570, 410, 0.3},
        {"boss1", true, 300, 250, 0.5},
    };
    for (const Case& c : cases) {
        CameraRig r;
        const sim::Part& part = r.machine.Workpiece();
        const sim::VCylinder& cyl = c.boss ? *part.Boss(c.name) : *part.Bore(c.name);
        r.Show(cyl.cx, cyl.cy, c.u, c.v);
        const sim::PixelPoint ctr = r.Pixel(cyl.cx, cyl.cy);
        const sim::PixelPoint rim = r.Pixel(cyl.cx + cyl.diameter / 2, cyl.cy);
        const double radius = std::hypot(rim.u - ctr.u, rim.v - ctr.v);
        r.tools.AutoToolKind = 19;
        r.search.Search(static_cast<float>(ctr.u - radius + 4), static_cast<float>(ctr.v), 2,
                        r.set);
        ASSERT_EQ(r.search.Found, SearchFound::Circle) << c.name << " at " << c.u;
        EXPECT_NEAR(r.tools.CircleToolCX, ctr.u, c.tol) << c.name << " at " << c.u;
        EXPECT_NEAR(r.tools.CircleToolCY, ctr.v, c.tol) << c.name << " at " << c.u;
        EXPECT_NEAR(r.search.Outcome().r, radius, c.tol) << c.name << " at " << c.u;
        // Every traced point on the rim.
        const TraceTable& t = r.search.Trace();
        for (int i = 1; i <= t.Count(); ++i)
            EXPECT_NEAR(std::hypot(t[i].x - ctr.u, t[i].y - ctr.v), radius, 0.6)
                << c.name << " row " << i;
    }
}

TEST(SearchTruth, PlateEdgeIsTracedOnItsTrueLine) {
    CameraRig r;
    r.Show(50, 100, 333.4, 240); // the left edge x = 50 down the picture
    const double edge = r.Pixel(50, 100).u;
    r.tools.AutoToolKind = 16;
    r.search.Search(330, 200, 0, r.set);
    ASSERT_EQ(r.search.Found, SearchFound::Line);
    const TraceTable& t = r.search.Trace();
    EXPECT_GT(t.Count(), 40);
    // The edge finder's points within 0.3 px; the two seeds are means of
    // ring pixels, within half a pixel.
    int off = 0;
    for (int i = 1; i <= t.Count(); ++i) {
        EXPECT_NEAR(t[i].x, edge, 0.5) << i;
        if (std::fabs(t[i].x - edge) > 0.3) ++off;
    }
    EXPECT_LE(off, 2);
    // The box along it, as tall as the picture.
    EXPECT_NEAR((r.tools.BoxToolX1 + r.tools.BoxToolX2) / 2, edge, 0.5);
    EXPECT_GT(std::fabs(r.tools.BoxToolY4 - r.tools.BoxToolY1), 440);
}

namespace {

// The rows a scan hands to the automatic tools' fits.
struct FitRows final : ScanHandOver {
    std::vector<std::array<double, 2>> rows;
    int lines = 0, circles = 0, messages = 0;
    double cx = 0, cy = 0;
    void Keep(const ScanPtTable& t, int16_t n) {
        rows.assign(t.rows.begin() + 1, t.rows.begin() + 1 + n);
    }
    void FitScanLine(const ScanPtTable& t, int16_t n) override { ++lines, Keep(t, n); }
    void FitScanCircle(const ScanPtTable& t, int16_t n, double x, double y) override {
        ++circles, Keep(t, n);
        cx = x, cy = y;
    }
    void ShowMessage(int16_t) override { ++messages; }
};

} // namespace

TEST(ScanTruth, BandAndRingScansHandOverRowsOnTheTrueEdgesInScanOrder) {
    {
        // A band of 31 rows across the plate's left edge, from the plate
        // (bright) side outwards.
        CameraRig r;
        r.Show(50, 100, 333.4, 240);
        const sim::PixelPoint e1 = r.Pixel(50, 80), e2 = r.Pixel(50, 120);
        auto offEdge = [&](const std::array<double, 2>& p) {
            const double dx = e2.u - e1.u, dy = e2.v - e1.v;
            return std::fabs((p[0] - e1.u) * dy - (p[1] - e1.v) * dx) / std::hypot(dx, dy);
        };
        r.f.AutoToolCalType = 2;
        r.f.RT_para_mod_ave = 0.7;
        FitRows fits;
        ASSERT_TRUE(CalBandScanPts(r.f, fits, 30, 300, 60, 370, 60, 300, 420, 370, 420, 1));
        ASSERT_EQ(fits.lines, 1);
        ASSERT_EQ(fits.rows.size(), 31u);
        for (size_t i = 0; i < fits.rows.size(); ++i) {
            EXPECT_LT(offEdge(fits.rows[i]), 0.5) << "row " << i;
            if (i > 0) {
                EXPECT_GT(fits.rows[i][1], fits.rows[i - 1][1]) << "row " << i;
            }
        }
    }
    {
        // Radial lines across bore 1's rim, a half turn clockwise on the
        // screen from 0.3 rad, from inside the bore outwards.
        CameraRig r;
        const sim::VCylinder& bore = *r.machine.Workpiece().Bore("bore1");
        r.Show(bore.cx, bore.cy, 320, 240);
        const sim::PixelPoint c = r.Pixel(bore.cx, bore.cy);
        const sim::PixelPoint rim = r.Pixel(bore.cx + bore.diameter / 2, bore.cy);
        const double radius = std::hypot(rim.u - c.u, rim.v - c.v);
        const double a0 = 0.3;
        r.f.AutoToolCalType = 5;
        r.f.AR_para_mod_ave = 0.7;
        FitRows fits;
        const auto cx = static_cast<float>(c.u), cy = static_cast<float>(c.v);
        ASSERT_TRUE(CalRingScanPts(r.f, fits, 24, cx, cy, static_cast<float>(c.u + radius - 12), cy,
                                   static_cast<float>(c.u + (radius + 12) * std::cos(a0)),
                                   static_cast<float>(c.v + (radius + 12) * std::sin(a0)),
                                   3.14159265f, 1, -1));
        ASSERT_EQ(fits.circles, 1);
        EXPECT_FLOAT_EQ(fits.cx, cx);
        ASSERT_EQ(fits.rows.size(), 25u);
        double last = a0 - 0.1;
        for (size_t i = 0; i < fits.rows.size(); ++i) {
            const auto& p = fits.rows[i];
            EXPECT_NEAR(std::hypot(p[0] - c.u, p[1] - c.v), radius, 0.5) << "row " << i;
            // Image angles (y down) grow along the sweep.
            double a = std::atan2(p[1] - c.v, p[0] - c.u);
            if (a < a0 - 0.2) a += 2 * 3.14159265358979;
            EXPECT_GT(a, last) << "row " << i;
            last = a;
        }
        EXPECT_NEAR(last, a0 + 3.14159265358979, 0.05);
    }
}

namespace {

struct Px {
    double u = 0, v = 0;
};
Px Of(const sim::PixelPoint& p) {
    return {p.u, p.v};
}
Px Add(Px a, Px b, double k = 1) {
    return {a.u + k * b.u, a.v + k * b.v};
}
Px Unit(Px a, Px b) {
    const double l = std::hypot(b.u - a.u, b.v - a.v);
    return {(b.u - a.u) / l, (b.v - a.v) / l};
}

// A band of 21 lines across the edge from P to Q, 30 px long, from the
// side `inside` of the edge outwards; its rows must lie on the edge and
// follow each other from P towards Q.
void BandAcross(CameraRig& r, Px P, Px Q, Px inside, const std::string& what) {
    const Px a = Unit(P, Q);
    Px n{-a.v, a.u};
    if (n.u * (inside.u - P.u) + n.v * (inside.v - P.v) < 0) n = {-n.u, -n.v};
    const double len = std::hypot(Q.u - P.u, Q.v - P.v);
    const Px A0 = Add(Add(P, a, 0.1 * len), n, 15), A1 = Add(Add(Q, a, -0.1 * len), n, 15);
    const Px B0 = Add(A0, n, -30), B1 = Add(A1, n, -30);
    auto f = [](double v) { return static_cast<float>(v); };
    r.f.AutoToolCalType = 2;
    r.f.RT_para_mod_ave = 0.7;
    FitRows fits;
    ASSERT_TRUE(CalBandScanPts(r.f, fits, 20, f(A0.u), f(A0.v), f(B0.u), f(B0.v), f(A1.u), f(A1.v),
                               f(B1.u), f(B1.v), -1))
        << what;
    ASSERT_EQ(fits.lines, 1) << what;
    ASSERT_EQ(fits.rows.size(), 21u) << what;
    double last = -1e9;
    for (size_t i = 0; i < fits.rows.size(); ++i) {
        const auto& p = fits.rows[i];
        EXPECT_LT(std::fabs((p[0] - P.u) * n.u + (p[1] - P.v) * n.v), 0.5) << what << " row " << i;
        const double along = (p[0] - P.u) * a.u + (p[1] - P.v) * a.v;
        EXPECT_GT(along, last) << what << " row " << i;
        last = along;
    }
}

} // namespace

TEST(ScanTruth, BandsOverThePadAndTheSlotAndRingsOverTheSlotsEndsFollowTheTrueOutlines) {
    {
        // The pad, 16 x 10 mm: a band across each of its four sides.
        CameraRig r;
        const sim::Block& pad = *r.machine.Workpiece().BlockNamed("pad");
        r.Show((pad.min.x + pad.max.x) / 2, (pad.min.y + pad.max.y) / 2, 320.3, 240.6);
        const Px c = Of(r.Pixel((pad.min.x + pad.max.x) / 2, (pad.min.y + pad.max.y) / 2));
        const Px k[4] = {Of(r.Pixel(pad.min.x, pad.min.y)), Of(r.Pixel(pad.max.x, pad.min.y)),
                         Of(r.Pixel(pad.max.x, pad.max.y)), Of(r.Pixel(pad.min.x, pad.max.y))};
        for (int i = 0; i < 4; ++i)
            BandAcross(r, k[i], k[(i + 1) % 4], c, "pad side " + std::to_string(i));
    }
    {
        // The slot turned by 15 degrees: bands across its straight sides and
        // half rings across its rounded ends, from inside outwards.
        CameraRig r;
        const sim::Slot& slot = *r.machine.Workpiece().SlotNamed("slot1");
        r.Show(slot.cx, slot.cy, 330.4, 235.7);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        slot.EndCentre(0, x0, y0);
        slot.EndCentre(1, x1, y1);
        const Px e0 = Of(r.Pixel(x0, y0)), e1 = Of(r.Pixel(x1, y1)),
                 c = Of(r.Pixel(slot.cx, slot.cy));
        const double radius = std::hypot(r.Pixel(x0, y0 + slot.width / 2).u - e0.u,
                                         r.Pixel(x0, y0 + slot.width / 2).v - e0.v);
        const Px a = Unit(e0, e1), p{-a.v, a.u};
        for (int side : {1, -1})
            BandAcross(r, Add(e0, p, side * radius), Add(e1, p, side * radius), c,
                       side > 0 ? "slot side +" : "slot side -");
        // From the side p round the end: sense -1 turns p towards +a (end 1),
        // sense 1 towards -a (end 0).
        for (int end : {0, 1}) {
            const Px e = end == 0 ? e0 : e1;
            const Px out = end == 0 ? Px{-a.u, -a.v} : a;
            const int16_t sense = end == 0 ? 1 : -1;
            r.f.AutoToolCalType = 5;
            r.f.AR_para_mod_ave = 0.7;
            FitRows fits;
            const Px q1 = Add(e, p, radius - 12), q2 = Add(e, p, radius + 12);
            ASSERT_TRUE(CalRingScanPts(r.f, fits, 20, static_cast<float>(e.u),
                                       static_cast<float>(e.v), static_cast<float>(q1.u),
                                       static_cast<float>(q1.v), static_cast<float>(q2.u),
                                       static_cast<float>(q2.v), 3.14159265f, sense, -1));
            ASSERT_EQ(fits.circles, 1);
            ASSERT_EQ(fits.rows.size(), 21u) << "end " << end;
            double last = -2;
            for (size_t i = 0; i < fits.rows.size(); ++i) {
                const auto& q = fits.rows[i];
                const Px d{q[0] - e.u, q[1] - e.v};
                EXPECT_NEAR(std::hypot(d.u, d.v), radius, 0.5) << "end " << end << " row " << i;
                // From the side p through the end's tip to the side -p:
                // the component along -p grows.
                const double across = -(d.u * p.u + d.v * p.v) / radius;
                EXPECT_GT(across, last) << "end " << end << " row " << i;
                last = across;
                EXPECT_GT(d.u * out.u + d.v * out.v, -0.5) << "end " << end << " row " << i;
            }
        }
    }
}

namespace {

struct PointTaken final : SilhouetteHost {
    std::vector<int16_t> messages;
    float x = 0, y = 0;
    int16_t calType = 0;
    void ShowMessage(int16_t n) override { messages.push_back(n); }
    void GaugeOffsetPixels(double& dx, double& dy) override { dx = dy = 0; }
    void MarkPoint(float, float) override {}
    void TakeImagePoint(float px, float py, int16_t type) override {
        x = px, y = py, calType = type;
    }
};

} // namespace

TEST(SilhouetteTruth, BackLitPinGivesItsTrueTipByTheCountAndByTheTipWalk) {
    // The pin's rounded end shown at several sub-pixel places.
    const struct {
        double u, v;
    } cases[] = {{400, 240}, {400.3, 240.6}, {410.7, 231.4}, {395.5, 250.5}, {402.9, 244.2}};
    for (const auto& c : cases) {
        CameraRig r;
        const sim::BackLitPane& pane = *r.machine.Workpiece().PaneNamed("pinPane");
        const sim::Blob& pin = pane.blobs.at(0);
        double ex = 0, ey = 0;
        pin.PinEnd(ex, ey);
        r.Show(ex, ey, c.u, c.v);
        const sim::PixelPoint tip = r.Pixel(ex, ey), base = r.Pixel(pin.x0, pin.y0);
        // The pin points to the right in the picture (the camera turns it a
        // little).
        const double len = std::hypot(tip.u - base.u, tip.v - base.v);
        const double au = (tip.u - base.u) / len, av = (tip.v - base.v) / len;
        ASSERT_GT(au, 0.999);
        const sim::PixelPoint rim = r.Pixel(ex - pin.size / 2, ey + pin.size / 2);
        const double radius = std::fabs((rim.u - tip.u) * av - (rim.v - tip.v) * au);
        // Centre of the rounded end.
        const double endU = tip.u - radius * au, endV = tip.v - radius * av;
        const std::string at = std::to_string(c.u) + "," + std::to_string(c.v);

        // The count: a box from 40 px before the tip to 20 px beyond it, its
        // far side B-C across the pin's axis.
        const auto u0 = static_cast<float>(tip.u - 40), u1 = static_cast<float>(tip.u + 20);
        const auto v0 = static_cast<float>(tip.v - 30), v1 = static_cast<float>(tip.v + 30);
        const float box[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        Silhouette s;
        PointTaken counted;
        ASSERT_TRUE(s.CalProjectileRegion(r.gray, box[0], box[1], box[2], box[3], box[4], box[5],
                                          box[6], box[7], false));
        ASSERT_TRUE(s.BinaryAndCount(counted, Silhouette::Polarity::Black, box)) << at;
        EXPECT_TRUE(counted.messages.empty()) << at;
        EXPECT_EQ(counted.calType, 421);
        // The pixel of the pin farthest along its axis: within a pixel of
        // the tip along the axis and on the rounded end's outline. (Of the
        // equally far pixels of the last column the first in the object's
        // list is taken, so across the axis it may lie a few pixels aside.)
        EXPECT_NEAR((counted.x - tip.u) * au + (counted.y - tip.v) * av, 0, 1) << at;
        EXPECT_NEAR(std::hypot(counted.x - endU, counted.y - endV), radius, 1) << at;
        // The pin alone is counted: all of its part inside the box.
        EXPECT_NEAR(s.ObjectPixels, 2 * radius * (40 - radius) + 3.14159 * radius * radius / 2,
                    0.05 * s.ObjectPixels)
            << at;

        // The tip walk: a tall box whose first column crosses the pin.
        PointTaken walked;
        float tx = 0, ty = 0;
        ASSERT_TRUE(CalTipPoint(r.f, r.gray, walked, static_cast<float>(tip.u - 30), v0,
                                static_cast<float>(tip.u + 10), v1, 0.25f, tx, ty))
            << at;
        EXPECT_EQ(walked.calType, 42);
        EXPECT_LT(std::hypot(tx - tip.u, ty - tip.v), 1) << at << " walked to " << tx << "," << ty;
        EXPECT_FLOAT_EQ(walked.x, tx);
        EXPECT_EQ(r.f.FixedEdgeMode, 0);
    }
}
