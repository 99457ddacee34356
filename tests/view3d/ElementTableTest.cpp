// The element-table pass of graph mode and the list step that moves the
// element just measured to the end of the list.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "view3d/ElementTablePass.h"

using namespace view3d;

namespace {

struct FakeTable : ElemTableCursor {
    std::map<int, ElemTableRow> rows;
    int current = 1;
    int moves = 0;
    bool fail = false;
    bool MoveTo(int n) override {
        if (fail) throw std::runtime_error("table closed");
        ++moves;
        if (!rows.count(n)) return false;
        current = n;
        return true;
    }
    std::optional<ElemTableRow> Current() override {
        if (!rows.count(current)) return std::nullopt;
        return rows[current];
    }
};

struct ElementTable : ::testing::Test {
    GraphStore s;
    FakeTable table;
    TableUnits u;
    void SetUp() override {
        // Work origin at (10, 20, 0), work X along machine Y.
        u.MachToWorkPoint = [](float& x, float& y, float& z) {
            x -= 10, y -= 20;
            const float t = x;
            x = y, y = -t;
        };
        u.MachToWorkDir = [](float& x, float& y, float&) {
            const float t = x;
            x = y, y = -t;
        };
        s.GraphFileLoaded = -1;
    }
    void Row(int n, const char* kind, std::array<float, 12> d) { table.rows[n] = {kind, d}; }
    void List(std::initializer_list<int16_t> numbers) {
        s.GraphStepNo = 0;
        for (int16_t n : numbers)
            s.AppendGraphStep(n);
    }
};

} // namespace

TEST_F(ElementTable, EmptyListChangesNothing) {
    Row(1, "CI", {1, 2, 3});
    s.DrawD = {9, 9, 9};
    RedrawElementTable(s, table, u, 0);
    EXPECT_EQ(table.moves, 0);
    EXPECT_EQ(s.DrawD[0], 9);
}

TEST_F(ElementTable, WalkEndsOnTheLastElementFoundAndSkipsNumbersOutsideTheTable) {
    Row(3, "PT", {11, 22, 5});
    Row(5, "CI", {30, 20, 1, 0, 0, 1, 8});
    List({3, 5, 1200});
    RedrawElementTable(s, table, u, 0);
    // 1200 does not move the table: the row it stands on (5) is loaded again.
    EXPECT_EQ(table.moves, 2);
    EXPECT_EQ(table.current, 5);
    EXPECT_FLOAT_EQ(s.DrawD[0], 0);   // (30, 20) - (10, 20), turned
    EXPECT_FLOAT_EQ(s.DrawD[1], -20); //
    EXPECT_FLOAT_EQ(s.DrawD[6], 8);   // the diameter as it is

    // Only the last entry: a number without a row leaves the table standing.
    table.moves = 0;
    List({3, 7});
    RedrawElementTable(s, table, u, 1);
    EXPECT_EQ(table.moves, 1);
    EXPECT_EQ(table.current, 5);
}

TEST_F(ElementTable, ValuesTurnByKindAndInchDividesLengths) {
    struct Case {
        const char* kind;
        std::array<float, 12> in;
        bool inch;
        std::array<float, 9> out; // DrawD1..DrawD9
    };
    const Case cases[] = {
        // A line: its direction turned, its point shifted and turned.
        {"LI", {10, 30, 0, 1, 0, 0, 50}, false, {10, 0, 0, 0, -1, 0, 50, 0, 0}},
        // An arc: the point and its normal D7..D9.
        {"AR", {12, 20, 0, 0, 0, 0, 1, 0, 0}, false, {0, -2, 0, 0, 0, 0, 0, -1, 0}},
        // A curve: start and end are points.
        {"CU", {10, 20, 0, 10, 25, 0, 30}, false, {0, 0, 0, 5, 0, 0, 30, 0, 0}},
        // A plane stays in machine coordinates.
        {"PL", {1, 2, 3, 0, 0, 1}, false, {1, 2, 3, 0, 0, 1, 0, 0, 0}},
        // Inch: the point's millimetres become inches before the shift.
        {"PT", {254, 508, 25.4f}, true, {0, -0, 1, 0, 0, 0, 0, 0, 0}},
        {"CU", {254, 508, 0, 508, 762, 0}, true, {0, 0, 0, 10, -10, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        table.rows.clear();
        Row(4, c.kind, c.in);
        u.Inch = c.inch;
        List({4});
        RedrawElementTable(s, table, u, 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(s.DrawD[i], c.out[i], 1e-4) << c.kind << " D" << i + 1;
    }
}

TEST_F(ElementTable, PlotWalksUnlessTheRectangleLiesInsideTheWindow) {
    // Circle of diameter 8 at work (0, -20): square -4..4 by -24..-16.
    Row(5, "CI", {30, 20, 1, 0, 0, 1, 8});
    Row(6, "PT", {30, 20, 0});
    List({6, 5});
    s.PlotWinMinX = -5, s.PlotWinMaxX = 5, s.PlotWinMinY = -25, s.PlotWinMaxY = -15;
    float half = -1;
    table.moves = 0;
    EXPECT_FALSE(RedrawElementTablePlot(s, table, u, half));
    EXPECT_EQ(table.moves, 1);
    // Touching the border counts as outside: the whole list is walked.
    s.PlotWinMaxX = 4;
    table.moves = 0;
    EXPECT_TRUE(RedrawElementTablePlot(s, table, u, half));
    EXPECT_EQ(table.moves, 3);
    EXPECT_EQ(table.current, 5);
    // A point's half size comes from the window's width.
    List({5, 6});
    s.PlotWinMinX = -10, s.PlotWinMaxX = 10, s.PlotWinMinY = -30, s.PlotWinMaxY = 0;
    EXPECT_FALSE(RedrawElementTablePlot(s, table, u, half));
    EXPECT_FLOAT_EQ(half, 2);
    // After a reset the window is empty: every element is outside.
    s.ResetPlotWindow();
    EXPECT_TRUE(RedrawElementTablePlot(s, table, u, half));
}

TEST_F(ElementTable, ListStepMovesTheMeasuredElementLast) {
    for (int n : {3, 4, 7, 9})
        Row(n, "PT", {static_cast<float>(n), 20, 0});
    std::vector<int> messages;
    std::string recall;
    GraphStepHooks hooks;
    hooks.Message = [&](int n) { messages.push_back(n); };
    hooks.ShowRecallNo = [&](const std::string& t) { recall = t; };
    float half = 0;

    List({7, 3, 9});
    s.GraphMeasuNo = 7;
    MoveGraphElemLast(s, table, u, half, hooks);
    EXPECT_EQ(s.GraphStepNo, 2);
    EXPECT_EQ(s.GraphStepList[1], 3);
    EXPECT_EQ(s.GraphStepList[2], 7);
    EXPECT_EQ(s.GraphStepList[3], 9); // beyond the list, kept
    EXPECT_EQ(recall, " 7");
    EXPECT_EQ(table.current, 7);

    // Not in the list: it takes the last place.
    List({7, 3, 9});
    s.GraphMeasuNo = 4;
    MoveGraphElemLast(s, table, u, half, hooks);
    EXPECT_EQ(s.GraphStepNo, 3);
    EXPECT_EQ(s.GraphStepList[3], 4);
    EXPECT_TRUE(messages.empty());

    // Outside graph mode nothing changes.
    s.GraphFileLoaded = 0;
    s.GraphMeasuNo = 3;
    MoveGraphElemLast(s, table, u, half, hooks);
    EXPECT_EQ(s.GraphStepList[3], 4);

    // A failing table is reported and the list loses its last entry.
    s.GraphFileLoaded = -1;
    table.fail = true;
    List({7, 3, 9});
    s.GraphMeasuNo = 5;
    MoveGraphElemLast(s, table, u, half, hooks);
    EXPECT_EQ(messages, std::vector<int>{1383});
    EXPECT_EQ(s.GraphStepNo, 2);
}

TEST(GraphStore, AnOpenedDrawingsListLeavesTheSlotIndexAlone) {
    GraphStore s;
    const int16_t slot = s.AllocGraphRec(2);
    s.AppendGraphStep(9);
    s.AppendGraphStep(2);
    EXPECT_EQ(s.IdxOfElem[2], slot);
    EXPECT_EQ(s.IdxOfElem[1], 0);
    EXPECT_EQ(s.GraphStepList[1], 9);
}
