#pragma once
// What the 3-D view's canvas keeps to itself, for the tests that look at it.
#include "view3d/CanvasControls.h"
#include "view3d/Dx7Canvas.h"

struct CanvasReach {
    // The surface the picture is painted on.
    static view3d::CanvasSurface& Surface(const view3d::Dx7Canvas& c) { return *c.surface_; }
};
