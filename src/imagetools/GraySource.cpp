#include "imagetools/GraySource.h"

namespace imagetools {

double CaptureGraySource::GrayOfColour(int32_t c) {
    const int32_t r = c & 255;
    const int32_t g = (c / 256) & 255;
    const int32_t b = (c / 65536) & 255;
    return 0.587 * g + 0.299 * r + 0.114 * b;
}

double CaptureGraySource::colorY(int16_t x, int16_t y) {
    switch (st_.GrabCard) {
    case 1: {
        // 16-bit sums, wrapping as the card's coordinates do
        const auto px = static_cast<int16_t>(x + st_.ImageXOffset);
        const auto py = static_cast<int16_t>(y + st_.ImageYOffset);
        if (!(1 < px && px < st_.ImagePixWidth && 1 < py && py < st_.ImagePixHeight)) return 0;
        if (!libs_.iv4) return 0;
        uint32_t buffer = 0;
        const int32_t r = libs_.iv4->IV4RdPixelRect(px, py, 1, 1, &buffer, 1);
        if (check_) check_(r);
        return static_cast<int16_t>(buffer & 0xFFFFu);
    }
    case 2: {
        if (!libs_.flashPoint) return 0;
        int16_t w = 0, h = 0;
        st_.FPVResult = libs_.flashPoint->FPV_GetVideoRect(2, st_.FPVRectX, st_.FPVRectY, w, h);
        const auto px = static_cast<int16_t>(x + st_.ImageXOffset + st_.FPVRectX + 1);
        const auto py = static_cast<int16_t>(y + st_.ImageYOffset + st_.FPVRectY + 1);
        if (!(px > 1 && py > 1)) return 0;
        uint8_t buffer = 0;
        st_.FPVResult = libs_.flashPoint->FPV_CopyVGARect(px, py, 1, 1, &buffer, -1, 5);
        return buffer;
    }
    case -1: {
        int32_t c = -1;
        if (picture_ && picture_->valid(x, y)) {
            const QRgb p = picture_->pixel(x, y);
            c = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
        }
        return GrayOfColour(c);
    }
    default:
        return 0;
    }
}

} // namespace imagetools
