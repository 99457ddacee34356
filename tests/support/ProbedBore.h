#pragma once
// A bore probed as an operator probes it on the simulator window, for a
// circle that is armed and waiting for its touches.
#include <functional>
#include <memory>
#include <string>

#include "OperatorSteps.h"
#include "SimulatorHand.h"
#include "WindowHand.h"

// Adds to `steps` the touches of the armed circle on the bore's wall (one per
// point it waits for, up to four, `points` read when the steps run; each
// touch waits until the count shown by `pointsLeft` has gone down), then the
// back-off into the bore's middle while the approach wait window is open.
inline void ProbeBore(OperatorSteps& steps, SimulatorHand& hand, std::function<int()> pointsLeft,
                      const SimulatorHand::Vec3& bore, std::shared_ptr<int> points) {
    static const char* towards[] = {"+X", "+Y", "-X", "-Y"};
    for (int i = 0; i < 4; ++i)
        steps.Then(
            "touch " + std::to_string(i + 1),
            [pointsLeft, points, i] { return i >= *points || pointsLeft() == *points - i; },
            [&hand, points, i, bore] {
                if (i < *points) hand.TouchFrom(bore, towards[i]);
            });
    steps.Then(
        "the wait window", [] { return Shown("frmVEDUMMY") != nullptr; },
        [&hand, bore] { hand.SetPosition(bore); });
}
