// The element search on frames of the simulated camera against the part's
// true outline: bores, the boss and the plate edge, with the camera's noise,
// near the middle and near the corners of the picture.
#include "imagetools/ElementSearch.h"

#include "SearchRig.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <cmath>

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
