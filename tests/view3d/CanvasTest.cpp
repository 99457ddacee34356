// The view's drawing surface: the picture on the canvas shows the element at
// its projected place, in outline and in full shape, and the polling tick's
// cursor cross repaints only the overlay. These run on the raster surface
// under the offscreen platform and, with TAV_VIEW_OPENGL set (the CTest entry
// that runs them under Xvfb), on the OpenGL surface, which they then require.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "view3d/CanvasControls.h"
#include "view3d/Dx7Canvas.h"

using namespace view3d;

namespace {

struct FakeHost : Dx7Host {
    std::string Msg(int number) override { return "m" + std::to_string(number); }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    bool McsDisplay() override { return true; }
    void ElementPicked(int n) override { picked.push_back(n); }
    void OpenElementEditor() override { ++editorOpened; }
    std::vector<int> picked;
    int editorOpened = 0;
    int OwnerOfElem(int) override { return 0; }
    void ClearOutFlags() override {}
    void AfterDelete(int) override {}
    std::string ElemName(int) override { return {}; }
    QMenu* PlotMenu() override { return nullptr; }
    bool CanRun(const std::string&) override { return false; }
    void Run(const std::string&) override {}
    // The shipped settings' white background; every other key its default.
    std::string Profile(const std::string&, const std::string& key,
                        const std::string& def) override {
        return key == "BACKColor" ? "16777215" : def;
    }
    void WriteProfile(const std::string&, const std::string&, const std::string&) override {}
};

struct Canvas : ::testing::Test {
    GraphScene scene;
    FakeHost host;
    Dx7Canvas* view = nullptr;

    void SetUp() override {
        view = new Dx7Canvas(scene, host);
        view->resize(460, 440);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        if (std::getenv("TAV_VIEW_OPENGL")) ASSERT_TRUE(view->Surface().IsOpenGL());
        // A circle of diameter 60 about (10, 20, 0), seen from above.
        scene.store.DrawD = {10, 20, 0, 0, 0, 1, 60, 0, 0, 0, 0, 0};
        scene.builder.DrawElemByKind("CI", 1);
        view->mnuZoomAll_Click();
        QApplication::processEvents();
    }
    void TearDown() override { delete view; }

    QPoint Pixel(double x, double y, double z) {
        float px = static_cast<float>(x), py = static_cast<float>(-y), pz = static_cast<float>(z);
        scene.view.ProjectPtToCanvas(px, py, pz);
        return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
    }
    // A pixel at p or next to it that is not the white background.
    static bool Inked(const QImage& img, QPoint p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (img.pixelColor(p + QPoint(dx, dy)) != QColor(Qt::white)) return true;
        return false;
    }
};

TEST_F(Canvas, PictureShowsTheCircleAtItsProjectedPlace) {
    const QImage outline = view->Canvas()->grab().toImage();
    ASSERT_EQ(outline.size(), view->Canvas()->size());
    for (int k = 0; k < 36; ++k) {
        const double t = k * 3.14159265358979 / 18;
        EXPECT_TRUE(Inked(outline, Pixel(10 + 30 * std::cos(t), 20 + 30 * std::sin(t), 0))) << k;
        // Halfway to the centre there is nothing in outline drawing.
        EXPECT_FALSE(Inked(outline, Pixel(10 + 15 * std::cos(t), 20 + 15 * std::sin(t), 0))) << k;
    }
    // Full shape fills the disc.
    view->mnuFullShape_Click();
    const QImage full = view->Canvas()->grab().toImage();
    for (int k = 0; k < 36; ++k) {
        const double t = k * 3.14159265358979 / 18;
        EXPECT_TRUE(Inked(full, Pixel(10 + 15 * std::cos(t), 20 + 15 * std::sin(t), 0))) << k;
    }
    EXPECT_FALSE(Inked(full, Pixel(10 + 27, 20 + 27, 0))) << "outside the rim";
}

TEST_F(Canvas, CursorCrossRepaintsOnlyTheOverlay) {
    scene.view.DrawingOpen = -1;
    QApplication::processEvents();
    const int scene0 = view->Surface().ScenePaints, overlay0 = view->Surface().OverlayPaints;
    view->DrawCrossLine(10, 20, 0);
    QApplication::processEvents();
    ASSERT_EQ(view->CrossOverlay().size(), 2u);
    EXPECT_GT(view->Surface().OverlayPaints, overlay0);
    EXPECT_EQ(view->Surface().ScenePaints, scene0);
    // The cross stands at the stage position.
    const QPoint at = Pixel(10, 20, 0);
    EXPECT_NEAR(view->CrossOverlay()[1].x1, at.x(), 0.5);
    const QImage img = view->Canvas()->grab().toImage();
    const QPoint arm = at + QPoint(static_cast<int>(view->Canvas()->width() / 80) - 1, 0);
    EXPECT_TRUE(Inked(img, arm));

    view->ReDrawDx7();
    QApplication::processEvents();
    EXPECT_GT(view->Surface().ScenePaints, scene0);
}

// A double click through the window system, as a mouse gives it. The
// element is picked once, and the editor opens only for an element picked.
TEST_F(Canvas, DoubleClickPicksOnceAndOpensTheEditor) {
    auto doubleClick = [this](QPoint at) {
        QTest::mouseDClick(view->windowHandle(), Qt::LeftButton, {},
                           view->Canvas()->mapTo(view, at));
    };
    doubleClick(Pixel(10, 20, 0)); // the empty middle: nothing picked
    EXPECT_TRUE(host.picked.empty());
    EXPECT_EQ(host.editorOpened, 0);
    doubleClick(Pixel(40, 20, 0)); // the rim
    EXPECT_EQ(host.picked, std::vector<int>{1});
    EXPECT_EQ(scene.store.EditElemIdx, 1);
    EXPECT_EQ(host.editorOpened, 1);
}

} // namespace

TEST(TextPlace, TextsOnTheCanvasEndInsideItAndOthersStayOutside) {
    struct Case {
        float x, y;
        float wantX, wantY;
    };
    // A text 30 x 12 pixels on a canvas of 400 x 300.
    const Case cases[] = {
        {100, 100, 100, 100}, // room enough
        {388, 100, 370, 100}, // would run past the right edge
        {400, 295, 370, 288}, // on the corner: back inside both ways
        {420, 100, 420, 100}, // anchored beyond the edge: not drawn into view
        {100, -5, 100, -5},
    };
    for (const Case& c : cases) {
        const QPointF at = view3d::TextPlace(c.x, c.y, 30, 12, 400, 300);
        EXPECT_EQ(at, QPointF(c.wantX, c.wantY)) << c.x << "," << c.y;
    }
}
