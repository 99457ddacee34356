/*
 * Converts machine coordinates to work coordinates in place: points are shifted by the origin,
 * then rotated as directions are.
 */
#include "platform/basic/WorkFrame.h"

namespace platform::basic {

void WorkFrame::PointToWork(float& x, float& y, float& z) const {
    x -= OrgX, y -= OrgY, z -= OrgZ;
    DirToWork(x, y, z);
}

void WorkFrame::DirToWork(float& x, float& y, float& z) const {
    const float yl = ZM * XN - ZN * XM, ym = ZN * XL - ZL * XN, yn = ZL * XM - ZM * XL;
    // Copies, because x and y are overwritten before z is computed.
    const float vx = x, vy = y, vz = z;
    x = XL * vx + XM * vy + XN * vz;
    y = yl * vx + ym * vy + yn * vz;
    z = ZL * vx + ZM * vy + ZN * vz;
}

} // namespace platform::basic
