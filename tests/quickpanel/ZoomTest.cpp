// The zoom requests on a scripted controller: the motor zooms' homing,
// move, latch and magnification, their waits ended by the time-out, the
// requests that name no position, and the lens changer.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "quickpanel/logic/Zoom.h"

using namespace quickpanel;

namespace {

using Lines = std::vector<std::string>;

struct ScriptedZoom : ZoomPort {
    Lines seen;
    double now = 0;
    int idlesToHome = 3; // -1: the switch never comes
    std::deque<std::string> latchReplies;
    std::string lastLatch = " 0\r\n";
    bool moveOk = true;
    bool timer = true, frames = true;
    int lens = 1;
    std::vector<int16_t> told;

    void Send(const std::string& c) override { seen.push_back(c); }
    std::string Ask(const std::string& c) override {
        seen.push_back(c);
        if (!latchReplies.empty()) {
            lastLatch = latchReplies.front();
            latchReplies.pop_front();
        }
        return lastLatch;
    }
    bool HomeOrLimit() override { return idlesToHome == 0; }
    void Idle() override {
        now += 0.1;
        if (idlesToHome > 0) --idlesToHome;
    }
    bool Aborted() override { return false; }
    void ClearAbort() override {}
    double Now() override { return now; }
    bool MoveZoomAxis(double t) override {
        seen.push_back("<move " + std::to_string(static_cast<int>(t)) + ">");
        return moveOk;
    }
    void SetHomeSpeedW() override { seen.push_back("<home speed W>"); }
    void SetMeasuringTimer(bool on) override { timer = on; }
    void SetFramesEnabled(bool on) override { frames = on; }
    void SetManualMoveState(int16_t) override {}
    void SelectScale(int n) override { seen.push_back("<scale " + std::to_string(n) + ">"); }
    void MarkButton(int index, bool current) override {
        if (current) seen.push_back("<white " + std::to_string(index) + ">");
    }
    void Inform(int16_t m) override { told.push_back(m); }
    int LensNow() override { return lens; }
    void SelectLens(int n) override { seen.push_back("<lens " + std::to_string(n) + ">"); }
};

ZoomSettings Motor(int16_t kind) {
    ZoomSettings s;
    s.autoZoom = kind;
    s.controller = true;
    s.speeds = {25000, 25000, 25000, 3000};
    s.waitSeconds = 5;
    return s;
}

const Lines kClosing{"ST", "XQ#BBB", "SP25000,25000,25000,3000"};

Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ZoomTargets, PositionsLinesAndReplayedIndexes) {
    const std::array<std::string, 5> pos{"100", "200", " 300", "400", "1500"};
    EXPECT_EQ(ZoomTarget(0, pos, 0), 920);
    EXPECT_EQ(ZoomTarget(6, pos, 0), -100);
    EXPECT_EQ(ZoomTarget(12, pos, 0), 300);
    EXPECT_EQ(ZoomTarget(kZoomSlider, pos, 40), 600);
    EXPECT_EQ(ZoomTarget(kZoomHome, pos, 40), 0);
    for (int none : {-1, 7, 9, 15, 49, 51, 99, 101})
        EXPECT_FALSE(ZoomTarget(none, pos, 40).has_value()) << none;
    EXPECT_EQ(ZoomLine(5), "G05 005");
    EXPECT_EQ(ZoomLine(12), "G05 012");
    EXPECT_EQ(ZoomLine(100), "G05 100");
    EXPECT_EQ(ZoomLine(-1), "");
    EXPECT_EQ(ZoomLineIndex("G05 012"), 12);
    EXPECT_EQ(ZoomLineIndex("G05"), 0);
    // A stored position beyond the axis's counts, and a replayed index that
    // is no button, give no position.
    const std::array<std::string, 5> damaged{"1E999", "3E9", "-1E300", "400", "1E999"};
    for (int i : {10, 11, 12, kZoomSlider})
        EXPECT_FALSE(ZoomTarget(i, damaged, 40).has_value()) << i;
    EXPECT_EQ(ZoomTarget(13, damaged, 0), 400);
    EXPECT_EQ(ZoomLineIndex("G05 9E9"), -1);
    EXPECT_FALSE(ZoomTarget(ZoomLineIndex("G05 9E9"), pos, 0).has_value());
}

// Lens-table zoom, button 12: home, move to Zoom3's position, its scale.
TEST(MotorZoom, LensTablePositionHomesMovesAndSelectsItsScale) {
    ScriptedZoom port;
    ZoomState z;
    z.ZoomPos = {"100", "200", "1200", "400", "1500"};
    ZoomSettings s = Motor(2);
    s.teaching = true;
    EXPECT_EQ(RequestZoom(port, s, z, 12), ZoomOutcome::Moved);
    EXPECT_EQ(port.seen, Join({"SHW", "<home speed W>", "ST;JG,,,20000", "BGW", "STW;AM",
                               "SP,,,20000", "<move 1200>", "<white 12>", "<scale 3>"},
                              kClosing));
    EXPECT_EQ(z.PreZoomNo, 12);
    EXPECT_EQ(z.PreZoomStep, "1200");
    EXPECT_EQ(z.ZoomRepStep, "G05 012");
    EXPECT_TRUE(port.timer && port.frames);
    EXPECT_TRUE(port.told.empty());
}

// Seven-position zoom, "30 X": after the move the latch reads 0 twice, the
// axis creeps on until it latches.
TEST(MotorZoom, FixedPositionWaitsForTheLatch) {
    ScriptedZoom port;
    port.latchReplies = {" 0\r\n", " 0\r\n", " 711\r\n"};
    ZoomState z;
    ZoomSettings s = Motor(1);
    s.homeDirectionW = -1;
    s.replaying = true;
    EXPECT_EQ(RequestZoom(port, s, z, 1), ZoomOutcome::Moved);
    EXPECT_EQ(port.seen, Join({"SHW", "ST;JG,,,-400", "BGW", "STW;AMW;WT200", "<move 710>",
                               "MC;ST;WLR=_LRW", "WLR=?", "JG,,,3000", "BGW", "WLR=_LRW", "WLR=?",
                               "WLR=_LRW", "WLR=?", "ST", "<white 1>"},
                              Join(kClosing, {"ST", "XQ#BBB;ST", "XQ#AAA"})));
    EXPECT_EQ(z.PreZoomNo, 1);
    EXPECT_EQ(z.PreZoomStep, "710");
}

// Each wait ends when its time is up: the panel is usable again and the
// operator is told; an aborted move says so in the seven-position zoom.
// The zoom no longer claims a position.
TEST(MotorZoom, WaitsEndOnTheTimeOut) {
    struct Case {
        const char* what;
        int16_t kind;
        int index;
        bool homes, latches, moves;
        int16_t message;
        ZoomOutcome out;
    } cases[] = {
        {"W never homes (lens table)", 2, 10, false, true, true, kMsgZoomHomeTimeOut,
         ZoomOutcome::TimedOut},
        {"W never homes (fixed)", 1, 0, false, true, true, kMsgZoomHomeTimeOut,
         ZoomOutcome::TimedOut},
        {"the latch is lost", 1, 0, true, false, true, kMsgZoomLatchTimeOut, ZoomOutcome::TimedOut},
        {"the move is stopped", 1, 0, true, true, false, kMsgZoomAborted, ZoomOutcome::Aborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedZoom port;
        if (!c.homes) port.idlesToHome = -1;
        if (c.latches) port.latchReplies = {" 5\r\n"};
        port.moveOk = c.moves;
        ZoomState z;
        z.PreZoomNo = 3;
        z.ZoomPos[0] = "300";
        EXPECT_EQ(RequestZoom(port, Motor(c.kind), z, c.index), c.out);
        EXPECT_EQ(port.told, std::vector<int16_t>{c.message});
        EXPECT_TRUE(port.timer && port.frames);
        ASSERT_GE(port.seen.size(), 3u);
        EXPECT_EQ(Lines(port.seen.end() - 3, port.seen.end()), kClosing);
        EXPECT_LT(port.now, 6.0); // the five seconds' bound, not longer
        if (c.homes) {
            EXPECT_EQ(z.PreZoomNo, 100);
        }
        // Where W stands is not known: a replayed request for the position
        // the zoom had before moves again.
        EXPECT_EQ(z.PreZoomStep, "");
        ScriptedZoom again;
        again.latchReplies = {" 5\r\n"};
        ZoomSettings replay = Motor(c.kind);
        replay.replaying = true;
        EXPECT_EQ(RequestZoom(again, replay, z, kZoomHome), ZoomOutcome::Homed);
    }
}

// Requests that name no position move nothing and select no lens table:
// a hidden fixed button's index, a replayed fixed index in the lens-table
// zoom, a lens changer's index outside its five lenses.
TEST(Zoom, IndexesWithoutAPositionMoveNothing) {
    struct Case {
        int16_t kind;
        int index;
    } cases[] = {{1, 7}, {1, 60}, {2, 3}, {2, 15}, {10, 100}, {10, 50}, {10, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.index));
        ScriptedZoom port;
        ZoomState z;
        ZoomSettings s = Motor(c.kind);
        EXPECT_EQ(RequestZoom(port, s, z, c.index), ZoomOutcome::NoPosition);
        for (const std::string& l : port.seen)
            EXPECT_TRUE(l == "SHW") << l;
        EXPECT_EQ(port.told, std::vector<int16_t>{kMsgZoomNoPosition});
        EXPECT_TRUE(port.frames && port.timer);
    }
}

TEST(Zoom, ReplayedPositionItStandsOnAndTheLensChanger) {
    ScriptedZoom port;
    ZoomState z;
    ZoomSettings s = Motor(1);
    s.replaying = true;
    EXPECT_EQ(RequestZoom(port, s, z, 5), ZoomOutcome::AlreadyThere);
    EXPECT_EQ(port.seen, Lines{"SHW"});
    EXPECT_TRUE(port.frames);

    ScriptedZoom lens;
    s = Motor(10);
    s.teaching = true;
    EXPECT_EQ(RequestZoom(lens, s, z, 12), ZoomOutcome::Lens);
    EXPECT_EQ(lens.seen, Lines{"<lens 3>"});
    EXPECT_EQ(z.ZoomRepStep, "G05 012");
    lens.seen.clear();
    lens.lens = 3;
    EXPECT_EQ(RequestZoom(lens, s, z, 12), ZoomOutcome::Lens);
    EXPECT_TRUE(lens.seen.empty());
    // Without the controller the motor zoom does nothing.
    ScriptedZoom none;
    s = Motor(2);
    s.controller = false;
    EXPECT_EQ(RequestZoom(none, s, z, 12), ZoomOutcome::Nothing);
    EXPECT_TRUE(none.seen.empty());
}
