#pragma once
// The motorised probe head on its own serial port (comPC): the port set-up,
// the greeting "S" + CR, turn commands for the axes that move, and the
// reading of the head's reply. A command outstanding waits for an accepted
// or refused reply, or for the reply time to run out; each of these ends the
// wait with an event, so a caller that waits (a window, a part-program run)
// is always freed. Time comes from an injected clock.
#include "lights/probehead/HeadProtocol.h"
#include "platform/serial/SerialPort.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lights::probehead {

class ProbeHead {
public:
    // `clock`: seconds on a clock that never goes back.
    explicit ProbeHead(std::function<double()> clock);

    platform::serial::SerialPort comPC;
    // One round of a simulated device on the far end (none on a machine).
    std::function<void()> service;
    // The machine is held (a drawing stands in for it): the head does not turn.
    std::function<bool()> motionHeld;

    // Port number, buffers, open, text input, "baud,parity,data,stop",
    // thresholds. False when any step failed; LastError() says why. The
    // port must be closed (an open port fails with 8005, "Port already
    // open").
    bool SetComPC(int16_t port, int32_t baud, const std::string& parity, int16_t dataBits,
                  int16_t stopBits);
    const std::string& LastError() const { return error_; }
    // "S" + CR, when the port is open; false when it is not or the write
    // failed.
    bool Greet();
    void Close();

    enum class Turn {
        Nothing, // both axes already stand there (or nothing asked)
        Sent,    // a reply will follow
        NoPort,  // the command could not go out (LastError() says why)
    };
    // Turns the head to a and b (angle texts; empty leaves that axis).
    Turn PH10U(const std::string& a, const std::string& b);
    bool Waiting() const { return waiting_; }

    struct Event {
        enum Kind { None, Accepted, Rejected, TimedOut } kind = None;
        std::string a, b;     // angle texts of an accepted reply
        std::string received; // what was taken from the line
    };
    // Reads what the head has sent; a complete reply (or the reply time run
    // out) ends the wait. Between commands nothing is taken as a reply.
    Event Poll();

    // The angles of the last accepted reply; empty after set-up.
    std::string HeadAngleA, HeadAngleB;
    // Received and not yet taken as a reply.
    std::string HeadReplyBuffer;
    // How long a turn may take before the head counts as silent (s).
    double replyTimeout = 15;

private:
    std::function<double()> clock_;
    std::string error_;
    bool waiting_ = false;
    double deadline_ = 0;
};

} // namespace lights::probehead
