// Probe points through the polling tick, checked against the simulated
// machine's true geometry.
#include "CounterFixture.h"
#include "PartTruth.h"
#include "counters/CounterRuntime.h"

#include <cmath>

using namespace countertest;
using platform::sim::Vec3;

namespace {

struct Interface {
    const char* name;
    const char* letter;
    const char* bCardType;
};

class ThreePointBore : public CounterFixture, public ::testing::WithParamInterface<Interface> {};

float Reading(double mm) {
    return static_cast<float>(std::llround(mm * 1000) / 1000.0);
}

} // namespace

TEST_P(ThreePointBore, TouchesLandInPointBufLessOffsetsAndFinishOnce) {
    const Interface& itf = GetParam();
    Ini("BCardType", itf.bCardType);
    SetUp(itf.letter);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    cs.PosiOffsetX = 1.5f, cs.PosiOffsetY = -2.0f, cs.PosiOffsetZ = 0.25f;

    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    Tick(); // idle tick before the command
    window.Arm(ks, 3);

    const double a[3] = {0, 2.0943951023931953, 4.1887902047863905};
    std::vector<Vec3> touched;
    for (double ang : a) {
        machine.SetPosition({bore.cx, bore.cy, -5});
        Tick(); // released
        ASSERT_TRUE(machine.Touch({std::cos(ang), std::sin(ang), 0}));
        touched.push_back(machine.LatchedPosition());
        clock.Advance(0.1);
        Tick();
    }
    EXPECT_EQ(window.dispatcherRuns, 1);
    EXPECT_EQ(window.remaining, 0);
    EXPECT_EQ(window.labels, (std::vector<int32_t>{2, 1, 0}));
    const double R = bore.diameter / 2 - machine.Probe().tipDiameter / 2;
    for (int i = 0; i < 3; ++i) {
        const auto& p = ks.PointBuf[i + 1];
        EXPECT_FLOAT_EQ(p.V1, Reading(touched[i].x) - 1.5f) << i;
        EXPECT_FLOAT_EQ(p.V2, Reading(touched[i].y) + 2.0f) << i;
        EXPECT_FLOAT_EQ(p.V3, Reading(touched[i].z) - 0.25f) << i;
        // ... and on the bore's true wall, to the scale's resolution.
        EXPECT_NEAR(p.V1 + 1.5 - bore.cx, R * std::cos(a[i]), 1e-3);
        EXPECT_NEAR(p.V2 - 2.0 - bore.cy, R * std::sin(a[i]), 1e-3);
    }
    // No further point after the command is finished.
    machine.SetPosition({bore.cx, bore.cy, -5});
    Tick();
    machine.Touch({1, 0, 0});
    Tick();
    EXPECT_EQ(window.dispatcherRuns, 1);
    EXPECT_EQ(window.labels.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cards, ThreePointBore,
                         ::testing::Values(Interface{"WordCard", "B", "0"},
                                           Interface{"Lsi3113", "B", "1"},
                                           Interface{"ByteCard", "A", "0"},
                                           Interface{"PortCardN", "N", "0"},
                                           Interface{"PortCardZ", "Z", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hand is quicker than the ticks (a loaded machine): several touches,
// with the probe lifted or run straight across to the far wall between them,
// come before the tick looks. Each is one point, where it touched, in order.
class TouchesBetweenTicks : public CounterFixture,
                            public ::testing::WithParamInterface<Interface> {};

TEST_P(TouchesBetweenTicks, EachTouchIsOnePointAtItsOwnPlace) {
    const Interface& itf = GetParam();
    Ini("LinearCard", itf.letter);
    Ini("BCardType", itf.bCardType);
    const Vec3 zero = machine.Position(); // the start-up zeroes the counters here
    counters::LoadCounterInterface(ctx);  // (this home has no compensation files to load)
    ASSERT_FALSE(cs.InterfaceOffline);
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    const Vec3 centre{bore.cx, bore.cy, -5};
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition(centre);
    Tick();
    window.Arm(ks, 4);

    std::vector<Vec3> touched;
    auto touch = [&](Vec3 d) {
        ASSERT_TRUE(machine.Touch(d));
        touched.push_back(machine.LatchedPosition());
    };
    touch({1, 0, 0});
    machine.SetPosition(centre); // lifted: free between two ticks
    touch({0, 1, 0});
    touch({0, -1, 0});           // from the wall straight to the far one
    machine.SetPosition(centre); // and left before the tick comes
    clock.Advance(0.1);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(window.labels, (std::vector<int32_t>{3, 2, 1}));
    touch({-1, 0, 0});
    for (int i = 0; i < 3; ++i)
        Tick(); // held on the wall: still one point
    EXPECT_EQ(window.labels, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(window.dispatcherRuns, 1);
    ASSERT_EQ(touched.size(), 4u);
    const double R = bore.diameter / 2 - machine.Probe().tipDiameter / 2;
    const double ang[4] = {0, 90, 270, 180};
    for (size_t i = 0; i < 4; ++i) {
        const auto& p = ks.PointBuf[i + 1];
        EXPECT_NEAR(p.V1, touched[i].x - zero.x, 1.5e-3) << i;
        EXPECT_NEAR(p.V2, touched[i].y - zero.y, 1.5e-3) << i;
        // ... on the bore's true wall, to the scale's resolution.
        const double a = ang[i] * 3.14159265358979 / 180;
        EXPECT_NEAR(p.V1 + zero.x - bore.cx, R * std::cos(a), 1.5e-3) << i;
        EXPECT_NEAR(p.V2 + zero.y - bore.cy, R * std::sin(a), 1.5e-3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(LatchingCards, TouchesBetweenTicks,
                         ::testing::Values(Interface{"WordCard", "B", "0"},
                                           Interface{"Lsi3113", "B", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CounterFixture, LsiPointIsTheLatchedPositionEvenAfterTheStageMovedOn) {
    Ini("BCardType", "1");
    SetUp("B");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    window.Arm(ks, 2);
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    Vec3 latched = machine.LatchedPosition();
    machine.SetPosition({bore.cx - 3, bore.cy, -5}); // backed off before the tick
    Tick();
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, Reading(latched.x));
    // The latch is armed again only once the probe is released: a second
    // touch now is a new point.
    Tick();
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    Tick();
    EXPECT_EQ(window.dispatcherRuns, 1);
}

TEST_F(CounterFixture, PortLevelTriggerTakesOnePointPerPress) {
    SetUp("Z");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    window.Arm(ks, 3);
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    for (int i = 0; i < 5; ++i)
        Tick(); // held down
    EXPECT_EQ(window.remaining, 2);
}

TEST_F(CounterFixture, NoPointWithoutAWaitingCommand) {
    SetUp("B");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    window.Arm(ks, 3);
    window.waiting = false; // the state panel does not show "waiting"
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    Tick();
    EXPECT_EQ(window.remaining, 3);
    // The touch was cleared on that tick: arming the command later takes
    // nothing from it.
    window.waiting = true;
    Tick();
    EXPECT_EQ(window.remaining, 3);
}

TEST_F(CounterFixture, CA220TriggerByteWithNoPointLeftStoresNothing) {
    Ini("BCardType", "2");
    SetUp("B");
    window.Arm(ks, 2);
    window.remaining = 0;
    cs.Comm3.Received = "\x01";
    Tick();
    EXPECT_EQ(window.remaining, 0);
    EXPECT_TRUE(window.labels.empty());
    EXPECT_TRUE(cs.Comm3.Received.empty());
    EXPECT_EQ(ks.PointBuf[3].V1, 0.0f);
}

TEST_F(CounterFixture, FailingCardIsReportedOnceAndTakesNoPoints) {
    Ini("BCardType", "1");
    SetUp("B");
    window.Arm(ks, 3);
    sim.lsi3113.missing = true;
    for (int i = 0; i < 5; ++i)
        Tick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M1548");
    EXPECT_TRUE(cs.InterfaceOffline);
    EXPECT_EQ(cs.BCardType, 1); // no silent switch to the word card
    // The library comes back: still no points until the interface is set up again.
    sim.lsi3113.missing = false;
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    machine.Touch({1, 0, 0});
    Tick();
    EXPECT_EQ(window.remaining, 3);
    SetUp("B");
    EXPECT_FALSE(cs.InterfaceOffline);
}

TEST_F(CounterFixture, NestedTickDoesNotPollTheTrigger) {
    SetUp("A"); // the byte card keeps a touch until the trigger branch acknowledges it
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    window.Arm(ks, 1);
    int nestedBefore = -1;
    // The dispatcher opens a modal window whose events run the timer again.
    window.onDispatch = [&] {
        window.Arm(ks, 1);
        machine.SetPosition({bore.cx, bore.cy, -5});
        machine.Touch({-1, 0, 0});
        nestedBefore = window.dispatcherRuns;
        Tick();
    };
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    Tick();
    EXPECT_EQ(nestedBefore, 1);
    EXPECT_EQ(window.dispatcherRuns, 1);
    EXPECT_EQ(window.remaining, 1);
    Tick(); // the outer loop's next tick takes the pending touch
    EXPECT_EQ(window.dispatcherRuns, 2);
}
