// The frame of the report: heading, record, measure number, recalled
// elements, outputs, tolerance and replay modes, inch display, errors.
#include "ReportFixture.h"

namespace reporttest {
namespace {

namespace item = kernel::item;

// Both reports read the same stack slot, so the second one finding -12.5 shows that SetABS changes
// the output only and is not written back to the element. The texts are spelled out because a
// negative number has other blanks around it than a positive one.
TEST_F(ReportTest, PlainXLineFollowsSetAbs) {
    Push("PT", {-12.5f, 3, 0});
    Tick({item::X});
    host.settings.SetABS = true;
    EXPECT_EQ(Report(), M(580) + "    12.5000   \r\n");
    EXPECT_FLOAT_EQ(Values().RptValX, 12.5f);
    host.settings.SetABS = false;
    EXPECT_EQ(Report(), M(580) + "  -12.5000 \r\n");
    EXPECT_FLOAT_EQ(Values().RptValX, -12.5f);
}

TEST_F(ReportTest, RecordHeadingRingAndNumber) {
    host.measuNo = 500;
    Push("CI", {1, 2, 0, 0, 0, 1, 10});
    Report();
    const report::ResultRecordFields& rec = doc.Record(1);
    // The words after the number come from the host's caption, not from the element type; other
    // tests here push a point or a line and still get "Circle".
    EXPECT_EQ(rec.Name, "No. 500    Circle");
    EXPECT_EQ(rec.Owner, 500);
    EXPECT_EQ(rec.Kind, 4);
    EXPECT_EQ(rec.DetailKind, 1);
    EXPECT_TRUE(host.devCurve);
    EXPECT_EQ(host.measuNo, 501);
    EXPECT_EQ(st.MeasuRingNo, 1); // the next measurement's slot
    ASSERT_EQ(doc.Nodes, std::vector<int16_t>{1});
    ASSERT_EQ(doc.Lines.size(), 1u);
    EXPECT_EQ(doc.Lines[0].Text, "###");
    EXPECT_EQ(doc.Lines[0].Flag, 1);
    EXPECT_EQ(host.excel.size(), 1u);
    EXPECT_EQ(host.plots, 1);
}

TEST_F(ReportTest, AutoAndRecalledCaptions) {
    // With the caption "AUTO" the name carries the type code of the element in brackets, and the
    // readable type goes to the host separately.
    host.caption = "AUTO";
    host.measuNo = 7;
    Push("CI", {0, 0, 0, 0, 0, 1, 4});
    Report();
    EXPECT_EQ(host.eleType, "Circle");
    EXPECT_EQ(doc.Record(1).Name, "No. 7    AUTO(CI)");

    // Code 291 replaces the caption itself by message 1222, so the "AUTO" left from the first
    // report does not show up again.
    host.code = "291";
    Push("CY", {0, 0, 0, 0, 0, 1, 4, 0, 10});
    Report();
    EXPECT_EQ(host.caption, M(1222));
    EXPECT_EQ(doc.Record(1).Name, "No. 8    " + M(1222));
}

// The recall list is read from index 1. Its lines carry Flag 0 and stand before the "###" line,
// and the count goes back to 0 so that the next report does not repeat them.
TEST_F(ReportTest, RecalledElementsComeFirstOnce) {
    Push("PT", {1, 1, 1});
    ks.RecallCount = 2;
    ks.RecallNoList[1] = 3;
    ks.RecallNoList[2] = 12;
    Tick({item::X});
    Report();
    ASSERT_EQ(doc.Lines.size(), 3u);
    EXPECT_EQ(doc.Lines[0].Text, "RECALL  3");
    EXPECT_EQ(doc.Lines[1].Text, "RECALL  12");
    EXPECT_EQ(doc.Lines[0].Flag, 0);
    EXPECT_EQ(doc.Lines[2].Text, "###");
    EXPECT_EQ(ks.RecallCount, 0);
}

TEST_F(ReportTest, ImageLineAndArcToolsStopAfterTheRecord) {
    for (const auto& [code, suffix, kind] :
         {std::tuple{"126", " Line", 2}, std::tuple{"127", " Arc", 10}}) {
        host.code = code;
        // Printing is on so that the empty printer list proves the early stop and not just a
        // switched-off printer. The lists are cleared because both passes share one host.
        host.printingOn = true;
        host.printed.clear();
        host.excel.clear();
        doc.Lines.clear();
        // Taken before the report, since the number goes up even though these tools stop early,
        // and the second pass starts from the raised one.
        const int32_t no = host.measuNo;
        Push("LI", {0, 0, 0, 1, 0, 0, 5});
        Tick({item::X});
        Report();
        const auto& rec = doc.Record(1);
        EXPECT_EQ(rec.Name, "No. " + std::to_string(no) + "    Circle" + suffix);
        EXPECT_EQ(rec.Kind, kind);
        EXPECT_EQ(host.measuNo, no + 1);
        EXPECT_TRUE(doc.Lines.empty());
        EXPECT_TRUE(host.printed.empty());
        EXPECT_TRUE(host.excel.empty());
    }
}

TEST_F(ReportTest, PrinterGetsTheTextOnlyWhenPrintingIsOn) {
    Push("PT", {2, 0, 0});
    Tick({item::X});
    Report();
    EXPECT_TRUE(host.printed.empty());
    host.printingOn = true;
    const std::string text = Report();
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0], text);
    Untick();
    Report(); // no item: an empty printed block, an empty detail, still "###"
    EXPECT_EQ(host.printed.back(), "");
    EXPECT_EQ(doc.Lines.back().Text, "###");
}

// The dialog gets -3.2 although SetABS is on; 3.2 against a nominal of -3.2 would be 6.4 off and
// fail the 0.01 tolerance. Only the kept value is absolute, and the dialog's result text takes the
// place of the number.
TEST_F(ReportTest, ToleranceModeJudgesSignedValue) {
    Push("PT", {-3.2f, 0, 0});
    Tick({item::X});
    host.tol = 1;
    host.settings.SetABS = true;
    host.nominals[M(489)] = {"-3.2", "0.01", "-0.01"};
    const std::string text = Report();
    ASSERT_EQ(host.tolShown.size(), 1u);
    EXPECT_EQ(host.tolCaptions[0], M(489));
    EXPECT_EQ(host.tolShown[0], "   -3.2000  ");
    EXPECT_EQ(text, M(580) + host.dlg.txtTolJudgeResult);
    EXPECT_NE(text.find("\tOK\r\n"), std::string::npos);
    EXPECT_EQ(doc.Record(1).DetailKind, 2);
    EXPECT_FLOAT_EQ(Values().RptValX, 3.2f);
}

TEST_F(ReportTest, ReplayWithToleranceLeavesJudgingToTheReplay) {
    Push("SP", {0, 0, 0, 20, 0.001f});
    Tick({item::X, item::D1, item::R});
    host.tol = 1;
    host.repeat = true;
    const std::string text = Report();
    EXPECT_TRUE(host.tolShown.empty());
    EXPECT_EQ(text, "");
    // Three items are ticked and one label stays pending: M(510), the radius label, from the last
    // of them.
    EXPECT_EQ(st.PendingTolLabel, M(510));
    EXPECT_TRUE(doc.Lines.empty()); // neither detail text nor "###"
    EXPECT_EQ(host.stepDone, 1);
}

TEST_F(ReportTest, ModeOneReusesNumberAndRecord) {
    Push("PT", {4, 0, 0});
    Tick({item::X});
    Report();
    const int32_t no = host.measuNo;
    const size_t lines = doc.Lines.size();
    host.printingOn = true;
    // Mode 1 reports the same element again: number, node and detail lines stay as they were,
    // while the printer and Excel get their output once more.
    report::ReportElemResult(cx, 1);
    EXPECT_EQ(host.measuNo, no);
    EXPECT_EQ(doc.Nodes.size(), 1u);
    EXPECT_EQ(doc.Lines.size(), lines);
    EXPECT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.excel.size(), 2u);
    EXPECT_EQ(doc.Record(1).Name, "No. 1    Circle");
}

// X is (50.8 - 25.4) / 25.4 = 1, Y and the diameter are 25.4 / 25.4 = 1. Afterwards the element
// and the origin must equal their millimetre values exactly, or each further report would shift
// them.
TEST_F(ReportTest, InchDisplayOnMotorisedStage) {
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    ks.WcsOrgX = 25.4f;
    Push("CI", {50.8f, 25.4f, 0, 0, 0, 1, 25.4f, 0.0254f});
    const kernel::ElemRecord before = ks.ElemStack[1];
    Tick({item::X, item::Y, item::D1});
    const std::string text = Report();
    EXPECT_EQ(text, M(580) + "     1.0000   \r\n" + M(581) + "     1.0000   \r\n" + M(458) +
                        "     1.0000   \r\n");
    EXPECT_EQ(ks.ElemStack[1], before);
    EXPECT_EQ(ks.WcsOrgX, 25.4f);
}

// The number cannot be raised past the int32 maximum, so the report ends before Excel. The inch
// conversion must be undone on this path too: V1 has to read 25.4 again, not 1.
TEST_F(ReportTest, MeasureNumberOverflowEndsTheReport) {
    host.measuNo = std::numeric_limits<int32_t>::max();
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    Push("PT", {25.4f, 0, 0});
    Tick({item::X});
    Report();
    ASSERT_EQ(host.reportErrors.size(), 1u);
    EXPECT_EQ(host.reportErrors[0], "Overflow");
    EXPECT_EQ(ks.ElemStack[1].V1, 25.4f);
    EXPECT_TRUE(host.excel.empty());
}

TEST_F(ReportTest, InclinedPlanePutsTheSavedSystemBack) {
    ks.WorkPlane = 4;
    ks.WcsOrgX = 99; // the inclined plane's system the finish ran in
    st.InclinedSaved.OrgX = 10;
    Push("PT", {15, 2, 0});
    Tick({item::X, item::I});
    Report();
    EXPECT_EQ(ks.WcsOrgX, 10);
    EXPECT_FLOAT_EQ(Values().RptValX, 5);
    EXPECT_EQ(Values().RptValI, report::kNoValue);
}

} // namespace
} // namespace reporttest
