// The polling tick on the serial CNC box ("W"): the box's latched touch is
// the point of a waiting command, in a replay it counts down the touches the
// steps expect, and while teaching it becomes a probing line of the taught
// list once the box has reported where it backed off to.
#include "CounterFixture.h"

#include <stdexcept>

namespace {
using namespace countertest;

// The box's driver as the tick sees it, its reports set by the test.
struct StandInBox : counters::CncTickLink {
    bool latched = false, returned = false;
    float returnDist = 0.5f;
    int16_t touchPts = 0;
    bool replaying = false, teaching = false;
    std::string wcncg03;
    std::vector<std::string> held;
    int reads = 0, steps = 0;
    void R_STAT() override { ++reads; }
    void ReadAxis() override { ++steps; }
    bool& LATFflag() override { return latched; }
    bool& Return_flag() override { return returned; }
    float ReturnDist() override { return returnDist; }
    int16_t& TouchPts() override { return touchPts; }
    bool Replaying() override { return replaying; }
    bool Teaching() override { return teaching; }
    std::string& WCNCG03() override { return wcncg03; }
    std::vector<std::string> HeldLines() override { return held; }
    void ReplaceLastHeld(const std::string& line) override { held.back() = line; }
    void RemoveLastHeld() override { held.pop_back(); }
    void AppendHeld(const std::string& line) override { held.push_back(line); }
    bool ToolRecInWCS() override { return false; }
    void StageToWork(float&, float&, float&) override {}
};

struct Neighbours : counters::ReaderNeighbours {
    StandInBox box;
    std::array<int32_t, 3> current{}, latch{}, back{};
    int16_t failingMode = -1; // the box's reply in this mode cannot be read
    std::array<int32_t, 3> CncCounts(int16_t mode) const override {
        if (mode == failingMode) throw std::runtime_error("no reply from the box");
        return mode == 0 ? current : mode == 2 ? back : latch;
    }
    counters::CncTickLink* Cnc() override { return &box; }
};

struct CncTick : CounterFixture {
    Neighbours nb;
    CncTick() {
        ctx.neighbours = &nb;
        cs.LinearCard = "W";
        ks.LinearCard = "W";
    }
};

TEST_F(CncTick, ALatchedTouchWaitsForACommandAndCountsDownInAReplay) {
    nb.latch = {-12500, 3250, 0};
    nb.box.latched = true;
    Tick(); // no command waits: the touch stays pending
    EXPECT_TRUE(nb.box.latched);
    EXPECT_EQ(nb.box.reads, 1);
    EXPECT_EQ(nb.box.steps, 1);

    window.Arm(ks, 2);
    nb.box.replaying = true;
    Tick();
    EXPECT_FALSE(nb.box.latched);
    EXPECT_EQ(window.remaining, 1);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, 12.5f); // the count read downwards
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V2, -3.25f);
    EXPECT_EQ(nb.box.touchPts, -1); // no lower limit
    EXPECT_EQ(prompt.beeps, 1);
}

TEST_F(CncTick, ATaughtTouchBecomesAProbingLineOnceTheBoxHasBackedOff) {
    window.Arm(ks, 3);
    nb.box.teaching = true;
    nb.box.held = {"G03 X+0001.000, Y+0001.000, Z+0001.000"}; // incomplete: replaced
    // Raw counts / 1000 as the line's stage values.
    nb.latch = {12500, -3250, 0};
    nb.back = {15500, -3250, 0};
    nb.box.latched = true;
    Tick(); // no return report yet: the touch waits, no point
    EXPECT_TRUE(nb.box.latched);
    EXPECT_EQ(window.remaining, 3);
    EXPECT_EQ(nb.box.steps, 1);

    nb.box.returned = true;
    Tick();
    EXPECT_FALSE(nb.box.latched);
    EXPECT_FALSE(nb.box.returned);
    EXPECT_EQ(window.remaining, 2);
    ASSERT_EQ(nb.box.held.size(), 1u);
    EXPECT_EQ(nb.box.held[0],
              "G03 X+0013.000, Y-0003.250, Z+0000.000 X+0012.500, Y-0003.250, Z+0000.000");
    EXPECT_EQ(nb.box.held[0].size(), 73u);

    // A complete line stays; a circular-path point waiting for its touch
    // gets the touch appended.
    nb.box.held.push_back("G23 X+0020.000, Y+0000.000, Z+0000.000");
    nb.box.wcncg03 = "G03";
    nb.box.latched = true;
    Tick();
    ASSERT_EQ(nb.box.held.size(), 2u);
    EXPECT_EQ(nb.box.held[1], "G23 X+0020.000, Y+0000.000, Z+0000.000 X+0012.500, Y-0003.250, "
                              "Z+0000.000");
    EXPECT_TRUE(nb.box.wcncg03.empty());
    EXPECT_EQ(window.remaining, 1);
}

TEST_F(CncTick, ATouchWhosePositionCannotBeReadTeachesNothing) {
    nb.box.teaching = true;
    nb.box.returned = true;
    nb.latch = {12500, -3250, 0};
    nb.back = {15500, -3250, 0};
    for (const int16_t failing : {1, 2}) { // the touch, then the retreat
        SCOPED_TRACE(failing);
        window.Arm(ks, 3);
        nb.failingMode = failing;
        nb.box.held = {"G01 X+0001.000, Y+0001.000, Z+0001.000"};
        nb.box.latched = true;
        Tick();
        EXPECT_EQ(nb.box.held, std::vector<std::string>{"G01 X+0001.000, Y+0001.000, Z+0001.000"});
        EXPECT_EQ(window.remaining, 3); // no point taken
    }
    EXPECT_EQ(prompt.shown.size(), 1u); // the failure told once
}

} // namespace
