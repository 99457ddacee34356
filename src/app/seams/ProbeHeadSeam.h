#pragma once
// What the other links ask of the motorised probe head.
#include <string>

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
    // A head is fitted.
    virtual bool Fitted() const = 0;
    // A replayed "G10" line; true while the run waits for the head to turn.
    virtual bool ReplayG10(const std::string& line, std::string& why) = 0;
    // A replayed "G10" line waits for the head to turn.
    virtual bool TurnAwaited() const = 0;
};

} // namespace app
