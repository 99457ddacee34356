/*
 * Draws the gray values along the image window's line tool as a curve. Each tick of Refresh runs
 * Pass, which reads the samples, has MakePixelPlot turn them into window coordinates and asks for
 * a repaint; paintEvent draws only the stored plot_. Without a line tool the plot is left unshown
 * and the window is just cleared.
 */
#include "optics/frmPixels.h"

#include <QPainter>

namespace optics {

PixelPlot MakePixelPlot(float innerWidth, float innerHeight, const std::vector<double>* values,
                        int count) {
    PixelPlot p;
    p.left = 0.05f * innerWidth;
    p.bottom = 0.95f * innerHeight;
    p.W = 0.9f * innerWidth;
    p.H = 0.9f * innerHeight;
    if (!values) return p;
    p.shown = true;
    // A plot point (x, y) stands at (left + x, bottom - y).
    auto at = [&p](float x, float y) { return QPointF(p.left + x, p.bottom - y); };
    // Entry 0 is not plotted, so a vector of 1002 entries gives at most samples 1 to 1001. In a
    // plot 270 high a value of 128 stands at half height, 135.
    const int n = std::min<int>(count, static_cast<int>(values->size()) - 1);
    for (int i = 1; i <= n; ++i)
        p.curve.push_back(
            at(static_cast<float>(i), static_cast<float>((*values)[i]) / kGrayRange * p.H));
    p.markerTop = at(1, p.H);
    p.markerBottom = at(1, 0);
    return p;
}

frmPixels::frmPixels(PixelsSource source, QWidget* parent)
    : QWidget(parent), src_(std::move(source)) {
    setObjectName("frmPixels");
    setWindowTitle(tr("Pixels"));
    Refresh = new platform::forms::Timer(this);
    connect(Refresh, &platform::forms::Timer::Tick, this, [this] { Pass(); });
    Refresh->SetInterval(40);
}

void frmPixels::Pass() {
    const float w = static_cast<float>(width()), h = static_cast<float>(height());
    if (src_.LineToolPresent && src_.LineToolPresent()) {
        // The drawn tools are erased around the read, so that their own lines are not in the
        // picture being sampled.
        src_.DelToolElem(0);
        float position = 0;
        src_.Get_Pixels(values_, count_, position);
        plot_ = MakePixelPlot(w, h, &values_, count_);
        src_.DelToolElem(1);
    } else {
        plot_ = MakePixelPlot(w, h, nullptr, 0);
    }
    update();
}

void frmPixels::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), palette().window());
    if (!plot_.shown) return;
    const PixelPlot& p = plot_;
    g.setPen(Qt::black);
    g.drawRect(QRectF(p.left, p.bottom - p.H, p.W, p.H));
    g.setPen(QColor(255, 0, 0));
    if (p.curve.size() > 1) g.drawPolyline(p.curve.data(), static_cast<int>(p.curve.size()));
    g.setPen(QColor(0, 0, 255));
    g.drawLine(p.markerTop, p.markerBottom);
}

} // namespace optics
