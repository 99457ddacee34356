#pragma once
// What the drawing's scene keeps to itself, for the tests that look at it:
// the view's size and centre in drawing units and the point marks' size.
#include "drawfiles/DxfScene.h"

struct DxfSceneReach {
    static float ViewSize(const drawfiles::DxfScene& s) { return s.viewSize_; }
    static float PtMarkSize(const drawfiles::DxfScene& s) { return s.ptMarkSize_; }
    static float ViewCenterX(const drawfiles::DxfScene& s) { return s.center_[0].x; }
    static float ViewCenterY(const drawfiles::DxfScene& s) { return s.center_[0].y; }
    static void SetViewSize(drawfiles::DxfScene& s, float size) { s.viewSize_ = size; }
};
