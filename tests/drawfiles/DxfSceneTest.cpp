#include <gtest/gtest.h>

#include <cmath>

#include "DxfSceneReach.h"
#include "drawfiles/DxfScene.h"

using namespace drawfiles;

namespace {

DxfEntityRecord Point(float x, float y) {
    DxfEntityRecord e;
    e.Type = "PT";
    e.V_(1) = x, e.V_(2) = y;
    return e;
}

DxfEntityRecord Line(float x1, float y1, float x2, float y2) {
    DxfEntityRecord e;
    e.Type = "LI";
    e.V_(1) = x1, e.V_(2) = y1;
    const float dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    e.V_(4) = len > 0 ? dx / len : 0, e.V_(5) = len > 0 ? dy / len : 0, e.V_(7) = len;
    return e;
}

DxfEntityRecord Circle(float x, float y, float d) {
    DxfEntityRecord e;
    e.Type = "CI";
    e.V_(1) = x, e.V_(2) = y, e.V_(6) = 1, e.V_(7) = d;
    return e;
}

DxfEntityRecord Arc(float x, float y, float r, float startDeg, float sweepDeg) {
    DxfEntityRecord e;
    e.Type = "AR";
    const double s = startDeg * 3.14159265358979 / 180;
    e.V_(1) = x, e.V_(2) = y, e.V_(6) = 1, e.V_(10) = 2 * r;
    e.V_(7) = float(r * std::cos(s)), e.V_(8) = float(r * std::sin(s));
    e.V_(11) = float(sweepDeg * 3.14159265358979 / 180);
    return e;
}

// A scene of `w` x `h` pixels showing `entities`, centred on (cx, cy) at half-size `size`.
DxfScene View(double w, double h, std::vector<DxfEntityRecord> entities, float cx = 0, float cy = 0,
              float size = 240) {
    DxfScene s;
    s.SetWindowSize(w, h);
    s.Reset();
    s.SetDrawing(std::move(entities));
    s.SetViewCenter(cx, cy);
    DxfSceneReach::SetViewSize(s, size);
    s.SetDxfProjection();
    return s;
}

} // namespace

TEST(DxfScene, ProjectsTheOrthographicBoxAroundTheCentre) {
    struct Case {
        double w, h, xEdge, yEdge;
    } cases[] = {{800, 400, 480, 240}, {400, 800, 240, 480}};
    for (const Case& c : cases) {
        DxfScene s = View(c.w, c.h, {});
        const DxfWindowPoint right = s.ToWindow(c.xEdge, c.yEdge, 0);
        EXPECT_NEAR(right.x, c.w, 1e-9);
        EXPECT_NEAR(right.y, c.h, 1e-9);
        EXPECT_NEAR(s.ToWindow(-c.xEdge, -c.yEdge, 0).x, 0, 1e-9);
    }
    DxfScene s = View(800, 400, {}, 10, -5);
    const DxfWindowPoint mid = s.ToWindow(10, -5, 0);
    EXPECT_NEAR(mid.x, 400, 1e-9);
    EXPECT_NEAR(mid.y, 200, 1e-9);
    EXPECT_NEAR(mid.z, 0.5, 1e-9);
    const DxfWindowPoint back = s.ToDrawing(mid.x, mid.y, mid.z);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, -5, 1e-9);
    EXPECT_NEAR(back.z, 0, 1e-9);
    // A collapsed window counts as one pixel: nothing divides by zero.
    DxfScene none = View(0, 0, {});
    EXPECT_TRUE(std::isfinite(none.ToDrawing(0, 0, 0).x));
}

TEST(DxfScene, ZoomAllFitsTheDrawing) {
    DxfScene empty = View(640, 480, {});
    empty.FitDxfView();
    EXPECT_FLOAT_EQ(DxfSceneReach::ViewSize(empty), 240);

    DxfScene one = View(640, 480, {Point(7, 8)});
    one.FitDxfView();
    EXPECT_FLOAT_EQ(DxfSceneReach::ViewSize(one), 2.5f);
    EXPECT_FLOAT_EQ(DxfSceneReach::PtMarkSize(one), 5.0f / 80);
    EXPECT_FLOAT_EQ(one.glCenterX, 7);
    EXPECT_FLOAT_EQ(one.glCenterY, 8);

    DxfScene tall = View(300, 600, {Line(0, 0, 100, 50)});
    tall.FitDxfView();
    EXPECT_FLOAT_EQ(DxfSceneReach::ViewSize(tall), 50);
    EXPECT_FLOAT_EQ(tall.glCenterX, 50);
    EXPECT_FLOAT_EQ(tall.glCenterY, 25);
}

// A drawing kilometres from its origin fits the window as one near it does,
// and zoom-all brings it back after a pan.
TEST(DxfScene, ZoomAllFitsADrawingFarFromItsOrigin) {
    for (float x0 : {0.0f, 1e6f, -2e6f, 9e6f}) {
        SCOPED_TRACE(x0);
        DxfScene s =
            View(640, 480, {Circle(x0, 2 * x0, 20), Line(x0 - 50, 2 * x0, x0 + 50, 2 * x0)});
        s.FitDxfView();
        EXPECT_NEAR(s.glCenterX, x0, std::fabs(x0) * 1e-6 + 1e-3);
        EXPECT_NEAR(s.glCenterY, 2 * x0, std::fabs(x0) * 2e-6 + 1e-3);
        auto inside = [&] {
            double minX = 1e9, maxX = -1e9;
            for (int n = 1; n <= s.EntityCount(); ++n) {
                const DxfGraphRecord* r = s.RecordOf(n);
                for (int32_t v = r->First; v < r->First + r->Count; ++v) {
                    const DxfVertex& p = DxfSceneReach::VertsMC(s)[size_t(v)];
                    const DxfWindowPoint w = s.ToWindow(p.x, p.y, 0);
                    if (w.y < -1 || w.y > 481) return false;
                    minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
                }
            }
            return minX >= -1 && maxX <= 641 && maxX - minX > 500;
        };
        EXPECT_TRUE(inside());
        s.PanDxfView(5000, 5000);
        EXPECT_FALSE(inside());
        s.FitDxfView();
        EXPECT_TRUE(inside());
    }
}

// An arc in a tilted plane runs about its own normal from its start
// vector: seen from above, a quarter of an ellipse.
TEST(DxfScene, TiltedArcRunsAboutItsNormal) {
    DxfEntityRecord a;
    a.Type = "AR";
    const float h = std::sqrt(0.5f);
    a.V_(1) = 10, a.V_(2) = 0, a.V_(5) = h, a.V_(6) = h; // normal (0, 1, 1) / sqrt 2
    a.V_(7) = 2, a.V_(10) = 4, a.V_(11) = float(3.14159265358979 / 2);
    DxfScene s = View(640, 480, {a});
    const DxfGraphRecord* r = s.RecordOf(1);
    ASSERT_NE(r, nullptr);
    const auto& v = DxfSceneReach::VertsMC(s);
    const DxfVertex first = v[size_t(r->First)], last = v[size_t(r->First + 40)];
    EXPECT_NEAR(first.x, 12, 1e-5);
    EXPECT_NEAR(first.y, 0, 1e-5);
    // A quarter turn about the normal: along n x u = (0, h, -h) times 2.
    EXPECT_NEAR(last.x, 10, 1e-5);
    EXPECT_NEAR(last.y, 2 * h, 1e-5);
    EXPECT_NEAR(last.z, -2 * h, 1e-5);
}

// A horizontal line from window x 200 to 400 at window y 100 (1 unit per pixel).
TEST(DxfScene, PickReachesFivePixelsBeyondAnEnd) {
    struct Case {
        float x, y;
        int picked;
    } cases[] = {{300, 100, 1}, {404, 100, 1}, {406, 100, 0}, {196, 100, 1},
                 {194, 100, 0}, {300, 104, 1}, {300, 106, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        DxfScene s = View(640, 480, {Line(-120, -140, 80, -140)});
        s.PickDxfEntity(c.x, c.y);
        EXPECT_EQ(s.PickedEnt, c.picked);
        EXPECT_EQ(s.PickValid, c.picked != 0);
    }
}

TEST(DxfScene, LowestNumberedEntityWithinTenPixelsWins) {
    // Entity 2 lies under the cursor, entity 1 four pixels off it.
    DxfScene s = View(640, 480, {Line(-100, 4, 100, 4), Line(-100, 0, 100, 0)});
    EXPECT_TRUE(s.PickDxfEntity(320, 240)); // a new pick repaints
    EXPECT_EQ(s.PickedEnt, 1);
    EXPECT_FALSE(s.PickDxfEntity(321, 240)); // the same entity again does not
    EXPECT_EQ(s.SelectedEnt, 0);             // hovering selects nothing
    // A circle and an arc are picked on their rims.
    DxfScene rims = View(640, 480, {Circle(0, 0, 100), Arc(200, 0, 50, 0, 90)});
    rims.PickDxfEntity(320 + 50, 240);
    EXPECT_EQ(rims.PickedEnt, 1);
    rims.PickDxfEntity(320 + 200, 240 + 50);
    EXPECT_EQ(rims.PickedEnt, 2);
    rims.PickDxfEntity(320 + 150, 240 - 30);
    EXPECT_EQ(rims.PickedEnt, 0);
}

TEST(DxfScene, PressInPickModeSelectsAndTakesThePointWhenCounting) {
    DxfScene s = View(640, 480, {Point(0, 0), Point(50, 50)});
    int taken = 0;
    s.TakeEntityAsPoint = [&](int n) { taken = n; };
    s.MouseDown(true, 370, 190); // (50, 50)
    s.MouseUp(true, 370, 190);
    EXPECT_EQ(s.SelectedEnt, 2);
    EXPECT_EQ(taken, 0);
    s.FixedPointCount = true;
    s.MouseDown(true, 320, 240);
    EXPECT_EQ(taken, 1);
    // A press on nothing keeps the selection.
    s.MouseUp(true, 320, 240);
    s.MouseDown(true, 100, 100);
    EXPECT_EQ(s.SelectedEnt, 1);
}

TEST(DxfScene, PanningMovesTheSimulatedStage) {
    DxfScene s = View(640, 480, {Line(0, 0, 100, 0)});
    s.SetMouseMode("Move");
    const float x0 = DxfSceneReach::ViewCenterX(s), y0 = DxfSceneReach::ViewCenterY(s);
    s.MouseDown(true, 300, 200);
    s.MouseMove(true, 301, 200); // one pixel: nothing moves
    EXPECT_FLOAT_EQ(DxfSceneReach::ViewCenterX(s), x0);
    s.MouseMove(true, 340, 230); // the drawing follows the mouse: the centre goes the other way
    s.MouseUp(true, 340, 230);
    EXPECT_NEAR(DxfSceneReach::ViewCenterX(s), x0 - 40, 1e-4);
    EXPECT_NEAR(DxfSceneReach::ViewCenterY(s), y0 + 30, 1e-4);
    EXPECT_FLOAT_EQ(s.glCenterX, DxfSceneReach::ViewCenterX(s));
    EXPECT_FLOAT_EQ(s.glCenterY, DxfSceneReach::ViewCenterY(s));
}

TEST(DxfScene, StepAndWindowZoom) {
    DxfScene s = View(640, 480, {});
    s.SetMouseMode("ZoomIn");
    s.MouseDown(true, 100, 100);
    s.MouseMove(true, 103, 100);
    s.MouseMove(true, 106, 100);
    EXPECT_NEAR(DxfSceneReach::ViewSize(s), 240 * 0.98 * 0.98, 1e-3);
    s.MouseUp(true, 106, 100);

    DxfScene w = View(640, 480, {});
    w.SetMouseMode("WinZoom");
    w.MouseDown(true, 320, 240);
    w.MouseMove(true, 335, 250); // within 20 pixels: no rectangle
    EXPECT_FALSE(w.ZoomRectOn);
    w.MouseMove(true, 420, 300);
    EXPECT_TRUE(w.ZoomRectOn);
    w.MouseUp(true, 420, 300);
    // The rectangle 100 x 60 units around (50, -30) fills the window with 5 per cent to spare.
    EXPECT_NEAR(DxfSceneReach::ViewCenterX(w), 50, 1e-4);
    EXPECT_NEAR(w.glCenterY, -30, 1e-4);
    EXPECT_NEAR(DxfSceneReach::ViewSize(w), 240 * (50 * 1.05 / 320), 1e-3);
}

// The line drawn on the view for the image line tool.
TEST(DxfScene, LineToolDrawsAndEditsItsLine) {
    DxfScene s = View(640, 480, {Line(-100, 0, 100, 0)});
    s.AutoToolKind = 1;
    s.MouseDown(true, 320, 240); // a press never picks entities here
    EXPECT_EQ(s.PickedEnt, 0);
    s.MouseMove(true, 420, 240);
    s.MouseUp(true, 420, 240);
    EXPECT_FLOAT_EQ(s.LineToolA.x, 0);
    EXPECT_FLOAT_EQ(s.LineToolB.x, 100);
    // Hovering an end arms its move; a click without a drag keeps the line.
    s.MouseMove(false, 421, 241);
    EXPECT_EQ(s.MousePointer, 2);
    s.MouseDown(true, 421, 241);
    s.MouseUp(true, 421, 241);
    EXPECT_FLOAT_EQ(s.LineToolB.x, 100);
    // A drag from the end moves that end only.
    s.MouseMove(false, 420, 240);
    s.MouseDown(true, 420, 240);
    s.MouseMove(true, 420, 300);
    s.MouseUp(true, 420, 300);
    EXPECT_FLOAT_EQ(s.LineToolA.x, 0);
    EXPECT_FLOAT_EQ(s.LineToolB.y, -60);
    // A drag on the body moves the whole line.
    s.MouseMove(false, 360, 270);
    EXPECT_EQ(s.MousePointer, 5);
    s.MouseDown(true, 360, 270);
    s.MouseMove(true, 370, 270);
    s.MouseUp(true, 370, 270);
    EXPECT_FLOAT_EQ(s.LineToolA.x, 10);
    EXPECT_FLOAT_EQ(s.LineToolB.x, 110);
}

// Bands round the entity under the cursor, for the matching image tool;
// an entity without size gets none (and nothing divides by zero).
TEST(DxfScene, PickBandsFollowTheToolKind) {
    auto bandLines = [](DxfEntityRecord e, int toolKind, float x, float y) {
        DxfScene s = View(640, 480, {e});
        s.AutoToolKind = toolKind;
        const size_t plain = s.SceneLines().size();
        s.PickDxfEntity(x, y);
        EXPECT_EQ(s.PickedEnt, 1);
        size_t red = 0;
        for (const DxfSceneLine& l : s.SceneLines()) {
            EXPECT_TRUE(std::isfinite(l.A.x) && std::isfinite(l.B.y));
            if (l.R == 1 && l.G == 0) ++red;
        }
        EXPECT_EQ(s.SceneLines().size() - plain, red);
        EXPECT_EQ(s.BandShown(), red > 0);
        return red;
    };
    EXPECT_EQ(bandLines(Line(-50, 0, 50, 0), 17, 320, 240), 4u);
    EXPECT_EQ(bandLines(Line(-50, 0, 50, 0), 19, 320, 240), 0u); // a circle tool: no band
    EXPECT_EQ(bandLines(Circle(0, 0, 100), 19, 370, 240), 80u);
    EXPECT_EQ(bandLines(Arc(0, 0, 50, 0, 90), 20, 370, 245), 82u);
    EXPECT_EQ(bandLines(Line(0, 0, 0, 0), 17, 320, 240), 0u);
}

TEST(DxfScene, ArcIsDrawnCounterClockwiseThroughItsSweep) {
    DxfScene s = View(640, 480, {Arc(0, 0, 10, 350, 20), Arc(0, 0, 10, 30, 360)});
    const DxfGraphRecord* r = s.RecordOf(1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count, 41);
    const auto& v = DxfSceneReach::VertsMC(s);
    EXPECT_EQ(r->First, 2); // the first entity's vertices begin at 2
    const DxfVertex mid = v[size_t(r->First + 20)];
    EXPECT_NEAR(mid.x, 10, 1e-4); // through 0 degrees
    EXPECT_NEAR(mid.y, 0, 1e-4);
    const DxfVertex last = v[size_t(r->First + 40)];
    EXPECT_NEAR(std::atan2(last.y, last.x) * 180 / 3.14159265358979, 10, 1e-3);
    // A full-turn arc shows its whole circle.
    const DxfGraphRecord* full = s.RecordOf(2);
    EXPECT_NEAR(v[size_t(full->First + 20)].x, -10 * std::cos(30 * 3.14159265358979 / 180), 1e-3);
}

// With a work coordinate system shown, the drawing is drawn and fitted in work coordinates.
TEST(DxfScene, ShowsWorkCoordinates) {
    DxfScene s = View(640, 480, {Line(10, 10, 20, 10)});
    s.Wcs.OrgX = 10, s.Wcs.OrgY = 10;
    s.ShowWCS = true;
    s.ConvertPtsToWC();
    s.FitDxfView();
    EXPECT_NEAR(DxfSceneReach::ViewCenterX(s), 5, 1e-5);
    EXPECT_NEAR(DxfSceneReach::ViewCenterY(s), 0, 1e-5);
    s.PickDxfEntity(320, 240);
    EXPECT_EQ(s.PickedEnt, 1);
}

// The cross hair runs through the window's middle from edge to edge; the
// axes cross at the drawing origin and reach the right and top edges, where
// their arrow wings are 15 drawing units long at the first fit and grow with
// the zoom.
TEST(DxfScene, CrossHairAndAxesReachTheEdges) {
    struct Case {
        float lineEnd;                         // the drawing, a line from the origin along X
        float wing;                            // the arrow wing's length after the fit
    } cases[] = {{640, 15}, {960, 15 * 1.5f}}; // arrow scale 1 and 1.5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineEnd);
        DxfScene s = View(640, 480, {Line(0, 0, c.lineEnd, 0)});
        s.FitDxfView();
        s.ShowAxes = true;
        std::vector<DxfSceneLine> all = s.SceneLines();
        // Drawn last: the cross hair's two lines, each axis a line and two wings.
        ASSERT_GE(all.size(), 8u);
        const std::vector<DxfSceneLine> lines(all.end() - 8, all.end());
        const float unit = DxfSceneReach::ViewSize(s) / 240; // drawing units of one pixel
        const float left = DxfSceneReach::ViewCenterX(s) - 320 * unit,
                    right = DxfSceneReach::ViewCenterX(s) + 320 * unit;
        const float bottom = DxfSceneReach::ViewCenterY(s) - 240 * unit,
                    top = DxfSceneReach::ViewCenterY(s) + 240 * unit;
        const float near = unit * 1.01f;
        // Cross hair through the middle.
        EXPECT_NEAR(lines[0].A.x, left, near);
        EXPECT_NEAR(lines[0].B.x, right, near);
        EXPECT_NEAR(lines[0].A.y, DxfSceneReach::ViewCenterY(s), near);
        EXPECT_NEAR(lines[1].A.y, bottom, near);
        EXPECT_NEAR(lines[1].B.y, top, near);
        EXPECT_NEAR(lines[1].A.x, DxfSceneReach::ViewCenterX(s), near);
        // X axis through the origin to the right edge, Y axis to the top edge.
        EXPECT_NEAR(lines[2].A.y, 0, near);
        EXPECT_NEAR(lines[2].A.x, left, near);
        EXPECT_NEAR(lines[2].B.x, right, near);
        EXPECT_NEAR(lines[5].A.x, 0, near);
        EXPECT_NEAR(lines[5].A.y, bottom, near);
        EXPECT_NEAR(lines[5].B.y, top, near);
        for (size_t wing : {3u, 4u, 6u, 7u}) {
            const DxfSceneLine& l = lines[wing];
            EXPECT_NEAR(std::hypot(l.B.x - l.A.x, l.B.y - l.A.y), c.wing, 1e-3) << wing;
        }
        EXPECT_EQ(lines[3].A.x, lines[2].B.x); // the wings start at the axis's tip
        EXPECT_EQ(lines[6].A.y, lines[5].B.y);
    }
}
