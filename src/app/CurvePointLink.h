#pragma once
// The curve point by angle (command 118) in the program: the dialog of
// angles and probe radius, the values its finish reads, and the curves of
// the drawing open in the 3-D view.
#include <cstdint>
#include <vector>

#include "app/seams/CurvePointSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "constructions/CurveByAngle.h"

namespace app {

struct AppParts;

class CurvePointLink : public constructions::CurvePointHost, public CurvePointSeam {
public:
    CurvePointLink(AppParts& parts, MeasuringSeam& measuring) : p_(parts), measuring_(measuring) {}

    // The angle and probe radius of the series, read by the finish.
    constructions::CurvePointState& CurvePoints() { return curvePoints_; }

    // --- CurvePointSeam
    void ShowCurvePointDialog() override;

    // --- constructions::CurvePointHost
    kernel::ElementMemory* Memory() override { return measuring_.Memory(); }
    int16_t CurveInterpolation() override;
    std::vector<int16_t> DrawingElements() override;

private:
    AppParts& p_;
    MeasuringSeam& measuring_;
    constructions::CurvePointState curvePoints_;
};

} // namespace app
