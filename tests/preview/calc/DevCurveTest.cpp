// The deviation curve's load, drawings, magnification steps, read-out and
// printout page on a recording surface, with elements made up as the
// program stores them after a measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "DevSource.h"
#include "RecordingSurface.h"
#include "platform/basic/Pi.h"
#include "preview/devcurve/DevPage.h"

using namespace preview;

namespace {
using platform::basic::kPi;

// Points on a circle of radius r about (cx, cy) at `deg` degrees, with a
// radial offset per point.
std::vector<std::array<float, 3>> Ring(float cx, float cy, float r,
                                       const std::vector<std::pair<double, float>>& at) {
    // Angle 0 lies on +x and angles run counter-clockwise. About (10, 20) with radius 5, the pair
    // {90, -0.05} gives the point (10, 24.95, 0).
    std::vector<std::array<float, 3>> p;
    for (auto [deg, off] : at) {
        const double a = deg * kPi / 180;
        p.push_back({float(cx + (r + off) * std::cos(a)), float(cy + (r + off) * std::sin(a)), 0});
    }
    return p;
}

// Loads elements from a fake source and records the drawing calls as text. The curve holds only a
// pointer to the picture, which is declared before it and so outlives it. Calls pile up in the
// picture until a test clears them, and Count looks at all calls since then.
struct DevCurveRig : ::testing::Test {
    FakeDevSource src;
    RecordingSurface picture{SurfaceKind::Picture};
    DevCurve dc;
    std::string error;
    void SetUp() override { dc.DevPicture = &picture; }
    DevLoad Load() { return dc.Load(src, error); }
    int Count(const std::string& prefix) { return int(picture.Starting(prefix).size()); }
};

// The centre comes first, then the direction (0, 0, 1), then the diameter at index 6. DevD in the
// curve counts from 1, so the diameter is DevD[7] there.
std::array<float, 12> Circle(float cx, float cy, float dia) {
    return {cx, cy, 0, 0, 0, 1, dia, 0.02f, 0, 0, 0, 0};
}

} // namespace

TEST_F(DevCurveRig, CircleShowsNominalBandAndNumberedPoints) {
    src.Measured(4, Circle(10, 20, 10),
                 Ring(10, 20, 5, {{0, 0.1f}, {90, -0.05f}, {180, 0}, {270, 0.02f}}));
    ASSERT_EQ(Load(), DevLoad::Drawn) << error;
    EXPECT_FLOAT_EQ(dc.DevScale, 72); // 360 / r
    EXPECT_EQ(dc.DevBaseScale, dc.DevScale);
    // Magnified radii: r + 5 x deviation.
    EXPECT_NEAR(std::sqrt(dc.DevMaxSqRad), 5.5, 1e-4);
    EXPECT_NEAR(std::sqrt(dc.DevMinSqRad), 4.75, 1e-4);
    const auto circles = picture.Starting("Circle");
    ASSERT_EQ(circles.size(), 3u);
    // The radii are the magnified ones times the scale of 72: 5.5 gives 396, the nominal 5 gives
    // 360 and 4.75 gives 342. The nominal circle is drawn between the two band circles.
    EXPECT_EQ(circles[0], "Circle 0 0 396 #800080 s0");
    EXPECT_EQ(circles[1], "Circle 0 0 360 #000080 s0");
    EXPECT_EQ(circles[2], "Circle 0 0 342 #800080 s0");
    EXPECT_EQ(Count("PSet"), 4);
    // The quotes are part of the search, so a number inside a longer text does not count as a
    // point label.
    for (const char* n : {"\" 1\"", "\" 2\"", "\" 3\"", "\" 4\""}) {
        bool found = false;
        for (const auto& p : picture.Starting("Print"))
            found = found || p.find(n) != std::string::npos;
        EXPECT_TRUE(found) << n;
    }
    const std::string text = picture.Text();
    EXPECT_NE(text.find("\"Mag: 5\""), std::string::npos);
    // The 43.2 that comes out is shown without decimals.
    EXPECT_NE(text.find("\"Scale:43: 1\""), std::string::npos); // 72 * 5 / 5 * 0.6
    EXPECT_EQ(dc.Panels[7], "D:10.000");
}

TEST_F(DevCurveRig, LoadFailuresAndEmptyElements) {
    // No measurement yet: slot 500 has no record.
    EXPECT_EQ(Load(), DevLoad::Failed);
    // A record without points.
    src.Measured(4, Circle(0, 0, 10), {});
    // An element that exists but has no points is told apart from a missing one, because the
    // window treats the two differently.
    EXPECT_EQ(Load(), DevLoad::NoPoints);
    // A curve has no deviation drawing, whatever was shown before.
    src.Measured(4, Circle(0, 0, 10), Ring(0, 0, 5, {{0, 0}, {120, 0}, {240, 0}}));
    ASSERT_EQ(Load(), DevLoad::Drawn);
    // The same three points are given as for the circle, so only the kind can cause the refusal.
    // The kind name left by the circle must be cleared as well.
    src.Measured(9, Circle(0, 0, 10), Ring(0, 0, 5, {{0, 0}, {120, 0}, {240, 0}}));
    picture.Calls.clear();
    EXPECT_EQ(Load(), DevLoad::NoPoints);
    EXPECT_TRUE(dc.DevElemKind.empty());
    EXPECT_EQ(Count("PSet"), 0);
    // A line measured along Z has no extent in the drawing plane.
    src.Measured(2, {1, 2, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0}, {{1, 2, 0}, {1, 2, 5}});
    EXPECT_EQ(Load(), DevLoad::Failed);
    // A zero diameter.
    src.Measured(4, Circle(0, 0, 0), Ring(0, 0, 5, {{0, 0}, {120, 0}, {240, 0}}));
    EXPECT_EQ(Load(), DevLoad::Failed);
}

TEST_F(DevCurveRig, MagnificationStepsAndDialogValue) {
    src.Measured(4, Circle(0, 0, 10), Ring(0, 0, 5, {{0, 0.1f}, {120, 0}, {240, 0}}));
    ASSERT_EQ(Load(), DevLoad::Drawn);
    // The steps go down from 5 one at a time, and each redraws the picture exactly once.
    for (float expected : {4.f, 3.f, 2.f, 1.f}) {
        picture.Calls.clear();
        EXPECT_TRUE(dc.Zmmin());
        EXPECT_EQ(dc.Magni, expected);
        EXPECT_EQ(Count("Cls"), 1) << expected;
    }
    picture.Calls.clear();
    // From 1 there is no further step down: the call returns false, sets the magnification to 2
    // and draws nothing. Zmplus then goes on from that 2.
    EXPECT_FALSE(dc.Zmmin());
    EXPECT_EQ(dc.Magni, 2);
    EXPECT_TRUE(picture.Calls.empty());
    dc.Zmplus();
    EXPECT_EQ(dc.Magni, 3);
    dc.ApplyMagnification(0.5f);
    // A fraction from the dialog works like a step value: 5 + 0.5 x 0.1 = 5.05. A step down from
    // below 1 again ends at 2.
    EXPECT_NEAR(std::sqrt(dc.DevMaxSqRad), 5.05, 1e-4);
    EXPECT_FALSE(dc.Zmmin());
    EXPECT_EQ(dc.Magni, 2);
    dc.Magni = 7;
    dc.ZoomAll();
    EXPECT_EQ(dc.Magni, 1);
}

// A plane tilted about X: mode 2 shows the deviation along the measuring
// axes, mode 3 in the plane's own axes.
TEST_F(DevCurveRig, PlanePointReadoutInModesTwoAndThree) {
    const float c = float(std::sqrt(0.5));
    // The normal is (0, -c, c), so the plane leans 45 degrees and holds the points with equal y
    // and z. The second and third points below are of that sort; only the first deviates.
    std::array<float, 12> d{0, 0, 0, 0, -c, c, 1, 0, 0, 10, 10, 0.1f};
    // A point 0.1 above the plane along its normal.
    src.Measured(3, d, {{1, 0.1f * -c, 0.1f * c}, {-2, 1, 1}, {0, 2, 2}});
    ASSERT_EQ(Load(), DevLoad::Drawn) << error;
    EXPECT_EQ(dc.HScrollValue, 0);
    EXPECT_EQ(dc.VScrollValue, 14);
    dc.DecimalFmt = "0.000";
    dc.DevDispMode = 2;
    // The deviation is 0.1 times the normal, about (0, -0.071, 0.071). The point's x of 1 does not
    // appear, since it lies within the plane.
    EXPECT_EQ(dc.Readout(1), "(0.000,-0.071,0.071)");
    dc.DevDispMode = 3;
    // The measured point comes first, then its deviation, which in the plane's own axes is all
    // along the normal.
    EXPECT_EQ(dc.Readout(1), "[(1.000,-0.071,0.071),(0.000,0.000,0.100)]");
    dc.DevDispMode = 1;
    EXPECT_EQ(dc.Readout(1), "(1.000,-0.071,0.071)");
}

TEST_F(DevCurveRig, NearestPointUnderThePointer) {
    src.Measured(4, Circle(0, 0, 10), Ring(0, 0, 5, {{0, 0}, {90, 0}, {180, 0}, {270, 0}}));
    ASSERT_EQ(Load(), DevLoad::Drawn);
    // Point at 0 degrees is drawn at (360, 0).
    int col = dc.NearestPoint(355, 5);
    ASSERT_GT(col, 0);
    // The result is a column number counted from 1, and row 1 of the column holds the point's x.
    EXPECT_NEAR(dc.DevDevPts.At(1, col), 5, 1e-4);
    // From the centre each point is 360 units away, too far for a match, and 0 stands for none.
    EXPECT_EQ(dc.NearestPoint(0, 0), 0);
    // Drawing units of a picture position: the centre is 0, 0.
    const auto [x, y] = dc.DrawingUnits(50, 50, 100, 100);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(DevCurveRig, PrintoutPageCarriesTitleTableAndBar) {
    src.Measured(4, Circle(0, 0, 10), Ring(0, 0, 5, {{0, 0}, {120, 0}, {240, 0}}));
    ASSERT_EQ(Load(), DevLoad::Drawn);
    RecordingSurface printer(SurfaceKind::Printer);
    // The output target must be switched to the printer before the page is made; the load above
    // has drawn on the picture.
    dc.PictORprinter = &printer;
    dc.DevOutputMode = 2;
    DevTitleBlock title;
    title.TitleName = "Flange";
    title.TitleCompany = "Works";
    DevPageTexts texts;
    // The number in each text shows which message labels which value, for example 1105 for the
    // company.
    texts.msg = [](int16_t n) { return "m" + std::to_string(n) + ":"; };
    texts.date = "2026.12.13";
    texts.time = "20:00:00";
    texts.defaultLogo = "logo.bmp";
    preORprn(dc, title, texts);
    const std::string t = printer.Text();
    EXPECT_NE(t.find("\"Flange\""), std::string::npos);
    EXPECT_NE(t.find("\"m1105:Works\""), std::string::npos);
    EXPECT_NE(t.find("\"m1106:2026.12.13\""), std::string::npos);
    EXPECT_NE(t.find("\"m1110:CI\""), std::string::npos);
    EXPECT_NE(t.find("Picture logo.bmp -410 580"), std::string::npos);
    EXPECT_NE(t.find("\"   10.0000   \""), std::string::npos); // the diameter
    EXPECT_NE(t.find("\" 3\""), std::string::npos);            // the point count
    EXPECT_NE(t.find("\"  mm\""), std::string::npos);
    EXPECT_NE(t.find("Line 300 -290 350 -290 #FF0000"), std::string::npos);
    // The printed ratio is the one the picture shows for this circle, although the drawing itself
    // is reduced by 0.6.
    EXPECT_NE(t.find("\"Scale:43: 1\""), std::string::npos);
    // The reduced scale, 72 x 0.6 = 43.2, stays in the curve after printing, while the base scale
    // keeps the full value.
    EXPECT_FLOAT_EQ(dc.DevScale, dc.DevBaseScale * 0.6f);
}

// One recording per kind, compared with the one kept beside the test
// (TAV_UPDATE_GOLDEN=1 writes them anew after a deliberate change).
TEST_F(DevCurveRig, GoldenRecordingPerKind) {
    const float c = float(std::sqrt(0.5));
    // The name is used for the trace message and for the file that holds the expected recording.
    struct Kind {
        const char* name;
        int16_t kind;
        std::array<float, 12> d;
        std::vector<std::array<float, 3>> pts;
    };
    // The meaning of the values depends on the kind: the diameter is at index 6 for a circle but
    // at index 3 for a sphere. The points lie near the nominal shape: the cone's full angle of 90
    // degrees makes its radius shrink by 1 for each unit of z, from 10 to 9 to 8.
    const std::vector<Kind> kinds = {
        {"PT", 1, {1, 2, 0}, {{1.01f, 2.02f, 0}, {0.99f, 1.97f, 0}, {1.03f, 2, 0}}},
        {"LI", 2, {0, 0, 0, 1, 0, 0, 20, 0.01f}, {{0, 0.01f, 0}, {10, -0.02f, 0}, {20, 0.005f, 0}}},
        {"CI", 4, Circle(5, 5, 10), Ring(5, 5, 5, {{10, 0.02f}, {130, -0.01f}, {250, 0.01f}})},
        {"AR",
         10,
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 10, float(kPi / 2), 0.01f},
         Ring(0, 0, 5, {{0, 0.01f}, {45, -0.02f}, {90, 0}})},
        {"EL",
         8,
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 20, 10, 0.01f},
         {{10.02f, 0.01f, 0}, {0.01f, 5.01f, 0}, {-10, 0.02f, 0}, {0.02f, -4.99f, 0}}},
        {"PL",
         3,
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 10, 8, 0.01f},
         {{1, 1, 0.01f}, {-3, 2, -0.01f}, {4, -5, 0.005f}}},
        {"SP", 5, {0, 0, 0, 20, 0.01f}, {{10.01f, 0, 0}, {0, 9.99f, 0}, {0, 0, 10.02f}}},
        {"CY",
         6,
         {0, 0, 0, 0, 0, -1, 10, 0, 15, 0.01f},
         {{5.01f, 0, 2}, {0, 4.99f, 8}, {-5, 0.01f, 12}}},
        {"CO",
         7,
         {0, 0, 0, 0, 0, -1, 20, float(kPi / 2), 5, 0.01f},
         {{10.02f, 0, 0}, {0, 9.01f, 1}, {-8, 0.01f, 2}}},
    };
    (void)c;
    const std::string dir = TAV_GOLDEN_DIR;
    // Only the presence of the variable counts, so setting it to 0 also rewrites the files.
    const bool update = std::getenv("TAV_UPDATE_GOLDEN") != nullptr;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        src.Measured(k.kind, k.d, k.pts);
        // One recorder serves all kinds; without this, a recording would begin with the drawings
        // of the kinds before it.
        picture.Calls.clear();
        ASSERT_EQ(Load(), DevLoad::Drawn) << error;
        const std::string file = dir + "/" + k.name + ".txt";
        if (update) {
            std::ofstream(file) << picture.Text();
            // In update mode nothing is compared, so a pass then says only that each kind could be
            // drawn.
            continue;
        }
        std::ifstream in(file);
        // A missing file fails the test and stops the loop, whereas a differing recording lets the
        // remaining kinds run.
        ASSERT_TRUE(in) << file;
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(picture.Text(), kept.str());
    }
}

// In inches the values are divided by 25.4 (directions kept), and the
// ratio, the scale bar and the unit word of the page all follow that unit.
TEST_F(DevCurveRig, InchesGiveOneUnitThroughout) {
    // The unit is chosen before the load, which does the conversion.
    src.inch = true;
    src.Measured(4, Circle(25.4f, 50.8f, 254),
                 Ring(25.4f, 50.8f, 127, {{0, 1}, {120, 0}, {240, 0}}));
    ASSERT_EQ(Load(), DevLoad::Drawn) << error;
    EXPECT_FLOAT_EQ(dc.DevD[1], 1);
    // This is the z of the direction, which keeps its length of 1, while the centre's 25.4 becomes
    // 1 and the diameter 254 becomes 10.
    EXPECT_FLOAT_EQ(dc.DevD[6], 1);
    EXPECT_FLOAT_EQ(dc.DevD[7], 10);
    EXPECT_EQ(dc.DevUnitFactor, 2.54f);
    // Dividing by 25.4 turns units per inch into units per millimetre, so the ratio stays true to
    // size.
    EXPECT_NEAR(dc.DevRatioValue, dc.DevScale * 0.6 / 25.4, 1e-3);
    RecordingSurface printer(SurfaceKind::Printer);
    dc.PictORprinter = &printer;
    DevPageTexts texts;
    texts.msg = [](int16_t) { return std::string(); };
    texts.defaultLogo = "logo.bmp";
    preORprn(dc, DevTitleBlock{}, texts);
    const std::string t = printer.Text();
    EXPECT_NE(t.find("\"inch\""), std::string::npos);
    // The bar is 417 - 290 = 127 units long, which is the 50 units of the millimetre page times
    // 2.54.
    EXPECT_NE(t.find("Line 290 -290 417 -290 #FF0000"), std::string::npos);
    EXPECT_EQ(t.find("\"  mm\""), std::string::npos);
}
