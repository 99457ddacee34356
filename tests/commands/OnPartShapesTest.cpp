// The ellipse, the cone, the step line and the automatic mode measured by
// probe touches on the simulated part, through the whole command cycle, and
// compared with the part's true geometry.
#include "CycleFixture.h"
#include "PartTruth.h"
#include "TouchHand.h"
#include "commands/CircleGroup.h"
#include "commands/SurfaceGroup.h"
#include "platform/basic/Basic.h"

#include <cmath>
#include <numbers>

using namespace cycletest;
using platform::sim::Vec3;

namespace {

// One host for every command here: the surface dialogs (the step values as
// the step-line dialog's OK button stores them, the negatives of the typed
// values) and the automatic recognition run by the calculate button.
struct ShapesHost : RecordingHost, commands::SurfaceGroupHost {
    measuring::CommandCycle* cycle = nullptr;
    commands::AutoRecogState saved;
    // The two boxes as the step-line dialog's OK button leaves them: the
    // negatives of the typed values.
    std::string boxH1, boxH2;
    std::vector<std::vector<float>> extras;
    void AutoRecognize() override { commands::AutoRecognize(*cycle, saved); }
    void ShowStepLineDialog() override {
        StepValues.txth1Value = boxH1;
        StepValues.txth2Value = boxH2;
    }
    void SetResultExtraValues(const std::vector<float>& v) override { extras.push_back(v); }
};

// Work system = machine system; the program reads a true position p as
// p - offset. The approach point is where the last touch started from.
struct ShapesOnMachine : CycleFixture {
    ShapesHost sh;
    Vec3 lastFrom;
    ShapesOnMachine() {
        sh.cycle = &cycle;
        CycleReach::SetHost(cycle, sh);
        cycle.SetSurfaceHost(&sh);
        UseWordCard();
        cs.PosiOffsetX = 1.5f, cs.PosiOffsetY = -2.0f, cs.PosiOffsetZ = 0.25f;
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        shellState.FixedPointCount = true;
        sh.approach = [this](kernel::ElemRecord& a) {
            machine.SetPosition(lastFrom);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
    }
    ~ShapesOnMachine() override {
        CycleReach::SetHost(cycle, host);
        cycle.SetSurfaceHost(nullptr);
    }
    double MX(double x) const { return x - 1.5; }
    double MY(double y) const { return y + 2.0; }
    double MZ(double z) const { return z - 0.25; }
    double TipRadius() const { return machine.Probe().tipDiameter / 2; }
    // Touch from `from` along `dir` and back off to `from`: the deflected tip
    // cannot move on into the part, so every move starts from free space,
    // lifted clear of the part's tallest feature.
    void TouchFrom(Vec3 from, Vec3 dir) {
        lastFrom = from;
        testhands::TouchFrom(machine, clock, 40, from, dir, [this] { Tick(); });
    }
    // Horizontal touch at height z towards the vertical axis through (cx, cy),
    // from `far` out at `deg` degrees.
    void TowardsAxis(double cx, double cy, double far, double z, double deg) {
        const double c = std::cos(deg * std::numbers::pi / 180),
                     s = std::sin(deg * std::numbers::pi / 180);
        TouchFrom({cx + far * c, cy + far * s, z}, {-c, -s, 0});
    }
};

} // namespace

TEST_F(ShapesOnMachine, EllipseOfTheEllipticBossFromEightTouches) {
    const auto& e = *truth::EllipticBossNamed(machine.Workpiece(), "ellipse1");
    Ini("SETMEASU", "151", "8");
    Start("151");
    ASSERT_EQ(ks.MeasuPtCount, 8);
    // Rays through the centre every 45 degrees from the major axis: the
    // touches lie symmetric about both axes.
    for (double k = 0; k < 8; ++k)
        TowardsAxis(e.cx, e.cy, e.semiMajor + 6, (e.zBottom + e.zTop) / 2, e.angleDeg + 45 * k);
    ASSERT_EQ(sh.Count("Report"), 1);
    EXPECT_EQ(sh.approachWaits, 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "EL");
    // Symmetric touches put the fitted centre and axes on the true ones; the
    // scales' 1 um steps and single-precision sums leave a few micrometres.
    EXPECT_NEAR(r.V1, MX(e.cx), 3e-3);
    EXPECT_NEAR(r.V2, MY(e.cy), 3e-3);
    const double t = e.angleDeg * std::numbers::pi / 180;
    EXPECT_NEAR(std::fabs(r.V7 * std::cos(t) + r.V8 * std::sin(t)), 1, 1e-5);
    EXPECT_EQ(r.V9, 0);
    EXPECT_NEAR(std::fabs(r.V6), 1, 1e-6);
    // The tip centres lie on the curve parallel to the ellipse at the tip
    // radius, which is not itself an ellipse: for semi-axes 12 and 7 mm and a
    // 1 mm tip it departs from the ellipse of semi-axes 13 and 8 mm by up to
    // 0.036 mm between the vertices (none at them). Taking off the tip
    // diameter therefore leaves each full axis within twice that.
    constexpr double kAxisTol = 0.072;
    EXPECT_NEAR(r.V10, 2 * e.semiMajor, kAxisTol);
    EXPECT_NEAR(r.V11, 2 * e.semiMinor, kAxisTol);
}

TEST_F(ShapesOnMachine, ConeOfTheFrustumFromTwoSectionsOfThreeTouches) {
    const auto& c = *truth::ConeNamed(machine.Workpiece(), "cone1");
    const double half = c.apexAngleDeg / 2 * std::numbers::pi / 180;
    auto dia = [&](double z) { return c.bottomDiameter - 2 * (z - c.zBottom) * std::tan(half); };
    Start("181");
    ASSERT_EQ(ks.MeasuPtCount, 6);
    // Points 1 to 3 on the section at Z 2, points 4 to 6 on that at Z 7.
    for (double deg : {0.0, 120.0, 240.0})
        TowardsAxis(c.cx, c.cy, c.bottomDiameter / 2 + 6, 2, deg);
    for (double deg : {60.0, 180.0, 300.0})
        TowardsAxis(c.cx, c.cy, c.bottomDiameter / 2 + 6, 7, deg);
    ASSERT_EQ(sh.Count("Report"), 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CO");
    // The tip centres lie on a cone of the same angle, 1/cos(half) mm farther
    // out at every height, so the fit sees an exact cone: the tolerance is
    // that of a fit of a handful of points read in 1 um steps.
    constexpr double kTol = 3e-3;
    EXPECT_NEAR(std::fabs(r.V6), 1, 1e-5);
    EXPECT_NEAR(r.V1, MX(c.cx), kTol); // the axis point on the second section
    EXPECT_NEAR(r.V2, MY(c.cy), kTol);
    EXPECT_NEAR(r.V3, MZ(7), kTol);
    EXPECT_NEAR(std::fabs(std::tan(r.V8 / 2)), std::tan(half), 1e-4);
    EXPECT_NEAR(r.V9, 5, kTol); // axial distance of the two sections
    // The diameter at the second section, compensated inwards from outside.
    EXPECT_NEAR(r.V7, dia(7), kTol);
    ASSERT_EQ(sh.extras.size(), 1u);
    EXPECT_NEAR(sh.extras[0][0], dia(7) + 2 * TipRadius() / std::cos(half), kTol);
    EXPECT_FALSE(cs.ProbeTouched);
}

// Eight touches, four on each of two sections at the same angles: the
// points also lie on cylinders across the sections, but an operator who
// probes section after section means the cone whose axis crosses them.
TEST_F(ShapesOnMachine, ConeOfTheFrustumFromTwoSectionsOfFourTouches) {
    const auto& c = *truth::ConeNamed(machine.Workpiece(), "cone1");
    const double half = c.apexAngleDeg / 2 * std::numbers::pi / 180;
    auto dia = [&](double z) { return c.bottomDiameter - 2 * (z - c.zBottom) * std::tan(half); };
    Ini("SETMEASU", "181", "8");
    Start("181");
    ASSERT_EQ(ks.MeasuPtCount, 8);
    for (double z : {2.0, 7.0})
        for (double deg : {0.0, 90.0, 180.0, 270.0})
            TowardsAxis(c.cx, c.cy, c.bottomDiameter / 2 + 6, z, deg);
    ASSERT_EQ(sh.Count("Report"), 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "CO");
    constexpr double kTol = 3e-3;
    EXPECT_NEAR(std::fabs(r.V6), 1, 1e-5);
    EXPECT_NEAR(r.V1, MX(c.cx), kTol); // the axis point on the second section
    EXPECT_NEAR(r.V2, MY(c.cy), kTol);
    EXPECT_NEAR(r.V3, MZ(7), kTol);
    EXPECT_NEAR(std::fabs(std::tan(r.V8 / 2)), std::tan(half), 1e-4);
    EXPECT_NEAR(r.V9, 5, kTol); // axial distance of the two sections
    EXPECT_NEAR(r.V7, dia(7), kTol);
}

TEST_F(ShapesOnMachine, StepLineAcrossThePlatesStepInTheZXPlane) {
    // From the plate's top face at X 200 up onto the step at X 230, both
    // touched from above at Y 140: the tip centres stand one tip radius above
    // each face, so the two points differ by the true 30 mm along and 5 mm up.
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    const auto& step = *truth::BlockNamed(machine.Workpiece(), "step");
    const double up = step.max.z - plate.max.z, along = 230 - 200;
    const double tip = TipRadius();
    // Each reading is within 0.5 um per axis of the truth.
    constexpr double kTol = 2e-3;
    struct Case {
        const char* name;
        std::string box1, box2; // the dialog's boxes: negatives of the typed values
        double dirX, dirZ, length;
        double h1After; // the along-line value the box holds afterwards (typed, negated)
    } cases[] = {
        {"no values: from point 1 towards point 2", "", "", along / std::hypot(along, up),
         up / std::hypot(along, up), std::hypot(along, up), 0},
        // Across counts counterclockwise from the line in the (Z, X) plane,
        // that is towards -Z for a line along +X: the step up is typed as
        // h2 = -5 (box 5). The along value is derived from the points'
        // distance and left in its box as -30.
        {"step height typed: the line runs along the plate top", "", "5", 1, 0, along, -along},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        sh.boxH1 = k.box1, sh.boxH2 = k.box2;
        ks.WorkPlane = 3;
        Start("123");
        ASSERT_EQ(ks.MeasuPtCount, 2);
        TouchFrom({200, 140, plate.max.z + 5}, {0, 0, -1});
        TouchFrom({230, 140, step.max.z + 5}, {0, 0, -1});
        const auto& r = ks.ElemStack[1];
        ASSERT_EQ(r.Type, "LI");
        EXPECT_NEAR(r.V4, k.dirX, 1e-4);
        EXPECT_EQ(r.V5, 0);
        EXPECT_NEAR(r.V6, k.dirZ, 1e-4);
        EXPECT_NEAR(r.V7, k.length, kTol);
        EXPECT_EQ(r.V8, 0);
        // Through point 1, the tip centre (no compensation), projected onto
        // the Z-X plane.
        EXPECT_NEAR(r.V1, MX(200), kTol);
        EXPECT_EQ(r.V2, 0);
        EXPECT_NEAR(r.V3, MZ(plate.max.z + tip), kTol);
        EXPECT_NEAR(platform::basic::Val(sh.StepValues.txth1Value), k.h1After, kTol);
    }
    EXPECT_EQ(sh.Count("Report"), 2);
}

TEST_F(ShapesOnMachine, AutomaticModeTakesASingleTouchAsAPoint) {
    // One touch on the plate top, then the calculate button: the point is
    // the tip centre as read, one tip radius above the face.
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("998");
    TouchFrom({120, 100, plate.max.z + 5}, {0, 0, -1});
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 1);
    cycle.cmd3dCal_Click();
    EXPECT_EQ(sh.saved.AutoElemType, "PT");
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "PT");
    // A single reading: within 0.5 um per axis.
    EXPECT_NEAR(r.V1, MX(120), 1e-3);
    EXPECT_NEAR(r.V2, MY(100), 1e-3);
    EXPECT_NEAR(r.V3, MZ(plate.max.z + TipRadius()), 1e-3);
    EXPECT_EQ(r.V4, 0); // no spread from one point
    EXPECT_EQ(sh.Count("Report"), 1);
}
