#include "autotools/FocusSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace autotools {

namespace {

// Calls `take`(squared gradient) for every whole pixel of the window, one
// short of the frame's last row and column so that every pixel has its
// right and lower neighbour; false when no pixel of the window is in the
// frame.
template <class Take>
bool WindowGradients(imagetools::GraySource& frame, const FocusWindow& w, Take take) {
    const int x0 = std::max(0, static_cast<int>(std::ceil(std::min(w.x1, w.x2))));
    const int x1 = std::min(638, static_cast<int>(std::floor(std::max(w.x1, w.x2))));
    const int y0 = std::max(0, static_cast<int>(std::ceil(std::min(w.y1, w.y2))));
    const int y1 = std::min(478, static_cast<int>(std::floor(std::max(w.y1, w.y2))));
    if (x1 < x0 || y1 < y0) return false;
    const int n = x1 - x0 + 2;
    std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    std::vector<double> row(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        xs[static_cast<size_t>(i)] = static_cast<int16_t>(x0 + i);
    auto read = [&](int y, std::vector<double>& out) {
        std::fill(ys.begin(), ys.end(), static_cast<int16_t>(y));
        frame.ReadPixels(xs.data(), ys.data(), n, out.data());
    };
    read(y0, row);
    for (int y = y0; y <= y1; ++y) {
        read(y + 1, next);
        for (int i = 0; i + 1 < n; ++i) {
            const double gx = row[static_cast<size_t>(i) + 1] - row[static_cast<size_t>(i)];
            const double gy = next[static_cast<size_t>(i)] - row[static_cast<size_t>(i)];
            take(gx * gx + gy * gy);
        }
        std::swap(row, next);
    }
    return true;
}

} // namespace

double FocusSharpness(imagetools::GraySource& frame, const FocusWindow& w) {
    double sum = 0;
    long count = 0;
    if (!WindowGradients(frame, w, [&](double g2) { sum += g2, ++count; })) return -1;
    return sum / static_cast<double>(count);
}

int16_t FocusPictureKind(imagetools::GraySource& frame, const FocusWindow& w) {
    std::vector<double> g2;
    if (!WindowGradients(frame, w, [&](double v) { g2.push_back(v); })) return 1;
    const double top = *std::max_element(g2.begin(), g2.end());
    if (top <= 0) return 1;
    // Half the largest gradient is a quarter of its square.
    const auto strong = std::count_if(g2.begin(), g2.end(), [&](double v) { return v >= top / 4; });
    return static_cast<double>(strong) < 0.1 * static_cast<double>(g2.size()) ? 2 : 1;
}

namespace {

struct Sample {
    double z = 0, s = 0;
};

// The sweep's samples from z - span to z + span in 2 * steps steps; false
// when a move failed.
bool Sweep(FocusHost& host, const FocusWindow& w, double centre, double span, int steps,
           std::vector<Sample>& out, FocusResult& r) {
    out.clear();
    for (int i = -steps; i <= steps; ++i) {
        const double z = centre + span * i / steps;
        if (!host.MoveZ(z)) return false;
        const std::unique_ptr<imagetools::GraySource> frame = host.Grab();
        out.push_back({z, FocusSharpness(*frame, w)});
        ++r.frames;
    }
    return true;
}

size_t Peak(const std::vector<Sample>& v) {
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i].s > v[best].s) best = i;
    return best;
}

} // namespace

FocusResult AutoFocusSweep(FocusHost& host, const FocusWindow& window, const FocusSettings& set) {
    FocusResult r;
    const double start = host.ZNow();
    const double coarse = std::abs(set.AutoFocusDist), fine = std::abs(set.AutoFocusDistFinesearch);
    if (!(coarse > 0) || !(fine > 0) || !std::isfinite(coarse) || !std::isfinite(fine)) {
        r.why = "the focus distances must be positive";
        return r;
    }
    std::vector<Sample> s;
    if (!Sweep(host, window, start, coarse, FocusSettings::kCoarseSteps, s, r)) {
        host.MoveZ(start);
        r.why = "the Z axis did not reach a step of the sweep";
        return r;
    }
    const size_t c = Peak(s);
    double low = s[c].s;
    for (const Sample& x : s)
        low = std::min(low, x.s);
    // A window without edges rates about the same everywhere: no focus.
    if (s[c].s < 0 || s[c].s < 1.2 * low) {
        host.MoveZ(start);
        r.why = "the focus window shows no edge";
        return r;
    }
    // The fine sweep about the coarse peak, at least one coarse step wide.
    const double coarseStep = coarse / FocusSettings::kCoarseSteps;
    const double span = std::max(fine, coarseStep);
    if (!Sweep(host, window, s[c].z, span, FocusSettings::kFineSteps, s, r)) {
        host.MoveZ(start);
        r.why = "the Z axis did not reach a step of the sweep";
        return r;
    }
    r.step = span / FocusSettings::kFineSteps;
    const size_t f = Peak(s);
    // A peak at an end of the fine sweep may lie beyond it: the focus is
    // out of reach of the sweep.
    if (f == 0 || f + 1 == s.size()) {
        host.MoveZ(start);
        r.why = "the sharpest picture lies beyond the sweep";
        return r;
    }
    double z = s[f].z;
    // Between the steps: the vertex of the parabola through the peak and its
    // neighbours, kept within half a step of the peak.
    {
        const double a = s[f - 1].s, b = s[f].s, d = s[f + 1].s;
        const double den = a - 2 * b + d;
        if (den < 0) z += std::clamp(0.5 * (a - d) / den, -0.5, 0.5) * r.step;
    }
    if (!host.MoveZ(z)) {
        r.why = "the Z axis did not reach the sharpest place";
        return r;
    }
    r.found = true;
    r.z = z;
    r.sharpness = s[f].s;
    return r;
}

} // namespace autotools
