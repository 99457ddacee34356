/*
 * Turns drawing calls in user units into QPainter calls on an image or on a page. Scale stores the
 * two corners, Device maps positions through them, and the drawing methods hand their work to
 * Paint, which picks the target. An image gets a short-lived painter and a Changed call for each
 * step; a page uses the painter its owner keeps open. Pen, colour and font size come from the
 * public state fields at the moment of each call.
 */
#include "preview/devcurve/PainterSurface.h"

#include <QPolygonF>
#include <cmath>

#include "platform/basic/Pi.h"
#include "platform/forms/CatalogueFont.h"

namespace preview {

namespace {
QColor Q(DevColor c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}
} // namespace

// The image is borrowed and must outlive the surface; its size is read only once, here.
PainterSurface::PainterSurface(SurfaceKind kind, QImage* image)
    : kind_(kind), image_(image), width_(image->width()), height_(image->height()) {}

PainterSurface::PainterSurface(SurfaceKind kind, QPainter* painter, int width, int height)
    : kind_(kind), painter_(painter), width_(width), height_(height) {}

void PainterSurface::Paint(const std::function<void(QPainter&)>& draw) {
    if (painter_) {
        // Saving and restoring keeps one step's pen, brush and font from leaking into the next,
        // since the page painter is shared.
        painter_->save();
        draw(*painter_);
        painter_->restore();
        return;
    }
    {
        // The inner block ends this painter before Changed runs, so the listener reads a finished
        // image. Without antialiasing, lines and dots keep their exact colours, which the window's
        // read-out compares against.
        QPainter p(image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p);
    }
    if (Changed) Changed();
}

// Linear on each axis, and a top above the bottom flips y. With corners (-500, 707.5) and (500,
// -707.5) on 338 x 473 pixels, (-420, 590) lands at about (27.0, 39.3). Opposite corners must
// differ on both axes, or this divides by zero.
QPointF PainterSurface::Device(double x, double y) const {
    return {(x - left_) / (right_ - left_) * width_, (y - top_) / (bottom_ - top_) * height_};
}

QPen PainterSurface::Pen(DevColor color) const {
    // Line widths are pixels of the screen picture; on a page of another
    // resolution they keep their look at 96 pixels per inch.
    double scale = 1;
    if (painter_ && painter_->device()) scale = painter_->device()->logicalDpiX() / 96.0;
    QPen pen(Q(color), std::max(1.0, DrawWidth * scale));
    pen.setStyle(DrawStyle == 2 ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void PainterSurface::Scale(double left, double top, double right, double bottom) {
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
}

void PainterSurface::Cls() {
    if (!image_) return;
    image_->fill(Qt::white);
    CurrentX = CurrentY = 0;
    if (Changed) Changed();
}

void PainterSurface::Line(double x1, double y1, double x2, double y2,
                          std::optional<DevColor> color) {
    const QPen pen = Pen(color.value_or(ForeColor));
    const QPointF a = Device(x1, y1), b = Device(x2, y2);
    Paint([&](QPainter& p) {
        p.setPen(pen);
        p.drawLine(a, b);
    });
    CurrentX = x2, CurrentY = y2;
}

void PainterSurface::Box(double x1, double y1, double x2, double y2,
                         std::optional<DevColor> color) {
    const QPen pen = Pen(color.value_or(ForeColor));
    // With y growing upwards the corners may arrive in either order, so the rectangle is
    // normalized.
    const QRectF r = QRectF(Device(x1, y1), Device(x2, y2)).normalized();
    Paint([&](QPainter& p) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    });
    CurrentX = x2, CurrentY = y2;
}

void PainterSurface::Circle(double x, double y, double r, DevColor color,
                            std::optional<double> start, std::optional<double> end, double aspect) {
    // The radius is the larger semi-axis: horizontal for an aspect below 1.
    const double rx = aspect <= 1 ? r : r / aspect;
    // For r = 10, an aspect of 0.5 gives semi-axes 10 and 5, an aspect of 2 gives 5 and 10.
    const double ry = aspect <= 1 ? r * aspect : r;
    double a1 = 0, a2 = platform::basic::kTwoPi;
    if (start && end) {
        a1 = *start, a2 = *end;
        // Lets an arc run through angle 0: from 4.71 to 1.57 the end becomes 7.85, a half turn.
        // Equal angles give a full turn.
        while (a2 <= a1)
            a2 += platform::basic::kTwoPi;
    }
    QPolygonF poly;
    const int steps = 360;
    for (int i = 0; i <= steps; ++i) {
        const double t = a1 + (a2 - a1) * i / steps;
        poly << Device(x + rx * std::cos(t), y + ry * std::sin(t));
    }
    const QPen pen = Pen(color);
    Paint([&](QPainter& p) {
        p.setPen(pen);
        p.drawPolyline(poly);
    });
}

void PainterSurface::PSet(double x, double y, DevColor color) {
    const QPointF c = Device(x, y);
    double d = DrawWidth;
    if (painter_ && painter_->device()) d *= painter_->device()->logicalDpiX() / 96.0;
    Paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Q(color));
        // A disc this small could miss the pixel grid, so a one-pixel square is filled instead. At
        // 300 dots per inch a width of 1 is already 3.125 pixels and becomes a disc.
        if (d <= 1.5)
            p.fillRect(QRectF(c.x() - 0.5, c.y() - 0.5, 1, 1), Q(color));
        else
            p.drawEllipse(c, d / 2, d / 2);
    });
    CurrentX = x, CurrentY = y;
}

void PainterSurface::Print(const std::string& text) {
    QFont font = BaseFont;
    if (kind_ != SurfaceKind::Picture) font.setPointSizeF(FontSize > 0 ? FontSize : 8);
    const QPointF at = Device(CurrentX, CurrentY);
    const QColor colour = Q(ForeColor);
    Paint([&](QPainter& p) {
        p.setFont(font);
        p.setPen(colour);
        // drawText expects the baseline, so the ascent is added to keep the current position at
        // the top of the text.
        p.drawText(QPointF(at.x(), at.y() + p.fontMetrics().ascent()),
                   QString::fromStdString(text));
    });
}

void PainterSurface::PaintPicture(const std::string& file, double x, double y,
                                  std::optional<double> w, std::optional<double> h) {
    const QImage picture(QString::fromStdString(file));
    if (picture.isNull()) throw DevPictureError("\"" + file + "\" cannot be read as a picture");
    const QPointF at = Device(x, y);
    QRectF target;
    if (w && h) {
        target = QRectF(at, Device(x + *w, y + *h)).normalized();
    } else {
        // Its own size: its pixels at 96 per inch of the page.
        double scale = 1;
        if (painter_ && painter_->device()) scale = painter_->device()->logicalDpiX() / 96.0;
        target = QRectF(at, QSizeF(picture.width() * scale, picture.height() * scale));
    }
    Paint([&](QPainter& p) { p.drawImage(target, picture); });
}

DevColor PainterSurface::Point(double x, double y) const {
    if (!image_) return 0xFFFFFFFFu;
    const QPointF d = Device(x, y);
    // Rounding down sends -0.3 to -1, outside the image; a plain cast would make it 0 and read the
    // edge pixel.
    const int px = static_cast<int>(std::floor(d.x())), py = static_cast<int>(std::floor(d.y()));
    if (px < 0 || py < 0 || px >= image_->width() || py >= image_->height()) return 0xFFFFFFFFu;
    return image_->pixel(px, py) & 0xFFFFFFu;
}

} // namespace preview
