/*
 * Reduces gray rectangles to one sharpness number and rates runs of such numbers against the best
 * so far. Both measures share one gradient sum and may change the type in the caller's
 * FocusAreaState, which later calls then see. A round in cmdCalFocus reads, sets the band, trims
 * and averages, then classifies. The best, low and start values carry over between rounds, so they
 * must be set before the first.
 */
#include "focus/FocusMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/basic/Basic.h"

namespace focus {

namespace {

// The Roberts-cross sum over the interior places x = 2..w-1, y = 2..h-1
// (counted from 1), all of them or only those whose image pixel is marked.
int32_t GradientSum(const uint8_t* gray, int left, int top, int w, int h,
                    const FocusAreaState* masked) {
    // Each place adds at most 510, so 32 bits hold about 4.2 million places.
    int32_t sum = 0;
    auto p = [&](int x, int y) { // 1-based region coordinates
        return static_cast<int32_t>(
            gray[static_cast<size_t>(x - 1) + static_cast<size_t>(y - 1) * static_cast<size_t>(w)]);
    };
    for (int y = 2; y <= h - 1; ++y)
        for (int x = 2; x <= w - 1; ++x) {
            // The mask is in image coordinates: with left = 100, place x = 2 looks up column 101.
            if (masked && masked->Mask(left + x - 1, top + y - 1) != 1) continue;
            sum += std::abs(p(x + 1, y + 1) - p(x, y)) + std::abs(p(x + 1, y) - p(x, y + 1));
        }
    return sum;
}

} // namespace

float FocusValue(const uint8_t* gray, int left, int top, int w, int h, FocusAreaState& area) {
    // Done before the size check, so the switch stays even when this call rates 0.
    if (area.FocusMeasureType == 2 && area.FocusMaskCount == 0) area.FocusMeasureType = 1;
    if (w < 3 || h < 3 || !gray) return 0;
    if (area.FocusMeasureType == 1) {
        const float s = static_cast<float>(GradientSum(gray, left, top, w, h, nullptr));
        return s / static_cast<float>(w - 2) / static_cast<float>(h - 2);
    }
    if (area.FocusMeasureType == 2)
        return static_cast<float>(GradientSum(gray, left, top, w, h, &area)) /
               static_cast<float>(area.FocusMaskCount);
    return 0;
}

double Cal_Image_Now(const uint8_t* gray, int left, int top, int w, int h, FocusAreaState& area) {
    // A type such as 0 is measured whole here when the mask is empty, where FocusValue rates it 0.
    if (area.FocusMaskCount == 0 && area.FocusMeasureType != 1) area.FocusMeasureType = 1;
    if (w < 3 || h < 3 || !gray) return 0;
    if (area.FocusMeasureType == 1)
        return static_cast<double>(GradientSum(gray, left, top, w, h, nullptr)) / (w - 2) / (h - 2);
    if (area.FocusMeasureType == 2)
        return static_cast<double>(GradientSum(gray, left, top, w, h, &area)) / area.FocusMaskCount;
    return 0;
}

namespace {

// Sorts the caller's vector, which get_mid_values needs to write the readings back in order. A
// negative k trims nothing; trimming everything gives 0.
float MeanOfMiddle(std::vector<float>& v, int k) {
    std::sort(v.begin(), v.end());
    const int n = static_cast<int>(v.size());
    if (k < 0) k = 0;
    if (n - 2 * k <= 0) return 0;
    float sum = 0;
    for (int i = k; i < n - k; ++i)
        sum += v[static_cast<size_t>(i)];
    return sum / static_cast<float>(n - 2 * k);
}

} // namespace

float get_mid_values(std::array<float, 11>& readings, int n, int r) {
    n = std::clamp(n, 0, 10);
    // For n = 5, r = 3 gives k = 1 and averages three; r = 2 gives k = 2 and leaves one, where
    // get_mid_value would still average three.
    const int k = static_cast<int>(std::floor((n - r + 1) / 2.0));
    std::vector<float> v(readings.begin() + 1, readings.begin() + 1 + n);
    const float mean = MeanOfMiddle(v, k);
    std::copy(v.begin(), v.end(), readings.begin() + 1);
    return mean;
}

float get_mid_value(const float* history, int n, int r) {
    if (n <= 0) return 0;
    const int k = static_cast<int>(std::floor((n - r) / 2.0));
    std::vector<float> v(history + 1, history + 1 + n);
    return MeanOfMiddle(v, k);
}

float FocusBandOf(float scale, float base, float best, float low, float ratio) {
    const double wide =
        std::max(static_cast<double>(scale * base), static_cast<double>((best - low) * ratio));
    // Half the best caps the band: a best of 0.1 with a base of 0.5 gets 0.05, so the lower edge
    // stays above zero.
    return static_cast<float>(std::min(wide, static_cast<double>(best / 2)));
}

// With best and start 20 and band 0.5, 20.6 is a new best, 20.3 rates 1 without raising it, and
// 19.4 rates -1. With start 10, 15 rates 0.
int16_t ClassifyReading(FocusReadingState& s, float last) {
    const float above = s.FocusBestValue + s.FocusBand;
    const float below = s.FocusBestValue - s.FocusBand;
    const float fallen = s.FocusStartValue - s.FocusBand / 2;
    if (last > above) {
        s.FocusBestValue = last;
        return 2;
    }
    if (last > below) return 1;
    if (last < fallen) {
        const float lowMark = s.FocusLowValue - s.FocusBand;
        if (last < lowMark) s.FocusLowValue = last;
        return -1;
    }
    return 0;
}

int16_t cmdCalFocus(FocusReadingState& s, const std::function<double()>& read) {
    const int n = std::clamp<int>(s.FocusReadCount, 1, 10);
    for (int i = 1; i <= n; ++i) {
        const double v = read();
        // Band, best and last value stay as they were, but earlier slots are already overwritten.
        // An ordinary round can also rate 0, so callers must note a failed reading themselves.
        if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return 0;
        s.FocusReadings[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    s.FocusBand = FocusBandOf(s.FocusBandScale, s.FocusBandBase, s.FocusBestValue, s.FocusLowValue,
                              s.FocusBandRatio);
    s.FocusLastValue = get_mid_values(s.FocusReadings, n, s.FocusKeepCount);
    return ClassifyReading(s, s.FocusLastValue);
}

const char* FocusHint(int16_t rating) {
    // Ratings -1 (turned away from the best) to 2 (a new best).
    static constexpr const char* kHints[] = {"Turn Around!", "Go Ahead!", "Area Found!",
                                             "New F_max!"};
    return rating >= -1 && rating <= 2 ? kHints[rating + 1] : "Go Ahead!";
}

bool Hundredths(double value, int16_t& hundredths) {
    if (!std::isfinite(value)) return false;
    // The range is tested after rounding, so 327.674 still fits as 32767.
    const double h = platform::basic::RoundHalfEven(value * 100);
    if (h > 32767 || h < -32768) return false;
    hundredths = static_cast<int16_t>(h);
    return true;
}

bool HundredthsText(double value, std::string& text) {
    int16_t h = 0;
    if (!Hundredths(value, h)) return false;
    // Widened because -32768 has no positive 16-bit counterpart. The sign comes from h, so -0.05
    // keeps its minus.
    const int a = std::abs(static_cast<int>(h));
    text = (h < 0 ? "-" : "") + std::to_string(a / 100);
    const int frac = a % 100;
    if (frac != 0) {
        text += '.';
        text += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) text += static_cast<char>('0' + frac % 10);
    }
    return true;
}

} // namespace focus
