// Dragging a placed tool by its handles: each scripted gesture (hover,
// press, moves, release) leaves the tool's new values and, on the image,
// exactly the figure and handles of those values drawn afresh.
#include "image/frmIMAGE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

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
        w->MeasyType = 101;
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
        const QImage& o = w->Overlay();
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
