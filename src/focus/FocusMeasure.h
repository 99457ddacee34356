#pragma once
// How sharp a rectangle of the camera picture is: the mean absolute
// Roberts-cross gradient over the whole rectangle or over the marked pixels
// of the focus area, the trimmed means that smooth a run of readings, the
// tolerance band and the rating of a new reading against the best so far.
// Gray values come as one byte a pixel, row after row.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace focus {

// The focus code's image-sized arrays: cells (x, y) for x, y in 0..1000.
inline constexpr int kCells = 1001;
inline int CellIndex(int x, int y) {
    return x + kCells * y;
}
inline bool InCells(int x, int y) {
    return x >= 0 && y >= 0 && x < kCells && y < kCells;
}

// The focus area the analysis marks, shared by the measures.
struct FocusAreaState {
    std::vector<int16_t> FocusMask = std::vector<int16_t>(kCells * kCells, 0);
    int32_t FocusMaskCount = 0;
    int16_t FocusMeasureType = 1; // 1 whole rectangle, 2 marked pixels only
    int16_t Mask(int x, int y) const { return InCells(x, y) ? FocusMask[CellIndex(x, y)] : 0; }
};

// The focus value of the rectangle (left, top, w, h) whose gray values are
// `gray` (w x h bytes). Type 1: the gradient sum over the (w - 2)(h - 2)
// interior places, divided by w - 2 and then h - 2; type 2: the sum over the
// places whose image pixel is marked, divided by FocusMaskCount (an empty
// mask switches the area to type 1 for good); any other type 0. A rectangle
// without interior (w or h below 3) rates 0; mask cells outside the arrays
// count as unmarked.
float FocusValue(const uint8_t* gray, int left, int top, int w, int h, FocusAreaState& area);

// The same measure as the auto-focus rating reads it: in 64-bit, and an
// empty mask switches a type other than 1 to 1 before measuring.
double Cal_Image_Now(const uint8_t* gray, int left, int top, int w, int h, FocusAreaState& area);

// Readings of the image window's focus indicator and of the limit search.
struct FocusReadingState {
    std::array<float, 11> FocusReadings{}; // 1..FocusReadCount used
    int16_t FocusReadCount = 5, FocusKeepCount = 3;
    float FocusBandBase = 0.5f, FocusBandScale = 1.0f, FocusBandRatio = 0.05f;
    float FocusBand = 0, FocusBestValue = 0, FocusLowValue = 0, FocusLastValue = 0,
          FocusStartValue = 0;
};

// Trimmed mean of readings 1..n: k = floor((n - r + 1) / 2) of the largest
// and of the smallest set aside. Sorts readings 1..n in place.
float get_mid_values(std::array<float, 11>& readings, int n, int r);
// The focus window's smoothing of history positions 1..n: k = floor((n - r)
// / 2) set aside at each end; the history is left as it is.
float get_mid_value(const float* history, int n, int r);

// The band: min(max(scale x base, (best - low) x ratio), best / 2).
float FocusBandOf(float scale, float base, float best, float low, float ratio);

// Where a smoothed reading stands against the best: 2 a new best (taken),
// 1 within the band of the best, -1 fallen below the start by more than half
// the band (the low mark follows), 0 otherwise. Sums in single precision.
int16_t ClassifyReading(FocusReadingState& s, float last);

// The rating of a new round: FocusReadCount readings of `read` into
// FocusReadings 1..n, the band, the trimmed mean and the classification. A
// reading that is not a finite single-precision number rates 0.
int16_t cmdCalFocus(FocusReadingState& s, const std::function<double()>& read);

// The hint shown for a classification.
const char* FocusHint(int16_t rating);

// A value shown to hundredths: value x 100 to the nearest whole number,
// halves to even, must fit 16 bits; false when it does not (above 327.67)
// or the value is not a number.
bool Hundredths(double value, int16_t& hundredths);
// Shortest decimal text of a value rounded to hundredths ("12.34", "12.3",
// "12"); false when it cannot be shown.
bool HundredthsText(double value, std::string& text);

} // namespace focus
