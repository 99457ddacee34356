#pragma once
// A simulated motorised probe head on the far end of a pseudo-terminal. It
// takes "S" + CR (greeting), "A<a>" and/or "B<b>" + CR (the target) and "U" +
// CR (turn), turns after `turnTime` seconds and answers "A<a>B<b>" + CR with
// the angles reached; a target off the 7.5-degree grid or out of range (A
// 0..105, B -180..180) is answered with "?" + CR. Turning moves the
// simulated tip: the stylus hangs `stylus` mm below the head's pivot, tilted
// by A and turned by B. Nothing runs in the background: Service() does one
// round.
#include "platform/serial/Pty.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Part.h"

#include <memory>
#include <string>

namespace platform::sim {
class SimMachine;
}

namespace platform::simdevices {

class ProbeHeadSim {
public:
    // `machine` may be null (angles only).
    ProbeHeadSim(sim::SimMachine* machine, const sim::Clock& clock);

    const std::string& Device() const { return line_->SlaveName(); }
    void Service();

    bool silent = false;       // takes commands, never answers
    bool splitReplies = false; // the reply comes in three pieces, a round apart
    bool refuseNext = false;   // the next turn is answered with "?" (a head fault)
    double turnTime = 0.2;     // s from "U" to the reply
    double stylus = 50;        // mm from the pivot to the tip centre

    // Where the tip centre stands at (a, b) from where it stands at A 0.
    sim::Vec3 TipOffset(double a, double b) const;

private:
    // The tests' reading of the angles reached and what was received.
    friend struct ProbeHeadSimReach;

    void Take(const std::string& command);
    void Answer(const std::string& reply);

    sim::SimMachine* machine_;
    const sim::Clock& clock_;
    std::unique_ptr<serial::PtyPair> line_;
    std::string inbox_, received_; // received_: everything received
    double a_ = 0, b_ = 0;         // the angles reached
    double wantA_ = 0, wantB_ = 0;
    bool wantBad_ = false;
    bool turning_ = false;
    double dueAt_ = 0;
    std::string pieces_; // the rest of a reply sent in pieces
    size_t pieceSize_ = 1;
};

} // namespace platform::simdevices
