#pragma once
// The light controller on its serial ports: Comm3 (and Comm4 for the second
// single-channel box of type 2). Sends the frames of a level, waits for the
// reply of types 1 and 3, and runs the start and stop of each type. Errors
// of the serial layer and of a level that does not fit into a byte go to the
// caller as platform::basic::RuntimeError.
#include "lights/control/LightProtocol.h"
#include "platform/serial/SerialPort.h"

#include <functional>
#include <string>

namespace lights {

class LightController {
public:
    explicit LightController(std::string iniFile);
    void SetIniFile(const std::string& iniFile);

    platform::serial::SerialPort Comm3, Comm4;
    // Runs at every pass of the reply wait (a simulated controller's round).
    std::function<void()> service;
    // Monotonic seconds; the steady clock unless replaced.
    std::function<double()> now;
    double replyTimeout = 1.0;

    // One level to the controller of `type`. Returns true when a type 5
    // controller's reply held C3h (the operation was refused).
    bool Send(int16_t type, int16_t channel, int16_t level);
    // Whether the last level's reply wait ran out (false when there was no
    // wait: a closed port or a type without replies).
    bool LastTimedOut() const { return timedOut_; }
    // The start of `type`. `touchWindow` loads the light window (types 1 and
    // 3: it also moves slider 1 one step and back, so channel 1 goes out).
    // A port that is already open is not reopened.
    void Initial(int16_t type, const std::function<void()>& touchWindow);
    // The stop: type 2 sends "p" to both boxes and closes their ports.
    void Finish(int16_t type);

private:
    void WaitReply();
    void Setup(platform::serial::SerialPort& port, const char* portKey, int16_t portDefault,
               const char* baudKey, const char* baudDefault);
    static void OpenSkippingOpen(platform::serial::SerialPort& port);

    std::string iniFile_;
    bool timedOut_ = false;
};

} // namespace lights
