/*
 * Rates how sharp gray pictures are and finds the Z at which a series of frames was sharpest.
 * Cal_Sharpness reads the numbered frames, has FrameSharpness reduce each to one figure from its
 * squared gradients, and fits a parabola around the highest figure. PictureKind sorts pictures by
 * how many of the same gradients are strong, and AutoSelectCalculateType does so for a file. No
 * state is kept between calls.
 */
#include "optics/focus/FrameRating.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "platform/devices/PictureFiles.h"
#include "platform/files/Files.h"

namespace optics::focus {

namespace {

// The border pixels are left out because each value needs all four neighbours, so a 3 x 3 picture
// gives one value. A smaller picture or a short buffer gives an empty result, which the callers
// test for.
std::vector<double> SquaredGradients(const std::vector<uint8_t>& g, int w, int h, bool laplace) {
    std::vector<double> out;
    if (w < 3 || h < 3 || g.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return out;
    out.reserve(static_cast<size_t>(w - 2) * static_cast<size_t>(h - 2));
    auto p = [&](int x, int y) {
        return static_cast<double>(g[static_cast<size_t>(x) + static_cast<size_t>(y) * w]);
    };
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            if (laplace) {
                const double l =
                    4 * p(x, y) - p(x - 1, y) - p(x + 1, y) - p(x, y - 1) - p(x, y + 1);
                out.push_back(l * l);
            } else {
                const double gx = p(x + 1, y) - p(x - 1, y), gy = p(x, y + 1) - p(x, y - 1);
                out.push_back(gx * gx + gy * gy);
            }
        }
    return out;
}

// Reorders `v`. At least one value is kept: a share of 0.02 keeps 20 of 1000 values, and of 10
// values still one.
double MeanOfStrongest(std::vector<double>& v, double share) {
    if (v.empty()) return 0;
    share = std::clamp(share, 0.0, 1.0);
    const size_t keep = std::max<size_t>(1, static_cast<size_t>(std::lround(share * v.size())));
    // This only moves the `keep` largest values to the front, in no order, which is enough for a
    // sum and cheaper than a full sort.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(keep - 1), v.end(),
                     std::greater<double>());
    double sum = 0;
    for (size_t i = 0; i < keep; ++i)
        sum += v[i];
    return sum / static_cast<double>(keep);
}

bool ReadGray(const std::string& path, platform::devices::GrayPicture& pic) {
    const std::optional<std::string> bytes = platform::files::ReadWholeFile(path);
    if (!bytes) return false;
    std::string why;
    return platform::devices::DecodePicture(platform::devices::PictureKind::Bmp, *bytes, pic, why);
}

} // namespace

// An unknown method rates every frame 0, which Cal_Sharpness then reports as no result.
double FrameSharpness(const std::vector<uint8_t>& gray, int w, int h, int method,
                      double parameter) {
    switch (method) {
    case 1: {
        std::vector<double> v = SquaredGradients(gray, w, h, false);
        return MeanOfStrongest(v, 1.0);
    }
    case 2:
    case 3: {
        std::vector<double> v = SquaredGradients(gray, w, h, method == 3);
        return MeanOfStrongest(v, parameter > 0 ? parameter : 1.0);
    }
    case 5:
    case 7: {
        std::vector<double> v = SquaredGradients(gray, w, h, false);
        return MeanOfStrongest(v, method == 5 ? 0.02 : 0.05);
    }
    default:
        return 0;
    }
}

float Cal_Sharpness(const float* zs, int32_t n, int32_t method, double parameter,
                    const std::string& folder) {
    // NaN compares unequal even to itself, so callers have to test for it with isnan.
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (n < 3 || !zs) return none;
    std::vector<double> s(static_cast<size_t>(n));
    // File numbers start at 1 and `zs` at 0: zs[0] belongs to tmpAfI1.BMP. One unreadable frame
    // gives up the whole series.
    for (int32_t k = 1; k <= n; ++k) {
        platform::devices::GrayPicture pic;
        if (!ReadGray(folder + "tmpAfI" + std::to_string(k) + ".BMP", pic)) return none;
        s[static_cast<size_t>(k - 1)] =
            FrameSharpness(pic.gray, pic.width, pic.height, method, parameter);
    }
    const auto top = std::max_element(s.begin(), s.end());
    const double lo = *std::min_element(s.begin(), s.end());
    const size_t peak = static_cast<size_t>(top - s.begin());
    // A curve without a clear rise has no sharp place; a peak at either end
    // may lie beyond the frames.
    if (!(*top > 1.2 * lo) || *top <= 0) return none;
    // The fit takes the unbroken run around the peak that reaches half its rise: with figures from
    // 10 to 30, the neighbours at 20 or more.
    const double middle = lo + 0.5 * (*top - lo);
    size_t a = peak, b = peak;
    while (a > 0 && s[a - 1] >= middle)
        --a;
    while (b + 1 < s.size() && s[b + 1] >= middle)
        ++b;
    // Past this test the peak has a frame on both sides, so the widening below stays inside the
    // array.
    if (a == 0 || b + 1 == s.size()) return none;
    // A parabola needs three points; a shorter run is replaced by the peak and its two neighbours.
    if (b - a < 2) a = peak - 1, b = peak + 1;
    // Least-squares parabola about the peak's Z.
    const double z0 = zs[peak];
    // S[k] sums z^k and T[k] sums z^k * y. Taking z from the peak keeps the powers small and the
    // determinants more accurate.
    double S[5] = {0, 0, 0, 0, 0}, T[3] = {0, 0, 0};
    for (size_t i = a; i <= b; ++i) {
        const double z = zs[i] - z0, y = s[i];
        double zp = 1;
        for (int k = 0; k < 5; ++k) {
            S[k] += zp;
            if (k < 3) T[k] += zp * y;
            zp *= z;
        }
    }
    // Normal equations of y = c0 + c1 z + c2 z^2 (Cramer's rule).
    auto det3 = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double M[3][3] = {{S[0], S[1], S[2]}, {S[1], S[2], S[3]}, {S[2], S[3], S[4]}};
    const double d = det3(M);
    double zBest = z0;
    // Without three different Z values no parabola is determined, and the peak frame's own Z
    // stands.
    if (d != 0) {
        double M1[3][3] = {{S[0], T[0], S[2]}, {S[1], T[1], S[3]}, {S[2], T[2], S[4]}};
        double M2[3][3] = {{S[0], S[1], T[0]}, {S[1], S[2], T[1]}, {S[2], S[3], T[2]}};
        const double c1 = det3(M1) / d, c2 = det3(M2) / d;
        // Only a parabola that opens downward has a highest point, and one outside the fitted
        // frames is not used. The min and max allow for Z running either way.
        if (c2 < 0) {
            const double v = -c1 / (2 * c2);
            const double lowZ = std::min(zs[a], zs[b]) - z0, highZ = std::max(zs[a], zs[b]) - z0;
            if (v >= lowZ && v <= highZ) zBest = z0 + v;
        }
    }
    return static_cast<float>(zBest);
}

// Gives 2 when under a tenth of the inner pixels are strong: 99 of 1000 give 2, 100 give 1. A flat
// or too small picture gives 1.
int32_t PictureKind(const std::vector<uint8_t>& gray, int w, int h) {
    std::vector<double> g2 = SquaredGradients(gray, w, h, false);
    if (g2.empty()) return 1;
    const double top = *std::max_element(g2.begin(), g2.end());
    if (top <= 0) return 1;
    // Half the largest gradient is a quarter of its square.
    const auto strong = std::count_if(g2.begin(), g2.end(), [&](double v) { return v >= top / 4; });
    return static_cast<double>(strong) < 0.1 * static_cast<double>(g2.size()) ? 2 : 1;
}

// A result of 0 means the file could not be read; PictureKind itself gives only 1 or 2.
int32_t AutoSelectCalculateType(const std::string& path) {
    platform::devices::GrayPicture pic;
    if (!ReadGray(path, pic)) return 0;
    return PictureKind(pic.gray, pic.width, pic.height);
}

} // namespace optics::focus
