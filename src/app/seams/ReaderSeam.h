#pragma once
// What the other links ask of the counter reader's link.

namespace app {

class ReaderSeam {
public:
    virtual ~ReaderSeam() = default;
    // Resets the serial box.
    virtual void SendFBoxReset() = 0;
};

} // namespace app
