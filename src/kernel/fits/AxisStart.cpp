#include "kernel/fits/AxisStart.h"

#include <cmath>

#include "kernel/fits/Cone.h"

namespace kernel {

double StartSectionAxis(AxisFitFrame& f, bool cone) {
    const Vec3D s0 = CalStartAxisAnyOrigin(f);
    if (cone)
        MoveConeToFitFrame(f);
    else
        MoveToFitFrame(f);
    // A shift taken for a section plane through the origin is undone by the
    // back transform together with the frame shift.
    f.Shift = {f.Shift.x + s0.x, f.Shift.y + s0.y, f.Shift.z + s0.z};
    CalStartAxis(f);
    return (Dist(f.P1, FramePt(f, 1)) + Dist(f.P2, FramePt(f, 4))) / 2;
}

} // namespace kernel
