#pragma once
// A simulated serial counter box on the far end of a pseudo-terminal,
// driven by the simulated machine: it answers the program's requests with
// the records of its letter, sends its touch records or frames when the
// probe touches the part, and signals touches and foot-switch presses on a
// second line where the box has one. Nothing runs in the background:
// Service() does one round (the program calls it from its polling and its
// bounded waits; tests call it directly). Faults can be injected: noise
// before a record, a lost byte, a record split over two rounds, silence.
#include "platform/serial/Pty.h"
#include "platform/simdevices/BoxEncoders.h"

#include <array>
#include <memory>
#include <string>

namespace platform::sim {
class SimMachine;
}

namespace platform::simdevices {

struct BoxSimOptions {
    std::string letter; // C D F G H I J K L M Q S T U V, "O" the motion box
    BoxLayout layout;
    bool touchSignalType = false; // C, L: sub-type "1" (requests, touch mark)
    int zMode = 0;                // 1, 2: a separate Z scale on the second line
    bool switchLine = false;      // a switch on the second line (touch or foot switch)
    bool addChecksum = false;     // O: frames carry the XOR byte
    int zMuxLen = 13;             // Z scale mode 2 record length
};

class SerialBoxSim {
public:
    SerialBoxSim(sim::SimMachine& machine, BoxSimOptions options);
    ~SerialBoxSim();

    const std::string& MainDevice() const { return main_->SlaveName(); }
    const std::string& SecondDevice() const { return second_->SlaveName(); }
    // The layout as the program's set-up read it (the lines stay).
    void SetOptions(BoxSimOptions options) { o_ = std::move(options); }

    void Service();

    bool silent = false; // requests are read and not answered

private:
    // The tests' hand on the box: the faults of the next record, the layout
    // it answers with, what it received and the motion box's state.
    friend struct SerialBoxSimReach;

    Vec Value(bool latched) const; // mm, or counts / 1000 for C and L
    void Send(std::string record);
    void AnswerRequests();
    void OnTouch();
    size_t Take(const std::string& token);

    sim::SimMachine& m_;
    BoxSimOptions o_;
    std::unique_ptr<serial::PtyPair> main_, second_;
    // received_: everything the program has sent on the main line.
    std::string inbox_, inbox2_, received_;
    // Faults, each for the next record sent on the main line: bytes ahead of
    // it, a byte left out, a split (the rest goes out the next round), the
    // record twice in one write.
    std::string deferred_, noise_;
    size_t drop_ = std::string::npos, split_ = std::string::npos;
    bool double_ = false;
    uint32_t touches_ = 0, presses_ = 0;
    bool markPending_ = false; // a touch not yet reported by the touch mark
    bool xSinceTouch_ = false; // C: an X reply of the touch went out
    // The switch line signals once the box has answered after the touch or
    // press, so that the program's next reading holds the touch position.
    int switchAfter_ = -1;
    int answered_ = 0;
    Vec latched_{};
    // Motion box.
    void MotionCommand(uint8_t cmd, const std::string& fields);
    // The speed level of its moves and jogs (1..10, 10 mm/s per level for
    // moves, 2 mm/s per level for jogs).
    int speedLevel_ = 4;
    // Its origin (scale counts; 193 sets all axes, 177 Z only).
    std::array<int64_t, 3> origin_{};
    bool boxMoving_ = false; // a move frame's arrival reply is due
};

} // namespace platform::simdevices
