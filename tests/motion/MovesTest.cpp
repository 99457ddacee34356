// Controller moves on the simulated controller: the command texts they send
// and where the simulated stage ends.
#include "MotionFixture.h"
#include "SimMotionLibReach.h"

#include <cmath>
#include <functional>

using namespace motiontest;
using platform::devices::SimMotionLibReach;
using platform::sim::Vec3;

namespace {
// Runs controller moves on a simulated machine and checks both the command texts and where the
// stage ends, with Dist as the straight-line error in millimetres. Tests open the stepper program,
// or the servo one for the correction moves. The waits inside a move run on the simulated clock,
// which advances as the host is asked for the time, and a hook on host.events can press a button
// or change a controller flag in mid-wait. Whether a move arrives, is stopped or has nothing to
// do, its closing steps must still happen, which is why many tests check the last command,
// MotionBusy, RepeatAutoStep or the timers.
double Dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
} // namespace

struct MovesTest : MotionFixture {};

TEST_F(MovesTest, MoveXYSharesTheSpeedByGearedTravelAndArrives) {
    Open();
    // The axis with the longer travel gets DMC_SPEED and the other its share: 10 and 5 mm at 32768
    // give 32768 and 16384. Speeds are cut to whole numbers, so a travel time that floating point
    // cannot hold exactly costs one, as in 29999. An axis with no travel still gets 100.
    struct Case {
        float dx, dy, gear;
        int32_t speed;
        const char* sp;
    } cases[] = {
        {10, 5, 0.5f, 32768, "SP32768,16384"},
        {10, 5, 0.1f, 30000, "SP29999,14999"}, // t is inexact
        {10, 0, 0.5f, 32768, "SP32768,100"},
        {-4, 8, 1, 100000, "SP49999,99999"}, // the longer axis one below as well
    };
    for (const Case& c : cases) {
        machine.SetPosition({150, 100, 30});
        ms.GearRatioX = ms.GearRatioY = c.gear;
        ms.DMC_SPEED = c.speed;
        SimMotionLibReach::ClearReceived(lib);
        int16_t waitAfter = 0;
        motion::MoveXY(mc, 150 + c.dx, 100 + c.dy, waitAfter);
        EXPECT_EQ(FirstStarting("SP"), c.sp);
        // Within one count of the typed target, Z where it was.
        const Vec3 p = machine.Position();
        EXPECT_LE(Dist(p, {150 + c.dx, 100 + c.dy, 30}), 0.001) << c.sp;
        EXPECT_EQ(Sent().back(), "XQ#BBB");
        EXPECT_EQ(ms.MotionBusy, 0);
        EXPECT_EQ(ms.RepeatAutoStep, -1);
        EXPECT_TRUE(host.timersOn);
    }
}

TEST_F(MovesTest, TargetCountsRoundHalvesToEven) {
    Open();
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 12.3456f, 100, waitAfter);
    // 12.3456 mm is about 12345.6 counts, so cutting instead of rounding would give 12345.
    EXPECT_TRUE(WasSent("M1=12346")) << Sent()[2];
    // At this setting 2.5 mm comes to 2.5 counts instead of 2500, a true half, which goes to the
    // even 2 and not up to 3.
    ms.XMagEC = 1000;
    SimMotionLibReach::ClearReceived(lib);
    motion::MoveXY(mc, 2.5f, 100, waitAfter);
    EXPECT_TRUE(WasSent("M1=2"));
}

TEST_F(MovesTest, AShortMoveCommandsNothingButStillPollsAndCloses) {
    Open();
    // The target lies 0.001 mm from the stage, too little to start #AAA, so the done flags are set
    // by hand for the poll to find.
    motion::SendGalilCmd(mc, "GOTOXOK=1;GOTOYOK=1");
    SimMotionLibReach::ClearReceived(lib);
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 150.001f, 100, waitAfter);
    EXPECT_FALSE(WasSent("XQ#AAA"));
    EXPECT_TRUE(WasSent("GOTOXOK=?"));
    EXPECT_EQ(Sent().back(), "XQ#BBB");
    // The closing pair ST and XQ#BBB goes out even though nothing was started.
    EXPECT_EQ(Sent()[Sent().size() - 2], "ST");
    EXPECT_EQ(ms.MotionBusy, 0);
}

TEST_F(MovesTest, MoveZSendsItsSpeedBeforeThePause) {
    Open();
    ms.DMC_SPEED = 30000;
    ms.GearRatioZ = 0.1f;
    float settle = 0;
    motion::MoveZ(mc, 10, settle);
    ASSERT_GE(Sent().size(), 3u);
    // Z's speed is divided by its gear ratio, 30000 / 0.1 = 300000. The two leading commas leave
    // the X and Y speeds alone.
    EXPECT_EQ(Sent()[0], "SP,,300000");
    EXPECT_EQ(Sent()[1], "ST");
    EXPECT_EQ(Sent()[2], "WT100");
    EXPECT_NEAR(machine.Position().z, 10, 0.001);
    EXPECT_NEAR(machine.Position().x, 150, 0.001);
}

TEST_F(MovesTest, AStopEndsTheWaitAndTheMoveStillCloses) {
    Open();
    ms.DMC_SPEED = 1000; // 1 mm/s: the stop comes long before arrival
    int passes = 0;
    // This runs once per pass of the wait, so the button goes down with the move well under way
    // and stays down.
    host.events = [&] {
        if (++passes == 20) host.joy.Buttons = 2; // joystick button 2
    };
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 250, 100, waitAfter);
    EXPECT_EQ(ms.MotionAbort, -1);
    EXPECT_EQ(host.warnings, std::vector<int16_t>{1504});
    // The stage set out from X 150 towards 250; staying below 160 shows that the stop cut the
    // travel short and that nothing resumed it.
    EXPECT_LT(machine.Position().x, 160);
    EXPECT_FALSE(machine.Moving());
    EXPECT_EQ(ms.RepeatAutoStep, -1);
    EXPECT_TRUE(host.timersOn);
    EXPECT_EQ(Sent().back(), "XQ#BBB");
}

TEST_F(MovesTest, AWaitPastItsBoundEndsAsAStop) {
    Open();
    ms.DMC_SPEED = 100; // 0.1 mm/s: 1000 s for 100 mm
    // Two simulated seconds carry the stage about 0.2 mm, so the bound ends this wait long before
    // arrival. The outcome is the same as for a button: MotionAbort -1 and warning 1504.
    ms.WaitBound = 2;
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 250, 100, waitAfter);
    EXPECT_EQ(ms.MotionAbort, -1);
    EXPECT_EQ(host.warnings, std::vector<int16_t>{1504});
    EXPECT_FALSE(machine.Moving());
}

TEST_F(MovesTest, ZoomMoveArrivesAndAnAbortedOneStillCloses) {
    Open();
    EXPECT_TRUE(motion::MoveZoomAxis(mc, 5000));
    EXPECT_NEAR(lib.WPosition(), 5000, 1);
    // Far too short for 9000000 counts, so the move returns false but must still free MotionBusy,
    // switch the timers on and send XQ#BBB.
    ms.WaitBound = 0.05;
    SimMotionLibReach::ClearReceived(lib);
    EXPECT_FALSE(motion::MoveZoomAxis(mc, 9000000));
    EXPECT_EQ(ms.MotionBusy, 0);
    EXPECT_TRUE(host.timersOn);
    EXPECT_EQ(Sent().back(), "XQ#BBB");
}

TEST_F(MovesTest, HomeWaitEndsWhenAllThreeReportAnyNonZero) {
    Open();
    // Z's -1 already counts as home, so Y alone holds the wait until the fifth pass sets it.
    motion::SendGalilCmd(mc, "INDEXX=1;INDEXY=0;INDEXZ=-1");
    int polls = 0;
    host.events = [&] {
        if (++polls == 5) motion::SendGalilCmd(mc, "INDEXY=1");
    };
    motion::WaitForHome(mc);
    EXPECT_EQ(polls, 6); // the pass after the change sees it
    EXPECT_EQ(ms.MotionAbort, 0);
}

// ---- servo correction moves --------------------------------------------------

TEST_F(MovesTest, CorrectionTextsAndTheirThresholds) {
    Open(2);
    // 0.005 and 0.005 (about 0.007): nothing sent, the old flag ends the wait.
    motion::SendGalilCmd(mc, "GOTOXOK=1");
    SimMotionLibReach::ClearReceived(lib);
    motion::MoveXYZCorrected(mc, 150.005f, 100.005f);
    EXPECT_FALSE(WasSent("XQ#CORRECT"));
    SimMotionLibReach::ClearReceived(lib);
    motion::MoveXYZCorrected(mc, 150.25f, 99.5f);
    // The rest is checked by position in the list: ST and AMXYZ come directly before the program
    // start, so the axes have come to rest by then, and the errors follow it. They are target
    // minus position in counts: 150.25 - 150 gives 250, and 99.5 - 100 gives -500.
    const size_t at = IndexOf("XQ#CORRECT");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Sent()[at - 2], "ST");
    EXPECT_EQ(Sent()[at - 1], "AMXYZ");
    EXPECT_EQ(Sent()[at + 1], "ERROR=250");
    EXPECT_EQ(Sent()[at + 2], "ERROR2=-500");
    EXPECT_EQ(Sent()[at + 3], "ERROR3=0");
    EXPECT_EQ(Sent()[at + 4], "WT50");
    EXPECT_LE(Dist(machine.Position(), {150.25, 99.5, 30}), 0.001);
    // Halves of a count go to the even neighbour: 0.0625 -> 62, 0.1875 -> 188.
    machine.SetPosition({150, 100, 30});
    SimMotionLibReach::ClearReceived(lib);
    motion::MoveXYZCorrectedVS(mc, 150.0625f, 100.1875f, 30, 20000, motion::kPlainMove);
    EXPECT_TRUE(WasSent("ERROR=62"));
    EXPECT_TRUE(WasSent("ERROR2=188"));
    EXPECT_TRUE(WasSent("VS20000"));
}

TEST_F(MovesTest, ReturnSpeedIsAWholeNumberInRangeOrNothingIsSent) {
    Open(2);
    // Blanks around the number are accepted. A sign, an empty text, a value beyond 32 bits or
    // anything after the digits is refused; a semicolon would otherwise start a second command.
    struct Case {
        const char* text;
        bool sends;
    } cases[] = {{"8000", true}, {"8000;XQ#AAA", false}, {"-5", false},
                 {"", false},    {"99999999999", false}, {" 8000 ", true}};
    for (const Case& c : cases) {
        machine.SetPosition({150, 100, 30});
        ms.ReturnSpeedText = c.text;
        SimMotionLibReach::ClearReceived(lib);
        host.informs.clear();
        motion::MoveXYZCorrectedReturn(mc, 151, 100, 30, motion::kPlainMove);
        EXPECT_EQ(WasSent("VS8000"), c.sends) << c.text;
        // A refused speed is noticed before anything goes out, so not even an ST is sent, and
        // message 1469 is shown instead.
        EXPECT_EQ(Sent().empty(), !c.sends) << c.text;
        EXPECT_EQ(host.informs, c.sends ? std::vector<int16_t>{} : std::vector<int16_t>{1469});
    }
}

// ---- stepper moves and probing -----------------------------------------------

TEST_F(MovesTest, MoveXYZSplitsTheSpeedSoAllAxesArriveTogether) {
    Open();
    // Speeds come from the size of the travel, not its direction: 2 mm and 1 mm either way give
    // 16384 and 8192. Z has no travel and gets 500, where MoveXY gives an idle axis 100.
    for (float sx : {2.0f, -2.0f}) {
        machine.SetPosition({150, 100, 30});
        SimMotionLibReach::ClearReceived(lib);
        motion::MoveXYZ(mc, 150 + sx, 101, 30, 16384, motion::kPlainMove);
        EXPECT_EQ(FirstStarting("SP"), "SP16384,8192,500") << sx;
        EXPECT_LE(Dist(machine.Position(), {150 + sx, 101, 30}), 0.001);
    }
}

TEST_F(MovesTest, ProbingMoveTriplesTheDecelerationAndRestoresIt) {
    Open();
    ms.MoveDCX = ms.MoveDCY = 256000, ms.MoveDCZ = 256000;
    Place({100, 80, -5}); // bore1's centre, 20 mm across
    ms.ReturnPointX = 100, ms.ReturnPointY = 80, ms.ReturnPointZ = -5;
    // X 115 lies beyond the bore wall at 110, which is the centre 100 plus half of 20 mm, so the
    // probe must touch on the way. With a tip radius of 1 mm its centre is then at 109.
    motion::MoveXYZProbe(mc, 115, 80, -5, 20000, motion::kProbingMove);
    // Three times the 256000 set above; it has to go out before LFLAG=1, and the plain value is
    // sent again to restore it.
    const size_t tripled = IndexOf("DC768000,768000,768000");
    ASSERT_NE(tripled, std::string::npos);
    EXPECT_LT(tripled, IndexOf("LFLAG=1"));
    EXPECT_TRUE(WasSent("DC256000,256000,256000"));
    // The latched point: the tip's centre one radius inside the bore wall.
    EXPECT_NEAR(ms.LatchedX, 109, 0.001);
    EXPECT_NEAR(ms.LatchedY, 80, 0.001);
    EXPECT_EQ(ms.G03return, -1);
    // Back at the approach point.
    EXPECT_LE(Dist(machine.Position(), {100, 80, -5}), 0.001);
    EXPECT_TRUE(host.informs.empty());
}

TEST_F(MovesTest, ProbingMoveWithoutATouchEndsTheRunWith1482) {
    Open();
    // With an empty part there is nothing to touch, so the stage runs the full way to 115 and
    // stays there instead of returning to the approach point.
    machine.Workpiece() = platform::sim::Part{};
    ms.ReturnPointX = 100, ms.ReturnPointY = 80, ms.ReturnPointZ = -5;
    Place({100, 80, -5});
    motion::MoveXYZProbe(mc, 115, 80, -5, 20000, motion::kProbingMove);
    EXPECT_EQ(host.informs, std::vector<int16_t>{1482});
    EXPECT_EQ(host.endRuns, 1);
    EXPECT_TRUE(WasSent("ST;XQ#BBB") || IndexOf("XQ#BBB") != std::string::npos);
    EXPECT_EQ(Sent().back(), "XQ#BBB");
    EXPECT_NEAR(machine.Position().x, 115, 0.001);
}

TEST_F(MovesTest, AStopWhileProbingDoesNotResumeTheOldTarget) {
    Open();
    ms.ReturnPointX = 100, ms.ReturnPointY = 80, ms.ReturnPointZ = -5;
    Place({100, 80, -5});
    int passes = 0;
    host.events = [&] {
        if (++passes == 3) host.joy.Buttons = 2;
    };
    // The target 108 stops short of the touch at 109, so no contact can end this move. At 1 mm/s
    // it would take 8 s, and the stop comes on the third pass.
    motion::MoveXYZProbe(mc, 108, 80, -5, 1000, motion::kProbingMove);
    EXPECT_EQ(ms.MotionAbort, -1);
    const size_t restored = IndexOf("DC256000,256000,256000");
    ASSERT_NE(restored, std::string::npos);
    // Restoring the deceleration leads straight to the closing XQ#BBB, with no new start in
    // between.
    EXPECT_EQ(Sent()[restored + 1], "XQ#BBB");
    size_t aaa = 0;
    for (const auto& s : Sent())
        aaa += s == "XQ#AAA";
    // The one #AAA is the start of the move itself; a second would send the stage on to the old
    // target after the stop.
    EXPECT_EQ(aaa, 1u);
    // A stopped probing move is not reported as a missed touch, so 1482 stays away.
    EXPECT_TRUE(host.informs.empty());
    EXPECT_EQ(ms.RepeatAutoStep, -1);
    EXPECT_FALSE(machine.Moving());
}

TEST_F(MovesTest, AMoveToWhereTheStageStandsEndsAtOnceEvenBeforeAnyMove) {
    // A fresh program has never set its done flags; a stop leaves them at 0.
    // Neither may hold a move that commands nothing to its bound.
    struct Case {
        const char* name;
        int motorType;
        bool afterStop;
        std::function<void(motion::MotionContext&, const Vec3&)> move;
    } cases[] = {
        {"probe move", 1, false,
         [](motion::MotionContext& c, const Vec3& p) {
             motion::MoveXYZProbe(c, p.x, p.y, p.z, 20000, motion::kPlainMove);
         }},
        {"probe move after a stop", 1, true,
         [](motion::MotionContext& c, const Vec3& p) {
             motion::MoveXYZProbe(c, p.x, p.y, p.z, 20000, motion::kPlainMove);
         }},
        {"XY move", 1, false,
         [](motion::MotionContext& c, const Vec3& p) {
             int16_t waitAfter = 0;
             motion::MoveXY(c, p.x, p.y, waitAfter);
         }},
        {"return move", 1, true,
         [](motion::MotionContext& c, const Vec3& p) {
             motion::MoveXYZ(c, p.x, p.y, p.z, 20000, motion::kPlainMove);
         }},
        {"corrected move", 2, false,
         [](motion::MotionContext& c, const Vec3& p) {
             motion::MoveXYZCorrectedVS(c, p.x, p.y, p.z, 20000, motion::kPlainMove);
         }},
    };
    for (const Case& c : cases) {
        // Opening again downloads the program anew, so no case inherits done flags from the move
        // before it.
        lib.DMCClose(ms.GalilHandle);
        Open(c.motorType);
        if (c.afterStop) motion::SendGalilCmd(mc, "GOTOXOK=0;GOTOYOK=0;GOTOZOK=0");
        host.warnings.clear();
        // Cleared so that the -1 checked below can come from this move's own closing.
        ms.RepeatAutoStep = 0;
        const Vec3 here = machine.Position();
        const double t0 = clock.Now();
        c.move(mc, here);
        // The time is simulated. A wait held by flags at 0 would run to its bound, and the checks
        // below would then find warning 1504 and MotionAbort -1.
        EXPECT_LT(clock.Now() - t0, 1.0) << c.name;
        EXPECT_TRUE(host.warnings.empty()) << c.name;
        EXPECT_EQ(ms.MotionAbort, 0) << c.name;
        EXPECT_EQ(ms.RepeatAutoStep, -1) << c.name;
        EXPECT_LE(Dist(machine.Position(), here), 0.001) << c.name;
    }
}
