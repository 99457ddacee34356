#pragma once
// What the pixel window keeps to itself, for the tests that look at it.
#include "optics/frmPixels.h"

#include <cstdint>
#include <vector>

struct PixelsReach {
    // The plot the window paints.
    static const optics::PixelPlot& Plot(const optics::frmPixels& w) { return w.plot_; }
    // The samples of the last pass, 1..Count().
    static const std::vector<double>& Values(const optics::frmPixels& w) { return w.values_; }
    static int16_t Count(const optics::frmPixels& w) { return w.count_; }
};
