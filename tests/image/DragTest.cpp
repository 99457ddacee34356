// Dragging a placed tool by its handles: each scripted gesture (hover,
// press, moves, release) leaves the tool's new values and, on the image,
// exactly the figure and handles of those values drawn afresh.
#include "ImageWindowReach.h"
#include "image/frmIMAGE.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "TempHome.h"

#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"
#include "imagetools/ToolHitTests.h"

using namespace image;
using imagetools::PtF;

namespace {

struct QuietHost : ImageHost {
    void Set_StatusBar(const std::string&, const std::string&) override {}
    std::string GetMsgText(int16_t) override { return {}; }
    void ShowMessage(const std::string&) override {}
    void SetMenuEnabled(const std::string&, bool) override {}
    void SetMenuVisible(const std::string&, bool) override {}
    void SetToolbarButtonVisible(int, bool) override {}
    std::string ProbeButtonCaption() override { return "Ima"; }
    void DisableProbeButton() override {}
};

struct Drag : ::testing::Test {
    QuietHost host;
    std::unique_ptr<frmIMAGE> w;
    imagetools::ToolSet& t() { return w->Tools; }

    void SetUp() override {
        w = std::make_unique<frmIMAGE>();
        w->SetHost(&host);
        w->SetMeasureMode(101);
    }
    // The tool of `kind` shown and selected, as a commit leaves it.
    void Place(int16_t kind) {
        t().CurToolKind = kind;
        w->DelToolElem(1, 0);
    }
    void Gesture(PtF hover, std::initializer_list<PtF> moves, PtF release) {
        w->Form_MouseMove(0, 0, hover.x, hover.y);
        w->Form_MouseDown(1, 0, hover.x, hover.y);
        for (const PtF& m : moves)
            w->Form_MouseMove(1, 0, m.x, m.y);
        float x = release.x, y = release.y;
        w->Form_MouseUp(1, 0, x, y);
    }
    // Pixels that differ from the selected tool drawn afresh on an empty image.
    int Leftover() {
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::white);
        imagetools::DrawSurface f{&img};
        imagetools::ToolSet copy = t();
        imagetools::ShapePoints pts{};
        const int kind = copy.SelToolKind;
        imagetools::DrawToolFigure(copy, f, kind, pts);
        imagetools::DrawPointOfSelElem(copy, f, static_cast<int16_t>(kind));
        int n = 0;
        const QImage& o = ImageWindowReach::Overlay(*w);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (o.pixel(x, y) != img.pixel(x, y)) {
                    if (n < 6)
                        std::printf("diff %d,%d %08x %08x\n", x, y, o.pixel(x, y), img.pixel(x, y));
                    ++n;
                }
        return n;
    }
    void PlaceLine() {
        t().LineToolX1 = 100, t().LineToolY1 = 100, t().LineToolX2 = 300, t().LineToolY2 = 200;
        Place(1);
    }
    void PlaceBox() {
        t().BoxToolX1 = 100, t().BoxToolY1 = 100, t().BoxToolX2 = 100, t().BoxToolY2 = 200;
        t().BoxToolX3 = 300, t().BoxToolY3 = 200, t().BoxToolX4 = 300, t().BoxToolY4 = 100;
        Place(2);
    }
    void PlaceCircle(float r1, float r2) {
        t().CircleToolCX = 320, t().CircleToolCY = 240, t().CircleToolR1 = r1,
        t().CircleToolR2 = r2;
        Place(3);
    }
};

} // namespace

TEST_F(Drag, LineMovesAndTurnsAboutTheEndThatStays) {
    PlaceLine();
    Gesture({200, 150}, {{220, 160}, {240, 165}, {250, 170}}, {250, 170});
    EXPECT_EQ(t().LineToolX1, 150);
    EXPECT_EQ(t().LineToolY2, 220);
    EXPECT_EQ(Leftover(), 0);
    Gesture({352, 222}, {{380, 240}, {400, 260}}, {400, 260}); // end 2 follows
    EXPECT_EQ(t().LineToolX1, 150);
    EXPECT_EQ(t().LineToolX2, 400);
    EXPECT_EQ(t().LineToolY2, 260);
    EXPECT_EQ(Leftover(), 0);
    // Released 4 px from the end that stays: 10 px long, towards the release.
    Gesture({400, 260}, {{200, 150}, {154, 123}}, {154, 123});
    EXPECT_FLOAT_EQ(t().LineToolX2, 158); // 5 px away along (4, 3): pushed to 10
    EXPECT_FLOAT_EQ(t().LineToolY2, 126);
    EXPECT_EQ(Leftover(), 0);
    // Released without a move to its place: the end lands where the band was.
    Gesture({160, 127}, {{170, 140}}, {150, 120});
    EXPECT_FLOAT_EQ(t().LineToolX2, 170);
    EXPECT_FLOAT_EQ(t().LineToolY2, 140);
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(Drag, BoxMovesTurnsAndShiftsASide) {
    PlaceBox();
    Gesture({200, 150}, {{210, 160}, {230, 170}}, {230, 170});
    EXPECT_EQ(t().BoxToolX1, 130);
    EXPECT_EQ(t().BoxToolY3, 220);
    EXPECT_EQ(Leftover(), 0);
    // Side 4 (the top) dragged down to half the box's height: 20 px wide.
    SetUp();
    PlaceBox();
    Gesture({200, 100}, {{200, 120}, {203, 150}}, {203, 150});
    EXPECT_FLOAT_EQ(std::abs(t().BoxToolY2 - t().BoxToolY1), 20);
    EXPECT_FLOAT_EQ((t().BoxToolY1 + t().BoxToolY2) / 2, 150);
    int16_t right = 0;
    imagetools::IsClockwiseTurn(t().BoxToolX1, t().BoxToolY1, t().BoxToolX2, t().BoxToolY2,
                                t().BoxToolX3, t().BoxToolY3, right);
    EXPECT_FALSE(right);
    EXPECT_EQ(Leftover(), 0);
    // Leaving 6 px: 10 px wide.
    SetUp();
    PlaceBox();
    Gesture({200, 100}, {{200, 147}}, {200, 147});
    EXPECT_FLOAT_EQ(std::abs(t().BoxToolY2 - t().BoxToolY1), 10);
    EXPECT_EQ(Leftover(), 0);
    // Back on the press point before the release: the box as it was.
    SetUp();
    PlaceBox();
    Gesture({200, 100}, {{200, 130}, {200, 100}}, {200, 100});
    EXPECT_EQ(t().BoxToolY1, 100);
    EXPECT_EQ(t().BoxToolY2, 200);
    EXPECT_EQ(Leftover(), 0);
    // Corner 3 turned about corner 1: the size stays.
    SetUp();
    PlaceBox();
    t().AutoToolKind = 2;
    Gesture({301, 201}, {{320, 180}, {340, 150}}, {340, 150});
    EXPECT_EQ(t().BoxToolX1, 100);
    EXPECT_EQ(t().BoxToolY1, 100);
    const double side = std::hypot(t().BoxToolX2 - 100, t().BoxToolY2 - 100);
    const double other = std::hypot(t().BoxToolX4 - 100, t().BoxToolY4 - 100);
    EXPECT_NEAR(side, 100, 1e-3);
    EXPECT_NEAR(other, 200, 1e-3);
    EXPECT_NEAR(std::atan2(t().BoxToolY3 - 100, t().BoxToolX3 - 100), std::atan2(50, 240), 1e-5);
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(Drag, CircleRingsKeepTheirDistance) {
    struct Case {
        float fixed, dragTo, expected;
    } cases[] = {{10, 12, 15}, {40, 43, 45}, {40, 38, 35}, {10, 3, 5}};
    for (const Case& c : cases) {
        SetUp();
        PlaceCircle(c.fixed, 60);
        Gesture({380, 240}, {{370, 240}, {320 + c.dragTo, 240}}, {320 + c.dragTo, 240});
        EXPECT_FLOAT_EQ(t().CircleToolR2, c.expected) << c.fixed << " " << c.dragTo;
        EXPECT_EQ(t().CircleToolR1, c.fixed);
        EXPECT_EQ(Leftover(), 0) << c.fixed << " " << c.dragTo;
    }
    SetUp();
    PlaceCircle(20, 60);
    Gesture({330, 240}, {{340, 250}, {350, 260}}, {350, 260}); // inside: the whole circle
    EXPECT_EQ(t().CircleToolCX, 340);
    EXPECT_EQ(t().CircleToolCY, 260);
    EXPECT_EQ(Leftover(), 0);
    // A ring released on the centre after its band stood at 30: the ring
    // lands where the band was.
    SetUp();
    PlaceCircle(20, 60);
    Gesture({380, 240}, {{350, 240}}, {320, 240});
    EXPECT_EQ(t().CircleToolR2, 30);
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(Drag, ArcMovesAndTurns) {
    t().ArcToolCX = 320, t().ArcToolCY = 240, t().ArcToolR1 = 40, t().ArcToolR2 = 100;
    t().ArcToolA1 = 5.5f, t().ArcToolA2 = 1.0f;
    Place(4);
    Gesture({390, 245}, {{400, 250}, {410, 260}}, {410, 260}); // inside: a move
    EXPECT_EQ(t().ArcToolCX, 340);
    EXPECT_EQ(t().ArcToolCY, 255);
    EXPECT_EQ(Leftover(), 0);
    // The outer corner at A2 turned by a quarter turn.
    const PtF corner{340 + 100 * std::cos(1.0f), 255 + 100 * std::sin(1.0f)};
    Gesture(corner, {{340, 355}, {240, 255}}, {240, 255});
    EXPECT_NEAR(t().ArcToolA2, 1.0 + (3.14159265358979 - 1.0), 1e-5);
    EXPECT_EQ(Leftover(), 0);
}

namespace {

struct ShapeDrag : Drag {
    void PlacePara() {
        t().ParaToolX1 = 100, t().ParaToolY1 = 100, t().ParaToolX2 = 100, t().ParaToolY2 = 160;
        t().ParaToolX3 = 260, t().ParaToolY3 = 180, t().ParaToolX4 = 260, t().ParaToolY4 = 120;
        Place(6);
    }
    // Centres (100, 100) and (100, 200), radii 50 and 20.
    void PlaceField() {
        imagetools::ShapePoints p{};
        p[1] = {100, 100}, p[2] = {150, 100}, p[3] = {120, 200};
        imagetools::CalFieldPoint(p);
        t().FieldToolX1 = 100, t().FieldToolY1 = 100, t().FieldToolX2 = 150;
        t().FieldToolY2 = 100, t().FieldToolX3 = 120, t().FieldToolY3 = 200;
        t().FieldToolPtX = p[10].x, t().FieldToolPtY = p[10].y;
        t().FieldToolR1 = 50, t().FieldToolR2 = 20;
        t().FieldToolAngle = static_cast<float>(imagetools::kTwoPi);
        Place(7);
    }
    // Outer (100, 100) .. (300, 200), inner (150, 125) .. (250, 175).
    void PlaceDRect() {
        t().DoubleRectToolPts = {100, 100, 250, 125, 300, 200};
        Place(8);
    }
    PtF Corner(int k) {
        const float xs[] = {t().ParaToolX1, t().ParaToolX2, t().ParaToolX3, t().ParaToolX4};
        const float ys[] = {t().ParaToolY1, t().ParaToolY2, t().ParaToolY3, t().ParaToolY4};
        return {xs[k - 1], ys[k - 1]};
    }
    std::array<float, 6> DR() { return t().DoubleRectToolPts; }
};

double Len(PtF a, PtF b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

TEST_F(ShapeDrag, ParallelMovesTurnsAboutTheOppositeCornerAndShiftsASide) {
    PlacePara();
    Gesture({180, 140}, {{190, 150}, {200, 165}}, {200, 165});
    EXPECT_EQ(Corner(1).x, 120);
    EXPECT_EQ(Corner(3).y, 205);
    EXPECT_EQ(Leftover(), 0);
    // Corner 3 turned about corner 1: the sides keep their lengths and the
    // fourth corner completes the parallelogram.
    SetUp();
    PlacePara();
    const double side12 = Len(Corner(1), Corner(2)), side14 = Len(Corner(1), Corner(4));
    Gesture({260, 180}, {{250, 200}, {230, 230}}, {230, 230});
    EXPECT_EQ(Corner(1).x, 100);
    EXPECT_EQ(Corner(1).y, 100);
    EXPECT_NEAR(Len(Corner(1), Corner(2)), side12, 1e-3);
    EXPECT_NEAR(Len(Corner(1), Corner(4)), side14, 1e-3);
    EXPECT_NEAR(Corner(3).x + Corner(1).x, Corner(2).x + Corner(4).x, 1e-3);
    EXPECT_NEAR(std::atan2(Corner(3).y - 100, Corner(3).x - 100), std::atan2(130, 130), 1e-5);
    EXPECT_EQ(Leftover(), 0);
    // The vertical side 1-2 dragged right moves by the drag.
    SetUp();
    PlacePara();
    Gesture({100, 130}, {{120, 130}, {140, 130}}, {140, 130});
    EXPECT_EQ(Corner(1).x, 140);
    EXPECT_EQ(Corner(2).x, 140);
    EXPECT_EQ(Leftover(), 0);
    // A slanted parallel: side 3-4 slides along the sides meeting it, and
    // dragged to within 10 px of side 1-2 it stops 10 px across from it.
    for (float x : {200.0f, 125.0f}) {
        SetUp();
        t().ParaToolX1 = 100, t().ParaToolY1 = 100, t().ParaToolX2 = 120, t().ParaToolY2 = 160;
        t().ParaToolX3 = 280, t().ParaToolY3 = 180, t().ParaToolX4 = 260, t().ParaToolY4 = 120;
        Place(6);
        Gesture({270, 150}, {{240, 150}, {x, 150}}, {x, 150});
        const double across =
            imagetools::PtLineDist(Corner(1), Corner(2), Corner(3).x, Corner(3).y);
        if (x < 130) {
            EXPECT_NEAR(across, 10, 1e-3);
        }
        // The sides meeting it keep their direction.
        EXPECT_NEAR(std::atan2(Corner(3).y - Corner(2).y, Corner(3).x - Corner(2).x),
                    std::atan2(20, 160), 1e-4)
            << x;
        EXPECT_EQ(Leftover(), 0) << x;
    }
    // A turn with the mouse on the corner that stays changes nothing.
    SetUp();
    PlacePara();
    const auto before = Corner(3);
    Gesture({260, 180}, {{100, 100}}, {100, 100});
    EXPECT_EQ(Corner(3).x, before.x);
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(ShapeDrag, FieldSidesKeepTheirRadiiApart) {
    // The straight side of radius 20 (code 1) dragged outwards: within 10 px
    // of the fixed radius 50 it stays on its side at 40; past 50 it jumps to
    // 60; a drag inwards stops at 25.
    struct Case {
        float dx, r2;
    } cases[] = {{25, 40}, {31, 60}, {10, 30}, {-10, 25}};
    for (const Case& c : cases) {
        SetUp();
        PlaceField();
        Gesture({120, 150}, {{120 + c.dx / 2, 150}, {120 + c.dx, 151}}, {120 + c.dx, 151});
        EXPECT_NEAR(t().FieldToolR2, c.r2, 1e-3) << c.dx;
        EXPECT_NEAR(t().FieldToolR1, 50, 1e-3) << c.dx;
        EXPECT_EQ(Leftover(), 0) << c.dx;
    }
    // The end of the base line at the first centre turned about the second:
    // the base keeps its length, the radii stay.
    SetUp();
    PlaceField();
    Gesture({100, 70}, {{120, 75}, {140, 80}}, {140, 80});
    EXPECT_EQ(t().ScreenMousePointer, imagetools::kPointerCross);
    EXPECT_NEAR(t().FieldToolPtX, 100, 1e-3);
    EXPECT_NEAR(t().FieldToolPtY, 200, 1e-3);
    EXPECT_NEAR(Len({t().FieldToolX1, t().FieldToolY1}, {100, 200}), 100, 1e-3);
    EXPECT_GT(t().FieldToolX1, 101);
    EXPECT_NEAR(t().FieldToolR1, 50, 1e-3);
    EXPECT_NEAR(t().FieldToolR2, 20, 1e-3);
    EXPECT_EQ(Leftover(), 0);
    // The whole field moved: radii and angle kept.
    SetUp();
    PlaceField();
    const float angle = t().FieldToolAngle;
    Gesture({135, 150}, {{140, 160}, {145, 170}}, {145, 170});
    EXPECT_EQ(t().FieldToolX1, 110);
    EXPECT_EQ(t().FieldToolY1, 120);
    EXPECT_EQ(t().FieldToolAngle, angle);
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(ShapeDrag, DoubleRectangleSidesCrossLinesAndTurns) {
    // The outer rectangle's side P3-P4 dragged nearly onto the middle: it
    // stays 10 px outside the inner one.
    PlaceDRect();
    Gesture({300, 150}, {{250, 150}, {205, 150}}, {205, 150});
    EXPECT_NEAR(DR()[4], 270, 1e-3);
    EXPECT_NEAR(DR()[5], 185, 1e-3);
    EXPECT_NEAR(DR()[0], 130, 1e-3);
    EXPECT_NEAR(DR()[1], 115, 1e-3);
    EXPECT_EQ(Leftover(), 0);
    // A small outward drag scales the outer rectangle about the middle.
    SetUp();
    PlaceDRect();
    Gesture({300, 150}, {{320, 150}}, {320, 150});
    EXPECT_NEAR(DR()[4], 320, 1e-3);
    EXPECT_NEAR(DR()[5], 210, 1e-3);
    EXPECT_EQ(Leftover(), 0);
    // The cross line near its top end dragged up: the top side follows, the
    // bottom side stays.
    SetUp();
    PlaceDRect();
    Gesture({200, 110}, {{200, 100}, {200, 90}}, {200, 90});
    EXPECT_NEAR(DR()[1], 80, 1e-3);
    EXPECT_NEAR(DR()[2], 250, 1e-3);
    EXPECT_NEAR(DR()[3], 110, 1e-3);
    EXPECT_NEAR(DR()[5], 200, 1e-3);
    EXPECT_EQ(Leftover(), 0);
    // Moved, then turned by its inner corner P5 about the middle: the
    // diagonals keep their lengths.
    SetUp();
    PlaceDRect();
    Gesture({120, 110}, {{125, 115}, {130, 120}}, {130, 120});
    EXPECT_EQ(DR()[0], 110);
    EXPECT_EQ(DR()[1], 110);
    EXPECT_EQ(Leftover(), 0);
    const PtF mid{210, 160};
    const double outer = Len({DR()[0], DR()[1]}, mid);
    Gesture({160, 186}, {{165, 205}, {175, 215}}, {175, 215});
    EXPECT_NEAR(Len({DR()[0], DR()[1]}, mid), outer, 1e-3);
    EXPECT_NEAR((DR()[0] + DR()[4]) / 2, 210, 1e-3);
    EXPECT_GT(std::abs(DR()[0] - 110), 1); // it turned
    EXPECT_EQ(Leftover(), 0);
}

TEST_F(Drag, ArcRimsEdgesAndInnerCornersReshapeIt) {
    auto place = [&] {
        SetUp();
        t().ArcToolCX = 320, t().ArcToolCY = 240, t().ArcToolR1 = 40, t().ArcToolR2 = 100;
        t().ArcToolA1 = 5.5f, t().ArcToolA2 = 1.0f;
        Place(4);
    };
    // The rim of radius 40 (the other at 100): 5 px from the centre at least,
    // 5 px inside the other rim when near it.
    struct Rim {
        float to, r1;
    } rims[] = {{370, 50}, {418, 95}, {322, 5}};
    for (const Rim& c : rims) {
        place();
        Gesture({360, 240}, {{365, 240}, {c.to, 240}}, {c.to, 240});
        EXPECT_NEAR(t().ArcToolR1, c.r1, 1e-3) << c.to;
        EXPECT_EQ(t().ArcToolR2, 100);
        EXPECT_EQ(Leftover(), 0) << c.to;
    }
    // The start edge turned on to angle 6; on towards the end edge it stops
    // before the arc is 0.5 rad or less.
    const PtF edge{static_cast<float>(320 + 70 * std::cos(5.5)),
                   static_cast<float>(240 + 70 * std::sin(5.5))};
    for (double to : {6.0, 0.8}) {
        place();
        const PtF m{static_cast<float>(320 + 70 * std::cos(to)),
                    static_cast<float>(240 + 70 * std::sin(to))};
        Gesture(edge, {{edge.x + 2, edge.y + 3}, m}, m);
        if (to == 6.0)
            EXPECT_NEAR(t().ArcToolA1, 6.0, 1e-3);
        else
            EXPECT_GT(t().ArcToolA1, 5.0); // the last accepted move's angle
        EXPECT_EQ(t().ArcToolA2, 1.0f);
        EXPECT_EQ(Leftover(), 0) << to;
    }
    // The inner corner at A2 dragged along: the arc is reshaped through the
    // mouse, its ring width kept.
    place();
    const PtF inner{static_cast<float>(320 + 40 * std::cos(1.0)),
                    static_cast<float>(240 + 40 * std::sin(1.0))};
    Gesture(inner, {{inner.x + 3, inner.y + 4}, {inner.x + 6, inner.y + 10}},
            {inner.x + 6, inner.y + 10});
    EXPECT_NE(t().ArcToolCX, 320);
    EXPECT_NEAR(std::abs(t().ArcToolR2 - t().ArcToolR1), 60, 0.5);
    EXPECT_EQ(Leftover(), 0);
}

namespace {

struct FocusDrag : Drag {
    TempHome home;
    void SetUp() override {
        Drag::SetUp();
        std::ofstream(home.file("Tav25D.INI"))
            << "[SYSTEM]\nFocusX1=270\nFocusY1=190\nFocusX2=370\nFocusY2=290\n";
        w->ResetFocusWindow();
    }
    // Pixels that differ from the window's outline and corner marks drawn
    // afresh on an empty image.
    int Leftover() {
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::white);
        imagetools::DrawSurface f{&img};
        imagetools::ToolSet copy = t();
        f.Box(copy.FocusWinPts[1].x, copy.FocusWinPts[1].y, copy.FocusWinPts[3].x,
              copy.FocusWinPts[3].y, 0);
        imagetools::DrawPointOfSelElem(copy, f, 50);
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                n += ImageWindowReach::Overlay(*w).pixel(x, y) != img.pixel(x, y);
        return n;
    }
    std::array<float, 4> Window() {
        return {w->Settings.FocusX1, w->Settings.FocusY1, w->Settings.FocusX2, w->Settings.FocusY2};
    }
};

} // namespace

TEST_F(FocusDrag, WindowIsPutUpFromItsSettingsMovedAndResizedBySides) {
    EXPECT_EQ(t().CheckEdit, -1);
    EXPECT_EQ(Leftover(), 0);
    // Inside: the four-way pointer moves it; the focus area follows.
    Gesture({320, 240}, {{330, 245}, {340, 250}}, {340, 250});
    EXPECT_EQ(Window(), (std::array<float, 4>{290, 200, 390, 300}));
    EXPECT_EQ(Leftover(), 0);
    // The right side: only the mouse's X counts.
    Gesture({390, 250}, {{400, 270}, {420, 290}}, {420, 290});
    EXPECT_EQ(Window(), (std::array<float, 4>{290, 200, 420, 300}));
    EXPECT_EQ(Leftover(), 0);
    // The bottom side dragged above the top one: the window lies above,
    // corner 1 still its top left.
    Gesture({350, 300}, {{350, 250}, {350, 150}}, {350, 150});
    EXPECT_EQ(Window(), (std::array<float, 4>{290, 150, 420, 200}));
    EXPECT_EQ(Leftover(), 0);
    // The left side to 3 px from the right one: the window keeps 5 px.
    Gesture({290, 175}, {{350, 175}, {417, 175}}, {417, 175});
    EXPECT_EQ(Window(), (std::array<float, 4>{415, 150, 420, 200}));
    EXPECT_EQ(Leftover(), 0);
    // A press without a drag changes nothing, also on the point where the
    // last drag ended.
    Gesture({417, 175}, {}, {417, 175});
    EXPECT_EQ(Window(), (std::array<float, 4>{415, 150, 420, 200}));
    EXPECT_EQ(Leftover(), 0);
}

namespace {

// The geometry values of the tool of `kind`.
std::vector<float> Values(const imagetools::ToolSet& t, int kind) {
    switch (kind) {
    case 1:
        return {t.LineToolX1, t.LineToolY1, t.LineToolX2, t.LineToolY2};
    case 2:
        return {t.BoxToolX1, t.BoxToolY1, t.BoxToolX2, t.BoxToolY2,
                t.BoxToolX3, t.BoxToolY3, t.BoxToolX4, t.BoxToolY4};
    case 3:
        return {t.CircleToolCX, t.CircleToolCY, t.CircleToolR1, t.CircleToolR2};
    case 4:
        return {t.ArcToolCX, t.ArcToolCY, t.ArcToolR1, t.ArcToolR2, t.ArcToolA1, t.ArcToolA2};
    case 6:
        return {t.ParaToolX1, t.ParaToolY1, t.ParaToolX2, t.ParaToolY2,
                t.ParaToolX3, t.ParaToolY3, t.ParaToolX4, t.ParaToolY4};
    case 7:
        return {t.FieldToolX1, t.FieldToolY1,  t.FieldToolX2,  t.FieldToolY2, t.FieldToolX3,
                t.FieldToolY3, t.FieldToolPtX, t.FieldToolPtY, t.FieldToolR1, t.FieldToolR2};
    default:
        return {t.DoubleRectToolPts.begin(), t.DoubleRectToolPts.end()};
    }
}

struct EveryKind : ShapeDrag {
    void PlaceKind(int kind) {
        switch (kind) {
        case 1:
            return PlaceLine();
        case 2:
            return PlaceBox();
        case 3:
            return PlaceCircle(20, 60);
        case 4:
            t().ArcToolCX = 320, t().ArcToolCY = 240, t().ArcToolR1 = 40, t().ArcToolR2 = 100;
            t().ArcToolA1 = 5.5f, t().ArcToolA2 = 1.0f;
            return Place(4);
        case 6:
            return PlacePara();
        case 7:
            return PlaceField();
        default:
            return PlaceDRect();
        }
    }
};

} // namespace

// A drag move to the point of the band already drawn changes no pixel, for
// every kind and grab (inside, end, corner, ring, rim, side).
TEST_F(EveryKind, RepeatedMoveLeavesTheBandAsItIs) {
    struct Case {
        int kind;
        PtF grab, to;
    } cases[] = {
        {1, {200, 150}, {220, 160}}, {1, {300, 200}, {320, 230}}, {2, {200, 150}, {210, 170}},
        {2, {200, 100}, {200, 120}}, {3, {380, 240}, {390, 240}}, {3, {330, 240}, {340, 250}},
        {4, {390, 245}, {400, 250}}, {4, {360, 240}, {370, 240}}, {6, {180, 140}, {190, 150}},
        {6, {260, 180}, {250, 200}}, {7, {120, 150}, {140, 151}}, {7, {100, 70}, {120, 75}},
        {8, {300, 150}, {320, 150}}, {8, {200, 110}, {200, 95}},
    };
    for (const Case& c : cases) {
        SetUp();
        PlaceKind(c.kind);
        w->Form_MouseMove(0, 0, c.grab.x, c.grab.y);
        w->Form_MouseDown(1, 0, c.grab.x, c.grab.y);
        w->Form_MouseMove(1, 0, c.to.x, c.to.y);
        const QImage band = ImageWindowReach::Overlay(*w).copy();
        w->Form_MouseMove(1, 0, c.to.x, c.to.y);
        EXPECT_EQ(ImageWindowReach::Overlay(*w), band)
            << c.kind << " at " << c.grab.x << "," << c.grab.y;
        EXPECT_NE(ImageWindowReach::Overlay(*w), QImage()) << c.kind;
    }
}

// Releases whose geometry has no answer (the mouse on the pivot or centre of
// a turn) change neither the tool nor the picture.
TEST_F(EveryKind, DegenerateReleasesChangeNothing) {
    imagetools::ShapePoints q{};
    q[1] = {100, 100}, q[2] = {250, 125}, q[3] = {300, 200}; // as PlaceDRect
    imagetools::CalDoubleRectPoint(q);
    struct Case {
        const char* what;
        int kind;
        PtF grab, pivot;
    } cases[] = {
        {"parallel corner on the corner that stays", 6, {260, 180}, {100, 100}},
        {"field end on the centre that stays", 7, {100, 70}, {}}, // the centre as placed
        {"double rectangle corner on its middle", 8, q[5], {200, 150}},
    };
    for (Case& c : cases) {
        SetUp();
        PlaceKind(c.kind);
        if (c.kind == 7) c.pivot = {t().FieldToolPtX, t().FieldToolPtY};
        const std::vector<float> before = Values(t(), c.kind);
        Gesture(c.grab, {c.pivot}, c.pivot);
        EXPECT_EQ(Values(t(), c.kind), before) << c.what;
        EXPECT_EQ(Leftover(), 0) << c.what;
    }
}
