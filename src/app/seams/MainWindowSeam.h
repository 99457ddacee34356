#pragma once
// What the other links ask of the main window's link.
#include <cstdint>

namespace app {

class MainWindowSeam {
public:
    virtual ~MainWindowSeam() = default;
    // One tick of the polling loop.
    virtual void PollOnce() = 0;
    // A new drawing: the elements, the 3-D view and the result windows cleared.
    virtual void StartNewDrawing() = 0;
    // The result windows in one of their layouts.
    virtual void ShowResultLayout(int16_t resultViewType) = 0;
};

} // namespace app
