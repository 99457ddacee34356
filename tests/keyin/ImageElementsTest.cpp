// The image tools' found figures stored as elements: their records, their
// ring slots and result blocks, the code reported under, and one teach step
// per tool run.
#include <gtest/gtest.h>

#include <cmath>

#include "CycleParts.h"
#include "kernel/ElemRecord.h"
#include "keyin/ImageElements.h"

namespace {

// Stands in for the program around the cycle and records what the stores ask of it. The cycle
// pointer must be set before the first report, since ReportMeasuResult follows it unchecked.
struct Host : measuring::MeasuringHost {
    measuring::CommandCycle* cycle = nullptr;
    std::vector<std::pair<int16_t, int32_t>> blocks; // ring slot, measure number
    std::vector<std::string> reportedAs;
    int stored = 0, taught = 0, panels = 0;
    void OpenResultBlock(int16_t ring, int32_t no, const std::string&) override {
        blocks.push_back({ring, no});
    }
    void AutoStoreElem() override { ++stored; }
    void ReportMeasuResult(int16_t) override {
        // Taken at the moment of the report, because the code a figure is reported under differs
        // from the one that is armed before and after.
        reportedAs.push_back(cycle->State().CurMeasuCode);
        cycle->Set_MeasuNo(cycle->Get_MeasuNo() + 1); // the report numbers it
    }
    void RecordLearnStep() override { ++taught; }
    void ShowMeasuPanel() override { ++panels; }
};

// SetUp closes the loop between host and cycle, so that a report can read the cycle's code and
// advance its number.
struct ImageElements : ::testing::Test, CycleParts<Host> {
    void SetUp() override { host.cycle = &cycle; }
};

TEST_F(ImageElements, AToolRunOfTwoLinesTwoArcsAndThePointStacksThemNewestFirst) {
    shellState.FixedPointCount = false;
    // With a free point count the tool arms with 500 points, against 1 when the count is fixed.
    // Called with 1 here it shows no panel; the line tool below, called with 0, shows one.
    keyin::StartImgArcMeasu(cycle, 1);
    EXPECT_EQ(cycle.State().CurMeasuCode, "127");
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(cycle.State().Panel.Panel3D1, "1");
    EXPECT_EQ(host.panels, 0);
    // Starts just below the end of the ring, so that the five stores run across the wrap from slot
    // 500 to slot 1.
    cycle.Set_MeasuNo(499);
    // The third and fourth figures become V4 and V5. The last two cross over: the fifth, 0.25,
    // lands in V8 and the sixth, 12, in V7.
    keyin::StoreImgLine(cycle, {1, 2, 0.6f, 0.8f, 0.25f, 12});
    keyin::StoreImgLine(cycle, {3, 4, 1, 0, 0, 5});
    keyin::StoreImgArc(cycle, {5, 6, 2.5f, 1.0f, 2.0f, 0});
    keyin::StoreImgArc(cycle, {7, 8, 1, 3, 0, 0});
    // StoreImgPoint is given no figure; it takes its position, Z included, from the first buffer
    // point.
    ks.PointBuf[1].V1 = 9, ks.PointBuf[1].V2 = 10, ks.PointBuf[1].V3 = -4;
    keyin::StoreImgPoint(cycle);

    const char* types[] = {"PT", "AR", "AR", "LI", "LI"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ks.ElemStack[static_cast<size_t>(i + 1)].Type, types[i]) << i;
    // Each store pushes the older records down, so the first line stored has ended up at record 5.
    const kernel::ElemRecord& line = ks.ElemStack[5];
    EXPECT_EQ(line.V3, 0);
    EXPECT_FLOAT_EQ(line.V4, 0.6f);
    EXPECT_FLOAT_EQ(line.V5, 0.8f);
    EXPECT_EQ(line.V6, 0);
    EXPECT_FLOAT_EQ(line.V7, 12);
    EXPECT_FLOAT_EQ(line.V8, 0.25f);
    const kernel::ElemRecord& arc = ks.ElemStack[3];
    EXPECT_FLOAT_EQ(arc.V10, 5);  // twice the radius
    EXPECT_FLOAT_EQ(arc.V11, -1); // end before start: negative
    EXPECT_FLOAT_EQ(arc.V7, std::cos(2.0f));
    EXPECT_FLOAT_EQ(arc.V8, std::sin(2.0f));
    EXPECT_EQ(arc.V6, 1);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V3, -4); // the point keeps its Z
    // Ring slots 499, 500, 1, 2, 3; each its own block and measurement.
    const int16_t rings[] = {499, 500, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        // Turns store order into stack order: i = 0, the first store, is record 5, and i = 4, the
        // last, is record 1.
        EXPECT_EQ(ks.ElemStack[static_cast<size_t>(5 - i)].RingNo, rings[i]);
        EXPECT_EQ(host.blocks[static_cast<size_t>(i)].first, rings[i]);
    }
    // Lines go out as 126, arcs as 127 and the point as 128, although the arc tool stays armed
    // throughout.
    EXPECT_EQ(host.reportedAs, (std::vector<std::string>{"126", "126", "127", "127", "128"}));
    EXPECT_EQ(host.stored, 5);
    // Five elements were stored, yet the run counts as a single teach step.
    EXPECT_EQ(host.taught, 1);
    EXPECT_EQ(cycle.State().CurMeasuCode, "127"); // still armed
}

TEST_F(ImageElements, TheLineToolArmsWithItsItemsAndAFixedCount) {
    shellState.FixedPointCount = true;
    using namespace kernel::item;
    // Both items start switched on, so the checks below can tell an item that arming clears (C)
    // from one it leaves alone (H).
    cycle.State().ItemEnabled[H] = true;
    cycle.State().ItemEnabled[C] = true;
    keyin::StartImgLineMeasu(cycle, 0);
    EXPECT_EQ(cycle.State().CurMeasuCode, "126");
    EXPECT_EQ(ks.MeasuPtCount, 1);
    EXPECT_EQ(ks.MinPointCount, 1);
    EXPECT_EQ(cycle.Model().Panel3D12.message, 1060);
    EXPECT_TRUE(cycle.State().ItemEnabled[NN]);
    EXPECT_FALSE(cycle.State().ItemEnabled[C]);
    EXPECT_TRUE(cycle.State().ItemEnabled[H]); // left as it was
    EXPECT_EQ(host.panels, 1);
}

} // namespace
