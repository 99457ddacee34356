#pragma once
// What the other links ask of the serial box's test window: the bytes and
// frames it echoes while it is open.
#include <string>

namespace app {

class Rs232TestSeam {
public:
    virtual ~Rs232TestSeam() = default;
    // Bytes the main loop read from the box.
    virtual void BoxBytesIn(const std::string& bytes) = 0;
    // A request frame the main loop sent to the box.
    virtual void BoxRequestOut(const std::string& frame) = 0;
    // A frame the moves sent to the box.
    virtual void EchoBoxFrame(const std::string& frame) = 0;
};

} // namespace app
