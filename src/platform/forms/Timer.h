#pragma once
// The forms runtime's timer control on a QTimer: it ticks every `Interval`
// milliseconds while `Enabled` is true and the interval is above 0
// (Interval 0 stops it, as do Enabled False). Enabled starts true and the
// interval 0, as a new control has them. Switching it on, or setting the
// interval while it is on, starts a fresh count. A tick that comes due while
// the previous tick's handler still runs (a wait loop inside it handing the
// event loop a turn) is dropped rather than run nested.
#include <QObject>
#include <QTimer>

struct TimerReach;

namespace platform::forms {

class Timer : public QObject {
    Q_OBJECT
    // The tests see whether it counts through tests/support/TimerReach.h.
    friend struct ::TimerReach;

public:
    explicit Timer(QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // 0 .. 65535 ms; anything else raises error 380 (invalid property value).
    void SetInterval(int milliseconds);

    // Runs one tick now, as the timer would (tests drive timers this way
    // instead of waiting). Returns false, running nothing, when the timer is
    // stopped or a tick is already running.
    bool Fire();

signals:
    void Tick(); // the control's Timer event

private:
    void restart();

    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 0;
    bool inTick_ = false;
};

} // namespace platform::forms
