#pragma once
// The silhouette region in two levels, as the operator sets the threshold:
// a region pixel darker than the threshold black, brighter white, equal to
// it the middle gray 128; pixels of the box outside the region keep the
// picture's background. The scroll bar's 0 .. 2550 is the threshold in
// tenths of a gray level.
#include <QImage>
#include <QRect>
#include <QSize>

#include "imagetools/Silhouette.h"

namespace marks {

inline constexpr int kThresholdScrollMax = 2550;
inline constexpr int kThresholdScrollPage = kThresholdScrollMax / 30; // 85
inline constexpr QRgb kPreviewBackground = 0xFF003C78;                // a deep blue

// The threshold of a scroll position: value x 255 / 2550.
double ThresholdOfScroll(int value);
// The scroll position that shows a threshold (nearest, within the range).
int ScrollOfThreshold(double threshold);
// A picture of the region's box, filled with the background.
QImage EmptyPreview(const imagetools::Silhouette& region);
// Draws the region's pixels in two levels at `threshold` into `picture`
// (made by EmptyPreview), row by row.
void DrawPreview(const imagetools::Silhouette& region, double threshold, QImage& picture);

// Where the dialog's picture goes and how large the dialog is, in pixels:
// the picture as large as the box and 5 pixels below the scroll bar; the
// window as wide as the wider of picture and scroll bar plus twice the scroll
// bar's left margin and 5, as high as the picture's bottom and 40.
struct PreviewLayout {
    QRect picture;
    QSize window;
};
PreviewLayout LayOutPreview(const imagetools::Silhouette& region, const QRect& scrollBar);

} // namespace marks
