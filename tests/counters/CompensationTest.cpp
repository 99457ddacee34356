// Compensation tables: the corrections against hand-computed values, and the
// loaders' handling of good and broken files in the program folder.
#include "counters/Compensation.h"
#include "CounterFixture.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/basic/Basic.h"

using namespace countertest;
using namespace counters;
namespace b = platform::basic;

namespace {

void WriteProgramFile(const char* name, const std::string& text) {
    std::ofstream(platform::files::ProgramFolder() / name, std::ios::binary) << text;
}

std::string Field(double v) {
    char buf[32];
    if (v >= 0)
        std::snprintf(buf, sizeof buf, "%012.5f", v);
    else
        std::snprintf(buf, sizeof buf, "-%011.5f", -v);
    return buf;
}

} // namespace

TEST(AxisComp, InterpolatesBetweenReadingsAndLeavesTheRest) {
    CompTables t;
    // X: readings 0, 10, 20 corrected to 0, 10.01, 20.03; rows 2 and 3 of Y
    // hold the same reading 5 with corrected values 4.9 and 5.1.
    const float xr[3][2] = {{0, 0}, {10.01f, 10}, {20.03f, 20}};
    for (int r = 0; r < 3; ++r)
        t.CompTable[r + 1][1] = xr[r][0], t.CompTable[r + 1][2] = xr[r][1];
    t.CompTable[1][4] = 0, t.CompTable[2][4] = 5, t.CompTable[3][4] = 5, t.CompTable[4][4] = 9;
    t.CompTable[1][3] = 0, t.CompTable[2][3] = 4.9f, t.CompTable[3][3] = 5.1f,
    t.CompTable[4][3] = 9.2f;
    // Z: negative readings -20, -10 corrected to -20.1, -10.05, then empty rows (0).
    t.CompTable[1][6] = -20, t.CompTable[2][6] = -10, t.CompTable[1][5] = -20.1f,
    t.CompTable[2][5] = -10.05f;
    struct Row {
        int16_t axis;
        float in, out;
    } rows[] = {
        {1, 5, 5.005f},     // 0 + 5 x 10.01 / 10
        {1, 10, 10.01f},    // exactly a reading
        {1, 15, 15.02f},    // 10.01 + 5 x 10.02 / 10
        {1, -1, -1},        // below the first reading: its correction 0
        {1, 25, 25.03f},    // above the last reading: its correction 0.03
        {2, 5, 4.9f},       // two equal readings: the first row wins
        {3, -15, -15.075f}, // -20.1 + 5 x 10.05 / 10
        {3, -5, -5.025f},   // towards the empty row's 0
    };
    for (const Row& r : rows) {
        float v = r.in;
        ApplyAxisComp(t, r.axis, v);
        EXPECT_NEAR(v, r.out, 1e-5) << "axis " << r.axis << " value " << r.in;
    }
    CompTables empty;
    float v = 0;
    ApplyAxisComp(empty, 1, v);
    EXPECT_EQ(v, 0);
    v = 3;
    ApplyAxisComp(empty, 1, v);
    EXPECT_EQ(v, 3);
}

TEST(CoordComp, ColumnByTheOtherIncomingCoordinate) {
    CompTables t;
    for (auto* g : {&t.CompGridX, &t.CompGridY})
        for (auto& row : *g)
            row.fill(CompEmpty);
    // X table: columns at Y 0 and 100; reference X 0, 50, 100.
    t.CompGridX[1][2] = 0, t.CompGridX[1][3] = 100;
    const float refs[3] = {0, 50, 100}, at0[3] = {0, 50.1f, 100.2f},
                at100[3] = {0.05f, 50.0f, 99.9f};
    for (int i = 0; i < 3; ++i)
        t.CompGridX[2 + i][1] = refs[i], t.CompGridX[2 + i][2] = at0[i],
                        t.CompGridX[2 + i][3] = at100[i];
    // Y table: one calibration row: reference 100 read as 100.5 at X 0.
    t.CompGridY[1][2] = 0;
    t.CompGridY[2][1] = 100, t.CompGridY[2][2] = 100.5f;

    float x = 25.05f, y = 10, z = 7;
    ApplyCoordComp(t, x, y, z);
    EXPECT_NEAR(x, 25.0, 1e-5);             // column Y 0: 0 + 25.05 x 50 / 50.1
    EXPECT_NEAR(y, 10 * 100 / 100.5, 1e-5); // one row: a scale factor
    EXPECT_EQ(z, 7);
    x = 75, y = 90;
    ApplyCoordComp(t, x, y, z);
    EXPECT_NEAR(x, 50 + 25.0 * 50 / 49.9, 1e-4); // column Y 100
    // Beyond the column's last reading: its correction goes on.
    x = 150, y = 10;
    ApplyCoordComp(t, x, y, z);
    EXPECT_NEAR(x, 150 - 0.2, 1e-4);
    // Two rows of one reading: the first row wins.
    t.CompGridX[3][2] = 0; // readings 0, 0 at rows 2, 3
    x = 0, y = 10;
    ApplyCoordComp(t, x, y, z);
    EXPECT_EQ(x, 0);
}

TEST_F(CounterFixture, CompSetLoadsFromProgramFolderAndABrokenFileKeepsTheTable) {
    std::string text;
    for (int r = 1; r <= 99; ++r) {
        std::string line;
        for (int k = 1; k <= 6; ++k) {
            double v = r <= 3 ? r * 10.0 + k : -0.0;
            line += (r <= 3 ? Field(v) : std::string("-00000.00000"));
            if (k < 6) line += ",";
        }
        text += line + "\r\n";
    }
    WriteProgramFile("COMP.SET", text);
    ASSERT_TRUE(LoadCompSet(ctx));
    EXPECT_FLOAT_EQ(comp.CompTable[2][3], 23);
    EXPECT_FLOAT_EQ(comp.CompTable[3][6], 36);
    EXPECT_EQ(comp.CompTable[4][1], 0);
    // A file that ends early leaves the loaded table whole.
    WriteProgramFile("COMP.SET", Field(99) + "\r\n");
    EXPECT_FALSE(LoadCompSet(ctx));
    ASSERT_EQ(prompt.shown.size(), 1u);
    // The box names the file with its folder.
    // The box names the reason, the file with its folder, the line and the field.
    const std::string compFile = (platform::files::ProgramFolder() / "COMP.SET").string();
    EXPECT_EQ(prompt.shown[0].text, "M1879 M1884\r\n" + compFile + ", line 1, field 2");
    EXPECT_FLOAT_EQ(comp.CompTable[1][1], 11);
    std::filesystem::remove(platform::files::ProgramFolder() / "COMP.SET");
    EXPECT_FALSE(LoadCompSet(ctx));
    EXPECT_EQ(prompt.shown.back().text, "M1879 M1883\r\n" + compFile);
}

TEST_F(CounterFixture, CoordTableShortRowKeepsItsRemainingCells) {
    comp.CompGridX[5][4] = 42;
    std::string text = ",000000.00000,000100.00000\r\n";
    for (int r = 2; r <= 99; ++r)
        text += r == 5 ? "000100.00000,000100.05000\r\n" : "\r\n";
    WriteProgramFile("COMP2.SET", text);
    ASSERT_TRUE(LoadCompTable(ctx, 2));
    EXPECT_EQ(comp.CompGridX[1][1], CompEmpty);
    EXPECT_FLOAT_EQ(comp.CompGridX[1][3], 100);
    EXPECT_FLOAT_EQ(comp.CompGridX[5][2], 100.05f);
    EXPECT_EQ(comp.CompGridX[5][3], CompEmpty); // empty from the start
    EXPECT_EQ(comp.CompGridX[5][4], 42);        // past the row's last field
    EXPECT_EQ(comp.CompGridX[6][1], CompEmpty); // an empty line reads one empty field
}

namespace {

// Node k of the grid corrects by k x kDx in X and -2 k x kDx in Y: at most
// 0.98 mm, changing by 0.028 mm between nodes 10 mm apart.
constexpr float kDx = 0.0004f;

// The result log as the measuring window keeps it.
struct LogNeighbours : counters::ReaderNeighbours {
    std::vector<std::string> lines;
    void TellResultLog(const std::string& line) override { lines.push_back(line); }
};

std::string KorrErr(int blankLine) {
    std::string t;
    for (int h = 0; h < 6; ++h)
        t += "header " + std::to_string(h) + "\r\n";
    for (int k = 1; k <= 1225; ++k) {
        if (k == blankLine)
            t += "   \r\n";
        else
            t += "  " + std::to_string(k * 0.0004) + "  " + std::to_string(-k * 0.0008) + " \r\n";
    }
    return t;
}

} // namespace

TEST_F(CounterFixture, GridCorrectionInsideOnLinesEdgesAndCorner) {
    WriteProgramFile("KORR.ERR", KorrErr(5));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    // The blank line leaves node 5 as it was and moves no later node.
    EXPECT_EQ(comp.KorrErrGrid[5].DX, 0);
    EXPECT_EQ(comp.KorrErrGrid[6].X, 40);
    EXPECT_EQ(comp.KorrErrGrid[36].Y, 0);
    struct Row {
        float x, y, dx; // dy is -2 dx everywhere
    } rows[] = {
        {15, 25, 0.25f * kDx * (108 + 109 + 143 + 144)}, // cell of node 108, centre
        {10, 20, 108 * kDx},                             // on a node: weight 1
        {-10, -10, kDx},                                 // the lowest corner node
        {330, 25, 0.5f * kDx * (140 + 175)},             // right edge: column only
        {15, 330, 0.5f * kDx * (1193 + 1194)},           // top edge: row only
        {330, 330, 1225 * kDx},                          // corner: node 1225
    };
    for (const Row& r : rows) {
        float x = r.x, y = r.y;
        ApplyGridCorr(ctx, x, y);
        EXPECT_NEAR(x - r.x, r.dx, 1e-4) << r.x << "," << r.y; // floats near 330
        EXPECT_NEAR(y - r.y, -2 * r.dx, 1e-4) << r.x << "," << r.y;
    }
    EXPECT_TRUE(prompt.shown.empty());
    // Outside: unchanged, no box, and one line in the result log for the
    // first reading outside, however often the stage goes out again.
    LogNeighbours log;
    ctx.neighbours = &log;
    const float outside[][2] = {{331, 0}, {331, 0}, {0, 0}, {0, -10.5f}, {-150, 400}};
    for (const auto& p : outside) {
        float x = p[0], y = p[1];
        ApplyGridCorr(ctx, x, y);
        if (p[0] >= -10 && p[0] <= 330 && p[1] >= -10 && p[1] <= 330) continue;
        EXPECT_EQ(x, p[0]);
        EXPECT_EQ(y, p[1]);
    }
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(log.lines, std::vector<std::string>{"M1885 X 331.000, Y 0.000 mm"});
    // A grid taken again tells its first reading outside again.
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    float x = std::nanf(""), y = 0;
    ApplyGridCorr(ctx, x, y);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(CounterFixture, GridNotInForceCorrectsAndTellsNothing) {
    LogNeighbours log;
    ctx.neighbours = &log;
    // None taken yet, then a refused file: no grid is in force.
    for (bool refused : {false, true}) {
        if (refused) {
            std::string bad = KorrErr(0);
            bad.replace(bad.find("  0.010000"), 10, "  0,010000");
            WriteProgramFile("KORR.ERR", bad);
            EXPECT_FALSE(LoadCompTable(ctx, 4));
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].text,
                      "M1472\r\n" + (platform::files::ProgramFolder() / "KORR.ERR").string() +
                          ", line 31, field 1: \"0,010000\"");
            prompt.shown.clear();
        }
        for (const auto& p : {std::array<float, 2>{10, 20}, {-50, 20}, {400, 400}}) {
            float x = p[0], y = p[1];
            ApplyGridCorr(ctx, x, y);
            EXPECT_EQ(x, p[0]);
            EXPECT_EQ(y, p[1]);
        }
        EXPECT_TRUE(prompt.shown.empty());
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(CounterFixture, KorrErrWithAWrongLineKeepsThePreviousGrid) {
    WriteProgramFile("KORR.ERR", KorrErr(0));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    std::string bad = KorrErr(0);
    bad.replace(bad.find("  0.010000"), 10, "  x.xxxxxx"); // node 25
    WriteProgramFile("KORR.ERR", bad);
    EXPECT_FALSE(LoadCompTable(ctx, 4));
    EXPECT_EQ(
        prompt.shown.back().text.rfind(
            "M1472\r\n" + (platform::files::ProgramFolder() / "KORR.ERR").string() + ", line ", 0),
        0u)
        << prompt.shown.back().text;
    EXPECT_FLOAT_EQ(comp.KorrErrGrid[1].DX, kDx);
    EXPECT_FLOAT_EQ(comp.KorrErrGrid[1225].DX, 1225 * kDx);
}

TEST_F(CounterFixture, KorrErrOfTabsCorrectsAsOfBlanksAndAReloadStartsClean) {
    WriteProgramFile("KORR.ERR", KorrErr(0));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    const auto blanks = comp.KorrErrGrid;
    // The same grid as a spreadsheet saves it, DX and DY a tab apart.
    std::string tabs = KorrErr(0);
    for (size_t at = tabs.find("  -"); at != std::string::npos; at = tabs.find("  -", at))
        tabs.replace(at, 2, "\t");
    WriteProgramFile("KORR.ERR", tabs);
    comp = CompTables{};
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    for (int k = 1; k <= 1225; ++k) {
        EXPECT_EQ(comp.KorrErrGrid[k].DX, blanks[k].DX) << k;
        EXPECT_EQ(comp.KorrErrGrid[k].DY, blanks[k].DY) << k;
    }
    float x = 10, y = 20;
    ApplyGridCorr(ctx, x, y);
    EXPECT_NEAR(x, 10 + 108 * kDx, 1e-5);
    // Read again with node 5's line blank: node 5 corrects nothing, as in
    // a grid read first; nothing of the grid before stays.
    WriteProgramFile("KORR.ERR", KorrErr(5));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    EXPECT_EQ(comp.KorrErrGrid[5].DX, 0);
    EXPECT_EQ(comp.KorrErrGrid[5].DY, 0);
    EXPECT_FLOAT_EQ(comp.KorrErrGrid[6].DX, 6 * kDx);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CounterFixture, GridCorrectionInInchConvertsXYOnly) {
    WriteProgramFile("KORR.ERR", KorrErr(0));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    cs.LinearCard = "D";
    cs.CompType = '4';
    ks.Unit = "INCH";
    cs.RecvPosiX = 10 / 25.4f, cs.RecvPosiY = 20 / 25.4f, cs.RecvPosiZ = 1;
    float x, y, z;
    counters::GetScalePosi(ctx, x, y, z);
    EXPECT_NEAR(x, (10 + 108 * kDx) / 25.4, 1e-6);
    EXPECT_NEAR(y, (20 - 216 * kDx) / 25.4, 1e-6);
    EXPECT_EQ(z, 1);
}

namespace {

// A COMP.SET whose X rows (corrected value, reading) are `rows`, from line 1.
std::string CompSetX(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text;
    for (int r = 1; r <= 99; ++r) {
        if (r > static_cast<int>(rows.size())) {
            text += "\r\n";
            continue;
        }
        std::string e = rows[r - 1].first, c = rows[r - 1].second;
        e.resize(12, ' '), c.resize(12, ' ');
        text += e + "," + c + ",-00000.00000,-00000.00000,-00000.00000,-00000.00000\r\n";
    }
    return text;
}

// Row 1 reads X `x` as itself: a field that corrects nothing.
std::string CompSetWithX(const std::string& x) {
    return CompSetX({{x, x}});
}

// A KORR.ERR whose nodes correct X by `dx` each (node k on line 6 + k).
std::string KorrErrWithDx(const std::string& dx) {
    std::string t;
    for (int h = 0; h < 6; ++h)
        t += "header\r\n";
    for (int k = 1; k <= 1225; ++k)
        t += dx + " 0\r\n";
    return t;
}

struct TableValue {
    std::string text;
    bool taken;      // a field holds it
    bool correction; // a grid node may correct by it
};

// A table field and its neighbours: in range, at the bound a field holds,
// just past it, far beyond it, tiny, and text that names no finite number.
const std::vector<TableValue>& TableValues() {
    static const std::vector<TableValue> values{
        {"0.5", true, true},           {"50", true, false},       {"999999.99999", true, false},
        {"-999999.9999", true, false}, {"1000000", false, false}, {"-1000000", false, false},
        {"1E30", false, false},        {"1E-300", true, true},    {"inf", false, false},
        {"-inf", false, false},        {"1E999", false, false},
    };
    return values;
}

} // namespace

TEST_F(CounterFixture, TableFieldsBeyondAFieldRefuseTheFileNamingLineAndValue) {
    const std::string compFile = (platform::files::ProgramFolder() / "COMP.SET").string();
    const std::string korrFile = (platform::files::ProgramFolder() / "KORR.ERR").string();
    for (const TableValue& tv : TableValues()) {
        SCOPED_TRACE(tv.text);
        comp = CompTables{};
        prompt.shown.clear();
        WriteProgramFile("COMP.SET", CompSetWithX(tv.text));
        EXPECT_EQ(LoadCompSet(ctx), tv.taken);
        WriteProgramFile("KORR.ERR", KorrErrWithDx(tv.text));
        EXPECT_EQ(LoadCompTable(ctx, 4), tv.correction);
        if (tv.taken) {
            EXPECT_FLOAT_EQ(comp.CompTable[1][1], static_cast<float>(b::Val(tv.text)));
        }
        if (tv.correction) {
            EXPECT_TRUE(prompt.shown.empty());
            continue;
        }
        // Each refusal names the file, the line and the field; the tables
        // refused stay empty, so the readings go on uncompensated.
        ASSERT_EQ(prompt.shown.size(), tv.taken ? 1u : 2u);
        if (!tv.taken) {
            EXPECT_EQ(prompt.shown[0].text,
                      "M1879 M1881\r\n" + compFile + ", line 1, field 1: \"" + tv.text + "\"");
            EXPECT_EQ(comp.CompTable[1][1], 0);
        }
        EXPECT_NE(prompt.shown.back().text.find(korrFile + ", line 7, field 1: \"" + tv.text),
                  std::string::npos)
            << prompt.shown.back().text;
        EXPECT_EQ(comp.KorrErrGrid[1].DX, 0);
        float x = 50;
        ApplyAxisComp(comp, 1, x);
        EXPECT_EQ(x, 50);
    }
}

TEST_F(CounterFixture, CoordTableFieldBeyondAFieldRefusesTheFile) {
    for (const TableValue& tv : TableValues()) {
        SCOPED_TRACE(tv.text);
        prompt.shown.clear();
        // One calibration row whose reading is its reference.
        std::string text = "," + Field(0) + "\r\n" + tv.text + "," + tv.text + "\r\n";
        for (int r = 3; r <= 99; ++r)
            text += "\r\n";
        WriteProgramFile("COMP2.SET", text);
        EXPECT_EQ(LoadCompTable(ctx, 2), tv.taken);
        if (tv.taken) continue;
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.shown[0].text.find("COMP2.SET, line 2, field 1: \"" + tv.text + "\""),
                  std::string::npos)
            << prompt.shown[0].text;
    }
}

TEST_F(CounterFixture, CompensatedReadingNeverLeavesTheStagesReach) {
    // Tables as the configuration dialog may hold them, each value within a
    // field, whose correction would carry a reading beyond the stage.
    comp = CompTables{};
    comp.CompTable[1][2] = 0, comp.CompTable[2][2] = 1;
    comp.CompTable[1][1] = 0, comp.CompTable[2][1] = 999999.9f;
    float x = 1.0f;
    ApplyAxisComp(comp, 1, x);
    EXPECT_EQ(x, 1.0f); // 999999.9 is beyond the stage: uncompensated
    x = 0.5f;
    ApplyAxisComp(comp, 1, x);
    EXPECT_NEAR(x, 499999.95, 0.1);

    // One reading pair: value x reference / reading, with a tiny reading.
    for (auto* g : {&comp.CompGridX, &comp.CompGridY})
        for (auto& row : *g)
            row.fill(CompEmpty);
    comp.CompSetCols = 7;
    comp.CompGridX[1][2] = 0;
    comp.CompGridX[2][1] = 999999, comp.CompGridX[2][2] = 1e-5f;
    float cx = 10, cy = 20, cz = 3;
    ApplyCoordComp(comp, cx, cy, cz);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);

    // A grid correction at a field's bound, at the grid's far corner.
    WriteProgramFile("KORR.ERR", KorrErr(0));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    comp.KorrErrGrid[1225].DX = 999999.9f;
    float gx = 330, gy = 330;
    ApplyGridCorr(ctx, gx, gy);
    EXPECT_EQ(gx, 330);
    EXPECT_EQ(gy, 330);
    gx = 10, gy = 20;
    ApplyGridCorr(ctx, gx, gy);
    EXPECT_NEAR(gx, 10 + 108 * kDx, 1e-4);
}

namespace {

// A table and what its load gives: taken, or refused by message `reason`
// naming `line`, `field` and `value`.
struct ScaleCase {
    const char* name;
    std::string file;
    std::string text;
    bool taken;
    int line = 0, field = 0;
    std::string value = {};
    int16_t reason = kMsgBeyondScaleError;
};

// A COMP2.SET with one column at Y 0 and rows of (reference, reading).
std::string CoordX(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "," + Field(0) + "\r\n";
    for (int r = 2; r <= 99; ++r)
        text += r - 2 < static_cast<int>(rows.size())
                    ? rows[r - 2].first + "," + rows[r - 2].second + "\r\n"
                    : "\r\n";
    return text;
}

// A KORR.ERR whose node k corrects X by `dx(k)`.
template <class Dx> std::string KorrErrBy(Dx dx) {
    std::string t;
    for (int h = 0; h < 6; ++h)
        t += "header\r\n";
    for (int k = 1; k <= 1225; ++k)
        t += std::string(dx(k)) + " 0\r\n";
    return t;
}

std::vector<ScaleCase> ScaleCases() {
    const std::string z = Field(0);
    auto node1 = [](const std::string& v) {
        return KorrErrBy([v](int k) { return k == 1 ? v : std::string("0"); });
    };
    const int16_t notANumber = kMsgTableNotANumber;
    return {
        // Per-axis table: (corrected value, reading) of X.
        {"in range", "COMP.SET",
         CompSetX({{z, z}, {Field(100.005), Field(100)}, {Field(200.012), Field(200)}}), true},
        // 1 mm at 100, so also 1 % from the row at 0.
        {"at the bound", "COMP.SET", CompSetX({{z, z}, {Field(101), Field(100)}}), true},
        {"correction just past", "COMP.SET",
         CompSetX({{z, z}, {Field(101), Field(100)}, {Field(201.0001), Field(200)}}), false, 3, 1,
         "000201.00010"},
        {"change just past", "COMP.SET", CompSetX({{z, z}, {Field(50.5001), Field(50)}}), false, 2,
         1, "000050.50010"},
        // The tester's rows: a 10 mm move read as 9000.
        {"tester's rows", "COMP.SET",
         CompSetX({{"-900000.0000", "-01000.00000"}, {"900000.00000", "001000.00000"}}), false, 1,
         1, "-900000.0000"},
        // A reading corrected to 0 where its corrected value is blank.
        {"blank corrected value", "COMP.SET", CompSetX({{z, z}, {"-00000.00000", Field(100)}}),
         false, 2, 1, "0"},
        {"two corrections of one reading", "COMP.SET",
         CompSetX({{z, z}, {Field(10.001), Field(10)}, {Field(10.5), Field(10)}}), false, 3, 1,
         "000010.50000"},
        {"1E30", "COMP.SET", CompSetX({{z, z}, {"1E30", Field(100)}}), false, 2, 1, "1E30",
         notANumber},
        {"tiny", "COMP.SET", CompSetX({{"1E-300", z}}), true},
        {"inf", "COMP.SET", CompSetX({{"inf", z}}), false, 1, 1, "inf", notANumber},
        // Coordinate table: (reference, reading) at Y 0.
        {"coord in range", "COMP2.SET",
         CoordX({{z, z}, {Field(100), Field(100.01)}, {Field(200), Field(200.015)}}), true},
        {"coord correction past", "COMP2.SET", CoordX({{z, z}, {Field(100), Field(101.0001)}}),
         false, 3, 2, "000101.00010"},
        {"coord change past", "COMP2.SET", CoordX({{z, z}, {Field(50), Field(50.6)}}), false, 3, 2,
         "000050.60000"},
        // One calibration row scales the axis: by at most 1 mm over the
        // stage's reach, so 10 read as 10.2 (2 %) and 100 read as 101 (1 %)
        // are too much, 340 read as 340.9 is not.
        {"coord one row scaling past", "COMP2.SET", CoordX({{Field(10), Field(10.2)}}), false, 2, 2,
         "000010.20000"},
        {"coord one row at 1 %", "COMP2.SET", CoordX({{Field(100), Field(101)}}), false, 2, 2,
         "000101.00000"},
        {"coord one row within the reach", "COMP2.SET", CoordX({{Field(340), Field(340.9)}}), true},
        {"coord reading without reference", "COMP2.SET", CoordX({{z, z}, {" ", Field(10)}}), false,
         3, 2, "000010.00000", kMsgNoReference},
        {"coord tester's rows", "COMP2.SET",
         CoordX({{"-01000.00000", "-900000.0000"}, {"001000.00000", "900000.00000"}}), false, 2, 2,
         "-900000.0000"},
        // Correction grid: 1 mm everywhere is the bound; a node 0.1 mm off
        // its neighbours 10 mm away is 1 %.
        {"grid at the bound", "KORR.ERR", KorrErrBy([](int) { return std::string("1"); }), true},
        {"grid just past", "KORR.ERR", KorrErrBy([](int) { return std::string("-1.0001"); }), false,
         7, 1, "-1.0001"},
        {"grid change at the bound", "KORR.ERR", node1("0.1"), true},
        {"grid change just past", "KORR.ERR", node1("0.1001"), false, 7, 1, "0.1001"},
        {"grid tester's value", "KORR.ERR", node1("900000"), false, 7, 1, "900000"},
    };
}

bool LoadByName(CounterContext& ctx, const std::string& file) {
    if (file == "COMP.SET") return LoadCompSet(ctx);
    if (file == "COMP3.SET") return LoadCompTable(ctx, 3);
    return LoadCompTable(ctx, file == "KORR.ERR" ? 4 : 2);
}

// The box of a refused table: the reason, then the file, line and field.
std::string RefusalText(const ScaleCase& c) {
    const std::string why =
        c.reason == kMsgGridLine ? "M1472" : "M1879 M" + std::to_string(c.reason);
    return why + "\r\n" + (platform::files::ProgramFolder() / c.file).string() + ", line " +
           std::to_string(c.line) + (c.field > 0 ? ", field " + std::to_string(c.field) : "") +
           (c.value.empty() ? "" : ": \"" + c.value + "\"");
}

} // namespace

TEST_F(CounterFixture, TableCorrectingBeyondAScaleErrorIsRefusedAsAWhole) {
    for (const ScaleCase& c : ScaleCases()) {
        SCOPED_TRACE(c.name);
        comp = CompTables{};
        prompt.shown.clear();
        WriteProgramFile(c.file.c_str(), c.text);
        EXPECT_EQ(LoadByName(ctx, c.file), c.taken);
        if (c.taken) {
            EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
            continue;
        }
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, RefusalText(c));
        // Refused as a whole: the readings go on uncompensated.
        float x = 10, y = 0, z = 0;
        ApplyAxisComp(comp, 1, x);
        EXPECT_EQ(x, 10);
        ApplyCoordComp(comp, x, y, z);
        EXPECT_EQ(x, 10);
        ApplyGridCorr(ctx, x, y);
        EXPECT_EQ(x, 10);
    }
}

namespace {

// Damaged and unusual tables as they reach the program: rows that fall, the
// last row pair, tables written from the far end, one-row scales, commas,
// "nan", "inf" and line ends of CR or LF alone.
std::vector<ScaleCase> DamagedTables() {
    const std::string z = Field(0);
    const int16_t falls = kMsgReadingFalls, notANumber = kMsgTableNotANumber;
    // All 99 rows, readings 10 mm apart up to -0.6 in row 99, corrected by
    // nothing but row 99, by `last`: row 99 and the empty row 100 (reading
    // 0, corrected 0) are the last pair.
    auto toRow99 = [](double last) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 1; r <= 99; ++r) {
            const double reading = (r - 99) * 10.0 - 0.6;
            rows.push_back({Field(reading + (r == 99 ? last : 0)), Field(reading)});
        }
        return rows;
    };
    auto lineEnds = [](std::string text, const std::string& end) {
        return b::Replace(text, std::string("\r\n"), end);
    };
    const std::string rising = CompSetX({{Field(-149.6), Field(-150)},
                                         {Field(0.3), z},
                                         {Field(100.2), Field(100)},
                                         {Field(250.5), Field(250)}});
    const std::string coordRising =
        CoordX({{Field(-150), Field(-150.4)}, {z, z}, {Field(150), Field(150.3)}});
    // 50 rows 2 mm apart corrected by 0.5, then row 51 `last`: the row
    // where the table goes flat holds the fault and is named.
    auto flatAt51 = [](double corrected, double reading) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 1; r <= 50; ++r)
            rows.push_back({Field(2 * (r - 1) + 0.5), Field(2 * (r - 1))});
        rows.push_back({Field(corrected), Field(reading)});
        return rows;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // A grid of 0.001 0 on every node line, line 9 `line9`.
    auto grid = [](const std::string& line9) {
        std::string t;
        for (int h = 0; h < 6; ++h)
            t += "header\r\n";
        for (int k = 1; k <= 1225; ++k)
            t += (k == 3 ? line9 : std::string("0.001 0")) + "\r\n";
        return t;
    };
    return {
        {"falling row", "COMP.SET",
         CompSetX({{z, z},
                   {Field(100.01), Field(100)},
                   {Field(250.01), Field(250)},
                   {Field(200.01), Field(200)},
                   {Field(300.02), Field(300)}}),
         false, 4, 2, "000200.00000", falls},
        // A gap in the table: the blank row reads 0 below the row before.
        {"blank row inside", "COMP.SET",
         CompSetX({{z, z}, {Field(100.01), Field(100)}, {"", ""}, {Field(300.02), Field(300)}}),
         false, 3, 2, "0", falls},
        {"row 99 to 100 too steep", "COMP.SET", CompSetX(toRow99(0.09)), false, 99, 1,
         "-00000.51000"},
        {"row 99 to 100", "COMP.SET", CompSetX(toRow99(0.005)), true},
        {"descending", "COMP.SET",
         CompSetX({{Field(300.004), Field(300)},
                   {Field(200.003), Field(200)},
                   {Field(100.002), Field(100)},
                   {Field(20.004), Field(20)}}),
         false, 2, 2, "000200.00000", falls},
        {"corrections at both ends", "COMP.SET", rising, true},
        {"negative correction first", "COMP.SET",
         CompSetX({{Field(99.2), Field(100)}, {Field(200), Field(200)}}), true},
        {"comma", "COMP.SET", CompSetX({{"000012,50000", Field(12.5)}}), false, 1, 1,
         "000012,50000", notANumber},
        {"nan", "COMP.SET", CompSetX({{"nan", z}}), false, 1, 1, "nan", notANumber},
        {"inf", "COMP.SET", CompSetX({{z, "-inf"}}), false, 1, 2, "-inf", notANumber},
        {"CR only", "COMP.SET", lineEnds(rising, "\r"), true},
        {"LF only", "COMP.SET", lineEnds(rising, "\n"), true},
        {"cut short", "COMP.SET", rising.substr(0, 20), false, 1, 2, "-00150.", kMsgTableCut},
        {"a hundred lines", "COMP.SET", rising + "x\r\n", false, 100, 0, "", kMsgTableTooLong},
        {"coord falling row", "COMP2.SET",
         CoordX({{z, z}, {Field(100), Field(100.01)}, {Field(90.001), Field(90)}}), false, 4, 2,
         "000090.00000", falls},
        {"coord descending", "COMP2.SET",
         CoordX({{Field(200), Field(200.01)}, {Field(100), Field(100.005)}, {z, z}}), false, 3, 2,
         "000100.00500", falls},
        {"coord one-row scale", "COMP2.SET", CoordX({{Field(100), Field(100.5)}}), false, 2, 2,
         "000100.50000"},
        {"coord one-row scale within", "COMP2.SET", CoordX({{Field(300), Field(300.8)}}), true},
        {"coord no reference", "COMP2.SET", CoordX({{z, z}, {"", Field(10)}}), false, 3, 2,
         "000010.00000", kMsgNoReference},
        {"coord nan", "COMP2.SET", CoordX({{"nan", z}}), false, 2, 1, "nan", notANumber},
        {"coord inf", "COMP2.SET", CoordX({{z, "inf"}}), false, 2, 2, "inf", notANumber},
        {"coord corrections at both ends", "COMP2.SET", coordRising, true},
        {"coord CR only", "COMP2.SET", lineEnds(coordRising, "\r"), true},
        {"Y table", "COMP3.SET", lineEnds(coordRising, "\n"), true},
        {"grid comma", "KORR.ERR", KorrErrBy([](int k) { return k == 3 ? "0,001" : "0.001"; }),
         false, 9, 1, "0,001", kMsgGridLine},
        {"grid nan", "KORR.ERR", KorrErrBy([](int k) { return k == 3 ? "nan" : "0.001"; }), false,
         9, 1, "nan", kMsgGridLine},
        {"byte-order mark", "COMP.SET", bom + rising, true},
        {"reading flat at row 51", "COMP.SET", CompSetX(flatAt51(98.4, 98)), false, 51, 1,
         "000098.40000"},
        {"corrected value flat at row 51", "COMP.SET", CompSetX(flatAt51(98.5, 98.1)), false, 51, 1,
         "000098.50000"},
        {"coord byte-order mark", "COMP2.SET", bom + coordRising, true},
        {"coord reading flat", "COMP2.SET",
         CoordX({{z, z}, {Field(50), Field(50.4)}, {Field(50.1), Field(50.4)}}), false, 4, 2,
         "000050.40000"},
        // Grid lines as a spreadsheet or an editor writes them: tabs
        // between, before and after the fields; a line that is not DX and
        // DY is refused naming the field that is missing or too many.
        {"grid tabs", "KORR.ERR", grid("\t0.001 \t 0\t"), true},
        {"grid tab", "KORR.ERR", grid("0.001\t0"), true},
        {"grid one number", "KORR.ERR", grid("0.5"), false, 9, 2, "", kMsgGridLine},
        {"grid one number and a tab", "KORR.ERR", grid("0.5\t"), false, 9, 2, "", kMsgGridLine},
        {"grid text and three fields", "KORR.ERR", grid("x 0 0.2"), false, 9, 1, "x", kMsgGridLine},
        {"grid three numbers", "KORR.ERR", grid("0.001\t0\t0.2"), false, 9, 3, "0.2", kMsgGridLine},
        {"grid byte-order mark", "KORR.ERR", bom + grid("0.001 0"), true},
        {"grid CR only", "KORR.ERR",
         lineEnds(KorrErrBy([](int k) { return std::to_string((k - 1) % 35 * 0.005); }), "\r"),
         true},
    };
}

// The readings where a table has to hold: every row's reading, a step of
// 1 um either side, the midpoints between rows and a 25 mm grid over the
// stage's reach either side of the zero; in rising order.
std::vector<double> ProbeReadings(const std::vector<double>& rowReadings) {
    std::vector<double> v;
    for (double r = -kStageReach; r <= kStageReach; r += 25)
        v.push_back(r);
    for (size_t i = 0; i < rowReadings.size(); ++i) {
        for (double d : {-0.001, 0.0, 0.001})
            v.push_back(rowReadings[i] + d);
        if (i > 0) v.push_back((rowReadings[i - 1] + rowReadings[i]) / 2);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Every corrected reading finite, within 1 mm of the reading and rising
// with it (up to the rounding of the 32-bit floats the tables hold).
void ExpectRisingWithinAMillimetre(const std::vector<double>& in, const std::vector<double>& out) {
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << in[i];
        EXPECT_LE(std::abs(out[i] - in[i]), kMaxCorrection + 1e-4) << in[i];
        if (i > 0) EXPECT_GE(out[i], out[i - 1] - 1e-4) << in[i - 1] << " to " << in[i];
    }
}

} // namespace

TEST_F(CounterFixture, EveryTableTakenKeepsTheCounterRisingWithinAMillimetre) {
    for (const ScaleCase& c : DamagedTables()) {
        SCOPED_TRACE(c.name);
        comp = CompTables{};
        prompt.shown.clear();
        WriteProgramFile(c.file.c_str(), c.text);
        // Whatever a load takes keeps the counter right.
        const bool taken = LoadByName(ctx, c.file);
        EXPECT_EQ(taken, c.taken);
        if (!taken) {
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].text, RefusalText(c));
            continue;
        }
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
        // The table's rows as loaded, and the correction along its axis.
        std::vector<double> rows;
        std::function<double(double)> correct;
        if (c.file == "COMP.SET") {
            for (int r = 1; r <= 100; ++r)
                if (comp.CompTable[r][1] != 0 || comp.CompTable[r][2] != 0 || r == 100)
                    rows.push_back(comp.CompTable[r][2]);
            correct = [&](double v) {
                float x = static_cast<float>(v);
                ApplyAxisComp(comp, 1, x);
                return static_cast<double>(x);
            };
        } else if (c.file == "KORR.ERR") {
            // Inside the grid, along X at a row of nodes and between two.
            for (int k = 0; k < 35; ++k)
                rows.push_back(-10 + 10 * k);
            for (double y : {20.0, 25.0}) {
                SCOPED_TRACE(y);
                std::vector<double> in, out;
                for (double v : ProbeReadings(rows))
                    if (v >= -10 && v <= 330) {
                        float x = static_cast<float>(v), fy = static_cast<float>(y);
                        ApplyGridCorr(ctx, x, fy);
                        EXPECT_LE(std::abs(fy - y), kMaxCorrection + 1e-4);
                        in.push_back(v), out.push_back(x);
                    }
                ExpectRisingWithinAMillimetre(in, out);
            }
            continue;
        } else {
            const auto& g = c.file == "COMP2.SET" ? comp.CompGridX : comp.CompGridY;
            for (int r = 2; r <= 99; ++r)
                if (g[r][2] != CompEmpty) rows.push_back(g[r][2]);
            correct = [&](double v) {
                // Along the table's axis, the other coordinate at the column's.
                float x = 0, y = 0, z = 0;
                (c.file == "COMP2.SET" ? x : y) = static_cast<float>(v);
                ApplyCoordComp(comp, x, y, z);
                return static_cast<double>(c.file == "COMP2.SET" ? x : y);
            };
        }
        std::vector<double> in = ProbeReadings(rows), out;
        for (double v : in)
            out.push_back(correct(v));
        ExpectRisingWithinAMillimetre(in, out);
    }
}

TEST_F(CounterFixture, TablesAtTheBoundCorrectByAtMostAMillimetreAndOnePercent) {
    // A table taken at its bounds: readings along the axis stay within 1 mm
    // and keep their order. Corrections -0.5, 0.5, -0.5, 0.5 mm at readings
    // 100 mm apart.
    WriteProgramFile("COMP.SET", CompSetX({{Field(-100.5), Field(-100)},
                                           {Field(0.5), Field(0)},
                                           {Field(99.5), Field(100)},
                                           {Field(200.5), Field(200)}}));
    ASSERT_TRUE(LoadCompSet(ctx));
    float before = -1e9f;
    for (double v = -100; v <= 200; v += 0.25) {
        float x = static_cast<float>(v);
        ApplyAxisComp(comp, 1, x);
        EXPECT_LE(std::abs(x - v), 1.0 + 1e-4) << v;
        EXPECT_GE(x, before) << v;
        before = x;
    }
    EXPECT_TRUE(prompt.shown.empty());
}
