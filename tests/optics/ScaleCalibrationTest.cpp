#include <gtest/gtest.h>

#include <cmath>

#include "CameraTruth.h"
#include "ManualClock.h"
#include "PartTruth.h"
#include "autotools/Calibration.h"
#include "optics/ImageToStage.h"
#include "optics/ScaleCalibration.h"
#include "platform/sim/SimCamera.h"

using namespace optics;

TEST(ScaleCalibration, WorkedExamplesOfMethods3And4) {
    const ScaleResult m3 = Method3({10, 20}, {12, 18});
    EXPECT_EQ(m3.ScaleLengthX, -200);
    EXPECT_EQ(m3.ScaleLengthY, 200);
    EXPECT_EQ(m3.ScaleLength, 200);
    EXPECT_FALSE(m3.ScaleAngle);
    // Equal crosses give the neutral scale.
    EXPECT_EQ(Method3({10, 20}, {10, 18}).ScaleLengthX, 1);

    // ScaleTimes 4: two runs at X 10 with centres at x 300, two at 10.5 at 250.
    const std::vector<CalPoint> pts = {
        {10, 5, 300, 100}, {10, 5, 300, 100}, {10.5, 5, 250, 100}, {10.5, 5, 250, 100}};
    const ScaleResult m4 = Method4(pts, 4);
    EXPECT_DOUBLE_EQ(m4.ScaleLengthX, 100);
    EXPECT_EQ(m4.ScaleLengthY, 1); // no Y travel
    EXPECT_DOUBLE_EQ(m4.ScaleLength, 50.5);
}

TEST(ScaleCalibration, GroupsAndTheCountsThatSplitIntoThem) {
    struct Case {
        int16_t method, times;
        int16_t runs;
        bool splits;
    } cases[] = {
        {4, 2, 1, true}, {4, 3, 2, false},  {4, 6, 3, true},  {5, 2, 0, false}, {5, 4, 1, false},
        {5, 8, 2, true}, {5, 10, 2, false}, {5, 12, 3, true}, {5, 6, 2, false}, {3, 8, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CircleRunsPerGroup(c.method, c.times), c.runs) << c.method << " " << c.times;
        EXPECT_EQ(ScaleTimesProblem(c.method, c.times) == 0, c.splits)
            << c.method << " " << c.times;
    }
    EXPECT_EQ(CalibrationPointCount(2, 8), 3);
    EXPECT_EQ(CalibrationPointCount(3, 8), 2);
    EXPECT_EQ(CalibrationPointCount(5, 8), 8);
    EXPECT_EQ(CalibrationPointCount(1, 8), 0);
}

TEST(ScaleCalibration, ModalStageValueOfAGroup) {
    std::vector<CalPoint> pts = {{1}, {2}, {2}, {3}, {3}, {4}};
    EXPECT_EQ(ModalValue(pts, 0, 3, false), 2);
    EXPECT_EQ(ModalValue(pts, 3, 3, false), 3); // first of the most
    EXPECT_EQ(ModalValue(pts, 0, 1, false), 0); // one point has no equal
    pts = {{1}, {2}, {3}};
    EXPECT_EQ(ModalValue(pts, 0, 3, false), 0); // all different
}

TEST(ScaleCalibration, Method2SignsFollowThePointOrderAndAxisDirections) {
    double sx = 0, sy = 0;
    Method2Signs({0, 0}, {0, 1}, {2, 0}, 1, 1, sx, sy);
    EXPECT_EQ(sx, -1);
    EXPECT_EQ(sy, 1);
    Method2Signs({0, 1}, {0, 0}, {-2, 0}, -1, 0, sx, sy);
    EXPECT_EQ(sx, -1);
    EXPECT_EQ(sy, 1); // 0 becomes 1
}

// Method 5 with circle centres where the simulated camera truly shows a bore:
// the result is the camera's true scale per axis and its rotation.
TEST(ScaleCalibration, Method5RecoversTheSimulatedCameraAndItsConversionFindsTheBore) {
    using namespace platform::sim;
    ManualClock clock;
    SimMachine m{clock};
    SimCamera cam{m};
    const VCylinder& bore = *truth::Bore(m.Workpiece(), "bore1");
    for (int step = 0; step < 3; ++step) {
        cam.SetStep(step);
        const ZoomStep& z = truth::CurrentStep(cam);
        // Travel that keeps the bore in the field: 10 % of the field width.
        const double d = 64 / std::abs(z.scaleX);
        const Vec3 base{bore.cx + 0.3 * d, bore.cy - 0.2 * d, cam.focusZ};
        const Vec3 at[4] = {base, {base.x + d, base.y, base.z}, base, {base.x, base.y + d, base.z}};
        std::vector<CalPoint> pts;
        for (const Vec3& s : at)
            for (int run = 0; run < 2; ++run) {
                const PixelPoint c = truth::PixelOf(cam, bore.cx, bore.cy, s);
                pts.push_back({s.x, s.y, c.u, c.v});
            }
        const ScaleResult r = Method5(pts, 8);
        // Exact centres: only rounding stands between result and truth.
        EXPECT_NEAR(r.ScaleLengthX, z.scaleX, 1e-9 * std::abs(z.scaleX)) << step;
        EXPECT_NEAR(r.ScaleLengthY, z.scaleY, 1e-9 * std::abs(z.scaleY)) << step;
        ASSERT_TRUE(r.ScaleAngle);
        EXPECT_NEAR(*r.ScaleAngle, -z.rotation, 1e-12) << step;

        // A pixel converts to the place the camera shows there, up to the
        // constant offset of the optical centre from the cross, which the
        // image origin takes out.
        autotools::ImageCalibration c;
        c.ScaleLength = r.ScaleLength;
        c.ScaleLengthX = r.ScaleLengthX;
        c.ScaleLengthY = r.ScaleLengthY;
        c.ScaleAngle = *r.ScaleAngle;
        c.SaveROx = static_cast<float>(base.x);
        c.SaveROy = static_cast<float>(base.y);
        double ox = 0, oy = 0;
        truth::MachineOf(cam, {320, 240}, base, ox, oy);
        const PixelPoint p = truth::PixelOf(cam, bore.cx, bore.cy, base);
        double x = p.u, y = p.v;
        c.PixelToPosiD(x, y);
        EXPECT_NEAR(x + (ox - base.x), bore.cx, 1e-5) << step;
        EXPECT_NEAR(y + (oy - base.y), bore.cy, 1e-5) << step;
    }
}

// The positions of the circle methods: table rows at the limits (100 px of
// shift, a stray of a thousandth of the travel, a 45 degree track).
TEST(ScaleCalibration, CirclePositionsThatDoNotFitTheMethodAreNamed) {
    // Two runs per position; the circle's centre at (u, v) for each.
    auto at = [](double x, double y, double u, double v) {
        return std::vector<CalPoint>{{x, y, u, v}, {x, y, u, v}};
    };
    auto join = [](std::initializer_list<std::vector<CalPoint>> groups) {
        std::vector<CalPoint> all;
        for (const auto& g : groups)
            all.insert(all.end(), g.begin(), g.end());
        return all;
    };
    using K = PositionIssue::Kind;
    struct Case {
        const char* name;
        int16_t method;
        std::vector<CalPoint> points;
        int positions;
        std::vector<std::pair<K, int>> issues; // kind and first position
    } cases[] = {
        {"X then Y",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0, 220, 240), at(12.5, 0, 220, 240),
               at(12.5, 12.5, 220, 340)}),
         4,
         {}},
        {"shift of exactly 100 px and a stray of 1/1000",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0.0125, 220, 240)}),
         2,
         {}},
        {"stray above 1/1000",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0.013, 220, 240)}),
         2,
         {{K::NotAlongX, 1}}},
        {"99.9 px", 5, join({at(0, 0, 320, 240), at(12.5, 0, 220.1, 240)}), 2, {{K::TooClose, 1}}},
        {"round the square",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0, 220, 240), at(12.5, 12.5, 220, 340),
               at(0, 12.5, 320, 340)}),
         4,
         {{K::NotAlongY, 3}}},
        {"the circle runs along y for an X move",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0, 250, 340)}),
         2,
         {{K::TrackNotAlongX, 1}}},
        {"two stage positions in one group",
         5,
         join({{{0, 0, 320, 240}, {0.001, 0, 320, 240}}, at(12.5, 0, 220, 240)}),
         2,
         {{K::SpreadGroup, 1}}},
        {"only the positions measured so far",
         5,
         join({at(0, 0, 320, 240), at(12.5, 0, 220, 240), at(0, 0, 0, 0), at(0, 0, 0, 0)}),
         2,
         {}},
        {"method 4 diagonal", 4, join({at(0, 0, 320, 240), at(12.5, -12.5, 220, 140)}), 2, {}},
        {"method 4 along X only",
         4,
         join({at(0, 0, 320, 240), at(12.5, 0, 220, 240)}),
         2,
         {{K::TooCloseXY, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto issues =
            CheckCirclePositions(c.method, c.points, c.method == 5 ? 8 : 4, c.positions);
        ASSERT_EQ(issues.size(), c.issues.size());
        for (size_t i = 0; i < issues.size(); ++i) {
            EXPECT_EQ(issues[i].kind, c.issues[i].first);
            EXPECT_EQ(issues[i].first, c.issues[i].second);
        }
    }
}

TEST(ScaleCalibration, ACalculationMeasuresTheRestOfItsPosition) {
    struct Case {
        int16_t method, count;
        int32_t remaining;
        int16_t runs;
    } cases[] = {{5, 8, 8, 2}, {5, 8, 7, 1}, {5, 8, 6, 2}, {5, 12, 10, 1},
                 {4, 8, 1, 1}, {5, 8, 0, 0}, {3, 8, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CircleRunsLeftInGroup(c.method, c.count, c.remaining), c.runs)
            << c.method << " " << c.count << " " << c.remaining;
}
