#pragma once
// What the light window and the light port dialog reach of the rest of the
// program: the controller's type and on state, the measuring window's levels
// and its LC_Control, the light ports, the settings file, the messages.
#include <array>
#include <cstdint>
#include <string>

namespace platform {
class UserPrompt;
}
namespace platform::serial {
class SerialPort;
}

namespace lights {

class LightHost {
public:
    virtual ~LightHost() = default;
    virtual int16_t ControlType() = 0;
    virtual int16_t UseLightControl() = 0;
    virtual void SetUseLightControl(int16_t value) = 0;
    // The last level sent per channel (channel n at [n-1]).
    virtual std::array<int16_t, 6> Levels() = 0;
    virtual void LC_Control(int16_t channel, int16_t level) = 0;
    virtual platform::serial::SerialPort& Comm3() = 0;
    virtual platform::serial::SerialPort& Comm4() = 0;
    virtual std::string IniFile() = 0;
    virtual std::string Msg(int number) = 0;
    virtual platform::UserPrompt& Prompt() = 0;
    virtual std::string AppTitle() = 0;
    // The status store says the program is teaching.
    virtual bool Teaching() = 0;
};

// The controller counts as on with UseLightControl 1 or 2.
inline bool LightsOn(LightHost& host) {
    const int16_t u = host.UseLightControl();
    return u == 1 || u == 2;
}

} // namespace lights
