// The double-rectangle tool: its bands, corners and centroid, and a run on a
// rectangular pad of the simulated part against its true sides and centre.
#include "autotools/DoubleRect.h"
#include "CameraTruth.h"
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectPt(imagetools::PtF p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
}

} // namespace

TEST(DoubleRect, ConstructionOfTheExampleAndItsLongSecondAxis) {
    autotools::DoubleRectGeometry g;
    ASSERT_TRUE(autotools::DoubleRectConstruction({100, 200, 200, 150, 300, 200}, g));
    EXPECT_EQ(g.polarity, 1);
    EXPECT_FLOAT_EQ(g.k, 0.5f);
    ExpectPt(g.A1, 150, 200);
    ExpectPt(g.B1, 250, 200);
    ExpectPt(g.A2, 200, 100);
    ExpectPt(g.B2, 200, 300);
    ExpectPt(g.C2, 200, 250);
    ExpectPt(g.sides[0].aFrom, 150, 200);
    ExpectPt(g.sides[0].aTo, 200, 150);
    ExpectPt(g.sides[0].bFrom, 125, 175);
    ExpectPt(g.sides[0].bTo, 175, 125);
    // d2 > d1: P1, P3 out to 150 from the centre, P2 in to 100, scanned the other way.
    ASSERT_TRUE(autotools::DoubleRectConstruction({100, 200, 200, 50, 300, 200}, g));
    EXPECT_EQ(g.polarity, -1);
    ExpectPt(g.P1, 50, 200);
    ExpectPt(g.P3, 350, 200);
    ExpectPt(g.P2, 200, 100);
    // A square cross is refused.
    EXPECT_FALSE(autotools::DoubleRectConstruction({100, 200, 200, 100, 300, 200}, g));
}

TEST(DoubleRect, CornersForAllOrientationPairsAndTheCentroid) {
    using autotools::SideLine;
    // The lines y = 0.1 x + 2 and x = -0.2 y + 5 in each form meet at one point.
    const double x = (5 - 0.2 * 2) / (1 + 0.2 * 0.1), y = 0.1 * x + 2;
    const SideLine yx{1, 0.1, 2}, xy{-1, -0.2, 5};
    // The same lines in the other form.
    const SideLine yx2{-1, 1 / 0.1, -2 / 0.1}, xy2{1, -1 / 0.2, 5 / 0.2};
    const std::pair<SideLine, SideLine> pairs[] = {{yx, xy}, {xy, yx}, {yx, xy2}, {yx2, xy}};
    for (const auto& [i, j] : pairs) {
        imagetools::PtF k;
        ASSERT_TRUE(autotools::SideCorner(i, j, k));
        EXPECT_NEAR(k.x, x, 1e-4);
        EXPECT_NEAR(k.y, y, 1e-4);
    }
    imagetools::PtF k;
    EXPECT_FALSE(autotools::SideCorner({0, 1, 1}, yx, k));
    EXPECT_THROW(autotools::SideCorner(yx, {1, 0.1, 7}, k), autotools::FitError);
    // A parallelogram's centroid is where its diagonals cross.
    ExpectPt(autotools::QuadAreaCentroid({0, 0}, {10, 0}, {14, 6}, {4, 6}), 7, 3);
}

TEST(DoubleRect, RunOnThePadGivesItsSidesAndCentre) {
    ToolRig r;
    // A pad 16 x 10 mm standing off the plate, bright on the dark ground.
    r.machine.Workpiece().blocks.push_back({"pad", {12, 95, -20}, {28, 105, 0}});
    r.cam.Changed();
    r.MoveTo(20.2, 99.9);
    r.tools.AutoToolsSub(14);
    // The tool's axes on the pad's diagonals: outer corners 95 px, inner 55 px
    // from the centre, the pad's corners about 75.5 px.
    const auto c = truth::PixelOf(r.cam, 20, 100, r.machine.Position());
    const auto v1 = truth::PixelOf(r.cam, 28, 105, r.machine.Position());
    const auto v2 = truth::PixelOf(r.cam, 12, 105, r.machine.Position());
    auto unit = [&](platform::sim::PixelPoint v) {
        const double d = std::hypot(v.u - c.u, v.v - c.v);
        return std::pair{(v.u - c.u) / d, (v.v - c.v) / d};
    };
    const auto [u1x, u1y] = unit(v1);
    const auto [u2x, u2y] = unit(v2);
    auto& t = r.host.tools;
    t.DoubleRectToolPts = {float(c.u - 95 * u1x), float(c.v - 95 * u1y), float(c.u + 55 * u2x),
                           float(c.v + 55 * u2y), float(c.u + 95 * u1x), float(c.v + 95 * u1y)};
    t.DoubleRectToolState = 0;
    r.bar.SetRunMode(shell::RunMode::Teaching, "Teach");
    r.host.settings.RepeatMode = 0;
    r.tools.AutoToolsSub(7);
    ASSERT_TRUE(r.host.messages.empty());
    ASSERT_EQ(r.host.stored.lines.size(), 4u);
    // The centroid and every corner on the truth (0.1 px on fitted lines of
    // 20 points, corners where two meet: 0.2 px).
    EXPECT_NEAR(r.host.stored.x, 20, 0.1 * 0.125);
    EXPECT_NEAR(r.host.stored.y, 100, 0.1 * 0.125);
    double perimeter = 0;
    for (const auto& s : r.host.stored.lines) {
        const bool alongX = std::fabs(s.L) > std::fabs(s.M);
        EXPECT_NEAR(std::fabs(alongX ? s.M : s.L), 0, 0.005);
        EXPECT_NEAR(std::fabs(s.X - 20), 8, 0.2 * 0.125);
        EXPECT_NEAR(std::fabs(s.Y - 100), 5, 0.2 * 0.125);
        perimeter += s.Length;
    }
    EXPECT_NEAR(perimeter, 52, 4 * 0.2 * 0.125);

    // Taught as its three points in work positions; replayed from 1.5 mm
    // away it finds the same pad.
    ASSERT_EQ(r.host.taught.size(), 2u);
    const std::string record = r.host.taught[1];
    ASSERT_EQ(record.rfind("[DR ", 0), 0u) << record;
    r.bar.SetRunMode(shell::RunMode::Replaying, "Replay");
    r.host.stored = {};
    r.MoveTo(21.4, 99.1);
    r.tools.SaveToAutoTools(record, 0);
    ASSERT_TRUE(r.host.messages.empty());
    ASSERT_EQ(r.host.stored.lines.size(), 4u);
    EXPECT_NEAR(r.host.stored.x, 20, 0.1 * 0.125);
    EXPECT_NEAR(r.host.stored.y, 100, 0.1 * 0.125);
}
