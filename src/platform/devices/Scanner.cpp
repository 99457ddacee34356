#include "platform/devices/Scanner.h"

#include <algorithm>
#include <cmath>

namespace platform::devices {

GrayPicture SimScanner::DiscPage() {
    constexpr int w = 700, h = 520, sub = 8;
    constexpr double white = 230, dark = 30;
    // The page is drawn when the program starts: white everywhere, then only
    // the pixels of the disc's bounding square are worked out. Distances are
    // compared squared: the offsets are multiples of 1/16 pixel, so their
    // squares and sums are exact and each comparison decides as the distance
    // would.
    const auto gray = [](double cover) {
        return static_cast<uint8_t>(std::lround(white - (white - dark) * cover));
    };
    GrayPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, gray(0))};
    const auto inside = [](double dx, double dy, double r) { return dx * dx + dy * dy < r * r; };
    const int x0 = std::max(0, static_cast<int>(std::floor(kDiscX - kDiscRadius - 2)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(kDiscX + kDiscRadius + 2)));
    const int y0 = std::max(0, static_cast<int>(std::floor(kDiscY - kDiscRadius - 2)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(kDiscY + kDiscRadius + 2)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // A pixel is the unit square about its centre (x, y); its gray
            // follows the share of it the disc covers.
            const double dx = x - kDiscX, dy = y - kDiscY;
            double cover = 0;
            if (inside(dx, dy, kDiscRadius - 1))
                cover = 1;
            else if (inside(dx, dy, kDiscRadius + 1)) {
                int in = 0;
                for (int i = 0; i < sub; ++i)
                    for (int j = 0; j < sub; ++j) {
                        const double u = x - 0.5 + (i + 0.5) / sub, v = y - 0.5 + (j + 0.5) / sub;
                        if (inside(u - kDiscX, v - kDiscY, kDiscRadius)) ++in;
                    }
                cover = in / static_cast<double>(sub * sub);
            }
            p.gray[static_cast<size_t>(y) * w + x] = gray(cover);
        }
    return p;
}

} // namespace platform::devices
