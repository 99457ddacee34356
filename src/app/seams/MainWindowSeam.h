#pragma once
// What the other links ask of the main window's link.

namespace app {

class MainWindowSeam {
public:
    virtual ~MainWindowSeam() = default;
    // One tick of the polling loop.
    virtual void PollOnce() = 0;
};

} // namespace app
