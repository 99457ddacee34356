#pragma once
// The serial-port control of the measuring window (Comm1..Comm4) over POSIX
// termios: the line settings text ("9600,N,8,1"), the port number, text or
// binary input, the receive and send thresholds, PortOpen, Output and Input.
//
// Port number N opens the device that [SERIAL] COMn of the settings file
// names, or /dev/ttyS<N-1> when the key is absent. Nothing runs in the
// background: what the device has sent is read when InBufferCount or Input
// is asked, so a control polled from a timer sees the bytes as they come.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::serial {

// Errors of the control, with the numbers its users know.
enum : int {
    errPortOpen = 8005,    // "Port already open"
    errInvalidPort = 8002, // "Invalid port number"
    errPortNotOpen = 8018, // "Operation valid only when the port is open"
    errBadSettings = 380,  // "Invalid property value"
    errDeviceFailed = 8020 // "Error reading comm device"
};

struct LineSettings {
    int32_t baud = 9600;
    char parity = 'N'; // N, E, O, M, S
    int16_t dataBits = 8;
    int16_t stopBits = 1;
};

// "9600,N,8,1" (parity in either case, blanks allowed); false for a text the
// control would refuse.
bool ParseSettings(std::string_view text, LineSettings& out);

// The device path of port number n: [SERIAL] COMn of `iniFile`, else
// /dev/ttyS<n-1>.
std::string DeviceForPort(int16_t portNumber, std::string_view iniFile);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // --- properties set before opening (settings may change while open) ---
    void SetCommPort(int16_t n) { commPort_ = n; }
    int16_t CommPort() const { return commPort_; }
    // Throws errBadSettings for a text the line cannot take.
    void SetSettings(const std::string& text);
    const std::string& Settings() const { return settings_; }
    void SetIniFile(std::string iniFile) { iniFile_ = std::move(iniFile); }
    // A device that stands for this port whatever its number (an in-process
    // simulated device); empty: the settings file's map.
    void SetDeviceOverride(std::string device) { override_ = std::move(device); }
    bool binaryInput = false; // input mode 1: bytes as they come
    int16_t rThreshold = 0, sThreshold = 0;
    bool rtsEnable = false;
    bool hardwareHandshake = false;

    // PortOpen := true opens the device (errPortOpen when already open,
    // errInvalidPort when it cannot be opened); false closes it.
    void SetPortOpen(bool open);
    bool PortOpen() const { return fd_ >= 0; }
    const std::string& DeviceName() const { return device_; }

    // Bytes received and not yet taken (reads what the device has sent).
    int32_t InBufferCount();
    // InBufferCount := 0: everything received so far is dropped.
    void ClearInput();
    // All waiting bytes at once (text or bytes: the same 8-bit values).
    std::string Input();
    // Waits until at least `count` bytes are waiting or `timeoutMs` has
    // passed on the monotonic clock; true when they are there.
    bool WaitForInput(int32_t count, int timeoutMs);
    // Sends the bytes; errPortNotOpen on a closed port.
    void Output(std::string_view bytes);

private:
    void Pull();
    void ApplyLine();

    int16_t commPort_ = 1;
    std::string settings_ = "9600,N,8,1";
    LineSettings line_{};
    std::string iniFile_ = "Tav25D.INI";
    std::string device_;
    std::string override_;
    int fd_ = -1;
    std::string in_;
};

} // namespace platform::serial
