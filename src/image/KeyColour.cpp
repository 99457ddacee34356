/*
 * Overlays live video on a picture in place, comparing colours without their alpha byte.
 */
#include "image/KeyColour.h"

namespace image {

void ShowThroughKey(QImage& shown, const platform::devices::VideoPicture& live) {
    if (!live.gray || live.width != shown.width() || live.height != shown.height()) return;
    // The loop below reads each row as 32-bit QRgb values.
    if (shown.format() != QImage::Format_RGB32) shown = shown.convertToFormat(QImage::Format_RGB32);
    const uint8_t* g = live.gray->data();
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        // g advances on unreplaced pixels too and runs on across rows, so the gray data must have
        // no row padding.
        for (int x = 0; x < shown.width(); ++x, ++g)
            if ((row[x] & 0xFFFFFF) == (kKeyColour & 0xFFFFFF)) row[x] = qRgb(*g, *g, *g);
    }
}

} // namespace image
