#pragma once
// The DXF view window: a toolbar of mouse modes and an OpenGL surface that
// shows a DXF drawing in place of the camera picture. Everything it shows
// and every mouse step lives in the widget-free scene; the window only
// draws the scene's lines and passes the events on. What it does to the
// rest of the program (closing, teaching, measuring on the drawing) goes
// through the callbacks, set by the application.
#include <QImage>
#include <QOpenGLWidget>
#include <QPainter>
#include <QToolBar>
#include <QWidget>
#include <functional>
#include <string>

#include "drawfiles/DxfScene.h"

namespace drawfiles {

// The scene's lines, projected by the scene, on a white ground of w x h pixels.
void PaintDxfScene(QPainter& p, const DxfScene& scene, int w, int h);

// The OpenGL layer over the surface: draws the scene, takes no mouse.
class DxfGlLayer : public QOpenGLWidget {
    Q_OBJECT
public:
    DxfGlLayer(const DxfScene& scene, QWidget* parent);

protected:
    void paintGL() override;

private:
    const DxfScene& scene_;
};

// The drawing surface: takes the mouse and the size; draws through its
// OpenGL layer where the platform has OpenGL, else by itself.
class DxfGlSurface : public QWidget {
    Q_OBJECT
public:
    explicit DxfGlSurface(DxfScene& scene, QWidget* parent = nullptr);
    std::function<void()> onDoubleClick;
    // Before each mouse event: the scene takes the program's current tool
    // kind and point-count switch.
    std::function<void()> beforeMouse;
    // The band round the entity under the mouse was drawn with the fixed
    // point count on: the count is open from now on.
    std::function<void()> onFixedCountCleared;

    void update();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Follow(bool repaint);
    DxfScene& scene_;
    DxfGlLayer* gl_ = nullptr;
};

class glDxfDisplay : public QWidget {
    Q_OBJECT
public:
    explicit glDxfDisplay(QWidget* parent = nullptr);

    DxfScene& Scene() { return scene_; }
    DxfGlSurface* picGLctl = nullptr;
    QToolBar* Toolbar1 = nullptr;

    // Shows `entities` (read by the caller in the current mode) fitted to the
    // window.
    void ShowDrawing(std::vector<DxfEntityRecord> entities);
    // Repaint.
    void ReDrawOpenGL();
    // The toolbar's action of `key` ("ZoomAll", "Pick", ..., "Exit").
    QAction* Button(const std::string& key) const;
    void Toolbar1_ButtonClick(const std::string& key);

    // "Exit" on the toolbar.
    std::function<void()> onExit;
    // "ZoomAll" while teaching: the lens choice.
    std::function<void()> onLensChoice;
    // A double-click on the surface.
    std::function<void()> onDoubleClick;
    // Any close of the window (after it has let go of the drawing).
    std::function<void()> onClosed;
    // Before each mouse event on the drawing.
    std::function<void()> onBeforeMouse;
    // A repaint drew the band round the entity under the mouse and cleared
    // the scene's fixed point count.
    std::function<void()> onFixedCountCleared;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    DxfScene scene_;
    bool closed_ = false;
};

} // namespace drawfiles
