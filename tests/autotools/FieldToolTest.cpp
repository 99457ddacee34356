// The field tool: its construction from the three drawn points (reflection,
// exchange, a ring of width 0), the angles and sector centroids it uses, and
// a run on the simulated part's slot against its true sides, ends and
// centre.
#include "autotools/FieldTool.h"
#include "CameraTruth.h"
#include "PartTruth.h"
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using autotools::FieldConstruction;
using autotools::FieldGeometry;
using imagetools::PtF;

namespace {

void ExpectPt(PtF p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

} // namespace

TEST(FieldTool, ConstructionReflectsExchangesAndRefusesAZeroRing) {
    FieldGeometry g;
    // Base line to the right, P2 at 40, P3's foot at 80, 200 below: scanned
    // from P2's circle outwards, ends swept away from each other (end 1
    // turning up the image, end 2 down).
    ASSERT_TRUE(FieldConstruction({100, 100}, {140, 100}, {180, 300}, g));
    EXPECT_EQ(g.polarity, -1);
    ExpectPt(g.F, 180, 100, "foot");
    ExpectPt(g.Q2, 140, 300, "Q2");
    ExpectPt(g.C2, 100, 300, "C2");
    EXPECT_EQ(g.t1, -1);
    EXPECT_EQ(g.t2, 1);
    // The foot on the far side of P1 gives the same slot.
    FieldGeometry h;
    ASSERT_TRUE(FieldConstruction({100, 100}, {140, 100}, {20, 300}, h));
    ExpectPt(h.F, 180, 100, "reflected foot");
    ExpectPt(h.P3, 180, 300, "P3 moved with it");
    ExpectPt(h.C2, 100, 300, "same second centre");
    // P2 beyond the foot: exchanged, scanned the other way.
    ASSERT_TRUE(FieldConstruction({100, 100}, {180, 100}, {140, 300}, h));
    EXPECT_EQ(h.polarity, 1);
    ExpectPt(h.P2, 140, 100, "nearer point");
    ExpectPt(h.F, 180, 100, "farther point");
    ExpectPt(h.Q2, 140, 300, "old P3");
    ExpectPt(h.P3, 180, 300, "P3 moved out");
    // A ring of width 0.
    EXPECT_FALSE(FieldConstruction({100, 100}, {140, 100}, {140, 300}, h));
}

TEST(FieldTool, AnglesAndSectorCentroids) {
    const double pi = std::numbers::pi;
    struct Case {
        double dx, dy, up;
    } cases[] = {{1, 0, 0}, {1, -1e-9, 1e-9}, {0, -1, pi / 2}, {-1, 0, pi}, {0, 1, 1.5 * pi}};
    for (const Case& c : cases)
        EXPECT_NEAR(autotools::UpAngle(c.dx, c.dy), c.up, 1e-12) << c.dx << " " << c.dy;
    EXPECT_FALSE(std::signbit(autotools::UpAngle(1, 0)));
    // A half disc to the right about (10, 20) of radius 3: its area centroid
    // lies 4 r / (3 pi) along its middle; a sector across 0 likewise.
    const PtF right = autotools::SectorCentroid(1.5 * pi, 0.5 * pi, 3, 10, 20);
    EXPECT_NEAR(right.x, 10 + 4 * 3 / (3 * pi), 1e-5);
    EXPECT_NEAR(right.y, 20, 1e-5);
    const PtF up = autotools::SectorCentroid(0, pi, 3, 10, 20);
    EXPECT_NEAR(up.x, 10, 1e-5);
    EXPECT_NEAR(up.y, 20 - 4 * 3 / (3 * pi), 1e-5); // image Y runs down
}

TEST(FieldTool, RunOnTheSlotGivesItsSidesEndsAndCentre) {
    ToolRig r;
    r.cam.SetStep(1); // about 20 px per mm
    const platform::sim::Slot& slot = *truth::SlotNamed(r.machine.Workpiece(), "slot1");
    r.MoveTo(slot.cx + 0.3, slot.cy - 0.2);
    r.tools.AutoToolsSub(11);
    EXPECT_EQ(r.cycle.State().CurMeasuCode, "127");
    double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
    slot.EndCentre(0, ex0, ey0);
    slot.EndCentre(1, ex1, ey1);
    const auto at = r.machine.Position();
    const auto e0 = truth::PixelOf(r.cam, ex0, ey0, at), e1 = truth::PixelOf(r.cam, ex1, ey1, at);
    const double len = std::hypot(e1.u - e0.u, e1.v - e0.v);
    const double au = (e1.u - e0.u) / len, av = (e1.v - e0.v) / len;
    // The ring from 40 to 80 px about the first end (the slot's radius is
    // about 60 px), the base line across the axis.
    auto& t = r.host.tools;
    t.FieldToolX1 = float(e0.u), t.FieldToolY1 = float(e0.v);
    t.FieldToolX2 = float(e0.u - 40 * av), t.FieldToolY2 = float(e0.v + 40 * au);
    t.FieldToolX3 = float(e0.u - 80 * av + len * au),
    t.FieldToolY3 = float(e0.v + 80 * au + len * av);
    t.FieldToolState = 0;
    r.tools.AutoToolsSub(7);
    ASSERT_TRUE(r.host.messages.empty()) << r.host.messages.front();
    const auto& st = r.host.stored;
    ASSERT_EQ(st.lines.size(), 2u);
    ASSERT_EQ(st.arcs.size(), 2u);
    // Pixel 0.05 mm; fits of 21 points find lines within about 0.1 px. The
    // lens's axes differ by 0.35 %, so each end is a slightly elliptic half
    // ring in pixels (0.2 px between its axes): a half-ring fit moves its
    // centre along the slot's axis by up to that, and the radius in mm
    // carries the difference (ScaleLength is the X scale). The sides run on
    // into the ends' first points, so their lengths and the half rings'
    // radii move with the shading of each pixel there: measured 12.022 mm
    // and 2.988 mm.
    const double px = 1 / 20.0;
    EXPECT_NEAR(st.x, slot.cx, 0.1 * px);
    EXPECT_NEAR(st.y, slot.cy, 0.1 * px);
    const double a = slot.angleDeg * std::numbers::pi / 180;
    const double ax = std::cos(a), ay = std::sin(a);
    double sideSum = 0;
    for (const auto& l : st.lines) {
        EXPECT_NEAR(std::fabs(l.L * ax + l.M * ay), 1, 1e-4) << "side along the axis";
        // Distance of the side's start from the axis: the half width.
        const double off = (l.X - slot.cx) * -ay + (l.Y - slot.cy) * ax;
        EXPECT_NEAR(std::fabs(off), slot.width / 2, 0.2 * px);
        EXPECT_NEAR(l.Length, slot.length, 0.5 * px);
        sideSum += off;
    }
    EXPECT_NEAR(sideSum, 0, 0.3 * px) << "one side on each side of the axis";
    const double ends[2][2] = {{ex0, ey0}, {ex1, ey1}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(st.arcs[i].CX, ends[i][0], 0.4 * px) << i;
        EXPECT_NEAR(st.arcs[i].CY, ends[i][1], 0.4 * px) << i;
        EXPECT_NEAR(st.arcs[i].R, slot.width / 2, 0.014) << i;
        double sweep = st.arcs[i].EndAng - st.arcs[i].StartAng;
        if (sweep < 0) sweep += 2 * std::numbers::pi;
        EXPECT_NEAR(sweep, std::numbers::pi, 0.01) << i;
    }
}
