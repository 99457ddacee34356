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

#include "AppReach.h"
#include "CanvasReach.h"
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
    view3d::Dx7Canvas& view = AppReach::View3D(*application).Window();
    ASSERT_TRUE(view.isVisible());
    if (std::getenv("TAV_VIEW_OPENGL")) {
        ASSERT_TRUE(CanvasReach::Surface(view).IsOpenGL());
    }
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_TRUE(image && image->isVisible());
    ASSERT_EQ(image->CaptureSource(), 1);
    QApplication::processEvents();

    // The simulated camera keeps its last frame: its render, slow in a
    // sanitised build, is not what this counts.
    platform::sim::SimCamera& camera = AppReach::Image(*application).Camera();
    camera.frozen = true;
    PaintCount count;
    image->installEventFilter(&count);
    // The window follows the camera: fifty paints come, however slowly a
    // loaded machine runs. It paints no faster than the camera gives frames
    // (a frame each video period of the machine's clock), give or take a few
    // paints of the window's own.
    const double t0 = Machine().GetClock().Now();
    const bool followed = QTest::qWaitFor([&] { return count.paints >= 50; }, 120000);
    const double periods = (Machine().GetClock().Now() - t0) / camera.videoPeriod;
    image->removeEventFilter(&count);
    EXPECT_TRUE(followed) << count.paints << " paints";
    EXPECT_LE(count.paints, periods + 5) << "in " << periods << " video periods";
    EXPECT_EQ(frame->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The 3-D view still shows its picture.
    EXPECT_GT(CanvasReach::Surface(view).ScenePaints, 0);
}
