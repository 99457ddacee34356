// The cylinder command in the running program with the shipped settings:
// two sections of three touches round the boss give its cylinder; with the
// count raised to eight on the output panel, the two further touches (one
// on the boss, one in a bore far off) leave that result as it was.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <vector>

#include "ProgramFixture.h"
#include "dialogs/frmVEMEASU.h"
#include "platform/basic/Pi.h"
#include "shell/MDIFormType.h"

namespace {
using platform::basic::kPi;

struct CylinderSections : ProgramFixture {
    void SetUp() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        ProgramFixture::SetUp();
    }
    // Horizontal touches from `far` out towards the vertical axis through
    // (cx, cy) at height z, or (far 0) from the axis outwards.
    static void Around(std::vector<std::pair<Vec3, Vec3>>& t, double cx, double cy, double far,
                       double z, std::initializer_list<double> degrees) {
        for (double deg : degrees) {
            const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
            if (far > 0)
                t.push_back({{cx + far * c, cy + far * s, z}, {-c, -s, 0}});
            else
                t.push_back({{cx, cy, z}, {c, s, 0}});
        }
    }
    // The count typed on the output panel the command opened, then OK.
    void TypeCount(int keyOfDigit) {
        QCoreApplication::processEvents(); // the panel's activation
        dialogs::frmVEMEASU* panel = application->MeasuPanel();
        ASSERT_TRUE(panel && panel->isVisible());
        QTest::mouseClick(panel->Command3D[12], Qt::LeftButton); // clear
        QTest::mouseClick(panel->Command3D[static_cast<size_t>(keyOfDigit)], Qt::LeftButton);
        QTest::mouseClick(panel->Command35, Qt::LeftButton); // OK
    }
};

} // namespace

TEST_F(CylinderSections, FurtherTouchesAfterTwoSectionsOfThreeLeaveTheCylinder) {
    const auto& part = Machine().Workpiece();
    const auto* boss = part.Boss("boss1");
    const auto* bore = part.Bore("bore1");
    std::vector<std::pair<Vec3, Vec3>> six;
    Around(six, boss->cx, boss->cy, 15, 8, {0, 120, 240});
    Around(six, boss->cx, boss->cy, 15, 3, {30, 150, 270});
    ProbeFromMenu("mPRG171", six);
    const kernel::ElemRecord first = application->Kernel().ElemStack[1];
    ASSERT_EQ(first.Type, "CY");
    EXPECT_NEAR(first.V7, boss->diameter, 3e-3);

    auto eight = six;
    Around(eight, boss->cx, boss->cy, 15, 5.5, {75});
    Around(eight, bore->cx, bore->cy, 0, -5, {200});
    ProbeFromMenu("mPRG171", eight, {}, {}, [&] { TypeCount(2); }); // "8"
    EXPECT_EQ(application->Kernel().MeasuPtCount, 8);
    const kernel::ElemRecord& second = application->Kernel().ElemStack[1];
    ASSERT_EQ(second.Type, "CY");
    EXPECT_EQ(application->Kernel().ElemStack[2].Type, "CY");
    for (int v = 1; v <= 12; ++v)
        EXPECT_EQ(second.V(v), first.V(v)) << "V" << v;
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
