#pragma once
// The deviation curve's surface on a Qt paint device: the window's picture
// (an image the read-out reads back), the preview page (an image) and the
// printer or PDF page (a painter the print job holds open).
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <functional>

#include "preview/devcurve/DevSurface.h"

namespace preview {

class PainterSurface : public DevSurface {
public:
    // An image surface: every call paints into `image`.
    PainterSurface(SurfaceKind kind, QImage* image);
    // A page surface: every call paints with `painter`, which is active on a
    // device of `width` x `height` device pixels.
    PainterSurface(SurfaceKind kind, QPainter* painter, int width, int height);

    SurfaceKind Kind() const override { return kind_; }
    // The font the numbers and letters are printed in on a picture (its size
    // in points); other surfaces use FontSize.
    QFont BaseFont;
    // Called after every change of an image, so its window repaints.
    std::function<void()> Changed;

    void Scale(double left, double top, double right, double bottom) override;
    void Cls() override;
    void Line(double x1, double y1, double x2, double y2,
              std::optional<DevColor> color = {}) override;
    void Box(double x1, double y1, double x2, double y2,
             std::optional<DevColor> color = {}) override;
    void Circle(double x, double y, double r, DevColor color, std::optional<double> start = {},
                std::optional<double> end = {}, double aspect = 1.0) override;
    void PSet(double x, double y, DevColor color) override;
    void Print(const std::string& text) override;
    void PaintPicture(const std::string& file, double x, double y, std::optional<double> w = {},
                      std::optional<double> h = {}) override;
    DevColor Point(double x, double y) const override;

    QPointF Device(double x, double y) const;

private:
    void Paint(const std::function<void(QPainter&)>& draw);
    QPen Pen(DevColor color) const;
    SurfaceKind kind_;
    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
    int width_ = 0, height_ = 0;
    double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
};

} // namespace preview
