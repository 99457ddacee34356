// The cylinder and cone commands in the running program with the shipped
// settings: two sections of three touches round the boss give its
// cylinder, and further touches on the boss enter the fit (a further touch
// in a bore far off is no touch of the boss: the cylinder is refused). A
// bore probed as two sections of three touches (-X, +X, +Y) gives its
// diameter without a box. The bores and the boss probed by hand, each touch
// within 0.3 mm of its section's height at irregular angles, section after
// section or the sections in turn, give their diameter with no box, and
// probed carelessly (heights uneven, planes tilted) the part or a refusal;
// the cone probed as two sections of six keeps its included angle, and six
// touches of it in turn give the part or a refusal. Six careless touches
// (levels 5-11 mm apart, each touch 1.5 mm off its level) of the bores in
// turn and of the cone in turn and section after section give the part or
// a refusal, never another shape.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CircleTouches.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "app/ReportLink.h"
#include "dialogs/frmVEMEASU.h"
#include "measuring/MeasuringHost.h"
#include "shell/MDIFormType.h"

namespace {

struct CylinderSections : ProgramFixture {
    void SetUp() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        ProgramFixture::SetUp();
    }
    // The count typed on the output panel the command opened, then OK.
    void TypeCount(int keyOfDigit) {
        QCoreApplication::processEvents(); // the panel's activation
        dialogs::frmVEMEASU* panel = MeasuPanelOf(*application);
        ASSERT_TRUE(panel && panel->isVisible());
        QTest::mouseClick(panel->Command3D[12], Qt::LeftButton); // clear
        QTest::mouseClick(panel->Command3D[static_cast<size_t>(keyOfDigit)], Qt::LeftButton);
        QTest::mouseClick(panel->Command35, Qt::LeftButton); // OK
    }
};

// As HandSections, but as a careless hand takes them: each touch within
// 1.5 mm of its section's height and the section's plane 10-15 degrees off
// square (the heights kept within zLow..zHigh), the touches of radius r.
std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>
UnevenSections(double cx, double cy, double far, double r, double z1, double z2, double zLow,
               double zHigh, bool inTurn, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1, 1);
    const double rad = std::numbers::pi / 180;
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> sections[2];
    const double start = 180 * (u(rng) + 1);
    for (int j = 0; j < 2; ++j) {
        const double tilt = (12.5 + 2.5 * u(rng)) * rad, tiltAt = 180 * (u(rng) + 1);
        for (int i = 0; i < 3; ++i) {
            const double deg = start + 60 * j + 120 * i + 40 * u(rng);
            const double z =
                (j ? z2 : z1) + 1.5 * u(rng) + r * std::tan(tilt) * std::cos((deg - tiltAt) * rad);
            sections[j].push_back(TouchesAround(cx, cy, far, std::clamp(z, zLow, zHigh), {deg})[0]);
        }
    }
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> out;
    for (size_t i = 0; i < 3 && inTurn; ++i)
        out.push_back(sections[0][i]), out.push_back(sections[1][i]);
    for (int j = 0; j < 2 && !inTurn; ++j)
        out.insert(out.end(), sections[j].begin(), sections[j].end());
    return out;
}

} // namespace

TEST_F(CylinderSections, FurtherTouchesEnterTheCylinderAndATouchOffItRefusesIt) {
    const auto& part = Machine().Workpiece();
    const auto* boss = truth::Boss(part, "boss1");
    const auto* bore = truth::Bore(part, "bore1");
    auto six = TouchesAround(boss->cx, boss->cy, 15, 8, {0, 120, 240});
    for (const auto& t : TouchesAround(boss->cx, boss->cy, 15, 3, {30, 150, 270}))
        six.push_back(t);
    ProbeFromMenu("mPRG171", six);
    const kernel::ElemRecord first = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(first.Type, "CY");
    EXPECT_NEAR(first.V7, boss->diameter, 3e-3);

    // Two further touches on the boss: every touch is fitted.
    auto eight = six;
    eight.push_back(TouchesAround(boss->cx, boss->cy, 15, 5.5, {75})[0]);
    eight.push_back(TouchesAround(boss->cx, boss->cy, 15, 1.5, {200})[0]);
    ProbeFromMenu("mPRG171", eight, {}, {}, [&] { TypeCount(2); }); // "8"
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 8);
    const kernel::ElemRecord& second = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(second.Type, "CY");
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[2].Type, "CY");
    EXPECT_NEAR(second.V7, boss->diameter, 3e-3);
    EXPECT_LT(second.V8, 1e-3); // the form of eight touches of a true boss
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;

    // A touch in a bore far off: the points follow no one cylinder.
    eight.back() = TouchesAround(bore->cx, bore->cy, 0, -5, {200})[0];
    ProbeFromMenu("mPRG171", eight, {}, {}, [&] { TypeCount(2); });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(372), 0), 0u) << ui.shown[0].text;
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[2].Type, "CY"); // nothing pushed
}

namespace {

// Two sections of three touches as a hand takes them: at heights z1 and z2,
// each touch within 0.3 mm of its section's height, at angles some 120
// degrees apart with up to 40 degrees off; `inTurn` takes the two sections'
// touches in turn (first, second, first, ...). From `far` out towards the
// axis (0: from the axis outwards).
std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>
HandSections(double cx, double cy, double far, double z1, double z2, bool inTurn,
             std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> a, b;
    const double start = 180 * (u(rng) + 1);
    for (int i = 0; i < 3; ++i) {
        a.push_back(
            TouchesAround(cx, cy, far, z1 + 0.3 * u(rng), {start + 120 * i + 40 * u(rng)})[0]);
        b.push_back(
            TouchesAround(cx, cy, far, z2 + 0.3 * u(rng), {start + 60 + 120 * i + 40 * u(rng)})[0]);
    }
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> out;
    for (int i = 0; i < 3; ++i)
        if (inTurn)
            out.push_back(a[static_cast<size_t>(i)]), out.push_back(b[static_cast<size_t>(i)]);
    if (!inTurn) {
        out = a;
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

} // namespace

TEST_F(CylinderSections, HandProbedBoresAndBossGiveTheirDiameterInEitherOrder) {
    const auto& part = Machine().Workpiece();
    struct Feature {
        const platform::sim::VCylinder* cyl;
        double far, z1, z2;
    };
    const Feature features[] = {{truth::Bore(part, "bore1"), 0, -5, -15},
                                {truth::Bore(part, "bore2"), 0, -4, -16},
                                {truth::Boss(part, "boss1"), 15, 8, 2}};
    std::mt19937 rng(103);
    for (const Feature& f : features)
        for (const bool inTurn : {false, true}) {
            int refused = 0;
            for (int layout = 0; layout < 20; ++layout) {
                const std::string name = f.cyl->name + (inTurn ? " in turn" : " by sections") +
                                         ", layout " + std::to_string(layout);
                const size_t before = ui.shown.size();
                ProbeFromMenu("mPRG171",
                              HandSections(f.cyl->cx, f.cyl->cy, f.far, f.z1, f.z2, inTurn, rng));
                // Six touches in turn round the boss may lie as the runs
                // they were taken in across a cylinder tilted across it,
                // which meets them as closely: that one is refused.
                for (size_t k = before; k < ui.shown.size(); ++k) {
                    EXPECT_EQ(ui.shown[k].text, shell::GetMsgText(1637)) << name;
                    ++refused;
                }
                if (ui.shown.size() > before) continue;
                const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
                ASSERT_EQ(r.Type, "CY") << name;
                EXPECT_NEAR(r.V7, f.cyl->diameter, 1e-3) << name;
                // The axis stands upright, through the feature's centre.
                EXPECT_NEAR(std::fabs(r.V6), 1, 1e-6) << name;
            }
            EXPECT_LE(refused, 2) << f.cyl->name << (inTurn ? " in turn" : " by sections");
        }
}

// The bores and the boss probed by a careless hand (UnevenSections), 100
// layouts each, in the order taken and in turn: the cylinder is the part or
// is refused, never one lying across it; refusals stay under one in a
// hundred.
class UnevenCylinderSections : public CylinderSections,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(UnevenCylinderSections, GiveThePartOrARefusal) {
    const auto& part = Machine().Workpiece();
    const std::string feature = GetParam();
    const bool boss = feature == "boss1";
    const platform::sim::VCylinder* cyl =
        boss ? truth::Boss(part, feature) : truth::Bore(part, feature);
    ASSERT_TRUE(cyl);
    // Clear of the plate's faces by more than the ball's radius.
    const double z1 = boss ? 7.5 : -5, z2 = boss ? 2.5 : -15;
    const double zLow = boss ? 1.5 : -19, zHigh = boss ? 9 : -1;
    std::mt19937 rng(112);
    for (const bool inTurn : {false, true}) {
        int refused = 0;
        double worst = 0;
        for (int layout = 0; layout < 100; ++layout) {
            const std::string name = feature + (inTurn ? " in turn" : " by sections") +
                                     ", layout " + std::to_string(layout);
            const auto six = UnevenSections(cyl->cx, cyl->cy, boss ? 15 : 0, cyl->diameter / 2, z1,
                                            z2, zLow, zHigh, inTurn, rng);
            const size_t before = ui.shown.size();
            ProbeFromMenu("mPRG171", six);
            if (ui.shown.size() > before) {
                ++refused;
                continue;
            }
            const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
            ASSERT_EQ(r.Type, "CY") << name;
            EXPECT_NEAR(r.V7, cyl->diameter, 1e-3) << name;
            worst = std::max(worst, std::fabs(r.V7 - cyl->diameter));
            EXPECT_NEAR(std::fabs(r.V6), 1, 1e-6) << name;
        }
        EXPECT_LE(refused, 1) << feature << (inTurn ? " in turn" : " by sections");
        std::printf("[uneven sections] %s %s: %d of 100 refused, diameter off by up to %.2f um\n",
                    feature.c_str(), inTurn ? "in turn" : "by sections", refused, worst * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Features, UnevenCylinderSections,
                         ::testing::Values("bore1", "bore2", "boss1"),
                         [](const auto& info) { return std::string(info.param); });

// The cone touched six times from outside, in turn between two heights:
// it is refused or it is the part, never another cone.
TEST_F(CylinderSections, ConeOfSixTouchesInTurnIsThePartOrRefused) {
    const auto* cone = truth::ConeNamed(Machine().Workpiece(), "cone1");
    ASSERT_TRUE(cone);
    std::mt19937 rng(1121);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int layout = 0; layout < 10; ++layout) {
        std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> six;
        const double start = 180 * (u(rng) + 1);
        for (int i = 0; i < 6; ++i)
            six.push_back(TouchesAround(cone->cx, cone->cy, 15, i % 2 ? 2.5 : 7.5,
                                        {start + 60 * i + 20 * u(rng)})[0]);
        const size_t before = ui.shown.size();
        ProbeFromMenu("mPRG181", six);
        if (ui.shown.size() > before) continue;
        const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, "CO") << "layout " << layout;
        const double deg = r.V8 * 180 / std::numbers::pi;
        EXPECT_NEAR(std::min(deg, 360 - deg), cone->apexAngleDeg, 0.05) << "layout " << layout;
    }
}

// The toolbar's distance of two bores probed as cylinders: their axes stand
// on the working plane, leaning only by what their fits leave, and the
// distance is that of their centres.
TEST_F(CylinderSections, DistanceOfTwoBoresIsThatOfTheirCentres) {
    const auto& part = Machine().Workpiece();
    const auto* bore1 = truth::Bore(part, "bore1");
    const auto* bore2 = truth::Bore(part, "bore2");
    std::mt19937 rng(116);
    for (int layout = 0; layout < 5; ++layout) {
        ProbeFromMenu("mPRG171", HandSections(bore1->cx, bore1->cy, 0, -5, -15, false, rng));
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CY");
        ProbeFromMenu("mPRG171", HandSections(bore2->cx, bore2->cy, 0, -4, -16, true, rng));
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CY");
        application->MainWindow()->ToolbarButton("Dist")->trigger();
        EXPECT_NEAR(AppReach::Reports(*application).State().LastMeasuDist,
                    std::hypot(bore2->cx - bore1->cx, bore2->cy - bore1->cy), 2e-3)
            << "layout " << layout;
    }
}

TEST_F(CylinderSections, ConeOfTwoSectionsOfSixKeepsItsIncludedAngle) {
    const auto* cone = truth::ConeNamed(Machine().Workpiece(), "cone1");
    ASSERT_TRUE(cone);
    std::mt19937 rng(1031);
    std::uniform_real_distribution<double> u(-1, 1);
    // Narrow section first: the cone widens from point 1's section on and
    // the included angle is the apex angle; wide first, its complement.
    for (const bool narrowFirst : {true, false})
        for (int layout = 0; layout < 10; ++layout) {
            const std::string name = std::string(narrowFirst ? "narrow" : "wide") +
                                     " section first, layout " + std::to_string(layout);
            std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> twelve;
            const std::array<double, 2> heights =
                narrowFirst ? std::array<double, 2>{8, 2} : std::array<double, 2>{2, 8};
            for (const double z : heights) {
                const double start = 180 * (u(rng) + 1);
                for (int i = 0; i < 6; ++i)
                    twelve.push_back(TouchesAround(cone->cx, cone->cy, 15, z + 0.3 * u(rng),
                                                   {start + 60 * i + 20 * u(rng)})[0]);
            }
            const size_t before = ui.shown.size();
            ProbeFromMenu("mPRG181", twelve, {}, {}, [&] {
                QCoreApplication::processEvents();
                dialogs::frmVEMEASU* panel = MeasuPanelOf(*application);
                ASSERT_TRUE(panel && panel->isVisible());
                QTest::mouseClick(panel->Command3D[12], Qt::LeftButton);
                for (int key : {7, 8}) // "1", "2"
                    QTest::mouseClick(panel->Command3D[static_cast<size_t>(key)], Qt::LeftButton);
                QTest::mouseClick(panel->Command35, Qt::LeftButton);
            });
            for (size_t i = before; i < ui.shown.size(); ++i)
                ADD_FAILURE() << name << ": box " << ui.shown[i].text;
            const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
            ASSERT_EQ(r.Type, "CO") << name;
            const double deg = r.V8 * 180 / std::numbers::pi;
            EXPECT_NEAR(deg, narrowFirst ? cone->apexAngleDeg : 360 - cone->apexAngleDeg, 0.05)
                << name;
        }
}

TEST_F(CylinderSections, BoreOfTwoSectionsOfThreeShowsItsDiameterWithoutABox) {
    const auto* bore = truth::Bore(Machine().Workpiece(), "bore1");
    auto six = TouchesAround(bore->cx, bore->cy, 0, -5, {180, 0, 90});
    for (const auto& t : TouchesAround(bore->cx, bore->cy, 0, -15, {180, 0, 90}))
        six.push_back(t);
    ProbeFromMenu("mPRG171", six);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "CY");
    EXPECT_NEAR(r.V7, bore->diameter, 1e-4);
    const std::string log = VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString();
    // The result log's diameter line: "D1 =" and the value.
    const size_t at = log.find("D1 =");
    ASSERT_NE(at, std::string::npos) << log;
    std::istringstream value(log.substr(at + 4));
    std::string shown;
    value >> shown;
    EXPECT_EQ(shown, "20.0000") << log;
}

// The approach point tells a bore from a boss: inside the touches (a bore)
// the tip adds to the diameter. One backed off half a millimetre towards
// the axis stands inside whether the sections were touched one after the
// other or in turn (in turn, points 1-3 are no section: the side is judged
// about the fitted axis). A probe lifted straight off its last touch stands
// among the touches and tells no side: the cylinder keeps its touches and
// waits for another approach point, saying so, and takes the probe backed
// off from there.
TEST_F(CylinderSections, ABoreKeepsItsSideAndAnApproachAmongItsTouchesWaitsForAnother) {
    const auto* bore = truth::Bore(Machine().Workpiece(), "bore2");
    const double tipCircle = bore->diameter / 2 - 1; // the tip is 2 mm
    std::mt19937 rng(1037);
    for (const bool inTurn : {false, true})
        for (const bool lifted : {true, false})
            for (int layout = 0; layout < 5; ++layout) {
                const std::string name = std::string(inTurn ? "in turn" : "by sections") +
                                         (lifted ? ", lifted off" : ", backed off") + ", layout " +
                                         std::to_string(layout);
                const auto six = HandSections(bore->cx, bore->cy, 0, -4, -16, inTurn, rng);
                const auto& [from, dir] = six.back();
                const Vec3 up{from.x + dir.x * tipCircle, from.y + dir.y * tipCircle, from.z + 10};
                // Half a millimetre back from the touches' circle.
                const Vec3 back{from.x + dir.x * (tipCircle - 0.5),
                                from.y + dir.y * (tipCircle - 0.5), from.z};
                const size_t before = ui.shown.size();
                ProbeFromMenuInTurn("mPRG171", six, [&](int i) -> std::optional<Vec3> {
                    if (lifted && i == 0) return up;
                    if (i == (lifted ? 1 : 0)) return back;
                    return std::nullopt;
                });
                ASSERT_EQ(waitPrompts.size(), lifted ? 2u : 1u) << name;
                if (lifted) EXPECT_EQ(waitPrompts[1], measuring::kApproachTellsNoSide) << name;
                for (size_t k = before; k < ui.shown.size(); ++k)
                    ADD_FAILURE() << name << ": box " << ui.shown[k].text;
                const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
                ASSERT_EQ(r.Type, "CY") << name;
                EXPECT_NEAR(r.V7, bore->diameter, 1e-3) << name;
            }
}

// The cone's diameter at point 6 keeps its probe side wherever the approach
// point stands: where the last touch started, or lifted straight off it
// to over the apex, past the narrow section (the first or the second): the
// cone narrows to nothing there, and the probe stands outside it.
TEST_F(CylinderSections, ConeDiameterKeepsItsProbeSideWhereverTheApproachStands) {
    const auto* cone = truth::ConeNamed(Machine().Workpiece(), "cone1");
    ASSERT_TRUE(cone);
    const double half = cone->apexAngleDeg * std::numbers::pi / 360;
    std::mt19937 rng(1039);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const bool narrowFirst : {true, false})
        for (const bool high : {false, true})
            for (int layout = 0; layout < 3; ++layout) {
                const std::string name = std::string(narrowFirst ? "narrow" : "wide") +
                                         " section first" + (high ? ", approach high" : "") +
                                         ", layout " + std::to_string(layout);
                std::vector<std::pair<Vec3, Vec3>> six;
                for (const double z :
                     narrowFirst ? std::array<double, 2>{8, 2} : std::array<double, 2>{2, 8}) {
                    const double start = 180 * (u(rng) + 1);
                    for (int i = 0; i < 3; ++i)
                        six.push_back(TouchesAround(cone->cx, cone->cy, 15, z + 0.3 * u(rng),
                                                    {start + 120 * i + 30 * u(rng)})[0]);
                }
                // High: lifted straight off the last touch to over the apex.
                std::optional<Vec3> approach;
                const auto& [from, dir] = six.back();
                const double out =
                    15 - (cone->bottomDiameter / 2 - (from.z - cone->zBottom) * std::tan(half) +
                          1 / std::cos(half));
                if (high)
                    approach = Vec3{from.x + dir.x * out, from.y + dir.y * out, cone->zBottom + 30};
                const size_t before = ui.shown.size();
                ProbeFromMenu("mPRG181", six, approach);
                for (size_t k = before; k < ui.shown.size(); ++k)
                    ADD_FAILURE() << name << ": box " << ui.shown[k].text;
                const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
                ASSERT_EQ(r.Type, "CO") << name;
                const double z6 = six[5].first.z;
                const double truth =
                    cone->bottomDiameter - 2 * (z6 - cone->zBottom) * std::tan(half);
                EXPECT_NEAR(r.V7, truth, 2e-3) << name;
            }
}

namespace {

// Six touches as a careless hand takes them: three round each of two levels
// 5-11 mm apart (as far as zLow..zHigh allows), each within 1.5 mm of its
// level and 120 +-25 deg from the one before, the levels in either order;
// in turn (first, second, first, ...) or section after section. From `far`
// out towards the axis (0: from the axis outwards).
std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>
CarelessSix(double cx, double cy, double far, double zLow, double zHigh, bool inTurn,
            std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    const double room = zHigh - zLow - 3;
    const double gap = std::min(5 + 6 * u(rng), room);
    const double low = zLow + 1.5 + (room - gap) * u(rng);
    const bool upperFirst = u(rng) < 0.5;
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> rings[2];
    for (int j = 0; j < 2; ++j) {
        const double level = (j == 0) == upperFirst ? low + gap : low;
        const double start = 360 * u(rng);
        for (int i = 0; i < 3; ++i)
            rings[j].push_back(TouchesAround(cx, cy, far, level + 3 * (u(rng) - 0.5),
                                             {start + 120 * i + 50 * (u(rng) - 0.5)})[0]);
    }
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> out;
    for (size_t i = 0; i < 6; ++i)
        out.push_back(inTurn ? rings[i % 2][i / 2] : rings[i / 3][i % 3]);
    return out;
}

// The touches that put the tip's centre at each of the tip centres given
// (x, y, z in turn), round the axis through (cx, cy).
std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>
TouchesOf(double cx, double cy, double far, const std::vector<double>& centres) {
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> out;
    for (size_t i = 0; i + 2 < centres.size(); i += 3) {
        const double deg =
            std::atan2(centres[i + 1] - cy, centres[i] - cx) * 180 / std::numbers::pi;
        out.push_back(TouchesAround(cx, cy, far, centres[i + 2], {deg})[0]);
    }
    return out;
}

// Sets once handed on as another shape (tests/kernel/data/axis-doubt.txt),
// the tip centres as taken.
const std::vector<double> kBore1InTurn{94.875,  72.602, -3.137, 96.238,  71.824, -16.232,
                                       108.565, 77.237, -4.108, 107.486, 84.996, -14.670,
                                       94.041,  86.744, -3.175, 91.103,  81.359, -13.592};
const std::vector<double> kBore2InTurn[] = {
    {184.508, 72.164, -4.613, 178.664, 74.818, -15.146, 176.542, 73.611, -5.327, 175.068, 69.180,
     -14.033, 180.987, 65.098, -4.882, 184.753, 68.447, -14.597},
    {175.072, 70.845, -4.484, 184.928, 70.843, -16.211, 183.916, 66.891, -3.468, 177.571, 74.370,
     -15.615, 182.185, 74.497, -2.739, 178.037, 65.402, -14.133}};
const std::vector<double> kCone1InTurn[] = {
    {127.622, 137.752, 8.133, 120.133, 145.131, 2.561, 112.624, 139.239, 7.025, 111.695, 130.057,
     3.846, 114.389, 128.163, 6.099, 129.926, 135.466, 3.096},
    {111.367, 133.532, 6.340, 113.665, 127.009, 2.382, 122.077, 127.464, 8.923, 129.799, 136.937,
     2.955, 126.872, 139.564, 7.733, 111.823, 140.763, 2.913},
    {111.963, 138.662, 6.133, 110.309, 130.775, 1.353, 118.086, 127.387, 8.831, 127.558, 127.529,
     1.199, 127.994, 135.663, 8.361, 123.144, 144.988, 1.629}};

// The same six tip centres taken section after section: touches 1, 3, 5,
// then 2, 4, 6.
std::vector<double> AsSections(const std::vector<double>& inTurn) {
    std::vector<double> out;
    for (const size_t k : {0u, 2u, 4u, 1u, 3u, 5u})
        out.insert(out.end(), inTurn.begin() + static_cast<long>(3 * k),
                   inTurn.begin() + static_cast<long>(3 * k + 3));
    return out;
}

struct CarelessCase {
    const char* feature;
    bool inTurn;
};

void PrintTo(const CarelessCase& c, std::ostream* os) {
    *os << c.feature << (c.inTurn ? " in turn" : " as taken");
}

} // namespace

// The bores touched six times in turn by a careless hand, and the cone six
// times in turn and section after section, 100 layouts each (the layouts
// once handed on as another shape first): the part or a refusal, never
// another shape (a cylinder's diameter within 4 um and its axis within
// 0.05 deg of upright; a cone's axis and included angle within 1 deg).
class CarelessSixTouches : public CylinderSections,
                           public ::testing::WithParamInterface<CarelessCase> {};

TEST_P(CarelessSixTouches, GiveThePartOrARefusal) {
    const auto& part = Machine().Workpiece();
    const CarelessCase c = GetParam();
    const std::string feature = c.feature;
    const bool cone = feature == "cone1";
    const auto* coneTruth = truth::ConeNamed(part, feature);
    const platform::sim::VCylinder* bore = cone ? nullptr : truth::Bore(part, feature);
    ASSERT_TRUE(cone ? coneTruth != nullptr : bore != nullptr);
    const double cx = cone ? coneTruth->cx : bore->cx, cy = cone ? coneTruth->cy : bore->cy;
    const double far = cone ? 15 : 0;
    // Clear of the plate's and the cone's faces by more than the ball's radius.
    const double zLow = cone ? 1 : -19, zHigh = cone ? 9 : -1;
    std::vector<std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>> layouts;
    if (feature == "bore1") layouts.push_back(TouchesOf(cx, cy, far, kBore1InTurn));
    if (feature == "bore2")
        for (const auto& centres : kBore2InTurn)
            layouts.push_back(TouchesOf(cx, cy, far, centres));
    if (cone)
        for (const auto& centres : kCone1InTurn)
            layouts.push_back(TouchesOf(cx, cy, far, c.inTurn ? centres : AsSections(centres)));
    std::mt19937 rng(121 + static_cast<unsigned>(feature.size()) + (c.inTurn ? 7 : 0));
    while (layouts.size() < 100)
        layouts.push_back(CarelessSix(cx, cy, far, zLow, zHigh, c.inTurn, rng));
    int refused = 0;
    for (size_t layout = 0; layout < layouts.size(); ++layout) {
        const std::string name =
            feature + (c.inTurn ? " in turn" : " as taken") + ", layout " + std::to_string(layout);
        const size_t before = ui.shown.size();
        ProbeFromMenu(cone ? "mPRG181" : "mPRG171", layouts[layout]);
        if (ui.shown.size() > before) {
            ++refused;
            continue;
        }
        const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, cone ? "CO" : "CY") << name;
        if (cone) {
            const double deg = r.V8 * 180 / std::numbers::pi;
            EXPECT_NEAR(std::min(deg, 360 - deg), coneTruth->apexAngleDeg, 1) << name;
            EXPECT_GE(std::fabs(r.V6), std::cos(std::numbers::pi / 180)) << name;
        } else {
            EXPECT_NEAR(r.V7, bore->diameter, 4e-3) << name;
            EXPECT_GE(std::fabs(r.V6), std::cos(0.05 * std::numbers::pi / 180)) << name;
        }
    }
    std::printf("[careless six] %s %s: %d of %zu refused\n", c.feature,
                c.inTurn ? "in turn" : "as taken", refused, layouts.size());
}

INSTANTIATE_TEST_SUITE_P(Features, CarelessSixTouches,
                         ::testing::Values(CarelessCase{"bore1", true}, CarelessCase{"bore2", true},
                                           CarelessCase{"cone1", true},
                                           CarelessCase{"cone1", false}),
                         [](const auto& info) {
                             return std::string(info.param.feature) +
                                    (info.param.inTurn ? "InTurn" : "AsTaken");
                         });
