// Stage units, machine coordinates and the target compensation, in 32-bit
// floats as the moves compute them.
#include "motion/controller/Coordinates.h"
#include "MachineParts.h"

#include <gtest/gtest.h>

namespace {

// Supplies the counter context and compensation tables, and helpers that reduce the three-axis
// conversions to X.
struct CoordinatesTest : ::testing::Test, CounterParts {
    void Interface(const char* letter, int16_t galilDMC, float xOffset, float originX) {
        cs.LinearCard = letter;
        cs.GalilDMC = galilDMC;
        cs.Xoffset = xOffset;
        // Factor 1 and origin 0 keep Y and Z neutral, so a case is described by its X values
        // alone.
        cs.Yoffset = cs.Zoffset = 1;
        cs.PosiOffsetX = originX;
        cs.PosiOffsetY = cs.PosiOffsetZ = 0;
    }
    // The conversion works in place through references; x is this function's own copy, so the
    // caller's value stays unchanged.
    float ToMachine(float x) {
        float y = 0, z = 0;
        motion::StageToMachPoint(ctx, x, y, z);
        return x;
    }
    float ToStage(float x) {
        float y = 0, z = 0;
        motion::MachToStagePoint(ctx, x, y, z);
        return x;
    }
};

} // namespace

TEST_F(CoordinatesTest, StageAndMachineByInterfaceFactorOriginAndUnit) {
    struct Case {
        const char* what;
        const char* letter;
        int16_t galilDMC;
        float xOffset, originX;
        const char* unit;
        float stage, machine;
    } cases[] = {
        {"controller: turned, halved, less the origin", "O", 1, -0.5f, 10, "MM", 100, -60},
        {"scale interface: the raw reading turned", "B", 0, 1, 0, "MM", 5, -5},
        {"scale interface in inch: an origin of 1 inch is 25.4 mm", "B", 0, 1, 1, "INCH", 100,
         -125.4f},
        {"controller in inch: the origin as it stands", "O", 1, 1, 1, "INCH", 100, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Interface(c.letter, c.galilDMC, c.xOffset, c.originX);
        ks.Unit = c.unit;
        EXPECT_FLOAT_EQ(ToMachine(c.stage), c.machine);
        EXPECT_FLOAT_EQ(ToStage(c.machine), c.stage);
    }
}

TEST_F(CoordinatesTest, PerAxisTableInterpolatesAndEmptyRowsShiftByTheLastDifference) {
    // Fills the whole table with the chosen empty value first, then row 0 and three points: column
    // 1 holds the true position, column 2 the reading.
    auto load = [&](float emptyCell) {
        for (auto& row : comp.CompTable)
            row.fill(emptyCell);
        comp.CompTable[0].fill(0);
        const float truth[3] = {0, 100, 200}, reading[3] = {0, 100.1f, 200.3f};
        for (size_t r = 1; r <= 3; ++r)
            comp.CompTable[r][1] = truth[r - 1], comp.CompTable[r][2] = reading[r - 1];
    };
    struct Case {
        float in, out;
    };
    load(counters::CompEmpty);
    // Between rows the reading is interpolated: 150 lies halfway from 100.1 to 200.3, so 150.2.
    // Past the last filled row its difference is carried on, 200.3 - 200 = 0.3, so 250 becomes
    // 250.3. Below the first point, -5 stays as it is.
    for (const Case& c : {Case{50, 50.05f}, Case{150, 150.2f}, Case{100, 100.1f}, Case{-5, -5},
                          Case{250, 250.3f}, Case{0, 0}}) {
        float v = c.in;
        motion::InterpAxisComp(comp, 1, v);
        EXPECT_FLOAT_EQ(v, c.out) << c.in;
    }
    // Zeros in the empty rows instead: beyond the last filled row nothing changes.
    load(0);
    float v = 250;
    motion::InterpAxisComp(comp, 1, v);
    EXPECT_FLOAT_EQ(v, 250);
}

TEST_F(CoordinatesTest, GridColumnWithOneFilledRowScalesAndZStays) {
    for (auto* g : {&comp.CompGridX, &comp.CompGridY})
        for (auto& row : *g)
            row.fill(counters::CompEmpty);
    // Column 2 of the X grid stands at Y 0; its one filled row at X 100 reads 100.2.
    comp.CompGridX[1][2] = 0;
    // Rows 2 to 4 stay empty, so the filled row has to be found past a gap.
    comp.CompGridX[5][1] = 100;
    comp.CompGridX[5][2] = 100.2f;
    float x = 50, y = 0, z = 7.25f;
    motion::InterpGridComp(comp, x, y, z);
    // With a single filled row the correction is a ratio: 100.2 / 100 = 1.002, and 50 x 1.002 =
    // 50.1.
    EXPECT_FLOAT_EQ(x, 50.1f);
    EXPECT_FLOAT_EQ(y, 0); // no column of the Y grid: unchanged
    // Compared exactly, since Z must pass through without any arithmetic that could round it.
    EXPECT_EQ(z, 7.25f);
}
