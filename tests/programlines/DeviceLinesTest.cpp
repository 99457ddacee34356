// The fields of replayed motion, relative and key-in lines: each line as its
// writer produces it, read back to the values the run hands to the moves.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "TempHome.h"
#include "platform/profile/CheckedSettings.h"

#include "programlines/DeviceLines.h"

using namespace partprogram;

namespace {

void ExpectPoint(const std::optional<LinePoint>& p, float x, float y, float z) {
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, x);
    EXPECT_FLOAT_EQ(p->y, y);
    EXPECT_FLOAT_EQ(p->z, z);
}

} // namespace

TEST(DeviceLines, MovesAsTheirWritersProduceThem) {
    struct Case {
        const char* what;
        const char* line;
        bool ok;
        float x, y, z;
    };
    const Case cases[] = {
        {"motion dialog", "G01 X0012.500 Y-0003.250 Z0100.000", true, 12.5f, -3.25f, 100},
        {"image point with its mark", "G01 X0012.5000 Y0003.2500 Z-0001.0000 PT", true, 12.5f,
         3.25f, -1},
        {"serial box signs", "G01 X+0001.000 Y+0002.000 Z-0003.000", true, 1, 2, -3},
        {"a command smuggled into a field", "G01 X12;XQ#AAA Y1 Z1", false, 0, 0, 0},
        {"no Z", "G01 X0001.000 Y0002.000", false, 0, 0, 0},
        {"a field that is no number", "G01 X00A1.000 Y0002.000 Z0003.000", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = ReadControllerMove(c.line);
        ASSERT_EQ(p.has_value(), c.ok);
        if (c.ok) ExpectPoint(p, c.x, c.y, c.z);
    }
    // The 9 characters after each letter.
    ExpectPoint(ReadPointXYZ("G13 X0012.500 Y-003.250 Z0100.000"), 12.5f, -3.25f, 100);
    ExpectPoint(ReadMoveXY("G01 X0010.000 Y0005.000 Z0000.000"), 10, 5, 0);
    EXPECT_FALSE(ReadPointXYZ("G13 X0012.500 Y0001.000"));
    EXPECT_FALSE(ReadMoveXY("G01 Xnan Y1"));
    EXPECT_FALSE(FieldAfter("G01 X1e99 Y1", 'X'));
}

TEST(DeviceLines, ProbeTouchAimsGoHeadBeyondItsEndPoint) {
    // The serial CNC box's form: signed values, each followed by a comma.
    const auto g =
        ReadProbeMove("G03 X+0000.000, Y+0000.000, Z+0005.000 X+0000.000, Y+0000.000, Z+0000.000");
    ASSERT_TRUE(g);
    ExpectPoint(LinePoint(g->approach), 0, 0, 5);
    ExpectPoint(LinePoint(g->end), 0, 0, 0);
    const LinePoint t = ProbeTarget(g->approach, g->end, 10);
    EXPECT_FLOAT_EQ(t.x, 0);
    EXPECT_FLOAT_EQ(t.y, 0);
    EXPECT_FLOAT_EQ(t.z, -10);
    // Sideways, and the degenerate line whose two points coincide.
    const LinePoint s = ProbeTarget({100, 80, -5}, {109, 80, -5}, 2);
    EXPECT_FLOAT_EQ(s.x, 111);
    EXPECT_FLOAT_EQ(s.y, 80);
    const LinePoint same = ProbeTarget({1, 2, 3}, {1, 2, 3}, 10);
    EXPECT_FLOAT_EQ(same.z, 3);
    EXPECT_FALSE(ReadProbeMove("G03 X+0000.000, Y+0000.000, Z+0005.000"));
}

TEST(DeviceLines, RelativeLineTakesItsRadiusAfterTheFirstR) {
    const auto r = ReadRelativeLine("R01 X0010.000 Y0005.000 R0002.500");
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->x, 10);
    EXPECT_FLOAT_EQ(r->y, 5);
    EXPECT_FLOAT_EQ(r->r, 2.5f);
    EXPECT_FALSE(ReadRelativeLine("R01 X0010.000 Y0005.000"));
}

TEST(DeviceLines, PointKeyInValuesSplitAtBlanksAndCommas) {
    struct Case {
        const char* text;
        bool ok;
        double v1, v2, v3;
    };
    const std::array<double, 3> previous{7, 8, 9};
    const Case cases[] = {
        {"1.5,,2.5  3.5", true, 1.5, 2.5, 3.5},
        {"1.5 2.5", true, 1.5, 8, 2.5}, // the middle value stays as the last line left it
        {"1,2,3 ", true, 1, 2, 0},
        {"1 2 3 4", true, 1, 2, 4},
        {"1 2 3 4 5", false, 0, 0, 0}, // a fourth separator
        {"-1,-2.25,x", true, -1, -2.25, 0},
        {"1e999 2 3", false, 0, 0, 0},   // beyond a number
        {"1 2 1000000", false, 0, 0, 0}, // beyond the stage's reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = SplitPointKeyIn(c.text, previous);
        ASSERT_EQ(v.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ((*v)[0], c.v1);
        EXPECT_DOUBLE_EQ((*v)[1], c.v2);
        EXPECT_DOUBLE_EQ((*v)[2], c.v3);
    }
}

// How far a probing move aims beyond its touch point: a distance from 0 to
// the stage's reach; anything else reads as 10 and is noted with the file,
// the key and the value.
TEST(DeviceLines, ProbeOvertravelLiesWithinTheStagesReach) {
    TempHome home;
    struct Case {
        const char* text;
        double read; // 10 and noted: refused
        bool noted;
    } cases[] = {
        {"5", 5, false},           {"0", 0, false},       {"-0.001", 10, true},
        {"999999", 999999, false}, {"1000000", 10, true}, {"1E30", 10, true},
        {"1E-300", 1e-300, false}, {"-1E30", 10, true},   {"1E999", 10, true},
        {"inf", 0, false}, // no leading number reads 0, as every setting
    };
    for (const Case& c : cases) {
        platform::profile::ResetReplacedSettings();
        std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\ngoHead=" << c.text << "\n";
        EXPECT_DOUBLE_EQ(ProbeOvertravel("Tav25D.INI"), c.read) << c.text;
        const auto noted = platform::profile::TakeReplacedSettings();
        ASSERT_EQ(noted.size(), c.noted ? 1u : 0u) << c.text;
        if (c.noted) {
            EXPECT_EQ(noted[0].file, home.file("Tav25D.INI").string());
            EXPECT_EQ(noted[0].key, "goHead");
            EXPECT_EQ(noted[0].found, c.text);
            EXPECT_EQ(noted[0].used, "10");
        }
    }
    // Without the key: the default, nothing noted.
    std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\n";
    EXPECT_DOUBLE_EQ(ProbeOvertravel("Tav25D.INI"), 10);
    EXPECT_TRUE(platform::profile::TakeReplacedSettings().empty());
}
