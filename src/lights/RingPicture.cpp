/*
 * Draws the ring light's pictures in code and shows one of them in a fixed 120-pixel widget.
 * SetPicture keeps the number and asks for a repaint, the paint step draws that picture afresh and
 * stretches it, and a press is scaled to 1200 units before the MouseDown callback gets it.
 */
#include "lights/RingPicture.h"

#include "lights/control/RingSegments.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lights {

QPixmap RingLightPicture(int index) {
    const QColor lit(255, 236, 120), dark(70, 70, 80), rim(30, 30, 30);
    if (index == 17) {
        QPixmap pm(288, 214);
        pm.fill(QColor(200, 200, 200));
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(rim, 3));
        p.setBrush(lit);
        p.drawRoundedRect(QRectF(24, 40, 240, 134), 12, 12);
        return pm;
    }
    QPixmap pm(242, 247);
    pm.fill(QColor(200, 200, 200));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const std::array<bool, 4> on = RingSegmentsOf(index);
    const QRectF outer(11, 13, 220, 220), inner(66, 68, 110, 110);
    // Segment k's quadrant: start angle (Qt: degrees counter-clockwise from 3 o'clock).
    const int start[4] = {90, 0, 180, 270};
    for (int k = 0; k < 4; ++k) {
        // The outer arc turns 90 degrees counter-clockwise and the inner arc comes back from its
        // far end, so closing the path leaves a ring sector: k = 0 runs from 90 to 180 degrees and
        // back.
        QPainterPath path;
        path.arcMoveTo(outer, start[k]);
        path.arcTo(outer, start[k], 90);
        path.arcTo(inner, start[k] + 90, -90);
        path.closeSubpath();
        p.setPen(QPen(rim, 2));
        p.setBrush(on[static_cast<size_t>(k)] ? lit : dark);
        p.drawPath(path);
    }
    return pm;
}

RingPicture::RingPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("Image1");
    setFixedSize(120, 120);
}

void RingPicture::SetPicture(int index) {
    picture_ = index;
    update();
}

void RingPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), RingLightPicture(picture_));
}

void RingPicture::mousePressEvent(QMouseEvent* e) {
    // With a width of 120, a press at pixel 60 is reported as 600.
    if (MouseDown)
        MouseDown(e->position().x() * 1200.0 / width(), e->position().y() * 1200.0 / height());
}

} // namespace lights
