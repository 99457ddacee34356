/*
 * Runs the light controller against a simulated light box joined to its two serial ports, and
 * checks the bytes sent, the levels the box took and the time spent waiting for replies. A port
 * must be opened first, by hand or through Initial, or Send puts nothing on the line. The
 * simulator advances through the controller's service hook; for type 2, whose frames await no
 * reply, the tests also call Service themselves before reading the box. LightSimReach gives access
 * to what the simulator received.
 */
#include "lights/control/LightController.h"
#include "LightSimReach.h"
#include "ManualClock.h"

#include "TempHome.h"
#include "platform/basic/Basic.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/sim/SimCamera.h"
#include "platform/simdevices/LightSim.h"

#include <gtest/gtest.h>

using namespace lights;
using platform::simdevices::LightSim;
using platform::simdevices::LightSimReach;

namespace {
// A controller on the simulated light box's lines.
struct Rig {
    // Declared before the controller so that it is destroyed after it: the controller's ports use
    // the simulator's devices and its service hook calls into the simulator.
    LightSim sim;
    LightController c{"LightTest.INI"};
    explicit Rig(int type, platform::sim::SimCamera* camera = nullptr) : sim(camera, type) {
        c.Comm3.SetDeviceOverride(sim.MainDevice());
        c.Comm4.SetDeviceOverride(sim.SecondDevice());
        c.Comm3.binaryInput = c.Comm4.binaryInput = true;
        // Lets the box take a frame and answer while Send is still waiting. The hook captures
        // this, so a Rig must stay where it was built.
        c.service = [this] { sim.Service(); };
    }
};
} // namespace

// Level 200 is byte C8, and type 3 sends the same frame twice. The half-second limit lies well
// below the one-second timeout, so passing it means the reply ended the wait. Levels counts from
// 0, so channel 3 is at index 2.
TEST(LightController, FramesReachTheControllerAndItsReplyEndsTheWait) {
    for (int type : {1, 3}) {
        Rig r(type);
        r.c.Comm3.SetPortOpen(true);
        const double t0 = r.c.now();
        r.c.Send(static_cast<int16_t>(type), 3, 200);
        EXPECT_LT(r.c.now() - t0, 0.5);
        EXPECT_FALSE(r.c.LastTimedOut()); // the reply came
        EXPECT_EQ(LightSimReach::Levels(r.sim)[2], 200);
        EXPECT_EQ(LightSimReach::Received(r.sim), type == 1 ? "3\xC8\r" : "3\xC8\r3\xC8\r");
    }
}

TEST(LightController, ASilentControllerCostsOneSecondAndASplitReplyStillEndsTheWait) {
    Rig r(1);
    r.c.Comm3.SetPortOpen(true);
    r.sim.silent = true;
    double t0 = r.c.now();
    r.c.Send(1, 1, 50);
    const double waited = r.c.now() - t0;
    EXPECT_GE(waited, 1.0);
    EXPECT_LT(waited, 1.5);
    EXPECT_TRUE(r.c.LastTimedOut());
    EXPECT_EQ(LightSimReach::Levels(r.sim)[0], 50); // taken all the same

    r.sim.silent = false;
    // A reply arriving in pieces must still be recognised as a whole; otherwise this Send would
    // run into the same one-second timeout as above.
    r.sim.splitReplies = true;
    t0 = r.c.now();
    r.c.Send(1, 2, 60);
    EXPECT_FALSE(r.c.LastTimedOut()); // the reply came
    EXPECT_LT(r.c.now() - t0, 0.5);
}

TEST(LightController, TypeFiveReportsARefusalAndTypeTwoDrivesTwoBoxes) {
    Rig five(5);
    five.c.Comm3.SetPortOpen(true);
    // For type 5 the result of Send is true when the box refuses, not when it succeeds.
    EXPECT_FALSE(five.c.Send(5, 2, 100));
    five.sim.refuseNext = true;
    EXPECT_TRUE(five.c.Send(5, 2, 101));
    EXPECT_EQ(LightSimReach::Levels(five.sim)[1], 101);

    Rig two(2);
    two.c.Initial(2, {});
    EXPECT_TRUE(two.c.Comm3.PortOpen());
    EXPECT_TRUE(two.c.Comm4.PortOpen());
    two.c.Send(2, 2, 65);
    two.c.Send(2, 3, 65); // no third box
    two.sim.Service();
    EXPECT_TRUE(LightSimReach::BoxOn(two.sim, 1));
    EXPECT_TRUE(LightSimReach::BoxOn(two.sim, 2));
    EXPECT_EQ(LightSimReach::Levels(two.sim)[1], 65);
    // Level 65 is the byte "A". The literal is split because "\x01A" would be read as the single
    // hex escape 1A.
    EXPECT_EQ(LightSimReach::Received2(two.sim), "P\x01"
                                                 "A");
    // Started again while open: the opens are skipped, "P" and levels go out.
    two.c.Initial(2, {});
    two.c.Finish(2);
    two.sim.Service();
    EXPECT_FALSE(LightSimReach::BoxOn(two.sim, 1));
    EXPECT_FALSE(two.c.Comm3.PortOpen());
    // Each Initial sends "P" and the start level 1, and Finish adds "p" before closing the port.
    // The 65 for lamp 2 is absent because it went to the second box.
    EXPECT_EQ(LightSimReach::Received(two.sim), "P\x01P\x01p");
}

TEST(LightController, ClosedPortSendsNothingAndBadLevelsFail) {
    Rig r(1);
    r.c.Send(1, 1, 50);
    r.sim.Service();
    EXPECT_TRUE(LightSimReach::Received(r.sim).empty());
    r.c.Comm3.SetPortOpen(true);
    // The port is open by now, so the exception comes from the level: 256 does not fit the single
    // byte a frame has for it.
    EXPECT_THROW(r.c.Send(1, 1, 256), platform::basic::RuntimeError);
    r.c.Finish(1); // nothing for type 1
    EXPECT_TRUE(r.c.Comm3.PortOpen());
}

TEST(LightController, LevelsLightTheSimulatedFrame) {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine(clock);
    platform::sim::SimCamera camera(machine);
    Rig r(1, &camera);
    r.c.Comm3.SetPortOpen(true);
    r.c.Send(1, 1, 100);
    const double dim = camera.light;
    r.c.Send(1, 2, 200);
    EXPECT_GT(camera.light, dim);
    // The levels of the two channels add up: (100 + 200) / 508.
    EXPECT_NEAR(camera.light, 300 / 508.0, 1e-9);
}

TEST(LightController, TypeTwoStartsOnlyWithALevelOfItsSteps) {
    // The stored level of lamp 1 and what the start sends: a level outside
    // the box's 1..63 steps goes out as the key's default 1 and is listed.
    const struct {
        const char* stored;
        char sent;
        bool listed;
    } cases[] = {
        {"63", 63, false}, {"1", 1, false},     {"0", 1, true},  {"64", 1, true},
        {"200", 1, true},  {"2000", 1, true},   {"-1", 1, true}, {"1E30", 1, true},
        {"inf", 1, true},  {"1E-300", 1, true},
    };
    // Stands before the loop so that the settings written by each case go to a temporary home.
    TempHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::profile::WritePrivateProfileString("LIGHT", "CH1", c.stored, "LightTest.INI");
        // The list of replaced settings outlives a Rig, so it is emptied before each start; an
        // entry left by an earlier case would spoil the count below.
        platform::profile::ResetReplacedSettings();
        Rig two(2);
        two.c.Initial(2, {});
        two.sim.Service();
        EXPECT_EQ(LightSimReach::Received(two.sim), std::string("P") + c.sent);
        const auto replaced = platform::profile::TakeReplacedSettings();
        ASSERT_EQ(replaced.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(replaced[0].key, "CH1");
            EXPECT_EQ(replaced[0].found, c.stored);
        }
        two.c.Finish(2);
    }
}
