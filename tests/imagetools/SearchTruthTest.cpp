// The element search on frames of the simulated camera against the part's
// true outline: bores, the boss and the plate edge, with the camera's noise,
// near the middle and near the corners of the picture; the silhouette count
// and the tip walk on the back-lit pin.
#include "CameraTruth.h"
#include "ElementSearchReach.h"
#include "ManualClock.h"
#include "PartTruth.h"
#include "SilhouetteReach.h"
#include "imagetools/ElementSearch.h"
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
        const sim::PixelPoint p = truth::PixelOf(cam, x, y, machine.Position());
        const sim::ZoomStep& z = truth::CurrentStep(cam);
        machine.SetPosition({x + (p.u - u) / z.scaleX, y + (p.v - v) / z.scaleY, 30});
        clock.Advance(cam.videoPeriod);
        cam.frozen = false;
        cam.Frame();
        cam.frozen = true;
    }
    sim::PixelPoint Pixel(double x, double y) {
        return truth::PixelOf(cam, x, y, machine.Position());
    }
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
        const sim::VCylinder& cyl =
            c.boss ? *truth::Boss(part, c.name) : *truth::Bore(part, c.name);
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
        EXPECT_NEAR(ElementSearchReach::Outcome(r.search).r, radius, c.tol)
            << c.name << " at " << c.u;
        // Every traced point on the rim.
        const TraceTable& t = ElementSearchReach::Trace(r.search);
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
    const TraceTable& t = ElementSearchReach::Trace(r.search);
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
        const sim::BackLitPane& pane = *truth::PaneNamed(r.machine.Workpiece(), "pinPane");
        const sim::Blob& pin = pane.blobs.at(0);
        double ex = 0, ey = 0;
        truth::PinEnd(pin, ex, ey);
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
        const int counts = SilhouetteReach::ObjectPixelsAt(s, int(counted.x), int(counted.y));
        EXPECT_NEAR(counts, 2 * radius * (40 - radius) + 3.14159 * radius * radius / 2,
                    0.05 * counts)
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
