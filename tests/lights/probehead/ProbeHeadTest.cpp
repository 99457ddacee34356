// The head link on a pseudo-terminal with the simulated head: greeting,
// turns, replies whole and in pieces, refusals and silence, and the
// simulated tip following the head.
#include <gtest/gtest.h>

#include "DeviceLog.h"
#include "ManualClock.h"
#include "ProbeHeadSimReach.h"
#include "lights/probehead/ProbeHead.h"
#include "platform/sim/SimMachine.h"
#include "platform/simdevices/ProbeHeadSim.h"

#include <cmath>
#include <thread>

using lights::probehead::ProbeHead;

namespace {

struct HeadOnPty : ::testing::Test {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::simdevices::ProbeHeadSim sim{&machine, clock};
    ProbeHead head{[this] { return clock.Now(); }};

    void SetUp() override {
        head.comPC.SetDeviceOverride(sim.Device());
        head.service = [this] { sim.Service(); };
        ASSERT_TRUE(head.SetComPC(2, 9600, "N", 8, 1)) << head.LastError();
    }
    // Polls as the window's timer does, the clock stepping 0.05 s a round.
    ProbeHead::Event PollUntilDone(int rounds = 400) {
        for (int i = 0; i < rounds; ++i) {
            const ProbeHead::Event e = head.Poll();
            if (e.kind != ProbeHead::Event::None) return e;
            clock.Advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }
};

} // namespace

TEST_F(HeadOnPty, GreetsTurnsAndMovesTheSimulatedTip) {
    ASSERT_TRUE(head.Greet());
    head.Poll();
    EXPECT_EQ(CommandCount(platform::simdevices::ProbeHeadSimReach::Received(sim), "S"), 1);
    const auto before = machine.Position();
    ASSERT_EQ(head.PH10U("15", "30"), ProbeHead::Turn::Sent);
    EXPECT_TRUE(head.Waiting());
    const ProbeHead::Event e = PollUntilDone();
    ASSERT_EQ(e.kind, ProbeHead::Event::Accepted) << e.received;
    EXPECT_EQ(e.a, "15.0");
    EXPECT_EQ(e.b, "30.0");
    EXPECT_FALSE(head.Waiting());
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::Received(sim), "S\rA15.0B30.0\rU\r");
    // The tip swung out by the stylus: the scales (the carriage) stay put.
    const auto off = sim.TipOffset(15, 30);
    EXPECT_NEAR(off.x, 50 * std::sin(15 * M_PI / 180) * std::cos(30 * M_PI / 180), 1e-12);
    const auto after = machine.Position();
    EXPECT_NEAR(after.x - before.x, off.x, 1e-9);
    EXPECT_NEAR(after.z - before.z, off.z, 1e-9);
    EXPECT_EQ(machine.Counts(0), machine.CountsAt(0, before.x));
    // Already there: nothing goes out.
    EXPECT_EQ(head.PH10U("15.0", "30.0"), ProbeHead::Turn::Nothing);
    ASSERT_EQ(head.PH10U("", "90.0"), ProbeHead::Turn::Sent);
    EXPECT_EQ(PollUntilDone().kind, ProbeHead::Event::Accepted);
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::Received(sim).substr(
                  platform::simdevices::ProbeHeadSimReach::Received(sim).size() - 8),
              "B90.0\rU\r");
}

TEST_F(HeadOnPty, EveryOutcomeOfATurnEndsTheWait) {
    struct Case {
        const char* name;
        bool silent, split;
        const char *a, *b;
        ProbeHead::Event::Kind kind;
    } cases[] = {
        {"in three pieces", false, true, "7.5", "-90", ProbeHead::Event::Accepted},
        {"an impossible angle", false, false, "3.7", "0", ProbeHead::Event::Rejected},
        {"a silent head", true, false, "15", "30", ProbeHead::Event::TimedOut},
    };
    for (const Case& c : cases) {
        sim.silent = c.silent;
        sim.splitReplies = c.split;
        head.HeadAngleA.clear();
        head.HeadAngleB.clear();
        ASSERT_EQ(head.PH10U(c.a, c.b), ProbeHead::Turn::Sent) << c.name;
        const ProbeHead::Event e = PollUntilDone();
        EXPECT_EQ(e.kind, c.kind) << c.name << ": " << e.received;
        EXPECT_FALSE(head.Waiting()) << c.name;
        EXPECT_TRUE(head.HeadReplyBuffer.empty()) << c.name;
    }
    // After the silence the head answers again, and a late reply of the
    // silent turn is not taken for the next one.
    sim.silent = false;
    sim.splitReplies = false;
    ASSERT_EQ(head.PH10U("30", "45"), ProbeHead::Turn::Sent);
    const ProbeHead::Event e = PollUntilDone();
    ASSERT_EQ(e.kind, ProbeHead::Event::Accepted);
    EXPECT_EQ(e.a, "30.0");
}

TEST_F(HeadOnPty, APortAlreadyOpenOrClosedIsReported) {
    EXPECT_FALSE(head.SetComPC(2, 9600, "N", 8, 1));
    EXPECT_EQ(head.LastError().substr(0, 5), "8005=");
    EXPECT_TRUE(head.comPC.PortOpen()); // the open port stays usable
    head.Close();
    EXPECT_EQ(head.PH10U("15", "30"), ProbeHead::Turn::NoPort);
    EXPECT_FALSE(head.Greet());
    // 38400 baud sets up.
    EXPECT_TRUE(head.SetComPC(2, 38400, "N", 8, 1)) << head.LastError();
    EXPECT_EQ(head.comPC.Settings(), "38400,N,8,1");
}
