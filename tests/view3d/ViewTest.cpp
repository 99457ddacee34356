// Projection, side direction, picking, extents and the mouse's view changes.
#include <gtest/gtest.h>

#include <cmath>

#include "view3d/GraphScene.h"

using namespace view3d;

namespace {
struct View : ::testing::Test {
    GraphScene g;
    View() {
        g.view.SurfaceWidth = 400;
        g.view.SurfaceHeight = 400;
        float mark = 0;
        g.view.InitD3D(mark);
        g.store.GraphMarkSize = mark;
    }
    void Values(std::initializer_list<float> d) {
        g.store.DrawD.fill(0);
        int i = 0;
        for (float v : d)
            g.store.DrawD[i++] = v;
    }
    std::array<float, 3> Project(float x, float y, float z) {
        g.view.ProjectPtToCanvas(x, y, z);
        return {x, y, z};
    }
};
} // namespace

TEST_F(View, TargetAtTheCentreAndTheRoundTripForEveryAngle) {
    for (float a : {90.f, 225.f, 0.f, 33.f})
        for (float b : {180.f, 135.f, 90.f, 47.f}) {
            g.view.ViewAngleA = a;
            g.view.ViewAngleB = b;
            g.view.ViewTargetX = 3, g.view.ViewTargetY = -4, g.view.ViewTargetZ = 5;
            g.view.ViewDistance = 500;
            g.ChangeViewport();
            const auto c = Project(3, -4, 5);
            EXPECT_NEAR(c[0], 200, 5e-3);
            EXPECT_NEAR(c[1], 200, 5e-3);
            EXPECT_NEAR(c[2], 500, 1e-3);
            // A pixel's point in the target plane projects back onto it.
            float wx, wy, wz;
            g.view.PointUnderPixel(250, 130, wx, wy, wz);
            const auto p = Project(wx, wy, wz);
            EXPECT_NEAR(p[0], 250, 1e-2) << a << " " << b;
            EXPECT_NEAR(p[1], 130, 1e-2) << a << " " << b;
            EXPECT_NEAR(p[2], 500, 1e-2);
        }
}

TEST_F(View, DefaultsLookDownOntoXYWithMachineYUp) {
    g.view.ViewDistance = 1000;
    g.ChangeViewport();
    // Vertex space mirrors Y: machine +Y (vertex -Y) is up on the canvas.
    const auto right = Project(10, 0, 0), up = Project(0, -10, 0);
    EXPECT_GT(right[0], 200);
    EXPECT_NEAR(right[1], 200, 1e-3);
    EXPECT_LT(up[1], 200);
    // Defaults and the reset differ in the zoom step only where pinned.
    float mark = 0;
    g.view.ResetViewParams(mark);
    EXPECT_EQ(g.view.ZoomStep, 200000);
    EXPECT_NEAR(mark, 2.5, 1e-3);
    g.view.DrawingOpen = -1;
    g.view.ViewDistance = 77;
    g.view.InitD3D(mark);
    EXPECT_EQ(g.view.ViewDistance, 77);
}

TEST_F(View, SideDirectionIsPerpendicularToAxisAndView) {
    for (float a : {90.f, 225.f, 10.f})
        for (float b : {180.f, 135.f, 60.f}) {
            g.view.ViewAngleA = a;
            g.view.ViewAngleB = b;
            g.ChangeViewport();
            // The view direction in machine coordinates (vertex Y mirrored).
            const float* m = g.view.ViewMatrixG.data();
            const float vx = m[2], vy = -m[6], vz = m[10];
            for (auto axis : {std::array<float, 3>{0, 0, 1}, {1, 0, 0}, {0.3f, 0.4f, -0.866f}}) {
                float x = axis[0], y = axis[1], z = axis[2];
                g.view.CalSilhouetteDir(x, y, z);
                EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1, 1e-5);
                EXPECT_NEAR(x * axis[0] + y * axis[1] + z * axis[2], 0, 1e-5);
                EXPECT_NEAR(x * vx + y * vy + z * vz, 0, 1e-5);
            }
        }
}

TEST(Picking, SpansAndDistances) {
    EXPECT_EQ(GraphScene::IsNearSpan(10, 20, 25), -1);
    EXPECT_EQ(GraphScene::IsNearSpan(20, 10, 4.9f), 0);
    float depth = 0;
    const float p[3] = {100, 10, 5}, q[3] = {103, 90, 7};
    // Steep: the horizontal distance from Q.
    EXPECT_FLOAT_EQ(GraphScene::CalSegPickDist(p, q, 108, 50, depth), 5);
    EXPECT_FLOAT_EQ(depth, (50 - 90) * (-2.f) / (-80) + 7);
    const float a[3] = {10, 100, 0}, c[3] = {90, 104, 0};
    EXPECT_FLOAT_EQ(GraphScene::CalSegPickDist(a, c, 50, 97, depth), 7);
}

TEST_F(View, PickTakesTheNearestAndHonoursTheSpan) {
    g.view.ViewDistance = 1000;
    g.ChangeViewport();
    // Two lines across the same pixels at different heights: the upper one
    // (nearer the viewer looking down) wins, whatever its number.
    Values({-50, 0, 10, 1, 0, 0, 100});
    g.builder.DrawElemByKind("LI", 7);
    Values({-50, 0, 50, 1, 0, 0, 100});
    g.builder.DrawElemByKind("LI", 3);
    g.store.ConvertPtsToWC(1);
    const auto mid = Project(0, 0, 50);
    EXPECT_EQ(g.PickElemInGraph(mid[0], mid[1] + 3), 3);
    EXPECT_EQ(g.store.SelGraphIdx, 3);
    EXPECT_EQ(g.store.Rec(3)->Selected, -1);
    // Beyond the end along the line: 6 pixels out is no candidate.
    const auto end = Project(50, 0, 50);
    EXPECT_EQ(g.FindElemAt(end[0] + 4, end[1]), 3);
    EXPECT_EQ(g.FindElemAt(end[0] + 6, end[1]), 0);
    EXPECT_EQ(g.PickElemInGraph(end[0] + 6, end[1]), 0);
    EXPECT_EQ(g.store.SelGraphIdx, 3);
}

TEST_F(View, BoxZoomAllAndMarkSize) {
    g.CalGraphBoundBox();
    EXPECT_EQ(g.GraphBoxMax[0], 200);
    EXPECT_EQ(g.GraphBoxMin[2], -200);
    EXPECT_FLOAT_EQ(g.store.GraphMarkSize, 5);

    Values({0, 0, 0, 0, 0, 1, 40});
    g.builder.DrawElemByKind("CI", 1);
    Values({100, 50, -20, 0, 0, 1, 10});
    g.builder.DrawElemByKind("CI", 2);
    g.ZoomAll();
    // Every vertex lies inside the canvas, and the box fills most of it.
    float lo = 1e9f, hi = -1e9f;
    for (int32_t i = 1; i <= g.store.VertexCount; ++i) {
        const GraphVertex& v = g.store.VertsWC[i];
        const auto p = Project(v.X, v.Y, v.Z);
        EXPECT_GT(p[0], 0);
        EXPECT_LT(p[0], 400);
        EXPECT_GT(p[1], 0);
        EXPECT_LT(p[1], 400);
        lo = std::min(lo, p[0]);
        hi = std::max(hi, p[0]);
    }
    EXPECT_GT(hi - lo, 300);
    // Zoom-all again with nothing new keeps the view: a pixel aimed at an
    // element still lands on it.
    const auto rim = Project(20, 0, 0);
    g.ZoomAll();
    const auto again = Project(20, 0, 0);
    EXPECT_NEAR(again[0], rim[0], 0.5);
    EXPECT_NEAR(again[1], rim[1], 0.5);
    // A single small point: the distance floor.
    GraphScene small;
    small.view.SurfaceWidth = small.view.SurfaceHeight = 400;
    small.store.DrawD = {1, 1, 1};
    small.store.GraphMarkSize = 0.001f;
    small.builder.DrawElemByKind("PT", 1);
    small.ZoomAll();
    EXPECT_EQ(small.view.ViewDistance, 1000);
}

TEST_F(View, MouseDragsChangeTheView) {
    g.view.ViewDistance = 1000;
    g.ChangeViewport();
    int lx = 100, ly = 100;
    // Zoom: an upward drag when the step equals the distance changes nothing.
    g.view.ZoomStep = 1000;
    EXPECT_FALSE(g.ZoomDrag(lx, ly, 100, 90));
    EXPECT_EQ(g.view.ViewDistance, 1000);
    g.view.ZoomStep = 50;
    lx = ly = 100;
    EXPECT_TRUE(g.ZoomDrag(lx, ly, 110, 90)); // |dx| = |dy|: horizontal
    EXPECT_EQ(g.view.ViewDistance, 990);
    // Rotate: 3 pixels do nothing; 4 to the right turn A by 10/3 and store 87.
    g.view.ViewAngleA = 90;
    g.view.ViewAngleB = 45;
    lx = 100, ly = 100;
    EXPECT_FALSE(g.RotateDrag(lx, ly, 103, 100));
    EXPECT_TRUE(g.RotateDrag(lx, ly, 104, 100));
    EXPECT_EQ(g.view.ViewAngleA, 87);
    // Pan: the point under the pointer follows it.
    g.view.ViewAngleA = 90;
    g.view.ViewAngleB = 180;
    g.ChangeViewport();
    float wx, wy, wz;
    g.view.PointUnderPixel(150, 150, wx, wy, wz);
    lx = ly = 150;
    EXPECT_TRUE(g.PanDrag(lx, ly, 170, 160));
    const auto p = Project(wx, wy, wz);
    EXPECT_NEAR(p[0], 170, 1e-2);
    EXPECT_NEAR(p[1], 160, 1e-2);
    // Select: 100 pixels wide on 400 makes the distance a quarter.
    const float d = g.view.ViewDistance;
    EXPECT_FALSE(g.SelectZoom(10, 10, 13, 200));
    EXPECT_TRUE(g.SelectZoom(100, 100, 200, 150));
    EXPECT_FLOAT_EQ(g.view.ViewDistance, d / 4);
}

TEST_F(View, RenderListsFollowTheDrawingStyle) {
    g.view.ViewDistance = 1000;
    g.ChangeViewport();
    g.store.SetDispNoAll(-1);
    Values({0, 0, 0, 0, 0, 1, 40});
    g.builder.DrawElemByKind("CI", 1);
    Values({0, 0, 0, 1, 0, 0, 30});
    g.builder.DrawElemByKind("LI", 2);
    g.ShowAxisSymbol = false;
    RenderList outline = g.Render();
    EXPECT_EQ(outline.lines.size(), 40u + 1u + 3u); // circle, line, triad
    EXPECT_TRUE(outline.tris.empty());
    int numbers = 0;
    for (const auto& t : outline.texts)
        numbers += (t.text == "1" || t.text == "2");
    EXPECT_EQ(numbers, 2);
    g.view.GraphFullShape = -1;
    RenderList full = g.Render();
    EXPECT_EQ(full.tris.size(), 40u);
    EXPECT_EQ(full.lines.size(), 1u + 3u); // the line stays a line
    for (const auto& t : full.texts)
        EXPECT_NE(t.text, "1");
    // The element under the mouse is red even when selected.
    g.view.HoverElem = 2;
    g.store.SelGraphIdx = 2;
    g.view.GraphColor[22] = 0x00FF00;
    RenderList hover = g.Render();
    EXPECT_EQ(hover.lines[0].rgb, 255u);
}

TEST_F(View, ALongListIsDrawnInParts) {
    g.builder.CurveType = 0;
    g.store.AllocGraphRec(1);
    std::vector<GraphCurvePt> pts;
    for (int k = 0; k < 12000; ++k)
        pts.push_back({static_cast<float>(k) / 100, 0, 0});
    g.store.SetCurvePoints(1, pts);
    g.builder.DrawElemByKind("CU", 1);
    g.ShowAxisSymbol = false;
    RenderList r = g.Render();
    EXPECT_EQ(r.drawCalls, 3); // 2 x 11999 vertices in 10000-vertex parts
    EXPECT_EQ(r.lines.size(), 11999u + 3u);
}

TEST_F(View, AxisSymbolCrossesThePictureThroughTheWorkOrigin) {
    auto has = [](const RenderList& r, CanvasLine want) {
        for (const CanvasLine& l : r.lines)
            if (l.x1 == want.x1 && l.y1 == want.y1 && l.x2 == want.x2 && l.y2 == want.y2 &&
                l.rgb == want.rgb && l.width == want.width)
                return true;
        return false;
    };
    auto text = [](const RenderList& r, const std::string& t) -> const CanvasText* {
        for (const CanvasText& c : r.texts)
            if (c.text == t && c.rgb == 0x808000) return &c;
        return nullptr;
    };
    // The origin at the centre of a 400 x 400 picture.
    RenderList r = g.Render();
    EXPECT_TRUE(has(r, {0, 200, 399, 200, 255, 1}));
    EXPECT_TRUE(has(r, {200, 0, 200, 399, 255, 1}));
    // Arrowheads 0.05 W long at the right and top ends, six lines each, the
    // outer pair 15 degrees off the axis.
    EXPECT_TRUE(has(r, {399, 200, 380, 205, 255, 2}));
    EXPECT_TRUE(has(r, {399, 200, 380, 195, 255, 2}));
    EXPECT_TRUE(has(r, {200, 0, 205, 19, 255, 2}));
    int arrows = 0;
    for (const CanvasLine& l : r.lines)
        arrows += l.width == 2;
    EXPECT_EQ(arrows, 12);
    ASSERT_NE(text(r, "X"), nullptr);
    EXPECT_EQ(std::make_pair(text(r, "X")->x, text(r, "X")->y), std::make_pair(388.0f, 204.0f));
    EXPECT_EQ(std::make_pair(text(r, "Y")->x, text(r, "Y")->y), std::make_pair(208.0f, 4.0f));

    // The origin far to the left of the picture: the vertical line and the
    // Y letter lie outside it, the X letter inside.
    g.view.ViewTargetX = 1000;
    g.ChangeViewport();
    r = g.Render();
    const CanvasText* y = text(r, "Y");
    ASSERT_NE(y, nullptr);
    EXPECT_LT(y->x, 0);
    EXPECT_GE(text(r, "X")->x, 0);
    for (const CanvasLine& l : r.lines)
        if (l.rgb == 255 && l.x1 == l.x2) {
            EXPECT_LT(l.x1, 0);
        }
}
