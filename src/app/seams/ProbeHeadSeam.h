#pragma once
// What the other links ask of the motorised probe head.

namespace app {

class ProbeHeadSeam {
public:
    virtual ~ProbeHeadSeam() = default;
    // The measuring window has loaded.
    virtual void AtMeasuringLoad() = 0;
    // The head's greeting at start-up.
    virtual void Greet() = 0;
    virtual void ShowWindow() = 0;
    // Keeps a finished probe calibration for the head's position.
    virtual void StoreCalibration() = 0;
};

} // namespace app
