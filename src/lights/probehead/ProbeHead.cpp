/*
 * Runs the probe head's serial dialogue as a small state machine. SetComPC opens the port, PH10U
 * sends a turn and sets a deadline, and repeated Poll calls gather the reply until it is accepted,
 * refused or late. waiting_ decides whether received text counts as a reply. HeadAngleA and
 * HeadAngleB carry the last accepted position from Poll to the planning of the next turn.
 */
#include "lights/probehead/ProbeHead.h"

#include "platform/basic/Basic.h"
#include "platform/devices/MotionGate.h"

namespace lights::probehead {

namespace b = platform::basic;

ProbeHead::ProbeHead(std::function<double()> clock) : clock_(std::move(clock)) {}

bool ProbeHead::SetComPC(int16_t port, int32_t baud, const std::string& parity, int16_t dataBits,
                         int16_t stopBits) {
    error_.clear();
    try {
        // Thrown into the catch below so that this case gets its error text the same way. The
        // catch does not close the port for this number, because it was open before the call.
        if (comPC.PortOpen())
            throw b::RuntimeError(platform::serial::errPortOpen, "Port already open");
        comPC.SetCommPort(port);
        comPC.SetPortOpen(true);
        comPC.binaryInput = false;
        comPC.hardwareHandshake = false;
        comPC.SetSettings(std::to_string(baud) + "," + parity + "," + std::to_string(dataBits) +
                          "," + std::to_string(stopBits));
        comPC.rThreshold = 1;
        comPC.sThreshold = 1;
    } catch (const b::RuntimeError& e) {
        error_ = std::to_string(e.Number()) + "=" + e.what();
        // A port opened before a later step failed is not left half set up.
        if (e.Number() != platform::serial::errPortOpen && comPC.PortOpen())
            comPC.SetPortOpen(false);
        return false;
    }
    HeadAngleA.clear();
    HeadAngleB.clear();
    HeadReplyBuffer.clear();
    waiting_ = false;
    return true;
}

bool ProbeHead::Greet() {
    if (!comPC.PortOpen()) return false;
    try {
        comPC.Output("S\r");
    } catch (const b::RuntimeError& e) {
        error_ = std::to_string(e.Number()) + "=" + e.what();
        return false;
    }
    if (service) service();
    return true;
}

void ProbeHead::Close() {
    if (comPC.PortOpen()) comPC.SetPortOpen(false);
    waiting_ = false;
}

ProbeHead::Turn ProbeHead::PH10U(const std::string& a, const std::string& bText) {
    const TurnCommand t = PlanTurn(a, bText, HeadAngleA, HeadAngleB);
    // Tested before the port, so a turn that needs no movement gives Nothing even when the port is
    // closed.
    if (t.want == 0) return Turn::Nothing;
    if (!comPC.PortOpen()) {
        error_ = "the probe head's port is not open";
        return Turn::NoPort;
    }
    if (!platform::devices::MotionGatePasses(motionHeld && motionHeld(),
                                             platform::devices::MotionPath::ProbeHead, t.text))
        return error_ = "the machine is held while a drawing stands in for it", Turn::NoPort;
    try {
        // Whatever came before the command is no reply to it.
        if (service) service();
        comPC.ClearInput();
        HeadReplyBuffer.clear();
        comPC.Output(t.text);
    } catch (const b::RuntimeError& e) {
        error_ = std::to_string(e.Number()) + "=" + e.what();
        return Turn::NoPort;
    }
    waiting_ = true;
    // With the default replyTimeout, a command sent at clock 100 runs out at 115. A failed write
    // returns earlier and starts no wait.
    deadline_ = clock_() + replyTimeout;
    if (service) service();
    return Turn::Sent;
}

ProbeHead::Event ProbeHead::Poll() {
    Event ev;
    if (!comPC.PortOpen()) return ev;
    if (service) service();
    // The line is read even when no reply is awaited, so stray text does not pile up. A read error
    // counts as nothing received, and a pending wait still ends at its deadline.
    std::string in;
    try {
        in = comPC.Input();
    } catch (const b::RuntimeError&) {
        in.clear();
    }
    if (!waiting_) return ev; // the head's chatter between commands
    HeadReplyBuffer += in;
    // A reply may arrive in pieces over several polls, so the whole buffer is parsed each time.
    // Parsing comes before the deadline test: a reply that is complete by now counts even if late.
    const HeadReply r = ParseProbeHeadReply(HeadReplyBuffer);
    if (r.kind == HeadReply::Incomplete) {
        if (clock_() < deadline_) return ev;
        ev.kind = Event::TimedOut;
    } else if (r.kind == HeadReply::Rejected) {
        ev.kind = Event::Rejected;
    } else {
        ev.kind = Event::Accepted;
        ev.a = r.a;
        ev.b = r.b;
        HeadAngleA = r.a;
        HeadAngleB = r.b;
    }
    if (ev.kind != Event::Accepted) {
        // Where the head stands is unknown now: the next turn sends both axes.
        HeadAngleA.clear();
        HeadAngleB.clear();
    }
    ev.received = HeadReplyBuffer;
    HeadReplyBuffer.clear();
    waiting_ = false;
    return ev;
}

} // namespace lights::probehead
