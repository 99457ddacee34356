// The compensation table files as the editor saves them: the fixed fields,
// the empty cells, the round trip through the position reader's loaders,
// the order check and a save that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileFaults.h"
#include "TempHome.h"
#include "config/CompFiles.h"
#include "platform/files/Files.h"

namespace {

// Every cell starts empty. Row 0 is not part of the table: the tests fill from row 1, so 100 rows
// give 99 table lines.
config::CompGrid Grid(int cols) {
    return config::CompGrid(100, std::vector<std::string>(cols));
}

// A file that cannot be read comes back as empty text, so the comparison in the test fails instead
// of the read.
std::string Read(const char* name) {
    return platform::files::ReadWholeFile(platform::files::ProgramFolder() / name).value_or("");
}

} // namespace

TEST(CompFields, NumberFieldsAndLines) {
    // A field is 12 characters wide: six digits, the point and five decimals. A minus takes the
    // place of the first digit, and it stays even when the value rounds to zero.
    EXPECT_EQ(config::NumberField(12.5), "000012.50000");
    EXPECT_EQ(config::NumberField(0), "000000.00000");
    EXPECT_EQ(config::NumberField(-0.25), "-00000.25000");
    EXPECT_EQ(config::NumberField(-0.000001), "-00000.00000");
    EXPECT_TRUE(config::FitsField(999999.99999));
    // Rounding this up at the fifth decimal would give 1000000.00000, 13 characters. -100000 fails
    // for the same reason: its sign and six digits leave no room.
    EXPECT_FALSE(config::FitsField(999999.999995));
    EXPECT_FALSE(config::FitsField(-100000));
    float v[6];
    // An empty cell is written as minus zero, while text that is no number is written as plain
    // zero. Both count 0 in v, so only the sign in the file tells them apart.
    EXPECT_EQ(config::CompSetLine({"12.5", "", "-0.25", "abc", "0", "123.456"}, v),
              "000012.50000,-00000.00000,-00000.25000,000000.00000,000000.00000,000123.45600");
    EXPECT_FLOAT_EQ(v[0], 12.5f);
    EXPECT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(v[2], -0.25f);
    EXPECT_EQ(v[3], 0);
    EXPECT_FLOAT_EQ(v[5], 123.456f);
    float c[4];
    // Coordinate tables mark their gaps differently: the text "X" gives a field with nothing in
    // it, an empty cell gives one blank. In memory both are CompEmpty rather than 0, because 0 is
    // a valid coordinate.
    EXPECT_EQ(config::CoordLine({"X", "10", "20", ""}, 4, c), ",000010.00000,000020.00000, ");
    EXPECT_EQ(c[0], counters::CompEmpty);
    EXPECT_FLOAT_EQ(c[2], 20);
    EXPECT_EQ(c[3], counters::CompEmpty);
    float seven[7];
    // The column count decides the number of fields, not the cells handed in: no cells and 7
    // columns still give six commas.
    const std::string line = config::CoordLine({}, 7, seven);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 6);
    EXPECT_EQ(config::CoordLine({"1"}, 1, seven), "000001.00000");
}

TEST(CompFields, ColumnCountRule) {
    struct Case {
        const char* text;
        int cols;
    };
    // Halves round to the even number, so 3.5 gives 4 and 6.5 gives 6. Text without a number, 0
    // and anything above 21 fall back to 7 columns.
    for (const Case& c : {Case{"7", 7}, Case{"5", 5}, Case{"0", 7}, Case{"22", 7}, Case{"3.5", 4},
                          Case{"6.5", 6}, Case{"abc", 7}, Case{"", 7}, Case{"21", 21}})
        EXPECT_EQ(config::CompSetColsOf(c.text), c.cols) << c.text;
}

TEST(CompOrder, NeighboursByTableType) {
    auto g = Grid(6);
    g[1][0] = "10", g[2][0] = "20";
    // Type 2 compares down a column: 15 under the 20 of row 2 is refused, while an equal value
    // passes.
    EXPECT_TRUE(config::OrderRefused('2', g, 3, 0, 15));
    EXPECT_FALSE(config::OrderRefused('2', g, 3, 0, 20));
    EXPECT_FALSE(config::OrderRefused('2', g, 3, 0, 25));
    // Row 1 looks at the row below only when it holds a number.
    EXPECT_FALSE(config::OrderRefused('2', g, 1, 1, 1e6f));
    g[2][1] = "20";
    // With 20 now below it, row 1 may hold at most 20. It has no table row above, so -5 passes
    // here although row 2 refuses it.
    EXPECT_TRUE(config::OrderRefused('2', g, 1, 1, 25));
    EXPECT_FALSE(config::OrderRefused('2', g, 1, 1, 20));
    EXPECT_FALSE(config::OrderRefused('2', g, 1, 1, -5));
    // An empty cell above counts 0.
    EXPECT_TRUE(config::OrderRefused('2', g, 2, 3, -5));
    EXPECT_FALSE(config::OrderRefused('2', g, 2, 3, 0));
    auto c = Grid(7);
    c[1][2] = "40";
    // Type 3 compares along row 1 instead: 30 to the right of 40 is refused. The first column and
    // the cell in row 2 accept -100, and types 4 and 1 accept what types 3 and 2 refuse.
    EXPECT_TRUE(config::OrderRefused('3', c, 1, 3, 30));
    EXPECT_FALSE(config::OrderRefused('3', c, 1, 1, -100));
    EXPECT_FALSE(config::OrderRefused('3', c, 2, 4, -100));
    EXPECT_FALSE(config::OrderRefused('4', c, 1, 3, 30));
    EXPECT_FALSE(config::OrderRefused('1', g, 3, 0, 15));
}

TEST(CompSave, PerAxisTableWrittenWholeAndPutInMemory) {
    TempHome home;
    counters::CompTables t;
    auto g = Grid(6);
    g[1] = {"0", "0", "0", "0", "0", "0"};
    g[2] = {"100.002", "100", "", "", "", ""};
    g[3][0] = "-0.000001";
    std::string error;
    ASSERT_TRUE(config::SaveCompTable(t, '2', 0, 6, g, error)) << error;
    const std::string text = Read("COMP.SET");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 99);
    // Six fields of 12 characters and five commas make 77, and the line end takes two more, so row
    // 2 starts at character 79 and row 3 at 158.
    EXPECT_EQ(text.substr(79, 26), "000100.00200,000100.00000,");
    EXPECT_EQ(text.substr(158, 12), "-00000.00000");
    // The table in memory counts its columns from 1, the grid from 0: grid cell [2][0] lands in
    // CompTable[2][1].
    EXPECT_FLOAT_EQ(t.CompTable[2][1], 100.002f);
    EXPECT_FLOAT_EQ(t.CompTable[2][2], 100);
    // Types without a table file write nothing.
    std::filesystem::remove(platform::files::ProgramFolder() / "COMP.SET");
    // The file of the first save was removed beforehand, so its absence afterwards proves that
    // neither call wrote it. Both still return success.
    EXPECT_TRUE(config::SaveCompTable(t, '1', 0, 6, g, error));
    EXPECT_TRUE(config::SaveCompTable(t, '4', 0, 6, g, error));
    EXPECT_FALSE(std::filesystem::exists(platform::files::ProgramFolder() / "COMP.SET"));
}

TEST(CompSave, CoordinateTablesByAxis) {
    TempHome home;
    counters::CompTables t;
    auto g = Grid(5);
    // Row 1 and the first column hold the reference positions, and the corner cell is only a
    // label.
    g[1] = {"X", "10", "20", "", ""};
    g[2] = {"100", "100.01", "", "", ""};
    std::string error;
    ASSERT_TRUE(config::SaveCompTable(t, '3', 'Y', 5, g, error)) << error;
    // The axis picks the file and the table in memory: Y goes to COMP3.SET and CompGridY, X to
    // COMP2.SET and CompGridX.
    EXPECT_FALSE(std::filesystem::exists(platform::files::ProgramFolder() / "COMP2.SET"));
    const std::string text = Read("COMP3.SET");
    EXPECT_EQ(text.substr(0, 30), ",000010.00000,000020.00000, , ");
    EXPECT_FLOAT_EQ(t.CompGridY[1][2], 10);
    EXPECT_EQ(t.CompGridY[1][4], counters::CompEmpty);
    EXPECT_FLOAT_EQ(t.CompGridY[2][2], 100.01f);
    // A successful save also puts the column count in use, not just the cells.
    EXPECT_EQ(t.CompSetCols, 5);
    EXPECT_FALSE(config::SaveCompTable(t, '3', 0, 5, g, error)); // no axis chosen
}

TEST(CompSave, FailedWriteKeepsFileAndTable) {
    TempHome home;
    counters::CompTables t;
    auto g = Grid(6);
    g[1] = {"1", "1", "1", "1", "1", "1"};
    std::string error;
    ASSERT_TRUE(config::SaveCompTable(t, '2', 0, 6, g, error));
    const std::string before = Read("COMP.SET");
    // All six values of row 1 change, so a partly written file or a table updated before the write
    // succeeded would show below.
    g[1] = {"2", "2", "2", "2", "2", "2"};
    filefaults::FailWritesUnder(platform::files::ProgramFolder());
    EXPECT_FALSE(config::SaveCompTable(t, '2', 0, 6, g, error));
    filefaults::Clear();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read("COMP.SET"), before);
    EXPECT_FLOAT_EQ(t.CompTable[1][1], 1);
}

TEST(CompKorrView, NodesAndCalibratedPositions) {
    counters::CompTables t;
    // The node holds the X and Y errors first, then the X and Y positions. The calibrated columns
    // are position plus error: -10 + 0.25 = -9.75 and 0 - 0.5 = -0.5.
    t.KorrErrGrid[36] = {0.25f, -0.5f, -10, 0};
    const config::CompGrid g = config::KorrGridView(t);
    ASSERT_EQ(g.size(), 1230u);
    EXPECT_EQ(g[0][4], "X Calibrate");
    EXPECT_EQ(g[36][0], "0.25");
    EXPECT_EQ(g[36][2], "-10");
    EXPECT_EQ(g[36][4], "-9.75");
    EXPECT_EQ(g[36][5], "-0.5");
    EXPECT_TRUE(g[1226][0].empty());
}

// A table a load would refuse (a correction beyond a scale's error, readings
// that fall, a reading without its reference) is neither written nor put in
// use; the refusal names why, the row, the field and the cell.
TEST(CompSave, TableALoadWouldRefuseIsNotSaved) {
    TempHome home;
    counters::CompTables t;
    auto g = Grid(6);
    g[1] = {"0", "0", "", "", "", ""};
    g[2] = {"100.5", "100", "", "", "", ""};
    std::string error;
    // This good table is the baseline: the refusals below must leave both its file and its values
    // in memory alone.
    ASSERT_TRUE(config::SaveCompTable(t, '2', 0, 6, g, error)) << error;
    const std::string before = Read("COMP.SET");
    using counters::CorrectionFault;
    const struct {
        char type, axis;
        std::vector<std::vector<std::string>> rows; // from row 1
        // Rows and columns of the fault count from 1, and the value is the offending cell's text.
        // An empty cell in a type 2 table is reported as "0", the number it counts as.
        config::CompRefusal refused;
    } cases[] = {
        // A 10 mm move read as 9000.
        {'2', 0, {{"-900000", "-1000"}, {"900000", "1000"}}, {"COMP.SET", {1, 1}, "-900000"}},
        {'2', 0, {{"0", "0"}, {"", "100"}}, {"COMP.SET", {2, 1}, "0"}},
        // Written from the far end: the second reading falls.
        {'2',
         0,
         {{"20", "20"}, {"10", "10"}},
         {"COMP.SET", {2, 2, counters::kMsgReadingFalls}, "10"}},
        {'3', 'X', {{"X", "0"}, {"10", "10.2"}}, {"COMP2.SET", {2, 2}, "10.2"}},
        {'3',
         'X',
         {{"X", "0"}, {"", "10"}},
         {"COMP2.SET", {2, 2, counters::kMsgNoReference}, "10"}},
    };
    for (const auto& c : cases) {
        auto bad = Grid(6);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t k = 0; k < c.rows[r].size(); ++k)
                bad[r + 1][k] = c.rows[r][k];
        // A fresh record for each case keeps a refusal that was not filled in from passing on the
        // values of the case before.
        config::CompRefusal refused;
        EXPECT_FALSE(config::SaveCompTable(t, c.type, c.axis, 6, bad, error, &refused));
        EXPECT_EQ(refused.file, c.refused.file);
        EXPECT_EQ(refused.fault.row, c.refused.fault.row);
        EXPECT_EQ(refused.fault.col, c.refused.fault.col);
        EXPECT_EQ(refused.fault.message, c.refused.fault.message);
        EXPECT_EQ(refused.value, c.refused.value);
    }
    EXPECT_EQ(Read("COMP.SET"), before);
    EXPECT_FALSE(std::filesystem::exists(platform::files::ProgramFolder() / "COMP2.SET"));
    EXPECT_FLOAT_EQ(t.CompTable[2][1], 100.5f);
    // The refused X tables left CompGridX at its empty starting value.
    EXPECT_EQ(t.CompGridX[2][2], counters::CompEmpty);
}
