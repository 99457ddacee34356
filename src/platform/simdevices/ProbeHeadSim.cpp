/*
 * Plays a probe head that is given a target first and turned by a separate command. Take() stores
 * the target or marks it bad, and "U" either refuses it or starts a timed turn. Service() ends the
 * turn once the clock reaches dueAt_, moves the machine's tip and reports the angles.
 */
#include "platform/simdevices/ProbeHeadSim.h"

#include "platform/basic/Basic.h"
#include "platform/sim/SimMachine.h"

#include <cmath>
#include <numbers>

namespace platform::simdevices {

namespace b = platform::basic;

namespace {
constexpr double kDeg = std::numbers::pi / 180;

// 97.5 / 7.5 is 13 and passes; 100 / 7.5 is 13.33 and fails. The NaN that Number() returns for bad
// text fails the range comparisons, so it needs no test of its own.
bool OnGrid(double v, double lo, double hi) {
    const double steps = v / 7.5;
    return v >= lo && v <= hi && std::fabs(steps - std::round(steps)) < 1e-9;
}

// The whole text as a plain decimal number; NaN when it is none.
double Number(const std::string& t) {
    return b::IsNumeric(t) ? b::ToNumber(t) : std::nan("");
}
} // namespace

ProbeHeadSim::ProbeHeadSim(sim::SimMachine* machine, const sim::Clock& clock)
    : machine_(machine), clock_(clock), line_(std::make_unique<serial::PtyPair>()) {}

// The offset is zero at A 0. With a 50 mm stylus, A 90 and B 0 give (50, 0, 50): the tip swings
// out sideways and rises to the pivot's height.
sim::Vec3 ProbeHeadSim::TipOffset(double a, double bAngle) const {
    const double s = std::sin(a * kDeg);
    return {stylus * s * std::cos(bAngle * kDeg), stylus * s * std::sin(bAngle * kDeg),
            stylus * (1 - std::cos(a * kDeg))};
}

void ProbeHeadSim::Service() {
    if (!pieces_.empty()) {
        // Each round sends up to a third of the reply as it stood whole.
        const size_t n = std::min(pieces_.size(), pieceSize_);
        line_->Write(pieces_.substr(0, n));
        pieces_.erase(0, n);
    }
    if (turning_ && clock_.Now() >= dueAt_) {
        turning_ = false;
        a_ = wantA_, b_ = wantB_;
        if (machine_) machine_->TurnTip(TipOffset(a_, b_));
        Answer("A" + b::Format(a_, "##0.0") + "B" + b::Format(b_, "##0.0") + "\r");
    }
    const std::string in = line_->Read();
    received_ += in;
    inbox_ += in;
    for (size_t cr; (cr = inbox_.find('\r')) != std::string::npos;) {
        const std::string command = inbox_.substr(0, cr);
        inbox_.erase(0, cr + 1);
        Take(command);
    }
}

void ProbeHeadSim::Take(const std::string& command) {
    if (command == "S") return; // the greeting
    if (command == "U") {
        if (wantBad_ || refuseNext) {
            wantBad_ = false;
            refuseNext = false;
            // Back to the angles reached, so a later command that names one angle does not pick up
            // the other from the refused target.
            wantA_ = a_, wantB_ = b_;
            Answer("?\r");
            return;
        }
        turning_ = true;
        dueAt_ = clock_.Now() + turnTime;
        return;
    }
    // "A<a>", "B<b>" or "A<a>B<b>": the next turn's target.
    const size_t pa = command.find('A'), pb = command.find('B');
    if (pa == 0) {
        // For "A15B30" pb is 3, so two characters, "15", are taken; without a "B" the rest of the
        // text is.
        const double a = Number(command.substr(1, pb == std::string::npos ? pb : pb - 1));
        if (OnGrid(a, 0, 105))
            wantA_ = a;
        else
            wantBad_ = true;
    }
    if (pb != std::string::npos && (pa == 0 || pb == 0)) {
        const double bAngle = Number(command.substr(pb + 1));
        if (OnGrid(bAngle, -180, 180))
            wantB_ = bAngle;
        else
            wantBad_ = true;
    }
    if (pa != 0 && pb != 0) wantBad_ = true;
}

void ProbeHeadSim::Answer(const std::string& reply) {
    if (silent) return;
    if (!splitReplies) {
        line_->Write(reply);
        return;
    }
    // Rounded up so that three pieces suffice: 11 characters go out as 4, 4 and 3.
    pieceSize_ = (reply.size() + 2) / 3;
    line_->Write(reply.substr(0, pieceSize_));
    pieces_ = reply.substr(pieceSize_);
}

} // namespace platform::simdevices
