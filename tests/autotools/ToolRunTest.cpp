// Tool runs on frames of the simulated camera, through the command cycle's
// finishes, against the part's true geometry. The camera's zoom step has
// 8 pixels per mm (0.125 mm a pixel), a blur of 0.5 px and noise of 1 gray
// level; the edge finder places single edges within about 0.05 px RMS, so a
// fitted centre or line of tens of points lies within 0.1 px (12.5 um) of the
// truth, and a radius, which also carries the edge offset on a curved edge,
// within 0.15 px.
#include "CameraTruth.h"
#include "ToolRig.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPx = 0.125;      // mm per pixel
constexpr double kPos = 0.1 * kPx; // centre and line position
constexpr double kRad = 0.15 * kPx;
constexpr double kDeg = 3.14159265358979 / 180;

void PlaceCircle(imagetools::ToolSet& t, float cx, float cy, float r1, float r2) {
    t.CircleToolCX = cx, t.CircleToolCY = cy, t.CircleToolR1 = r1, t.CircleToolR2 = r2;
    t.CircleToolState = 0;
}

void PlaceArc(imagetools::ToolSet& t, float r1, float r2, double a1, double a2) {
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = r1, t.ArcToolR2 = r2;
    t.ArcToolA1 = static_cast<float>(a1), t.ArcToolA2 = static_cast<float>(a2);
    t.ArcToolState = 0;
}

} // namespace

TEST(ToolRun, CircleToolOnTheBoreGivesItsTrueCentreAndDiameter) {
    ToolRig r;
    r.MoveTo(100.3, 79.8); // bore1 at (100, 80), 20 mm, a little off the axis
    r.tools.AutoToolsSub(3);
    EXPECT_EQ(r.cycle.State().CurMeasuCode, "141");
    PlaceCircle(r.host.tools, 320, 240, 60, 100);
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    const kernel::ElemRecord& e = r.Top();
    EXPECT_EQ(e.Type, "CI");
    EXPECT_NEAR(e.V1, 100, kPos);
    EXPECT_NEAR(e.V2, 80, kPos);
    EXPECT_NEAR(e.V7, 20, 2 * kRad);
    EXPECT_EQ(r.tools.State().LastToolCalType, 4);
    EXPECT_EQ(r.tools.State().AutoToolCalType, 0);
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 0); // consumed by the fit
    // A second calculation repeats the last tool.
    r.tools.AutoToolsSub(7);
    EXPECT_NEAR(r.Top().V1, 100, kPos);
    EXPECT_EQ(r.ks.ElemStack[2].Type, "CI");
}

TEST(ToolRun, BoxToolOnThePlateEdgeGivesTheTrueLine) {
    ToolRig r;
    r.MoveTo(50.2, 100); // the plate's left edge x = 50, near column 318
    r.tools.AutoToolsSub(1);
    auto& t = r.host.tools;
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    t.BoxToolState = 0;
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    const kernel::ElemRecord& e = r.Top();
    ASSERT_EQ(e.Type, "LI");
    EXPECT_NEAR(e.V1, 50, kPos);
    EXPECT_NEAR(std::fabs(e.V5), 1, 1e-5); // along Y
    // The direction within twice the position tolerance over the 160 px box.
    EXPECT_NEAR(e.V4, 0, 2 * 0.1 / 160);
}

// The point tool drawn across the plate's edge (x 50) and calculated.
void PointToolAcrossTheEdge(ToolRig& r) {
    r.MoveTo(50.37, 100);
    ASSERT_TRUE(commands::StartByCode(r.cycle, "111", 1));
    r.tools.AutoToolsSub(0);
    auto& t = r.host.tools;
    t.LineToolX1 = 280, t.LineToolY1 = 240, t.LineToolX2 = 360, t.LineToolY2 = 240;
    t.LineToolState = 0;
    r.tools.AutoToolsSub(7);
}

TEST(ToolRun, PointToolAcrossTheEdgeGivesAPointOnIt) {
    ToolRig r;
    PointToolAcrossTheEdge(r);
    ASSERT_EQ(r.Top().Type, "PT");
    EXPECT_NEAR(r.Top().V1, 50, kPos);
    // On the scan line's row: where the camera sees that row.
    double tx = 0, ty = 0;
    truth::MachineOf(r.cam, {r.Top().V1 * 0 + 320, 240}, r.machine.Position(), tx, ty);
    EXPECT_NEAR(r.Top().V2, ty, kPos);
    // A line tool off the edge finds nothing and says so.
    ASSERT_TRUE(commands::StartByCode(r.cycle, "111", 1));
    auto& t = r.host.tools;
    t.LineToolX1 = 400, t.LineToolX2 = 480;
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.messages.back(), 1526);
}

TEST(ToolRun, ArcToolOnAQuarterOfTheBossAndTwoSectorsAsPasses) {
    ToolRig r;
    r.MoveTo(150, 130); // boss1 at (150, 130), 16 mm: 64 px about the centre
    // 60 intervals: the kept points end within a few 1.5-degree steps of
    // the sector's ends, whatever the trimming drops there.
    r.host.settings.AR_SP_num = 60;
    const double steps = 3 * 88.1 / 60 * kDeg;
    r.tools.AutoToolsSub(4);
    PlaceArc(r.host.tools, 50, 80, 0, imagetools::kPi / 2);
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    const kernel::ElemRecord& e = r.Top();
    ASSERT_EQ(e.Type, "AR");
    // A quarter fixes its centre along its middle only weakly: the
    // finder's whole-pixel lines leave about 0.1 px a point, which the
    // quarter's 40 kept points turn into 0.19 px there (see the program
    // test of the same arc); four of them, and the radius moves with it.
    EXPECT_LT(std::hypot(e.V1 - 150, e.V2 - 130), 0.75 * kPx);
    EXPECT_NEAR(e.V10, 16, 1.5 * kPx);
    // The scanned sector on the stage runs from about 271.1 to 359.3 degrees.
    const double start = std::atan2(e.V8, e.V7);
    EXPECT_NEAR(std::remainder(start - 271.1 * kDeg, 2 * imagetools::kPi), 0, steps);
    EXPECT_NEAR(e.V11, 88.1 * kDeg, steps);

    // Two sectors on opposite sides, each a pass, then one fit.
    r.tools.AutoToolsSub(5);
    PlaceArc(r.host.tools, 50, 80, 0, imagetools::kPi / 2);
    r.tools.AutoToolsSub(6);
    r.host.tools.ArcToolState = 0;
    r.host.tools.ArcToolA1 = static_cast<float>(imagetools::kPi);
    r.host.tools.ArcToolA2 = static_cast<float>(3 * imagetools::kPi / 2);
    r.tools.AutoToolsSub(6);
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 2);
    EXPECT_EQ(r.tools.State().NumClickTools, 2);
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    const kernel::ElemRecord& b = r.Top();
    EXPECT_NEAR(b.V1, 150, kPos);
    EXPECT_NEAR(b.V2, 130, kPos);
    EXPECT_NEAR(b.V10, 16, 2 * kRad);
    // The shorter arc over both sectors: about 268 degrees (two sectors of 88
    // and the quarter between them).
    EXPECT_NEAR(b.V11, 268.2 * kDeg, steps);
}

// A quarter lying across the +X axis: its extent runs from about 315 over
// 0 to about 45 degrees, not the long way round.
TEST(ToolRun, ArcAcrossTheXAxisKeepsItsShortExtentOverZero) {
    ToolRig r;
    r.MoveTo(150, 130); // boss1 at (150, 130), 16 mm
    r.host.settings.AR_SP_num = 60;
    const double steps = 3 * 90.0 / 60 * kDeg;
    r.tools.AutoToolsSub(4);
    PlaceArc(r.host.tools, 50, 80, 7 * imagetools::kPi / 4, imagetools::kPi / 4);
    r.tools.AutoToolsSub(7);
    EXPECT_TRUE(r.host.messages.empty());
    const kernel::ElemRecord& e = r.Top();
    ASSERT_EQ(e.Type, "AR");
    EXPECT_LT(std::hypot(e.V1 - 150, e.V2 - 130), 0.75 * kPx);
    const double start = std::atan2(e.V8, e.V7);
    EXPECT_NEAR(std::remainder(start + 45 * kDeg, 2 * imagetools::kPi), 0, steps);
    EXPECT_NEAR(e.V11, 90 * kDeg, steps);
}

TEST(ToolRun, UndrawnToolSaysSoAndRunsNothing) {
    ToolRig r;
    r.MoveTo(100, 80);
    r.tools.AutoToolsSub(3);
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.messages, std::vector<int16_t>{1506});
    EXPECT_EQ(r.ks.ElemStack[1].Type, "");
    r.tools.AutoToolsSub(2);
    r.tools.AutoToolsSub(6);
    EXPECT_EQ(r.tools.State().NumClickTools, 0);
}

TEST(ToolRun, BufferTakesTwoThousandPointsAndEmptiesBeyond) {
    ToolRig r;
    r.MoveTo(50.2, 100);
    r.host.settings.RT_SP_num = 360;
    r.tools.AutoToolsSub(2);
    auto& t = r.host.tools;
    // 161 lines a pass across the left edge.
    t.BoxToolX1 = 280, t.BoxToolY1 = 80, t.BoxToolX2 = 360, t.BoxToolY2 = 80;
    t.BoxToolX3 = 360, t.BoxToolY3 = 400, t.BoxToolX4 = 280, t.BoxToolY4 = 400;
    t.BoxToolState = 0;
    auto& buf = r.tools.State().Buffer;
    int passes = 0;
    while (static_cast<int>(buf.EdgePoints.size()) + 321 <= 2000) {
        r.tools.AutoToolsSub(6);
        ++passes;
        ASSERT_TRUE(r.host.messages.empty());
    }
    // Fill up to exactly 2000 with a shorter box, then one more point overflows.
    const int left = 2000 - static_cast<int>(buf.EdgePoints.size());
    ASSERT_GT(left, 0);
    t.BoxToolY3 = t.BoxToolY4 = static_cast<float>(80 + left - 1);
    r.tools.AutoToolsSub(6);
    ASSERT_EQ(static_cast<int>(buf.EdgePoints.size()), 2000);
    r.tools.AutoToolsSub(6);
    EXPECT_EQ(r.host.messages.back(), 1513);
    EXPECT_EQ(static_cast<int>(buf.EdgePoints.size()), 0);
    EXPECT_EQ(buf.num_group_SP, 0);
    (void)passes;
}

TEST(ToolRun, SpecksOnTheEdgeLeaveTheCircleInTolerance) {
    ToolRig r;
    r.cam.specks = 12;
    r.cam.Changed();
    r.MoveTo(100.3, 79.8);
    r.tools.AutoToolsSub(3);
    // Scanned inward: a line meets a speck on the plate before the bore's edge.
    PlaceCircle(r.host.tools, 320, 240, 100, 60);
    r.host.settings.CI_SP_num = 60;
    // Untrimmed (keep fraction 1), the specks pull the circle out of tolerance.
    r.host.settings.CI_Trim_mod_ave = 0;
    r.tools.AutoToolsSub(7);
    EXPECT_GT(std::fabs(r.Top().V7 - 20), 2 * kRad);
    r.host.settings.CI_Trim_mod_ave = 0.33;
    r.tools.AutoToolsSub(7);
    EXPECT_NEAR(r.Top().V1, 100, kPos);
    EXPECT_NEAR(r.Top().V2, 80, kPos);
    EXPECT_NEAR(r.Top().V7, 20, 2 * kRad);
}

TEST(ToolRun, TeachingWritesTheMoveLineAndTheRecord) {
    ToolRig r;
    // A nominal zoom step, so the golden lines hold round numbers.
    r.cam.Steps()[0] = {8, -8, 0, 0, 0};
    r.cam.Changed();
    r.bar.SetRunMode(shell::RunMode::Teaching, "Teach");
    r.MoveTo(100, 80);
    // A circle tool taught in each move form: absolute, re-centred after a
    // reference line, and with RepeatAuto 1 after a "G01" line cut before
    // its radius. The re-centred reference is the centre the circle measured
    // (half a micrometre off the nominal one here), not the tool's placing.
    const struct {
        int16_t repeatMode, repeatAuto;
        const char *move, *record;
    } forms[] = {
        {0, 0, "G01 X0100.0000 Y0080.0000 Z0030.0000", "[CI 100.000 80.000 60.000 100.000]"},
        {1, 0, "R01 X0100.000 Y0079.999 R0012.500", "[CI 320.000 240.000 60.000 100.000]"},
        {1, 1, "G01 X0100.000 Y0079.999 ", "[CI 320.000 240.000 60.000 100.000]"},
    };
    for (const auto& f : forms) {
        r.host.settings.RepeatMode = f.repeatMode;
        r.host.settings.RepeatAuto = f.repeatAuto;
        r.host.taught.clear();
        r.tools.AutoToolsSub(3);
        PlaceCircle(r.host.tools, 320, 240, 60, 100);
        r.tools.AutoToolsSub(7);
        ASSERT_EQ(r.host.taught.size(), 2u) << f.move;
        EXPECT_EQ(r.host.taught[0], f.move);
        EXPECT_EQ(r.host.taught[1], f.record);
    }

    // A box of two passes: each pass its lines, the calculation only "G04".
    r.host.settings.RepeatMode = 0;
    r.host.taught.clear();
    r.MoveTo(50.2, 100);
    r.tools.AutoToolsSub(2);
    auto& t = r.host.tools;
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    t.BoxToolState = 0;
    r.tools.AutoToolsSub(6);
    r.tools.AutoToolsSub(6);
    r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.host.taught.size(), 5u);
    EXPECT_EQ(r.host.taught[0], "G01 X0050.2000 Y0100.0000 Z0030.0000");
    EXPECT_EQ(r.host.taught[1].substr(0, 4), "[BX ");
    EXPECT_EQ(r.host.taught[4], "G04");
    EXPECT_EQ(r.Top().Type, "LI");
}

TEST(ToolRun, UncalibratedLensRefusesTeachingButMeasuresInPixels) {
    ToolRig r;
    r.bar.SetRunMode(shell::RunMode::Teaching, "Teach");
    r.host.calibrated = false;
    r.MoveTo(100, 80);
    r.tools.AutoToolsSub(3);
    PlaceCircle(r.host.tools, 320, 240, 60, 100);
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.messages, std::vector<int16_t>{1507});
    EXPECT_TRUE(r.host.taught.empty());
    EXPECT_NEAR(r.Top().V7, 160, 0.3); // pixels
}

TEST(ToolRun, LastToolOfItsKindKeptInTheSettingsButNotDuringAReplay) {
    ToolRig r;
    r.cam.Steps()[0] = {8, -8, 0, 0, 0};
    r.cam.Changed();
    auto read = [&] {
        return platform::profile::GetPrivateProfileString("IMAGETOOL", "CI", "", 255, r.host.ini);
    };
    r.bar.SetRunMode(shell::RunMode::Replaying, "Replay");
    r.MoveTo(100, 80);
    r.tools.AutoToolsSub(3);
    PlaceCircle(r.host.tools, 320, 240, 60, 100);
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.Top().Type, "CI");
    EXPECT_EQ(read(), "");
    r.bar.SetRunMode(shell::RunMode::Loaded, "");
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(read(), "[CI 100.000 80.000 60.000 100.000]");
}

TEST(ToolRun, LastToolKeptUnderTheKeyOfItsKindOnly) {
    ToolRig r;
    auto read = [&](const char* key) {
        return platform::profile::GetPrivateProfileString("IMAGETOOL", key, "", 255, r.host.ini);
    };
    auto& t = r.host.tools;
    // A box on the plate's edge is kept under BX.
    r.MoveTo(50.2, 100);
    r.tools.AutoToolsSub(1);
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    t.BoxToolState = 0;
    r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.Top().Type, "LI");
    EXPECT_EQ(read("BX").substr(0, 4), "[BX ");
    // An arc on the boss is kept under AR, the box stays.
    r.MoveTo(150, 130);
    r.tools.AutoToolsSub(4);
    PlaceArc(t, 50, 80, 0, imagetools::kPi / 2);
    r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.Top().Type, "AR");
    EXPECT_EQ(read("AR").substr(0, 4), "[AR ");
    EXPECT_EQ(read("BX").substr(0, 4), "[BX ");
    EXPECT_TRUE(r.host.messages.empty());
    // The point tool keeps none.
    ToolRig p;
    PointToolAcrossTheEdge(p);
    ASSERT_EQ(p.Top().Type, "PT");
    EXPECT_EQ(platform::profile::GetPrivateProfileString("IMAGETOOL", "LI", "", 255, p.host.ini),
              "");
}

TEST(ToolRun, ReplayedPassesAndCalculationOfARebuiltBox) {
    ToolRig r;
    r.tools.AutoToolsSub(2);
    auto& t = r.host.tools;
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    t.BoxToolState = 0;
    for (double y : {100.0, 120.0}) {
        r.MoveTo(50.2, y);
        r.tools.AutoToolsPts(3);
    }
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 2);
    const int first = static_cast<int>(r.tools.State().Buffer.EdgePoints.size()) / 2;
    r.tools.AutoToolsCAL(3);
    ASSERT_EQ(r.Top().Type, "LI");
    EXPECT_NEAR(r.Top().V1, 50, kPos);
    // Both passes in the one fit, each in stage units of its own position.
    const std::vector<int>& kept = r.tools.State().LastLine.Kept;
    EXPECT_LT(kept.front(), first);
    EXPECT_GE(kept.back(), first);
    // Other types run nothing.
    r.tools.AutoToolsPts(4);
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 0);
}
// Sectors of half a radian or less bulge less than 2 px from their chord at
// the boss's rim: their points leave the centre to the noise (a fit gave
// centres millimetres off). Alone they are refused; as passes they are kept
// as groups, and the calculation refuses them when all lie on one sliver.
TEST(ToolRun, ArcSliverIsRefusedAloneAndAsPassesButMeasuredAboveHalfARadian) {
    ToolRig r;
    r.MoveTo(150, 130);
    struct Case {
        double a1, sweep;
        bool measured;
    } cases[] = {{0.3, 0.05, false}, {0.3, 0.2, false}, {2.0, 0.05, false},
                 {4.0, 0.45, false}, {1.0, 0.7, true},  {0.3, 6.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << " + " << c.sweep);
        r.host.messages.clear();
        r.ks.ElemStack[1] = {};
        r.tools.AutoToolsSub(4);
        PlaceArc(r.host.tools, 50, 80, c.a1, c.a1 + c.sweep);
        r.tools.AutoToolsSub(7);
        if (c.measured) {
            EXPECT_TRUE(r.host.messages.empty());
            EXPECT_EQ(r.Top().Type, "AR");
            EXPECT_LT(std::hypot(r.Top().V1 - 150, r.Top().V2 - 130), 0.25);
        } else {
            EXPECT_EQ(r.host.messages, std::vector<int16_t>{1591});
            EXPECT_EQ(r.Top().Type, "");
            EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 0);
        }
    }
    // Two passes over one sliver.
    r.host.messages.clear();
    r.ks.ElemStack[1] = {};
    r.tools.AutoToolsSub(5);
    for (int pass = 0; pass < 2; ++pass) {
        PlaceArc(r.host.tools, 50, 80, 1.0, 1.3);
        r.tools.AutoToolsSub(6);
    }
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 2);
    r.tools.AutoToolsSub(7);
    EXPECT_EQ(r.host.messages, std::vector<int16_t>{1591});
    EXPECT_EQ(r.Top().Type, "");
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 0);
}

// A trim type of no fit says so and leaves the collected groups for the
// right calculation.
TEST(ToolRun, UnknownTrimTypeSaysSoAndKeepsThePoints) {
    ToolRig r;
    r.MoveTo(150, 130);
    r.tools.AutoToolsSub(5);
    PlaceArc(r.host.tools, 50, 80, 0, imagetools::kPi / 2);
    r.tools.AutoToolsSub(6);
    const size_t points = r.tools.State().Buffer.EdgePoints.size();
    ASSERT_GT(points, 3u);
    r.tools.FlockyTrim(3);
    EXPECT_EQ(r.host.messages, std::vector<int16_t>{1530});
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 1);
    EXPECT_EQ(r.tools.State().Buffer.EdgePoints.size(), points);
}
