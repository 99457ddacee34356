/*
 * Checks how the text of a hole list becomes program lines. Text built in memory goes through
 * ReadHoleList, which yields holes, hole counts per group and a diameter per tool, or else a fault
 * with its line. ConvertHoleList then turns each group it accepts into three lines per hole, using
 * the scale, ring width and unit factor of the settings. The cases depend on the fixed layout of
 * the built text, because the expected fault lines are counted from its first header line. The
 * last test covers only the naming of the output file.
 */
#include "programlines/HoleList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pp = partprogram;

namespace {

// A hole list: three header lines, the tool table, "%", the body and "M30".
std::string List(const std::vector<std::string>& tools, const std::vector<std::string>& body,
                 const char* end = "M30") {
    std::string t = "M48\r\nMETRIC\r\n;holes\r\n";
    for (const auto& l : tools)
        t += l + "\r\n";
    t += "%\r\n";
    for (const auto& l : body)
        t += l + "\r\n";
    // A null end leaves the closing line out, which is how the missing end line is tested.
    if (end) t += std::string(end) + "\r\n";
    return t;
}

// A failed read is reported with its fault line and gives an empty list, so the calling test goes
// on without dereferencing an empty optional.
pp::HoleList Read(const std::string& text) {
    pp::HoleListProblem problem{};
    const auto list = pp::ReadHoleList(text, &problem);
    EXPECT_TRUE(list.has_value()) << "line " << problem.lineNo << ": " << problem.line;
    return list.value_or(pp::HoleList{});
}

// At 10 pixels per millimetre with a ring of 20 pixels.
pp::HoleProgramSettings Settings() {
    pp::HoleProgramSettings s;
    s.scaleLength = 10;
    s.ringWidth = 20;
    return s;
}

std::vector<std::string> Lines(const pp::HoleProgram& p) {
    return p.lines;
}

} // namespace

TEST(HoleList, GroupsTakeTheDiameterOfToolNumberGroupWhateverTheSelectsName) {
    // Three holes under the first select, two under the second; the selects
    // name tools 7 and 3, but group 1 takes tool 1 and group 2 tool 2. A
    // hole before the first select belongs to group 1.
    const pp::HoleList list =
        Read(List({"T01C2.0", "T02C4.0", "T07C9.0"},
                  {"X1.0Y1.0", "T07", "X2.0Y2.0", "X3.0 Y-3.5", "T03", "X4.0Y4.0", "X5.0Y5.0"}));
    EXPECT_EQ(list.groups, 2);
    EXPECT_EQ(list.holeCount[1], 3);
    EXPECT_EQ(list.holeCount[2], 2);
    ASSERT_EQ(list.holes.size(), 5u);
    EXPECT_FLOAT_EQ(list.holes[2].y, -3.5f);
    const pp::HoleProgram p = pp::ConvertHoleList(list, Settings());
    EXPECT_TRUE(p.skipped.empty());
    ASSERT_EQ(p.lines.size(), 15u);
    // Radius 1 mm = 10 px: ring 20..0 px, reference radius (10 + 10) / 10.
    EXPECT_EQ(p.lines[0], "#141.0/XYDF");
    EXPECT_EQ(p.lines[1], "R01 X0001.000 Y0001.000 R0002.000");
    EXPECT_EQ(p.lines[2], "[CI 320.0000 240.0000 20.0000 0.0000]");
    EXPECT_EQ(p.lines[7], "R01 X0003.000 Y-0003.500 R0002.000");
    // Radius 2 mm = 20 px: ring 30..10 px.
    EXPECT_EQ(p.lines[10], "R01 X0004.000 Y0004.000 R0003.000");
    EXPECT_EQ(p.lines[11], "[CI 320.0000 240.0000 30.0000 10.0000]");
    EXPECT_EQ(p.lines[14], "[CI 320.0000 240.0000 30.0000 10.0000]");
}

TEST(HoleList, ConversionTable) {
    struct Case {
        const char* what;
        std::string tool;              // tool 1 of the table
        double ringWidth, unitFactor;  // CircleR as read, unit factor
        std::vector<std::string> want; // the lines of the one hole at X1 Y2
        int16_t skipped;               // message of a skipped group, 0 for none
        const char* skippedDia;
    };
    // The ring lies half its width to each side of the hole's edge, in pixels. For 46 mm the
    // radius is 23 mm = 230 px, giving 240 and 220, and 240 is the largest outer radius taken;
    // 46.2 mm gives 231 + 10 = 241 and is skipped. An inner radius of 0 passes, a negative one
    // does not. For inches, 0.1 / 2 * 25.4 = 1.27 mm = 12.7 px, so the ring is 22.7 to 2.7 px and
    // the reference radius 2.27 mm.
    const Case cases[] = {
        {"1 mm: inner radius -5 px", "T01C1.0", 20, 1, {}, 1446, " 1"},
        {"46 mm: outer radius 240 px accepted",
         "T01C46.0",
         20,
         1,
         {"#141.0/XYDF", "R01 X0001.000 Y0002.000 R0024.000",
          "[CI 320.0000 240.0000 240.0000 220.0000]"},
         0,
         ""},
        {"46.2 mm: outer radius 241 px", "T01C46.2", 20, 1, {}, 1447, " 46.2"},
        {"inches",
         "T01C0.1",
         20,
         25.4,
         {"#141.0/XYDF", "R01 X0025.400 Y0050.800 R0002.270",
          "[CI 320.0000 240.0000 22.7000 2.7000]"},
         0,
         ""},
        {"a negative ring width counts by its size",
         "T01C2.0",
         -20,
         1,
         {"#141.0/XYDF", "R01 X0001.000 Y0002.000 R0002.000",
          "[CI 320.0000 240.0000 20.0000 0.0000]"},
         0,
         ""},
        {"CircleR abc reads 0: no ring",
         "T01C2.0",
         0,
         1,
         {"#141.0/XYDF", "R01 X0001.000 Y0002.000 R0001.000",
          "[CI 320.0000 240.0000 10.0000 10.0000]"},
         0,
         ""},
        {"radius 0 skipped without a word", "T01C0", 20, 1, {}, 0, ""},
        {"a tool line without C has diameter 0", "T01", 20, 1, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pp::HoleProgramSettings s = Settings();
        s.ringWidth = c.ringWidth;
        s.unitFactor = c.unitFactor;
        // The "T1" select is needed: a body without selects has no groups and would convert to
        // nothing.
        const pp::HoleProgram p = pp::ConvertHoleList(Read(List({c.tool}, {"T1", "X1.0Y2.0"})), s);
        EXPECT_EQ(Lines(p), c.want);
        // A message of 0 does not mean that lines were written: a group of radius 0 gives neither
        // lines nor an entry in skipped.
        if (c.skipped == 0) {
            EXPECT_TRUE(p.skipped.empty());
        } else {
            ASSERT_EQ(p.skipped.size(), 1u);
            EXPECT_EQ(p.skipped[0].group, 1);
            EXPECT_EQ(p.skipped[0].message, c.skipped);
            EXPECT_EQ(p.skipped[0].diameter, c.skippedDia);
        }
    }
}

TEST(HoleList, ASkippedGroupKeepsTheHolesOfTheNextGroupInPlace) {
    const pp::HoleList list =
        Read(List({"T01C100", "T02C2.0"}, {"T1", "X1Y1", "X2Y2", "T2", "X3Y3"}));
    // Group 1 has a radius of 50 mm = 500 px, far over the limit. Its two holes must still be
    // stepped over, or group 2 would be written at X1 Y1 instead of X3 Y3.
    const pp::HoleProgram p = pp::ConvertHoleList(list, Settings());
    ASSERT_EQ(p.skipped.size(), 1u);
    EXPECT_EQ(p.skipped[0].message, 1447);
    ASSERT_EQ(p.lines.size(), 3u);
    EXPECT_EQ(p.lines[1], "R01 X0003.000 Y0003.000 R0002.000");
}

TEST(HoleList, WithoutSelectsNothingIsMeasured) {
    // Holes ahead of a select count towards group 1 only if a select follows somewhere; here none
    // does, so the two holes stay without a group.
    const pp::HoleList list = Read(List({"T01C2.0"}, {"X1Y1", "X2Y2"}));
    EXPECT_EQ(list.groups, 0);
    EXPECT_TRUE(pp::ConvertHoleList(list, Settings()).lines.empty());
}

TEST(HoleList, DamagedListsNameTheFaultAndTheLine) {
    std::vector<std::string> groups101(101, "T1");
    struct Case {
        const char* what;
        std::string text;
        pp::HoleListFault fault;
        int lineNo;
        const char* line;
    };
    const Case cases[] = {
        {"no %", "M48\r\nA\r\nB\r\nT01C2.0\r\nT1\r\nX1Y1\r\nM30\r\n",
         pp::HoleListFault::NoToolTableEnd, 0, ""},
        {"shorter than its header", "M48\r\n", pp::HoleListFault::NoToolTableEnd, 0, ""},
        {"no M", List({"T01C2.0"}, {"T1", "X1Y1"}, nullptr), pp::HoleListFault::NoEndLine, 0, ""},
        {"Y before X", List({"T01C2.0"}, {"T1", "Y1X1"}), pp::HoleListFault::BadHole, 7, "Y1X1"},
        {"no Y", List({"T01C2.0"}, {"T1", "X1"}), pp::HoleListFault::BadHole, 7, "X1"},
        {"an empty hole line", List({"T01C2.0"}, {"T1", ""}), pp::HoleListFault::BadHole, 7, ""},
        {"tool T1A", List({"T1AC2.0"}, {}), pp::HoleListFault::BadToolNumber, 4, "T1AC2.0"},
        {"tool X1", List({"TX1C2.0"}, {}), pp::HoleListFault::BadToolNumber, 4, "TX1C2.0"},
        {"tool -1", List({"T-1C2.0"}, {}), pp::HoleListFault::BadToolNumber, 4, "T-1C2.0"},
        {"101 groups", List({"T01C2.0"}, groups101), pp::HoleListFault::TooManyGroups, 106, "T1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pp::HoleListProblem problem{};
        EXPECT_FALSE(pp::ReadHoleList(c.text, &problem).has_value());
        EXPECT_EQ(problem.fault, c.fault);
        EXPECT_EQ(problem.lineNo, c.lineNo);
        EXPECT_EQ(problem.line, c.line);
    }
    // 100 groups and tools 0 and 100 are allowed.
    std::vector<std::string> groups100(100, "T1");
    const pp::HoleList list = Read(List({"T00C1", "T100C3"}, groups100));
    EXPECT_EQ(list.groups, 100);
    EXPECT_FLOAT_EQ(list.toolDia[0], 1);
    EXPECT_FLOAT_EQ(list.toolDia[10], 3); // characters 2 and 3 of "T100C3"
}

// Every hole lies within the stage's reach once turned into millimetres, so
// that the reference lines written for it are ones the replay takes.
TEST(HoleList, HolesBeyondTheStagesReachAreRefusedWithTheirLine) {
    // The limit is 999999 mm on either axis and in both directions, tested after the unit factor
    // is applied. 39370 inches is 999998 mm and passes, 39371 inches is 1000023.4 mm and does not.
    // An exponent too large for a double, as in 1E999, counts as beyond reach and not as a
    // malformed hole.
    const struct {
        const char* hole;
        double unit;
        bool taken;
    } cases[] = {
        {"X999999Y-999999", 1, true},  {"X1000000Y0", 1, false},   {"X0Y-999999.5", 1, false},
        {"X39370Y-39370", 25.4, true}, {"X39371Y0", 25.4, false},  {"X999999Y1", 25.4, false},
        {"X1E999Y0", 1, false},        {"X0Y-1E999", 25.4, false}, {"X-39370.039Y0", 25.4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hole);
        pp::HoleListProblem problem{};
        const auto list =
            pp::ReadHoleList(List({"T01C0.1"}, {"T1", "X1Y1", c.hole}), &problem, c.unit);
        ASSERT_EQ(list.has_value(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(problem.fault, pp::HoleListFault::BeyondReach);
            EXPECT_EQ(problem.lineNo, 8);
            EXPECT_EQ(problem.line, c.hole);
            continue;
        }
        // What is taken is written as a reference within the reach.
        pp::HoleProgramSettings s = Settings();
        s.unitFactor = c.unit;
        // With the 20 px ring, the 0.1 mm hole (radius 0.5 px) would have an inner radius of -9.5
        // px and be skipped, leaving no lines to count. Without a ring both holes are written,
        // which makes six lines.
        s.ringWidth = 0;
        const auto lines = Lines(pp::ConvertHoleList(*list, s));
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_LE(std::abs(list->holes[1].x * c.unit), 999999.0);
        EXPECT_LE(std::abs(list->holes[1].y * c.unit), 999999.0);
    }
}

// Only a final ".txt", in either case, is replaced by ".rep"; "txt" in a folder or elsewhere in
// the name stays. Other names get ".rep" added, even one that already ends in it, so the result
// differs from the input.
TEST(HoleList, OutputNameNeverTheInput) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/d/holes.txt", "/d/holes.rep"}, {"/d/HOLES.TXT", "/d/HOLES.rep"},
        {"/d/a.TxT", "/d/a.rep"},         {"/txt/txtholes.txt", "/txt/txtholes.rep"},
        {"/d/holes", "/d/holes.rep"},     {"/d/holes.rep", "/d/holes.rep.rep"},
        {"/d/txt.drl", "/d/txt.drl.rep"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pp::HoleProgramPath(c.in).string(), c.out) << c.in;
}
