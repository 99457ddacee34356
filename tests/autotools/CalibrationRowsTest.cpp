// The circle tool under the optics calibrations: each fitted circle becomes
// a row of the pixel-scale calibration ("116") or of the field rescaling
// table ("117"), in image pixels, checked against where the simulated camera
// shows the bore. Centres within 0.1 px as for any circle run; the radius
// also carries the camera's slightly different X and Y scales (0.24 %), so
// it is held to 0.3 px.
#include "CameraTruth.h"
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kCentrePx = 0.1;
constexpr double kRadiusPx = 0.3;

struct PixelCircle {
    double cx = 0, cy = 0, r = 0;
};

// Where the camera shows a circle of the part: its outline mapped point by
// point and fitted, so a radial field error is in the truth as well.
PixelCircle TrueCircle(const platform::sim::SimCamera& cam, double cx, double cy, double radius,
                       const platform::sim::Vec3& stage) {
    std::vector<autotools::Pt> pts;
    for (int i = 0; i < 720; ++i) {
        const double a = i * imagetools::kTwoPi / 720;
        const auto p =
            truth::PixelOf(cam, cx + radius * std::cos(a), cy + radius * std::sin(a), stage);
        pts.push_back({p.u, p.v});
    }
    const auto c = truth::PixelOf(cam, cx, cy, stage);
    const autotools::CircleFit f =
        autotools::FitCircleTrimmed(pts, 1.0, {c.u, c.v}, autotools::CircleTest::Relative);
    return {f.CX, f.CY, f.R};
}

void PlaceRing(imagetools::ToolSet& t, float cx, float cy) {
    t.CircleToolCX = cx, t.CircleToolCY = cy, t.CircleToolR1 = 60, t.CircleToolR2 = 100;
    t.CircleToolState = 0;
}

} // namespace

TEST(CalibrationRows, ScaleCalibrationFillsItsRowsInOrderAndCountsDown) {
    ToolRig r;
    int finishes = 0;
    r.table.Register("116", [&](measuring::CommandCycle&, int16_t&) { ++finishes; });
    r.MoveTo(100.3, 79.8);
    // "116" armed for four circles, two per calculation (method 4).
    r.cycle.State().CurMeasuCode = "116";
    r.ks.MinPointCount = 4;
    r.cycle.SetPointCount(4);
    r.host.circleRuns = 2;
    r.tools.AutoToolsSub(3);
    EXPECT_EQ(r.cycle.State().CurMeasuCode, "116"); // the circle command was not started
    PlaceRing(r.host.tools, 320, 240);
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    EXPECT_EQ(r.cycle.RemainingPoints(), 2);
    EXPECT_EQ(finishes, 0);
    const platform::sim::Vec3 first = r.machine.Position();
    r.MoveTo(101.5, 81.0); // the rim stays between the rings on every line
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.cycle.RemainingPoints(), 0);
    EXPECT_EQ(finishes, 1);
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        const platform::sim::Vec3 stage = row <= 2 ? first : r.machine.Position();
        const PixelCircle truth = TrueCircle(r.cam, 100, 80, 10, stage);
        const kernel::ElemRecord& p = r.ks.PointBuf[static_cast<size_t>(row)];
        EXPECT_FLOAT_EQ(p.V1, static_cast<float>(stage.x));
        EXPECT_FLOAT_EQ(p.V2, static_cast<float>(stage.y));
        EXPECT_NEAR(p.V4, truth.cx, kCentrePx);
        EXPECT_NEAR(p.V5, truth.cy, kCentrePx);
        EXPECT_NEAR(p.V6, truth.r, kRadiusPx);
    }
    // No element was measured from the calibration circles.
    EXPECT_EQ(r.Top().Type, "");
}

TEST(CalibrationRows, RescalingCheckCollectsFactorsThatFollowTheFieldError) {
    ToolRig r;
    // The field grows towards the corners: 1 + k r^2, 0.6 % at 200 px.
    // Under it a circle off the centre is slightly egg-shaped: its centre is
    // held to 0.35 px and its factor to 0.2 px on the 80 px radius (edges
    // placed at the centres of their gray slopes come out up to 0.1 px
    // further off in the growing field than the filter's crossing did). The
    // ring follows the stage by the lens scales alone, without the field
    // error and the image's small turn: within 1 px of the bore, well inside
    // its 40 px width.
    constexpr double k = 1.5e-7;
    r.cam.Steps()[0].radial = k;
    r.cam.Changed();
    const platform::sim::Vec3 centre{100, 80, 30};
    r.MoveTo(centre.x, centre.y);
    r.tools.AutoToolsSub(22);
    EXPECT_EQ(r.cycle.State().CurMeasuCode, "117");
    EXPECT_EQ(r.tools.State().AutoToolKind, 22);
    r.tools.AutoToolsSub(3);
    EXPECT_EQ(r.cycle.State().CurMeasuCode, "117");
    const auto c0 = truth::PixelOf(r.cam, 100, 80, centre);
    PlaceRing(r.host.tools, static_cast<float>(c0.u), static_cast<float>(c0.v));
    r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.host.rescale.RescaleCount, 1);
    EXPECT_TRUE(r.host.timeTools);
    EXPECT_EQ(r.host.beeps, 1);
    EXPECT_DOUBLE_EQ(r.host.rescale.RescaleTable[1].factor, 1);
    const double ref = TrueCircle(r.cam, 100, 80, 10, centre).r;
    EXPECT_NEAR(r.host.rescale.RescaleRefRadius, ref, kRadiusPx);

    // Eight more places over the field; the timer keeps the ring on the bore.
    const double offsets[8][2] = {{-14, 0},   {14, 0},  {0, -10},  {0, 10},
                                  {-14, -10}, {14, 10}, {-14, 10}, {14, -10}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const platform::sim::Vec3 stage{centre.x + offsets[i][0], centre.y + offsets[i][1], 30};
        r.MoveTo(stage.x, stage.y);
        r.tools.TimeTools_Timer();
        const PixelCircle truth = TrueCircle(r.cam, 100, 80, 10, stage);
        const auto& t = r.host.tools;
        // The ring follows the stage's move by the lens scales.
        EXPECT_NEAR(t.CircleToolCX, truth.cx, 1.0);
        EXPECT_NEAR(t.CircleToolCY, truth.cy, 1.0);
        r.tools.AutoToolsSub(7);
        ASSERT_TRUE(r.host.messages.empty());
        const optics::RescalePoint& p =
            r.host.rescale.RescaleTable[static_cast<size_t>(r.host.rescale.RescaleCount)];
        EXPECT_NEAR(p.x, truth.cx, 0.35);
        EXPECT_NEAR(p.y, truth.cy, 0.35);
        EXPECT_NEAR(p.factor, truth.r / ref, 0.2 / ref);
        EXPECT_GT(p.factor, 1.0);
        EXPECT_EQ(r.cycle.Model().pnlNonLimitPointCount, i + 2);
    }
    // Button 37 became usable at the eighth circle, once.
    ASSERT_FALSE(r.host.quickButtons.empty());
    EXPECT_EQ(r.host.quickButtons.front(), std::make_pair(37, true));
    EXPECT_EQ(r.host.quickButtons.size(), 2u); // circles 8 and 9

    // The element search's check circle ends the check: nine rows are saved.
    r.tools.State().AutoToolCalType = 22;
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.saves, 1);
    EXPECT_TRUE(r.host.messages.empty());
    EXPECT_FALSE(r.host.timeTools);
    EXPECT_EQ(r.host.rescale.RescaleTableLoaded, -1);
    EXPECT_NE(r.cycle.State().CurMeasuCode, "117");
}

TEST(CalibrationRows, RescalingCheckOfEightCirclesSavesNothingAndSaysSo) {
    ToolRig r;
    r.MoveTo(100, 80);
    r.tools.AutoToolsSub(22);
    r.tools.AutoToolsSub(3);
    PlaceRing(r.host.tools, 320, 240);
    for (int i = 0; i < 8; ++i)
        r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.host.rescale.RescaleCount, 8);
    r.tools.State().AutoToolCalType = 22;
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.saves, 0);
    // Said, not silently dropped.
    EXPECT_EQ(r.host.messages, std::vector<int16_t>{1587});
    EXPECT_EQ(r.host.rescale.RescaleTableLoaded, 0);
    EXPECT_NE(r.cycle.State().CurMeasuCode, "117");
}

TEST(CalibrationRows, TimerTickFollowsTheStageAndStopsOutsideTheCheck) {
    ToolRig r;
    r.MoveTo(100, 80);
    r.tools.AutoToolsSub(22);
    r.tools.AutoToolsSub(3);
    PlaceRing(r.host.tools, 320, 240);
    r.tools.AutoToolsSub(7);
    ASSERT_TRUE(r.host.timeTools);
    auto& t = r.host.tools;
    // Unmoved: nothing changes.
    r.tools.TimeTools_Timer();
    EXPECT_FLOAT_EQ(t.CircleToolCX, 320);
    // 0.1 mm in X at 8.013 px/mm: the ring moves -0.8013 px.
    r.MoveTo(100.1, 80);
    r.tools.TimeTools_Timer();
    EXPECT_NEAR(t.CircleToolCX, 320 - 0.8013, 1e-4);
    EXPECT_FLOAT_EQ(t.CircleToolCY, 240);
    EXPECT_TRUE(r.host.timeTools);
    commands::EndMeasuCmd(r.cycle);
    r.tools.TimeTools_Timer();
    EXPECT_FALSE(r.host.timeTools);
}

TEST(CalibrationRows, FittedRadiusIsDividedByTheFieldFactorOutsideTheCalibrations) {
    ToolRig r;
    r.MoveTo(100.3, 79.8);
    r.tools.AutoToolsSub(3);
    PlaceRing(r.host.tools, 320, 240);
    r.tools.AutoToolsSub(7);
    const float plain = r.Top().V7;
    // A table of one factor 1.02 everywhere.
    r.host.rescale.StartCalibration();
    r.host.rescale.AddCalibrationCircle(320, 240, 80);
    r.host.rescale.RescaleTable[1].factor = 1.02;
    r.host.rescale.RescaleTableLoaded = -1;
    r.tools.AutoToolsSub(7);
    EXPECT_NEAR(r.Top().V7, plain / 1.02, 1e-4);
    EXPECT_DOUBLE_EQ(r.tools.State().RescaleFactor, 1.02);
}

TEST(CalibrationRows, ARadiusRescaledBeyondTheStageIsRefused) {
    // Factors no load takes, as a table in memory could still hold them: the
    // tool refuses the circle rather than store an infinite or huge radius.
    for (double factor : {1e-300, 1e-7}) {
        SCOPED_TRACE(factor);
        ToolRig r;
        r.MoveTo(100.3, 79.8);
        r.tools.AutoToolsSub(3);
        PlaceRing(r.host.tools, 320, 240);
        r.tools.AutoToolsSub(7);
        const float plain = r.Top().V7;
        ASSERT_GT(plain, 0);
        r.host.rescale.StartCalibration();
        r.host.rescale.AddCalibrationCircle(320, 240, 80);
        r.host.rescale.RescaleTable[1].factor = factor;
        r.host.rescale.RescaleTableLoaded = -1;
        r.host.messages.clear();
        r.tools.AutoToolsSub(7);
        EXPECT_EQ(r.Top().V7, plain);
        EXPECT_EQ(r.host.messages, std::vector<int16_t>{1405});
    }
}
