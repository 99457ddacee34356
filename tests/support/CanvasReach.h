#pragma once
// What the 3-D view's canvas keeps to itself, for the tests that look at it.
#include "view3d/Dx7Canvas.h"

struct CanvasReach {
    // How many times the canvas has drawn its picture anew.
    static int RedrawCount(const view3d::Dx7Canvas& c) { return c.redraws_; }
};
