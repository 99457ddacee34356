// Rubber bands and commits of new measuring tools drawn with the mouse.
#include "imagetools/NewTool.h"

#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace imagetools;

namespace {

struct Gesture : ::testing::Test {
    QImage layer{640, 480, QImage::Format_RGB32};
    DrawSurface s{&layer};
    ToolSet t;

    void SetUp() override { layer.fill(Qt::white); }

    // What the press leaves for the band: the press point, the band's last
    // point and, for the kinds that need them, the working points.
    void Press(float x, float y) {
        t.ClickPt = {x, y};
        t.LastMouseX = x, t.LastMouseY = y;
        if (t.plIsDrawElement == 8) t.ShapePts[1] = t.ShapePts[3] = {x, y};
        if (t.plIsDrawElement == 5) {
            t.ShapePts[1] = {x, y};
            t.ArcToolR1 = std::hypot(x - t.ArcToolCX, y - t.ArcToolCY);
        }
    }
    void Drag(std::initializer_list<PtF> moves) {
        for (const PtF& m : moves)
            InitDrawNewElement(t, s, m.x, m.y);
    }
    // First click of a two-step kind and the move without a button to the
    // second point.
    void FirstStep(int16_t kind, PtF click, std::initializer_list<PtF> moves) {
        t.plIsDrawElement = kind;
        Press(click.x, click.y);
        if (kind == 5 || kind == 7) ClickDot(s, click.x, click.y);
        for (const PtF& m : moves)
            InitDrawNewElementSec(t, s, m.x, m.y);
    }
    // The tool as the program draws it afresh, with its handles.
    QImage Fresh(int kind) const {
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::white);
        DrawSurface f{&img};
        ToolSet copy = t;
        ShapePoints pts{};
        DrawToolFigure(copy, f, kind, pts);
        DrawPointOfSelElem(copy, f, static_cast<int16_t>(kind));
        return img;
    }
    int Differing(const QImage& other) const {
        int n = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                n += layer.pixel(x, y) != other.pixel(x, y);
        return n;
    }
};

} // namespace

TEST_F(Gesture, EachKindLeavesExactlyTheFigureOfItsCommittedValues) {
    struct Case {
        const char* name;
        int16_t kind;
    };
    auto check = [&](int kind, const char* name) {
        EXPECT_EQ(t.plIsDrawElement, 0) << name;
        EXPECT_EQ(t.SelToolKind, kind == 23 ? 5 : kind) << name;
        EXPECT_EQ(*t.State(kind == 23 ? 5 : kind), 0) << name;
        EXPECT_EQ(Differing(Fresh(kind == 23 ? 5 : kind)), 0) << name << " " << kind;
    };
    {
        t.plIsDrawElement = 1;
        Press(50, 60);
        Drag({{70, 61}, {120, 75}, {150, 80}});
        EndDrawNewElement(t, s, 150, 80, true);
        EXPECT_EQ(t.LineToolX1, 50);
        EXPECT_EQ(t.LineToolY2, 80);
        check(1, "line");
    }
    for (int kind : {2, 3, 4, 8}) {
        SetUp();
        t = ToolSet{};
        t.plIsDrawElement = static_cast<int16_t>(kind);
        Press(200, 150);
        Drag({{230, 170}, {280, 190}, {300, 210}});
        EndDrawNewElement(t, s, 300, 210, true);
        check(kind, "press-drag kind");
    }
    {
        SetUp();
        t = ToolSet{};
        t.ArcDragStart = t.ArcDragEnd = 100;
        FirstStep(5, {320, 240}, {{330, 250}});
        Press(370, 240);
        Drag({{360, 200}, {340, 190}, {320, 180}});
        EndDrawNewElement(t, s, 320, 180, true);
        EXPECT_NEAR(t.ArcToolA1, 3 * kPi / 2, 1e-6); // straight up: the end of the sweep
        EXPECT_NEAR(t.ArcToolA2, kTwoPi, 1e-6);
        EXPECT_EQ(t.ArcToolR1, 50);
        check(5, "arc by centre");
    }
    {
        SetUp();
        t = ToolSet{};
        FirstStep(6, {100, 300}, {{150, 310}, {200, 300}});
        Press(200, 300);
        Drag({{205, 330}, {210, 360}, {210, 380}});
        EndDrawNewElement(t, s, 210, 380, true);
        check(6, "parallel");
    }
    {
        SetUp();
        t = ToolSet{};
        FirstStep(7, {300, 300}, {{310, 280}, {300, 260}});
        Press(300, 260);
        Drag({{340, 290}, {380, 300}, {420, 310}});
        EndDrawNewElement(t, s, 420, 310, true);
        EXPECT_EQ(t.FieldToolR1, 40);
        check(7, "field");
    }
    {
        SetUp();
        t = ToolSet{};
        t.plIsDrawElement = 23;
        t.ArcThreePts = {PtF{}, {100, 200}, {200, 100}, {300, 200}};
        ClickDot(s, 100, 200);
        ClickDot(s, 200, 100);
        Press(300, 200);
        EndDrawNewElement(t, s, 300, 200, true);
        check(23, "three-point arc");
    }
}

// A box drawn along a straight edge is laid 20 px across the drag's middle
// line, band and committed box alike; a box at least 10 px across, or not
// longer than 20, stays as drawn.
TEST_F(Gesture, BoxDrawnAlongAnEdgeIsLaidAcrossIt) {
    struct Case {
        PtF press, release;
        float left, top, right, bottom;
    } cases[] = {
        {{100, 200}, {300, 203}, 100, 191.5f, 300, 211.5f}, // along a horizontal edge
        {{300, 303}, {100, 300}, 100, 291.5f, 300, 311.5f}, // the other way
        {{300, 100}, {300, 300}, 290, 100, 310, 300},       // straight down a vertical one
        {{100, 200}, {300, 210}, 100, 200, 300, 210},       // 10 px across: as drawn
        {{100, 200}, {120, 202}, 100, 200, 120, 202},       // 20 px long: as drawn
        {{100, 200}, {104, 201}, 100, 200, 104, 201},       // a click
    };
    for (const Case& c : cases) {
        SetUp();
        t = ToolSet{};
        t.plIsDrawElement = 2;
        Press(c.press.x, c.press.y);
        Drag({{(c.press.x + c.release.x) / 2, c.press.y}, c.release});
        EndDrawNewElement(t, s, c.release.x, c.release.y, true);
        const float xs[] = {t.BoxToolX1, t.BoxToolX2, t.BoxToolX3, t.BoxToolX4};
        const float ys[] = {t.BoxToolY1, t.BoxToolY2, t.BoxToolY3, t.BoxToolY4};
        EXPECT_EQ(*std::min_element(xs, xs + 4), c.left) << c.press.x << "," << c.press.y;
        EXPECT_EQ(*std::max_element(xs, xs + 4), c.right) << c.press.x << "," << c.press.y;
        EXPECT_EQ(*std::min_element(ys, ys + 4), c.top) << c.press.x << "," << c.press.y;
        EXPECT_EQ(*std::max_element(ys, ys + 4), c.bottom) << c.press.x << "," << c.press.y;
        EXPECT_EQ(Differing(Fresh(2)), 0) << c.press.x << "," << c.press.y;
    }
}

TEST_F(Gesture, CommittedValuesOfTheDrawnKinds) {
    // A square box takes the first layout: corner 2 above or below corner 1.
    t.plIsDrawElement = 2;
    Press(100, 100);
    EndDrawNewElement(t, s, 150, 150, true);
    EXPECT_EQ(t.BoxToolX2, t.BoxToolX1);
    EXPECT_EQ(t.BoxToolY3, 150);
    int16_t right = 0;
    IsClockwiseTurn(t.BoxToolX1, t.BoxToolY1, t.BoxToolX2, t.BoxToolY2, t.BoxToolX3, t.BoxToolY3,
                    right);
    EXPECT_FALSE(right);
    // Drawn from the lower left towards the upper right: corners reordered,
    // side 1-2 still the shorter one.
    t.plIsDrawElement = 2;
    Press(100, 150);
    EndDrawNewElement(t, s, 300, 100, true);
    EXPECT_EQ(std::abs(t.BoxToolY2 - t.BoxToolY1), 50);
    IsClockwiseTurn(t.BoxToolX1, t.BoxToolY1, t.BoxToolX2, t.BoxToolY2, t.BoxToolX3, t.BoxToolY3,
                    right);
    EXPECT_FALSE(right);

    // Circle and arc by the drawn diameter: the outer ring is the drawn
    // circle, the inner one has half its radius; no minimum size.
    t.plIsDrawElement = 3;
    Press(100, 100);
    EndDrawNewElement(t, s, 160, 180, true);
    EXPECT_EQ(t.CircleToolCX, 130);
    EXPECT_EQ(t.CircleToolCY, 140);
    EXPECT_EQ(t.CircleToolR2, 50);
    EXPECT_EQ(t.CircleToolR1, 25);
    t.plIsDrawElement = 4;
    Press(100, 100);
    EndDrawNewElement(t, s, 160, 180, true);
    EXPECT_EQ(t.ArcToolCX, 130);
    EXPECT_EQ(t.ArcToolCY, 140);
    EXPECT_EQ(t.ArcToolR2, 50);
    EXPECT_EQ(t.ArcToolR1, 25);
    t.plIsDrawElement = 4;
    Press(100, 100);
    EndDrawNewElement(t, s, 100, 100, true);
    EXPECT_EQ(t.ArcToolState, 0);
    EXPECT_EQ(t.ArcToolR2, 0);
    EXPECT_FLOAT_EQ(t.ArcToolA1, 5.2359877f);
    EXPECT_FLOAT_EQ(t.ArcToolA2, 1.0471976f);

    // A double rectangle needs a drag of at least a pixel.
    t.plIsDrawElement = 8;
    Press(200, 200);
    EndDrawNewElement(t, s, 200.9f, 200, true);
    EXPECT_EQ(t.plIsDrawElement, 8);
    EXPECT_EQ(t.DoubleRectToolState, -1);
}

TEST_F(Gesture, ReleasingTheSecondStepAtItsStartCancelsIt) {
    const QImage blank = layer.copy();
    FirstStep(6, {100, 300}, {{200, 300}});
    Press(200, 300);
    EndDrawNewElement(t, s, 200.3f, 300.2f, true);
    EXPECT_EQ(t.plIsDrawElement, 6);
    EXPECT_EQ(t.TwoStepStage, 0);
    EXPECT_EQ(t.ParaToolState, -1);
    EXPECT_EQ(Differing(blank), 0); // the base line is taken off

    t = ToolSet{};
    FirstStep(7, {300, 300}, {{300, 260}});
    Press(300, 260);
    EndDrawNewElement(t, s, 300, 260, true);
    EXPECT_EQ(t.plIsDrawElement, 7);
    EXPECT_EQ(t.TwoStepStage, 0);
    EXPECT_EQ(t.FieldToolState, -1);
}

TEST_F(Gesture, ThreePointArcAndItsScanDirection) {
    for (bool toCentre : {true, false}) {
        t = ToolSet{};
        t.plIsDrawElement = 23;
        t.ArcThreePts = {PtF{}, {100, 200}, {200, 100}, {300, 200}};
        EndDrawNewElement(t, s, 300, 200, toCentre);
        EXPECT_FLOAT_EQ(t.ArcToolCX, 200);
        EXPECT_FLOAT_EQ(t.ArcToolCY, 200);
        EXPECT_FLOAT_EQ(t.ArcToolR1, toCentre ? 112 : 88);
        EXPECT_FLOAT_EQ(t.ArcToolR2, toCentre ? 88 : 112);
        // The sector is the upper half, through the middle click.
        EXPECT_NEAR(t.ArcToolA1, kPi, 1e-6);
        EXPECT_NEAR(t.ArcToolA2, kTwoPi, 1e-6);
        EXPECT_EQ(t.ArcByCentre, -1);
        EXPECT_EQ(t.SelToolKind, 5);
    }
    // Clicks round three quarters of a circle: the sector leaves out the
    // widest gap (the left half) and runs from the lowest click through the
    // first to the middle one, and is drawn so.
    SetUp();
    t = ToolSet{};
    t.plIsDrawElement = 23;
    t.ArcThreePts = {PtF{}, {300, 200}, {200, 100}, {200, 300}};
    ClickDot(s, 300, 200);
    ClickDot(s, 200, 100);
    EndDrawNewElement(t, s, 200, 300, true);
    EXPECT_NEAR(t.ArcToolA1, 1.5 * kPi, 1e-6);
    EXPECT_NEAR(t.ArcToolA2, 0.5 * kPi, 1e-6);
    EXPECT_EQ(Differing(Fresh(5)), 0);
    // Three points on one slanted line: no arc, the clicks start again.
    t = ToolSet{};
    t.plIsDrawElement = 23;
    t.ArcThreeStage = 3;
    t.ArcThreePts = {PtF{}, {100, 100}, {200, 200}, {300, 300}};
    EndDrawNewElement(t, s, 300, 300, true);
    EXPECT_EQ(t.ArcToolState, -1);
    EXPECT_EQ(t.ArcThreeStage, 0);
    EXPECT_EQ(t.plIsDrawElement, 23);
}

// Expected values: the circle through the points worked by hand; angles
// counter-clockwise on the screen (Y down), so straight up is pi / 2.
TEST(ArcThroughThreePoints, CentreRadiusAndTheArcThatLeavesOutTheWidestGap) {
    const double half = kPi / 2;
    struct Case {
        const char* name;
        PtF p1, p2, p3;
        bool made;
        double xc, yc, r, start, end;
    } cases[] = {
        {"upper half", {0, 5}, {2, 1}, {10, 5}, true, 5, 5, 5, 0, kPi},
        // The third point is taken as (10, 1).
        {"one level line",
         {0, 0},
         {5, 0},
         {10, 0},
         true,
         2.5,
         25.5,
         std::sqrt(656.5),
         std::atan(24.5 / 7.5),
         kPi - std::atan(10.2)},
        // The third point is taken as (6, 10); the first two stand one above
        // the other.
        {"one upright line",
         {5, 0},
         {5, 5},
         {5, 10},
         true,
         30.5,
         2.5,
         std::sqrt(656.5),
         kPi - std::atan(2.5 / 25.5),
         kPi + std::atan(7.5 / 24.5)},
        {"first two upright", {0, 0}, {0, 10}, {5, 5}, true, 0, 5, 5, 3 * half, half},
        // Three quarters from the first through the second to the third:
        // the widest gap lies between the second and the third.
        {"three quarters", {10, 0}, {0, -10}, {0, 10}, true, 0, 0, 10, 3 * half, half},
        {"lower half", {-10, 0}, {0, 10}, {10, 0}, true, 0, 0, 10, kPi, 0},
        {"one slanted line", {0, 0}, {5, 5}, {10, 10}, false, 0, 0, 0, 0, 0},
        {"first two the same", {3, 4}, {3, 4}, {8, 1}, false, 0, 0, 0, 0, 0},
        {"all three the same", {2, 2}, {2, 2}, {2, 2}, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PtF centre{-1, -1};
        float r = -1;
        double start = -1, end = -1;
        ASSERT_EQ(CalArcThreePts(c.p1, c.p2, c.p3, centre, r, start, end), c.made) << c.name;
        if (!c.made) {
            EXPECT_EQ(r, -1) << c.name;
            EXPECT_EQ(start, -1) << c.name;
            continue;
        }
        EXPECT_NEAR(centre.x, c.xc, 1e-4) << c.name;
        EXPECT_NEAR(centre.y, c.yc, 1e-4) << c.name;
        EXPECT_NEAR(r, c.r, 1e-4) << c.name;
        EXPECT_NEAR(start, c.start, 1e-5) << c.name;
        EXPECT_NEAR(end, c.end, 1e-5) << c.name;
    }
}

TEST_F(Gesture, FieldSecondRadiusNearTheFirstIsPushedAway) {
    FirstStep(7, {300, 300}, {{300, 260}}); // first radius 40
    Press(300, 260);
    Drag({{350, 260.5f}}); // second radius 39.5 along the base: within a pixel of 40
    EXPECT_EQ(t.ShapePts[3].x, 353);
    EXPECT_EQ(t.ShapePts[3].y, 263.5f);
}

TEST_F(Gesture, SmallCircleBandsHaveNoCrossOrArrows) {
    t.plIsDrawElement = 3;
    Press(100, 100);
    Drag({{101, 100}}); // radius 0.5
    QImage rings(640, 480, QImage::Format_RGB32);
    rings.fill(Qt::white);
    DrawSurface r{&rings};
    r.Circle(100.5f, 100, 0.25f);
    r.Circle(100.5f, 100, 0.5f);
    r.Circle(100, 100, 0); // the erased band of zero size
    r.Circle(100, 100, 0);
    EXPECT_EQ(Differing(rings), 0);
}
