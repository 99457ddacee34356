// The live camera beside the open 3-D view: the image window shows the
// camera's frames at their rate, and the 3-D view, drawn with OpenGL where it
// can be, leaves the frame a raster window, so that a camera frame repaints
// the image window alone instead of composing the whole frame through
// OpenGL. Under Xvfb (the CTest entry that sets TAV_VIEW_OPENGL) the view must
// be drawn with OpenGL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWindow>
#include <cstdlib>

#include "ProgramFixture.h"
#include "image/frmIMAGE.h"
#include "view3d/CanvasControls.h"

namespace {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct LiveCamera : ProgramFixture {};

} // namespace

TEST_F(LiveCamera, ImageShowsEveryFrameWhileTheThreeDViewIsOpen) {
    shell::MDIFormType* frame = application->MainWindow();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    view3d::Dx7Canvas& view = application->View3D().Window();
    ASSERT_TRUE(view.isVisible());
    if (std::getenv("TAV_VIEW_OPENGL")) {
        ASSERT_TRUE(view.Surface().IsOpenGL());
    }
    image::frmIMAGE* image = application->ImageWindow();
    ASSERT_TRUE(image && image->isVisible());
    ASSERT_EQ(image->GrabCard, 1);
    QApplication::processEvents();

    // The simulated camera keeps its last frame: its render, slow in a
    // sanitised build, is not what this counts.
    platform::sim::SimCamera& camera = application->Image().Camera();
    camera.frozen = true;
    PaintCount count;
    image->installEventFilter(&count);
    QTest::qWait(2000);
    image->removeEventFilter(&count);
    // 50 frames at 25 a second. A sanitised build on a loaded machine shows
    // fewer (a paint there can take two periods); a window that stopped
    // following the camera shows none, one repainted beyond the camera's
    // rate more.
    const int rate = static_cast<int>(2.0 / camera.videoPeriod);
    EXPECT_GE(count.paints, rate / 5) << "of " << rate;
    EXPECT_LE(count.paints, rate + 5) << "of " << rate;
    EXPECT_EQ(frame->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The 3-D view still shows its picture.
    EXPECT_GT(view.Surface().ScenePaints, 0);
}
