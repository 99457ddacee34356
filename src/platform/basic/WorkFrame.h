#pragma once
// A work coordinate system as the drawings keep it: origin in millimetres
// (machine coordinates) and the unit vectors of its Z and X axes, in the
// float precision of the stored values. Machine (0, 0, 0) with Z up by
// default.
namespace platform::basic {

struct WorkFrame {
    float OrgX = 0, OrgY = 0, OrgZ = 0;
    float ZL = 0, ZM = 0, ZN = 1;
    float XL = 1, XM = 0, XN = 0;
    // Machine point / direction to work, in place: rows X, Z x X, Z.
    void PointToWork(float& x, float& y, float& z) const;
    void DirToWork(float& x, float& y, float& z) const;
};

} // namespace platform::basic
