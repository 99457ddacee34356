/*
 * Rates gray frames by how strongly neighbouring pixels differ, and finds the Z at which a series
 * of such frames is sharpest. Cal_Sharpness reads numbered bitmaps one by one, rates them through
 * FrameSharpness and hands the ratings to PeakOfCurve, which fits a V around the highest one.
 * PictureKind uses the same squared gradients to tell texture from a few edges. The functions
 * share no state, and failures come back as NaN, 0 or a default kind rather than as exceptions of
 * their own.
 */
#include "focus/FrameRating.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "platform/devices/PictureFiles.h"
#include "platform/files/Files.h"

namespace focus {

namespace {

// One value per inner pixel, row by row; the border is left out because it lacks a neighbour on
// some side. A 5 x 5 frame gives 9 values. The result is empty below 3 x 3 or when g holds fewer
// than w * h bytes, so callers must handle an empty vector.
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

// Reorders v, so the caller's vector no longer follows the pixels afterwards.
double MeanOfStrongest(std::vector<double>& v, double share) {
    if (v.empty()) return 0;
    share = std::clamp(share, 0.0, 1.0);
    // At least one value is kept, which avoids a division by zero: 9 values at a share of 0.05
    // give 0.45, rounded to 0 and raised to 1.
    const size_t keep = std::max<size_t>(1, static_cast<size_t>(std::lround(share * v.size())));
    // A partial sort is enough: the first keep places hold the largest values in no set order, and
    // the mean does not need one.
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
        // A parameter of 0 or below means the whole frame; one above 1 is clamped to 1 by
        // MeanOfStrongest.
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

// zs must hold at least as many values as s. They may rise or fall, since the search range below
// is ordered by min and max.
float PeakOfCurve(const float* zs, const std::vector<double>& s, double minRise) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (s.size() < 3 || !zs) return none;
    const auto top = std::max_element(s.begin(), s.end());
    const double lo = *std::min_element(s.begin(), s.end());
    const size_t peak = static_cast<size_t>(top - s.begin());
    // A curve without a clear rise has no sharp place; a peak at either end
    // may lie beyond the frames.
    if (!(*top > minRise * lo) || *top <= 0) return none;
    // Half way between lowest and highest: ratings from 10 to 50 give 30, and the run takes the
    // unbroken neighbours of the peak that reach 30.
    const double middle = lo + 0.5 * (*top - lo);
    size_t a = peak, b = peak;
    while (a > 0 && s[a - 1] >= middle)
        --a;
    while (b + 1 < s.size() && s[b + 1] >= middle)
        ++b;
    if (peak == 0 || peak + 1 == s.size()) return none;
    // The run and one frame beyond it on each side where there is one.
    a = a > 0 ? a - 1 : a;
    b = b + 1 < s.size() ? b + 1 : b;
    // The blur of a picture grows with the distance from focus alike on both
    // sides, so 1 / sqrt(sharpness) follows a V about the sharp Z: the V of
    // least squares over the run, its vertex searched between the peak's
    // neighbours.
    std::vector<double> g;
    // The floor of 1e-12 keeps a rating of 0 finite: its blur width becomes 1e6 instead of
    // infinity. The peak is not at an end here, so the run holds at least three frames.
    for (size_t i = a; i <= b; ++i)
        g.push_back(1 / std::sqrt(std::max(s[i], 1e-12)));
    const double from = std::min(zs[peak - 1], zs[peak + 1]);
    const double to = std::max(zs[peak - 1], zs[peak + 1]);
    double zBest = zs[peak], bestResidual = std::numeric_limits<double>::infinity();
    constexpr int kSteps = 400;
    // Tries 401 vertices at even spacing; neighbours at Z 10 and 14 give steps of 0.01. For each
    // vertex the best line through blur against distance has a closed form, so only the vertex is
    // searched.
    for (int step = 0; step <= kSteps; ++step) {
        const double c = from + (to - from) * step / kSteps;
        double mx = 0, mg = 0;
        const double m = static_cast<double>(g.size());
        for (size_t i = a; i <= b; ++i)
            mx += std::abs(zs[i] - c), mg += g[i - a];
        mx /= m, mg /= m;
        double sxx = 0, sxg = 0;
        for (size_t i = a; i <= b; ++i) {
            const double x = std::abs(zs[i] - c) - mx;
            sxx += x * x, sxg += x * (g[i - a] - mg);
        }
        // With all frames equally far from c no slope can be computed.
        if (sxx <= 0) continue;
        const double slope = sxg / sxx;
        // A slope of 0 or less would mean blur shrinking away from focus. If no vertex qualifies,
        // the peak frame's own Z is returned.
        if (slope <= 0) continue;
        double residual = 0;
        for (size_t i = a; i <= b; ++i) {
            const double e = g[i - a] - mg - slope * (std::abs(zs[i] - c) - mx);
            residual += e * e;
        }
        if (residual < bestResidual) bestResidual = residual, zBest = c;
    }
    return static_cast<float>(zBest);
}

float Cal_Sharpness(const float* zs, int32_t n, int32_t method, double parameter,
                    const std::string& folder, double minRise) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    // This must precede the vector below, as a negative n would turn into a huge size.
    if (n < 3 || !zs) return none;
    std::vector<double> s(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
        platform::devices::GrayPicture pic;
        // The name is appended directly, so folder must end with its separator.
        if (!ReadGray(folder + "tmpAfI" + std::to_string(k) + ".BMP", pic)) return none;
        s[static_cast<size_t>(k - 1)] =
            FrameSharpness(pic.gray, pic.width, pic.height, method, parameter);
    }
    return PeakOfCurve(zs, s, minRise);
}

int32_t PictureKind(const std::vector<uint8_t>& gray, int w, int h) {
    std::vector<double> g2 = SquaredGradients(gray, w, h, false);
    // A frame that is too small or entirely flat counts as texture, not as unreadable.
    if (g2.empty()) return 1;
    const double top = *std::max_element(g2.begin(), g2.end());
    if (top <= 0) return 1;
    // Half the largest gradient is a quarter of its square.
    const auto strong = std::count_if(g2.begin(), g2.end(), [&](double v) { return v >= top / 4; });
    // A 640 x 480 frame has 304964 inner pixels, so it is a profile when at most 30496 of them are
    // strong.
    return static_cast<double>(strong) < 0.1 * static_cast<double>(g2.size()) ? 2 : 1;
}

int32_t AutoSelectCalculateType(const std::string& path) {
    platform::devices::GrayPicture pic;
    if (!ReadGray(path, pic)) return 0;
    return PictureKind(pic.gray, pic.width, pic.height);
}

} // namespace focus
