/*
 * Drives the light controllers over two serial ports, with port numbers and baud rates taken from
 * the settings file. Send asks FrameFor for the frame, which also decides the port, the repeats
 * and the kind of reply, and WaitReply then polls until a carriage return or the time limit. Of
 * the start steps only type 2's opens ports here; Send gives up quietly while its port is closed.
 */
#include "lights/control/LightController.h"

#include "lights/control/LightLevels.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <chrono>

namespace lights {

namespace b = platform::basic;
namespace s = platform::serial;

LightController::LightController(std::string iniFile) : iniFile_(std::move(iniFile)) {
    Comm3.SetIniFile(iniFile_);
    Comm4.SetIniFile(iniFile_);
    now = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

void LightController::SetIniFile(const std::string& iniFile) {
    iniFile_ = iniFile;
    Comm3.SetIniFile(iniFile);
    Comm4.SetIniFile(iniFile);
}

bool LightController::Send(int16_t type, int16_t channel, int16_t level) {
    // Cleared before the early returns, so LastTimedOut cannot report the wait of an earlier
    // level.
    timedOut_ = false;
    const LightFrame f = FrameFor(type, channel, level);
    if (f.times == 0) return false;
    s::SerialPort& port = f.port == 4 ? Comm4 : Comm3;
    if (!port.PortOpen()) return false;
    for (int i = 0; i < f.times; ++i)
        port.Output(f.bytes);
    if (f.waitReply) WaitReply();
    if (f.readOnce) {
        // The service round comes first, so that a simulated controller can answer before this
        // single read.
        if (service) service();
        return port.Input().find(static_cast<char>(0xC3)) != std::string::npos;
    }
    return false;
}

void LightController::WaitReply() {
    const double start = now();
    while (true) {
        if (service) service();
        // Only Comm3 is read, because the frames that ask for a wait keep LightFrame's default
        // port 3.
        Comm3.WaitForInput(1, 2);
        if (Comm3.Input().find('\r') != std::string::npos) return;
        // The clock is checked after the read, so a reply found in the last pass still counts as
        // in time.
        if (now() - start > replyTimeout) {
            timedOut_ = true;
            return;
        }
    }
}

void LightController::Setup(s::SerialPort& port, const char* portKey, int16_t portDefault,
                            const char* baudKey, const char* baudDefault) {
    namespace p = platform::profile;
    // A port number that is none (or no number) keeps the default.
    port.SetCommPort(
        p::GetCheckedInt16("LIGHT", portKey, std::to_string(portDefault), 3, iniFile_, {0, 99}));
    // A baud text of 9600 becomes "9600,N,8,1": no parity, eight data bits, one stop bit.
    port.SetSettings(p::GetPrivateProfileString("LIGHT", baudKey, baudDefault, 10, iniFile_) +
                     ",N,8,1");
    port.binaryInput = true;
}

void LightController::OpenSkippingOpen(s::SerialPort& port) {
    if (!port.PortOpen()) port.SetPortOpen(true);
}

void LightController::Initial(int16_t type, const std::function<void()>& touchWindow) {
    switch (type) {
    case 1:
    case 3:
        Setup(Comm3, "PortNo", 2, "BaudRate", "9600");
        if (touchWindow) touchWindow();
        break;
    case 5:
        Setup(Comm3, "PortNo", 2, "BaudRate", "9600");
        break;
    case 2: {
        Setup(Comm3, "PortNo", 1, "BaudRate", "4800");
        OpenSkippingOpen(Comm3);
        Setup(Comm4, "PortNo2", 2, "BaudRate2", "4800");
        OpenSkippingOpen(Comm4);
        if (touchWindow) touchWindow();
        Comm3.SetPortOpen(false);
        Comm4.SetPortOpen(false);
        Comm3.SetPortOpen(true);
        Comm4.SetPortOpen(true);
        Comm3.Output("P");
        Comm4.Output("P");
        auto level = [&](int lamp) {
            // The level the measuring window's start read and restores.
            const int16_t v = ReadLightLevel(iniFile_, 2, lamp);
            return std::string(1, static_cast<char>(static_cast<uint8_t>(v)));
        };
        Comm3.Output(level(1));
        Comm4.Output(level(2));
        break;
    }
    default:
        break;
    }
}

void LightController::Finish(int16_t type) {
    if (type != 2) return;
    // The ports must be open for the stop byte to go out, so closed ones are opened first.
    OpenSkippingOpen(Comm3);
    OpenSkippingOpen(Comm4);
    Comm3.Output("p");
    Comm4.Output("p");
    Comm3.SetPortOpen(false);
    Comm4.SetPortOpen(false);
}

} // namespace lights
