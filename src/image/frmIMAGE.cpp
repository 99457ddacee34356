#include "image/frmIMAGE.h"

#include <QPainter>

namespace image {

frmIMAGE::frmIMAGE(QWidget* parent) : QWidget(parent) {
    setObjectName("frmIMAGE");
    setWindowTitle(tr("Image"));
    setMinimumSize(320, 240);
}

void frmIMAGE::SetCircleReticle(int16_t diameter) {
    circle_ = diameter;
    circleShown_ = true;
    update();
}

void frmIMAGE::ShowCrossLines() {
    linesVisible_ = true;
    update();
}

void frmIMAGE::PlaceCrossLines(int16_t x, int16_t y) {
    cross_ = QPoint(x, y);
    circleShown_ = false;
    update();
}

void frmIMAGE::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Image coordinates are those of a 640 x 480 frame, scaled to the window.
    p.scale(width() / 640.0, height() / 480.0);
    p.setPen(QPen(Qt::green, 1));
    if (linesVisible_) {
        p.drawLine(cross_.x(), 0, cross_.x(), 480);
        p.drawLine(0, cross_.y(), 640, cross_.y());
    }
    if (circleShown_) p.drawEllipse(QPoint(320, 240), circle_ / 2, circle_ / 2);
}

} // namespace image
