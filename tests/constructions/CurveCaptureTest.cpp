// Curve capture on the command cycle: armed quietly, points taken one at a
// time go into the curve at once (point rows, the "CU" element, the 3-D
// record), the calculate button ends it, an undo button takes a point back.
#include <gtest/gtest.h>

#include "CycleParts.h"
#include "TempHome.h"
#include "commands/FinishTable.h"
#include "constructions/Constructions.h"
#include "constructions/CurveCapture.h"
#include "kernel/ElemRecord.h"
#include "kernel/ElementMemory.h"
#include "measuring/OpenCount.h"

namespace {

using constructions::CurvePoint;
using constructions::CurvePointRows;
using constructions::CurveShape;

struct Host : measuring::MeasuringHost, constructions::CurveCaptureHost {
    measuring::CommandCycle* cycle = nullptr;
    kernel::ElementMemory* memo = nullptr;
    CurveShape curve;
    int16_t type = 1;
    int taught = 0, stored = 0, reported = 0, begun = 0, movedLast = 0;
    std::vector<CurveShape> shown;
    std::optional<std::array<float, 12>> endValues;

    void RecordLearnStep() override { ++taught; }
    void AutoStoreElem() override { ++stored; }
    void ReportMeasuResult(int16_t) override { ++reported; }
    bool CalCurveMeasu(const std::string& what) override {
        return constructions::CalCurveMeasu(*cycle, curve, *this, what);
    }
    void TakeBackCurvePoint() override { constructions::TakeBackCurvePoint(*cycle, *this); }

    kernel::ElementMemory* Memory() override { return memo; }
    int16_t CurveInterpolation() override { return type; }
    void BeginCurveRecord(int16_t) override { ++begun; }
    void ShowCurveRecord(const CurveShape& s, const std::array<float, 12>* values) override {
        shown.push_back(s);
        if (values) endValues = *values;
    }
    void CurvePointTakenBack(int16_t) override { ++movedLast; }
};

struct CurveCapture : ::testing::Test, CycleParts<Host> {
    TempHome home;
    kernel::ElementMemory memo{home.file("Elemmemo.db")};
    commands::CommandFinishTable table;
    int16_t no = 0;

    void SetUp() override {
        constructions::RegisterConstructionFinishes(table);
        cycle.SetFinishTable(&table);
        host.cycle = &cycle;
        host.memo = &memo;
        no = measuring::CommandCycle::RingSlot(cycle.Get_MeasuNo());
        shellState.FixedPointCount = false; // as the toolbar's key arms it
        int16_t quiet = 1;
        constructions::StartCurveMeasu(cycle, quiet);
    }
    // One point taken at (x, y, z), counted down as the point input does.
    void Take(float x, float y, float z) {
        const int remaining = cycle.Model().pnlPointCount;
        auto& p = ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount - remaining + 1)];
        p.V1 = x, p.V2 = y, p.V3 = z;
        cycle.SetRemainingPoints(remaining - 1);
        cycle.SetPointCountLabel(remaining - 1);
    }
    std::vector<CurvePoint> Rows(int16_t n) { return CurvePointRows(memo.db()).Read(n); }
};

} // namespace

TEST_F(CurveCapture, EveryPointGrowsTheCurveAndTheCalculateButtonEndsIt) {
    ASSERT_EQ(cycle.State().CurMeasuCode, "124");
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(ks.MinPointCount, 4);
    EXPECT_TRUE(cycle.Model().pnlNonLimitPointCountVisible);
    ks.ElemStack[1].Type = "CI"; // the element before the curve

    const std::vector<CurvePoint> pts = {
        {10, 5, 1}, {12, 4, 2}, {14, 7, 0.5f}, {13, 9, 3}, {9, 8, 2}};
    Take(pts[0].X, pts[0].Y, pts[0].Z);
    // One point: the box is that point (Y mirrored), the label point too.
    const kernel::ElemRecord& cu = ks.ElemStack[1];
    EXPECT_EQ(cu.Type, "CU");
    EXPECT_EQ(ks.ElemStack[2].Type, "CI");
    EXPECT_EQ(cu.RingNo, no);
    EXPECT_FLOAT_EQ(cu.V1, 10);
    EXPECT_FLOAT_EQ(cu.V4, 10);
    EXPECT_FLOAT_EQ(cu.V2, -5);
    EXPECT_FLOAT_EQ(cu.V5, -5);
    EXPECT_FLOAT_EQ(cu.V3, 1);
    EXPECT_FLOAT_EQ(cu.V6, 1);
    EXPECT_FLOAT_EQ(cu.V7, 1);
    EXPECT_FLOAT_EQ(cu.V8, 1);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_FLOAT_EQ(host.shown[0].LabelX, 10);
    EXPECT_FLOAT_EQ(host.shown[0].LabelY, 5);
    EXPECT_EQ(host.begun, 1);

    for (size_t k = 1; k < pts.size(); ++k)
        Take(pts[k].X, pts[k].Y, pts[k].Z);
    // The curve so far: every point stored and drawn, the box over them all.
    EXPECT_EQ(ks.ElemStack[2].Type, "CI"); // pushed once, at the first point
    EXPECT_FLOAT_EQ(cu.V7, 5);
    EXPECT_FLOAT_EQ(cu.V1, 14);
    EXPECT_FLOAT_EQ(cu.V4, 9);
    EXPECT_FLOAT_EQ(cu.V2, -4);
    EXPECT_FLOAT_EQ(cu.V5, -9);
    EXPECT_FLOAT_EQ(cu.V3, 3);
    EXPECT_FLOAT_EQ(cu.V6, 0.5f);
    EXPECT_FLOAT_EQ(host.shown.back().LabelX, 11.5f);
    EXPECT_FLOAT_EQ(host.shown.back().LabelY, 6.5f);
    EXPECT_EQ(host.begun, 1);
    const std::vector<CurvePoint> rows = Rows(no);
    ASSERT_EQ(rows.size(), pts.size());
    for (size_t k = 0; k < pts.size(); ++k) {
        EXPECT_FLOAT_EQ(rows[k].X, pts[k].X);
        EXPECT_FLOAT_EQ(rows[k].Y, pts[k].Y);
        EXPECT_FLOAT_EQ(rows[k].Z, pts[k].Z);
    }
    EXPECT_EQ(host.taught, 5);
    EXPECT_EQ(host.stored, 5); // element memory follows every point
    EXPECT_EQ(host.reported, 0);
    EXPECT_FALSE(host.endValues);

    cycle.cmd3dCal_Click();
    EXPECT_EQ(host.taught, 6);
    EXPECT_EQ(host.stored, 6);
    EXPECT_EQ(host.reported, 1);
    ASSERT_TRUE(host.endValues);
    const std::array<float, 12> want = {14, -4, 3, 9, -9, 0.5f, 5, 1, 0, 0, 0, 0};
    EXPECT_EQ(*host.endValues, want);
    EXPECT_EQ(ks.ElemStack[1].Type, "CU");
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V7, 5);
    // Armed again for the next curve.
    EXPECT_EQ(cycle.State().CurMeasuCode, "124");
    EXPECT_EQ(ks.MeasuPtCount, 500);
}

TEST_F(CurveCapture, TooFewPointsCannotEndTheCurve) {
    for (int k = 0; k < 3; ++k)
        Take(static_cast<float>(k), 0, 0);
    cycle.cmd3dCal_Click();
    EXPECT_FALSE(host.endValues);
    EXPECT_EQ(host.reported, 0);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 3);
}

TEST_F(CurveCapture, ANewCurveOfTheSameNumberReplacesTheOldRowsOnly) {
    CurvePointRows old(memo.db());
    for (int k = 0; k < 7; ++k)
        old.Append(no, {99, 99, 99});
    const int16_t other = static_cast<int16_t>(no + 1);
    old.Append(other, {1, 2, 3});
    for (int k = 0; k < 4; ++k)
        Take(static_cast<float>(k), 1, 0);
    const std::vector<CurvePoint> rows = Rows(no);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[3].X, 3);
    EXPECT_EQ(Rows(other).size(), 1u);
}

TEST_F(CurveCapture, AnUndoTakesBackTheLastPointAndTheNextPointTakesItsPlace) {
    // The curve already stored in element memory under its number, and the
    // same number holding some other element: only a curve loses a point.
    struct Case {
        const char* symbol;
        float d7After;
    };
    for (const Case& c : {Case{"CU", 2}, Case{"PT", 3}}) {
        SCOPED_TRACE(c.symbol);
        int16_t quiet = 1;
        constructions::StartCurveMeasu(cycle, quiet);
        host.movedLast = 0;
        Take(1, 1, 0);
        Take(2, 2, 0);
        Take(3, 3, 0);
        kernel::ElemMemoRecord row{no, "", c.symbol, {}};
        row.D[6] = 3;
        ASSERT_TRUE(memo.Write(row));

        measuring::TakeBackLastPoint(cycle, true);
        EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 2);
        EXPECT_EQ(Rows(no).size(), 2u);
        EXPECT_EQ(host.movedLast, 1);
        EXPECT_FLOAT_EQ(memo.Read(no)->D[6], c.d7After);

        Take(7, 8, 0);
        const std::vector<CurvePoint> rows = Rows(no);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_FLOAT_EQ(rows[2].X, 7);
        ASSERT_EQ(host.curve.Points.size(), 3u);
        EXPECT_FLOAT_EQ(host.curve.Points[2].Y, 8);
        EXPECT_FLOAT_EQ(ks.ElemStack[1].V7, 3);
    }
}

TEST_F(CurveCapture, InchPointsAreStoredInMillimetres) {
    ks.Unit = "INCH";
    ks.LinearCard = "S";
    for (int k = 1; k <= 4; ++k)
        Take(static_cast<float>(k), 2, 0.5f);
    const std::vector<CurvePoint> rows = Rows(no);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[3].X, 101.6f);
    EXPECT_FLOAT_EQ(rows[3].Y, 50.8f);
    EXPECT_FLOAT_EQ(host.curve.MaxX, 101.6f);
    // The element stays in the working unit.
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V1, 4);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V4, 1);
}

TEST_F(CurveCapture, TheLastFreePlaceOfTheOpenCountEndsTheCurveWithAMessage) {
    host.memo = nullptr; // the rows are not looked at here
    for (int k = 1; k <= 499; ++k)
        Take(static_cast<float>(k) / 10, 0, 0);
    // Message 1544 in an OK box, then the curve closed with its 499 points.
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().text, cycle.Msg(1544));
    ASSERT_TRUE(host.endValues);
    EXPECT_FLOAT_EQ((*host.endValues)[6], 499);
    EXPECT_FLOAT_EQ((*host.endValues)[0], 49.9f);
    EXPECT_EQ(host.reported, 1);
    EXPECT_EQ(host.taught, 500);
}
