// Screen layouts of the result text with fixed font metrics: line counts per
// view type, the lines a page records, where it starts and stops, the grid
// and the tolerance table.
#include <gtest/gtest.h>

#include <algorithm>

#include "ResultDocReach.h"
#include "resultdoc/ResultLayout.h"

using namespace resultdoc;

namespace {

// Every font 10 pixels high (line step 12), every character `perChar` wide.
struct FixedMetrics : TextMetrics {
    int32_t perChar = 6;
    int32_t FontHeight(int16_t) const override { return 10; }
    int32_t TextWidth(int16_t, const std::string& text) const override {
        return static_cast<int32_t>(text.size()) * perChar;
    }
};

ResultRecord Block(const std::string& name, std::vector<std::string> lines, std::string detail = {},
                   int16_t kind = 1) {
    ResultRecord rec;
    rec.OwnerSlot = 1;
    rec.Name = name;
    rec.LineCount = static_cast<int16_t>(lines.size());
    rec.Lines.insert(rec.Lines.end(), lines.begin(), lines.end());
    rec.DetailText = std::move(detail);
    rec.DetailKind = kind;
    return rec;
}

// Appends a block as the next record number (the first one is 1).
void Append(ResultDocState& doc, ResultRecord rec) {
    if (doc.DocOrder.empty()) doc.ResultRecords.resize(1);
    rec.OwnerSlot =
        rec.OwnerSlot == 1 ? static_cast<int16_t>(doc.ResultRecords.size()) : rec.OwnerSlot;
    doc.ResultRecords.push_back(std::move(rec));
    EnterDocOrder(doc, static_cast<int16_t>(doc.ResultRecords.size() - 1));
    RecountResultLines(doc);
}

const std::string kFourItems = "X = 1.000\r\nY = 2.000\r\nZ = 3.000\r\nD = 4.000\r\n"; // P = 5
const std::string kThreeTolLines = "D = 24.003\t24.000\t0.010\t-0.010\t0.003\tOK\r\n"
                                   "X = 10.020\t10.000\t0.010\t-0.010\t0.020\tNG\r\n"
                                   "Y = 5.000\t5.000\t0.010\t-0.010\t0.000\tOK\r\n"; // P = 4

std::vector<const DrawOp*> TextsOf(const LayoutPage& page, int16_t color) {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.color == color) out.push_back(&op);
    return out;
}

} // namespace

TEST(ResultLines, CountsPerViewType) {
    struct Case {
        const char* name;
        ResultRecord rec;
        int32_t tolOff, simple, tolOn;
    };
    const std::vector<Case> cases{
        // title + 3 lines; "Simple Type" shows the title only
        {"three lines, no detail", Block("A", {"a", "b", "c"}), 4, 1, 4},
        // title + 2 lines + ceil(5 / 3) grid rows
        {"plain detail of four", Block("B", {"a", "b", "###"}, kFourItems), 5, 3, 5},
        // three pieces: one grid row; the table shows one row per line
        {"table of three", Block("C", {"a", "b", "###"}, kThreeTolLines, 2), 5, 3, 6},
        {"empty detail", Block("D", {"a", "###"}), 2, 1, 2},
        {"marker then a line", Block("E", {"###", "after"}, kFourItems), 4, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordLineCount(c.rec, ViewTolOff), c.tolOff) << c.name;
        EXPECT_EQ(RecordLineCount(c.rec, ViewSimple), c.simple) << c.name;
        EXPECT_EQ(RecordLineCount(c.rec, ViewTolOn), c.tolOn) << c.name;
    }
    ResultRecord removed = Block("R", {"a"});
    removed.OwnerSlot = 0;
    EXPECT_EQ(RecordLineCount(removed, ViewTolOff), 0);
}

TEST(ResultLines, PageLinesMatchTheCountsOfEveryView) {
    FixedMetrics metrics;
    ResultLayout layout(metrics);
    ResultDocState doc;
    Append(doc, Block("No. 1 POINT", {"X = 1"}));
    Append(doc, Block("No. 2 CIRCLE", {"CIRCLE", "###"}, kThreeTolLines, 2));
    ResultRecord text = Block("", {"WORK PLANE XY"});
    text.OwnerSlot = kTextOnlyOwner;
    Append(doc, text);
    ResultRecord removed = Block("No. 4 LINE", {"gone"});
    removed.OwnerSlot = 0;
    Append(doc, removed);
    Append(doc, Block("No. 5 PLANE", {"###"}, kFourItems));

    for (int16_t view = 1; view <= 3; ++view) {
        const LayoutPage page = layout.Lay(doc, view, 1, 1, 10000);
        EXPECT_EQ(page.LineCount(), doc.ResultLineTotals[static_cast<size_t>(view - 1)])
            << "view " << view;
        EXPECT_EQ(page.DrawnLineYs.front(), 0);
        EXPECT_TRUE(std::is_sorted(page.DrawnLineYs.begin(), page.DrawnLineYs.end()));
        EXPECT_EQ(std::count(page.lineRecords.begin(), page.lineRecords.end(), int16_t{4}), 0)
            << "view " << view;
        // Line positions run over the records in document order.
        EXPECT_EQ(doc.ResultLinePos[5][static_cast<size_t>(view)],
                  doc.ResultLineTotals[static_cast<size_t>(view - 1)]);
    }
    // Title lines of "Tolerance OFF" step one pixel less than those of "Tolerance ON".
    EXPECT_EQ(layout.Lay(doc, ViewTolOff, 1, 1, 10000).DrawnLineYs[1], 11);
    EXPECT_EQ(layout.Lay(doc, ViewTolOn, 1, 1, 10000).DrawnLineYs[1], 12);
}

TEST(ResultLines, PageStartsAtTheTopLineAndStopsBelowTheSurface) {
    FixedMetrics metrics;
    ResultLayout layout(metrics);
    ResultDocState doc;
    Append(doc, Block("No. 1", {"a", "b", "###", "c"}, kFourItems)); // 1 + 3 + 2 lines
    Append(doc, Block("No. 2", {"d"}));

    // View 1 line 5 of record 1 is the second grid row.
    LayoutPage page = layout.Lay(doc, ViewTolOff, 1, 5, 10000);
    EXPECT_EQ(page.LineCount(), 2 + 2);
    EXPECT_EQ(page.lineRecords[1], 1);
    EXPECT_EQ(page.lineRecords[3], 2);
    // A page beginning inside a grid closes the grid's top edge at y = -1.
    const bool topRule = std::any_of(page.ops.begin(), page.ops.end(), [](const DrawOp& op) {
        return op.kind == DrawOp::Kind::Line && op.y1 == -1 && op.y2 == -1;
    });
    EXPECT_TRUE(topRule);

    // A top record further down starts the page with its title.
    page = layout.Lay(doc, ViewTolOn, 2, 1, 10000);
    ASSERT_EQ(page.LineCount(), 2);
    EXPECT_EQ(TextsOf(page, 3).front()->text, "No. 2");

    // Surface 30 pixels high: lines end at 12, 24, 36; the one crossing is the last.
    page = layout.Lay(doc, ViewTolOn, 1, 1, 30);
    EXPECT_EQ(page.DrawnLineYs, (std::vector<int32_t>{0, 12, 24, 36}));
}

TEST(ResultLines, GridHoldsThreeItemsPerRow) {
    FixedMetrics metrics;
    ResultLayout layout(metrics);
    ResultDocState doc;
    std::string seven;
    for (int i = 1; i <= 7; ++i)
        seven += "I" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    Append(doc, Block("No. 1", {"###"}, seven)); // P = 8: three rows
    const LayoutPage page = layout.Lay(doc, ViewTolOff, 1, 1, 10000);
    ASSERT_EQ(page.LineCount(), 1 + 3);
    const ColumnGeometry& g = ResultDocReach::Geometry(layout);
    auto labelAt = [&](const std::string& label) -> const DrawOp* {
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Kind::Text && op.text == label) return &op;
        return nullptr;
    };
    const DrawOp* i5 = labelAt("I5  =");
    const DrawOp* i7 = labelAt("I7  =");
    ASSERT_TRUE(i5 && i7);
    EXPECT_EQ(i5->x1, g.TableLeft + g.CellWidth + 10); // row 2, middle cell
    EXPECT_EQ(i5->y1, page.DrawnLineYs[2]);
    EXPECT_EQ(i7->x1, g.TableLeft + 10); // row 3 holds item 7 alone, first cell
    EXPECT_EQ(i7->y1, page.DrawnLineYs[3]);
    // Values end 10 pixels inside their cell.
    const DrawOp* v7 = labelAt("7");
    ASSERT_TRUE(v7);
    EXPECT_EQ(v7->x1 + 6, g.TableLeft + g.CellWidth - 10);
    // Grid cells in the grid colour.
    EXPECT_EQ(i7->color, 5);
}

TEST(ResultLines, ToleranceOnShowsTheTableWithNgInItsColour) {
    FixedMetrics metrics;
    ResultLayout layout(metrics);
    ResultDocState doc;
    Append(doc, Block("No. 1 CIRCLE", {"CIRCLE", "###"}, kThreeTolLines, 2));

    const LayoutPage on = layout.Lay(doc, ViewTolOn, 1, 1, 10000);
    const auto ng = TextsOf(on, 6);
    ASSERT_EQ(ng.size(), 1u);
    EXPECT_EQ(ng[0]->text, "NG");
    EXPECT_EQ(ng[0]->y1, on.DrawnLineYs[3]); // title, text line, first row, then the NG row
    const ColumnGeometry& g = ResultDocReach::Geometry(layout);
    EXPECT_EQ(ng[0]->x1, g.TableLeft + g.TolTableWidth - g.TolColWidth[2] + 5);
    int ok = 0;
    for (const DrawOp* op : TextsOf(on, 5))
        ok += op->text == "OK";
    EXPECT_EQ(ok, 2);

    // "Tolerance OFF" shows the first columns as a grid, without judgements.
    const LayoutPage off = layout.Lay(doc, ViewTolOff, 1, 1, 10000);
    EXPECT_TRUE(TextsOf(off, 6).empty());
    EXPECT_EQ(off.LineCount(), 1 + 1 + 2);
}

TEST(ResultLines, CellsSplitAtEqualsOrLastBlank) {
    struct Case {
        const char* text;
        const char* label;
        const char* value;
    };
    const Case cases[]{
        {"X  =   12.345", "X", "12.345"},
        {"DIA 24.003", "DIA", "24.003"},
        {"DIA IN 24.003", "DIA IN", "24.003"},
        {"ABC", "", "ABC"},
    };
    for (const Case& c : cases) {
        const auto [label, value] = SplitLabelValue(c.text);
        EXPECT_EQ(label, c.label) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ResultLines, ColumnsWidenToTheWidestText) {
    FixedMetrics metrics;
    metrics.perChar = 1;
    ResultLayout layout(metrics);
    ResultRecord rec;
    rec.DetailKind = 1;
    // label "A  =" is 4 pixels; the value fills the rest.
    auto sized = [&](int need, int16_t view) {
        rec.DetailText = "A = " + std::string(static_cast<size_t>(need - 4), '9') + "\r\n";
        layout.SizeDetailColumns(rec, SplitDetailText(rec), view);
        return ResultDocReach::Geometry(layout).CellWidth;
    };
    EXPECT_EQ(sized(140, ViewTolOff), 180);
    EXPECT_EQ(sized(151, ViewTolOff), 181);
    EXPECT_EQ(sized(100, ViewTolOff), 180); // every block starts from the start widths

    rec.DetailKind = 2;
    rec.DetailText = std::string(50, 'x') + "\t" + std::string(80, '1') + "\t" +
                     std::string(90, '2') + "\t" + std::string(77, '3') + "\t" +
                     std::string(60, '4') + "\tOK\r\n";
    layout.SizeDetailColumns(rec, SplitDetailText(rec), ViewTolOn);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolColWidth[0], 70);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolColWidth[1], 100);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolColWidth[2], 29);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolTableWidth, 70 + 400 + 29);
    layout.SizeDetailColumns(rec, SplitDetailText(rec), ViewSimple);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolColWidth[1], 86);
    EXPECT_EQ(ResultDocReach::Geometry(layout).TolTableWidth, 447);
}

TEST(ResultLines, TwoTabsInARowGiveNoEmptyCell) {
    struct Case {
        const char* line;
        std::array<const char*, 7> cells;
    } cases[] = {
        {"A\t\tB", {"", "A", "B", "", "", "", "\tB"}},
        {"X = 1.0\t\t1.0\t0.1\t\t-0.1\t0.0\tOK",
         {"", "X = 1.0", "1.0", "0.1", "-0.1", "0.0", "OK"}},
        {"X = 1.0\t1.0\t0.1\t-0.1\t0.0\tNG", {"", "X = 1.0", "1.0", "0.1", "-0.1", "0.0", "NG"}},
    };
    for (const Case& c : cases) {
        const std::array<std::string, 7> cells = TolRowCells(c.line);
        for (size_t i = 1; i <= 6; ++i)
            EXPECT_EQ(cells[i], c.cells[i]) << c.line << " cell " << i;
    }
}
