/*
 * Passes each switch on to the measuring window and keeps no timer state here.
 */
#include "app/WindowTimers.h"

#include "app/AppParts.h"

namespace app {

void SetPollingTimer(AppParts& p, bool on) {
    if (p.w.vemm) p.w.vemm->SetPolling(on);
}

void SetJoystickTimer(AppParts& p, bool on) {
    if (p.w.vemm) p.w.vemm->SetJoystick(on);
}

} // namespace app
