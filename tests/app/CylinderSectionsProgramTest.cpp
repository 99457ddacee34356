// The cylinder command in the running program with the shipped settings:
// two sections of three touches round the boss give its cylinder; with the
// count raised to eight on the output panel, the two further touches (one
// on the boss, one in a bore far off) leave that result as it was. A bore
// probed as two sections of three touches (-X, +X, +Y) gives its diameter
// without a box.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CircleTouches.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "dialogs/frmVEMEASU.h"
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
    auto six = TouchesAround(boss->cx, boss->cy, 15, 8, {0, 120, 240});
    for (const auto& t : TouchesAround(boss->cx, boss->cy, 15, 3, {30, 150, 270}))
        six.push_back(t);
    ProbeFromMenu("mPRG171", six);
    const kernel::ElemRecord first = application->Kernel().ElemStack[1];
    ASSERT_EQ(first.Type, "CY");
    EXPECT_NEAR(first.V7, boss->diameter, 3e-3);

    auto eight = six;
    eight.push_back(TouchesAround(boss->cx, boss->cy, 15, 5.5, {75})[0]);
    eight.push_back(TouchesAround(bore->cx, bore->cy, 0, -5, {200})[0]);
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

TEST_F(CylinderSections, BoreOfTwoSectionsOfThreeShowsItsDiameterWithoutABox) {
    const auto* bore = Machine().Workpiece().Bore("bore1");
    auto six = TouchesAround(bore->cx, bore->cy, 0, -5, {180, 0, 90});
    for (const auto& t : TouchesAround(bore->cx, bore->cy, 0, -15, {180, 0, 90}))
        six.push_back(t);
    ProbeFromMenu("mPRG171", six);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    const kernel::ElemRecord& r = application->Kernel().ElemStack[1];
    ASSERT_EQ(r.Type, "CY");
    EXPECT_NEAR(r.V7, bore->diameter, 1e-4);
    const std::string log = VemmLog(application->MeasuringWindow())->toPlainText().toStdString();
    // The result log's diameter line: "D1 =" and the value.
    const size_t at = log.find("D1 =");
    ASSERT_NE(at, std::string::npos) << log;
    std::istringstream value(log.substr(at + 4));
    std::string shown;
    value >> shown;
    EXPECT_EQ(shown, "20.0000") << log;
}
