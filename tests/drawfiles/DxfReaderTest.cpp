#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "drawfiles/DxfReader.h"
#include "drawfiles/DxfWriter.h"

using namespace drawfiles;

namespace {

constexpr double kDeg = 3.14159265358979 / 180;

// A DXF text from group-code / value pairs, CR LF lines as the files have them.
std::string Dxf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::string s;
    for (const auto& [code, value] : pairs)
        s += std::string(code) + "\r\n" + value + "\r\n";
    return s;
}

std::string Entities(const std::string& body) {
    return "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + body + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

// A file written by an independent DXF writer (ezdxf) in `version`.
std::string WrittenByEzdxf(const std::string& version, const std::string& body) {
    char dir[] = "/tmp/dxfreadXXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/part.dxf";
    const std::string script = std::string(dir) + "/make.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                          << "doc = ezdxf.new('" << version << "')\n"
                          << "msp = doc.modelspace()\n"
                          << body << "doc.saveas(sys.argv[1])\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " " + path).c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return text;
}

const char* kEzdxfPart = "doc.layers.add('10')\n"
                         "doc.layers.add('LINE')\n"
                         "msp.add_point((1.5, -2.25, 7))\n"
                         "msp.add_line((0, 0, 5), (3, 4, 9), dxfattribs={'layer': '10'})\n"
                         "msp.add_circle((10, 20), 2.5, dxfattribs={'layer': 'LINE'})\n"
                         "msp.add_arc((-5, 5), 4, 350, 10)\n"
                         "msp.add_text('POINT', dxfattribs={'layer': '10'})\n"
                         "msp.add_polyline2d([(0, 0), (1, 1)])\n";

} // namespace

// The same drawing from an R12 and an R2000 file (subclass markers, layers
// named "10" and "LINE", a TEXT reading "POINT", a polyline that is skipped).
TEST(DxfReader, ReadsTheFourKindsFromR12AndR2000Files) {
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const DxfReadResult r = ReadDxfText(WrittenByEzdxf(version, kEzdxfPart));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(r.Entities.size(), 4u);
        const auto& pt = r.Entities[0];
        EXPECT_EQ(pt.Type, "PT");
        EXPECT_FLOAT_EQ(pt.V_(1), 1.5f);
        EXPECT_FLOAT_EQ(pt.V_(2), -2.25f);
        EXPECT_EQ(pt.V_(3), 0); // Z dropped
        const auto& li = r.Entities[1];
        EXPECT_EQ(li.Type, "LI");
        EXPECT_FLOAT_EQ(li.V_(4), 0.6f);
        EXPECT_FLOAT_EQ(li.V_(5), 0.8f);
        EXPECT_EQ(li.V_(6), 0);
        EXPECT_FLOAT_EQ(li.V_(7), 5);
        const auto& ci = r.Entities[2];
        EXPECT_EQ(ci.Type, "CI");
        EXPECT_FLOAT_EQ(ci.V_(1), 10);
        EXPECT_FLOAT_EQ(ci.V_(2), 20);
        EXPECT_FLOAT_EQ(ci.V_(6), 1);
        EXPECT_FLOAT_EQ(ci.V_(7), 5);
        const auto& ar = r.Entities[3];
        EXPECT_EQ(ar.Type, "AR");
        EXPECT_FLOAT_EQ(ar.V_(10), 8);
        EXPECT_NEAR(ar.V_(7), 4 * std::cos(350 * kDeg), 1e-5);
        EXPECT_NEAR(ar.V_(8), 4 * std::sin(350 * kDeg), 1e-5);
        EXPECT_NEAR(ar.V_(11), 20 * kDeg, 1e-6);
    }
}

// Values that read like group codes or entity names stay values; codes
// outside those taken (a handle "10", an extrusion before the angles) are
// not taken for coordinates or angles.
TEST(DxfReader, ReadsPairsNotItems) {
    const std::string text =
        Entities(Dxf({{"  0", "LINE"}, {"  5", "10"},  {"  8", "LINE"}, {"100", "AcDbEntity"},
                      {" 10", "1.0"},  {" 20", "2.0"}, {" 30", "0.0"},  {" 11", "4.0"},
                      {" 21", "6.0"},  {" 31", "0.0"}, {"  0", "ARC"},  {"  5", "10"},
                      {" 10", "0"},    {" 20", "0"},   {" 30", "0"},    {" 40", "2"},
                      {"210", "0"},    {"220", "0"},   {"230", "1"},    {"100", "AcDbArc"},
                      {" 50", "90"},   {" 51", "180"}, {"  0", "line"}, {" 10", "9"},
                      {" 20", "9"}}));
    const DxfReadResult r = ReadDxfText(text);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    ASSERT_EQ(r.Entities.size(), 2u); // "line" in lower case is no entity
    EXPECT_FLOAT_EQ(r.Entities[0].V_(1), 1);
    EXPECT_FLOAT_EQ(r.Entities[0].V_(2), 2);
    EXPECT_FLOAT_EQ(r.Entities[0].V_(7), 5);
    EXPECT_NEAR(r.Entities[1].V_(7), 0, 1e-6);
    EXPECT_NEAR(r.Entities[1].V_(8), 2, 1e-6);
    EXPECT_NEAR(r.Entities[1].V_(11), 90 * kDeg, 1e-6);
}

TEST(DxfReader, ArcSweepRunsCounterClockwiseUpToAFullTurn) {
    struct Case {
        const char *start, *end;
        double sweepDeg;
    } cases[] = {{"350", "10", 20}, {"10", "350", 340}, {"45", "45", 360}, {"-90", "90", 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        const DxfReadResult r = ReadDxfText(Entities(Dxf({{"0", "ARC"},
                                                          {"10", "0"},
                                                          {"20", "0"},
                                                          {"40", "1"},
                                                          {"50", c.start},
                                                          {"51", c.end}})));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_NEAR(r.Entities[0].V_(11), c.sweepDeg * kDeg, 1e-5);
    }
}

TEST(DxfReader, ZeroLengthLineHasNoDirection) {
    const DxfReadResult r = ReadDxfText(
        Entities(Dxf({{"0", "LINE"}, {"10", "3"}, {"20", "3"}, {"11", "3"}, {"21", "3"}})));
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Entities[0].V_(4), 0);
    EXPECT_EQ(r.Entities[0].V_(5), 0);
    EXPECT_EQ(r.Entities[0].V_(7), 0);
}

// A file that cannot be read whole is refused whole: nothing of it is handed
// out, so the drawing shown before stays.
TEST(DxfReader, RefusesDamagedFilesWhole) {
    const std::string good = Dxf({{"0", "POINT"}, {"10", "1"}, {"20", "1"}});
    struct Case {
        const char* what;
        std::string text;
        DxfReadFault fault;
    } cases[] = {
        {"a value beyond any number",
         Entities(good + Dxf({{"0", "POINT"}, {"10", "1e999"}, {"20", "0"}})),
         DxfReadFault::NotANumber},
        {"a value that is no number",
         Entities(good + Dxf({{"0", "CIRCLE"}, {"10", "1"}, {"20", "abc"}, {"40", "1"}})),
         DxfReadFault::NotANumber},
        {"not a number", Entities(Dxf({{"0", "CIRCLE"}, {"10", "nan"}, {"20", "0"}, {"40", "1"}})),
         DxfReadFault::NotANumber},
        {"an arc without its end angle",
         Entities(good + Dxf({{"0", "ARC"}, {"10", "0"}, {"20", "0"}, {"40", "1"}, {"50", "0"}})),
         DxfReadFault::Damaged},
        {"cut inside an entity",
         "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + good + "0\r\nLINE\r\n10\r\n1",
         DxfReadFault::Damaged},
        {"cut after a group code", "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + good + "0\r\n",
         DxfReadFault::Damaged},
        {"no ENDSEC", "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + good, DxfReadFault::Damaged},
        {"a group code that is no number", Entities(good + "X\r\n1\r\n"), DxfReadFault::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DxfReadResult r = ReadDxfText(c.text);
        EXPECT_EQ(r.Fault, c.fault);
        EXPECT_TRUE(r.Entities.empty());
        EXPECT_FALSE(r.Detail.empty());
    }
    EXPECT_EQ(ReadDxfFile("/nonexistent/part.dxf").Fault, DxfReadFault::CannotOpen);
}

// Every value within the range its use allows: a drawing kilometres from its
// origin is read, a position or size beyond the drawing's reach is refused
// with its line, as is a header unit that names no unit.
TEST(DxfReader, TakesValuesWithinTheirRangeOnly) {
    struct Case {
        const char* what;
        std::string text;
        DxfReadFault fault;
        const char* where;
    } cases[] = {
        {"a drawing at the stage's reach",
         Entities(Dxf({{"0", "CIRCLE"}, {"10", "999999"}, {"20", "-999999"}, {"40", "5"}})),
         DxfReadFault::None, ""},
        {"a point just beyond the stage's reach",
         Entities(Dxf({{"0", "POINT"}, {"10", "999999.01"}, {"20", "0"}})),
         DxfReadFault::OutOfRange, "line 8: \"999999.01\""},
        {"a point at X 9999999", Entities(Dxf({{"0", "POINT"}, {"10", "9999999"}, {"20", "0"}})),
         DxfReadFault::OutOfRange, "line 8: \"9999999\""},
        {"a line ending at Y -1e6",
         Entities(Dxf({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "5"}, {"21", "-1e6"}})),
         DxfReadFault::OutOfRange, "line 14: \"-1e6\""},
        {"a radius beyond the reach",
         Entities(Dxf({{"0", "CIRCLE"}, {"10", "0"}, {"20", "0"}, {"40", "1000000"}})),
         DxfReadFault::OutOfRange, "line 12"},
        {"a point at X 1E38", Entities(Dxf({{"0", "POINT"}, {"10", "1E38"}, {"20", "0"}})),
         DxfReadFault::OutOfRange, "line 8: \"1E38\""},
        {"a point at X -1E37", Entities(Dxf({{"0", "POINT"}, {"10", "0"}, {"20", "-1E37"}})),
         DxfReadFault::OutOfRange, "line 10"},
        {"a negative radius",
         Entities(Dxf({{"0", "CIRCLE"}, {"10", "0"}, {"20", "0"}, {"40", "-2"}})),
         DxfReadFault::OutOfRange, "line 12"},
        {"an extrusion of no length",
         Entities(Dxf({{"0", "CIRCLE"},
                       {"10", "0"},
                       {"20", "0"},
                       {"40", "2"},
                       {"210", "0"},
                       {"220", "0"},
                       {"230", "0"}})),
         DxfReadFault::Damaged, "CIRCLE at line 5"},
        {"a header unit beyond the DXF units",
         Dxf({{"0", "SECTION"},
              {"2", "HEADER"},
              {"9", "$INSUNITS"},
              {"70", "99"},
              {"0", "ENDSEC"}}) +
             Entities(""),
         DxfReadFault::OutOfRange, "line 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DxfReadResult r = ReadDxfText(c.text);
        EXPECT_EQ(r.Fault, c.fault) << r.Detail;
        EXPECT_NE(r.Detail.find(c.where), std::string::npos) << r.Detail;
        EXPECT_EQ(r.Entities.empty(), c.fault != DxfReadFault::None);
    }
    // Turned into camera pixels, a far drawing stays finite.
    DxfPixelFrame frame;
    frame.PosiToPixelMirY = [](float& x, float& y) { x = 320 + 1e6f * x, y = 240 - 1e6f * y; };
    frame.ScaleLength = 1e6;
    const DxfReadResult far = ReadDxfText(Entities(Dxf({{"0", "ARC"},
                                                        {"10", "999999"},
                                                        {"20", "-999999"},
                                                        {"40", "999999"},
                                                        {"50", "0"},
                                                        {"51", "90"}})),
                                          DxfReadMode::SimLearn, &frame);
    ASSERT_TRUE(far.Ok()) << far.Detail;
    for (float v : far.Entities[0].V)
        EXPECT_TRUE(std::isfinite(v));
}

// Circles and arcs are given in their object coordinate system: mirrored in
// CAD (extrusion down) they lie at the world position, running the other
// way round; in a tilted plane they keep their normal.
TEST(DxfReader, CirclesAndArcsLieWhereTheirObjectCoordinatesPutThem) {
    const char* body = "down = {'extrusion': (0, 0, -1)}\n"
                       "msp.add_circle((-50, 20, 0), 5, dxfattribs=down)\n"
                       "msp.add_arc((-30, 10, 0), 4, 0, 90, dxfattribs=down)\n"
                       "msp.add_circle((3, 4, 7), 2, dxfattribs={'extrusion': (1, 0, 0)})\n"
                       "msp.add_arc((0, 0, 0), 2, 0, 90, dxfattribs={'extrusion': (0, 1, 1)})\n";
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const DxfReadResult r = ReadDxfText(WrittenByEzdxf(version, body));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(r.Entities.size(), 4u);
        const DxfEntityRecord &ci = r.Entities[0], &ar = r.Entities[1];
        EXPECT_FLOAT_EQ(ci.V_(1), 50);
        EXPECT_FLOAT_EQ(ci.V_(2), 20);
        EXPECT_FLOAT_EQ(ci.V_(6), 1);
        EXPECT_FLOAT_EQ(ci.V_(7), 10);
        // From 90 to 180 degrees seen from above.
        EXPECT_FLOAT_EQ(ar.V_(1), 30);
        EXPECT_FLOAT_EQ(ar.V_(2), 10);
        EXPECT_FLOAT_EQ(ar.V_(6), 1);
        EXPECT_NEAR(ar.V_(7), 0, 1e-5);
        EXPECT_NEAR(ar.V_(8), 4, 1e-5);
        EXPECT_NEAR(ar.V_(11), 90 * kDeg, 1e-6);
        // Upright in the plane X = 7: the object axes are world Y and Z.
        const DxfEntityRecord& up = r.Entities[2];
        EXPECT_FLOAT_EQ(up.V_(1), 7);
        EXPECT_FLOAT_EQ(up.V_(2), 3);
        EXPECT_FLOAT_EQ(up.V_(4), 1);
        EXPECT_FLOAT_EQ(up.V_(6), 0);
        // Tilted by 45 degrees about X: the arc's start on the object X
        // axis, which the rule puts along world -X; a quarter turn about its
        // normal.
        const DxfEntityRecord& tilted = r.Entities[3];
        EXPECT_NEAR(tilted.V_(5), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(tilted.V_(6), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(tilted.V_(7), -2, 1e-5);
        EXPECT_NEAR(tilted.V_(8), 0, 1e-5);
        EXPECT_NEAR(tilted.V_(11), 90 * kDeg, 1e-6);
    }
}

// What the view does not draw is counted by kind, the blocks with what
// they hold; the header's unit is handed on.
TEST(DxfReader, CountsWhatItLeavesOutAndReadsTheUnit) {
    const std::string blocks = "b = doc.blocks.new('HOLES')\n"
                               "b.add_circle((0, 0), 1)\n"
                               "b.add_circle((5, 0), 1)\n"
                               "b.add_line((0, 0), (5, 0))\n"
                               "msp.add_blockref('HOLES', (10, 10))\n"
                               "msp.add_blockref('HOLES', (20, 10))\n"
                               "msp.add_point((1, 1))\n"
                               "msp.add_text('A')\n"
                               "msp.add_polyline2d([(0, 0), (1, 1), (2, 0)])\n";
    const DxfReadResult r12 = ReadDxfText(WrittenByEzdxf("R12", blocks));
    ASSERT_TRUE(r12.Ok()) << r12.Detail;
    EXPECT_EQ(r12.Entities.size(), 1u);
    EXPECT_EQ(r12.LeftOut, (DxfKindCounts{{"INSERT", 2}, {"TEXT", 1}, {"POLYLINE", 1}}));
    EXPECT_EQ(r12.Blocks, 1);
    EXPECT_EQ(r12.BlockContents, (DxfKindCounts{{"CIRCLE", 2}, {"LINE", 1}}));
    EXPECT_EQ(r12.InsUnits, -1);

    const DxfReadResult r2000 =
        ReadDxfText(WrittenByEzdxf("R2000", blocks + "doc.header['$INSUNITS'] = 1\n"
                                                     "msp.add_lwpolyline([(0, 0), (1, 1)])\n"
                                                     "msp.add_ellipse((0, 0), (4, 0), 0.5)\n"));
    ASSERT_TRUE(r2000.Ok()) << r2000.Detail;
    EXPECT_EQ(r2000.Entities.size(), 1u);
    EXPECT_EQ(r2000.LeftOut,
              (DxfKindCounts{
                  {"INSERT", 2}, {"TEXT", 1}, {"POLYLINE", 1}, {"LWPOLYLINE", 1}, {"ELLIPSE", 1}}));
    EXPECT_EQ(r2000.Blocks, 1);
    EXPECT_EQ(r2000.BlockContents, (DxfKindCounts{{"CIRCLE", 2}, {"LINE", 1}}));
    EXPECT_EQ(r2000.InsUnits, 1);
    EXPECT_EQ(DxfUnitName(1), "inches");
    EXPECT_EQ(DxfUnitName(99), "");
}

// What lies on a frozen layer (flag 1) or a switched-off one (a negative
// colour) of the layer table is not read, but counted by kind with the
// layers named; layer names match in any letter case, and an entity on a
// layer the table does not list is read.
TEST(DxfReader, LeavesOutFrozenAndSwitchedOffLayers) {
    const std::string tables =
        Dxf({{"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LAYER"},  {"70", "4"},
             {"0", "LAYER"},   {"2", "SHOWN"},  {"70", "0"},    {"62", "7"},     {"0", "LAYER"},
             {"2", "Frozen"},  {"70", "1"},     {"62", "3"},    {"0", "LAYER"},  {"2", "OFF"},
             {"70", "64"},     {"62", "-5"},    {"0", "LAYER"}, {"2", "LOCKED"}, {"70", "4"},
             {"62", "2"},      {"0", "ENDTAB"}, {"0", "ENDSEC"}});
    const std::string body =
        Dxf({{"0", "LINE"},   {"8", "SHOWN"},     {"10", "0"},     {"20", "0"},   {"11", "5"},
             {"21", "0"},     {"0", "CIRCLE"},    {"8", "FROZEN"}, {"10", "1"},   {"20", "1"},
             {"40", "2"},     {"0", "ARC"},       {"8", "off"},    {"10", "2"},   {"20", "2"},
             {"40", "1"},     {"50", "0"},        {"51", "90"},    {"0", "TEXT"}, {"8", "OFF"},
             {"0", "POINT"},  {"8", "LOCKED"},    {"10", "3"},     {"20", "3"},   {"0", "LINE"},
             {"8", "frozen"}, {"10", "0"},        {"20", "0"},     {"11", "1"},   {"21", "1"},
             {"0", "POINT"},  {"8", "ELSEWHERE"}, {"10", "4"},     {"20", "4"}});
    const DxfReadResult r = ReadDxfText(tables + Entities(body));
    ASSERT_TRUE(r.Ok()) << r.Detail;
    ASSERT_EQ(r.Entities.size(), 3u);
    EXPECT_EQ(r.Entities[0].Type, "LI");
    EXPECT_EQ(r.Entities[1].Type, "PT");
    EXPECT_FLOAT_EQ(r.Entities[2].V_(1), 4);
    EXPECT_EQ(r.Hidden, (DxfKindCounts{{"CIRCLE", 1}, {"ARC", 1}, {"TEXT", 1}, {"LINE", 1}}));
    EXPECT_EQ(r.HiddenLayers, (std::vector<std::string>{"Frozen", "OFF"}));
    EXPECT_TRUE(r.LeftOut.empty());

    // The same from an independent writer, in both forms of the table.
    const char* layered = "doc.layers.add('F').freeze()\n"
                          "doc.layers.add('O').off()\n"
                          "doc.layers.add('V')\n"
                          "msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'V'})\n"
                          "msp.add_arc((0, 0), 1, 0, 90, dxfattribs={'layer': 'O'})\n"
                          "msp.add_circle((0, 0), 1, dxfattribs={'layer': 'F'})\n";
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const DxfReadResult e = ReadDxfText(WrittenByEzdxf(version, layered));
        ASSERT_TRUE(e.Ok()) << e.Detail;
        ASSERT_EQ(e.Entities.size(), 1u);
        EXPECT_EQ(e.Entities[0].Type, "LI");
        EXPECT_EQ(e.Hidden, (DxfKindCounts{{"ARC", 1}, {"CIRCLE", 1}}));
        EXPECT_EQ(e.HiddenLayers, (std::vector<std::string>{"O", "F"}));
    }
    // A layer's flags that are no number refuse the file with their line.
    const DxfReadResult damaged = ReadDxfText(
        Dxf({{"0", "SECTION"}, {"2", "TABLES"}, {"0", "LAYER"}, {"2", "X"}, {"70", "one"}}) +
        Entities(""));
    EXPECT_EQ(damaged.Fault, DxfReadFault::NotANumber);
    EXPECT_NE(damaged.Detail.find("line 10"), std::string::npos) << damaged.Detail;
}

// Only model space is drawn. A layout's entities (a sheet's frame and title
// block) say so by their space flag (code 67) or, from R2000 on, by their
// owner, the layout's block record; an entity marked invisible (code 60)
// is not drawn either. Both are counted by kind, as an independent writer
// leaves them in R12, R2000 and R2018 files.
TEST(DxfReader, LeavesOutPaperSpaceAndInvisibleEntities) {
    const char* sheet = "msp.add_line((0, 0), (20, 0))\n"
                        "msp.add_circle((40, 8), 2.75)\n"
                        "msp.add_circle((10, 8), 3)\n"
                        "psp = doc.layout('Layout1')\n"
                        "psp.add_line((0, 0), (420, 0))\n"
                        "psp.add_line((420, 0), (420, 297))\n"
                        "psp.add_circle((200, 100), 5)\n"
                        "psp.add_text('TITLE')\n";
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        std::string text = WrittenByEzdxf(version, sheet);
        // The writer keeps no visibility flag: it is set on the circle of
        // radius 2.75, where a CAD program writes it, before the layer.
        const size_t radius = text.find("\n 40\n2.75\n");
        ASSERT_NE(radius, std::string::npos);
        const size_t layer = text.rfind("\n  8\n", radius);
        ASSERT_NE(layer, std::string::npos);
        text.insert(layer, "\n 60\n1");
        const DxfReadResult r = ReadDxfText(text);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(r.Entities.size(), 2u);
        EXPECT_EQ(r.Entities[0].Type, "LI");
        EXPECT_EQ(r.Entities[1].Type, "CI");
        EXPECT_FLOAT_EQ(r.Entities[1].V_(7), 6);
        EXPECT_EQ(r.PaperSpace, (DxfKindCounts{{"LINE", 2}, {"CIRCLE", 1}, {"TEXT", 1}}));
        EXPECT_EQ(r.Invisible, (DxfKindCounts{{"CIRCLE", 1}}));
        EXPECT_TRUE(r.LeftOut.empty());
    }

    // A layout after the first keeps its entities in a block of its own
    // ("*Paper_Space0"): they are paper space too, not a block's contents.
    for (const char* version : {"R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const DxfReadResult r = ReadDxfText(WrittenByEzdxf(
            version, std::string(sheet) + "second = doc.layouts.new('Layout2')\n"
                                          "for i in range(20):\n"
                                          "    second.add_circle((10 * i, 5), 1)\n"));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.Entities.size(), 3u);
        EXPECT_EQ(r.PaperSpace, (DxfKindCounts{{"CIRCLE", 21}, {"LINE", 2}, {"TEXT", 1}}));
        EXPECT_EQ(r.Blocks, 0);
        EXPECT_TRUE(r.BlockContents.empty());
    }

    // By the owner alone: the block record of "*Paper_Space" (any letter
    // case); a handle among the reactors before the owner does not count.
    const std::string tables = Dxf({{"0", "SECTION"},
                                    {"2", "TABLES"},
                                    {"0", "TABLE"},
                                    {"2", "BLOCK_RECORD"},
                                    {"5", "1"},
                                    {"0", "BLOCK_RECORD"},
                                    {"5", "1F"},
                                    {"330", "1"},
                                    {"2", "*Model_Space"},
                                    {"0", "BLOCK_RECORD"},
                                    {"5", "2a"},
                                    {"330", "1"},
                                    {"2", "*PAPER_SPACE"},
                                    {"0", "ENDTAB"},
                                    {"0", "ENDSEC"}});
    const std::string body = Dxf({{"0", "LINE"},
                                  {"5", "30"},
                                  {"330", "2A"},
                                  {"8", "0"},
                                  {"10", "0"},
                                  {"20", "0"},
                                  {"11", "420"},
                                  {"21", "0"},
                                  {"0", "LINE"},
                                  {"5", "31"},
                                  {"102", "{ACAD_REACTORS"},
                                  {"330", "2A"},
                                  {"102", "}"},
                                  {"330", "1F"},
                                  {"8", "0"},
                                  {"10", "0"},
                                  {"20", "0"},
                                  {"11", "5"},
                                  {"21", "0"},
                                  {"0", "POINT"},
                                  {"330", "1F"},
                                  {"67", "1"},
                                  {"10", "1"},
                                  {"20", "1"},
                                  {"0", "POINT"},
                                  {"60", "0"},
                                  {"67", "0"},
                                  {"10", "2"},
                                  {"20", "2"}});
    const DxfReadResult owned = ReadDxfText(tables + Entities(body));
    ASSERT_TRUE(owned.Ok()) << owned.Detail;
    ASSERT_EQ(owned.Entities.size(), 2u);
    EXPECT_FLOAT_EQ(owned.Entities[0].V_(7), 5);
    EXPECT_FLOAT_EQ(owned.Entities[1].V_(1), 2);
    EXPECT_EQ(owned.PaperSpace, (DxfKindCounts{{"LINE", 1}, {"POINT", 1}}));
    EXPECT_TRUE(owned.Invisible.empty());
    // A space flag that is no number refuses the file with its line.
    const DxfReadResult damaged =
        ReadDxfText(Entities(Dxf({{"0", "POINT"}, {"67", "x"}, {"10", "1"}, {"20", "1"}})));
    EXPECT_EQ(damaged.Fault, DxfReadFault::NotANumber);
    EXPECT_NE(damaged.Detail.find("line 8"), std::string::npos) << damaged.Detail;
}

// Layer names come in the file's code page: older files in the one their
// header names (ANSI_1252 and the like), a letter it lacks as \U+XXXX;
// files of AutoCAD 2007 and later in UTF-8. The names are given in UTF-8.
TEST(DxfReader, ReadsLayerNamesInTheFilesCodePage) {
    const char* layers = "doc.layers.add('Maße').freeze()\n"
                         "doc.layers.add('層 Ø').off()\n"
                         "msp.add_circle((0, 0), 1, dxfattribs={'layer': 'Maße'})\n"
                         "msp.add_point((0, 0), dxfattribs={'layer': '層 Ø'})\n"
                         "msp.add_line((0, 0), (1, 0))\n";
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const DxfReadResult r = ReadDxfText(WrittenByEzdxf(version, layers));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.Entities.size(), 1u);
        EXPECT_EQ(r.HiddenLayers, (std::vector<std::string>{"Maße", "層 Ø"}));
    }

    // The header's version and code page, and the bytes of a frozen layer's name.
    const struct {
        const char* version;
        const char* codePage;
        std::string name;
        const char* read;
    } cases[] = {
        {"AC1009", "ANSI_1252",
         "Ma\xDF"
         "e",
         "Maße"},
        {"AC1015", "ANSI_1251", "\xD1\xEB\xEE\xE9", "Слой"},
        {"AC1015", "ANSI_932", "\x83\x8C\x83\x43\x83\x84", "レイヤ"},
        {"AC1015", "ANSI_1252", "\\U+5C64 \xD8", "層 Ø"},
        {"AC1015", "",
         "\xC4"
         "u\xDF"
         "ere",
         "Äußere"},
        {"AC1018", "dos850", "\x8E", "Ä"},
        {"AC1021", "ANSI_1252", "Maße", "Maße"},
        {"AC1032", "ANSI_1252",
         "Ma\xDF"
         "e",
         "Maße"},                 // not UTF-8 after all
        {"", "", "Maße", "Maße"}, // no header: UTF-8 when it is
        {"", "",
         "Ma\xDF"
         "e",
         "Maße"}, // and ANSI_1252 when it is not
        {"AC1015", "ANSI_9999",
         "Ma\xDF"
         "e",
         "Maße"},                                    // a code page not known here
        {"AC1015", "ANSI_1252", "\x81", "\xC2\x81"}, // a byte ANSI_1252 leaves out
        // The older names of the East Asian code pages, in any letter case.
        {"AC1015", "KSC5601", "\xB7\xB9\xC0\xCC\xBE\xEE", "레이어"},
        {"AC1009", "ksc5601", "\xB7\xB9\xC0\xCC\xBE\xEE", "레이어"},
        {"AC1015", "GB2312", "\xCD\xBC\xB2\xE3", "图层"},
        {"AC1015", "ANSI_936", "\xCD\xBC\xB2\xE3", "图层"},
        {"AC1015", "BIG5", "\xB9\xCF\xBC\x68", "圖層"},
        {"AC1015", "ANSI_950", "\xB9\xCF\xBC\x68", "圖層"},
        {"AC1015", "JIS", "\x83\x8C\x83\x43\x83\x84", "レイヤ"},
        {"AC1015", "Ansi_932", "\x83\x8C\x83\x43\x83\x84", "レイヤ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        std::string header = "0\r\nSECTION\r\n2\r\nHEADER\r\n";
        if (*c.version) header += "9\r\n$ACADVER\r\n1\r\n" + std::string(c.version) + "\r\n";
        if (*c.codePage) header += "9\r\n$DWGCODEPAGE\r\n3\r\n" + std::string(c.codePage) + "\r\n";
        header += "0\r\nENDSEC\r\n";
        const std::string tables = Dxf({{"0", "SECTION"},
                                        {"2", "TABLES"},
                                        {"0", "TABLE"},
                                        {"2", "LAYER"},
                                        {"0", "LAYER"}}) +
                                   "2\r\n" + c.name + "\r\n" +
                                   Dxf({{"70", "1"}, {"0", "ENDTAB"}, {"0", "ENDSEC"}});
        const std::string body = "0\r\nPOINT\r\n8\r\n" + c.name + "\r\n10\r\n0\r\n20\r\n0\r\n";
        const DxfReadResult r = ReadDxfText(header + tables + Entities(body));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.HiddenLayers, (std::vector<std::string>{c.read}));
    }
}

// A drawing whose model stands on shown layers and whose frozen layers are
// named so that only a case mapping of more letters or of other letters
// would make them one with the shown ones, written by an independent
// writer: the model is shown, the frozen layers are named.
TEST(DxfReader, LayersThatDifferBeyondLetterCaseStayApart) {
    const char* layers = "for shown, frozen in (('Masse', 'Maße'), ('sinir', 'sınır'),"
                         " ('οδοσ', 'οδος')):\n"
                         "    doc.layers.add(shown)\n"
                         "    doc.layers.add(frozen).freeze()\n"
                         "    msp.add_line((0, 0), (5, 0), dxfattribs={'layer': shown})\n"
                         "    msp.add_circle((0, 0), 1, dxfattribs={'layer': frozen})\n";
    for (const char* version : {"R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const DxfReadResult r = ReadDxfText(WrittenByEzdxf(version, layers));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(r.Entities.size(), 3u);
        for (const auto& e : r.Entities)
            EXPECT_EQ(e.Type, "LI");
        EXPECT_EQ(r.Hidden, (DxfKindCounts{{"CIRCLE", 3}}));
        EXPECT_EQ(r.HiddenLayers, (std::vector<std::string>{"Maße", "sınır", "οδος"}));
    }
}

// Layer names ignore letter case, as letters of the file's code page: in a
// double-byte code page a letter's second byte may be an ASCII letter, and
// two layers whose bytes differ only there are two layers. A capital letter
// is its one small letter, the full-width ones too; a letter whose case is
// more letters or another letter (ß and SS, ı and I, ς and Σ, a ligature)
// is not folded, nor is a full-width letter its narrow one, so two layers
// that differ there stay two. A frozen layer and
// a visible one holding the drawing: the drawing is shown.
TEST(DxfReader, ComparesLayerNamesAsLettersOfTheFilesCodePage) {
    const struct {
        const char* codePage;
        const char* frozen; // the frozen layer's name as written
        const char* entity; // the layer a line names
        bool same;          // whether that is the frozen layer
        const char* read;   // the frozen layer's name, in UTF-8
        const char* version = "AC1009";
    } cases[] = {
        {"ANSI_1361", "\x88\x61", "\x88\x41", false, "가"}, // and ㄱ
        {"JOHAB", "\x88\x61", "\x88\x41", false, "가"},
        {"ANSI_1252",
         "Ma\xDF"
         "e",
         "Masse", false, "Maße"},
        {"ANSI_1252",
         "Ma\xDF"
         "e",
         "MASSE", false, "Maße"},
        {"ANSI_1254", "s\xFDn\xFDr", "sinir", false, "sınır"},
        {"ANSI_1254", "s\xFDn\xFDr", "SINIR", false, "sınır"},
        {"ANSI_1254", "\xDDz", "iz", false, "İz"},
        {"ANSI_1254", "sinir", "SINIR", true, "sinir"},
        {"ANSI_1253", "\xEF\xE4\xEF\xF2", "\xEF\xE4\xEF\xF3", false, "οδος"}, // and οδοσ
        {"ANSI_1253", "\xEF\xE4\xEF\xF2", "\xCF\xC4\xCF\xD3", false, "οδος"}, // and ΟΔΟΣ
        {"ANSI_1253", "\xCF\xC4\xCF\xD3", "\xEF\xE4\xEF\xF3", true, "ΟΔΟΣ"},  // οδοσ
        {"ANSI_1252", "Maße", "MASSE", false, "Maße", "AC1032"},
        {"ANSI_1252", "Maße", "MAẞE", false, "Maße", "AC1032"},
        {"ANSI_1252", "ﬁt", "FIT", false, "ﬁt", "AC1032"},
        {"ANSI_1252", "ＨＩＤＥ", "ｈｉｄｅ", true, "ＨＩＤＥ", "AC1032"},
        {"ANSI_932", "\x82\x67\x82\x68", "\x82\x88\x82\x89", true, "ＨＩ"}, // ｈｉ
        {"ANSI_1252", "Ａ1", "A1", false, "Ａ1", "AC1032"},
        {"ANSI_1252", "sınır", "sinir", false, "sınır", "AC1032"},
        {"ANSI_1252", "οδος", "ΟΔΟΣ", false, "οδος", "AC1032"},
        {"ANSI_1252", "été Слой", "ÉTÉ СЛОЙ", true, "été Слой", "AC1032"},
        {"ANSI_932", "\x83\x73\x83\x93", "\x83\x53\x83\x93", false, "ピン"}, // and ゴン
        {"JIS", "\x83\x73\x83\x93", "\x83\x53\x83\x93", false, "ピン"},
        {"ANSI_949", "\xB0\x61", "\xB0\x41", false, "캻"}, // and 캚
        {"KSC5601", "\xB0\x61", "\xB0\x41", false, "캻"},
        {"ANSI_950", "\xA4\x73", "\xA4\x53", false, "山"}, // and 又
        {"BIG5", "\xA4\x73", "\xA4\x53", false, "山"},
        {"ANSI_936", "\xB2\x73", "\xB2\x53", false, "瞫"}, // and 睸
        {"GB2312", "\xB2\x73", "\xB2\x53", false, "瞫"},
        {"ANSI_932", "\x83\x73\x83\x93", "\x83\x73\x83\x93", true, "ピン"},
        {"ANSI_1252", "Frozen", "FROZEN", true, "Frozen"},
        {"ANSI_1251", "\xF1\xEB\xEE\xE9", "\xD1\xCB\xCE\xC9", true, "слой"}, // СЛОЙ
        {"ANSI_1252", "\xE9t\xE9", "\xC9T\xC9", true, "été"},                // ÉTÉ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.read);
        const std::string header = "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\n" +
                                   std::string(c.version) + "\r\n9\r\n$DWGCODEPAGE\r\n3\r\n" +
                                   std::string(c.codePage) + "\r\n0\r\nENDSEC\r\n";
        const std::string tables =
            Dxf({{"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LAYER"}}) +
            "0\r\nLAYER\r\n2\r\n" + c.frozen + "\r\n70\r\n1\r\n" + "0\r\nLAYER\r\n2\r\n" +
            c.entity + "\r\n70\r\n0\r\n" + Dxf({{"0", "ENDTAB"}, {"0", "ENDSEC"}});
        const std::string body = "0\r\nLINE\r\n8\r\n" + std::string(c.entity) +
                                 "\r\n10\r\n0\r\n20\r\n0\r\n11\r\n5\r\n21\r\n0\r\n" +
                                 "0\r\nCIRCLE\r\n8\r\n" + c.frozen +
                                 "\r\n10\r\n1\r\n20\r\n1\r\n40\r\n2\r\n";
        const DxfReadResult r = ReadDxfText(header + tables + Entities(body));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.HiddenLayers, (std::vector<std::string>{c.read}));
        if (c.same) {
            EXPECT_TRUE(r.Entities.empty());
            EXPECT_EQ(r.Hidden, (DxfKindCounts{{"LINE", 1}, {"CIRCLE", 1}}));
        } else {
            ASSERT_EQ(r.Entities.size(), 1u);
            EXPECT_EQ(r.Entities[0].Type, "LI");
            EXPECT_EQ(r.Hidden, (DxfKindCounts{{"CIRCLE", 1}}));
        }
    }
}

TEST(DxfReader, HoldsTenThousandEntitiesAndRefusesMore) {
    std::string body;
    for (int i = 0; i < kMaxDxfEntities; ++i)
        body += "0\r\nPOINT\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n0\r\n";
    const DxfReadResult full = ReadDxfText(Entities(body));
    ASSERT_TRUE(full.Ok());
    EXPECT_EQ(full.Entities.size(), 10000u);
    EXPECT_FLOAT_EQ(full.Entities.back().V_(1), 9999);
    const DxfReadResult over = ReadDxfText(Entities(body + "0\r\nPOINT\r\n10\r\n1\r\n20\r\n1\r\n"));
    EXPECT_EQ(over.Fault, DxfReadFault::TooManyEntities);
    EXPECT_TRUE(over.Entities.empty());
}

TEST(DxfReader, FileWithoutEntitiesIsAnEmptyDrawing) {
    for (const std::string& text :
         {std::string(), Dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
          Entities("")}) {
        const DxfReadResult r = ReadDxfText(text);
        EXPECT_TRUE(r.Ok()) << r.Detail;
        EXPECT_TRUE(r.Entities.empty());
    }
}

// Teaching reads the drawing in camera pixels: positions through the
// stage-to-pixel conversion, sizes times the lens scale.
TEST(DxfReader, LearningModeReadsInImagePixels) {
    DxfPixelFrame frame;
    frame.PosiToPixelMirY = [](float& x, float& y) { x = 320 + 100 * x, y = 240 + 100 * y; };
    frame.ScaleLength = 100;
    const std::string text = Entities(Dxf({{"0", "LINE"},
                                           {"10", "0"},
                                           {"20", "0"},
                                           {"11", "0"},
                                           {"21", "2"},
                                           {"0", "CIRCLE"},
                                           {"10", "1"},
                                           {"20", "1"},
                                           {"40", "0.5"},
                                           {"0", "ARC"},
                                           {"10", "0"},
                                           {"20", "0"},
                                           {"40", "1"},
                                           {"50", "0"},
                                           {"51", "90"}}));
    const DxfReadResult r = ReadDxfText(text, DxfReadMode::SimLearn, &frame);
    ASSERT_TRUE(r.Ok());
    EXPECT_FLOAT_EQ(r.Entities[0].V_(1), 320);
    EXPECT_FLOAT_EQ(r.Entities[0].V_(5), 1);
    EXPECT_FLOAT_EQ(r.Entities[0].V_(7), 200);
    EXPECT_FLOAT_EQ(r.Entities[1].V_(1), 420);
    EXPECT_FLOAT_EQ(r.Entities[1].V_(7), 100);
    EXPECT_NEAR(r.Entities[2].V_(7), 100, 1e-3); // an upright picture: start at 0 degrees
    EXPECT_NEAR(r.Entities[2].V_(11), 90 * kDeg, 1e-6);
}

// In camera pixels an arc lies where its drawn ends lie: turned half a turn
// on a camera whose picture is turned half a turn, unturned on an upright
// one, and run the other way round on a mirrored one; a full turn stays whole.
TEST(DxfReader, LearningModeTurnsArcsWithThePicture) {
    struct Case {
        const char* name;
        std::function<void(float&, float&)> toPixel;
        double a0, a1;       // degrees in the drawing
        double start, sweep; // expected in the picture, degrees
    };
    const Case cases[] = {
        {"upright", [](float& x, float& y) { x = 320 + 8 * x, y = 240 + 8 * y; }, 90, 270, 90, 180},
        {"half turn", [](float& x, float& y) { x = 320 - 8 * x, y = 240 - 8 * y; }, 90, 270, 270,
         180},
        {"mirrored", [](float& x, float& y) { x = 320 + 8 * x, y = 240 - 8 * y; }, 10, 100, 260,
         90},
        {"full turn", [](float& x, float& y) { x = 320 - 8 * x, y = 240 - 8 * y; }, 30, 30, 210,
         360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DxfPixelFrame frame;
        frame.PosiToPixelMirY = c.toPixel;
        frame.ScaleLength = 8;
        const std::string a0 = std::to_string(c.a0), a1 = std::to_string(c.a1);
        const DxfReadResult r = ReadDxfText(Entities(Dxf({{"0", "ARC"},
                                                          {"10", "0"},
                                                          {"20", "0"},
                                                          {"40", "2"},
                                                          {"50", a0.c_str()},
                                                          {"51", a1.c_str()}})),
                                            DxfReadMode::SimLearn, &frame);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        const DxfEntityRecord& a = r.Entities[0];
        EXPECT_NEAR(a.V_(10), 32, 1e-4);
        EXPECT_NEAR(a.V_(7), 16 * std::cos(c.start * kDeg), 1e-3);
        EXPECT_NEAR(a.V_(8), 16 * std::sin(c.start * kDeg), 1e-3);
        EXPECT_NEAR(a.V_(11), c.sweep * kDeg, 1e-5);
    }
}

// The program's own DXF export reads back to the elements it was written from.
TEST(DxfReader, ReadsBackTheProgramsOwnExport) {
    Drawing d;
    DrawElem line;
    line.No = 1, line.Kind = kLI, line.D = {1, 2, 0, 1, 0, 0, 10};
    DrawElem circle;
    circle.No = 2, circle.Kind = kCI, circle.D = {5, 6, 0, 0, 0, 1, 4};
    DrawElem point;
    point.No = 3, point.Kind = kPT, point.D = {-3, 7.5f, 0};
    // A sphere's ten great circles, written in object coordinates with
    // tilted normals, all about its centre; the ellipse's polyline and the
    // plane's face are counted as left out.
    DrawElem sphere;
    sphere.No = 4, sphere.Kind = kSP, sphere.D = {40, -30, 12, 16};
    DrawElem ellipse;
    ellipse.No = 5, ellipse.Kind = kEL, ellipse.D = {0, 0, 0, 0, 0, 1, 1, 0, 0, 8, 4};
    DrawElem plane;
    plane.No = 6, plane.Kind = kPL, plane.D = {0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 6};
    d.Elems = {line, circle, point, sphere, ellipse, plane};
    const DxfReadResult r = ReadDxfText(WriteDxf(d));
    ASSERT_TRUE(r.Ok()) << r.Detail;
    ASSERT_EQ(r.Entities.size(), 13u);
    for (size_t k = 3; k < 13; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.Entities[k].Type, "CI");
        EXPECT_NEAR(r.Entities[k].V_(1), 40, 1e-4);
        EXPECT_NEAR(r.Entities[k].V_(2), -30, 1e-4);
        EXPECT_NEAR(r.Entities[k].V_(7), 16, 1e-4);
    }
    EXPECT_NEAR(r.Entities[3].V_(4), -std::sqrt(0.5), 1e-5); // the first, normal at 135 degrees
    EXPECT_EQ(r.LeftOut, (DxfKindCounts{{"POLYLINE", 1}, {"3DFACE", 1}}));
    EXPECT_EQ(r.Entities[0].Type, "LI");
    EXPECT_NEAR(r.Entities[0].V_(1), 1, 1e-4);
    EXPECT_NEAR(r.Entities[0].V_(7), 10, 1e-4);
    EXPECT_EQ(r.Entities[1].Type, "CI");
    EXPECT_NEAR(r.Entities[1].V_(1), 5, 1e-4);
    EXPECT_NEAR(r.Entities[1].V_(7), 4, 1e-4);
    EXPECT_EQ(r.Entities[2].Type, "PT");
    EXPECT_NEAR(r.Entities[2].V_(2), 7.5, 1e-4);
}
