// The approach-point wait: taken at the interface's trigger or after the
// probe backed away, cancelled or timed out into a defined state, and the
// measuring window's polling held meanwhile.
#include "counters/PointWait.h"
#include "CounterFixture.h"
#include "PartTruth.h"

#include <array>

using namespace countertest;

namespace {

struct WaitFixture : CounterFixture {
    double now = 0;
    counters::PointWaitOptions Options(bool autoDummy) {
        counters::PointWaitOptions o;
        o.autoDummy = autoDummy;
        o.autoDummyLength = 0.5f;
        o.timeLimitSeconds = 30;
        o.now = [this] { return now; };
        return o;
    }
    // A three-point command just finished on the bore; the slot holds a
    // stale point of an earlier command.
    void AfterThreeTouches() {
        SetUp("B");
        cs.PosiOffsetX = 1, cs.PosiOffsetY = 2, cs.PosiOffsetZ = 3;
        ks.MeasuPtCount = 3;
        ks.PointBuf[3].V1 = 100, ks.PointBuf[3].V2 = 50, ks.PointBuf[3].V3 = 27;
        ks.PointBuf[4].V1 = ks.PointBuf[4].V2 = ks.PointBuf[4].V3 = 77;
        cs.ProbeTouched = true;
    }
};

} // namespace

TEST_F(WaitFixture, TouchIsTheApproachPointAndHoldsTheMeasuringPolling) {
    AfterThreeTouches();
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    counters::PointWait wait(ctx, Options(false));
    ASSERT_EQ(wait.Start(), counters::ApproachResult::Waiting);
    EXPECT_EQ(cs.DummyActive, -1);
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Waiting);
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    const auto at = machine.LatchedPosition();
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Taken);
    const auto& slot = ks.PointBuf[4];
    EXPECT_NEAR(slot.V1, at.x - 1, 1.5e-3);
    EXPECT_NEAR(slot.V2, at.y - 2, 1.5e-3);
    EXPECT_NEAR(slot.V3, at.z - 3, 1.5e-3);
    EXPECT_EQ(ks.MeasuPtCount, 3); // the command's own points untouched
    EXPECT_FLOAT_EQ(ks.PointBuf[3].V1, 100);
    EXPECT_TRUE(cs.ApproachPointTaken);
    EXPECT_EQ(cs.DummyActive, 0);
    EXPECT_FALSE(cs.ProbeTouched);
    EXPECT_FALSE(display.x.empty()); // the counter displays ran meanwhile
}

TEST_F(WaitFixture, AutoDummyTakesThePositionOnceBackedAway) {
    AfterThreeTouches();
    // The last point at (100, 50, 27) less offsets: stage at (101, 52, 30).
    machine.SetPosition({101.2, 52, 30});
    counters::PointWait wait(ctx, Options(true));
    wait.Start();
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Waiting); // 0.2 away
    machine.SetPosition({101.7, 52, 30});
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Taken);
    EXPECT_NEAR(ks.PointBuf[4].V1, 100.7, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V2, 50, 1.5e-3);
    EXPECT_TRUE(cs.ApproachPointTaken);
}

// After a refused approach point (lifted 2 mm straight off the last touch)
// the wait takes no position within the back-off length of it either: the
// probe still standing there, or moved less than that, is no new one.
TEST_F(WaitFixture, AutoDummyAfterARefusedPointTakesOnlyOneBackedOffFromItToo) {
    AfterThreeTouches();
    machine.SetPosition({101, 52, 32});
    auto o = Options(true);
    o.awayFrom = std::array<float, 3>{100, 50, 29};
    counters::PointWait wait(ctx, o);
    wait.Start();
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Waiting); // where it was refused
    machine.SetPosition({100.6, 52, 32});
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Waiting); // 0.4 off it
    machine.SetPosition({100.4, 52, 32});
    EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Taken);
    EXPECT_NEAR(ks.PointBuf[4].V1, 99.4, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V3, 29, 1.5e-3);
    EXPECT_TRUE(cs.ApproachPointTaken);
}

TEST_F(WaitFixture, CancelTimeOutAndSkipLeaveNoStaleApproachPoint) {
    struct Row {
        const char* what;
        const char* letter;
        std::function<counters::ApproachResult(counters::PointWait&, WaitFixture&)> end;
        counters::ApproachResult expected;
    };
    const std::vector<Row> rows = {
        {"QUIT", "B", [](auto& w, auto&) { return w.Quit(); }, counters::ApproachResult::Cancelled},
        {"time limit", "B",
         [](auto& w, auto& f) {
             f.now = 29;
             EXPECT_EQ(w.Poll(nullptr), counters::ApproachResult::Waiting);
             f.now = 31;
             return w.Poll(nullptr);
         },
         counters::ApproachResult::TimedOut},
        {"no trigger of its own", "E", [](auto& w, auto&) { return w.Result(); },
         counters::ApproachResult::Skipped},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        AfterThreeTouches();
        cs.LinearCard = r.letter;
        now = 0;
        cs.ApproachPointTaken = true; // from an earlier command
        counters::PointWait wait(ctx, Options(false));
        wait.Start();
        EXPECT_EQ(r.end(wait, *this), r.expected);
        EXPECT_FALSE(cs.ApproachPointTaken);
        EXPECT_EQ(ks.PointBuf[4].V1, 0);
        EXPECT_EQ(ks.PointBuf[4].V3, 0);
        EXPECT_EQ(cs.DummyActive, 0);
        EXPECT_FALSE(cs.ProbeTouched);
        // Once ended, nothing more changes it.
        machine.Touch({1, 0, 0});
        EXPECT_EQ(wait.Poll(nullptr), r.expected);
        EXPECT_EQ(wait.Ok(), r.expected);
        EXPECT_EQ(ks.PointBuf[4].V1, 0);
    }
}

TEST_F(WaitFixture, OkTakesThePresentPosition) {
    AfterThreeTouches();
    machine.SetPosition({140, 90, 10});
    counters::PointWait wait(ctx, Options(false));
    wait.Start();
    EXPECT_EQ(wait.Ok(), counters::ApproachResult::Taken);
    EXPECT_NEAR(ks.PointBuf[4].V1, 139, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V2, 88, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V3, 7, 1.5e-3);
    EXPECT_EQ(prompt.beeps, 1);
}

// The running program opens the wait from the finish, which runs inside the
// polling tick that counted down the last point: the wait's own tick has to
// take the next touch there, and keep the displays on the stage.
TEST_F(WaitFixture, OpenedInsideTheTickThatTookTheLastPoint) {
    SetUp("B");
    cs.PosiOffsetX = 1, cs.PosiOffsetY = 2, cs.PosiOffsetZ = 3;
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    const platform::sim::Vec3 centre{bore.cx, bore.cy, -5};
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition(centre);
    window.Arm(ks, 3);
    ks.PointBuf[4].V1 = 77; // stale
    auto result = counters::ApproachResult::Waiting;
    platform::sim::Vec3 approach{};
    std::vector<double> shownX;
    window.onDispatch = [&] {
        counters::PointWait wait(ctx, Options(false));
        ASSERT_EQ(wait.Start(), counters::ApproachResult::Waiting);
        for (double x : {bore.cx, bore.cx - 4}) {
            machine.SetPosition({x, bore.cy, -5});
            EXPECT_EQ(wait.Poll(&display), counters::ApproachResult::Waiting);
            shownX.push_back(std::stod(display.x));
        }
        ASSERT_TRUE(machine.Touch({0, -1, 0}));
        approach = machine.LatchedPosition();
        result = wait.Poll(&display);
    };
    std::vector<platform::sim::Vec3> wall;
    for (platform::sim::Vec3 dir : {platform::sim::Vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}) {
        machine.SetPosition(centre);
        Tick();
        ASSERT_TRUE(machine.Touch(dir));
        wall.push_back(machine.LatchedPosition());
        Tick();
    }
    ASSERT_EQ(window.dispatcherRuns, 1);
    EXPECT_EQ(result, counters::ApproachResult::Taken);
    EXPECT_TRUE(cs.ApproachPointTaken);
    // The displays followed the stage, less the software zero.
    ASSERT_EQ(shownX.size(), 2u);
    EXPECT_NEAR(shownX[0], bore.cx - 1, 1.5e-3);
    EXPECT_NEAR(shownX[1], bore.cx - 5, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V1, approach.x - 1, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V2, approach.y - 2, 1.5e-3);
    EXPECT_NEAR(ks.PointBuf[4].V3, approach.z - 3, 1.5e-3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ks.PointBuf[static_cast<size_t>(i + 1)].V1, wall[static_cast<size_t>(i)].x - 1,
                    1.5e-3);
    // The approach touch is spent: later ticks take no point from it.
    Tick();
    EXPECT_EQ(window.labels, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(cs.TickDepth, 0);
}
