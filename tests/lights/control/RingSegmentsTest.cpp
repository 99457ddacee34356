/*
 * Checks two mappings: a click position to one of four ring segments, and a set of lit segments to
 * a picture number from 1 to 16. Segment 4 also takes the seams, so a coordinate of 599.5 or 1199
 * lands there.
 */
#include "lights/control/RingSegments.h"

#include <gtest/gtest.h>

using namespace lights;

TEST(RingSegments, ClicksPickTheirQuadrantAndTheSeamsGoToSegmentFour) {
    const struct {
        double x, y;
        int segment;
    } clicks[] = {{0, 0, 1},      {598.9, 598.9, 1}, {600, 100, 2},   {1198, 0, 2},
                  {100, 600, 3},  {900, 900, 4},     {599.5, 100, 4}, {100, 599.5, 4},
                  {1199, 100, 4}, {100, 1199, 4}};
    for (const auto& c : clicks)
        EXPECT_EQ(RingSegmentAt(c.x, c.y), c.segment) << c.x << "," << c.y;
}

TEST(RingSegments, EverySelectionHasItsOwnPicture) {
    EXPECT_EQ(RingPictureFor({false, false, false, false}), 16);
    EXPECT_EQ(RingPictureFor({true, false, true, false}), 6);
    EXPECT_EQ(RingPictureFor({true, true, false, true}), 11);
    EXPECT_EQ(RingPictureFor({false, true, true, true}), 12);
    EXPECT_EQ(RingPictureFor({true, true, true, true}), 15);
    // The round trip through RingSegmentsOf proves that no two pictures share a selection.
    for (int picture = 1; picture <= 16; ++picture)
        EXPECT_EQ(RingPictureFor(RingSegmentsOf(picture)), picture);
}
