// Side, inside, pick and hover tests of the placed measuring tools.
#include "imagetools/ToolHitTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace imagetools;

namespace {

void PlaceBox(ToolSet& t) {
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 200, t.BoxToolY2 = 100;
    t.BoxToolX3 = 200, t.BoxToolY3 = 150, t.BoxToolX4 = 100, t.BoxToolY4 = 150;
    t.BoxToolState = 0;
}

struct Layer {
    QImage image{640, 480, QImage::Format_RGB32};
    DrawSurface s{&image};
    Layer() { image.fill(Qt::white); }
};

} // namespace

TEST(PixelWalk, FirstEndInLastOutEndsRoundedHalfToEven) {
    // 2.5 rounds to 2, 5.5 to 6: the walk covers x = 2 .. 5 on row 0.
    const auto walk = LineDDAWalk(2.5f, 0.4f, 6.5f, -0.4f);
    ASSERT_EQ(walk.size(), 4u);
    EXPECT_EQ(walk.front().x, 2);
    EXPECT_EQ(walk.back().x, 5);
    for (const Pixel& p : walk)
        EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(LineDDAWalk(3.4f, 3.4f, 2.6f, 2.6f).empty()); // both ends at (3, 3)
    EXPECT_EQ(LineDDAWalk(0, 0, 5000, 0).size(), 1001u);      // cut at the buffer's size
}

TEST(BoxSides, HitsWithinFourPixelsSetTheSideGrab) {
    struct Case {
        float x, y;
        int16_t hit, pointer, from, to;
        float slope;
    } cases[] = {
        {150, 103, -1, kPointerSizeNS, 1, 2, kVerticalSlope}, // 3 px from side 1
        {150, 104, 0, kPointerArrow, 0, 0, 0},                // tolerance strictly below 4
        {201, 125, -1, kPointerSizeWE, 2, 3, 0},              // the vertical side 2
        {100, 150, -1, kPointerSizeNS, 3, 4, kVerticalSlope}, // corner 4 is side 3's last-but-one
    };
    for (const Case& c : cases) {
        ToolSet t;
        PlaceBox(t);
        EXPECT_EQ(LineDDASub(t, c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(t.ScreenMousePointer, c.pointer) << c.x << "," << c.y;
        if (!c.hit) continue;
        EXPECT_EQ(t.BoxEdgeFrom, c.from);
        EXPECT_EQ(t.BoxEdgeTo, c.to);
        EXPECT_EQ(t.BoxEdgeSlope, c.slope);
        EXPECT_EQ(t.FirstDragMove, -1);
    }
    ToolSet t;
    PlaceBox(t);
    LineDDASub(t, 150, 103);
    EXPECT_EQ(t.EdgeGrabPt1.x, 100);
    EXPECT_EQ(t.EdgeGrabPt2.x, 200);
    EXPECT_EQ(t.EdgeGrabPt3.y, 150); // the corner after the side: corner 3
}

TEST(SideRule, TiltedSidesChooseTheArrowAcrossThem) {
    // Parallel sides at slopes 0.5, -2 and 10.
    struct Case {
        float dy;
        int16_t pointer;
    } cases[] = {{50, kPointerSizeNESW}, {-200, kPointerSizeNWSE}, {1000, kPointerSizeWE}};
    for (const Case& c : cases) {
        ToolSet t;
        t.ParaToolX1 = 100, t.ParaToolY1 = 100, t.ParaToolX2 = 200, t.ParaToolY2 = 100 + c.dy;
        t.ParaToolX3 = 200, t.ParaToolY3 = 300 + c.dy, t.ParaToolX4 = 100, t.ParaToolY4 = 300;
        t.ScreenMousePointer = 42;
        ASSERT_EQ(LineDDAParallSub(t, 100, 100), -1) << c.dy;
        EXPECT_EQ(t.ScreenMousePointer, c.pointer) << c.dy;
        EXPECT_NEAR(t.ParaEdgeSlope, -100 / c.dy, 1e-4) << c.dy;
        EXPECT_EQ(t.ParaEdgePts[3].y, t.ParaToolY3);
    }
}

TEST(InsideTests, RectanglesParallelogramsAndDistances) {
    const PtF a{100, 100}, b{200, 100}, c{200, 150}, d{100, 150};
    EXPECT_TRUE(PtInToolRect(a, b, c, d, 100, 100));
    EXPECT_TRUE(PtInToolRect(a, b, c, d, 200, 150));
    EXPECT_FALSE(PtInToolRect(a, b, c, d, 99.9f, 120));
    const PtF r1{100, 100}, r2{150, 150}, r3{100, 200}, r4{50, 150}; // turned by 45 degrees
    EXPECT_TRUE(PtInToolRect(r1, r2, r3, r4, 100, 150));
    EXPECT_FALSE(PtInToolRect(r1, r2, r3, r4, 100, 99));
    EXPECT_FLOAT_EQ(PtLineDist({0, 0}, {10, 10}, 0, 10), 7.0710678f);
    EXPECT_FLOAT_EQ(PtLineDist({5, 0}, {5, 10}, 0, 3), 5.0f); // a vertical line is no fault

    const PtF q1{100, 100}, q2{200, 120}, q3{220, 220}, q4{120, 200}; // a parallelogram
    EXPECT_TRUE(PtInQuadRect(q1, q2, q3, q4, 160, 160));
    EXPECT_TRUE(PtInQuadRect(q1, q2, q3, q4, 100, 100));
    EXPECT_FALSE(PtInQuadRect(q1, q2, q3, q4, 110, 190));
    EXPECT_FALSE(PtInQuadRect(q1, q2, q3, q4, 230, 200));
    ToolSet t; // no parallel stored: outside everywhere, (0, 0) too
    EXPECT_FALSE(PtInParaTool(t, 0, 0));
    EXPECT_FALSE(PtInParaTool(t, 10, 10));
}

TEST(Pick, OrderAndStrictBounds) {
    Layer l;
    ToolSet t;
    t.LineToolX1 = 100, t.LineToolY1 = 120, t.LineToolX2 = 180, t.LineToolY2 = 120;
    t.LineToolState = 0;
    PlaceBox(t);
    t.CircleToolCX = 400, t.CircleToolCY = 300, t.CircleToolR1 = 20, t.CircleToolR2 = 40;
    t.CircleToolState = 0;
    t.ArcToolCX = 400, t.ArcToolCY = 300, t.ArcToolR1 = 30, t.ArcToolR2 = 60;
    t.ArcToolA1 = 5.5f, t.ArcToolA2 = 0.5f;
    t.ArcToolState = 0;
    struct Case {
        float x, y;
        int16_t kind;
    } cases[] = {
        {140, 126.99f, 1}, // line (6.99 px) over the box
        {140, 127, 2},     // 7 px from the line: the box
        {405, 300, 3},     // circle over the arc, inside the inner radius too
        {450, 300, 5},     // the arc (drawn by its centre) beyond the circle
        {460, 300, -1},    // on the arc's outer radius: strict
        {600, 50, -1},
    };
    t.ArcByCentre = -1;
    for (const Case& c : cases) {
        t.SelToolKind = -1;
        EXPECT_EQ(QueryMousePos(t, l.s, c.x, c.y), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(t.SelToolKind, c.kind) << c.x << "," << c.y;
    }
    t.ArcToolA2 = t.ArcToolA1; // no angle covered
    t.CircleToolState = -1;
    EXPECT_EQ(QueryMousePos(t, l.s, 450, 300), -1);
    t.CheckEdit = -1; // the focus window only
    t.FocusWinPts = {PtF{}, {300, 200}, {300, 280}, {380, 280}, {380, 200}};
    EXPECT_EQ(QueryMousePos(t, l.s, 140, 120), -1);
    EXPECT_EQ(QueryMousePos(t, l.s, 340, 240), 1);
}

TEST(Hover, LineEndsBodyAndBeside) {
    ToolSet t;
    t.LineToolX1 = 100, t.LineToolY1 = 200, t.LineToolX2 = 300, t.LineToolY2 = 200;
    t.LineToolState = 0;
    t.SelToolKind = 1;
    EditToolHover(t, 90, 200, {}); // 10 px from end 1: 100 < 120
    EXPECT_EQ(t.ScreenMousePointer, kPointerCross);
    EXPECT_EQ(t.SelHandleNo, 2);   // the end that stays
    EditToolHover(t, 89, 200, {}); // 11 px: 121, and beyond the body
    EXPECT_EQ(t.ScreenMousePointer, kPointerArrow);
    EditToolHover(t, 200, 205, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerMove);
    EditToolHover(t, 305, 203, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerCross);
    EXPECT_EQ(t.SelHandleNo, 1);
}

TEST(Hover, CircleRimsInsideAndOutside) {
    ToolSet t;
    t.CircleToolCX = 300, t.CircleToolCY = 200, t.CircleToolR1 = 20, t.CircleToolR2 = 40;
    t.CircleToolState = 0;
    t.SelToolKind = 3;
    struct Case {
        float x, y;
        int16_t pointer, ring;
    } cases[] = {
        {333, 200, kPointerSizeWE, 1},                                  // 40 - 7 = 33 counts
        {330, 200, kPointerMove, 1},                                    // inside, ring kept
        {348, 200, kPointerArrow, 0},    {300, 160, kPointerSizeNS, 1}, // straight above the centre
        {315, 215, kPointerSizeNWSE, 2}, {315, 185, kPointerSizeNESW, 2},
    };
    for (const Case& c : cases) {
        EditToolHover(t, c.x, c.y, {});
        EXPECT_EQ(t.ScreenMousePointer, c.pointer) << c.x << "," << c.y;
        EXPECT_EQ(t.CircleGrabRing, c.ring) << c.x << "," << c.y;
    }
}

TEST(Hover, ArcThroughAngleZeroAndItsWarnings) {
    ToolSet t;
    t.ArcToolCX = 300, t.ArcToolCY = 240, t.ArcToolR1 = 30, t.ArcToolR2 = 100;
    t.ArcToolA1 = 5.5f, t.ArcToolA2 = 0.5f;
    t.ArcToolState = 0;
    t.SelToolKind = 4;
    auto at = [&](float r, float a) { return PtF{300 + r * std::cos(a), 240 + r * std::sin(a)}; };
    PtF p = at(100, 0.2f);
    EditToolHover(t, p.x, p.y, {});
    EXPECT_EQ(t.EditHandleCode, 5);
    p = at(100, 1.0f);
    EditToolHover(t, p.x, p.y, {});
    EXPECT_EQ(t.EditHandleCode, 0);
    EXPECT_EQ(t.ScreenMousePointer, kPointerArrow);
    p = at(99, 5.5f); // a corner on the larger radius
    EditToolHover(t, p.x, p.y, {});
    EXPECT_EQ(t.EditHandleCode, 1);
    EXPECT_EQ(t.ArcCornerInner, 0);
    p = at(60, 0.5f); // the edge at A2
    EditToolHover(t, p.x, p.y, {});
    EXPECT_EQ(t.EditHandleCode, 3);
    p = at(60, 0.1f);
    EditToolHover(t, p.x, p.y, {});
    EXPECT_EQ(t.EditHandleCode, 6);
    EXPECT_EQ(t.ScreenMousePointer, kPointerMove);

    // A kind-4 arc with a negative angle warns once, not on every move; the
    // kind-5 arc never warns of it.
    std::vector<int16_t> shown;
    auto warn = [&](int16_t n) { shown.push_back(n); };
    t.ArcToolA1 = -0.1f;
    for (int i = 0; i < 3; ++i)
        EditToolHover(t, 300, 400 + i, warn);
    EXPECT_EQ(shown, std::vector<int16_t>{1387});
    t.AngleWarned = 0;
    shown.clear();
    t.SelToolKind = 5;
    EditToolHover(t, 300, 400, warn);
    EXPECT_TRUE(shown.empty());
    t.ArcToolA2 = 7;
    EditToolHover(t, 300, 400, warn);
    EXPECT_EQ(shown, std::vector<int16_t>{1388});
}

TEST(Hover, BoxCornersOnlyForTheBoxCommandsThenSidesAndInside) {
    ToolSet t;
    PlaceBox(t);
    t.SelToolKind = 2;
    t.AutoToolKind = 0;
    EditToolHover(t, 201, 101, {}); // corner 2, but no box command: the side decides
    EXPECT_EQ(t.ScreenMousePointer, kPointerSizeNS);
    t.AutoToolKind = 2;
    EditToolHover(t, 201, 101, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerCross);
    EXPECT_EQ(t.GrabbedPointNo, 2);
    EXPECT_EQ(t.SelHandleNo, 2);
    EditToolHover(t, 150, 125, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerMove);
    EditToolHover(t, 250, 125, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerArrow);
}

TEST(Hover, DoubleRectanglePointOrderAndFieldCaps) {
    ToolSet t;
    // Outer corners (100, 100) and (300, 200); inner corner (150, 175).
    t.DoubleRectToolPts = {100, 100, 150, 175, 300, 200};
    t.DoubleRectToolState = 0;
    t.SelToolKind = 8;
    EditToolHover(t, 103, 103, {});
    EXPECT_EQ(t.ScreenMousePointer, kPointerCross);
    EXPECT_EQ(t.SelHandleNo, 1);
    EditToolHover(t, 170, 112, {}); // between the rectangles
    EXPECT_EQ(t.ScreenMousePointer, kPointerMove);
    EditToolHover(t, 200, 100, {}); // on the outer top side
    EXPECT_EQ(t.DRectEdgeCode, 4);
    EXPECT_EQ(t.ScreenMousePointer, kPointerSizeNS);

    ToolSet f; // a field along x with end circles of radius 40 and 20
    f.FieldToolX1 = 200, f.FieldToolY1 = 240, f.FieldToolX2 = 200, f.FieldToolY2 = 200;
    f.FieldToolX3 = 300, f.FieldToolY3 = 220, f.FieldToolPtX = 300, f.FieldToolPtY = 240;
    f.FieldToolR1 = 40, f.FieldToolR2 = 20;
    f.FieldToolAngle = static_cast<float>(kPi / 2); // the first cap lies to the left
    f.FieldToolState = 0;
    f.SelToolKind = 7;
    EditToolHover(f, 250, 240, {}); // the straight part
    EXPECT_EQ(f.ScreenMousePointer, kPointerMove);
    EditToolHover(f, 170, 240, {}); // inside the first cap
    EXPECT_EQ(f.ScreenMousePointer, kPointerCross);
    EXPECT_EQ(f.GrabbedPointNo, 1);
    EditToolHover(f, 330, 240, {}); // inside the second cap
    EXPECT_EQ(f.GrabbedPointNo, 2);
}
