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
#include <filesystem>
#include <map>
#include <vector>

#include "CanvasReach.h"
#include "platform/profile/CheckedSettings.h"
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
    std::string SettingsFile() const override { return "Chosen.INI"; }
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
        if (std::getenv("TAV_VIEW_OPENGL")) {
            ASSERT_TRUE(CanvasReach::Surface(*view).IsOpenGL());
        }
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
    const int scene0 = CanvasReach::Surface(*view).ScenePaints,
              overlay0 = CanvasReach::Surface(*view).OverlayPaints;
    view->DrawCrossLine(10, 20, 0);
    QApplication::processEvents();
    ASSERT_EQ(view->CrossOverlay().size(), 2u);
    EXPECT_GT(CanvasReach::Surface(*view).OverlayPaints, overlay0);
    EXPECT_EQ(CanvasReach::Surface(*view).ScenePaints, scene0);
    // The cross stands at the stage position.
    const QPoint at = Pixel(10, 20, 0);
    EXPECT_NEAR(view->CrossOverlay()[1].x1, at.x(), 0.5);
    const QImage img = view->Canvas()->grab().toImage();
    const QPoint arm = at + QPoint(static_cast<int>(view->Canvas()->width() / 80) - 1, 0);
    EXPECT_TRUE(Inked(img, arm));

    view->ReDrawDx7();
    QApplication::processEvents();
    EXPECT_GT(CanvasReach::Surface(*view).ScenePaints, scene0);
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

// A settings file cut short before its colours, with three more damaged:
// each lost or damaged colour reads as the one the program ships with (a
// white background, the elements in colour), the damaged ones noted for the
// operator with the text found; a good colour is taken as it stands.
TEST(CanvasColours, LostOrDamagedColoursReadAsShipped) {
    struct CutHost : FakeHost {
        std::map<std::string, std::string> held{
            {"PTColor", "1E999"}, {"LIColor", "123"}, {"PLColor", "1.5"}, {"CIColor", "abc"}};
        std::string Profile(const std::string&, const std::string& key,
                            const std::string& def) override {
            const auto it = held.find(key);
            return it == held.end() ? def : it->second;
        }
    } host;
    platform::profile::ResetReplacedSettings();
    GraphScene scene;
    Dx7Canvas view(scene, host);
    const auto& c = scene.view.GraphColor;
    EXPECT_EQ(c[1], 255u);      // PTColor
    EXPECT_EQ(c[2], 123u);      // LIColor, as held
    EXPECT_EQ(c[3], 32768u);    // PLColor
    EXPECT_EQ(c[4], 16711935u); // CIColor
    EXPECT_EQ(c[10], 16744448u);
    EXPECT_EQ(c[21], 16777215u); // BACKColor: white
    EXPECT_EQ(c[25], 255u);
    EXPECT_EQ(view.ClearColor, 0xFFFFFFu);
    const auto noted = platform::profile::TakeReplacedSettings();
    ASSERT_EQ(noted.size(), 3u);
    const char* keys[] = {"PTColor", "PLColor", "CIColor"};
    const char* found[] = {"1E999", "1.5", "abc"};
    const char* used[] = {"255", "32768", "16711935"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::filesystem::path(noted[i].file).filename(), "Chosen.INI"); // the host's
        EXPECT_EQ(noted[i].section, "COLOR");
        EXPECT_EQ(noted[i].key, keys[i]);
        EXPECT_EQ(noted[i].found, found[i]);
        EXPECT_EQ(noted[i].used, used[i]);
    }
    platform::profile::ResetReplacedSettings();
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
