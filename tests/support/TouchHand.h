#pragma once
// The probe hand of the tests that run the main loop on the simulated
// machine without the application: up to a clearance height where the stage
// stands, across above the start point and down to it, one pass of the main
// loop, the touch toward `dir`, a tenth of a second later another pass, and
// back to the start point, as an operator backs off the part.
#include "ManualClock.h"
#include "platform/sim/Clock.h"
#include "platform/sim/SimMachine.h"

#include <gtest/gtest.h>

namespace testhands {

// Returns the latched tip centre of the touch; a touch that finds no part
// fails the test, leaves the stage where the probe stopped and returns `from`.
template <class Pass>
platform::sim::Vec3 TouchFrom(platform::sim::SimMachine& machine, platform::sim::ManualClock& clock,
                              double clearZ, platform::sim::Vec3 from, platform::sim::Vec3 dir,
                              Pass pass) {
    const platform::sim::Vec3 now = machine.Position();
    machine.SetPosition({now.x, now.y, clearZ});
    machine.SetPosition({from.x, from.y, clearZ});
    machine.SetPosition(from);
    pass();
    if (!machine.Touch(dir)) {
        ADD_FAILURE() << "no contact from " << from.x << ", " << from.y << ", " << from.z;
        return from;
    }
    const platform::sim::Vec3 at = machine.LatchedPosition();
    clock.Advance(0.1);
    pass();
    machine.SetPosition(from);
    return at;
}

} // namespace testhands
