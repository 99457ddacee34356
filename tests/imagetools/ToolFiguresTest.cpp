#include "imagetools/ToolFigures.h"

#include <gtest/gtest.h>

#include <random>

using namespace imagetools;

namespace {

// A layer with a random picture, so that any pixel a figure leaves changed
// shows; and a tool of every kind.
struct FigureFixture : ::testing::Test {
    QImage layer{640, 480, QImage::Format_RGB32};
    DrawSurface s{&layer};
    ToolSet t;

    void SetUp() override {
        std::mt19937 rng(3);
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                layer.setPixel(x, y, rng() | 0xFF000000u);
    }
    void PlaceAll() {
        t.LineToolX1 = 20.5f, t.LineToolY1 = 30, t.LineToolX2 = 200, t.LineToolY2 = 47.25f;
        t.BoxToolX1 = 300, t.BoxToolY1 = 40, t.BoxToolX2 = 300, t.BoxToolY2 = 100;
        t.BoxToolX3 = 420, t.BoxToolY3 = 100, t.BoxToolX4 = 420, t.BoxToolY4 = 40;
        t.CircleToolCX = 100, t.CircleToolCY = 200, t.CircleToolR1 = 30, t.CircleToolR2 = 60;
        t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 40, t.ArcToolR2 = 70;
        t.ArcToolA1 = 5.5f, t.ArcToolA2 = 1.0f; // through angle 0
        t.ParaToolX1 = 480, t.ParaToolY1 = 50, t.ParaToolX2 = 600, t.ParaToolY2 = 70;
        t.ParaToolX3 = 590, t.ParaToolY3 = 150, t.ParaToolX4 = 470, t.ParaToolY4 = 130;
        t.FieldToolX1 = 150, t.FieldToolY1 = 350, t.FieldToolX2 = 190, t.FieldToolY2 = 350;
        t.FieldToolX3 = 170, t.FieldToolY3 = 400, t.FieldToolR1 = 40, t.FieldToolR2 = 20;
        t.FieldToolAngle = static_cast<float>(kTwoPi);
        t.DoubleRectToolPts = {400, 300, 500, 330, 600, 450};
        for (int k : {1, 2, 3, 4, 6, 7, 8})
            *t.State(k) = 0;
    }
    int Changed(const QImage& before) const {
        int n = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                n += layer.pixel(x, y) != before.pixel(x, y);
        return n;
    }
};

} // namespace

TEST_F(FigureFixture, EveryKindDrawsAndATogglePairLeavesTheLayerAsItWas) {
    PlaceAll();
    const QImage before = layer.copy();
    ShapePoints pts{};
    for (int kind = 1; kind <= 8; ++kind) {
        ASSERT_TRUE(DrawToolFigure(t, s, kind, pts));
        EXPECT_GT(Changed(before), 40) << kind;
        ASSERT_TRUE(DrawToolFigure(t, s, kind, pts));
        EXPECT_EQ(Changed(before), 0) << kind;
    }
}

TEST_F(FigureFixture, DelToolElemShowsThenErasesEveryKind) {
    PlaceAll();
    const QImage before = layer.copy();
    t.CurToolKind = 0;
    DelToolElem(t, s, 1, 0); // toggles every present tool on, no handle marks
    EXPECT_EQ(t.SelToolKind, 0);
    QImage shown = layer.copy();
    EXPECT_GT(Changed(before), 2000);
    // Each kind is on the layer: drawing its figure again takes pixels off.
    ShapePoints pts{};
    for (int kind : {1, 2, 3, 4, 6, 7, 8}) {
        DrawToolFigure(t, s, kind, pts);
        EXPECT_GT(Changed(shown), 40) << kind;
        DrawToolFigure(t, s, kind, pts);
    }
    t.ScreenMousePointer = 5;
    DelToolElem(t, s, 0, 1); // erase, forget, no clear
    EXPECT_EQ(Changed(before), 0);
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(*t.State(kind), -1) << kind;
    EXPECT_EQ(t.ScreenMousePointer, kPointerArrow);
    DelToolElem(t, s, 0, 1); // a second pass draws nothing
    EXPECT_EQ(Changed(before), 0);
}

TEST_F(FigureFixture, MainWindowEraseTakesEveryKindOffAndResetsThePen) {
    PlaceAll();
    const QImage before = layer.copy();
    t.CurToolKind = 0;
    DelToolElem(t, s, 1, 0);
    s.ForeColor = qRgb(0, 0, 0);
    s.DrawWidth = 3;
    s.DrawMode = 13;
    bool windowReset = false;
    DelToolElem2(t, s, 0, [&] { windowReset = true; });
    EXPECT_EQ(Changed(before), 0);
    EXPECT_TRUE(windowReset);
    EXPECT_EQ(s.DrawMode, 10);
    EXPECT_EQ(s.DrawWidth, 1);
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(*t.State(kind), -1) << kind;
    DelToolElem2(t, s, 0);
    EXPECT_EQ(Changed(before), 0);
}

TEST_F(FigureFixture, DelToolElemCases) {
    const QImage before = layer.copy();
    // Nothing placed, nothing selected: the layer is cleared, CurToolKind kept.
    s.BackColor = qRgb(0, 255, 255);
    t.CurToolKind = 3;
    DelToolElem(t, s, 0, 0);
    EXPECT_EQ(t.CurToolKind, 3);
    EXPECT_EQ(layer.pixel(10, 10), qRgb(0, 255, 255));
    EXPECT_EQ(layer.pixel(600, 400), qRgb(0, 255, 255));

    // CurToolKind 5 with no tool: the arc comes up once, with the arc's marks.
    layer = before.copy();
    PlaceAll();
    for (int k = 1; k <= 8; ++k)
        *t.State(k) = -1;
    t.CurToolKind = 5;
    t.ArcByCentre = -1;
    DelToolElem(t, s, 1, 0);
    EXPECT_EQ(t.ArcToolState, 0);
    EXPECT_EQ(t.SelToolKind, 5);
    EXPECT_EQ(t.ArcByCentre, 0);
    ShapePoints pts{};
    DrawToolFigure(t, s, 4, pts);
    DrawPointOfSelElem(t, s, 5);
    EXPECT_EQ(Changed(before), 0);

    // Erasing an arc and a parallel takes both off (the pass goes on past the arc).
    layer = before.copy();
    t.SelToolKind = -1;
    t.ArcToolState = 0, t.ParaToolState = 0;
    DrawToolFigure(t, s, 4, pts);
    DrawToolFigure(t, s, 6, pts);
    DelToolElem(t, s, 0, 1);
    EXPECT_EQ(Changed(before), 0);
    EXPECT_EQ(t.ParaToolState, -1);
}

TEST_F(FigureFixture, ClearToolsForgetsOnlyTheFirstFourKinds) {
    PlaceAll();
    const QImage before = layer.copy();
    ClearTools(t, s, 1, 1);
    for (int k : {1, 2, 3, 4})
        EXPECT_EQ(*t.State(k), -1) << k;
    for (int k : {6, 7, 8})
        EXPECT_EQ(*t.State(k), 0) << k;
    EXPECT_EQ(Changed(before), 0);
    s.ForeColor = qRgb(255, 0, 0);
    ClearTools(t, s, 1, 2);
    EXPECT_EQ(s.ForeColor, qRgb(255, 0, 0)); // only the IV4 card draws in black
    ClearTools(t, s, 1, 1);
    EXPECT_EQ(s.ForeColor, qRgb(0, 0, 0));
}

TEST_F(FigureFixture, BoxArrowsAreLeftOutDuringTheElementSearch) {
    PlaceAll();
    const QImage before = layer.copy();
    ShapePoints pts{};
    t.AutoToolKind = 15;
    DrawToolFigure(t, s, 2, pts);
    // Only the four sides are on the layer: drawing them again restores it.
    s.Line(t.BoxToolX1, t.BoxToolY1, t.BoxToolX2, t.BoxToolY2);
    s.Line(t.BoxToolX2, t.BoxToolY2, t.BoxToolX3, t.BoxToolY3);
    s.Line(t.BoxToolX3, t.BoxToolY3, t.BoxToolX4, t.BoxToolY4);
    s.Line(t.BoxToolX4, t.BoxToolY4, t.BoxToolX1, t.BoxToolY1);
    EXPECT_EQ(Changed(before), 0);
}

TEST_F(FigureFixture, ArrowheadsAndMarks) {
    layer.fill(Qt::white);
    // A zero-length segment: a head pointing up, both barbs below the point.
    LineArrowHead(s, 100, 100, 100, 100, 0);
    int above = 0, below = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 120; ++x)
            if (layer.pixel(x, y) != qRgb(255, 255, 255)) (y < 100 ? above : below)++;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 8);

    // Handle marks toggle; the circle's R1 = 0 puts three dots on the centre,
    // which cancel in pairs and leave one dot's colour.
    layer.fill(Qt::white);
    const QImage white = layer.copy();
    t.CircleToolCX = 200, t.CircleToolCY = 200, t.CircleToolR1 = 0, t.CircleToolR2 = 30;
    DrawPointOfSelElem(t, s, 3);
    EXPECT_EQ(layer.pixel(200, 200), qRgb(0, 0, 255)); // NOT (blue XOR white) is blue
    EXPECT_EQ(layer.pixel(200, 230), qRgb(0, 0, 255));
    EXPECT_EQ(s.DrawWidth, 1);
    DrawPointOfSelElem(t, s, 3);
    EXPECT_EQ(Changed(white), 0);

    // The arc's rims run through angle 0 when A1 > A2.
    const float arc[6] = {300, 300, 40, 70, 5.5f, 1.0f};
    DrawArcFigure(s, arc, 0);
    EXPECT_NE(layer.pixel(370, 300), qRgb(255, 255, 255)); // R2 at angle 0
    EXPECT_EQ(layer.pixel(230, 300), qRgb(255, 255, 255)); // R2 at angle pi: outside
}

TEST_F(FigureFixture, RubberBandsOfTheBox) {
    PlaceAll();
    const QImage before = layer.copy();
    t.MouseDownX = 50, t.MouseDownY = 60;
    // At the press point the moved box is the placed one; twice takes it off.
    DrawMovedRect(t, s, 50, 60, 0);
    EXPECT_GT(Changed(before), 40);
    DrawMovedRect(t, s, 50, 60, 0);
    EXPECT_EQ(Changed(before), 0);
    // The turned box with corner 3 grabbed and not moved: corners E and F
    // come out on corners 2 and 4 of the box.
    t.GrabbedPointNo = 3;
    t.BoxFixedCorner = {t.BoxToolX1, t.BoxToolY1};
    t.BoxGrabCorner = {t.BoxToolX3, t.BoxToolY3};
    t.BoxSideLen = 60;       // corner 1 to corner 2
    t.BoxOtherSideLen = 120; // corner 1 to corner 4
    t.BoxCornerAngle = static_cast<float>(std::atan2(60.0, 0.0) - std::atan2(60.0, 120.0));
    DrawTurnedBox(t, s, 0);
    EXPECT_NE(layer.pixel(300, 70), before.pixel(300, 70));   // side 1-2
    EXPECT_NE(layer.pixel(360, 40), before.pixel(360, 40));   // side 1-4
    EXPECT_NE(layer.pixel(360, 100), before.pixel(360, 100)); // side 2-3
    EXPECT_NE(layer.pixel(420, 70), before.pixel(420, 70));   // side 3-4
    DrawTurnedBox(t, s, 0);
    EXPECT_EQ(Changed(before), 0);
    // A shifted side grows the box on both sides by the shift.
    t.EdgeGrabPt1 = {420, 40}, t.EdgeGrabPt2 = {420, 100}, t.EdgeGrabPt3 = {300, 100};
    DrawShiftedSide(t, s, 60, 60, 0);                       // 10 px to the right
    EXPECT_NE(layer.pixel(430, 70), before.pixel(430, 70)); // the grabbed side moved
    EXPECT_NE(layer.pixel(290, 70), before.pixel(290, 70)); // the opposite side moved
    DrawShiftedSide(t, s, 60, 60, 0);
    EXPECT_EQ(Changed(before), 0);
}
