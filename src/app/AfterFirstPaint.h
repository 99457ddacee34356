#pragma once
// Work that the first look of a window does not need: run once the window
// has been painted for the first time, so that it is on the screen sooner.
#include <functional>

class QWidget;

namespace app {

// Runs `work` once, from the event loop, after `window`'s first paint; not
// at all when the window goes away before it was painted.
void AfterFirstPaint(QWidget& window, std::function<void()> work);

} // namespace app
