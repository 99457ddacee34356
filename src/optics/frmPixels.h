#pragma once
// The gray-profile test window: while it is open, the gray values of the
// camera picture along the image window's line tool, redrawn at every tick of
// its refresh timer as a red curve in a framed plot, one drawing unit per
// sample, with a blue marker at the first sample.
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/forms/Timer.h"

struct PixelsReach;
namespace optics {

// What one pass draws in a window of the given inner size.
struct PixelPlot {
    float left = 0, bottom = 0, W = 0, H = 0; // the frame, from (left, bottom) up and right
    std::vector<QPointF> curve;               // samples 1 .. count
    QPointF markerTop, markerBottom;
    bool shown = false; // false: the window stays blank
};

inline constexpr float kGrayRange = 256;

// The frame of the inner size and, when `values` holds samples 1 .. count,
// the curve through (i, value_i / 256 * H) and the marker at sample 1.
PixelPlot MakePixelPlot(float innerWidth, float innerHeight, const std::vector<double>* values,
                        int count);

// The image window's part of the pass.
struct PixelsSource {
    std::function<bool()> LineToolPresent;
    std::function<void(int16_t)> DelToolElem; // 0 erase the drawn tools, 1 draw them again
    std::function<void(std::vector<double>&, int16_t&, float&)> Get_Pixels;
};

class frmPixels : public QWidget {
    Q_OBJECT
    // The tests look inside through tests/support/PixelsReach.h.
    friend struct ::PixelsReach;

public:
    explicit frmPixels(PixelsSource source, QWidget* parent = nullptr);

    platform::forms::Timer* Refresh; // one pass per tick while the window is open
    void Pass();

    QSize sizeHint() const override { return {500, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PixelsSource src_;
    PixelPlot plot_;
    std::vector<double> values_ = std::vector<double>(1002, 0.0);
    int16_t count_ = 0;
};

} // namespace optics
