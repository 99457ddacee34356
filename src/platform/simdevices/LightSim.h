#pragma once
// Simulated light controllers on the far end of pseudo-terminals: types 1
// and 3 (channel digit, level, CR; answered with CR), type 5 (F0h, channel,
// 0Fh, level; C3h when told to refuse) and type 2 (two single-channel boxes,
// one per line, taking a level byte, "P" to start and "p" to stop). The
// levels light the simulated camera's frames. Nothing runs in the
// background: Service() does one round.
#include "platform/serial/Pty.h"

#include <array>
#include <memory>
#include <string>

namespace platform::sim {
class SimCamera;
}

namespace platform::simdevices {

class LightSim {
public:
    // `camera` may be null (levels only).
    LightSim(sim::SimCamera* camera, int type);

    const std::string& MainDevice() const { return main_->SlaveName(); }
    const std::string& SecondDevice() const { return second_->SlaveName(); }
    int Type() const { return type_; }

    void Service();

    bool silent = false;       // types 1 and 3: frames taken, no CR sent
    bool refuseNext = false;   // type 5: the next frame is answered with C3h
    bool splitReplies = false; // types 1 and 3: the CR comes a round late

private:
    // The tests' reading of the levels held, what the lines received and the
    // type 2 boxes.
    friend struct LightSimReach;

    void SetLevel(int channel, int level);
    void TakeMain();
    void TakeBox(std::string& inbox, int box);

    sim::SimCamera* camera_;
    int type_;
    std::unique_ptr<serial::PtyPair> main_, second_;
    // Everything received on the main line and on the second one.
    std::string inbox_, inbox2_, received_, received2_;
    // Level of channel n at [n-1] as the controller holds it.
    std::array<int, 6> levels_{};
    // Type 2: whether each box was started ("P") and not stopped ("p").
    std::array<bool, 2> boxOn_{};
    int owedReplies_ = 0;
};

} // namespace platform::simdevices
