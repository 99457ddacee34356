// The replay's hold on a tool left to the operator: the tool is offered for
// its run only on the second look at a stage at rest; and where a skipped
// step leaves the run.
#include <gtest/gtest.h>

#include "programlines/ReplayHold.h"

using partprogram::StageFollow;
using Act = StageFollow::Act;

TEST(StageFollow, OffersTheToolOnlyOnceTheStageRests) {
    StageFollow f;
    f.Placed(10, 20);
    struct Look {
        double x, y;
        Act act;
    };
    const Look looks[] = {
        {10, 20, Act::PlaceStill},  // at rest where it was placed
        {10, 20, Act::Keep},        // nothing new
        {10.0004, 20, Act::Keep},   // below half a micrometre: still at rest
        {35, 20, Act::PlaceMoving}, // moved
        {45, 22, Act::PlaceMoving}, // moving on
        {45, 22, Act::PlaceStill},  // come to rest
        {45, 22.001, Act::PlaceMoving},
    };
    for (const Look& l : looks)
        EXPECT_EQ(f.Look(l.x, l.y), l.act) << l.x << ", " << l.y;
}

TEST(SkippedStep, GoesToTheNextHeaderAndSaysWhetherItMadeAnElement) {
    const std::vector<std::string> lines = {"#141.0/XYDF", "R01 X1 Y2 R3", "[CI 320 240 5 9]",
                                            "MEMO 12",     "  #215R1- 2",  "#999"};
    EXPECT_EQ(partprogram::NextStepLine(lines, 2), 4);
    EXPECT_EQ(partprogram::NextStepLine(lines, 4), 5);
    EXPECT_EQ(partprogram::NextStepLine(lines, 5), 6); // the end
    EXPECT_TRUE(partprogram::StepMakesElement("#141.0/XYDF"));
    EXPECT_TRUE(partprogram::StepMakesElement(" #221R1- 2/XY"));
    EXPECT_FALSE(partprogram::StepMakesElement("#531R1"));
    EXPECT_FALSE(partprogram::StepMakesElement("#999"));
    EXPECT_FALSE(partprogram::StepMakesElement("R01 X1"));
}
