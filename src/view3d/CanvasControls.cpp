#include "view3d/CanvasControls.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "view3d/Dx7Canvas.h"

namespace view3d {

namespace {

QColor Rgb(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void PaintLine(QPainter& p, const CanvasLine& l) {
    QPen pen(Rgb(l.rgb));
    pen.setWidth(l.width);
    if (l.style == kDashed) pen.setStyle(Qt::DashLine);
    if (l.style == kDashDot) pen.setStyle(Qt::DashDotLine);
    p.setPen(pen);
    p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}

// Lines [from, to) of a list: the pen is set again only where colour, width
// or style change (a mesh's segments share one).
void PaintLines(QPainter& p, const std::vector<CanvasLine>& lines, size_t from, size_t to) {
    const CanvasLine* last = nullptr;
    for (size_t i = from; i < to; ++i) {
        const CanvasLine& l = lines[i];
        if (last && l.rgb == last->rgb && l.width == last->width && l.style == last->style)
            p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
        else
            PaintLine(p, l);
        last = &l;
    }
}

int Button(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

// The mouse of either surface goes to the window's handlers. The second
// press of a double click is the double click's: the element was picked by
// the first press, and is not handed to an armed command twice.
void Press(Dx7Canvas& o, QMouseEvent* e) {
    if (e->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) return;
    o.CanvasMouseDown(Button(e->button()), e->position().x(), e->position().y());
}
void Move(Dx7Canvas& o, QMouseEvent* e) {
    int buttons = 0;
    if (e->buttons() & Qt::LeftButton) buttons |= 1;
    if (e->buttons() & Qt::RightButton) buttons |= 2;
    o.CanvasMouseMove(buttons, e->position().x(), e->position().y());
}
void Release(Dx7Canvas& o, QMouseEvent* e) {
    o.CanvasMouseUp(Button(e->button()), e->position().x(), e->position().y());
}
void DoubleClick(Dx7Canvas& o, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) o.CanvasDblClick();
}

// The cursor cross and the rubber band, over the picture.
class Overlay : public QWidget {
public:
    Overlay(QWidget* canvas, Dx7Canvas& owner, CanvasSurface& surface)
        : QWidget(canvas), o_(owner), s_(surface) {
        setObjectName("CursorSurface");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        ++s_.OverlayPaints;
        QPainter p(this);
        for (const CanvasLine& l : o_.CrossOverlay())
            PaintLine(p, l);
        if (o_.BandShown())
            for (int i = 0; i < 4; ++i)
                PaintLine(p, o_.Band()[i]);
    }

private:
    Dx7Canvas& o_;
    CanvasSurface& s_;
};

// What both canvases share: the widget "Dx7IMCtrl1" with the overlay on
// top, the picture kept in `image_` until it changes (`dirty_`), and the
// mouse handed to the view.
class SceneWidget : public QWidget, public CanvasSurface {
public:
    explicit SceneWidget(Dx7Canvas& owner) : QWidget(&owner), o_(owner) {
        setObjectName("Dx7IMCtrl1");
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        overlay_ = new Overlay(this, owner, *this);
    }
    QWidget* Widget() override { return this; }
    void PictureChanged() override {
        dirty_ = true;
        update();
    }
    void OverlayChanged() override { overlay_->update(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        overlay_->setGeometry(rect());
        dirty_ = true;
    }
    void mousePressEvent(QMouseEvent* e) override { Press(o_, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { DoubleClick(o_, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Move(o_, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Release(o_, e); }

    Dx7Canvas& o_;
    Overlay* overlay_ = nullptr;
    QImage image_;
    bool dirty_ = true;
};

// --- raster ------------------------------------------------------------------

class RasterCanvas : public SceneWidget {
public:
    explicit RasterCanvas(Dx7Canvas& owner) : SceneWidget(owner) {}
    bool IsOpenGL() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (dirty_ || image_.size() != size()) {
            // The picture is painted once per redraw and kept.
            image_ = QImage(size(), QImage::Format_RGB32);
            QPainter ip(&image_);
            PaintPicture(ip, o_.Picture(), o_.ClearColor, size());
            dirty_ = false;
            ++ScenePaints;
        }
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }
};

// --- OpenGL ----------------------------------------------------------------------

const char* const kVertexShader = R"(
attribute vec3 position;
attribute vec3 colour;
uniform vec2 canvas;
varying vec3 shade;
void main() {
    shade = colour;
    gl_Position = vec4(position.x / canvas.x * 2.0 - 1.0, 1.0 - position.y / canvas.y * 2.0,
                       position.z, 1.0);
}
)";
const char* const kFragmentShader = R"(
varying vec3 shade;
void main() {
    gl_FragColor = vec4(shade, 1.0);
}
)";

// The one context of the run: made by the probe, kept while the program
// runs so that the driver is loaded once, shared by every view window.
QOpenGLContext*& SharedContext() {
    static QOpenGLContext* context = nullptr;
    return context;
}

// Draws the scene with OpenGL into an offscreen framebuffer and shows the
// read-back picture as a plain widget. The window around it thus stays a
// raster window: a live camera repainting its own widget does not make the
// whole frame compose through OpenGL on every video frame, which costs a
// core where OpenGL runs in software. The picture is drawn again only when
// it changed or the canvas was resized.
class GlCanvas : public SceneWidget, protected QOpenGLFunctions {
public:
    explicit GlCanvas(Dx7Canvas& owner) : SceneWidget(owner) {}
    ~GlCanvas() override {
        if (!surface_ || !SharedContext()->makeCurrent(surface_.get())) return;
        fbo_.reset();
        buffer_.destroy();
        program_.reset();
        SharedContext()->doneCurrent();
    }
    bool IsOpenGL() const override { return OpenGLAvailable(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal dpr = devicePixelRatioF();
        const QSize pixels = size() * dpr;
        if (dirty_ || image_.size() != pixels) {
            if (!asked_) {
                // Loading the OpenGL driver takes long where it runs in
                // software: the first picture, painted while the program's
                // first window comes up, is painted as on the raster surface;
                // the driver is loaded once that window is on the screen.
                asked_ = true;
                QTimer::singleShot(0, this, [this] {
                    OpenGLAvailable();
                    PictureChanged();
                });
                PaintRaster();
            } else if (!RenderPicture(pixels, dpr)) {
                // Without a working context the picture is painted as on the
                // raster surface.
                PaintRaster();
            }
            ++ScenePaints;
            dirty_ = false;
        }
        QPainter p(this);
        p.drawImage(rect(), image_);
    }

private:
    void PaintRaster() {
        image_ = QImage(size(), QImage::Format_RGB32);
        QPainter ip(&image_);
        PaintPicture(ip, o_.Picture(), o_.ClearColor, size());
    }
    // Makes the context current on this canvas's offscreen surface, the
    // shaders and the framebuffer of `pixels` on first use.
    bool MakeCurrent(const QSize& pixels) {
        QOpenGLContext* context = SharedContext();
        if (!context || !context->isValid()) return false;
        if (!surface_) {
            surface_ = std::make_unique<QOffscreenSurface>();
            surface_->setFormat(context->format());
            surface_->create();
        }
        if (!surface_->isValid() || !context->makeCurrent(surface_.get())) return false;
        if (!program_) {
            initializeOpenGLFunctions();
            program_ = std::make_unique<QOpenGLShaderProgram>();
            program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
            program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
            program_->bindAttributeLocation("position", 0);
            program_->bindAttributeLocation("colour", 1);
            ready_ = program_->link();
            buffer_.create();
        }
        if (!fbo_ || fbo_->size() != pixels) {
            fbo_.reset();
            fbo_ = std::make_unique<QOpenGLFramebufferObject>(
                pixels, QOpenGLFramebufferObject::CombinedDepthStencil);
        }
        return fbo_->isValid();
    }

    bool RenderPicture(const QSize& pixels, qreal dpr) {
        if (!MakeCurrent(pixels)) return false;
        fbo_->bind();
        // The painter of the last picture may have left its state behind.
        glViewport(0, 0, pixels.width(), pixels.height());
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const RenderList& r = o_.Picture();
        const QColor bg = Rgb(o_.ClearColor);
        glClearColor(bg.redF(), bg.greenF(), bg.blueF(), 1);
        glClearDepthf(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (ready_) DrawScene(r);
        {
            // The flat overlays and texts over the scene.
            QOpenGLPaintDevice device(pixels);
            device.setDevicePixelRatio(dpr);
            QPainter p(&device);
            PaintOverlayLines(p, r);
        }
        image_ = fbo_->toImage();
        image_.setDevicePixelRatio(dpr);
        fbo_->release();
        SharedContext()->doneCurrent();
        return true;
    }

    // Position (pixels, depth -1..1) and colour of one vertex.
    struct Vertex {
        float x, y, z, r, g, b;
    };
    void DrawScene(const RenderList& r) {
        const ViewState& v = o_.Scene().view;
        const double nearZ = v.ViewNearZ, range = std::max(1e-6, double(v.ViewFarZ) - nearZ);
        // Depth between the near and far planes; nothing is clipped away.
        auto depth = [&](float z) {
            return static_cast<float>(std::clamp((z - nearZ) / range * 2 - 1, -1.0, 1.0));
        };
        auto colour = [](uint32_t c, Vertex& out) {
            out.r = (c & 0xFF) / 255.0f;
            out.g = ((c >> 8) & 0xFF) / 255.0f;
            out.b = ((c >> 16) & 0xFF) / 255.0f;
        };
        tris_.clear();
        tris_.reserve(r.tris.size() * 3);
        for (const CanvasTri& t : r.tris)
            for (int k = 0; k < 3; ++k) {
                Vertex vx{t.x[k], t.y[k], depth(t.z[k]), 0, 0, 0};
                colour(t.rgb, vx);
                tris_.push_back(vx);
            }
        lines_.clear();
        lines_.reserve(r.sceneLines * 2);
        for (size_t i = 0; i < r.sceneLines && i < r.lines.size(); ++i) {
            const CanvasLine& l = r.lines[i];
            Vertex a{l.x1, l.y1, depth(l.z1), 0, 0, 0}, b{l.x2, l.y2, depth(l.z2), 0, 0, 0};
            colour(l.rgb, a);
            colour(l.rgb, b);
            lines_.push_back(a);
            lines_.push_back(b);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        program_->bind();
        program_->setUniformValue("canvas", QVector2D(std::max(width(), 1), std::max(height(), 1)));
        buffer_.bind();
        // A list larger than the staging capacity goes in several calls.
        auto draw = [&](const std::vector<Vertex>& list, GLenum mode, int per) {
            const int chunk = kStagingVertices / per * per;
            for (size_t first = 0; first < list.size(); first += chunk) {
                const int count = static_cast<int>(std::min<size_t>(chunk, list.size() - first));
                buffer_.allocate(list.data() + first, count * static_cast<int>(sizeof(Vertex)));
                program_->enableAttributeArray(0);
                program_->enableAttributeArray(1);
                program_->setAttributeBuffer(0, GL_FLOAT, 0, 3, sizeof(Vertex));
                program_->setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 3, sizeof(Vertex));
                glDrawArrays(mode, 0, count);
            }
        };
        draw(tris_, GL_TRIANGLES, 3);
        draw(lines_, GL_LINES, 2);
        program_->disableAttributeArray(0);
        program_->disableAttributeArray(1);
        buffer_.release();
        program_->release();
        glDisable(GL_DEPTH_TEST);
    }

    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    QOpenGLBuffer buffer_{QOpenGLBuffer::VertexBuffer};
    // The vertex lists, kept between pictures so that a redraw reuses their room.
    std::vector<Vertex> tris_, lines_;
    bool ready_ = false;
    bool asked_ = false; // the first picture was painted: the driver may load
};

} // namespace

bool OpenGLPlatform() {
    // These platforms draw widgets into plain memory: they may make a
    // context (through an X display) but are not where the view is shown.
    const QString platform = QGuiApplication::platformName();
    for (const char* raster : {"offscreen", "minimal", "vnc", "linuxfb"})
        if (platform == QLatin1String(raster)) return false;
    return true;
}

bool OpenGLAvailable() {
    static const bool available = [] {
        if (!OpenGLPlatform()) return false;
        // The context stays for the run: the driver it loads is then loaded
        // once, not again with every view window.
        QOpenGLContext*& context = SharedContext();
        context = new QOpenGLContext;
        return context->create();
    }();
    return available;
}

QPointF TextPlace(float x, float y, float w, float h, float W, float H) {
    if (!(x >= 0 && x <= W && y >= 0 && y <= H)) return {x, y};
    return {std::max(0.0f, std::min(x, W - w)), std::max(0.0f, std::min(y, H - h))};
}

void PaintOverlayLines(QPainter& p, const RenderList& r) {
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintLines(p, r.lines, std::min(r.sceneLines, r.lines.size()), r.lines.size());
    const QFontMetrics fm = p.fontMetrics();
    const float W = p.device() ? p.device()->width() : 0, H = p.device() ? p.device()->height() : 0;
    for (const CanvasText& t : r.texts) {
        const QString text = QString::fromStdString(t.text);
        const QPointF at = TextPlace(t.x, t.y, fm.horizontalAdvance(text), fm.height(), W, H);
        p.setPen(Rgb(t.rgb));
        p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    }
}

void PaintPicture(QPainter& p, const RenderList& r, uint32_t clearRgb, const QSize& size) {
    p.fillRect(QRect(QPoint(0, 0), size), Rgb(clearRgb));
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const CanvasTri& t : r.tris) {
        QPainterPath path;
        path.moveTo(t.x[0], t.y[0]);
        path.lineTo(t.x[1], t.y[1]);
        path.lineTo(t.x[2], t.y[2]);
        path.closeSubpath();
        p.fillPath(path, Rgb(t.rgb));
    }
    PaintLines(p, r.lines, 0, std::min(r.sceneLines, r.lines.size()));
    PaintOverlayLines(p, r);
}

CanvasSurface* MakeCanvasSurface(Dx7Canvas& owner, bool openGL) {
    if (openGL) return new GlCanvas(owner);
    return new RasterCanvas(owner);
}

} // namespace view3d
