#pragma once
// What the measuring window's link asks of the curve capture (command 124).
#include <string>

namespace app {

class CurveCaptureSeam {
public:
    virtual ~CurveCaptureSeam() = default;
    // "InputPoint" adds the newest point to the curve; any other text ends it.
    // True when the step was taken and taught.
    virtual bool CalCurveMeasu(const std::string& what) = 0;
    // An undo button gave a point of the capture back.
    virtual void TakeBackCurvePoint() = 0;
};

} // namespace app
