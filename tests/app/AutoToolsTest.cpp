// The automatic image tools in the running program: the quick panel arms a
// tool, the mouse draws it on the camera image, the calculate button runs it
// and the command cycle stores the element, against the part's truth. The
// lens is calibrated with the camera's true values (scale, rotation, and the
// centre shift as the concentric-gauge offset). Tolerances as in the tool
// tests: 0.1 px (12.5 um) for a centre or a line's place, 0.3 px for a
// diameter.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <sstream>

#include "AutoToolsReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "OutlineTools.h"
#include "PartTruth.h"
#include "autotools/ToolRecord.h"
#include "platform/basic/Basic.h"
#include "shell/MDIFormType.h"

#include <algorithm>

namespace {

constexpr double kPx = 0.125;
constexpr double kDeg = imagetools::kPi / 180;

struct ToolProgram : ImageProgramFixture {
    QPushButton* Quick(int index) {
        return application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
    }
    // With the plate's left edge (x = 50) near column 318: the box tool
    // drawn from `from` to `to` gives the edge's line, then the element
    // menu's Point and the line tool across the edge give a point on it.
    void BoxAndPointOnThePlateEdge(QPoint from, QPoint to) {
        QuickClick(20);
        DragOnImage(from, to);
        ASSERT_EQ(Window().Tools.BoxToolState, 0);
        QuickClick(37);
        ASSERT_EQ(Newest().Type, "LI");
        EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
        // Along Y: both ends within 0.1 px of the edge over the box's 160 px.
        EXPECT_NEAR(Newest().V4, 0, 0.2 / 160);
        EXPECT_NEAR(std::fabs(Newest().V5), 1, 1e-5);

        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG111"));
        QuickClick(30);
        DragOnImage({280, 240}, {360, 240});
        QuickClick(37);
        ASSERT_EQ(Newest().Type, "PT");
        EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
    }
};

} // namespace

TEST_F(ToolProgram, CircleToolOnTheBoreGivesItsTrueCentreAndDiameter) {
    StartCalibrated();
    Machine().SetPosition({100.3, 79.8, 30});
    // The double rectangle and the field are there.
    EXPECT_TRUE(Quick(42)->isEnabled());
    EXPECT_TRUE(Quick(43)->isEnabled());
    QuickClick(22); // the circle tool
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    DragOnImage({220, 240}, {420, 240}); // a ring of radii 50 and 100 about the bore
    ASSERT_EQ(Window().Tools.CircleToolState, 0);
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "CI");
    EXPECT_NEAR(e.V1, 100 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(e.V2, 80 - zero.y, 0.1 * kPx);
    EXPECT_NEAR(e.V7, 20, 0.3 * kPx);
}

TEST_F(ToolProgram, BoxToolOnThePlateEdgeAndPointToolAcrossIt) {
    StartCalibrated();
    Machine().SetPosition({50.2, 100, 30});
    BoxAndPointOnThePlateEdge({280, 160}, {360, 320});
}

TEST_F(ToolProgram, TriggersOfTheCountersRunPassesOfTheBoxOfSeveralPasses) {
    StartCalibrated();
    QuickClick(21); // the box of several passes: the run button stays available
    DragOnImage({280, 100}, {360, 200});
    ASSERT_EQ(Window().Tools.BoxToolState, 0);
    // Two places along the plate's left edge, a trigger at each: one pass each.
    for (double y : {100.0, 115.0}) {
        Machine().SetPosition({50.2, y, 30});
        EXPECT_TRUE(AppReach::Cycle(*application).ToolCalculationPending());
        AppReach::Cycle(*application).PassTriggerToTool();
    }
    EXPECT_EQ(AppReach::AutoTools(*application).GroupCount(), 2);
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
    // The line covers both passes: 15 mm apart plus a box's height.
    EXPECT_GT(Newest().V7, 15);
    EXPECT_EQ(AppReach::AutoTools(*application).GroupCount(), 0); // the fit took them
}

TEST_F(ToolProgram, TaughtCircleToolLeavesItsMoveLineAndRecordInTheProgram) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    Machine().SetPosition({100.3, 79.8, 30});
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240});
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    const std::vector<std::string>& lines = AppReach::Program(*application).Program().Lines();
    const Vec3 at = Machine().Position();
    auto four = [](double v) { return platform::basic::Format(v, "0000.0000", '.'); };
    const std::string move = "G01 X" + four(static_cast<float>(at.x - zero.x)) + " Y" +
                             four(static_cast<float>(at.y - zero.y)) + " Z" +
                             four(static_cast<float>(at.z - zero.z));
    // The tool's centre is the cross-line point: the stage position itself.
    const std::string record = "[CI " + autotools::RecordNumber(at.x - zero.x) + " " +
                               autotools::RecordNumber(at.y - zero.y) + " 50.000 100.000]";
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    const auto m = std::find(lines.begin(), lines.end(), move);
    ASSERT_NE(m, lines.end()) << all;
    ASSERT_NE(m + 1, lines.end()) << all;
    EXPECT_EQ(*(m + 1), record) << all;
    // No "G04" after a circle.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G04"), 0) << all;
}

// The outline tools on the part's pad and slot: the quick panel arms the
// image command, the tool lies on the feature as drawn, Calculate stores
// the found lines, arcs and the centre as elements against the truth
// (lines and centres 0.1 px; the arcs' centres 0.4 px, see the tool test).
TEST_F(ToolProgram, DoubleRectangleOnThePadAndFieldToolOnTheSlot) {
    StartCalibrated();
    Machine().SetPosition({128.2, 12.9, 30});
    QuickClick(42);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "126");
    PlaceDoubleRectangleOnThePad();
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ExpectPadFound(*this, 0.1 * kPx, 0.2 * kPx);

    Machine().SetPosition({88.3, 13.8, 30});
    QuickClick(43);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "127");
    LayFieldOnSlot(*this);
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ExpectSlotFound(*this, 0.1 * kPx);
}

// The quick panel's Count button on the black blobs' pane: the box over the
// pane counts every blob of ten pixels or more, and the ball-end command
// takes the largest one's point.
TEST_F(ToolProgram, CountButtonCountsTheBlobsOfThePane) {
    StartCalibrated();
    const platform::sim::BackLitPane& pane = *truth::PaneNamed(Machine().Workpiece(), "blobsBlack");
    ArmCountOver(pane);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "114");
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_GT(pane.blobs.size(), 1u);
    EXPECT_EQ(AutoToolsReach::SilhouetteCount(*AppReach::AutoTools(*application).Engine()),
              static_cast<int>(pane.blobs.size()));
}

namespace {

// Points of the circle of radius r about c from image angle a0 to a1 (y
// down, as the arc tool keeps its angles), at most 5 degrees apart.
std::vector<QPointF> AlongCircle(QPointF c, double r, double a0, double a1) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (5 * kDeg))));
    std::vector<QPointF> path;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        path.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return path;
}

} // namespace

// The arc tool on a quarter of the boss (16 mm, 64 px about its centre),
// then a quarter and a sector across from it as passes of one arc, each tool drawn with the
// quick panel's arc buttons and turned by its edges with the mouse.
//
// Tolerances. The edge finder samples each scan line at whole pixels, so a
// point lies up to about 0.15 px along its line off the rim (0.09 px RMS
// with the camera's noise off); the noise of 1 gray level on the rim's
// step of 60 levels under a blur of 0.5 px adds about 0.05 px: sp = 0.1 px
// a point. On a quarter (half-angle t = 44 degrees) the centre along the
// quarter's middle is fixed only by the spread of cos(phi) over the points:
// s = sp / sqrt(N var(cos phi)) with var = 0.0072 and N = 40 kept of 61
// lines, 0.19 px; four of them, 0.75 px, and the radius moves with it (the
// diameter 1.5 px). Where the points are, the fitted arc stays on the rim:
// neighbouring lines share their sampling error, so it follows the points'
// local error rather than averaging it out, within 2.5 sp. Two sectors
// across from each other fix the centre nearly as a whole circle does: 0.1 px, the diameter
// 0.3 px. The extent's ends are the first and last kept points about the
// fitted centre: within three of the 1.47-degree steps of the scanned
// sector, as trimming drops up to a third. The boss's top stands 60 gray
// levels off the plate, 15 a 4-px gradient at most, which is the finder's
// floor of 15: the settings lower it to 8 so that every line meets the rim
// (and set 60 intervals).
TEST_F(ToolProgram, ArcToolOnAQuarterOfTheBossAndTwoSectorsAsPasses) {
    StartCalibrated("[ArcStruct]\nPoint=60\n[IMAGE]\nmin_ave_diffAP=8\n");
    Machine().SetPosition({150, 130, 30});
    const Vec3 at = Machine().Position();
    imagetools::ToolSet& t = Window().Tools;
    constexpr double kTwoPi = 2 * imagetools::kPi;
    const double boss = 8, steps = 3 * 88 / 60.0 * kDeg;
    // The arc drawn about (320, 240) from 32 to 96 px, then its edges turned
    // to a1 and a2 (image angles, y down) along its middle circle.
    auto drawQuarter = [&](double a1, double a2) {
        DragOnImage({224, 240}, {416, 240}); // round the boss's rim, 64 px out
        ASSERT_EQ(t.ArcToolState, 0);
        const QPointF c{t.ArcToolCX, t.ArcToolCY};
        const double rm = (t.ArcToolR1 + t.ArcToolR2) / 2;
        DragAlong(AlongCircle(c, rm, t.ArcToolA2, a2));
        DragAlong(AlongCircle(c, rm, t.ArcToolA1 - kTwoPi, a1));
        EXPECT_NEAR(std::remainder(t.ArcToolA1 - a1, kTwoPi), 0, 0.02);
        EXPECT_NEAR(std::remainder(t.ArcToolA2 - a2, kTwoPi), 0, 0.02);
    };
    // The sector a scan covers on the stage (directions, Y up): from the
    // inner point at a2 to the outer point at a1, each to whole pixels and,
    // where it lies straight beside, above or below the centre, nudged by a
    // pixel off that line.
    struct Sector {
        double from, sweep;
    };
    auto scanned = [&](double a1, double a2) {
        auto direction = [&](double r, double a) {
            double u = std::round(320 + r * std::cos(a)), v = std::round(240 + r * std::sin(a));
            if (u == 320) u += 1;
            if (v == 240) v += 1;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            truth::MachineOf(Camera(), {320, 240}, at, x0, y0);
            truth::MachineOf(Camera(), {u, v}, at, x1, y1);
            return std::atan2(y1 - y0, x1 - x0);
        };
        const double from = direction(32, a2), to = direction(96, a1);
        double sweep = to - from;
        if (sweep <= 0) sweep += kTwoPi;
        return Sector{from, sweep};
    };
    auto expectAngles = [&](const kernel::ElemRecord& e, Sector s) {
        EXPECT_NEAR(std::remainder(std::atan2(e.V8, e.V7) - s.from, kTwoPi), 0, steps);
        EXPECT_NEAR(e.V11, s.sweep, 2 * steps);
    };

    QuickClick(23);
    drawQuarter(0, imagetools::kPi / 2);
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord e = Newest();
    ASSERT_EQ(e.Type, "AR");
    const double cx = e.V1 + zero.x, cy = e.V2 + zero.y, r = e.V10 / 2;
    EXPECT_LT(std::hypot(cx - 150, cy - 130), 0.75 * kPx);
    EXPECT_NEAR(e.V10, 2 * boss, 1.5 * kPx);
    const Sector quarter = scanned(0, imagetools::kPi / 2);
    expectAngles(e, quarter);
    for (double a : {0.1, 0.5, 0.9}) {
        const double d = quarter.from + a * quarter.sweep;
        const double rx = 150 + boss * std::cos(d), ry = 130 + boss * std::sin(d);
        EXPECT_NEAR(std::hypot(rx - cx, ry - cy), r, 0.25 * kPx) << d / kDeg;
    }

    // A quarter at 0 degrees and a sector from 210 to 270 degrees, each a
    // pass, then one fit. The gaps between them differ (120 and 90 degrees)
    // so that one arc over both is the shorter one; with equal gaps the two
    // would tie and the noise would pick.
    const double from2 = 7 * imagetools::kPi / 6;
    QuickClick(24);
    drawQuarter(0, imagetools::kPi / 2);
    QuickClick(36);
    drawQuarter(from2, 3 * imagetools::kPi / 2);
    QuickClick(36);
    EXPECT_EQ(AppReach::AutoTools(*application).GroupCount(), 2);
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& b = Newest();
    ASSERT_EQ(b.Type, "AR");
    EXPECT_NEAR(b.V1, 150 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(b.V2, 130 - zero.y, 0.1 * kPx);
    EXPECT_NEAR(b.V10, 2 * boss, 0.3 * kPx);
    // The shorter of the two arcs over both sectors: from the start of one
    // to the end of the other.
    const Sector other = scanned(from2, 3 * imagetools::kPi / 2);
    auto ccw = [&](double a, double b) { return std::fmod(b - a + 2 * kTwoPi, kTwoPi); };
    const double viaFirst = ccw(quarter.from, other.from) + other.sweep;
    const double viaOther = ccw(other.from, quarter.from) + quarter.sweep;
    expectAngles(b, viaFirst <= viaOther ? Sector{quarter.from, viaFirst}
                                         : Sector{other.from, viaOther});
}

// Dark specks of dirt beside the edges (3 x 3 px, 3 px off the edge on its
// bright side, where a line scanned from that side meets them first): the
// box drawn from the plate's side has lines that stop on them, and trimming
// leaves those out, so the line stays within 0.1 px; the circle, the arc
// passes and the point tool run from the dark side and meet the rim before
// any speck, so their tolerances stay as without specks (circle and arc
// 0.1 px for the centre, 0.3 px for the diameter; the point 0.1 px).
TEST_F(ToolProgram, SpecksOnTheEdgeLeaveTheResultsInTolerance) {
    StartCalibrated("[ArcStruct]\nPoint=60\n[IMAGE]\nmin_ave_diffAP=8\n");
    Camera().specks = 40;
    Camera().Changed();
    // The plate's left edge near column 318, the plate to the right.
    Machine().SetPosition({50.2, 100, 30});
    // Specks lie in the box's way: dark pixels right of the edge.
    const std::vector<uint8_t>& frame = Camera().Frame();
    int dark = 0;
    for (int v = 160; v <= 320; ++v)
        for (int u = 321; u <= 330; ++u)
            dark += frame[static_cast<size_t>(v) * 640 + u] < 100;
    ASSERT_GE(dark, 9);
    BoxAndPointOnThePlateEdge({360, 160}, {280, 320}); // scanned from the plate's side

    Machine().SetPosition({100.3, 79.8, 30});
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240});
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    EXPECT_NEAR(Newest().V1, 100 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(Newest().V2, 80 - zero.y, 0.1 * kPx);
    EXPECT_NEAR(Newest().V7, 20, 0.3 * kPx);

    Machine().SetPosition({150, 130, 30});
    // After the point tool, the arc of several passes makes its page's run
    // key usable.
    QuickClick(24);
    EXPECT_TRUE(Quick(28)->isEnabled());
    imagetools::ToolSet& t = Window().Tools;
    for (double a : {0.0, imagetools::kPi}) {
        DragOnImage({224, 240}, {416, 240}); // round the boss's rim, 64 px out
        const QPointF c{t.ArcToolCX, t.ArcToolCY};
        const double rm = (t.ArcToolR1 + t.ArcToolR2) / 2;
        DragAlong(AlongCircle(c, rm, t.ArcToolA2, a + imagetools::kPi / 2));
        DragAlong(AlongCircle(c, rm, t.ArcToolA1 - 2 * imagetools::kPi, a));
        QuickClick(28);
    }
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(Newest().Type, "AR");
    EXPECT_NEAR(Newest().V1, 150 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(Newest().V2, 130 - zero.y, 0.1 * kPx);
    EXPECT_NEAR(Newest().V10, 16, 0.3 * kPx);
}

// The lines a taught circle tool leaves, per RepeatMode: the
// tool drawn about the image centre (the cross-line point, so its centre is
// the stage position itself) with the stage at work X -1.5, Y 30 over the
// boss, whose centre lies at work X 0, Y 30. Absolute: a move line of four
// decimals and the record at the work position; re-centred: the circle's
// measured centre in the move text of "R01" (taught moves are relative
// without the serial motion box) with the radius, the larger ring over the
// scale, and the record about 320, 240.
TEST_F(ToolProgram, TaughtCircleToolGivesTheGoldenLinesOfEachRepeatMode) {
    struct Case {
        const char* settings;
        std::vector<std::string> lines; // after the command's line; "R" the radius
    } cases[] = {
        {"RepeatMode=0\n",
         {"G01 X-0001.5000 Y0030.0000 Z0000.0000", "[CI -1.500 30.000 40.000 80.000]"}},
        {"RepeatMode=1\n", {"R", "[CI 320.000 240.000 40.000 80.000]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        StartCalibrated(std::string("[SYSTEM]\n") + c.settings + "[IMAGE]\nmin_ave_diffAP=8\n");
        Machine().SetPosition({zero.x - 1.5, zero.y + 30, zero.z});
        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        QuickClick(22);
        DragOnImage({240, 240}, {400, 240}); // radii 40 and 80 about (320, 240)
        QuickClick(37);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        ASSERT_EQ(Newest().Type, "CI");
        std::vector<std::string> want = c.lines;
        const std::vector<std::string>& lines = AppReach::Program(*application).Program().Lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].rfind("#141", 0), 0u) << lines[0];
        if (want[0].back() == 'R') {
            // The reference is the measured centre, within the camera's noise
            // of the boss; the radius as the tool's larger ring.
            const std::string& move = lines[1];
            ASSERT_EQ(move.rfind("R01 X", 0), 0u) << move;
            const size_t y = move.find(" Y"), r = move.find(" R", 1);
            ASSERT_TRUE(y != std::string::npos && r != std::string::npos) << move;
            EXPECT_NEAR(std::stod(move.substr(5, y - 5)), 0, 0.005) << move;
            EXPECT_NEAR(std::stod(move.substr(y + 2, r - y - 2)), 30, 0.005) << move;
            EXPECT_EQ(move.substr(r + 2),
                      autotools::MoveNumber(
                          80 / AppReach::AutoTools(*application).Calibration().ScaleLength));
            EXPECT_EQ(lines[2], want[1]);
        } else {
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), want);
        }
        application.reset();
    }
}
