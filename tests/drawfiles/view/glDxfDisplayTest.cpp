#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <cstdlib>

#include "DxfSceneReach.h"
#include "drawfiles/view/glDxfDisplay.h"

using namespace drawfiles;

namespace {

DxfEntityRecord Line(float x1, float y1, float x2, float y2) {
    DxfEntityRecord e;
    e.Type = "LI";
    e.V_(1) = x1, e.V_(2) = y1;
    const float dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    e.V_(4) = dx / len, e.V_(5) = dy / len, e.V_(7) = len;
    return e;
}

struct ShownView : ::testing::Test {
    glDxfDisplay view;
    void SetUp() override {
        view.resize(660, 520);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // A line across the lower half, fitted: it spans the window's width.
        view.ShowDrawing({Line(0, 0, 100, 0), Line(0, 0, 0, 10)});
        QApplication::processEvents();
    }
    QPoint At(double x, double y) {
        const DxfWindowPoint w = view.Scene().ToWindow(x, y, 0);
        return {int(std::lround(w.x)), int(std::lround(view.picGLctl->height() - w.y))};
    }
};

} // namespace

// The surface draws the scene: the drawing in black, the cross hair blue.
TEST_F(ShownView, DrawsTheDrawingAndTheCrossHair) {
    // Under an X server (the CTest entry that sets TAV_VIEW_OPENGL) through OpenGL.
    if (std::getenv("TAV_VIEW_OPENGL")) {
        ASSERT_NE(view.picGLctl->findChild<QOpenGLWidget*>(), nullptr);
    }
    // The picture as last drawn: the OpenGL layer's frame, else the surface.
    auto* layer = view.picGLctl->findChild<QOpenGLWidget*>();
    const QImage frame = layer ? layer->grabFramebuffer() : view.picGLctl->grab().toImage();
    ASSERT_FALSE(frame.isNull());
    const QPoint centre(view.picGLctl->width() / 2, view.picGLctl->height() / 2);
    const QColor mid = frame.pixelColor(centre.x() + 20, centre.y());
    EXPECT_EQ(mid, QColor(0, 0, 255)) << mid.name().toStdString();
    const QPoint onLine = At(75, 0);
    bool black = false;
    for (int dy = -1; dy <= 1; ++dy)
        black = black || frame.pixelColor(onLine.x(), onLine.y() + dy) == QColor(0, 0, 0);
    EXPECT_TRUE(black);
    EXPECT_EQ(frame.pixelColor(onLine.x(), onLine.y() - 30), QColor(255, 255, 255));
}

// The toolbar's buttons set the mouse mode and switch the axes; a press in
// Pick mode selects the entity under the mouse.
TEST_F(ShownView, ToolbarAndMouse) {
    EXPECT_TRUE(view.Scene().PickMode);
    QTest::mouseClick(view.Toolbar1->widgetForAction(view.Button("DispAxis")), Qt::LeftButton);
    EXPECT_TRUE(view.Scene().ShowAxes);
    EXPECT_EQ(view.Button("DispAxis")->toolTip(), "No Display Axis");
    QTest::mouseClick(view.Toolbar1->widgetForAction(view.Button("ZoomIn")), Qt::LeftButton);
    EXPECT_TRUE(view.Scene().ZoomInMode);
    EXPECT_FALSE(view.Scene().PickMode);
    QTest::mouseClick(view.Toolbar1->widgetForAction(view.Button("Pick")), Qt::LeftButton);
    const QPoint p = At(60, 0);
    QTest::mouseMove(view.picGLctl, p);
    EXPECT_EQ(view.Scene().PickedEnt, 1);
    QTest::mouseClick(view.picGLctl, Qt::LeftButton, {}, p);
    EXPECT_EQ(view.Scene().SelectedEnt, 1);
    bool exited = false;
    view.onExit = [&] { exited = true; };
    QTest::mouseClick(view.Toolbar1->widgetForAction(view.Button("Exit")), Qt::LeftButton);
    EXPECT_TRUE(exited);
}

// The band round the entity under the mouse hands it to the image tool's
// double-click: drawing it opens the command's point count, once; the plain
// pick of the tool-less view leaves the count as it is.
TEST_F(ShownView, BandOverTheEntityOpensThePointCount) {
    int cleared = 0;
    view.onFixedCountCleared = [&] { ++cleared; };
    const QPoint p = At(60, 0), away = At(60, 5);
    // Under an X server the pointer's own motion from an earlier move can
    // arrive late and take the hover away again: the hand moves off and on
    // until the view shows the entity under it, as a person would.
    auto hoverOnTheEntity = [&] {
        for (int tries = 0; tries < 10; ++tries) {
            QTest::mouseMove(view.picGLctl, away);
            QTest::mouseMove(view.picGLctl, p);
            if (QTest::qWaitFor([&] { return view.Scene().PickedEnt == 1; }, 2000)) return true;
        }
        return false;
    };
    for (const int kind : {0, 17}) {
        SCOPED_TRACE(kind);
        view.Scene().AutoToolKind = kind;
        view.Scene().FixedPointCount = true;
        ASSERT_TRUE(hoverOnTheEntity());
        EXPECT_EQ(view.Scene().FixedPointCount, kind == 0);
        EXPECT_EQ(cleared, kind == 0 ? 0 : 1);
    }
    QTest::mouseMove(view.picGLctl, away);
    EXPECT_EQ(cleared, 1);
}

// A zoom-all lays the drawing's outline on the window's edges; every side of
// it is drawn, the right and bottom ones in the last column and row.
TEST(PaintedScene, FittedOutlineShowsOnEveryEdge) {
    struct Case {
        int w, h;
        float dw, dh, viewSize;
        bool fillsWidth;
        int sidePixels; // length of the sides along the filled edges
    } cases[] = {
        // 100 x 50 in 300 x 600: half-size 50, 3 px a unit, the width fills.
        {300, 600, 100, 50, 50, true, 150},
        // 40 x 100 in the same window: half-size 25, 6 px a unit, the height fills.
        {300, 600, 40, 100, 25, false, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dw);
        DxfScene scene;
        scene.SetWindowSize(c.w, c.h);
        scene.SetDrawing({Line(0, 0, c.dw, 0), Line(c.dw, 0, c.dw, c.dh), Line(c.dw, c.dh, 0, c.dh),
                          Line(0, c.dh, 0, 0)});
        EXPECT_FLOAT_EQ(DxfSceneReach::ViewSize(scene), c.viewSize);
        QImage frame(c.w, c.h, QImage::Format_RGB32);
        QPainter p(&frame);
        PaintDxfScene(p, scene, c.w, c.h);
        p.end();
        // Black pixels along the first and last column (or row).
        auto blackAlong = [&](bool column, int at) {
            int n = 0;
            for (int i = 0; i < (column ? c.h : c.w); ++i)
                n += frame.pixelColor(column ? at : i, column ? i : at) == QColor(Qt::black);
            return n;
        };
        const int last = c.fillsWidth ? c.w - 1 : c.h - 1;
        EXPECT_GE(blackAlong(c.fillsWidth, 0), c.sidePixels - 2);
        EXPECT_GE(blackAlong(c.fillsWidth, last), c.sidePixels - 2);
        // Beside the edges, inside the picture, only the two sides across.
        EXPECT_EQ(blackAlong(c.fillsWidth, 2), 2);
        EXPECT_EQ(blackAlong(c.fillsWidth, last - 2), 2);
    }
}
