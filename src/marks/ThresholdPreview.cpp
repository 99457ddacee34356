/*
 * Turns a gray threshold into a two-level picture of a silhouette region and into the dialog
 * geometry around it. The picture is made once with its background; each later drawing writes only
 * the region's own pixels, so the same picture can be redrawn for every threshold.
 */
#include "marks/ThresholdPreview.h"

#include <algorithm>
#include <cmath>

namespace marks {

double ThresholdOfScroll(int value) {
    return static_cast<double>(value) * 255.0 / kThresholdScrollMax;
}

int ScrollOfThreshold(double threshold) {
    // A NaN would pass through the clamp, and casting it to int is undefined.
    if (std::isnan(threshold)) return 0;
    const double v = std::nearbyint(threshold * kThresholdScrollMax / 255.0);
    return static_cast<int>(std::clamp(v, 0.0, double(kThresholdScrollMax)));
}

QImage EmptyPreview(const imagetools::Silhouette& region) {
    // Both corners belong to the box, hence the 1: columns 10 to 19 make a width of 10.
    QImage picture(region.frame_x2 - region.frame_x1 + 1, region.frame_y2 - region.frame_y1 + 1,
                   QImage::Format_RGB32);
    picture.fill(kPreviewBackground);
    return picture;
}

void DrawPreview(const imagetools::Silhouette& region, double threshold, QImage& picture) {
    // The smaller size counts, so a picture that does not match the box is not written past its
    // edge.
    const int w = std::min(picture.width(), region.frame_x2 - region.frame_x1 + 1);
    const int h = std::min(picture.height(), region.frame_y2 - region.frame_y1 + 1);
    static constexpr QRgb kLevels[3] = {0xFF000000, 0xFF808080, 0xFFFFFFFF};
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        const int y = region.frame_y1 + row;
        for (int col = 0; col < w; ++col) {
            const int x = region.frame_x1 + col;
            if (region.Mask(x, y) != 1) continue;
            const double g = region.GrayAt(x, y);
            // The two comparisons give -1, 0 or 1, moved up to an index: at threshold 127.5 a gray
            // of 100 gives 0 (black), 200 gives 2 (white).
            line[col] = kLevels[(g > threshold) - (g < threshold) + 1];
        }
    }
}

PreviewLayout LayOutPreview(const imagetools::Silhouette& region, const QRect& scrollBar) {
    PreviewLayout l;
    const int w = region.frame_x2 - region.frame_x1 + 1;
    const int h = region.frame_y2 - region.frame_y1 + 1;
    l.picture = QRect(scrollBar.left(), scrollBar.top() + scrollBar.height() + 5, w, h);
    l.window =
        QSize(std::max(w, scrollBar.width()) + 2 * scrollBar.left() + 5, l.picture.top() + h + 40);
    return l;
}

} // namespace marks
