#pragma once
// The outline tools' elements checked against the part's truth: the double
// rectangle over the pad (16 x 10 mm about (128, 13), laid by the image
// fixture) and the field tool laid along the slot "slot1".
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "CameraTruth.h"
#include "ImageProgram.h"
#include "PartTruth.h"

// The pad's centre (stack 1, within `centre` mm) and its four sides (2 to
// 5, each 5 or 8 mm off the centre, within `side` mm).
inline void ExpectPadFound(ImageProgramFixture& f, double centre, double side) {
    const auto& stack = AppReach::Kernel(*f.application).ElemStack;
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, 128 - f.zero.x, centre);
    EXPECT_NEAR(stack[1].V2, 13 - f.zero.y, centre);
    for (int i = 2; i <= 5; ++i) {
        ASSERT_EQ(stack[i].Type, "LI") << i;
        const bool alongX = std::fabs(stack[i].V4) > std::fabs(stack[i].V5);
        EXPECT_NEAR(std::fabs(alongX ? stack[i].V2 + f.zero.y - 13 : stack[i].V1 + f.zero.x - 128),
                    alongX ? 5 : 8, side)
            << i;
    }
}

// The field tool along the slot: a ring from 16 to 32 px about the first
// end's centre (the slot's radius is 24 px), reaching to the second end.
inline void LayFieldOnSlot(ImageProgramFixture& f) {
    const platform::sim::Slot& slot = *truth::SlotNamed(f.Machine().Workpiece(), "slot1");
    const platform::sim::Vec3 at = f.Machine().Position();
    double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
    slot.EndCentre(0, ex0, ey0);
    slot.EndCentre(1, ex1, ey1);
    const auto e0 = truth::PixelOf(f.Camera(), ex0, ey0, at),
               e1 = truth::PixelOf(f.Camera(), ex1, ey1, at);
    const double len = std::hypot(e1.u - e0.u, e1.v - e0.v);
    const double au = (e1.u - e0.u) / len, av = (e1.v - e0.v) / len;
    imagetools::ToolSet& t = f.Window().Tools;
    t.FieldToolX1 = float(e0.u), t.FieldToolY1 = float(e0.v);
    t.FieldToolX2 = float(e0.u - 16 * av), t.FieldToolY2 = float(e0.v + 16 * au);
    t.FieldToolX3 = float(e0.u - 32 * av + len * au);
    t.FieldToolY3 = float(e0.v + 32 * au + len * av);
    t.FieldToolState = 0;
}

// The slot's centroid (stack 1, within `centre` mm), its end arcs (2 and 3,
// newest first: the second end, then the first; centres within 0.4 px and
// the width within 0.6 px) and its sides (4 and 5).
inline void ExpectSlotFound(ImageProgramFixture& f, double centre) {
    constexpr double kPx = 0.125;
    const platform::sim::Slot& slot = *truth::SlotNamed(f.Machine().Workpiece(), "slot1");
    const auto& stack = AppReach::Kernel(*f.application).ElemStack;
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, slot.cx - f.zero.x, centre);
    EXPECT_NEAR(stack[1].V2, slot.cy - f.zero.y, centre);
    for (int i = 2; i <= 3; ++i) {
        double ex = 0, ey = 0;
        slot.EndCentre(3 - i, ex, ey);
        ASSERT_EQ(stack[i].Type, "AR") << i;
        EXPECT_NEAR(stack[i].V1, ex - f.zero.x, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V2, ey - f.zero.y, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V10, slot.width, 0.6 * kPx) << i;
    }
    EXPECT_EQ(stack[4].Type, "LI");
    EXPECT_EQ(stack[5].Type, "LI");
}
