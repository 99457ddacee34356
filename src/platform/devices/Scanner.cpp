#include "platform/devices/Scanner.h"

#include <algorithm>
#include <cmath>

namespace platform::devices {

GrayPicture SimScanner::DiscPage() {
    constexpr int w = 700, h = 520, sub = 8;
    constexpr double white = 230, dark = 30;
    GrayPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel is the unit square about its centre (x, y); its gray
            // follows the share of it the disc covers.
            const double d = std::hypot(x - kDiscX, y - kDiscY);
            double cover = 0;
            if (d < kDiscRadius - 1)
                cover = 1;
            else if (d < kDiscRadius + 1) {
                int in = 0;
                for (int i = 0; i < sub; ++i)
                    for (int j = 0; j < sub; ++j) {
                        const double u = x - 0.5 + (i + 0.5) / sub, v = y - 0.5 + (j + 0.5) / sub;
                        if (std::hypot(u - kDiscX, v - kDiscY) < kDiscRadius) ++in;
                    }
                cover = in / static_cast<double>(sub * sub);
            }
            p.gray[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(std::lround(white - (white - dark) * cover));
        }
    return p;
}

} // namespace platform::devices
