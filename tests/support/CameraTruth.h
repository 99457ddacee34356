#pragma once
// The simulated camera's zoom step in use, read from its public steps: the
// scale and the optical centre a test checks the program's pixels against.
#include "platform/sim/SimCamera.h"

namespace truth {

inline const platform::sim::ZoomStep& CurrentStep(platform::sim::SimCamera& camera) {
    return camera.Steps()[static_cast<size_t>(camera.Step())];
}

} // namespace truth
