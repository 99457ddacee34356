/*
 * Checks the rescale table kept for each magnification: the factor worked out from its points, the
 * file it is saved to and loaded from, and the refusal of unusable files. A RescaleState gets its
 * points from calibration circles or from a file, and GetRescaleFactor weights them by distance.
 * RescaleTableLoaded is -1 when a load succeeded and 0 when it did not; after a failed load
 * RescaleCount can differ from the number of points held.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempHome.h"
#include "optics/RescaleTable.h"
#include "platform/basic/Basic.h"

using namespace optics;

namespace {

// StartCalibration has to come first: it leaves an unused element 0, so that the first point
// pushed gets index 1.
RescaleState Table(std::initializer_list<RescalePoint> points) {
    RescaleState s;
    s.StartCalibration();
    for (const RescalePoint& p : points)
        s.RescaleTable.push_back(p);
    s.RescaleCount = static_cast<int32_t>(points.size());
    s.RescaleTableLoaded = -1;
    return s;
}

void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

TEST(RescaleFactor, InverseDistanceToTheFourth) {
    const RescaleState s = Table({{0, 0, 1}, {10, 0, 1.1}});
    // Halfway between the points both weights are equal, which gives the plain mean of 1 and 1.1.
    EXPECT_DOUBLE_EQ(GetRescaleFactor(s, 5, 0), 1.05);
    // Weights 1/2^4 and 1/8^4.
    EXPECT_NEAR(GetRescaleFactor(s, 2, 0), (1 / 16.0 + 1.1 / 4096) / (1 / 16.0 + 1 / 4096.0),
                1e-15);
    EXPECT_NEAR(GetRescaleFactor(s, 2, 0), 1.000389, 1e-6);
    // On a table point its own factor, however far the others lie.
    const RescaleState far = Table({{0, 0, 1}, {1e6, 1e6, 7}, {320, 240, 1.02}});
    // The distance is 0 here and its inverse has no value, so the point's own factor must come
    // back exactly.
    EXPECT_EQ(GetRescaleFactor(far, 320, 240), 1.02);
    // With no points there is nothing to weight, and the caller gets an error instead of a factor.
    EXPECT_THROW(GetRescaleFactor(Table({}), 1, 1), platform::basic::RuntimeError);
}

TEST(RescaleFile, WrittenAndReadBackByMagnification) {
    TempHome home;
    RescaleState s;
    s.StartCalibration();
    EXPECT_EQ(s.AddCalibrationCircle(320, 240, 80), 1);
    // The first circle sets the reference and gets factor 1. Later factors are the size over that
    // reference: 80.8 / 80 is 1.01 and 79.2 / 80 is 0.99.
    EXPECT_DOUBLE_EQ(s.AddCalibrationCircle(20.5, 15, 80.8), 1.01);
    s.AddCalibrationCircle(600, 460, 79.2);
    ASSERT_TRUE(SaveRescaleTable(s, 2, home.path()));
    std::ifstream in(home.file("Comp42.set"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The point count comes first, then one x,y,factor line for each point. The file is read in
    // binary so that the CR LF line ends are compared too.
    EXPECT_EQ(text, "3\r\n320,240,1\r\n20.5,15,1.01\r\n600,460,0.99\r\n");
    EXPECT_EQ(EntriesIn(home.path()), 1);

    RescaleState r;
    LoadRescaleTable(r, 2, home.path());
    EXPECT_EQ(r.RescaleTableLoaded, -1);
    ASSERT_EQ(r.RescaleCount, 3);
    EXPECT_EQ(r.RescaleTable[2].x, 20.5);
    EXPECT_EQ(r.RescaleTable[3].factor, 0.99);
    // Magnification 0 has a file of its own in the same folder.
    ASSERT_TRUE(SaveRescaleTable(s, 0, home.path()));
    EXPECT_TRUE(std::filesystem::exists(home.file("Comp40.set")));
}

TEST(RescaleFile, DamagedOrMissingFilesLeaveTheTableOutOfUse) {
    TempHome home;
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        int16_t loaded;
        int32_t count;
        // Counts complete points only. Fields are read on across line ends, so "1,2", "1.5,4,5,1"
        // gives the points (1, 2, 1.5) and (4, 5, 1).
        size_t pointsRead;
    } cases[] = {
        {"fields over lines", "2\r\n1,2\r\n1.5,4,5,1\r\n", -1, 2, 2},
        {"no zero before the point", "1\r\n.5,-.25,1.5\r\n", -1, 1, 1},
        {"one point short", "3\r\n1,2,1\r\n3,4,1\r\n", 0, 3, 2},
        {"not a number", "2\r\n1,2,1\r\n3,x,1\r\n", 0, 2, 1},
        {"count of 0", "0\r\n", 0, 0, 0},
        {"negative count", "-2\r\n1,2,1\r\n", 0, 9, 1},
        {"factor 0", "1\r\n1,2,0\r\n", 0, 1, 0},
        {"infinite field", "1\r\n1e999,2,1\r\n", 0, 1, 0},
        {"no file", nullptr, 0, 9, 1},
    };
    for (const Case& c : cases) {
        // The file of the case before has to go, or the "no file" case would load it.
        std::filesystem::remove(home.file("Comp43.set"));
        if (c.text) Write(home.file("Comp43.set"), c.text);
        // What an earlier load left: one point, count 9.
        RescaleState s = Table({{1, 1, 1}});
        // Count 9 does not match the single point, so a state left untouched can be recognised. A
        // missing file and a negative count keep both; a count of 0 is taken over and empties the
        // table.
        s.RescaleCount = 9;
        LoadRescaleTable(s, 3, home.path());
        EXPECT_EQ(s.RescaleTableLoaded, c.loaded) << c.name;
        EXPECT_EQ(s.RescaleCount, c.count) << c.name;
        // Element 0 is not a point and is left out.
        EXPECT_EQ(s.RescaleTable.size() - 1, c.pointsRead) << c.name;
    }
}

TEST(RescaleFile, AFailedSaveSaysWhy) {
    TempHome home;
    RescaleState s = Table({{1, 2, 1}});
    std::string error;
    EXPECT_FALSE(SaveRescaleTable(s, 1, home.file("no such folder"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(RescaleFile, FactorsOutsideTheLensRangeAreRefusedNamingLineAndValue) {
    TempHome home;
    struct Case {
        std::string factor;
        // The range is 0.5 to 2 with both ends included.
        bool taken;
    } cases[] = {
        {"1", true},        {"0.5", true},   {"2", true},       {"0.49999", false},
        {"2.00001", false}, {"1E-7", false}, {"1E-300", false}, {"1E30", false},
        {"inf", false},     {"-1", false},   {"1E999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        Write(home.file("Comp41.set"), "2\r\n320,240,1\r\n20,15," + c.factor + "\r\n");
        RescaleState s;
        const auto refused = LoadRescaleTable(s, 1, home.path());
        EXPECT_EQ(s.RescaleTableLoaded, c.taken ? -1 : 0);
        EXPECT_EQ(refused.has_value(), !c.taken);
        if (!refused) continue;
        EXPECT_EQ(refused->file, home.file("Comp41.set").string());
        EXPECT_EQ(refused->line, 3);
        EXPECT_EQ(refused->field, "factor");
        // The value is reported as the text in the file, so "1E999" can be shown although it fits
        // no double.
        EXPECT_EQ(refused->value, c.factor);
    }
    // A missing file is no refusal; a missing field is told at its line.
    std::filesystem::remove(home.file("Comp41.set"));
    RescaleState s;
    // The returned refusal alone does not tell whether a table was loaded; RescaleTableLoaded
    // does.
    EXPECT_FALSE(LoadRescaleTable(s, 1, home.path()));
    Write(home.file("Comp41.set"), "1\r\n320,240\r\n");
    const auto refused = LoadRescaleTable(s, 1, home.path());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->field, "factor");
    EXPECT_EQ(refused->line, 3); // where it was looked for: the end
}
