// What the cycle does around a finish, as the command table's families give
// it: each family's first and last code, the row that differs from its
// family, and a code no command has.
#include <gtest/gtest.h>

#include <string>

#include "programlines/CommandTable.h"

namespace pp = partprogram;

TEST(CommandTable, FamiliesDecideWhatFollowsAFinish) {
    struct Case {
        const char* code;
        bool result, open, zoomKept, titleHeads, constructionMenu, curve;
    };
    const Case cases[] = {
        {"008", false, false, false, false, false, true},  // a line of the run
        {"111", true, false, false, false, false, true},   // the point
        {"119", true, false, false, false, false, true},   // the point key-in
        {"121", true, true, false, false, false, true},    // the line
        {"199", true, true, false, false, false, true},    // the re-edit
        {"210", true, false, true, false, true, false},    // the combination
        {"291", true, false, true, false, true, true},     // the simple combination
        {"411", false, false, false, false, true, false},  // the probe's diameter
        {"431", false, false, false, false, true, false},  // the origin ball
        {"511", false, false, false, true, true, false},   // the work plane
        {"999", false, false, false, true, true, false},   // no command armed
        {"000", false, false, false, false, false, false}, // no command has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(pp::GivesResult(c.code), c.result);
        EXPECT_EQ(pp::MayCountOpen(c.code), c.open);
        EXPECT_EQ(pp::KeepsViewZoom(c.code), c.zoomKept);
        EXPECT_EQ(pp::HeadsLogWithTitle(c.code), c.titleHeads);
        EXPECT_EQ(pp::InConstructionMenu(c.code), c.constructionMenu);
        EXPECT_EQ(pp::HasDeviationCurve(c.code), c.curve);
    }
}
