#pragma once
// What the drawing's scene keeps to itself, for the tests that look at it:
// the view's size and centre in drawing units, the point marks' size, the
// entities and the vertices of their display records in machine coordinates.
#include "drawfiles/DxfScene.h"

#include <cstdint>
#include <vector>

struct DxfSceneReach {
    static float ViewSize(const drawfiles::DxfScene& s) { return s.viewSize_; }
    static float PtMarkSize(const drawfiles::DxfScene& s) { return s.ptMarkSize_; }
    static float ViewCenterX(const drawfiles::DxfScene& s) { return s.center_[0].x; }
    static float ViewCenterY(const drawfiles::DxfScene& s) { return s.center_[0].y; }
    static void SetViewSize(drawfiles::DxfScene& s, float size) { s.viewSize_ = size; }
    // Entity n at index n - 1.
    static const std::vector<drawfiles::DxfEntityRecord>& Entities(const drawfiles::DxfScene& s) {
        return s.entities_;
    }
    // Vertex 0 unused.
    static const std::vector<drawfiles::DxfVertex>& VertsMC(const drawfiles::DxfScene& s) {
        return s.vertsMC_;
    }
    static int32_t VertexCount(const drawfiles::DxfScene& s) {
        return static_cast<int32_t>(s.vertsMC_.size()) - 1;
    }
};
