#include "view3d/Dx7Canvas.h"

#include <QPainter>

namespace view3d {

Dx7Canvas::Dx7Canvas(QWidget* parent) : QWidget(parent) {
    setObjectName("Dx7Canvas");
    setWindowTitle(tr("3D View"));
}

void Dx7Canvas::NewGraph() {
    DrawingOpen = true;
    update();
}

void Dx7Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 64));
    // The machine axes at the lower left.
    const QPoint o(30, height() - 30);
    p.setPen(Qt::red);
    p.drawLine(o, o + QPoint(40, 0));
    p.setPen(Qt::green);
    p.drawLine(o, o - QPoint(0, 40));
}

} // namespace view3d
