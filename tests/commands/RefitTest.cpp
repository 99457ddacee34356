// Refit of the last automatic measurement as the kind the operator picks.
#include "CycleFixture.h"

#include "commands/CircleGroup.h"
#include "commands/Refit.h"

#include <cmath>

using namespace cycletest;

namespace {

struct AutoRecogHost : RecordingHost {
    measuring::CommandCycle* cycle = nullptr;
    commands::AutoRecogState saved;
    std::vector<int32_t> reportedAs;
    void AutoRecognize() override { commands::AutoRecognize(*cycle, saved); }
    void ReportMeasuResult(int16_t mode) override {
        RecordingHost::ReportMeasuResult(mode);
        reportedAs.push_back(cycle->Get_MeasuNo());
    }
};

struct Refit : CycleFixture {
    AutoRecogHost autoHost;
    Refit() {
        autoHost.cycle = &cycle;
        CycleReach::SetHost(cycle, autoHost);
    }
    ~Refit() override { CycleReach::SetHost(cycle, host); }
    // An automatic measurement of points on a circle of radius 10 about
    // (50, 40) at the given angles (degrees), ended by the calculate button.
    void Measure(std::initializer_list<double> angles) {
        Start("998");
        int i = 0;
        for (double a : angles) {
            auto& p = ks.PointBuf[static_cast<size_t>(++i)];
            p.V1 = static_cast<float>(50 + 10 * std::cos(a * 3.14159265358979 / 180));
            p.V2 = static_cast<float>(40 + 10 * std::sin(a * 3.14159265358979 / 180));
            p.V3 = 0;
        }
        cycle.Model().pnlPointCount = ks.MeasuPtCount - i; // i points taken
        cycle.cmd3dCal_Click();
    }
};

} // namespace

TEST_F(Refit, CircleRefittedAsALineUnderTheSameMeasureNumber) {
    cycle.Set_MeasuNo(7);
    Measure({0, 90, 180, 270});
    ASSERT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_NEAR(ks.ElemStack[1].V7, 20, 1e-3);
    ASSERT_EQ(autoHost.reportedAs.size(), 1u);
    const int32_t autoNo = autoHost.reportedAs[0];
    cycle.Set_MeasuNo(autoNo + 1); // the next measurement's number is shown
    ks.WcsOrgX = 3;                // a later change of the work system

    ASSERT_TRUE(commands::RefitAutoElement(cycle, autoHost.saved, "Line"));
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "LI");
    EXPECT_EQ(ks.ElemStack[2].Type, "CI");
    // From the first point (60, 40) toward the last (50, 30), through the centroid.
    EXPECT_NEAR(r.V4 * r.V4 + r.V5 * r.V5, 1, 1e-5);
    EXPECT_EQ(autoHost.reportedAs, (std::vector<int32_t>{autoNo, autoNo}));
    EXPECT_EQ(autoHost.saved.AutoElemType, "LI");
    EXPECT_EQ(cycle.State().CurMeasuCode, "998");
    EXPECT_EQ(cycle.Get_MeasuNo(), autoNo + 1);
    EXPECT_EQ(ks.WcsOrgX, 0); // the system the recognition used

    // Another pick refits the same saved points again.
    ASSERT_TRUE(commands::RefitAutoElement(cycle, autoHost.saved, "Circle"));
    EXPECT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_NEAR(ks.ElemStack[1].V1, 50, 1e-3);
    EXPECT_NEAR(ks.ElemStack[1].V7, 20, 1e-3);
    ASSERT_TRUE(commands::RefitAutoElement(cycle, autoHost.saved, "Point"));
    EXPECT_EQ(ks.ElemStack[1].Type, "PT");
    EXPECT_NEAR(ks.ElemStack[1].V1, 50, 1e-4);
    EXPECT_NEAR(ks.ElemStack[1].V2, 40, 1e-4);
    EXPECT_EQ(autoHost.reportedAs.size(), 4u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Refit, PicksThatDoNothing) {
    Measure({0, 90});
    ASSERT_EQ(ks.ElemStack[1].Type, "LI");
    const auto before = ks.ElemStack;
    const size_t reports = autoHost.reportedAs.size();
    for (const char* kind : {"Circle", "Arc", "Ellipse", ""})
        EXPECT_FALSE(commands::RefitAutoElement(cycle, autoHost.saved, kind)) << kind;
    // Outside automatic mode no pick has an effect.
    Start("111");
    EXPECT_FALSE(commands::RefitAutoElement(cycle, autoHost.saved, "Point"));
    EXPECT_TRUE(ks.ElemStack == before);
    EXPECT_EQ(autoHost.reportedAs.size(), reports);
}
