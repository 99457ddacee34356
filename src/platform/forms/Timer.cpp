/*
 * Emits Tick from a QTimer: the setters store their value and leave starting or stopping to
 * restart(), while Fire() checks the state again before it emits.
 */
#include "platform/forms/Timer.h"

#include "platform/basic/Basic.h"

namespace platform::forms {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

void Timer::restart() {
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void Timer::SetInterval(int milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535)
        throw basic::RuntimeError(380, "Invalid property value");
    interval_ = milliseconds;
    restart();
}

bool Timer::Fire() {
    if (!enabled_ || interval_ <= 0 || inTick_) return false;
    // The destructor clears inTick_ even when a handler throws; otherwise each later tick would be
    // dropped.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{inTick_};
    inTick_ = true;
    emit Tick();
    return true;
}

} // namespace platform::forms
