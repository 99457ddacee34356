#pragma once
// What the measuring window's link asks of the curve point by angle (command 118).
namespace app {

class CurvePointSeam {
public:
    virtual ~CurvePointSeam() = default;
    // The dialog of angles and probe radius; its series takes the points.
    virtual void ShowCurvePointDialog() = 0;
};

} // namespace app
