// Plane, step line, step plane, sphere, cylinder, step cylinder and cone:
// armed by code, touched on the simulated part and compared with its true
// geometry, and the worked cases of each finish.
#include "commands/SurfaceGroup.h"
#include "CycleFixture.h"
#include "PartTruth.h"
#include "TouchHand.h"
#include "commands/Arming.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"

#include <cmath>
#include <vector>

using namespace cycletest;
using platform::sim::Vec3;

namespace {
using platform::basic::kPi;

// Tolerance of a probed result against the part's truth: the scales count
// 1 um, so each touch is within 0.5 um per axis, the tip diameter is known
// exactly and the simulated probe has no noise; a fit of a handful of such
// points (single-precision sums at coordinates near 200 mm) stays within a
// few micrometres.
constexpr double kTol = 3e-3;

struct SurfaceHost : RecordingHost, commands::SurfaceGroupHost {
    std::vector<std::vector<float>> extras;
    int probedMarks = 0, lineDialogs = 0, offsetDialogs = 0, recalls = 0;
    std::function<void()> onOffsetDialog;
    void ShowStepLineDialog() override { ++lineDialogs; }
    void ShowPlaneOffsetDialog() override {
        ++offsetDialogs;
        if (onOffsetDialog) onOffsetDialog();
    }
    void ShowRecallWindow() override { ++recalls; }
    void MarkResultProbed() override { ++probedMarks; }
    void SetResultExtraValues(const std::vector<float>& v) override { extras.push_back(v); }
};

struct Surfaces : CycleFixture {
    SurfaceHost sh;
    Surfaces() {
        CycleReach::SetHost(cycle, sh);
        cycle.SetSurfaceHost(&sh);
        UseWordCard();
        cs.PosiOffsetX = 1.5f, cs.PosiOffsetY = -2.0f, cs.PosiOffsetZ = 0.25f;
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        // The wait window: the stage backed off the part to where the touch
        // started is the approach point.
        sh.approach = [this](kernel::ElemRecord& a) {
            machine.SetPosition(lastFrom);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
    }
    // Machine coordinates of the program (offsets subtracted) of a true position.
    double MX(double x) const { return x - 1.5; }
    double MY(double y) const { return y + 2.0; }
    double MZ(double z) const { return z - 0.25; }
    Vec3 lastFrom;
    // Touch from `from` along `dir`, then back off to `from` again.
    void TouchFrom(Vec3 from, Vec3 dir) {
        lastFrom = from;
        testhands::TouchFrom(machine, clock, 40, from, dir, [this] { Tick(); });
    }
    // Horizontal touches around a vertical circle at height z, from outside
    // (outside = true) or inside, at the given angles in degrees.
    void AroundCircle(double cx, double cy, double d, double z, std::initializer_list<double> deg,
                      bool outside) {
        for (double a : deg) {
            const double c = std::cos(a * kPi / 180), s = std::sin(a * kPi / 180);
            const double r = outside ? d / 2 + 5 : d / 2 - 3;
            TouchFrom({cx + r * c, cy + r * s, z}, outside ? Vec3{-c, -s, 0} : Vec3{c, s, 0});
        }
    }
    const kernel::ElemRecord& Top() const { return ks.ElemStack[1]; }
};

// --- arming ----------------------------------------------------------------

TEST_F(Surfaces, ArmingSetsCountsTitleKeypadAndItems) {
    struct Case {
        const char* code;
        bool fixed;
        int count, minimum;
        int16_t title;
        bool keypad, openPanel;
        const char* items; // the output items offered
    };
    const char* surface = "C W L S F P V LC LS LL SC SS SL CA WA PA VT";
    const Case cases[] = {
        {"131", true, 3, 3, 475, true, false, surface},
        {"131", false, 500, 3, 475, true, true, surface},
        {"161", false, 500, 4, 560, true, true,
         "X Y Z I J K A B Q L S D1 R F N XD YD ZD ID JD KD AD BD LD SD LC SC SS SL NN"},
        {"171", false, 6, 6, 563, true, true,
         "C W L S D1 R F P V N LC LS LL SC SS SL CA WA PA VT NN"},
        {"172", true, 6, 6, 564, false, false,
         "C W L S D1 D2 R F P V N LC LS LL SC SS SL CA WA PA VT NN"},
        {"181", false, 6, 6, 565, true, true, "C W L S T F P V N LC LS LL SC SS SL CA WA PA VT NN"},
        {"132", false, 3, 3, 476, false, false, surface},
        {"123", false, 2, 2, 559, false, false, surface},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code + std::string(k.fixed ? " fixed" : " open"));
        shellState.FixedPointCount = k.fixed;
        cycle.Model().pnlNonLimitPointCountVisible = false;
        Start(k.code);
        EXPECT_EQ(cycle.State().CurMeasuCode, k.code);
        EXPECT_EQ(ks.MeasuPtCount, k.count);
        EXPECT_EQ(ks.MinPointCount, k.minimum);
        EXPECT_EQ(cycle.Model().pnlPointCount, k.count);
        EXPECT_EQ(cycle.Model().Panel3D12.message, k.title);
        EXPECT_EQ(cycle.State().KeypadEnabled, k.keypad);
        EXPECT_EQ(cycle.Model().pnlNonLimitPointCountVisible, k.openPanel);
        const auto items = commands::ItemBoxes(k.items);
        for (int box = 1; box <= 49; ++box)
            EXPECT_EQ(cycle.State().ItemEnabled[static_cast<size_t>(box)],
                      std::find(items.begin(), items.end(), box) != items.end())
                << box;
    }
    EXPECT_EQ(sh.Count("ShowMeasuPanel"), 0);
    EXPECT_FALSE(commands::StartSurfaceCommand(cycle, "141", 1));
}

TEST_F(Surfaces, StoredCountsAndTheDialogsOfTheStepCommands) {
    shellState.FixedPointCount = true;
    Ini("SETMEASU", "161", "7 X Y");
    Ini("SETMEASU", "123", "9 C");
    Ini("SETMEASU", "131", "3 C");
    Start("161", 0);
    EXPECT_EQ(ks.MeasuPtCount, 7);
    EXPECT_EQ(sh.Count("ShowMeasuPanel"), 1);
    Start("131");
    EXPECT_EQ(ks.MeasuPtCount, 3); // not above the default: ignored
    // The step line waits for two points whatever is stored, asks its steps
    // (not during a replay) and opens the recall window.
    Start("123");
    EXPECT_EQ(ks.MeasuPtCount, 2);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);
    EXPECT_EQ(sh.lineDialogs, 1);
    EXPECT_EQ(sh.recalls, 1);
    cycle.State().RepeatActive = true;
    Start("123");
    EXPECT_EQ(sh.lineDialogs, 1);
    EXPECT_EQ(sh.recalls, 2);
    // The step plane asks its depths with the code already current.
    sh.onOffsetDialog = [this] { EXPECT_EQ(cycle.State().CurMeasuCode, "132"); };
    Start("132");
    EXPECT_EQ(sh.offsetDialogs, 1);
}

// --- plane -----------------------------------------------------------------

TEST_F(Surfaces, PlaneOnThePlateTopIsTheTopFaceAfterCompensation) {
    for (int count : {3, 5}) {
        SCOPED_TRACE(count);
        Ini("SETMEASU", "131", std::to_string(count).c_str());
        shellState.FixedPointCount = true;
        Start("131");
        ASSERT_EQ(ks.MeasuPtCount, count);
        const double xs[] = {70, 230, 150, 90, 200}, ys[] = {60, 70, 140, 100, 50};
        for (int i = 0; i < count; ++i)
            TouchFrom({xs[i], ys[i], 10}, {0, 0, -1});
        const auto& r = Top();
        ASSERT_EQ(r.Type, "PL");
        EXPECT_NEAR(r.V4, 0, 1e-4);
        EXPECT_NEAR(r.V5, 0, 1e-4);
        EXPECT_NEAR(r.V6, 1, 1e-6); // towards the approach side, above
        EXPECT_NEAR(r.V3, MZ(0), kTol);
        EXPECT_NEAR(r.V12, 0, kTol);
        EXPECT_NEAR(r.V4 * r.V7 + r.V5 * r.V8 + r.V6 * r.V9, 0, 1e-5);
        ASSERT_FALSE(sh.extras.empty());
        EXPECT_NEAR(sh.extras.back()[2], MZ(1), kTol); // the tip centre's height
        EXPECT_FALSE(cs.ProbeTouched);
        // The face it is drawn with lies on the plate top and is the
        // rectangle about the touched points: each of its sides passes
        // through one of them.
        ASSERT_TRUE(r.Face);
        const auto& f = *r.Face;
        EXPECT_NEAR(f[2], MZ(0), kTol);
        const Vec3 n{f[3], f[4], f[5]}, u{f[6], f[7], f[8]};
        const Vec3 v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
        EXPECT_NEAR(n.z, 1, 1e-6);
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (int i = 0; i < count; ++i) {
            const double px = MX(xs[i]) - f[0], py = MY(ys[i]) - f[1];
            const double along[2] = {px * u.x + py * u.y, px * v.x + py * v.y};
            for (int k = 0; k < 2; ++k)
                lo[k] = std::min(lo[k], along[k]), hi[k] = std::max(hi[k], along[k]);
        }
        EXPECT_NEAR(lo[0], -f[9], kTol);
        EXPECT_NEAR(hi[0], f[9], kTol);
        EXPECT_NEAR(lo[1], -f[10], kTol);
        EXPECT_NEAR(hi[1], f[10], kTol);
    }
    EXPECT_EQ(sh.Count("Report"), 2);
}

TEST_F(Surfaces, PlaneOfTheFrontFaceTouchedFromOutsideFacesOutwards) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Ini("SETMEASU", "131", "4");
    Start("131");
    for (auto [x, z] : {std::pair{70.0, -5.0}, {220.0, -6.0}, {150.0, -15.0}, {90.0, -12.0}})
        TouchFrom({x, plate.min.y - 5, z}, {0, 1, 0});
    const auto& r = Top();
    ASSERT_EQ(r.Type, "PL");
    EXPECT_NEAR(r.V5, -1, 1e-5);
    EXPECT_NEAR(r.V2, MY(plate.min.y), kTol);
    EXPECT_NEAR(r.V12, 0, kTol);
    // Half extents along the points' principal direction and across it.
    EXPECT_GT(r.V10, 70);
    EXPECT_GE(r.V10, r.V11);
    EXPECT_NEAR(r.V8, 0, 1e-5); // in the plane
}

struct PlaneCase {
    const char* name;
    std::vector<std::array<float, 3>> pts;
    std::array<float, 3> approach; // used when probed
    bool probed;
    float probeDia;
    // Expected.
    int16_t flag;
    std::array<float, 3> normal, ref; // ref NaN: not checked
    const char* message;              // start of the box text, "" none
};

TEST_F(Surfaces, PlaneWorkedCases) {
    const PlaneCase cases[] = {
        {"three points unprobed",
         {{0, 0, 0}, {10, 0, 1}, {0, 10, 0}},
         {},
         false,
         2,
         0,
         {-0.0995037f, 0, 0.995037f},
         {0, 0, 0},
         ""},
        {"three points, approach below reverses",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {5, 5, -3},
         true,
         2,
         0,
         {0, 0, -1},
         {0, 0, 1},
         ""},
        {"probe of 0.01 or less compensates nothing",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {5, 5, 3},
         true,
         0.01f,
         0,
         {0, 0, 1},
         {0, 0, 0},
         ""},
        {"three collinear points",
         {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
         {},
         false,
         2,
         -1,
         {},
         {},
         "M372M1388"},
        {"four points on one line",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {},
         false,
         2,
         -1,
         {},
         {},
         "M372M1388"},
        {"first three collinear, fourth not",
         {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {0, 4, 5}},
         {},
         false,
         2,
         0,
         {0, 0, 1},
         {NAN, NAN, 5},
         ""},
        {"first and last point the same",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}},
         {},
         false,
         2,
         -1,
         {},
         {},
         "M372The error message for error number 11"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prompt.shown.clear();
        ks.WcsOrgX = 3, ks.WcsZL = 0, ks.WcsZN = 1;
        cycle.State().CurMeasuCode = "131";
        cycle.State().ProbeDia = k.probeDia;
        ks.MeasuPtCount = static_cast<int16_t>(k.pts.size());
        for (size_t i = 0; i < k.pts.size(); ++i) {
            auto& p = ks.PointBuf[i + 1];
            p.V1 = k.pts[i][0], p.V2 = k.pts[i][1], p.V3 = k.pts[i][2];
        }
        cs.ProbeTouched = k.probed;
        sh.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.approach[0], a.V2 = k.approach[1], a.V3 = k.approach[2];
            cs.ProbeTouched = false;
        };
        const std::string before = ks.ElemStack[1].Type + std::to_string(ks.ElemStack[1].V1);
        int16_t flag = 5;
        commands::CalPlaneMeasu(cycle, flag);
        EXPECT_EQ(flag, k.flag);
        EXPECT_EQ(ks.WcsOrgX, 3); // the work system as it was
        if (k.flag == -1) {
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].text.rfind(k.message, 0), 0u) << prompt.shown[0].text;
            EXPECT_EQ(ks.ElemStack[1].Type + std::to_string(ks.ElemStack[1].V1), before);
            for (size_t i = 0; i < k.pts.size(); ++i) // the points as taken
                EXPECT_EQ(ks.PointBuf[i + 1].V2, k.pts[i][1]) << i;
            continue;
        }
        EXPECT_TRUE(prompt.shown.empty());
        const auto& r = Top();
        EXPECT_EQ(r.Type, "PL");
        EXPECT_NEAR(r.V4, k.normal[0], 1e-5);
        EXPECT_NEAR(r.V5, k.normal[1], 1e-5);
        EXPECT_NEAR(r.V6, k.normal[2], 1e-5);
        if (!std::isnan(k.ref[0])) {
            EXPECT_NEAR(r.V1, k.ref[0], 1e-4);
            EXPECT_NEAR(r.V2, k.ref[1], 1e-4);
        }
        EXPECT_NEAR(r.V3, k.ref[2], 1e-4);
        EXPECT_EQ(cs.ProbeTouched, k.probed && k.probeDia <= 0.01f);
    }
}

// --- sphere ----------------------------------------------------------------

TEST_F(Surfaces, SphereTouchedAllRoundHasItsTrueCentreAndDiameter) {
    const auto& s = *truth::SphereNamed(machine.Workpiece(), "sphere1");
    for (int count : {4, 6}) {
        SCOPED_TRACE(count);
        Ini("SETMEASU", "161", std::to_string(count).c_str());
        Start("161");
        ASSERT_EQ(ks.MeasuPtCount, count);
        const double r = s.diameter / 2 + 6;
        const double az[] = {0, 120, 240, 60, 180, 300};
        const double el[] = {10, 30, 50, 70, 20, 40};
        for (int i = 0; i < count; ++i) {
            const double a = az[i] * kPi / 180, e = el[i] * kPi / 180;
            const Vec3 d{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
            TouchFrom({s.centre.x + r * d.x, s.centre.y + r * d.y, s.centre.z + r * d.z},
                      {-d.x, -d.y, -d.z});
        }
        const auto& rec = Top();
        ASSERT_EQ(rec.Type, "SP");
        EXPECT_NEAR(rec.V1, MX(s.centre.x), kTol);
        EXPECT_NEAR(rec.V2, MY(s.centre.y), kTol);
        EXPECT_NEAR(rec.V3, MZ(s.centre.z), kTol);
        EXPECT_NEAR(rec.V4, s.diameter, kTol);
        if (count == 4)
            EXPECT_EQ(rec.V5, 0);
        else
            EXPECT_NEAR(rec.V5, 0, kTol);
        ASSERT_FALSE(sh.extras.empty());
        EXPECT_NEAR(sh.extras.back()[0], s.diameter + 2, kTol); // the tip centres' sphere
    }
}

TEST_F(Surfaces, SphereCompensatesOnlyWithAnApproachPointOffItsSurface) {
    // Points of a sphere of diameter 20 about the origin.
    const float pts[5][3] = {{10, 0, 0}, {-10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {0, -10, 0}};
    struct Case {
        const char* name;
        bool probed;
        std::array<float, 3> approach;
        float dia;
    } cases[] = {
        {"no touch: stale slot not read", false, {0, 0, 0}, 20},
        {"approach outside: a ball", true, {0, 0, 30}, 18},
        {"approach inside: a bore", true, {0, 0, 5}, 22},
        // Among the touches it tells no side: refused (run on its own, no
        // cycle waits for another), nothing stored.
        {"approach on the surface", true, {0, 0, 10.01f}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        cycle.State().CurMeasuCode = "161";
        cycle.State().ProbeDia = 2;
        ks.MeasuPtCount = 5;
        for (int i = 0; i < 5; ++i)
            ks.PointBuf[i + 1].V1 = pts[i][0], ks.PointBuf[i + 1].V2 = pts[i][1],
                            ks.PointBuf[i + 1].V3 = pts[i][2];
        ks.PointBuf[6].V1 = ks.PointBuf[6].V2 = ks.PointBuf[6].V3 = 0; // stale: inside
        cs.ProbeTouched = k.probed;
        sh.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.approach[0], a.V2 = k.approach[1], a.V3 = k.approach[2];
            cs.ProbeTouched = false;
        };
        int16_t flag = 5;
        const int ring = ks.ElemStack[1].RingNo;
        prompt.shown.clear();
        commands::CalSphereMeasu(cycle, flag);
        if (k.dia == 0) {
            EXPECT_EQ(flag, -1);
            EXPECT_EQ(ks.ElemStack[1].RingNo, ring);
            ASSERT_FALSE(prompt.shown.empty());
            EXPECT_EQ(prompt.shown.back().text, measuring::kApproachNoSideRefused);
            continue;
        }
        ASSERT_EQ(flag, 0);
        EXPECT_NEAR(Top().V4, k.dia, 1e-4);
        EXPECT_NEAR(Top().V5, 0, 1e-4);
        EXPECT_FALSE(cs.ProbeTouched);
    }
    // Four points on one plane: the solver's message, no element.
    const int before = ks.ElemStack[1].RingNo;
    ks.PointBuf[4].V3 = 0, ks.PointBuf[4].V2 = 5;
    ks.MeasuPtCount = 4;
    int16_t flag = 0;
    prompt.shown.clear();
    commands::CalSphereMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    // The solver's own box (critical icon) last, not the finish's fault box
    // (the catalogue file is absent here, so its lookup reports that first).
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().style, platform::vbCritical);
    for (auto& t : Shown())
        EXPECT_EQ(t.find("ERROR CODE"), std::string::npos);
    EXPECT_EQ(ks.ElemStack[1].RingNo, before);
}

// --- cylinder ----------------------------------------------------------------

TEST_F(Surfaces, CylinderOfTheBossAndOfABoreMatchTheirTrueAxisAndDiameter) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    struct Case {
        const char* name;
        const platform::sim::VCylinder& cyl;
        double z1, z2;
        bool outside;
    } cases[] = {{"boss from outside", boss, 8, 3, true},
                 {"bore from inside", bore, -4, -15, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const double before = ks.WcsOrgX;
        Start("171");
        AroundCircle(k.cyl.cx, k.cyl.cy, k.cyl.diameter, k.z1, {0, 120, 240}, k.outside);
        AroundCircle(k.cyl.cx, k.cyl.cy, k.cyl.diameter, k.z2, {30, 150, 270}, k.outside);
        const auto& r = Top();
        ASSERT_EQ(r.Type, "CY");
        EXPECT_NEAR(std::fabs(r.V6), 1, 1e-5);
        // The axis point at the level of the second section.
        EXPECT_NEAR(r.V1, MX(k.cyl.cx), kTol);
        EXPECT_NEAR(r.V2, MY(k.cyl.cy), kTol);
        EXPECT_NEAR(r.V3, MZ(k.z2), kTol);
        EXPECT_NEAR(r.V7, k.cyl.diameter, kTol);
        EXPECT_NEAR(r.V8, 0, kTol);
        EXPECT_NEAR(r.V9, std::fabs(k.z1 - k.z2), kTol);
        EXPECT_EQ(ks.WcsOrgX, before);
        ASSERT_FALSE(sh.extras.empty());
        EXPECT_NEAR(sh.extras.back()[0], k.cyl.diameter + (k.outside ? 2 : -2), kTol);
    }
    EXPECT_EQ(sh.Count("Report"), 2);
}

// Touches at 0/90/180/270 degrees on each section, sections about a radius
// apart, the count raised to take them all: the points are also the corners
// of a square prism on a lying cylinder, yet the bore and the boss come out
// upright with their true diameters, and no box says a fit did not converge.
TEST_F(Surfaces, CylinderOfSectionsOfFourAtTheSameAnglesStandsUpright) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    struct Case {
        const char* name;
        const platform::sim::VCylinder& cyl;
        std::vector<double> levels;
        bool outside;
    } cases[] = {{"bore 2x4", bore, {-5, -15}, false},
                 {"boss 2x4", boss, {2, 8}, true},
                 {"boss 3x4", boss, {2, 5, 8}, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prompt.shown.clear();
        Start("171");
        const int count = 4 * static_cast<int>(k.levels.size());
        ks.MeasuPtCount = static_cast<int16_t>(count);
        cycle.SetRemainingPoints(count);
        cycle.SetPointCountLabel(count);
        for (double z : k.levels)
            AroundCircle(k.cyl.cx, k.cyl.cy, k.cyl.diameter, z, {0, 90, 180, 270}, k.outside);
        EXPECT_TRUE(Shown().empty()) << Shown().front();
        const auto& r = Top();
        ASSERT_EQ(r.Type, "CY");
        EXPECT_NEAR(std::fabs(r.V6), 1, 1e-5);
        EXPECT_NEAR(r.V1, MX(k.cyl.cx), kTol);
        EXPECT_NEAR(r.V2, MY(k.cyl.cy), kTol);
        EXPECT_NEAR(r.V7, k.cyl.diameter, kTol);
        EXPECT_NEAR(r.V8, 0, kTol);
        EXPECT_NEAR(r.V9, std::fabs(k.levels.back() - k.levels.front()), kTol);
    }
}

// Two sections of three touches and two more (the count raised to eight):
// every taken point enters the fit. Two more on the boss leave its cylinder
// and the level circles of the sections; one wild on the bore is no touch
// of the boss, and the cylinder is refused.
TEST_F(Surfaces, CylinderFitsEveryTakenPoint) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    auto measure = [&](int count, bool wild) {
        sh.extras.clear();
        prompt.shown.clear();
        Start("171");
        ks.MeasuPtCount = static_cast<int16_t>(count);
        cycle.SetRemainingPoints(count);
        cycle.SetPointCountLabel(count);
        AroundCircle(boss.cx, boss.cy, boss.diameter, 8, {0, 120, 240}, true);
        AroundCircle(boss.cx, boss.cy, boss.diameter, 3, {30, 150, 270}, true);
        if (count > 6) {
            AroundCircle(boss.cx, boss.cy, boss.diameter, 5.5, {75}, true);
            if (wild)
                AroundCircle(bore.cx, bore.cy, bore.diameter, -10, {200}, false);
            else
                AroundCircle(boss.cx, boss.cy, boss.diameter, 1.5, {200}, true);
        }
    };
    measure(6, false);
    ASSERT_EQ(Top().Type, "CY");
    const kernel::ElemRecord six = Top();
    ASSERT_EQ(sh.extras.size(), 1u);
    const float sixLevels = sh.extras.back()[0];
    EXPECT_NEAR(six.V7, boss.diameter, kTol);
    measure(8, false);
    ASSERT_EQ(sh.extras.size(), 1u);
    EXPECT_NEAR(Top().V7, boss.diameter, kTol);
    EXPECT_NEAR(Top().V8, 0, kTol);
    EXPECT_EQ(sh.extras.back()[0], sixLevels); // points 1..6 give the level circles
    const std::string before = Top().Type;
    const int reports = sh.Count("Report");
    measure(8, true);
    EXPECT_EQ(sh.Count("Report"), reports);
    EXPECT_TRUE(sh.extras.empty());
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().text.rfind("M372", 0), 0u) << prompt.shown.back().text;
}

TEST_F(Surfaces, CylinderFailuresLeaveTheWorkSystemAndTheStack) {
    auto six = [&](std::array<std::array<float, 3>, 6> p) {
        ks.MeasuPtCount = 6;
        for (int i = 0; i < 6; ++i)
            ks.PointBuf[i + 1].V1 = p[i][0], ks.PointBuf[i + 1].V2 = p[i][1],
                            ks.PointBuf[i + 1].V3 = p[i][2];
    };
    struct Case {
        const char* name;
        std::array<std::array<float, 3>, 6> pts;
        const char* message171; // the cylinder fits first: its refusal comes before the sections
        const char* message172;
    } cases[] = {
        {"points 1 to 3 at one spot",
         {{{5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 9}, {0, 5, 9}, {-5, 0, 9}}},
         "M1637",
         "M372"},
        {"sections measured at the same place",
         {{{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}}},
         "M1637",
         "M1405"},
    };
    cs.ProbeTouched = false;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* code : {"171", "172"}) {
            prompt.shown.clear();
            cycle.State().CurMeasuCode = code;
            six(k.pts);
            ks.WcsOrgX = 7, ks.WcsZL = 0, ks.WcsZN = 1, ks.WcsXL = 1;
            const auto before = ks.ElemStack[1].Type;
            int16_t flag = 0;
            if (std::string(code) == "171")
                commands::CalCylinderMeasu(cycle, flag);
            else
                commands::CalStepCylinderMeasu(cycle, flag);
            EXPECT_EQ(flag, -1) << code;
            EXPECT_EQ(ks.WcsOrgX, 7);
            EXPECT_EQ(ks.WcsZN, 1);
            EXPECT_EQ(ks.ElemStack[1].Type, before);
            ASSERT_FALSE(prompt.shown.empty());
            const char* message = std::string(code) == "171" ? k.message171 : k.message172;
            EXPECT_EQ(prompt.shown.back().text.rfind(message, 0), 0u) << prompt.shown.back().text;
        }
    }
    // More points than the fit arrays hold.
    ks.MeasuPtCount = 122;
    int16_t flag = 0;
    prompt.shown.clear();
    commands::CalCylinderMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text.rfind("M372", 0), 0u);
}

TEST_F(Surfaces, CylinderSectionsLieAcrossTheAxisAndEveryTakenPointCounts) {
    // Diameter 20 about the vertical axis through (5, 5).
    auto at = [](double deg, double z) {
        const double a = deg * kPi / 180;
        return std::array<float, 3>{static_cast<float>(5 + 10 * std::cos(a)),
                                    static_cast<float>(5 + 10 * std::sin(a)),
                                    static_cast<float>(z)};
    };
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> pts;
        bool fits;
    } cases[] = {
        // Section 1 tilted (its points at different heights), section 2 level.
        {"six, first section tilted",
         {at(0, 0), at(120, 2), at(240, 4), at(30, 20), at(150, 20), at(270, 20)},
         true},
        // Four touches at the same angles on each section, a radius apart:
        // points 1..6 alone are no two sections, and the eight points are
        // also the corners of a square prism lying on a horizontal cylinder.
        {"two sections of four at the same angles",
         {at(0, 0), at(90, 0), at(180, 0), at(270, 0), at(0, -10), at(90, -10), at(180, -10),
          at(270, -10)},
         true},
        // Points 1..3 on no plane parallel to that of 4..6: no two
        // sections, and points 7 and 8 far off the cylinder are measured
        // points too.
        {"six and two wild points",
         {at(0, 0),
          at(120, 2),
          at(240, 4),
          at(30, 20),
          at(150, 20),
          at(270, 20),
          {90, 90, 90},
          {-50, 3, 7}},
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        sh.extras.clear();
        prompt.shown.clear();
        cycle.State().CurMeasuCode = "171";
        cs.ProbeTouched = false;
        const int count = static_cast<int>(k.pts.size());
        ks.MeasuPtCount = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i)
            ks.PointBuf[i + 1].V1 = k.pts[i][0], ks.PointBuf[i + 1].V2 = k.pts[i][1],
                            ks.PointBuf[i + 1].V3 = k.pts[i][2];
        const auto before = ks.ElemStack[1].Type;
        const int pushes = sh.Count("Report");
        int16_t flag = 5;
        commands::CalCylinderMeasu(cycle, flag);
        if (!k.fits) {
            EXPECT_EQ(flag, -1);
            EXPECT_EQ(ks.ElemStack[1].Type, before);
            EXPECT_EQ(sh.Count("Report"), pushes);
            ASSERT_FALSE(prompt.shown.empty());
            EXPECT_EQ(prompt.shown.back().text.rfind("M372", 0), 0u);
            continue;
        }
        ASSERT_EQ(flag, 0);
        const auto& r = Top();
        EXPECT_NEAR(std::fabs(r.V6), 1, 1e-4);
        EXPECT_NEAR(r.V1, 5, 1e-3);
        EXPECT_NEAR(r.V2, 5, 1e-3);
        EXPECT_NEAR(r.V7, 20, 1e-3); // no touch: the fit's own diameter
        EXPECT_NEAR(r.V8, 0, 1e-3);
        ASSERT_EQ(sh.extras.size(), 1u);
        // The level circles lie across the axis, not in the tilted plane.
        EXPECT_NEAR(sh.extras[0][0], 20, 1e-3);
        // The taken points are as they were.
        EXPECT_EQ(ks.PointBuf[1].V1, k.pts[0][0]);
        EXPECT_EQ(ks.PointBuf[4].V3, k.pts[3][2]);
    }
}

// --- step cylinder -----------------------------------------------------------

TEST_F(Surfaces, StepCylinderOfTwoCoaxialBossesHasBothDiameters) {
    // A shaft of 30 mm up to Z 5 with one of 20 mm on it up to Z 15.
    machine.Workpiece().bosses.push_back({"low", 140, 70, 30, 0, 5});
    machine.Workpiece().bosses.push_back({"high", 140, 70, 20, 0, 15});
    Start("172");
    AroundCircle(140, 70, 30, 2.5, {0, 120, 240}, true);
    // The wait window takes the approach point well clear of both sections.
    lastFrom = {140, 70 + 30, 10};
    auto backOff = sh.approach;
    sh.approach = [&](kernel::ElemRecord& a) {
        // Off the last touch, up over the shaft and down beside it: the probe
        // cannot pass through the part.
        const Vec3 touchFrom = lastFrom;
        machine.SetPosition(touchFrom);
        machine.SetPosition({touchFrom.x, touchFrom.y, 40});
        machine.SetPosition({140, 70 + 30, 40});
        lastFrom = {140, 70 + 30, 10};
        backOff(a);
    };
    AroundCircle(140, 70, 20, 10, {45, 165, 285}, true);
    const auto& r = Top();
    ASSERT_EQ(r.Type, "CS");
    EXPECT_NEAR(r.V6, 1, 1e-5); // from section 1 up to section 2
    EXPECT_NEAR(r.V1, MX(140), kTol);
    EXPECT_NEAR(r.V2, MY(70), kTol);
    EXPECT_NEAR(r.V3, MZ(10), kTol); // at the level of point 4
    EXPECT_NEAR(r.V7, 30, kTol);
    EXPECT_NEAR(r.V8, 20, kTol);
    EXPECT_NEAR(r.V10, 7.5, kTol);
    // Points 1 and 4 are now the level-circle centres.
    EXPECT_NEAR(ks.PointBuf[1].V1, MX(140), kTol);
    EXPECT_NEAR(ks.PointBuf[4].V3, MZ(10), kTol);
}

TEST_F(Surfaces, StepCylinderCompensatesOnlyWithAnApproachPoint) {
    // Section 1 of diameter 20 at Z 0, section 2 of diameter 30 at Z 10,
    // both about the Z axis.
    const float pts[6][3] = {{10, 0, 0},  {-5, 8.660254f, 0}, {-5, -8.660254f, 0},
                             {15, 0, 10}, {0, 15, 10},        {-15, 0, 10}};
    struct Case {
        const char* name;
        bool probed;
        std::array<float, 3> approach;
        float d1, d2;
    } cases[] = {
        {"no touch: the stale slot is not read", false, {}, 20, 30},
        {"outside: both reduced", true, {30, 0, 0}, 18, 28},
        {"inside", true, {0, 9, 5}, 22, 32},
        {"on the level circle: no side, refused", true, {0, 10, 5}, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        cycle.State().CurMeasuCode = "172";
        cycle.State().ProbeDia = 2;
        ks.MeasuPtCount = 6;
        for (int i = 0; i < 6; ++i)
            ks.PointBuf[i + 1].V1 = pts[i][0], ks.PointBuf[i + 1].V2 = pts[i][1],
                            ks.PointBuf[i + 1].V3 = pts[i][2];
        ks.PointBuf[7].V1 = ks.PointBuf[7].V2 = ks.PointBuf[7].V3 = 0;
        cs.ProbeTouched = k.probed;
        sh.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.approach[0], a.V2 = k.approach[1], a.V3 = k.approach[2];
            cs.ProbeTouched = false;
        };
        int16_t flag = 5;
        commands::CalStepCylinderMeasu(cycle, flag);
        if (k.d1 == 0) {
            EXPECT_EQ(flag, -1);
            continue;
        }
        ASSERT_EQ(flag, 0);
        EXPECT_NEAR(Top().V7, k.d1, 1e-4);
        EXPECT_NEAR(Top().V8, k.d2, 1e-4);
        EXPECT_NEAR(Top().V10, 10, 1e-4);
    }
}

// --- cone ----------------------------------------------------------------------

TEST_F(Surfaces, ConeOfKnownGeometryAndItsCompensation) {
    // A cone about the vertical axis through (20, 30): diameter 40 at Z 0,
    // narrowing by 2 tan(15 deg) per mm of height (included angle 30 deg).
    const double half = 15 * kPi / 180;
    auto dia = [&](double z) { return 40 - 2 * z * std::tan(half); };
    auto point = [&](double z, double deg) {
        const double r = dia(z) / 2, a = deg * kPi / 180;
        return std::array<float, 3>{static_cast<float>(20 + r * std::cos(a)),
                                    static_cast<float>(30 + r * std::sin(a)),
                                    static_cast<float>(z)};
    };
    const std::array<float, 3> pts[8] = {point(0, 0),   point(0, 120),  point(0, 240),
                                         point(10, 30), point(10, 150), point(10, 270),
                                         point(5, 60),  point(5, 200)};
    struct Case {
        const char* name;
        int count;
        bool probed;
        std::array<float, 3> approach;
        double expectDia; // at the level of point 6 (Z 10)
    } cases[] = {
        {"unprobed, six points", 6, false, {}, dia(10)},
        {"eight points, outside: shaft", 8, true, {60, 30, 5}, dia(10) - 2 / std::cos(half)},
        {"probed from inside: bore", 6, true, {20, 30, 5}, dia(10) + 2 / std::cos(half)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        sh.extras.clear();
        cycle.State().CurMeasuCode = "181";
        cycle.State().ProbeDia = 2;
        ks.WcsOrgX = 4;
        ks.MeasuPtCount = static_cast<int16_t>(k.count);
        for (int i = 0; i < k.count; ++i)
            ks.PointBuf[i + 1].V1 = pts[i][0], ks.PointBuf[i + 1].V2 = pts[i][1],
                            ks.PointBuf[i + 1].V3 = pts[i][2];
        cs.ProbeTouched = k.probed;
        sh.approach = [&](kernel::ElemRecord& a) {
            a.V1 = k.approach[0], a.V2 = k.approach[1], a.V3 = k.approach[2];
            cs.ProbeTouched = false;
        };
        int16_t flag = 5;
        commands::CalConeMeasu(cycle, flag);
        ASSERT_EQ(flag, 0);
        const auto& r = Top();
        ASSERT_EQ(r.Type, "CO");
        // Exact points: the fit's single-precision angle and the float
        // points bound the agreement to about 1e-3.
        EXPECT_NEAR(std::fabs(r.V6), 1, 1e-4);
        EXPECT_NEAR(r.V1, 20, 1e-3);
        EXPECT_NEAR(r.V2, 30, 1e-3);
        // The fit gives the included angle as 180 degrees less the profile
        // angles' difference: here 330 degrees for a cone of 30 degrees
        // narrowing along the axis; its half-angle's tangent has the size.
        EXPECT_NEAR(std::fabs(std::tan(r.V8 / 2)), std::tan(half), 1e-4);
        EXPECT_NEAR(r.V9, 10, 1e-3);
        EXPECT_NEAR(r.V7, k.expectDia, 2e-3);
        ASSERT_EQ(sh.extras.size(), 1u);
        EXPECT_NEAR(sh.extras[0][0], dia(10), 2e-3);
        EXPECT_EQ(ks.WcsOrgX, 4);
        EXPECT_FALSE(cs.ProbeTouched);
    }
    // A count beyond the fit arrays fails with the work system unchanged.
    ks.MeasuPtCount = 122;
    int16_t flag = 0;
    prompt.shown.clear();
    commands::CalConeMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text.rfind("M372", 0), 0u);
    EXPECT_EQ(ks.WcsOrgX, 4);
}

// --- step line ---------------------------------------------------------------

TEST_F(Surfaces, StepLineWorkedCases) {
    struct Case {
        const char* name;
        int16_t plane;
        std::array<float, 3> p1, p2;
        const char *h1, *h2; // box texts (negatives of the typed values)
        int16_t flag;
        std::array<float, 3> dir;
        float length;
        const char *h1After, *h2After;
        bool message;
    } cases[] = {
        {"no steps: towards point 2",
         1,
         {0, 0, 7},
         {3, 4, 9},
         "",
         "",
         0,
         {0.6f, 0.8f, 0},
         5,
         "",
         "",
         false},
        {"h1 0, h2 3, points 5 apart",
         1,
         {0, 0, 0},
         {4, 3, 0},
         "0",
         "-3",
         0,
         {1, 0, 0},
         4,
         "-4",
         "-3",
         false},
        {"h1 4 typed, h2 derived",
         1,
         {0, 0, 0},
         {4, 3, 0},
         "-4",
         "",
         0,
         {1, 0, 0},
         4,
         "-4",
         "-3",
         false},
        {"h2 beyond the distance", 1, {0, 0, 0}, {4, 3, 0}, "0", "-6", -1, {}, 0, "0", "-6", true},
        {"Y-Z plane drops work X", 2, {9, 0, 0}, {5, 0, 5}, "", "", 0, {0, 0, 1}, 5, "", "", false},
        {"coincident in the plane", 1, {1, 1, 0}, {1, 1, 5}, "", "", -1, {}, 0, "", "", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prompt.shown.clear();
        ks.WorkPlane = k.plane;
        cycle.State().CurMeasuCode = "123";
        ks.MeasuPtCount = 2;
        ks.PointBuf[1].V1 = k.p1[0], ks.PointBuf[1].V2 = k.p1[1], ks.PointBuf[1].V3 = k.p1[2];
        ks.PointBuf[2].V1 = k.p2[0], ks.PointBuf[2].V2 = k.p2[1], ks.PointBuf[2].V3 = k.p2[2];
        sh.StepValues.txth1Value = k.h1;
        sh.StepValues.txth2Value = k.h2;
        int16_t flag = 5;
        commands::CalStepLineMeasu(cycle, flag);
        EXPECT_EQ(flag, k.flag);
        EXPECT_EQ(!prompt.shown.empty(), k.message);
        EXPECT_EQ(platform::basic::Val(sh.StepValues.txth1Value), platform::basic::Val(k.h1After));
        EXPECT_EQ(platform::basic::Val(sh.StepValues.txth2Value), platform::basic::Val(k.h2After));
        if (k.flag == -1) continue;
        const auto& r = Top();
        EXPECT_EQ(r.Type, "LI");
        EXPECT_NEAR(r.V4, k.dir[0], 1e-5);
        EXPECT_NEAR(r.V5, k.dir[1], 1e-5);
        EXPECT_NEAR(r.V6, k.dir[2], 1e-5);
        EXPECT_NEAR(r.V7, k.length, 1e-4);
        EXPECT_EQ(r.V8, 0);
    }
    ks.WorkPlane = 1;
}

// --- step plane --------------------------------------------------------------

TEST_F(Surfaces, StepPlaneOverThePlateAndTheStepIsThePlateTop) {
    // Two points on the plate top, one on the step 5 mm higher: the third
    // lies 5 above the plane, a depth of -5.
    sh.onOffsetDialog = [this] { sh.StepValues.PlaneOffset = {"0", "0", "-5"}; };
    Start("132");
    TouchFrom({70, 60, 10}, {0, 0, -1});
    TouchFrom({180, 100, 10}, {0, 0, -1});
    TouchFrom({230, 140, 15}, {0, 0, -1});
    const auto& r = Top();
    ASSERT_EQ(r.Type, "PL");
    EXPECT_NEAR(r.V4, 0, 1e-4);
    EXPECT_NEAR(r.V5, 0, 1e-4);
    EXPECT_NEAR(r.V6, 1, 1e-6);
    EXPECT_NEAR(r.V3, MZ(0), kTol); // the tip centre less its radius
    EXPECT_NEAR(r.V1, MX(70), kTol);
    // A horizontal result: X and Y extents of the points.
    EXPECT_NEAR(r.V10, 160, kTol);
    EXPECT_NEAR(r.V11, 80, kTol);
    EXPECT_EQ(r.V12, 0);
}

TEST_F(Surfaces, StepPlaneWorkedCases) {
    struct Case {
        const char* name;
        std::array<std::string, 3> offsets;
        std::array<float, 3> p3;
        float probeDia;
        int16_t flag;
        const char* message;
    } cases[] = {
        {"offsets 0 0 0", {"0", "0", "0"}, {0, 10, 0}, 0, 0, ""},
        {"offsets 0 0 1: point 3 one below", {"0", "0", "1"}, {0, 10, 0}, 0, 0, ""},
        {"probe set without touches still moves Q", {"0", "0", "0"}, {0, 10, 0}, 2, 0, ""},
        {"collinear", {"0", "0", "0"}, {20, 0, 0}, 0, -1, "M578"},
        {"offsets beyond the spacing", {"0", "0", "50"}, {0, 10, 0}, 0, -1, "M372"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prompt.shown.clear();
        cycle.State().CurMeasuCode = "132";
        cycle.State().ProbeDia = k.probeDia;
        cs.ProbeTouched = false;
        ks.MeasuPtCount = 3;
        const std::array<float, 3> P[3] = {{0, 0, 0}, {10, 0, 0}, k.p3};
        for (int i = 0; i < 3; ++i)
            ks.PointBuf[i + 1].V1 = P[i][0], ks.PointBuf[i + 1].V2 = P[i][1],
                            ks.PointBuf[i + 1].V3 = P[i][2];
        sh.StepValues.PlaneOffset = k.offsets;
        int16_t flag = 5;
        commands::CalStepPlaneMeasu(cycle, flag);
        EXPECT_EQ(flag, k.flag);
        if (k.flag == -1) {
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].text.rfind(k.message, 0), 0u);
            continue;
        }
        const auto& r = Top();
        ASSERT_EQ(r.Type, "PL");
        const float n[3] = {r.V4, r.V5, r.V6};
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-5);
        EXPECT_GT(n[2], 0);
        // Each point at its depth below the plane (before the tip radius).
        const float half = k.probeDia / 2;
        for (int i = 0; i < 3; ++i) {
            const float d =
                (P[i][0] - r.V1) * n[0] + (P[i][1] - r.V2) * n[1] + (P[i][2] - r.V3) * n[2] - half;
            EXPECT_NEAR(d, -std::stof(k.offsets[static_cast<size_t>(i)]), 1e-4) << i;
        }
    }
}

} // namespace
