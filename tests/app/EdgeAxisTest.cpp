// The program's edge command keeps the compensation axis it chose, and the
// report's end-face items read that choice.
#include <gtest/gtest.h>

#include <QComboBox>

#include "AppReach.h"
#include "ImageWindowReach.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "shell/messages/Messages.h"

namespace {

struct EdgeInProgram : ProgramFixture {};

} // namespace

TEST_F(EdgeInProgram, EdgeAxisFollowsTheApproachAndReachesTheReport) {
    AppReach::Cycle(*application).State().ProbeDia = 2;
    auto axis = AppReach::Reports(*application).EndFaceAxis();
    EXPECT_TRUE(axis.Option3D1 && !axis.Option3D2 && !axis.Option3D3);
    // The operator backs the probe off and takes the position in the wait window.
    const auto operatorHand = AnswerWaitWindowAtBackOff();
    ASSERT_TRUE(AppReach::StartCommand(*application, "112", 1));
    Touch({120, 100, 6}, {0, 0, -1}); // the plate's top face, Z = 0
    const auto& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "PT");
    EXPECT_NEAR(r.V3, 0 - zero.z, 2e-3);
    axis = AppReach::Reports(*application).EndFaceAxis();
    EXPECT_TRUE(axis.Option3D3 && !axis.Option3D1 && !axis.Option3D2);
    Touch({100, 35, -10}, {0, 1, 0}); // the front face, Y = 40
    EXPECT_NEAR(AppReach::Kernel(*application).ElemStack[1].V2, 40 - zero.y, 2e-3);
    axis = AppReach::Reports(*application).EndFaceAxis();
    EXPECT_TRUE(axis.Option3D2 && !axis.Option3D1 && !axis.Option3D3);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

TEST_F(EdgeInProgram, QuitDuringAnOpenCountReturnsToIdle) {
    application->State().FixedPointCount = false;
    ASSERT_TRUE(AppReach::StartCommand(*application, "141", 1));
    auto& cycle = AppReach::Cycle(*application);
    cycle.Model().pnlNonLimitPointCount = 4;
    application->State().AutoToolKind = 1;
    if (ImageWindowOf(*application)) ImageWindowOf(*application)->SetMeasureMode(3);
    VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(cycle.Model().pnlPointCount, 0);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 0);
    EXPECT_EQ(cycle.Panel3D12Text(), "");
    EXPECT_EQ(application->State().AutoToolKind, 0);
    if (ImageWindowOf(*application)) {
        EXPECT_EQ(ImageWindowReach::MeasureMode(*ImageWindowOf(*application)), 0);
    }
    // The next probe touch is no point.
    const auto before = AppReach::Kernel(*application).ElemStack;
    Touch({120, 100, 6}, {0, 0, -1});
    EXPECT_TRUE(AppReach::Kernel(*application).ElemStack == before);
    EXPECT_EQ(cycle.Model().pnlPointCount, 0);
}

TEST_F(EdgeInProgram, PickingAnotherKindRefitsTheAutomaticMeasurement) {
    application->State().FixedPointCount = false;
    ASSERT_TRUE(AppReach::StartCommand(*application, "998", 1));
    auto& cycle = AppReach::Cycle(*application);
    ASSERT_TRUE(cycle.IsAutoCommand());
    for (double x : {80.0, 120.0, 160.0, 200.0})
        Touch({x, 100, 6}, {0, 0, -1}); // along the plate's top face
    // Backed off beside the line of the touches: straight above the last
    // one the probe would tell the line no side.
    Machine().SetPosition({200, 95, 6});
    VemmButton(MeasuringWindowOf(*application), "cmd3dCal")->click();
    const auto& stack = AppReach::Kernel(*application).ElemStack;
    ASSERT_EQ(stack[1].Type, "LI");
    const int32_t next = cycle.Get_MeasuNo();
    const int16_t ring = stack[1].RingNo;
    auto* combo = MeasuringWindowOf(*application)->findChild<QComboBox*>("cboEleType");
    const int point = combo->findText("Point");
    ASSERT_GE(point, 0);
    emit combo->activated(point);
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_EQ(stack[2].Type, "LI");
    EXPECT_EQ(stack[1].RingNo, ring);             // the same measure number
    EXPECT_NEAR(stack[1].V1, 140 - zero.x, 2e-3); // the mean of the three touches
    EXPECT_EQ(cycle.State().CurMeasuCode, "998");
    EXPECT_EQ(cycle.Get_MeasuNo(), next);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}
