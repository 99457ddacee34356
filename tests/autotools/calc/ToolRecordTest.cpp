// The text of a taught tool: numbers, the absolute and the re-centred forms.
#include "autotools/ToolRecord.h"

#include <gtest/gtest.h>

using namespace autotools;

namespace {

// With these values a pixel maps to X = 100 + (x - 320) / 10 and Y = 50 - (y - 240) / 10; the
// negative Y scale turns the picture's downward axis up.
RecordContext Nominal() {
    RecordContext c;
    c.cal.ScaleLength = 10, c.cal.ScaleLengthX = 10, c.cal.ScaleLengthY = -10;
    c.cal.SaveROx = 100, c.cal.SaveROy = 50;
    return c;
}

} // namespace

// Move numbers are padded to four digits before the point, with the minus sign ahead of the
// padding and not counted in it.
TEST(ToolRecord, Numbers) {
    EXPECT_EQ(RecordNumber(0.5), "0.500");
    EXPECT_EQ(RecordNumber(12), "12.000");
    EXPECT_EQ(RecordNumber(-3.14159), "-3.142");
    EXPECT_EQ(MoveNumber(-1.5), "-0001.500");
    EXPECT_EQ(MoveNumber(12.3456), "0012.346");
}

// Window points 1 and 3 are written as raw pixels, so re-centring changes neither the record nor
// the move.
TEST(ToolRecord, FocusWindowWithAndWithoutTheSweepSettings) {
    RecordContext c = Nominal();
    imagetools::ToolSet t;
    t.FocusWinPts[1] = {270, 190}, t.FocusWinPts[3] = {370, 290};
    for (bool recentre : {false, true}) {
        std::string record, move = "G01";
        FormatAutoToolRecord(RecordKind::Focus, t, c, record, move, recentre);
        EXPECT_EQ(record, "G02 270.000 190.000 370.000 290.000");
        EXPECT_EQ(move, "G01");
    }
    // The motion controller flag alone adds the five sweep fields, with the speeds as whole
    // numbers and the distances to three decimals.
    c.motionController = true;
    c.AFCalType = 2, c.FocusSpeed = 10000, c.FocusSpeedFinesearch = 500;
    c.AutoFocusDist = 1.5f, c.AutoFocusDistFinesearch = 0.25f;
    std::string record, move;
    FormatAutoToolRecord(RecordKind::Focus, t, c, record, move, false);
    EXPECT_EQ(record, "G02 270.000 190.000 370.000 290.000 2 10000 500 1.500 0.250");
}

TEST(ToolRecord, AbsoluteAndRecentredForms) {
    const RecordContext c = Nominal();
    imagetools::ToolSet t;
    // The centre (330, 220) becomes 101 and 52. The record keeps the radii in pixels; only the
    // move scales the outer one, 60 / 10 = 6.
    t.CircleToolCX = 330, t.CircleToolCY = 220, t.CircleToolR1 = 40, t.CircleToolR2 = 60;
    t.LineToolX1 = t.LineToolX2 = 300, t.LineToolY1 = t.LineToolY2 = 250;
    // The box is written as corner 1 and two side vectors, (4, 0) and (0, -6). Re-centred, corner
    // 1's scaled offset from the box centre, (-2, 3), is added to 320 and 240, giving 318 and 243,
    // and the move takes the centre (320, 230) as 100 and 51.
    t.BoxToolX1 = 300, t.BoxToolY1 = 200, t.BoxToolX2 = 340, t.BoxToolY2 = 200;
    t.BoxToolX3 = 340, t.BoxToolY3 = 260, t.BoxToolX4 = 300, t.BoxToolY4 = 260;
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 30, t.ArcToolR2 = 50;
    t.ArcToolA1 = 0, t.ArcToolA2 = static_cast<float>(imagetools::kPi);
    struct Case {
        RecordKind kind;
        bool recentre;
        const char* record;
        const char* move;
    } cases[] = {
        {RecordKind::Circle, false, "[CI 101.000 52.000 40.000 60.000]", "G01"},
        {RecordKind::Circle, true, "[CI 320.000 240.000 40.000 60.000]",
         "G01 X0101.000 Y0052.000 R0006.000"},
        // Both points on one place: no direction and no length.
        {RecordKind::Line, false, "[LI 98.000 49.000 0.000 0.000 0.000]", "G01"},
        {RecordKind::Box, false, "[BX 98.000 54.000 4.000 0.000 0.000 -6.000 0 0.000]", "G01"},
        {RecordKind::Box, true, "[BX 318.000 243.000 4.000 0.000 0.000 -6.000 0 0.000]",
         "G01 X0100.000 Y0051.000 R0003.000"},
        // End points on the second radius; the direction of pi written 3.142.
        {RecordKind::Arc, false, "[AR 100.000 50.000 30.000 50.000 0.000 3.142]", "G01"},
        {RecordKind::None, false, "untouched", "G01"},
    };
    for (const Case& k : cases) {
        // Both strings start filled, so a kind that writes nothing shows, as does a move that is
        // extended rather than replaced.
        std::string record = "untouched", move = "G01";
        FormatAutoToolRecord(k.kind, t, c, record, move, k.recentre);
        EXPECT_EQ(record, k.record) << static_cast<int>(k.kind);
        EXPECT_EQ(move, k.move) << static_cast<int>(k.kind);
    }
}
