/*
 * Copies the gray values of one picture into memory, so that later colorY calls read a picture
 * that no longer changes. Two factories fill it, one from the capture card and one from a live
 * gray source, and colorY applies the bounds rule belonging to the origin.
 */
#include "autotools/FrameSnapshot.h"

#include <algorithm>

namespace autotools {

std::unique_ptr<FrameSnapshot> FrameSnapshot::FromIv4(platform::devices::Iv4Lib& iv4,
                                                      const imagetools::CaptureState& st) {
    auto s = std::make_unique<FrameSnapshot>();
    // The clamp bounds the buffer size and turns a negative size into 0, for which the read is
    // skipped.
    s->width_ = std::clamp<int32_t>(st.ImagePixWidth, 0, 4096);
    s->height_ = std::clamp<int32_t>(st.ImagePixHeight, 0, 4096);
    s->offX_ = st.ImageXOffset, s->offY_ = st.ImageYOffset;
    s->cardRule_ = true;
    std::vector<uint32_t> buffer(static_cast<size_t>(s->width_) * s->height_);
    // A failed read gives an all-zero picture, not a null pointer.
    if (!buffer.empty() && iv4.IV4RdPixelRect(0, 0, s->width_, s->height_, buffer.data(), 1) != 0)
        std::fill(buffer.begin(), buffer.end(), 0u);
    s->gray_.resize(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        s->gray_[i] = static_cast<int16_t>(buffer[i] & 0xFFFFu);
    return s;
}

std::unique_ptr<FrameSnapshot> FrameSnapshot::FromSource(imagetools::GraySource& live) {
    auto s = std::make_unique<FrameSnapshot>();
    s->width_ = 640, s->height_ = 480;
    s->gray_.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            s->gray_[static_cast<size_t>(y) * 640 + x] =
                static_cast<float>(live.colorY(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return s;
}

double FrameSnapshot::colorY(int16_t x, int16_t y) {
    int px = x, py = y;
    if (cardRule_) {
        px += offX_, py += offY_;
        // Both comparisons are strict, so columns and rows 0 and 1 read as 0 and 2 is the first
        // real one.
        if (!(1 < px && px < width_ && 1 < py && py < height_)) return 0;
    } else if (px < 0 || py < 0 || px >= width_ || py >= height_) {
        return 0;
    }
    return gray_[static_cast<size_t>(py) * width_ + px];
}

} // namespace autotools
