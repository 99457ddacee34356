#pragma once
// The lens dialog's question to the serial lens changer: which lens is in
// place. The request "rRAR" + CR goes out, the event loop runs between polls
// of the port, the request is repeated every 15500 polls, a reply of six
// characters or more that does not begin with "a" is dropped and the request
// sent again, and the fifth character of the reply is the lens number. A
// changer that never answers is given up after a bound of time.
#include <cstdint>
#include <functional>
#include <string>

namespace optics {

// The lens changer's port as the query uses it.
struct LensChangerPort {
    std::function<int32_t()> InBufferCount;
    // Everything waiting; the input count is cleared.
    std::function<std::string()> Input;
    std::function<void(const std::string&)> Output;
    // The event loop, run once.
    std::function<void()> DoEvents;
    // Seconds on a monotonic clock.
    std::function<double()> Now;
};

struct LensQueryAnswer {
    bool answered = false;
    std::string shown;  // the reply's fifth character (empty when none came)
    uint8_t lensNo = 0; // its value, 0 when it is no digit
};

constexpr double kLensQueryGiveUp = 5.0; // s
constexpr int kLensQueryRepeat = 15500;  // polls between requests

// Asks the changer; on an answer `lensNo` takes the lens number, else it is
// left as it was.
LensQueryAnswer QueryLensInPlace(const LensChangerPort& port, uint8_t& lensNo,
                                 double giveUpSeconds = kLensQueryGiveUp);

} // namespace optics
