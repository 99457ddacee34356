#pragma once
// Where a machine point shows on the 3-D view's canvas, for tests that click
// on an element there.
#include <QPoint>
#include <cmath>

#include "view3d/Dx7Canvas.h"

// The canvas pixel of a machine point in the vertex space the view shows
// (work coordinates unless machine coordinates are displayed).
inline QPoint CanvasPixel(view3d::Dx7Canvas& view, float x, float y, float z) {
    auto& s = view.Scene();
    if (!s.McsDisplay) s.store.Wcs.PointToWork(x, y, z);
    y = -y; // the vertices are held mirrored in Y
    s.view.ProjectPtToCanvas(x, y, z);
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}
