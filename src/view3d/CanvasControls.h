#pragma once
// The drawing surface of the 3-D view (the canvas control of Dx7Canvas).
// Two forms paint the same render lists: an OpenGL surface (Mesa on this
// machine) that draws the meshes' triangles and segments in depth into an
// offscreen framebuffer, lays the flat overlays over them with QPainter and
// shows the picture read back, and a raster widget that paints everything
// with QPainter where no OpenGL context can be made (the offscreen platform
// without an X display). Over either lies a transparent overlay for
// the cursor cross and the rubber band, so that the polling tick's cross
// repaints only itself.
#include <QWidget>

#include "view3d/GraphScene.h"

class QPainter;

namespace view3d {

class Dx7Canvas;

// True when the view is shown on a platform where OpenGL may draw it (a
// quick look at the platform's name; no driver is loaded).
bool OpenGLPlatform();
// True when this session can draw the view with OpenGL (asked once; loads
// the driver).
bool OpenGLAvailable();

// Where a text of w x h pixels anchored (top-left) at (x, y) is written on a
// canvas of W x H: a text whose anchor lies on the canvas is moved left and up
// just enough to end inside it; one anchored outside stays where it is.
QPointF TextPlace(float x, float y, float w, float h, float W, float H);

// Paints the flat part of a picture: the lines after the scene lines and
// every text.
void PaintOverlayLines(QPainter& p, const RenderList& r);
// Paints a whole picture with QPainter: background, triangles farthest
// first, all lines, texts.
void PaintPicture(QPainter& p, const RenderList& r, uint32_t clearRgb, const QSize& size);

class CanvasSurface {
public:
    virtual ~CanvasSurface() = default;
    virtual QWidget* Widget() = 0;
    // The picture changed: the scene is painted again at the next paint.
    virtual void PictureChanged() = 0;
    // The cross or the band changed: only the overlay is painted again.
    virtual void OverlayChanged() = 0;
    virtual bool IsOpenGL() const = 0;
    // How often the scene and the overlay were painted.
    int ScenePaints = 0;
    int OverlayPaints = 0;
};

// Makes the surface of `owner`: OpenGL on a platform that may have it (the
// raster painting stands in until the driver is loaded, and where no
// context can be made), else raster.
CanvasSurface* MakeCanvasSurface(Dx7Canvas& owner, bool openGL);

} // namespace view3d
