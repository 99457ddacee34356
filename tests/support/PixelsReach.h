#pragma once
// What the pixel window keeps to itself, for the tests that look at it.
#include "optics/frmPixels.h"

struct PixelsReach {
    // The plot the window paints.
    static const optics::PixelPlot& Plot(const optics::frmPixels& w) { return w.plot_; }
};
