/*
 * Checks the IGES export from single parameter records up to whole files. Elem builds the
 * elements; the first tests pass them to the record functions or cut a record into pieces, and the
 * later ones write a complete file, read it back through IgesRecords and look at fixed columns of
 * its lines. The time stamp is passed in as text, which keeps the output repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DrawingFiles.h"
#include "drawfiles/IgesWriter.h"

using namespace drawfiles;

namespace {

DrawElem Elem(int16_t kind, std::initializer_list<float> d, int no = 1) {
    DrawElem e;
    e.No = no;
    e.Kind = kind;
    int i = 0;
    for (float v : d)
        e.D[i++] = v;
    return e;
}

using drawingfiles::IgesRecords;
using Lines = std::vector<std::string>;

Lines Split(const std::string& text) {
    return drawingfiles::CrLfLines(text);
}

} // namespace

TEST(IgesWriter, RecordsOfTheExamples) {
    const WorkSystem w;
    EXPECT_EQ(IgesPointParams(w, Elem(kPT, {1.23456f, 0, -5})), "116,1.2346,0,-5,0;");
    // The cylinder runs from its first end against its axis.
    EXPECT_EQ(IgesCylinderParams(w, Elem(kCY, {1, 2, 3, 0, 0, 1, 10, 0, 20})),
              "154,20,5,1,2,3,0,0,-1;");
    // A line of length 0 is still written, with both ends on the same point.
    EXPECT_EQ(IgesLineParams(w, Elem(kLI, {1, 2, 3, 1, 0, 0, 0})), "110,1,2,3,1,2,3;");
    EXPECT_EQ(IgesSphereParams(w, Elem(kSP, {1, 2, 3, 8})), "158,4,1,2,3;");
    // The first four values are the normal and its product with the point, then come a null
    // pointer, the point and the size 4 x 6 = 24. With the point at z = 7 below, the fourth value
    // becomes 7.
    EXPECT_EQ(IgesPlaneParams(w, Elem(kPL, {0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 6})),
              "108,0,0,1,0,0,0,0,0,24;");
    EXPECT_EQ(IgesPlaneParams(w, Elem(kPL, {0, 0, 7, 0, 0, 1, 1, 0, 0, 4, 6})),
              "108,0,0,1,7,0,0,0,7,24;");
    // Narrowing along its axis (apex 90 degrees, 2 deep): r2 = 5 - 2 = 3,
    // the larger face at C; widening: the larger face at C - L A.
    EXPECT_EQ(IgesConeParams(w, Elem(kCO, {0, 0, 0, 0, 0, 1, 10, 1.5707964f, 2})),
              "156,2,5,3,0,0,0,0,0,-1;");
    // The negative angle adds instead: 5 + 2 tan 45 = 7. The axis runs from the larger face to the
    // smaller one, so its sign is the reverse of the narrowing cone's.
    EXPECT_EQ(IgesConeParams(w, Elem(kCO, {0, 0, 0, 0, 0, 1, 10, -1.5707964f, 2})),
              "156,2,7,5,0,0,-2,0,0,1;");
    // Each record holds three rows of three rotation terms and a shift. The third terms of the
    // rows together are the circle's normal, and the shift stays 0.
    const std::pair<std::array<float, 3>, const char*> matrices[] = {
        {{0, 0, 1}, "124,1,0,0,0,0,1,0,0,0,0,1,0;"},
        {{0, 0, -1}, "124,-1,0,0,0,0,1,0,0,0,0,-1,0;"},
        {{1, 0, 0}, "124,0,0,1,0,1,0,0,0,0,1,0,0;"}};
    for (const auto& [n, record] : matrices)
        EXPECT_EQ(IgesCircleMatrix(w, Elem(kCI, {0, 0, 0, n[0], n[1], n[2], 10})), record);
    // The plane's height 5 comes first, then the centre 3,4. Start and end are both 3 + 5 = 8,4,
    // which makes the arc a full circle.
    EXPECT_EQ(IgesCircleArcParams(w, Elem(kCI, {3, 4, 5, 0, 0, 1, 10})), "100,5,3,4,8,4,8,4;");
}

TEST(IgesWriter, ParameterRecordsCutAfterTheLastCommaWithin64) {
    const std::string r64 = std::string(60, '1') + ",22;";
    ASSERT_EQ(r64.size(), 64u);
    EXPECT_EQ(IgesParamPieces(r64), std::vector<std::string>{r64});
    // One character more, 65, no longer fits, so the cut falls after the comma and leaves 62
    // characters and the rest.
    const std::string r65 = std::string(61, '1') + ",22;";
    const std::vector<std::string> two = IgesParamPieces(r65);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], std::string(61, '1') + ",");
    EXPECT_EQ(two[1], "22;");
}

TEST(IgesWriter, EmptyDrawingAndTheGlobalSection) {
    const std::string file = WriteIges(Drawing{}, "part.igs", "261213.204500");
    IgesRecords(file);
    const std::vector<std::string> lines = Split(file);
    // Without elements there are no directory or parameter lines: what remains besides the global
    // section is 20 start lines and one terminate line.
    const size_t globals = lines.size() - 21;
    ASSERT_EQ(lines[20 + globals - 1][72], 'G');
    EXPECT_EQ(lines[8].substr(0, 61),
              "Line       Line                        110                  0");
    EXPECT_EQ(lines[15].substr(0, 61),
              "Note       Generate Note               212                  0");
    std::string global;
    for (size_t i = 20; i < 20 + globals; ++i)
        global += lines[i].substr(0, 72);
    // Cut every 72 characters: only the last line has blanks at its end.
    EXPECT_NE(lines[20 + globals - 2][71], ' ');
    EXPECT_NE(global.find(",8HPART.IGS,"), std::string::npos);
    // Millimetres declared, as every value is written.
    EXPECT_NE(global.find(",1.,2,2HMM,1,0.001,13H261213.204500,"), std::string::npos);
    EXPECT_EQ(lines.back().substr(0, 32),
              "S     20G      " + std::to_string(globals) + "D      0P      0");
    EXPECT_EQ(lines.back().substr(72), "T      1");
    // A name of another script counts its bytes.
    const std::string utf8 = WriteIges(Drawing{}, "\xe9\x9b\xb6.igs", "261213.204500");
    // Three bytes for the one character plus four for .IGS make 7.
    EXPECT_NE(utf8.find(",7H\xe9\x9b\xb6.IGS,"), std::string::npos);
    IgesRecords(utf8);
}

TEST(IgesWriter, EveryKindInOneFileWithItsPointers) {
    Drawing d;
    const float s = 0.70710678f;
    d.Elems = {Elem(kPT, {1, 2, 3}, 1),
               Elem(kCI, {3, 4, 5, s, 0.5f, 0.5f, 10}, 2),
               Elem(kLI, {0, 0, 0, 1, 0, 0, 10}, 3),
               Elem(kPL, {0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 6}, 4),
               Elem(kSP, {1, 2, 3, 8}, 5),
               Elem(kCY, {1, 2, 3, 0, 0, 1, 10, 0, 20}, 6),
               Elem(kCO, {0, 0, 0, 0, 0, 1, 10, 0.5f, 5}, 7),
               Elem(kEL, {0, 0, 0, 0, 0, 1, 1, 0, 0, 8, 4}, 8),
               Elem(kAR, {0, 0, 0, 0, 0, 1, 1, 0, 0, 8, 1}, 9)};
    const std::string file = WriteIges(d, "all.igs", "261213.204500");
    const std::map<int, std::string> records = IgesRecords(file);
    ASSERT_EQ(records.size(), 8u); // the circle twice, no ellipse or arc
    EXPECT_EQ(records.at(1).substr(0, 4), "116,");
    EXPECT_EQ(records.at(3).substr(0, 4), "124,");
    EXPECT_EQ(records.at(5).substr(0, 4), "100,");
    std::vector<std::string> dir;
    for (const std::string& l : Split(file))
        if (l[72] == 'D') dir.push_back(l);
    // Two directory lines for each of the 8 records, which is why the record numbers above are
    // odd: dir[2] opens the matrix, dir[4] the arc.
    ASSERT_EQ(dir.size(), 16u);
    // The arc's matrix field names the matrix's first directory line.
    EXPECT_EQ(dir[4].substr(0, 8), "     100");
    EXPECT_EQ(dir[4].substr(48, 8), "       3");
    EXPECT_EQ(dir[2].substr(48, 8), "       0");
    EXPECT_EQ(dir[5].substr(56, 8), "  CIRCLE");
    // Two exports differ only in the time stamp.
    std::string again = WriteIges(d, "all.igs", "261213.204501");
    EXPECT_NE(again, file);
    // Both stamps have 13 characters, so putting the first one back shifts no column.
    again.replace(again.find("261213.204501"), 13, "261213.204500");
    EXPECT_EQ(again, file);
}
