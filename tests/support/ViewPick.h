#pragma once
// An element picked in the 3-D view as an operator picks it: a click on one
// of its drawn lines, at a place where no other element lies nearer.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>

#include "view3d/Dx7Canvas.h"

// The canvas pixel at the middle of a drawn segment of graph element `no`
// that a click there picks; false when none does.
inline bool PickPixel(view3d::Dx7Canvas& view, int no, QPoint& at) {
    view3d::GraphScene& s = view.Scene();
    const auto* r = s.store.Rec(no);
    if (!r) return false;
    const auto& v = s.Shown();
    for (int32_t j = 1; j <= r->SegCount && j < static_cast<int32_t>(r->Segs.size()); ++j) {
        const auto& seg = r->Segs[j];
        if (seg.V1 < 1 || seg.V2 < 1 || seg.V1 >= static_cast<int32_t>(v.size()) ||
            seg.V2 >= static_cast<int32_t>(v.size()))
            continue;
        float px = v[seg.V1].X, py = v[seg.V1].Y, pz = v[seg.V1].Z;
        float qx = v[seg.V2].X, qy = v[seg.V2].Y, qz = v[seg.V2].Z;
        s.view.ProjectPtToCanvas(px, py, pz);
        s.view.ProjectPtToCanvas(qx, qy, qz);
        const QPoint p(static_cast<int>(std::lround((px + qx) / 2)),
                       static_cast<int>(std::lround((py + qy) / 2)));
        if (p.x() < 0 || p.y() < 0 || p.x() >= view.Canvas()->width() ||
            p.y() >= view.Canvas()->height())
            continue;
        if (s.FindElemAt(static_cast<float>(p.x()), static_cast<float>(p.y())) == no) {
            at = p;
            return true;
        }
    }
    return false;
}

// Clicks graph element `no` on the canvas.
inline void PickInView(view3d::Dx7Canvas& view, int no) {
    QPoint at;
    ASSERT_TRUE(PickPixel(view, no, at)) << "element " << no << " cannot be picked";
    QTest::mouseClick(view.Canvas(), Qt::LeftButton, {}, at);
}
