/*
 * Turns pixel positions into gray numbers for three capture sources, chosen on every read by
 * GrabCard in the capture state shared with the image window. The single-pixel read holds the
 * rules of each source: offsets, bounds and conversion. The bulk read falls back on it pixel by
 * pixel, except on the IV4 card, where neighbouring pixels are gathered into one card call. Both
 * IV4 paths repeat the same bounds test and value conversion, so a change to one must be made in
 * the other.
 */
#include "imagetools/GraySource.h"

#include <algorithm>

namespace imagetools {

int FlashPointBytesPerPixel(int16_t format) {
    return format == 4 ? 2 : format == 5 ? 3 : 1;
}

std::vector<uint8_t> FlashPointGrayRect(platform::devices::FlashPointLib& card, int16_t x,
                                        int16_t y, int16_t w, int16_t h, int16_t format,
                                        int16_t& result) {
    // Negative sizes count as 0; an empty rectangle returns before the card is called and leaves
    // `result` as it was.
    const size_t n = static_cast<size_t>(std::max<int16_t>(w, 0)) * std::max<int16_t>(h, 0);
    const size_t bytes = static_cast<size_t>(FlashPointBytesPerPixel(format));
    std::vector<uint8_t> copy(n * bytes, 0), gray(n, 0);
    if (n == 0) return gray;
    result = card.FPV_CopyVGARect(x, y, w, h, copy.data(), -1, format);
    if (result != 0) return gray;
    for (size_t i = 0; i < n; ++i)
        gray[i] = copy[i * bytes];
    return gray;
}

double CaptureGraySource::GrayOfColour(int32_t c) {
    const int32_t r = c & 255;
    const int32_t g = (c / 256) & 255;
    const int32_t b = (c / 65536) & 255;
    // Weights in thousandths summed as integers: the weights add up to
    // exactly 1, so a gray pixel (r = g = b = v) reads v and not a hair
    // below it, which a level test would take for v - 1.
    return (587 * g + 299 * r + 114 * b) / 1000.0;
}

void GraySource::ReadPixels(const int16_t* xs, const int16_t* ys, int n, double* out) {
    for (int i = 0; i < n; ++i)
        out[i] = colorY(xs[i], ys[i]);
}

void CaptureGraySource::ReadPixels(const int16_t* xs, const int16_t* ys, int n, double* out) {
    if (st_.GrabCard != 1 || !libs_.iv4) {
        GraySource::ReadPixels(xs, ys, n, out);
        return;
    }
    // The card's coordinates: 16-bit sums, wrapping as colorY's do.
    const int16_t ox = st_.ImageXOffset, oy = st_.ImageYOffset;
    // The bounds are strict on both sides: with a width of 640, card columns 2 to 639 are read.
    const int32_t width = st_.ImagePixWidth, height = st_.ImagePixHeight;
    auto inside = [&](int16_t px, int16_t py) {
        return 1 < px && px < width && 1 < py && py < height;
    };
    int i = 0;
    while (i < n) {
        const auto px = static_cast<int16_t>(xs[i] + ox), py = static_cast<int16_t>(ys[i] + oy);
        if (!inside(px, py)) {
            out[i++] = 0;
            continue;
        }
        // The longest run from i of inside pixels one step apart along a row
        // (dy 0) or a column (dx 0), always the same way.
        int dx = 0, dy = 0, end = i + 1;
        // Two equal neighbours give dx = dy = 0, which is no step, so a repeated pixel is read
        // alone.
        if (end < n) {
            dx = static_cast<int16_t>(xs[end] + ox) - px;
            dy = static_cast<int16_t>(ys[end] + oy) - py;
            if ((dy == 0 && (dx == 1 || dx == -1)) || (dx == 0 && (dy == 1 || dy == -1))) {
                int16_t lx = px, ly = py;
                while (end < n) {
                    const auto cx = static_cast<int16_t>(xs[end] + ox);
                    const auto cy = static_cast<int16_t>(ys[end] + oy);
                    // The bounds are tested again here because a run may step out of the image;
                    // the pixel that ends it starts the next pass.
                    if (cx - lx != dx || cy - ly != dy || !inside(cx, cy)) break;
                    lx = cx, ly = cy;
                    ++end;
                }
            } else {
                dx = dy = 0;
            }
        }
        const int len = end - i;
        const bool back = dx < 0 || dy < 0;
        // The card is given the lowest corner. A run leftwards from px = 10 with len = 4 is read
        // from x0 = 7, and its values are then stored in reverse, so v[3] (pixel 10) lands in
        // o[0].
        const auto x0 = static_cast<int16_t>(dx < 0 ? px - (len - 1) : px);
        const auto y0 = static_cast<int16_t>(dy < 0 ? py - (len - 1) : py);
        run_.assign(static_cast<size_t>(len), 0u);
        const int32_t r =
            libs_.iv4->IV4RdPixelRect(x0, y0, dy == 0 ? len : 1, dy == 0 ? 1 : len, run_.data(), 1);
        if (check_) check_(r);
        const uint32_t* v = run_.data();
        double* o = out + i;
        if (back)
            for (int k = 0; k < len; ++k)
                o[k] = static_cast<int16_t>(v[len - 1 - k] & 0xFFFFu);
        else
            for (int k = 0; k < len; ++k)
                o[k] = static_cast<int16_t>(v[k] & 0xFFFFu);
        i = end;
    }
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
        // The rectangle's origin is fetched before the position is worked out from it. The code
        // stored here is overwritten by the copy's own code if the pixel is read.
        st_.FPVResult = libs_.flashPoint->FPV_GetVideoRect(2, st_.FPVRectX, st_.FPVRectY, w, h);
        const auto px = static_cast<int16_t>(x + st_.ImageXOffset + st_.FPVRectX + 1);
        const auto py = static_cast<int16_t>(y + st_.ImageYOffset + st_.FPVRectY + 1);
        if (!(px > 1 && py > 1)) return 0;
        return FlashPointGrayRect(*libs_.flashPoint, px, py, 1, 1, 5, st_.FPVResult)[0];
    }
    case -1: {
        // Outside the picture c stays -1. Division truncates towards zero, so GrayOfColour sees
        // red 255 with green and blue 0 and returns 76.245.
        int32_t c = -1;
        if (picture_ && picture_->valid(x, y)) {
            const QRgb p = picture_->pixel(x, y);
            // QRgb keeps blue in the low byte, so the channels are repacked with red lowest, as
            // GrayOfColour expects.
            c = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
        }
        return GrayOfColour(c);
    }
    default:
        return 0;
    }
}

} // namespace imagetools
