// The midpoint command on the command cycle: armed quietly, two elements
// recalled into the point buffer, the finish run by the dispatcher through
// the finish table, the step taught, the result stored and reported.
#include <gtest/gtest.h>

#include "CycleParts.h"
#include "commands/FinishTable.h"
#include "constructions/Constructions.h"
#include "kernel/ElemRecord.h"

namespace {

struct Host : measuring::MeasuringHost {
    int taught = 0, stored = 0, reported = 0, panels = 0;
    void RecordLearnStep() override { ++taught; }
    void AutoStoreElem() override { ++stored; }
    void ReportMeasuResult(int16_t) override { ++reported; }
    void ShowMeasuPanel() override { ++panels; }
};

struct MidPointCommand : ::testing::Test, CycleParts<Host> {
    commands::CommandFinishTable table;
    void SetUp() override {
        constructions::RegisterConstructionFinishes(table);
        cycle.SetFinishTable(&table);
    }
    // One recalled element into the next input, counted down as a recall does.
    void Recall(const kernel::ElemRecord& e) {
        const int remaining = cycle.Model().pnlPointCount;
        ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount - remaining + 1)] = e;
        cycle.SetRemainingPoints(remaining - 1);
        cycle.SetPointCountLabel(remaining - 1);
    }
    static kernel::ElemRecord Elem(const char* type, float x, float y, float z, float l = 0,
                                   float m = 0, float n = 0) {
        kernel::ElemRecord e;
        e.Type = type;
        e.V1 = x, e.V2 = y, e.V3 = z, e.V4 = l, e.V5 = m, e.V6 = n;
        return e;
    }
};

} // namespace

TEST_F(MidPointCommand, TwoRecalledElementsGiveTheirMidpointThenTheCommandWaitsAgain) {
    ASSERT_TRUE(constructions::StartByCode(cycle, "221", 1)); // quietly
    EXPECT_EQ(host.panels, 0);
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    EXPECT_EQ(ks.MeasuPtCount, 2);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);
    ks.ElemStack[1] = Elem("CI", 9, 9, 9);
    ks.ElemStack[1].V8 = 7; // the newest element's values do not reach the new point
    Recall(Elem("PT", 1, 2, 3));
    EXPECT_EQ(host.taught, 0);
    Recall(Elem("PT", 3, 6, 9));
    EXPECT_EQ(host.taught, 1);
    EXPECT_EQ(host.stored, 1);
    EXPECT_EQ(host.reported, 1);
    const kernel::ElemRecord& r = ks.ElemStack[1];
    EXPECT_EQ(r.Type, "PT");
    EXPECT_FLOAT_EQ(r.V1, 2);
    EXPECT_FLOAT_EQ(r.V2, 4);
    EXPECT_FLOAT_EQ(r.V3, 6);
    EXPECT_EQ(r.V8, 0);
    EXPECT_EQ(ks.ElemStack[2].Type, "CI");
    EXPECT_EQ(cycle.State().StepReady, -1);
    // Armed again for the next two elements.
    EXPECT_EQ(cycle.State().CurMeasuCode, "221");
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);

    // The same line twice: no point, nothing taught, stored or reported.
    Recall(Elem("LI", 0, 0, 0, 1, 0, 0));
    Recall(Elem("LI", 0, 0, 0, 1, 0, 0));
    EXPECT_EQ(host.taught, 1);
    EXPECT_EQ(host.stored, 1);
    EXPECT_EQ(host.reported, 1);
    EXPECT_EQ(ks.ElemStack[1].V1, 2);

    // Armed from a menu (flag 0) it shows the output-item panel.
    ASSERT_TRUE(constructions::StartByCode(cycle, "221", 0));
    EXPECT_EQ(host.panels, 1);
}

TEST_F(MidPointCommand, TheFinishStoresNothingForAnotherCommand) {
    cycle.State().CurMeasuCode = "210";
    ks.PointBuf[1] = Elem("PT", 1, 2, 3);
    ks.PointBuf[2] = Elem("PT", 3, 6, 9);
    int16_t flag = 5;
    constructions::CalMidPoint(cycle, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "");
    EXPECT_EQ(host.taught, 0);
}
