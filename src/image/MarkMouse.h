#pragma once
// The marks' share of the mouse on the frozen picture: while the marks take
// the mouse, the window hands every press, move and release to them and
// shows the pointer they ask for.
#include <cstdint>

namespace image {

class MarkMouse {
public:
    virtual ~MarkMouse() = default;
    virtual void MarkMouseDown(int16_t Button, int16_t Shift, float X, float Y) = 0;
    virtual void MarkMouseMove(int16_t Button, int16_t Shift, float X, float Y) = 0;
    virtual void MarkMouseUp(int16_t Button, int16_t Shift, float X, float Y) = 0;
    // The pointer kind to show (1 arrow, 2 cross, 3 I-beam, 5 size all,
    // 6..9 sizing, 10 up arrow).
    virtual int16_t MarkPointer() = 0;
};

} // namespace image
