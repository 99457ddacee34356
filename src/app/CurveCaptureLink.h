#pragma once
// The curve capture (command 124) in the program: the curve being taken,
// its point rows in element memory and its record in the 3-D view. A point
// the curve cannot take is reported and the capture goes on.
#include <array>
#include <cstdint>
#include <string>

#include "app/seams/CurveCaptureSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "app/seams/View3DSeam.h"
#include "constructions/CurveCapture.h"

namespace app {

struct AppParts;

class CurveCaptureLink : public constructions::CurveCaptureHost, public CurveCaptureSeam {
public:
    CurveCaptureLink(AppParts& parts, MeasuringSeam& measuring, View3DSeam& view3d)
        : p_(parts), measuring_(measuring), view3d_(view3d) {}

    // --- CurveCaptureSeam
    bool CalCurveMeasu(const std::string& what) override;
    void TakeBackCurvePoint() override;

    // --- constructions::CurveCaptureHost
    kernel::ElementMemory* Memory() override { return measuring_.Memory(); }
    int16_t CurveInterpolation() override;
    void BeginCurveRecord(int16_t no) override { view3d_.BeginCurve(no); }
    void ShowCurveRecord(const constructions::CurveShape& s,
                         const std::array<float, 12>* values) override {
        view3d_.ShowCurve(s, values);
    }
    void CurvePointTakenBack(int16_t no) override { view3d_.CurvePointTakenBack(no); }

private:
    AppParts& p_;
    MeasuringSeam& measuring_;
    View3DSeam& view3d_;
    // The curve being captured.
    constructions::CurveShape curve_;
};

} // namespace app
