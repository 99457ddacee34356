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
// touches of it in turn give the part or a refusal.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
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
    const kernel::ElemRecord first = application->Kernel().ElemStack[1];
    ASSERT_EQ(first.Type, "CY");
    EXPECT_NEAR(first.V7, boss->diameter, 3e-3);

    // Two further touches on the boss: every touch is fitted.
    auto eight = six;
    eight.push_back(TouchesAround(boss->cx, boss->cy, 15, 5.5, {75})[0]);
    eight.push_back(TouchesAround(boss->cx, boss->cy, 15, 1.5, {200})[0]);
    ProbeFromMenu("mPRG171", eight, {}, {}, [&] { TypeCount(2); }); // "8"
    EXPECT_EQ(application->Kernel().MeasuPtCount, 8);
    const kernel::ElemRecord& second = application->Kernel().ElemStack[1];
    ASSERT_EQ(second.Type, "CY");
    EXPECT_EQ(application->Kernel().ElemStack[2].Type, "CY");
    EXPECT_NEAR(second.V7, boss->diameter, 3e-3);
    EXPECT_LT(second.V8, 1e-3); // the form of eight touches of a true boss
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;

    // A touch in a bore far off: the points follow no one cylinder.
    eight.back() = TouchesAround(bore->cx, bore->cy, 0, -5, {200})[0];
    ProbeFromMenu("mPRG171", eight, {}, {}, [&] { TypeCount(2); });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(372), 0), 0u) << ui.shown[0].text;
    EXPECT_EQ(application->Kernel().ElemStack[2].Type, "CY"); // nothing pushed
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
        for (const bool inTurn : {false, true})
            for (int layout = 0; layout < 20; ++layout) {
                const std::string name = f.cyl->name + (inTurn ? " in turn" : " by sections") +
                                         ", layout " + std::to_string(layout);
                const size_t before = ui.shown.size();
                ProbeFromMenu("mPRG171",
                              HandSections(f.cyl->cx, f.cyl->cy, f.far, f.z1, f.z2, inTurn, rng));
                for (size_t k = before; k < ui.shown.size(); ++k)
                    ADD_FAILURE() << name << ": box " << ui.shown[k].text;
                if (ui.shown.size() > before) continue;
                const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
                ASSERT_EQ(r.Type, "CY") << name;
                EXPECT_NEAR(r.V7, f.cyl->diameter, 1e-3) << name;
                // The axis stands upright, through the feature's centre.
                EXPECT_NEAR(std::fabs(r.V6), 1, 1e-6) << name;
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
            const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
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
        const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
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
        ASSERT_EQ(application->Kernel().ElemStack[1].Type, "CY");
        ProbeFromMenu("mPRG171", HandSections(bore2->cx, bore2->cy, 0, -4, -16, true, rng));
        ASSERT_EQ(application->Kernel().ElemStack[1].Type, "CY");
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
            const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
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
    const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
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
                const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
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
                const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
                ASSERT_EQ(r.Type, "CO") << name;
                const double z6 = six[5].first.z;
                const double truth =
                    cone->bottomDiameter - 2 * (z6 - cone->zBottom) * std::tan(half);
                EXPECT_NEAR(r.V7, truth, 2e-3) << name;
            }
}
