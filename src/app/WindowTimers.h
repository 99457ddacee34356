#pragma once
// The measuring window's two timers as the links switch them: the polling
// loop (Timer1) and the motion controller's joystick (Timer2). Without the
// window there is nothing to switch.
namespace app {

struct AppParts;

void SetPollingTimer(AppParts& p, bool on);
void SetJoystickTimer(AppParts& p, bool on);

} // namespace app
