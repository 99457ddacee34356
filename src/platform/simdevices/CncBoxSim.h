#pragma once
// A simulated serial CNC box on the far end of a pseudo-terminal, driven by
// the simulated machine. It answers every command frame with "@" + code +
// "00OK", carries the commands out on the stage (absolute and relative moves
// at its high or low speed, stop, home), answers status requests with STAT
// frames (counts, the latch after a touch, the return position once it has
// backed off by its return distance, busy while moving, the key pressed on
// its keypad) and can be made to fail: silence, late answers, a bad
// checksum, alarm bits. Nothing runs in the background: Service() does one
// round.
#include "platform/serial/Pty.h"
#include "platform/sim/Part.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform::sim {
class SimMachine;
}

namespace platform::simdevices {

class CncBoxSim {
public:
    explicit CncBoxSim(sim::SimMachine& machine);
    ~CncBoxSim();

    const std::string& Device() const { return line_->SlaveName(); }
    void Service();

    // The keypad: the code goes out with the next status frame.
    void PressKey(const std::string& code) { keys_.push_back(code); }
    // The keypad's jog keys: the box moves the stage by `mm` along one axis
    // at its present speed.
    void Jog(int axis, double mm);

    // --- faults ---
    bool silent = false;    // nothing is answered, not even status requests
    double answerDelay = 0; // seconds between a command and its answer
    int alarmBits = 0;      // ORed into the status byte of every frame

private:
    // The tests' hand on the line: a bad checksum on the next frame, bytes
    // written as they stand; and the lines the program sent.
    friend struct CncBoxSimReach;

    void Command(const std::string& line);
    void Answer(const std::string& code);
    void Stat();
    void Queue(std::string text);
    sim::Vec3 CountsToPosition(const std::array<int64_t, 3>& counts) const;

    sim::SimMachine& m_;
    std::unique_ptr<serial::PtyPair> line_;
    std::string inbox_;
    std::vector<std::string> lines_; // what the program sent, without CR LF
    struct Due {
        double at;
        std::string text;
    };
    std::deque<Due> out_;
    std::deque<std::string> keys_;
    bool badSum_ = false; // the next frame's checksum is spoiled
    uint32_t touches_ = 0;
    sim::Vec3 lastFree_{};
    bool latchPending_ = false, returnPending_ = false;
    std::array<int64_t, 3> latched_{};
    double returnDist_ = 3;
    double highSpeed_ = 12, lowSpeed_ = 4; // mm/s
    bool high_ = true;
    bool programControl_ = false;
};

} // namespace platform::simdevices
