#pragma once
// What the configuration and system-settings dialogs reach of the rest of
// the program. The application implements it.
#include <cstdint>
#include <string>

namespace platform {
class UserPrompt;
}
namespace counters {
struct CounterContext;
}

namespace config {

// Display switches the configuration's OK puts into effect.
struct DisplaySwitches {
    bool autoDummy = true;
    float probeDiameter = 25; // millimetres, as typed
    int16_t adMemo = 1;
    bool setAbs = true;
    int16_t curveType = 0;
};

class ConfigHost {
public:
    virtual ~ConfigHost() = default;
    virtual counters::CounterContext& Counters() = 0;
    virtual platform::UserPrompt& Prompt() = 0;
    virtual std::string Msg(int16_t number) const = 0;
    virtual char DecimalMark() const { return '.'; }
    // The measuring window's polling timer.
    virtual bool PollingOn() const { return false; }
    virtual void SetPolling(bool on) {}
    // The display unit is inch.
    virtual bool InchShown() const { return false; }
    // The camera image window's place in the main window (twips).
    virtual void PlaceImageWindow(double top, double left, double height, double width) {}
    // The reticle cross point (image pixels) and what hangs on it.
    virtual void MoveCrossPoint(double x, double y) {}
    // Closes the open ports and sets the counter interface of
    // CounterState::LinearCard up again.
    virtual void ReSetupInterface() {}
    virtual void ApplySwitches(const DisplaySwitches& s) {}
    // The 3-D element view redrawn; the element recall dialog closed.
    virtual void AfterConfig() {}
    // The system settings: the counter window's unit and angle options.
    virtual void SelectCounterUnit(bool inch) {}
    virtual void SelectCounterAngle(bool dms) {}
    // Number of decimals and their format for result values.
    virtual void SetDecimals(int16_t decimals) {}
    virtual int16_t Decimals() const { return 4; }
};

} // namespace config
