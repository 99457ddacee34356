// Compensation tables: the corrections against hand-computed values, and the
// loaders' handling of good and broken files in the program folder.
#include "counters/Compensation.h"
#include "CounterFixture.h"
#include "platform/files/Files.h"

#include <fstream>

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
        {1, -1, -1},        // below the first reading
        {1, 25, 25},        // above the last filled positive reading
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
    // Equal bracketing readings: everything comes back as it came in.
    t.CompGridX[3][2] = 0; // readings 0, 0 at rows 2, 3
    x = 0, y = 10;
    ApplyCoordComp(t, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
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
    const std::string compFile = (platform::files::ProgramFolder() / "COMP.SET").string();
    EXPECT_EQ(prompt.shown[0].text,
              "ERROR CODE IS 62\r\n\"Input past end of file\"\r\n" + compFile + ", line 1");
    EXPECT_FLOAT_EQ(comp.CompTable[1][1], 11);
    std::filesystem::remove(platform::files::ProgramFolder() / "COMP.SET");
    EXPECT_FALSE(LoadCompSet(ctx));
    EXPECT_EQ(prompt.shown.back().text, "ERROR CODE IS 53\r\n\"File not found\"\r\n" + compFile);
}

TEST_F(CounterFixture, CoordTableShortRowKeepsItsRemainingCells) {
    comp.CompGridX[5][4] = 42;
    std::string text = ",000000.00000,000100.00000\r\n";
    for (int r = 2; r <= 99; ++r)
        text += r == 5 ? "000001.00000,000002.00000\r\n" : "\r\n";
    WriteProgramFile("COMP2.SET", text);
    ASSERT_TRUE(LoadCompTable(ctx, 2));
    EXPECT_EQ(comp.CompGridX[1][1], CompEmpty);
    EXPECT_FLOAT_EQ(comp.CompGridX[1][3], 100);
    EXPECT_FLOAT_EQ(comp.CompGridX[5][2], 2);
    EXPECT_EQ(comp.CompGridX[5][4], 42);        // past the row's last field
    EXPECT_EQ(comp.CompGridX[6][1], CompEmpty); // an empty line reads one empty field
}

namespace {

std::string KorrErr(int blankLine) {
    std::string t;
    for (int h = 0; h < 6; ++h)
        t += "header " + std::to_string(h) + "\r\n";
    for (int k = 1; k <= 1225; ++k) {
        if (k == blankLine)
            t += "   \r\n";
        else
            t += "  " + std::to_string(k * 0.001) + "  " + std::to_string(-k * 0.002) + " \r\n";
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
        {15, 25, 0.25f * 0.001f * (108 + 109 + 143 + 144)}, // cell of node 108, centre
        {10, 20, 0.108f},                                   // on a node: weight 1
        {-10, -10, 0.001f},                                 // the lowest corner node
        {330, 25, 0.5f * (0.140f + 0.175f)},                // right edge: column only
        {15, 330, 0.5f * (1.193f + 1.194f)},                // top edge: row only
        {330, 330, 1.225f},                                 // corner: node 1225
    };
    for (const Row& r : rows) {
        float x = r.x, y = r.y;
        ApplyGridCorr(ctx, x, y);
        EXPECT_NEAR(x - r.x, r.dx, 1e-4) << r.x << "," << r.y; // floats near 330
        EXPECT_NEAR(y - r.y, -2 * r.dx, 1e-4) << r.x << "," << r.y;
    }
    EXPECT_TRUE(prompt.shown.empty());
    // Outside: unchanged, and one message per excursion.
    for (int i = 0; i < 3; ++i) {
        float x = 331, y = 0;
        ApplyGridCorr(ctx, x, y);
        EXPECT_EQ(x, 331);
    }
    float x = 0, y = 0;
    ApplyGridCorr(ctx, x, y);
    x = 0, y = -10.5f;
    ApplyGridCorr(ctx, x, y);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].text, "M1405");
}

TEST_F(CounterFixture, KorrErrWithAWrongLineKeepsThePreviousGrid) {
    WriteProgramFile("KORR.ERR", KorrErr(0));
    ASSERT_TRUE(LoadCompTable(ctx, 4));
    std::string bad = KorrErr(0);
    bad.replace(bad.find("  0.010000"), 10, "  x.xxxxxx");
    WriteProgramFile("KORR.ERR", bad);
    EXPECT_FALSE(LoadCompTable(ctx, 4));
    EXPECT_EQ(
        prompt.shown.back().text.rfind(
            "M1472\r\n" + (platform::files::ProgramFolder() / "KORR.ERR").string() + ", line ", 0),
        0u)
        << prompt.shown.back().text;
    EXPECT_FLOAT_EQ(comp.KorrErrGrid[1].DX, 0.001f);
    EXPECT_FLOAT_EQ(comp.KorrErrGrid[1225].DX, 1.225f);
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
    EXPECT_NEAR(x, (10 + 0.108) / 25.4, 1e-6);
    EXPECT_NEAR(y, (20 - 0.216) / 25.4, 1e-6);
    EXPECT_EQ(z, 1);
}

namespace {

// A COMP.SET whose rows 1 and 2 map X readings 0 and 100 to 0 and `x100`.
std::string CompSetWithX(const std::string& x100) {
    std::string text =
        Field(0) + "," + Field(0) + ",-00000.00000,-00000.00000,-00000.00000," + "-00000.00000\r\n";
    std::string field = x100;
    field.resize(12, ' ');
    text += field + "," + Field(100) + ",-00000.00000,-00000.00000,-00000.00000,-00000.00000\r\n";
    for (int r = 3; r <= 99; ++r)
        text += "\r\n";
    return text;
}

// The first data line of KORR.ERR (node 1, at -10,-10) with `dx`, the rest 0.
std::string KorrErrWithDx(const std::string& dx) {
    std::string t;
    for (int h = 0; h < 6; ++h)
        t += "header\r\n";
    for (int k = 1; k <= 1225; ++k)
        t += (k == 1 ? dx : std::string("0")) + " 0\r\n";
    return t;
}

struct TableValue {
    std::string text;
    bool taken;
};

// A table field and its neighbours: in range, at the bound a field holds,
// just past it, far beyond it, tiny, and text that names no finite number.
const std::vector<TableValue>& TableValues() {
    static const std::vector<TableValue> values{
        {"50", true},        {"999999.99999", true}, {"-999999.9999", true}, {"1000000", false},
        {"-1000000", false}, {"1E30", false},        {"1E-300", true},       {"inf", false},
        {"-inf", false},     {"1E999", false},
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
        EXPECT_EQ(LoadCompTable(ctx, 4), tv.taken);
        if (tv.taken) {
            EXPECT_TRUE(prompt.shown.empty());
            EXPECT_FLOAT_EQ(comp.CompTable[2][1], static_cast<float>(b::Val(tv.text)));
            continue;
        }
        // Each refusal names the file, the line and the field; the tables
        // stay empty, so the readings go on uncompensated.
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_NE(prompt.shown[0].text.find(compFile + ", line 2: \"" + tv.text + "\""),
                  std::string::npos)
            << prompt.shown[0].text;
        EXPECT_NE(prompt.shown[1].text.find(korrFile + ", line 7: \"" + tv.text), std::string::npos)
            << prompt.shown[1].text;
        EXPECT_EQ(comp.CompTable[2][1], 0);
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
        std::string text = "," + Field(0) + "\r\n" + Field(0) + "," + tv.text + "\r\n";
        for (int r = 3; r <= 99; ++r)
            text += "\r\n";
        WriteProgramFile("COMP2.SET", text);
        EXPECT_EQ(LoadCompTable(ctx, 2), tv.taken);
        if (tv.taken) continue;
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.shown[0].text.find("COMP2.SET, line 2: \"" + tv.text + "\""),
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
    EXPECT_NEAR(gx, 10.108, 1e-4);
}
