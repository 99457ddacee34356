#include "focus/FocusLimits.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "focus/FrameRating.h"

namespace focus {

namespace {

float Reading(const std::function<double()>& read) {
    const double v = read();
    return std::isfinite(v) && std::abs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f;
}

// The Z where the readings (taken at zs, in any order) peak: the V fit over
// them in order along Z, else the Z of the highest one when the curve rises
// at all (a peak at a limit); NaN when it does not.
float PeakOfReadings(const std::vector<float>& zs, const std::vector<double>& vs) {
    std::vector<size_t> order(zs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return zs[a] < zs[b]; });
    std::vector<float> z;
    std::vector<double> v;
    for (size_t i : order)
        z.push_back(zs[i]), v.push_back(vs[i]);
    const float fitted = PeakOfCurve(z.data(), v, 1.02);
    if (std::isfinite(fitted)) return fitted;
    if (v.empty()) return fitted;
    const auto top = std::max_element(v.begin(), v.end());
    const double low = *std::min_element(v.begin(), v.end());
    if (!(*top > 1.02 * low) || *top <= 0) return fitted;
    return z[static_cast<size_t>(top - v.begin())];
}

} // namespace

void StartLimitReadings(FocusReadingState& s, const std::function<double()>& read) {
    s.FocusReadCount = 5, s.FocusKeepCount = 3;
    s.FocusBandScale = 1.0f, s.FocusBandRatio = 0.01f, s.FocusBandBase = 0.5f;
    for (size_t i = 1; i <= 5; ++i)
        s.FocusReadings[i] = Reading(read);
    const float first = get_mid_values(s.FocusReadings, 5, 3);
    s.FocusLowValue = s.FocusStartValue = first;
    s.FocusBestValue = std::max(first, 0.1f);
}

LimitSearchResult AutoFocusBetweenLimits(LimitSearchHost& host, FocusReadingState& s, float z,
                                         float upper, float lower, double timeout) {
    if (upper < lower) std::swap(upper, lower);
    if (upper == lower) upper += 2;
    bool up = !(z > upper);
    host.ClearMoveDone();
    host.StartMoveZ(up ? upper : lower);
    LimitSearchResult r;
    std::vector<float> zs;
    std::vector<double> vs;
    // The start's reading is the best so far: a fall from it already means
    // the sharp place lies behind.
    bool crossed = true;
    const double started = host.Monotonic();
    for (;;) {
        if (host.MotionAborted()) {
            r.message = kLimitSearchStopped;
            break;
        }
        if (host.Monotonic() - started > timeout) {
            r.message = kLimitSearchTimedOut;
            break;
        }
        host.Tick();
        const float z0 = host.ZNow();
        bool read = true;
        const int16_t c = cmdCalFocus(s, [&] {
            const double v = host.ReadFocus();
            read = read && std::isfinite(v);
            return v;
        });
        const float z1 = host.ZNow();
        ++r.passes;
        if (read) {
            // The readings were taken while Z ran from z0 to z1.
            zs.push_back((z0 + z1) / 2), vs.push_back(s.FocusLastValue);
        }
        if (c >= 1) crossed = true;
        // A fall is measured from the best, not from the reading at the
        // start: the start's reading may lie far down the curve.
        s.FocusStartValue = s.FocusBestValue;
        if (host.TakeMoveDone()) {
            // A limit reached: back toward the other one.
            up = !up;
            crossed = true;
            host.StartMoveZ(up ? upper : lower);
        } else if (c == -1 && crossed) {
            // Fallen a band below the best after crossing it: the sharp
            // place lies behind, so the limit ahead comes to here.
            host.StopMotion();
            host.SendBoxFrame205();
            if (up)
                upper = z1;
            else
                lower = z1;
            up = !up;
            crossed = false;
            host.ClearMoveDone();
            host.StartMoveZ(up ? upper : lower);
        }
        if (std::fabs(upper - lower) < 1.0f) break;
        host.BetweenPasses();
    }
    host.StopMotion();
    r.upper = upper, r.lower = lower;
    if (r.message != 0) return r;
    const float peak = PeakOfReadings(zs, vs);
    if (!std::isfinite(peak)) {
        r.message = kLimitSearchNoPeak;
        return r;
    }
    host.MoveZ(peak);
    r.z = peak;
    r.done = true;
    return r;
}

} // namespace focus
