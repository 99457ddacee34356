#include "imagetools/DrawSurface.h"

#include <QPainter>
#include <cmath>

#include "platform/basic/Angles.h"

namespace imagetools {
namespace {

bool Finite(std::initializer_list<double> v) {
    for (double d : v)
        if (!std::isfinite(d) || std::abs(d) > 1e6) return false;
    return true;
}

} // namespace

QRgb QBColor(int index) {
    static constexpr QRgb kPalette[16] = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    return kPalette[index & 15];
}

bool DrawSurface::Begin(QPainter& p, QRgb colour) const {
    if (!layer_ || layer_->isNull()) return false;
    p.begin(layer_);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (DrawMode == 10) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen{QColor::fromRgb(colour)};
    pen.setWidth(std::max<int>(1, DrawWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setCosmetic(true);
    // The pen styles of the system: 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    // for one-pixel pens only (wider ones draw solid), 5 none, 6 solid.
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    if (DrawStyle == 5)
        pen.setStyle(Qt::NoPen);
    else if (DrawStyle >= 1 && DrawStyle <= 4 && DrawWidth <= 1)
        pen.setStyle(kStyles[DrawStyle]);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    return true;
}

// Coordinates that are not finite or lie far outside any picture are not
// drawn (the same each time, so not-XOR figures still cancel).
void DrawSurface::Line(float x1, float y1, float x2, float y2, int16_t colorIndex) {
    if (!Finite({x1, y1, x2, y2})) return;
    // As the system's line walk: the end pixel is left out, so a segment of
    // no length draws nothing.
    if (x1 == x2 && y1 == y2) return;
    QPainter p;
    if (!Begin(p, Pen(colorIndex))) return;
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void DrawSurface::Box(float x1, float y1, float x2, float y2, int16_t colorIndex) {
    // Drawn as the closed outline of four segments, each leaving out its end
    // pixel, so every pixel of the outline is set once and the box is the
    // same pixels as its four sides drawn one by one.
    Line(x1, y1, x1, y2, colorIndex);
    Line(x1, y2, x2, y2, colorIndex);
    Line(x2, y2, x2, y1, colorIndex);
    Line(x2, y1, x1, y1, colorIndex);
}

void DrawSurface::Circle(float cx, float cy, float r, int16_t colorIndex) {
    if (!Finite({cx, cy, r})) return;
    QPainter p;
    if (!Begin(p, Pen(colorIndex))) return;
    p.drawEllipse(QPointF(cx, cy), std::abs(r), std::abs(r));
}

void DrawSurface::Arc(float cx, float cy, float r, double start, double end, int16_t colorIndex) {
    if (!Finite({cx, cy, r, start, end})) return;
    QPainter p;
    if (!Begin(p, Pen(colorIndex))) return;
    double span = end - start;
    if (span < 0) span += platform::basic::kTwoPi;
    const float a = std::abs(r);
    p.drawArc(QRectF(cx - a, cy - a, 2 * a, 2 * a),
              static_cast<int>(std::lround(platform::basic::RadToDeg(start) * 16)),
              static_cast<int>(std::lround(platform::basic::RadToDeg(span) * 16)));
}

void DrawSurface::PSet(float x, float y, QRgb colour) {
    if (!Finite({x, y})) return;
    QPainter p;
    if (!Begin(p, colour)) return;
    const int w = std::max<int>(1, DrawWidth);
    if (w == 1) {
        p.drawPoint(QPointF(x, y));
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(colour));
    p.drawRect(QRectF(std::round(x) - w / 2, std::round(y) - w / 2, w, w));
}

void DrawSurface::Cls() {
    if (!layer_) return;
    if (Picture && Picture->size() == layer_->size())
        *layer_ = Picture->convertToFormat(QImage::Format_RGB32);
    else
        layer_->fill(BackColor);
}

} // namespace imagetools
