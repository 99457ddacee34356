#include "drawfiles/view/glDxfDisplay.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "view3d/CanvasControls.h"

namespace drawfiles {

namespace {
// Window point (y from the bottom edge) to the painter's pixel position. The
// window spans 0..w and 0..h; a thin line is drawn into the pixel to the
// right of and below its position, so a point on the right or bottom edge
// itself, where a zoom-all lays the drawing's outline, would fall one pixel
// outside the picture: the outer edge belongs to the last column and row.
QPointF PixelOf(const DxfWindowPoint& p, double w, double h) {
    double x = p.x, y = h - p.y;
    if (x > w - 1 && x <= w) x = w - 1;
    if (y > h - 1 && y <= h) y = h - 1;
    return {x, y};
}
} // namespace

void PaintDxfScene(QPainter& p, const DxfScene& scene, int w, int hp) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, w, hp), Qt::white);
    for (const DxfSceneLine& l : scene.SceneLines()) {
        const DxfWindowPoint a = scene.ToWindow(l.A.x, l.A.y, l.A.z);
        const DxfWindowPoint b = scene.ToWindow(l.B.x, l.B.y, l.B.z);
        QPen pen(QColor::fromRgbF(l.R, l.G, l.B_, l.Alpha));
        pen.setWidth(0);
        if (l.Stippled) pen.setDashPattern({4, 4});
        p.setPen(pen);
        p.drawLine(PixelOf(a, w, hp), PixelOf(b, w, hp));
    }
}

DxfGlLayer::DxfGlLayer(const DxfScene& scene, QWidget* parent)
    : QOpenGLWidget(parent), scene_(scene) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DxfGlLayer::paintGL() {
    QPainter p(this);
    PaintDxfScene(p, scene_, width(), height());
}

DxfGlSurface::DxfGlSurface(DxfScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName("picGLctl");
    setMouseTracking(true); // the hover pick runs on every move
    setMinimumSize(64, 48);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (view3d::OpenGLAvailable()) gl_ = new DxfGlLayer(scene_, this);
}

void DxfGlSurface::update() {
    // A band over an entity offers it to the image tool's double-click: the
    // command's points are no longer taken one by one from the drawing.
    if (scene_.FixedPointCount && scene_.BandShown()) {
        scene_.FixedPointCount = false;
        if (onFixedCountCleared) onFixedCountCleared();
    }
    if (gl_)
        gl_->update();
    else
        QWidget::update();
}

void DxfGlSurface::paintEvent(QPaintEvent*) {
    if (gl_) return;
    QPainter p(this);
    PaintDxfScene(p, scene_, width(), height());
}

void DxfGlSurface::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (gl_) gl_->setGeometry(rect());
    // The projection follows the new size about the same centre and view
    // size: a pixel stays as wide as it is high, so circles stay round.
    scene_.SetWindowSize(width(), height());
    scene_.SetDxfProjection();
}

void DxfGlSurface::Follow(bool repaint) {
    if (scene_.AutoToolKind == 1) {
        const Qt::CursorShape shape = scene_.MousePointer == 2   ? Qt::CrossCursor
                                      : scene_.MousePointer == 5 ? Qt::SizeAllCursor
                                                                 : Qt::ArrowCursor;
        if (cursor().shape() != shape) setCursor(shape);
    }
    if (repaint) update();
}

void DxfGlSurface::mousePressEvent(QMouseEvent* e) {
    if (beforeMouse) beforeMouse();
    scene_.SetWindowSize(width(), height());
    Follow(scene_.MouseDown(e->buttons() == Qt::LeftButton, e->position().x(), e->position().y()));
}

void DxfGlSurface::mouseMoveEvent(QMouseEvent* e) {
    if (beforeMouse) beforeMouse();
    Follow(scene_.MouseMove(e->buttons() == Qt::LeftButton, e->position().x(), e->position().y()));
}

void DxfGlSurface::mouseReleaseEvent(QMouseEvent* e) {
    if (beforeMouse) beforeMouse();
    Follow(scene_.MouseUp(e->button() == Qt::LeftButton, e->position().x(), e->position().y()));
}

void DxfGlSurface::mouseDoubleClickEvent(QMouseEvent* e) {
    // The press of a double-click is a press as well (a pick in Pick mode).
    mousePressEvent(e);
    if (onDoubleClick) onDoubleClick();
}

glDxfDisplay::glDxfDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("glDxfDisplay");
    setWindowTitle("DXF View");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName("Toolbar1");
    struct Key {
        const char *key, *tip;
    };
    const Key keys[] = {{"ZoomAll", "Zoom All"},
                        {nullptr, nullptr},
                        {"Pick", "Pick"},
                        {"Move", "Move"},
                        {"ZoomIn", "Zoom In"},
                        {"ZoomOut", "Zoom Out"},
                        {"WinZoom", "Mouse Select"},
                        {nullptr, nullptr},
                        {"DispAxis", "Display Axis"},
                        {nullptr, nullptr},
                        {"Exit", "Stop"}};
    for (const Key& k : keys) {
        if (!k.key) {
            Toolbar1->addSeparator();
            continue;
        }
        QAction* a = Toolbar1->addAction(k.tip);
        a->setObjectName(k.key);
        a->setToolTip(k.tip);
        const std::string key = k.key;
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    layout->addWidget(Toolbar1);
    picGLctl = new DxfGlSurface(scene_, this);
    picGLctl->beforeMouse = [this] {
        if (onBeforeMouse) onBeforeMouse();
    };
    picGLctl->onFixedCountCleared = [this] {
        if (onFixedCountCleared) onFixedCountCleared();
    };
    picGLctl->onDoubleClick = [this] {
        if (onDoubleClick) onDoubleClick();
    };
    layout->addWidget(picGLctl, 1);
    resize(660, 520);
    scene_.SetWindowSize(picGLctl->width(), picGLctl->height());
}

QAction* glDxfDisplay::Button(const std::string& key) const {
    return Toolbar1->findChild<QAction*>(QString::fromStdString(key));
}

void glDxfDisplay::ShowDrawing(std::vector<DxfEntityRecord> entities) {
    // Fitted to the surface's size in the window as it now stands.
    if (layout()) layout()->activate();
    scene_.SetWindowSize(picGLctl->width(), picGLctl->height());
    scene_.SetDrawing(std::move(entities));
    ReDrawOpenGL();
}

void glDxfDisplay::ReDrawOpenGL() {
    picGLctl->update();
}

void glDxfDisplay::Toolbar1_ButtonClick(const std::string& key) {
    if (key == "ZoomAll") {
        if (scene_.Mode == "Simulate") {
            scene_.SetWindowSize(picGLctl->width(), picGLctl->height());
            scene_.FitDxfView();
            ReDrawOpenGL();
        } else if (scene_.Mode == "SimLearn" && onLensChoice) {
            onLensChoice();
        }
    } else if (key == "DispAxis") {
        scene_.ShowAxes = !scene_.ShowAxes;
        if (QAction* a = Button("DispAxis"))
            a->setToolTip(scene_.ShowAxes ? "No Display Axis" : "Display Axis");
        ReDrawOpenGL();
    } else if (key == "Exit") {
        if (onExit) onExit();
    } else {
        scene_.SetMouseMode(key);
    }
}

void glDxfDisplay::closeEvent(QCloseEvent* e) {
    // Never refused; whoever closes it, the program stops simulating.
    e->accept();
    if (!closed_) {
        closed_ = true;
        if (onClosed) onClosed();
    }
}

} // namespace drawfiles
