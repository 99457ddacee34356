#pragma once
// A simulated serial lens changer on the far end of a pseudo-terminal. It
// holds a lens at each position that the camera has a zoom step for (the
// camera's first step at position 1) and answers the program's requests:
// "rRAR" CR with "aRAR" + the lens in place + CR, "cRDC" + n + CR with
// "oRDC" + n + CR after turning lens n in, or "nRDC" + n + CR for a position
// that holds no lens. A person may turn the lens by hand (the simulator
// window). Nothing runs in the background: Service() does one round. Faults
// can be injected: silence, a reply replaced, a reply split over two
// rounds, bytes sent unasked.
#include "platform/serial/Pty.h"

#include <memory>
#include <string>

namespace platform::sim {
class SimCamera;
}

namespace platform::simdevices {

class LensChangerSim {
public:
    // `camera` may be null: then five positions, none switching a picture.
    explicit LensChangerSim(sim::SimCamera* camera);
    ~LensChangerSim();

    const std::string& Device() const { return line_->SlaveName(); }
    void Service();

    // The lens in place, 1..Positions().
    int Lens() const { return lens_; }
    int Positions() const { return positions_; }
    // Turns lens `position` in (as the changer's own command does); a
    // position without a lens is refused: false.
    bool Turn(int position);

    bool silent = false; // requests are read and not answered

private:
    // The tests' hand on the line: a reply replaced or split, bytes sent
    // unasked; and what the program has sent.
    friend struct LensChangerSimReach;

    void Answer(const std::string& request);
    void Send(std::string reply);

    sim::SimCamera* camera_;
    std::unique_ptr<serial::PtyPair> line_;
    int positions_ = 5;
    int lens_ = 1;
    std::string inbox_, received_; // received_: everything the program has sent
    // The next reply: replaced by these bytes when there are any, split
    // before byte `split_` (the rest goes out the next round).
    std::string replace_, deferred_;
    size_t split_ = std::string::npos;
};

} // namespace platform::simdevices
