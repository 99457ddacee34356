/*
 * Runs WriteGerber on small hand-built drawings and compares its text, block by block, with worked
 * values. Elem fills one element, and Blocks writes a drawing of such elements and cuts the text
 * at each CR LF. The rounding of GerberCoord is checked directly at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawfiles/GerberWriter.h"

using namespace drawfiles;

namespace {
DrawElem Elem(int16_t kind, std::initializer_list<float> d) {
    DrawElem e;
    e.Kind = kind;
    int i = 0;
    for (float v : d)
        e.D[i++] = v;
    return e;
}
std::vector<std::string> Blocks(std::vector<DrawElem> elems) {
    Drawing d;
    d.Elems = std::move(elems);
    const std::string text = WriteGerber(d);
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        // A last block without its CR LF is dropped, so the comparison fails if that ending is
        // left out.
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}
} // namespace

TEST(GerberWriter, BlocksOfPointsLinesAndCircles) {
    using L = std::vector<std::string>;
    EXPECT_EQ(Blocks({}), L{"M02*"});
    EXPECT_EQ(Blocks({Elem(kPT, {0.0004f, -0.0006f, 7})}), (L{"X0Y-1D03*", "M02*"}));
    EXPECT_EQ(Blocks({Elem(kLI, {1, 2, 0, 1, 0, 0, 10})}),
              (L{"X1000Y2000D02*", "X11000Y2000D01*", "M02*"}));
    const L circle = Blocks({Elem(kCI, {0, 0, 0, 0, 0, 1, 2})});
    // The centre, 37 points from 0 to 360 degrees in steps of 10, the closing * and M02*. At 10
    // degrees a radius of 1 gives X985Y174.
    ASSERT_EQ(circle.size(), 1u + 37 + 1 + 1);
    EXPECT_EQ(circle[0], "X0Y0D03*");
    EXPECT_EQ(circle[1], "X1000D02*");
    EXPECT_EQ(circle[2], "X985Y174D01*");
    EXPECT_EQ(circle[3], "X940Y342*");
    EXPECT_EQ(circle[37], "X1000Y0*");
    EXPECT_EQ(circle[38], "*");
    // Other kinds leave no trace.
    EXPECT_EQ(Blocks({Elem(kPL, {0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 6}), Elem(kSP, {1, 2, 3, 8}),
                      Elem(kPT, {1, 1, 0})}),
              (L{"X1000Y1000D03*", "M02*"}));
    EXPECT_EQ(GerberCoord(12.3456), "12346");
    EXPECT_EQ(GerberCoord(-0.0004), "0");
    EXPECT_EQ(GerberCoord(-2.5), "-2500");
}
