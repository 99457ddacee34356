#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SheetCell.h"
#include "platform/spreadsheet/Sheet.h"
#include "platform/spreadsheet/SheetLink.h"
#include "report/SpreadsheetOutput.h"

namespace {

namespace it = kernel::item;

// The link with a record of every poke's item and a switch to fail.
class RecordingLink : public platform::SheetLink {
public:
    using platform::SheetLink::SheetLink;
    void Poke(const std::string& topic, const std::string& item, const std::string& text) override {
        Items.push_back(item);
        platform::SheetLink::Poke(topic, item, text);
    }
    std::vector<std::string> Items;
};

struct Fixture : ::testing::Test {
    platform::Sheet sheet{"Sheet1"};
    RecordingLink link{sheet};
    kernel::MeasuPanelState ticks;
    report::SpreadsheetSettings set;
    report::SpreadsheetOutState st;
    report::ReportValues v;
    bool linkOn = true;
    int events = 0;

    void SetUp() override {
        link.Open();
        ticks.Check3D(it::X) = ticks.Check3D(it::Y) = ticks.Check3D(it::Z) = true;
        v.RptValX = 10.5f;
        v.RptValY = -2.25f;
        v.RptValZ = 3;
    }
    bool Send() {
        std::string error;
        bool ok = report::SendResultToExcel(
            v, ticks, set, linkOn, st, &link, [this] { ++events; }, &error);
        lastError = error;
        return ok;
    }
    std::string lastError;
};

using SpreadsheetOutput = Fixture;

TEST_F(SpreadsheetOutput, RowModeFillsOneRowPerReportFromTheStartCell) {
    link.Activate(5, 3); // C5
    ASSERT_TRUE(Send());
    EXPECT_EQ(link.Items, (std::vector<std::string>{"R5C3", "R5C4", "R5C5"}));
    EXPECT_EQ(CellText(sheet, 5, 3), "10.5");
    EXPECT_EQ(CellText(sheet, 5, 4), "-2.25");
    EXPECT_EQ(CellText(sheet, 5, 5), "3");
    EXPECT_EQ(sheet.ActiveRow(), 6);
    EXPECT_EQ(sheet.ActiveCol(), 3);
    EXPECT_EQ(events, 3);
    EXPECT_EQ(st.txtLinkToExcel, "3"); // the last poked value stays in the box
    // Two more reports follow in rows 6 and 7.
    v.RptValX = 11;
    ASSERT_TRUE(Send());
    v.RptValX = 12;
    ASSERT_TRUE(Send());
    EXPECT_EQ(CellText(sheet, 6, 3), "11");
    EXPECT_EQ(CellText(sheet, 7, 3), "12");
    EXPECT_EQ(CellText(sheet, 7, 5), "3");
    EXPECT_EQ(sheet.Cells().size(), 9u);
}

TEST_F(SpreadsheetOutput, ColumnModeAndGermanCellItems) {
    set.ExcelByRow = 0;
    link.Activate(5, 3);
    ASSERT_TRUE(Send());
    EXPECT_EQ(link.Items, (std::vector<std::string>{"R5C3", "R6C3", "R7C3"}));
    EXPECT_EQ(sheet.ActiveRow(), 5);
    EXPECT_EQ(sheet.ActiveCol(), 4);

    link.Items.clear();
    set.ExcelMode = 2;
    set.ExcelByRow = -1;
    link.Activate(5, 3);
    ASSERT_TRUE(Send()); // the direction changed: a new start at C5
    EXPECT_EQ(link.Items, (std::vector<std::string>{"Z5S3", "Z5S4", "Z5S5"}));
}

TEST_F(SpreadsheetOutput, ActiveCellBackOnTheLastStartContinuesBelowInsteadOfOverwriting) {
    link.Activate(5, 3);
    ASSERT_TRUE(Send());
    link.Activate(5, 3); // the operator moves back onto the previous start
    link.Items.clear();
    ASSERT_TRUE(Send());
    EXPECT_EQ(link.Items, (std::vector<std::string>{"R6C3", "R6C4", "R6C5"}));
    // In column mode the same continues one column to the right.
    set.ExcelByRow = 0;
    link.Activate(2, 2);
    ASSERT_TRUE(Send());
    link.Activate(2, 2);
    link.Items.clear();
    ASSERT_TRUE(Send());
    EXPECT_EQ(link.Items, (std::vector<std::string>{"R2C3", "R3C3", "R4C3"}));
}

TEST_F(SpreadsheetOutput, NoValueMarksKeepTheirPlaceInTheLineButGetNoCell) {
    ticks.Check3D(it::Y) = ticks.Check3D(it::Z) = false;
    ticks.Check3D(it::I) = ticks.Check3D(it::J) = ticks.Check3D(it::K) = true;
    v.RptValI = report::kNoValue;
    v.RptValJ = 0.5f;
    v.RptValK = 0.25f;
    link.Activate(1, 1);
    ASSERT_TRUE(Send());
    EXPECT_EQ(link.Items, (std::vector<std::string>{"R1C1", "R1C2", "R1C3"}));
    EXPECT_EQ(CellText(sheet, 1, 2), "0.5");
    const std::string line = report::ResultLine(v, ticks, set);
    EXPECT_NE(line.find("9999"), std::string::npos);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4);
}

// B of a line, D1 of a plane, D2 of a circle, R of a point, F of a curve:
// the element has no such value and its cell stays empty; the items after it
// keep their columns, and the next report starts the next row where this one
// started.
TEST_F(SpreadsheetOutput, AValueTheElementLacksLeavesItsCellEmpty) {
    struct Case {
        const char* name;
        int box;
        float report::ReportValues::*member;
    } cases[] = {
        {"B", it::B, &report::ReportValues::RptValB},
        {"D1", it::D1, &report::ReportValues::RptValD1},
        {"D2", it::D2, &report::ReportValues::RptValD2},
        {"R", it::R, &report::ReportValues::RptValR},
        {"F", it::F, &report::ReportValues::RptValF},
    };
    for (const Case& c : cases) {
        platform::Sheet fresh{"Sheet1"};
        RecordingLink rec{fresh};
        rec.Open();
        kernel::MeasuPanelState t;
        t.Check3D(it::X) = t.Check3D(c.box) = t.Check3D(it::LC) = true;
        report::ReportValues vals;
        vals.RptValX = 1.5f;
        vals.*c.member = report::kNoValue;
        vals.RptValLC = 2.5f;
        report::SpreadsheetOutState out;
        bool on = true;
        rec.Activate(3, 2);
        for (int row = 3; row <= 4; ++row) {
            ASSERT_TRUE(report::SendResultToExcel(vals, t, set, on, out, &rec, {})) << c.name;
            EXPECT_EQ(CellText(fresh, row, 2), "1.5") << c.name;
            EXPECT_EQ(CellText(fresh, row, 3), "") << c.name;
            EXPECT_EQ(CellText(fresh, row, 4), "2.5") << c.name;
        }
        EXPECT_EQ(rec.Items, (std::vector<std::string>{"R3C2", "R3C4", "R4C2", "R4C4"})) << c.name;
        // The result line keeps the mark in its place.
        EXPECT_NE(report::ResultLine(vals, t, set).find("9999"), std::string::npos) << c.name;
    }
}

TEST_F(SpreadsheetOutput, PositionCheckFillsSevenCellsEndingWithTheJudgement) {
    ticks.Check3D(it::X) = ticks.Check3D(it::Y) = ticks.Check3D(it::Z) = false;
    ticks.Check3D(it::H) = true;
    v.RptValHMeasI = 1;
    v.RptValHNomI = 2;
    v.RptValHMeasJ = 3;
    v.RptValHNomJ = 4;
    v.RptValHDev = 5;
    v.RptValHTol = 6;
    v.RptValHJudge = "NG";
    ticks.Check3D(it::X) = true; // the line is not empty with X
    link.Activate(1, 1);
    ASSERT_TRUE(Send());
    ASSERT_EQ(link.Items.size(), 8u);
    EXPECT_EQ(CellText(sheet, 1, 2), "1");
    EXPECT_EQ(CellText(sheet, 1, 7), "6");
    EXPECT_EQ(CellText(sheet, 1, 8), "NG");
}

TEST_F(SpreadsheetOutput, NothingTickedWritesNoCellAndLeavesTheActiveCell) {
    ticks = {};
    link.Activate(4, 4);
    ASSERT_TRUE(Send());
    EXPECT_EQ(st.txtLinkToExcel, "");
    EXPECT_TRUE(link.Items.empty());
    EXPECT_EQ(sheet.ActiveRow(), 4);
    EXPECT_EQ(sheet.ActiveCol(), 4);
}

TEST_F(SpreadsheetOutput, FailuresSwitchTheLinkOffAndKeepWrittenCells) {
    // A start cell beyond the 16-bit saved start.
    link.Activate(40000, 1);
    EXPECT_FALSE(Send());
    EXPECT_FALSE(linkOn);
    EXPECT_NE(lastError.find("overflow"), std::string::npos);
    EXPECT_TRUE(sheet.Cells().empty());
    // Off: only the result line is written from now on.
    link.Activate(1, 1);
    EXPECT_TRUE(Send());
    EXPECT_TRUE(sheet.Cells().empty());
    EXPECT_NE(st.txtLinkToExcel.find('\t'), std::string::npos);

    // The sheet closed between two reports.
    linkOn = true;
    ASSERT_TRUE(Send());
    link.Close();
    EXPECT_FALSE(Send());
    EXPECT_FALSE(linkOn);
    EXPECT_EQ(sheet.Cells().size(), 3u);
}

} // namespace
