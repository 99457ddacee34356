// The element search on frames of the simulated camera against the part's
// true outline: bores, the boss and the plate edge, with the camera's noise,
// near the middle and near the corners of the picture; the band and ring
// scans across the plate edge and a bore rim.
#include "imagetools/ElementSearch.h"
#include "imagetools/ScanLayouts.h"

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
            if (i > 0) EXPECT_GT(fits.rows[i][1], fits.rows[i - 1][1]) << "row " << i;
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
