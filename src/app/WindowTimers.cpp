#include "app/WindowTimers.h"

#include <QTimer>

#include "app/AppParts.h"

namespace app {
namespace {

void Switch(QTimer* timer, bool on) {
    if (on)
        timer->start();
    else
        timer->stop();
}

} // namespace

void SetPollingTimer(AppParts& p, bool on) {
    if (p.w.vemm) Switch(p.w.vemm->Timer1, on);
}

void SetJoystickTimer(AppParts& p, bool on) {
    if (p.w.vemm) Switch(p.w.vemm->Timer2, on);
}

} // namespace app
