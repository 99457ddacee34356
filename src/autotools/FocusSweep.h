#pragma once
// The auto focus: Z steps through a coarse and then a fine sweep about the
// present height, the sharpness of the focus window is rated on a frame at
// each step, and Z ends where the picture is sharpest. No widgets: the Z
// axis and the camera are reached through the host.
#include <memory>

#include "imagetools/GraySource.h"

namespace autotools {

class FocusHost {
public:
    virtual ~FocusHost() = default;
    // The Z reading now (mm).
    virtual double ZNow() = 0;
    // Z to `z` (mm, reading form) and settled; false when the move did not
    // get there (stopped, no axis).
    virtual bool MoveZ(double z) = 0;
    // One frame grabbed now.
    virtual std::unique_ptr<imagetools::GraySource> Grab() = 0;
};

// The focus window: corners 1 and 3 in image pixels, in any order.
struct FocusWindow {
    double x1 = 270, y1 = 190, x2 = 370, y2 = 290;
};

struct FocusSettings {
    // Half the span of the coarse sweep and of the fine sweep (mm). The
    // coarse sweep takes kCoarseSteps steps on each side of the start, the
    // fine sweep kFineSteps on each side of the coarse peak.
    double AutoFocusDist = 1.0, AutoFocusDistFinesearch = 0.2;
    static constexpr int kCoarseSteps = 5, kFineSteps = 5;
};

struct FocusResult {
    bool found = false;
    double z = 0;         // Z of the sharpest picture (where the axis stands)
    double sharpness = 0; // its rating
    double step = 0;      // the fine sweep's step: the result's depth resolution
    int frames = 0;
    const char* why = ""; // what went wrong when nothing was found
};

// Mean squared gray gradient inside the window (clipped to the frame);
// -1 when no pixel pair of the window lies in the frame.
double FocusSharpness(imagetools::GraySource& frame, const FocusWindow& w);

// How the window's picture is best rated when the picture is to decide:
// 2 (profile) when its strong gradients, those of at least half the largest,
// lie on less than a tenth of the window (a few edges), else 1 (texture). A
// window without any gradient, or outside the frame, counts as texture.
int16_t FocusPictureKind(imagetools::GraySource& frame, const FocusWindow& w);

// The sweep. Z is left at the sharpest place found, or back at its start
// when the picture shows no sharpness peak (a flat window) or a move fails.
FocusResult AutoFocusSweep(FocusHost& host, const FocusWindow& window, const FocusSettings& set);

} // namespace autotools
