#pragma once
// The one gate where motion leaves the program. While the machine is held
// (the DXF view simulates the stage on a drawing), no command that could
// move an axis or turn the probe head reaches a device: moves, jogs,
// joystick speeds, touch moves, home searches, controller-program starts and
// head turns are refused here; stops always pass, and so does the read of
// the controller's inputs, which holds the stop input. Each channel asks the gate
// with the text it is about to send, just before it sends it.
#include <cctype>
#include <string_view>

namespace platform::devices {

enum class MotionPath {
    Controller, // motion-controller command texts, ";" between commands
    SerialBox,  // serial motion box frames: start byte, code byte, fields
    CncBox,     // CNC box command frames: the four-letter command from the second character
    ProbeHead,  // probe-head turn commands
};

namespace gate_detail {

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

inline bool Upper2(std::string_view s, const char* word) {
    return s.size() >= 2 && std::toupper(static_cast<unsigned char>(s[0])) == word[0] &&
           std::toupper(static_cast<unsigned char>(s[1])) == word[1];
}

// Every command of the text is a stop ("ST", "AB", with or without axes).
inline bool ControllerStopsOnly(std::string_view text) {
    bool any = false;
    while (!text.empty()) {
        const size_t semi = text.find(';');
        const std::string_view cmd = Trim(text.substr(0, semi));
        if (!cmd.empty()) {
            if (!Upper2(cmd, "ST") && !Upper2(cmd, "AB")) return false;
            // Axes may follow ("STXY", "AB1"); "STATE=1" is no stop.
            for (char c : cmd.substr(2))
                if (std::string_view("XYZWABCDEFGHxyzwabcdefgh01 ").find(c) ==
                    std::string_view::npos)
                    return false;
            any = true;
        }
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    return any;
}

// The read of the digital inputs ("TI", with or without its bank): the
// stop check reads the stop input through it, so that the stop button is
// heard while the machine is held; it moves nothing.
inline bool ControllerReadsInputs(std::string_view text) {
    const std::string_view cmd = Trim(text);
    if (!Upper2(cmd, "TI")) return false;
    for (char c : cmd.substr(2))
        if (c < '0' || c > '9') return false;
    return true;
}

// Serial box frames that only stop: the stop, the stop before a focus
// sweep's next Z move, and a jog key's release (a held jog must end even
// when the hold began after the key went down).
inline bool BoxStopsOnly(std::string_view frame) {
    if (frame.size() < 2) return false;
    switch (static_cast<unsigned char>(frame[1])) {
    case 203:
    case 205:
        return true;
    case 195: {
        if (frame.size() < 3) return false;
        const unsigned char key = static_cast<unsigned char>(frame[2]);
        return key == 129 || key == 130 || key == 132 || key == 136;
    }
    default:
        return false;
    }
}

} // namespace gate_detail

// True when `text` may go out on `path`; everything goes while not held.
inline bool MotionGatePasses(bool held, MotionPath path, std::string_view text) {
    if (!held) return true;
    switch (path) {
    case MotionPath::Controller:
        return gate_detail::ControllerStopsOnly(text) || gate_detail::ControllerReadsInputs(text);
    case MotionPath::SerialBox:
        return gate_detail::BoxStopsOnly(text);
    case MotionPath::CncBox: {
        // The box's stop and its reads (status, keys) change nothing.
        const std::string_view cmd = text.size() >= 5 ? text.substr(1, 4) : std::string_view{};
        return cmd == "STOP" || cmd == "STAT" || cmd == "RDKB";
    }
    case MotionPath::ProbeHead:
        return false;
    }
    return false;
}

} // namespace platform::devices
