// Finishes of the circle group: circles, space circles, arcs and ellipses
// from probe touches on the simulated part (checked against its true
// geometry) and from fed points (the worked examples), and the automatic
// recognition.
#include "CycleFixture.h"
#include "PartTruth.h"
#include "TouchHand.h"
#include "commands/CircleGroup.h"
#include "kernel/Solver.h"
#include "platform/basic/Pi.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace cycletest;
using platform::sim::Vec3;

namespace {
using platform::basic::kPi;

struct CircleOnMachine : CycleFixture {
    CircleOnMachine() {
        UseWordCard();
        cs.PosiOffsetX = 1.5f, cs.PosiOffsetY = -2.0f, cs.PosiOffsetZ = 0.25f;
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        // The wait window takes the approach point once the probe has backed
        // off the part to where the touch started.
        host.approach = [this](kernel::ElemRecord& a) {
            machine.SetPosition(lastFrom);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
        shellState.FixedPointCount = true;
    }
    Vec3 lastFrom;
    Vec3 TouchFrom(Vec3 from, Vec3 dir) {
        lastFrom = from;
        return testhands::TouchFrom(machine, clock, 30, from, dir, [this] { Tick(); });
    }
    // Touches a vertical cylinder at the given angles (degrees), from its
    // centre outwards (bore) or from outside inwards (boss), at height z.
    void TouchRound(double cx, double cy, double dia, bool bore, double z,
                    std::initializer_list<double> degrees) {
        for (double d : degrees) {
            const double c = std::cos(d * kPi / 180), s = std::sin(d * kPi / 180);
            if (bore)
                TouchFrom({cx, cy, z}, {c, s, 0});
            else
                TouchFrom({cx + c * (dia / 2 + 5), cy + s * (dia / 2 + 5), z}, {-c, -s, 0});
        }
    }
};

// The scales read to 0.001 mm: a centre from points each rounded by up to
// 0.0005 mm per axis lies within 2e-3 mm of the truth; the diameter, twice a
// radius, within 3e-3 mm.
constexpr double kCentreTol = 2e-3, kDiaTol = 3e-3;

} // namespace

TEST_F(CircleOnMachine, CircleOfABoreFromFourTouchesIsCompensatedOutwards) {
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    Ini("SETMEASU", "141", "4");
    Start("141");
    ASSERT_EQ(ks.MeasuPtCount, 4);
    TouchRound(bore.cx, bore.cy, bore.diameter, true, -10, {10, 100, 190, 280});
    ASSERT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(host.approachWaits, 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1 + 1.5, bore.cx, kCentreTol);
    EXPECT_NEAR(r.V2 - 2.0, bore.cy, kCentreTol);
    EXPECT_EQ(r.V3, 0); // in the working plane through the work origin
    EXPECT_FLOAT_EQ(r.V6, 1);
    EXPECT_NEAR(r.V7, bore.diameter, kDiaTol);
    EXPECT_NEAR(r.V8, 0, kDiaTol);
    EXPECT_FALSE(cs.ProbeTouched);
    EXPECT_EQ(host.Count("RecordLearnStep"), 1);
    // The work origin is as before.
    EXPECT_EQ(ks.WcsOrgX, 0);
    EXPECT_EQ(ks.WcsOrgY, 0);
}

TEST_F(CircleOnMachine, CircleOfABossFromThreeTouchesIsCompensatedInwards) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    Start("141");
    TouchRound(boss.cx, boss.cy, boss.diameter, false, 5, {0, 120, 240});
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1 + 1.5, boss.cx, kCentreTol);
    EXPECT_NEAR(r.V2 - 2.0, boss.cy, kCentreTol);
    EXPECT_NEAR(r.V7, boss.diameter, kDiaTol);
    EXPECT_EQ(r.V8, 0);
}

TEST_F(CircleOnMachine, ArcOfAQuarterBoreHasItsStartAndIncludedAngle) {
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore2");
    Ini("SETMEASU", "145", "5");
    Start("145");
    TouchRound(bore.cx, bore.cy, bore.diameter, true, -10, {0, 22.5, 45, 67.5, 90});
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "AR");
    EXPECT_NEAR(r.V1 + 1.5, bore.cx, 5e-3); // a quarter arc's centre is less well held
    EXPECT_NEAR(r.V2 - 2.0, bore.cy, 5e-3);
    EXPECT_NEAR(r.V10, bore.diameter, 1e-2);
    EXPECT_NEAR(r.V7, 1, 1e-3); // starts at the first touch, angle 0
    EXPECT_NEAR(r.V8, 0, 2e-3);
    EXPECT_NEAR(r.V11, kPi / 2, 1e-3);
}

TEST_F(CircleOnMachine, SpaceCircleOfTheSphereSitsAtTheHeightOfItsFirstPoint) {
    // A horizontal section of the sphere at its equator is a circle of the
    // sphere's diameter about its centre.
    const auto& sphere = *truth::SphereNamed(machine.Workpiece(), "sphere1");
    Ini("SETMEASU", "142", "4");
    Start("142");
    const double z = sphere.centre.z;
    for (double d : {0.0, 90.0, 180.0, 270.0}) {
        const double c = std::cos(d * kPi / 180), s = std::sin(d * kPi / 180);
        const double far = sphere.diameter / 2 + 5;
        TouchFrom({sphere.centre.x + c * far, sphere.centre.y + s * far, z}, {-c, -s, 0});
    }
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1 + 1.5, sphere.centre.x, kCentreTol);
    EXPECT_NEAR(r.V2 - 2.0, sphere.centre.y, kCentreTol);
    EXPECT_NEAR(r.V3 + 0.25, z, kCentreTol);
    EXPECT_NEAR(r.V7, sphere.diameter, kDiaTol);
}

// --- fed points ----------------------------------------------------------

namespace {

struct CircleFed : CycleFixture {
    CircleFed() { shellState.FixedPointCount = true; }
    void Arm(const char* code, int count) {
        Ini("SETMEASU", code, std::to_string(count).c_str());
        Start(code);
        ASSERT_EQ(ks.MeasuPtCount, count);
    }
};

struct ArcCase {
    const char* name;
    std::vector<std::pair<float, float>> pts;
    float startX, startY, included;
};

class ArcExamples : public CircleFed, public ::testing::WithParamInterface<ArcCase> {};

} // namespace

TEST_P(ArcExamples, StartAndIncludedAngle) {
    const ArcCase& a = GetParam();
    Arm("145", static_cast<int>(a.pts.size()));
    for (auto [x, y] : a.pts)
        Feed(x, y, 0);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "AR");
    EXPECT_NEAR(r.V1, 0, 1e-4);
    EXPECT_NEAR(r.V2, 0, 1e-4);
    EXPECT_NEAR(r.V10, 20, 1e-4);
    EXPECT_NEAR(r.V7, a.startX, 1e-5);
    EXPECT_NEAR(r.V8, a.startY, 1e-5);
    EXPECT_NEAR(r.V11, a.included, 1e-5);
    EXPECT_NEAR(r.V12, 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, ArcExamples,
    ::testing::Values(
        ArcCase{"HalfCounterclockwise", {{10, 0}, {0, 10}, {-10, 0}}, 1, 0, float(kPi)},
        ArcCase{"HalfCrossingZero", {{0, -10}, {10, 0}, {0, 10}}, 0, -1, float(kPi)},
        ArcCase{"HalfClockwiseFromLast", {{-10, 0}, {0, 10}, {10, 0}}, 1, 0, float(kPi)},
        ArcCase{"FullCircleEndsAtOneAngle",
                {{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {10, 0}},
                1,
                0,
                float(2 * kPi)},
        ArcCase{"SixPointsUseThePointThreeAsMiddle",
                {{10, 0}, {8.660254f, 5}, {5, 8.660254f}, {0, 10}, {-5, 8.660254f}, {-10, 0}},
                1,
                0,
                float(kPi)}),
    [](const auto& info) { return info.param.name; });

TEST_F(CircleFed, ArcCircleVariantStoresACircleAndTeachesCode146) {
    // The teach step is recorded under the variant's code; the command's own
    // code stays.
    struct CodeHost : RecordingHost {
        measuring::CommandCycle* cycle = nullptr;
        std::vector<std::string> codes;
        void RecordLearnStep() override { codes.push_back(cycle->State().CurMeasuCode); }
        void RecordLearnStepAs(const std::string& code) override {
            EXPECT_EQ(cycle->State().CurMeasuCode, "145");
            codes.push_back(code);
        }
    } codeHost;
    codeHost.cycle = &cycle;
    CycleReach::SetHost(cycle, codeHost);
    Start("146");
    for (auto [x, y] : std::vector<std::pair<float, float>>{{10, 0}, {0, 10}, {-10, 0}})
        Feed(x, y, 0);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V7, 20, 1e-4);
    EXPECT_EQ(r.V8, 0);
    EXPECT_EQ(r.V9, 0);
    EXPECT_EQ(r.V10, 0);
    EXPECT_EQ(r.V11, 0);
    EXPECT_EQ(r.V12, 0);
    EXPECT_EQ(codeHost.codes, std::vector<std::string>{"146"});
    EXPECT_EQ(cycle.State().CurMeasuCode, "145");
    CycleReach::SetHost(cycle, host);
}

TEST_F(CircleFed, ArcInEveryWorkingPlaneHasTheSameSizeAndSweep) {
    // The same arc of 120 degrees laid into planes 1, 2 and 3.
    const std::vector<std::pair<float, float>> uv = {
        {10, 0}, {7.071068f, 7.071068f}, {0, 10}, {-5, 8.660254f}};
    for (int16_t plane : {1, 2, 3}) {
        ks.WorkPlane = plane;
        Arm("145", 4);
        for (auto [u, v] : uv) {
            float x = u, y = v, z = 0;
            if (plane == 2) x = 0, y = u, z = v;
            if (plane == 3) x = v, y = 0, z = u;
            Feed(x, y, z);
        }
        const auto& r = ks.ElemStack[1];
        ASSERT_EQ(r.Type, "AR") << plane;
        EXPECT_NEAR(r.V10, 20, 1e-4) << plane;
        EXPECT_NEAR(r.V11, 2 * kPi / 3, 1e-5) << plane;
        EXPECT_NEAR(r.V12, 0, 1e-4) << plane;
        // The start direction lies in the plane.
        EXPECT_NEAR(r.V7 * r.V4 + r.V8 * r.V5 + r.V9 * r.V6, 0, 1e-6) << plane;
        EXPECT_NEAR(std::hypot(r.V7, r.V8, r.V9), 1, 1e-6) << plane;
    }
}

// Inside the touches a bore, outside a boss. An approach point among the
// touches (a probe lifted straight off its last touch; on a part with form
// also one off the fitted circle, between the nearest and the farthest
// touch) tells no side and uses nothing up: the cycle asks for another
// approach point off the refused one and runs the finish again with it;
// when none comes the measurement is refused in words saying so (dia 0).
TEST_F(CircleFed, ApproachPointSidesAndAmongTheTouchesWaitsForAnother) {
    cycle.State().ProbeDia = 2;
    using UV = std::pair<float, float>;
    const std::vector<UV> round = {{10, 0}, {0, 10}, {-10, 0}};
    // Four touches 0.08 mm either side of a circle of 10: the last, 0.07 mm
    // inside, lies more than 0.05 mm off the fitted circle.
    const std::vector<UV> formed = {{10.08f, 0}, {0, 9.95f}, {-10.06f, 0}, {0, -9.93f}};
    struct Case {
        const char* code;
        const std::vector<UV>& touches; // the last one probed
        UV approach;
        std::optional<UV> next; // the further approach point; none: none taken
        float dia;
        double tol = 1e-4;
    };
    const Case cases[] = {
        {"141", round, {0, -9.9f}, {}, 22},
        {"141", round, {0, -12}, {}, 18},
        {"141", round, {0, -10}, {}, 0},
        {"141", round, {0, -10}, UV{0, -5}, 22},
        {"141", round, {0, -10}, UV{0, -15}, 18},
        {"145", round, {0, -10}, {}, 0},
        {"145", round, {0, -10}, UV{0, -12}, 18},
        {"142", round, {0, -10}, {}, 0},
        {"142", round, {0, 3}, {}, 22},
        {"141", formed, {0, -9.93f}, UV{0, -11}, 18, 0.05},
        {"141", formed, {0, -9.93f}, UV{0, -9}, 22, 0.05},
    };
    for (const Case& k : cases) {
        const std::string name = std::string(k.code) + " approach " +
                                 std::to_string(k.approach.second) + " then " +
                                 (k.next ? std::to_string(k.next->second) : "none");
        Arm(k.code, static_cast<int>(k.touches.size()));
        ks.ElemStack[1].Type = "none yet"; // nothing pushed leaves it
        prompt.shown.clear();
        host.refused.clear();
        host.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.approach.first, a.V2 = k.approach.second, a.V3 = 0;
            cs.ProbeTouched = false;
        };
        host.approachAway = [&](kernel::ElemRecord& a) {
            if (!k.next) return false;
            a.V1 = k.next->first, a.V2 = k.next->second, a.V3 = 0;
            cs.ProbeTouched = false;
            return true;
        };
        for (size_t i = 0; i < k.touches.size(); ++i) {
            if (i + 1 == k.touches.size()) cs.ProbeTouched = true;
            Feed(k.touches[i].first, k.touches[i].second, 0);
        }
        const bool waited = !host.refused.empty();
        EXPECT_EQ(waited, k.dia == 0 || k.next.has_value()) << name;
        if (waited) {
            // The refused one as the wait took it, once.
            EXPECT_EQ(host.refused.size(), 1u) << name;
            EXPECT_EQ(host.refused[0].V1, k.approach.first) << name;
            EXPECT_EQ(host.refused[0].V2, k.approach.second) << name;
        }
        if (k.dia == 0) {
            EXPECT_EQ(ks.ElemStack[1].Type, "none yet") << name;
            // Its own words, not the points blamed.
            ASSERT_EQ(prompt.shown.size(), 1u) << name;
            EXPECT_EQ(prompt.shown.back().text, measuring::kApproachNoSideRefused) << name;
        } else {
            EXPECT_NE(ks.ElemStack[1].Type, "none yet") << name;
            EXPECT_NEAR(ks.ElemStack[1].V(k.code == std::string("145") ? 10 : 7), k.dia, k.tol)
                << name;
            EXPECT_TRUE(prompt.shown.empty()) << name << ": " << prompt.shown.front().text;
        }
        EXPECT_FALSE(cs.ProbeTouched) << name;
    }
    host.approachAway = {};
}

TEST_F(CircleFed, CircleFinishActsOnlyForItsOwnCode) {
    ks.MeasuPtCount = 3;
    cycle.State().CurMeasuCode = "145";
    int16_t flag = 7;
    commands::CalCircleMeasu(cycle, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "");
}

TEST_F(CircleFed, NearlyCollinearPointsMakeAHugeCircleOutsideRecognitionOnly) {
    Start("141");
    Feed(0, 0, 0), Feed(50, 0.001f, 0), Feed(100, 0, 0);
    ASSERT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_GT(ks.ElemStack[1].V7, 2 * commands::kTrialCircleLimit);
    // As a trial the same circle fails by its flag, with the record written.
    ks.AutoRecogOn = -1;
    cycle.State().CurMeasuCode = "141";
    ks.PointBuf[1].V1 = 0, ks.PointBuf[1].V2 = 0;
    ks.PointBuf[2].V1 = 50, ks.PointBuf[2].V2 = 0.001f;
    ks.PointBuf[3].V1 = 100, ks.PointBuf[3].V2 = 0;
    int16_t flag = 0;
    commands::CalCircleMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(cycle.State().AutoRecogRec.Type, "CI");
    ks.AutoRecogOn = 0;
}

TEST_F(CircleFed, ThreeCollinearPointsGiveNoCircle) {
    for (auto pts : {std::vector<std::pair<float, float>>{{0, 0}, {0, 5}, {0, 10}},
                     std::vector<std::pair<float, float>>{{0, 0}, {5, 0}, {10, 0}}}) {
        prompt.shown.clear();
        Start("141");
        for (auto [x, y] : pts)
            Feed(x, y, 0);
        EXPECT_EQ(ks.ElemStack[1].Type, "");
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0], "M1409");
        EXPECT_EQ(host.Count("Report"), 0);
    }
    // Equal x1 and x2 with different y still make a circle.
    Start("141");
    for (auto [x, y] : std::vector<std::pair<float, float>>{{-10, 0}, {-10, 0.0001f}, {10, 0}})
        Feed(x, y, 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "CI");
}

TEST_F(CircleFed, CircleInTheYZPlaneHasItsCentreAtWorkXZeroAndTheWorkXNormal) {
    ks.WorkPlane = 2;
    Arm("141", 4);
    for (auto [y, z] : std::vector<std::pair<float, float>>{{15, 0}, {5, 10}, {-5, 0}, {5, -10}})
        Feed(7, y, z);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1, 0, 1e-5);
    EXPECT_NEAR(r.V2, 5, 1e-4);
    EXPECT_NEAR(r.V3, 0, 1e-4);
    EXPECT_FLOAT_EQ(r.V4, 1);
    EXPECT_NEAR(r.V7, 20, 1e-4);
}

TEST_F(CircleFed, AFaultInsideTheFitLeavesTheWorkOriginAsItWas) {
    // A work system whose X axis lies along its Z axis cannot be turned back
    // into machine coordinates: the fit faults after the origin was moved.
    // The finishes are called directly: the dispatcher would put the work
    // system back by itself.
    using Finish = void (*)(measuring::CommandCycle&, int16_t&);
    const std::vector<std::pair<const char*, Finish>> finishes = {
        {"141", commands::CalCircleMeasu},
        {"142", commands::CalSpaceCircleMeasu},
        {"145", commands::CalArcMeasu}};
    for (auto [code, finish] : finishes) {
        ks.WcsOrgX = 3, ks.WcsOrgY = 4, ks.WcsOrgZ = 5;
        ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
        ks.WcsXL = 1, ks.WcsXM = 0, ks.WcsXN = 0;
        const float pts[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
        for (int i = 0; i < 4; ++i)
            ks.PointBuf[i + 1] = {"", pts[i][0], pts[i][1], 0};
        ks.MeasuPtCount = 4;
        cycle.State().CurMeasuCode = code;
        // Degenerate only once the fit has started: the first transform of
        // the fit's centre back to machine coordinates faults.
        ks.WcsXL = 0, ks.WcsXN = 1;
        int16_t flag = 0;
        prompt.shown.clear();
        finish(cycle, flag);
        EXPECT_EQ(flag, -1) << code;
        EXPECT_EQ(ks.ElemStack[1].Type, "") << code;
        EXPECT_EQ(ks.WcsOrgX, 3) << code;
        EXPECT_EQ(ks.WcsOrgY, 4) << code;
        EXPECT_EQ(ks.WcsOrgZ, 5) << code;
    }
}

TEST_F(CircleFed, SpaceCircleCentreTakesTheHeightOfPointOneWhereTheCircleTakesTheOrigin) {
    for (int count : {3, 4}) {
        Arm("142", count);
        const std::vector<std::array<float, 3>> pts = {
            {10, 0, 5}, {0, 10, 8}, {-10, 0, -2}, {0, -10, 1}};
        for (int i = 0; i < count; ++i)
            Feed(pts[i][0], pts[i][1], pts[i][2]);
        EXPECT_EQ(ks.ElemStack[1].Type, "CI");
        EXPECT_NEAR(ks.ElemStack[1].V3, 5, 1e-5) << count;
        EXPECT_NEAR(ks.ElemStack[1].V7, 20, 1e-4) << count;
    }
    Arm("141", 3);
    Feed(10, 0, 5), Feed(0, 10, 5), Feed(-10, 0, 5);
    EXPECT_EQ(ks.ElemStack[1].V3, 0);
}

namespace {

// Points of the ellipse with semi-axes 10 and 5 about (cx, cy), turned by
// `turn` degrees, at the given parameter angles.
std::vector<std::pair<float, float>> EllipsePoints(double cx, double cy, double turn,
                                                   std::initializer_list<double> params) {
    std::vector<std::pair<float, float>> v;
    const double t = turn * kPi / 180;
    for (double p : params) {
        const double a = 10 * std::cos(p * kPi / 180), b = 5 * std::sin(p * kPi / 180);
        v.emplace_back(static_cast<float>(cx + a * std::cos(t) - b * std::sin(t)),
                       static_cast<float>(cy + a * std::sin(t) + b * std::cos(t)));
    }
    return v;
}

} // namespace

TEST_F(CircleFed, EllipseWorkedExampleFromFivePoints) {
    Arm("151", 5);
    for (auto [x, y] : EllipsePoints(0, 0, 30, {0, 72, 144, 216, 288}))
        Feed(x, y, 0);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "EL");
    EXPECT_NEAR(r.V1, 0, 1e-4);
    EXPECT_NEAR(r.V2, 0, 1e-4);
    EXPECT_NEAR(r.V10, 20, 1e-3);
    EXPECT_NEAR(r.V11, 10, 1e-3);
    // The 30-degree line, pointing to 210 degrees.
    EXPECT_NEAR(r.V7, -0.866025, 1e-4);
    EXPECT_NEAR(r.V8, -0.5, 1e-4);
    EXPECT_EQ(r.V9, 0);
    EXPECT_NEAR(r.V12, 0, 1e-3); // points on the ellipse, taken along its own axes
}

TEST_F(CircleFed, EllipseLeastSquaresFromEightPointsOffCentre) {
    Arm("151", 8);
    for (auto [x, y] : EllipsePoints(40, -20, 30, {0, 45, 90, 135, 180, 225, 270, 315}))
        Feed(x, y, 0);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "EL");
    EXPECT_NEAR(r.V1, 40, 1e-3);
    EXPECT_NEAR(r.V2, -20, 1e-3);
    EXPECT_NEAR(r.V10, 20, 1e-3);
    EXPECT_NEAR(r.V11, 10, 1e-3);
    EXPECT_NEAR(std::fabs(r.V7 * 0.866025f + r.V8 * 0.5f), 1, 1e-4); // along the 30-degree line
    EXPECT_NEAR(r.V12, 0, 1e-3);
    EXPECT_EQ(ks.WcsOrgX, 0);
}

TEST_F(CircleFed, EllipseInEveryWorkingPlaneKeepsItsAxesAndItsDirectionInThePlane) {
    for (int16_t plane : {1, 2, 3}) {
        ks.WorkPlane = plane;
        Arm("151", 6);
        for (auto [u, v] : EllipsePoints(3, 4, 30, {0, 60, 120, 180, 240, 300})) {
            float x = u, y = v, z = 0;
            if (plane == 2) x = 0, y = u, z = v;
            if (plane == 3) x = v, y = 0, z = u;
            Feed(x, y, z);
        }
        const auto& r = ks.ElemStack[1];
        ASSERT_EQ(r.Type, "EL") << plane;
        EXPECT_NEAR(r.V10, 20, 1e-3) << plane;
        EXPECT_NEAR(r.V11, 10, 1e-3) << plane;
        EXPECT_NEAR(r.V7 * r.V4 + r.V8 * r.V5 + r.V9 * r.V6, 0, 1e-6) << plane;
        EXPECT_NEAR(r.V12, 0, 1e-3) << plane;
    }
}

TEST_F(CircleFed, EllipseFromFivePointsOnALineFailsOnTheSolver) {
    // v = 0 for every point: the v and v^2 columns vanish, a zero pivot.
    Arm("151", 5);
    for (float u : {0.f, 1.f, 2.f, 3.f, 4.f})
        Feed(u, 0, 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "");
    EXPECT_EQ(host.Count("Report"), 0);
}

TEST_F(CircleFed, EllipseProbeSideAddsOrSubtractsTheProbeDiameter) {
    cycle.State().ProbeDia = 2;
    const auto pts = EllipsePoints(0, 0, 30, {0, 72, 144, 216, 288});
    const auto [bx, by] = pts.back();
    struct Case {
        float scale; // approach point = scale x the last point
        float major;
    };
    // Half way to the centre: the centre lies beyond the last point, inside
    // (g < 0); twice as far out: outside; at the centre g = 0 subtracts.
    for (Case k : {Case{0.5f, 22}, Case{2, 18}, Case{0, 18}}) {
        Arm("151", 5);
        host.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.scale * bx, a.V2 = k.scale * by, a.V3 = 0;
        };
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i + 1 == pts.size()) cs.ProbeTouched = true;
            Feed(pts[i].first, pts[i].second, 0);
        }
        EXPECT_NEAR(ks.ElemStack[1].V10, k.major, 1e-3) << k.scale;
        EXPECT_FALSE(cs.ProbeTouched);
    }
}

namespace {

// Tip centres of a probe of radius `tip` touching the ellipse with semi-axes
// 10 and 5 about (40, -20), turned by 30 degrees, at `n` parameter angles
// evenly spread: the surface point moved along its normal, outwards for a
// boss and inwards for a bore. Point `bumped` (1-based, 0 for none) lies
// `bump` further out along its normal.
std::vector<std::pair<float, float>> TipCentres(double tip, int n, bool bore, int bumped = 0,
                                                double bump = 0) {
    std::vector<std::pair<float, float>> v;
    const double t = 30 * kPi / 180;
    for (int i = 1; i <= n; ++i) {
        const double p = 2 * kPi * (i - 1) / n + 0.3;
        const double x = 10 * std::cos(p), y = 5 * std::sin(p);
        const double nx = 5 * std::cos(p), ny = 10 * std::sin(p), len = std::hypot(nx, ny);
        const double out = (bore ? -tip : tip) + (i == bumped ? bump : 0);
        const double u = x + out * nx / len, w = y + out * ny / len;
        v.emplace_back(static_cast<float>(40 + u * std::cos(t) - w * std::sin(t)),
                       static_cast<float>(-20 + u * std::sin(t) + w * std::cos(t)));
    }
    return v;
}

} // namespace

// The probe touches along the surface normal: its tip centres lie on the
// curve parallel to the ellipse, and a perfect part has no form error
// whatever the tip, on the five-point and the least-squares path, from
// outside and from inside; a point standing 0.05 mm proud shows as 0.05 mm.
TEST_F(CircleFed, ProbedEllipseFormErrorIsTakenAlongTheSurfaceNormal) {
    struct Case {
        double tip;
        int n;
        bool bore;
        int bumped;
        double form, tol;
    };
    const Case cases[] = {
        {0.5, 5, false, 0, 0, 1e-3},     {1.0, 5, false, 0, 0, 1e-3},
        {1.5, 5, false, 0, 0, 1e-3},     {0.5, 16, false, 0, 0, 1e-3},
        {1.0, 16, false, 0, 0, 1e-3},    {1.5, 16, false, 0, 0, 1e-3},
        {1.5, 8, true, 0, 0, 1e-3},      {1.0, 5, true, 0, 0, 1e-3},
        {1.0, 16, false, 7, 0.05, 5e-3}, {1.0, 72, true, 20, 0.05, 5e-3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "tip " << k.tip << ", " << k.n << " points"
                     << (k.bore ? ", bore" : ", boss") << ", bumped " << k.bumped);
        cycle.State().ProbeDia = static_cast<float>(2 * k.tip);
        const auto pts = TipCentres(k.tip, k.n, k.bore, k.bumped, 0.05);
        // The approach point: from the centre beyond the last point for a
        // boss, half way to it for a bore.
        const auto [lx, ly] = pts.back();
        const float reach = k.bore ? 0.5f : 2.0f;
        host.approach = [&](kernel::ElemRecord& a) {
            a.V1 = 40 + reach * (lx - 40), a.V2 = -20 + reach * (ly + 20), a.V3 = 0;
        };
        Arm("151", static_cast<int16_t>(k.n));
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i + 1 == pts.size()) cs.ProbeTouched = true;
            Feed(pts[i].first, pts[i].second, 0);
        }
        const auto& r = ks.ElemStack[1];
        ASSERT_EQ(r.Type, "EL");
        EXPECT_NEAR(r.V12, k.form, k.tol);
        EXPECT_EQ(cycle.State().CurFormErr, r.V12);
    }
}

// --- automatic recognition ---------------------------------------------

namespace {

struct AutoRecog : CircleFed {
    commands::AutoRecogState saved;
    std::string Recognise(const std::vector<std::pair<float, float>>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) {
            ks.PointBuf[i + 1].V1 = pts[i].first;
            ks.PointBuf[i + 1].V2 = pts[i].second;
            ks.PointBuf[i + 1].V3 = 1.25f;
        }
        ks.MeasuPtCount = static_cast<int16_t>(pts.size());
        cycle.State().CurMeasuCode = "998";
        commands::AutoRecognize(cycle, saved);
        EXPECT_EQ(ks.AutoRecogOn, 0);
        return cycle.State().CurMeasuCode + " " + saved.AutoElemType;
    }
    static std::vector<std::pair<float, float>> OnCircle(double from, double to, int n) {
        std::vector<std::pair<float, float>> v;
        for (int i = 0; i < n; ++i) {
            const double a = (from + (to - from) * i / (n - 1)) * kPi / 180;
            v.emplace_back(static_cast<float>(50 + 30 * std::cos(a)),
                           static_cast<float>(20 + 30 * std::sin(a)));
        }
        return v;
    }
};

} // namespace

TEST_F(AutoRecog, ChoosesByCountAndIncludedAngle) {
    EXPECT_EQ(Recognise({{1, 2}}), "111 PT");
    EXPECT_EQ(Recognise({{1, 2}, {3, 4}}), "121 LI");
    EXPECT_EQ(Recognise(OnCircle(10, 100, 5)), "145 AR");
    EXPECT_EQ(Recognise(OnCircle(0, 315, 8)), "141 CI");
    EXPECT_EQ(Recognise(OnCircle(0, 10, 5)), "121 LI");
    EXPECT_EQ(Recognise(OnCircle(0, 16, 3)), "145 AR");
    EXPECT_EQ(Recognise(OnCircle(0, 200, 3)), "141 CI");
    EXPECT_EQ(saved.AutoPointCount, 3);
}

TEST_F(AutoRecog, CollinearPointsAreALineAndEverythingIsPutBack) {
    ks.WcsOrgX = 2, ks.WcsZL = 0.6f, ks.WcsZN = 0.8f;
    const kernel::KernelState before = ks;
    const auto pts = std::vector<std::pair<float, float>>{{0, 0}, {0, 5}, {0, 10}};
    EXPECT_EQ(Recognise(pts), "121 LI");
    EXPECT_EQ(Shown(), std::vector<std::string>{"M1409"});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(ks.PointBuf[i].V1, pts[i - 1].first);
        EXPECT_EQ(ks.PointBuf[i].V2, pts[i - 1].second);
        EXPECT_EQ(ks.PointBuf[i].V3, 1.25f);
    }
    EXPECT_EQ(ks.WcsOrgX, before.WcsOrgX);
    EXPECT_EQ(ks.WcsZL, before.WcsZL);
    EXPECT_EQ(ks.ElemStack, before.ElemStack); // trials push nothing
}

TEST_F(AutoRecog, TrialsAreSilentAndDoNotTouchTheStack) {
    // A quarter arc: all three trials run, nothing is shown.
    EXPECT_EQ(Recognise(OnCircle(0, 90, 4)), "145 AR");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ks.ElemStack[1].Type, "");
    EXPECT_EQ(host.Count("RecordLearnStep"), 0);
}

// --- automatic mode on the machine -----------------------------------------

namespace {

// The application's host runs the recognition when the calculate button ends
// the automatic mode's open count.
struct AutoHost : RecordingHost {
    measuring::CommandCycle* cycle = nullptr;
    commands::AutoRecogState saved;
    void AutoRecognize() override { commands::AutoRecognize(*cycle, saved); }
};

struct AutoOnMachine : CircleOnMachine {
    AutoHost autoHost;
    AutoOnMachine() {
        autoHost.cycle = &cycle;
        autoHost.approach = host.approach;
        CycleReach::SetHost(cycle, autoHost);
    }
    ~AutoOnMachine() override { CycleReach::SetHost(cycle, host); }
};

} // namespace

TEST_F(AutoOnMachine, TouchesAllRoundABoreBecomeItsCircle) {
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    Start("998");
    TouchRound(bore.cx, bore.cy, bore.diameter, true, -10, {0, 72, 144, 216, 288});
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 5);
    cycle.cmd3dCal_Click();
    EXPECT_EQ(autoHost.saved.AutoElemType, "CI");
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1 + 1.5, bore.cx, kCentreTol);
    EXPECT_NEAR(r.V2 - 2.0, bore.cy, kCentreTol);
    // The calculate button takes the stage position as the approach point of
    // the touches: the bore itself, not the circle of the tip centres.
    EXPECT_NEAR(r.V7, bore.diameter, kDiaTol);
    EXPECT_EQ(autoHost.approachWaits, 0);
    EXPECT_EQ(autoHost.Count("Report"), 1);
}

TEST_F(AutoOnMachine, TouchesOverAQuarterOfABossBecomeAnArcAndAlongAFaceALine) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    Start("998");
    TouchRound(boss.cx, boss.cy, boss.diameter, false, 5, {0, 30, 60, 90});
    cycle.cmd3dCal_Click();
    EXPECT_EQ(autoHost.saved.AutoElemType, "AR");
    const auto& arc = ks.ElemStack[1];
    ASSERT_EQ(arc.Type, "AR");
    EXPECT_NEAR(arc.V11, kPi / 2, 1e-3);
    EXPECT_NEAR(arc.V10, boss.diameter, 1e-2);

    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("998");
    for (double x : {70.0, 110.0, 150.0})
        TouchFrom({x, plate.min.y - 5, -10}, {0, 1, 0});
    cycle.cmd3dCal_Click();
    EXPECT_EQ(autoHost.saved.AutoElemType, "LI");
    ASSERT_EQ(ks.ElemStack[1].Type, "LI");
    EXPECT_NEAR(ks.ElemStack[1].V4, 1, 1e-6);
}

TEST_F(CircleFed, AToolsCircleIsTakenByItsOwnFinishOnly) {
    // The circle tool hands its circle in with the measurement; the next
    // circle of the same command, from taken points, is the points' circle.
    // A touch mark an earlier probing left is no part of the tool's circle,
    // nor of the points after it.
    Arm("141", 3);
    cycle.State().ProbeDia = 2;
    cs.ProbeTouched = true;
    measuring::ToolElement tool;
    tool.calType = partprogram::calc::kCircle;
    tool.circle = {12.5f, -4, 3, 0.002f};
    cycle.FinishWith(measuring::Measurement::FromTool(tool));
    ASSERT_EQ(host.Count("Report"), 1);
    EXPECT_FALSE(cs.ProbeTouched);
    {
        const auto& r = ks.ElemStack[1];
        ASSERT_EQ(r.Type, "CI");
        EXPECT_FLOAT_EQ(r.V1, 12.5f);
        EXPECT_FLOAT_EQ(r.V2, -4);
        EXPECT_FLOAT_EQ(r.V7, 6);
        EXPECT_FLOAT_EQ(r.V8, 0.002f);
    }
    ASSERT_EQ(ks.MeasuPtCount, 3); // armed again
    for (auto [x, y] : std::vector<std::pair<float, float>>{{10, 0}, {0, 10}, {-10, 0}})
        Feed(x, y, 0);
    ASSERT_EQ(host.Count("Report"), 2);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V1, 0, 1e-4);
    EXPECT_NEAR(r.V2, 0, 1e-4);
    EXPECT_NEAR(r.V7, 20, 1e-4);

    // A tool's element of another kind is no circle: the taken points are.
    tool.calType = partprogram::calc::kBox;
    Feed(12, 0, 0);
    Feed(0, 12, 0);
    ks.PointBuf[3].V1 = -12, ks.PointBuf[3].V2 = 0, ks.PointBuf[3].V3 = 0;
    cycle.FinishWith(measuring::Measurement::FromTool(tool));
    ASSERT_EQ(host.Count("Report"), 3);
    EXPECT_NEAR(ks.ElemStack[1].V7, 24, 1e-4);
}

// A fit the kernel cannot carry out is worded by the finish: a beep and
// message 372 with the error icon, no element; a recognition trial only
// beeps.
TEST_F(CircleFed, FitsTheKernelCannotCarryOutAreToldByTheFinish) {
    const struct {
        const char* name;
        const char* code;
        std::vector<std::pair<float, float>> pts;
    } cases[] = {
        {"circle of coincident points", "141", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"arc of coincident points", "145", {{2, 3}, {2, 3}, {2, 3}, {2, 3}}},
        {"ellipse of five points on a line", "151", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"ellipse of six points on a line",
         "151",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    };
    for (const auto& c : cases) {
        for (const bool trial : {false, true}) {
            prompt.shown.clear(), prompt.beeps = 0;
            ks.ElemStack[1].Type = "";
            ks.AutoRecogOn = trial ? -1 : 0;
            cycle.State().CurMeasuCode = c.code;
            ks.MeasuPtCount = static_cast<int16_t>(c.pts.size());
            for (size_t i = 0; i < c.pts.size(); ++i)
                ks.PointBuf[i + 1].V1 = c.pts[i].first, ks.PointBuf[i + 1].V2 = c.pts[i].second,
                                ks.PointBuf[i + 1].V3 = 0;
            int16_t flag = 0;
            if (c.code == std::string("141"))
                commands::CalCircleMeasu(cycle, flag);
            else if (c.code == std::string("145"))
                commands::CalArcMeasu(cycle, flag);
            else
                commands::CalEllipseMeasu(cycle, flag);
            EXPECT_EQ(flag, -1) << c.name << trial;
            EXPECT_EQ(prompt.beeps, 1) << c.name << trial;
            if (trial) {
                EXPECT_TRUE(prompt.shown.empty()) << c.name;
            } else {
                ASSERT_EQ(prompt.shown.size(), 1u) << c.name;
                EXPECT_EQ(prompt.shown[0].text, "M372") << c.name;
                EXPECT_EQ(prompt.shown[0].style, platform::vbCritical) << c.name;
            }
        }
    }
    ks.AutoRecogOn = 0;
}
