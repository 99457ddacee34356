// The measuring window's log limit, switch panels, command entry, step retry
// and the light hand-back at shut-down.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "measuring/CommandCycle.h"
#include "measuring/Periphery.h"

namespace {

using namespace measuring;

std::string Msg(int16_t n) {
    return "m" + std::to_string(n);
}

// The limit itself is still allowed; the cut comes with the first character above it and goes down
// to kLogKeep, well below the limit, so the next additions do not cut again at once.
TEST(ResultLog, CutOnlyAboveTheLimitToTheNewestCharacters) {
    std::string log(kLogLimit, 'a');
    EXPECT_FALSE(TrimResultLog(log));
    EXPECT_EQ(log.size(), kLogLimit);
    // X at the front and Z at the end show which side is lost: the cut drops the beginning and
    // keeps the end.
    log = "X" + std::string(kLogLimit, 'b'); // 15,001 characters
    log.back() = 'Z';
    EXPECT_TRUE(TrimResultLog(log));
    EXPECT_EQ(log.size(), kLogKeep);
    EXPECT_EQ(log.back(), 'Z');
    EXPECT_EQ(log.find('X'), std::string::npos);
    // Characters, not bytes: 15,000 two-byte characters stay, one more cuts
    // to 10,000 whole characters.
    std::string wide;
    for (size_t i = 0; i < kLogLimit; ++i)
        wide += "\xC2\xB5";
    EXPECT_FALSE(TrimResultLog(wide));
    wide += "\xC2\xB5";
    EXPECT_TRUE(TrimResultLog(wide));
    // The 10,000 characters kept are 20,000 bytes. The first one must be 0xC2, the lead byte of
    // the two-byte character, or the cut would have split a character in half.
    EXPECT_EQ(wide.size(), 2 * kLogKeep);
    EXPECT_EQ(static_cast<unsigned char>(wide[0]), 0xC2);
}

// The print switch has three states: Loaded has a message of its own, 33 instead of 389 for Off,
// but a click leads from both to On.
TEST(SwitchPanels, PrintAndTolerance) {
    using measuring::PrintSwitch;
    // As loaded the switch is off: the first click turns printing on.
    int ended = 0;
    // Counts how often a print document is ended. That belongs to the step from On to Off alone;
    // the clicks that turn printing on leave the count unchanged.
    auto endDoc = [&] { ++ended; };
    PrintSwitch p = PrintSwitch::Loaded;
    EXPECT_EQ(PrintSwitchMessage(p), 33);
    TogglePrint(p, endDoc);
    EXPECT_EQ(p, PrintSwitch::On);
    EXPECT_EQ(PrintSwitchMessage(p), 451);
    EXPECT_EQ(ended, 0);
    TogglePrint(p, endDoc);
    EXPECT_EQ(p, PrintSwitch::Off);
    EXPECT_EQ(PrintSwitchMessage(p), 389);
    EXPECT_EQ(ended, 1);
    TogglePrint(p, endDoc);
    EXPECT_EQ(p, PrintSwitch::On);
    EXPECT_EQ(ended, 1);

    const std::string rule(76, '-');
    // The text "OFF" or "ON" is itself the state of the tolerance switch. The call flips it,
    // returns whether it is now on, and on switching on puts the heading and a rule in front of
    // the log.
    std::string tol = "OFF", log = "old";
    EXPECT_TRUE(ToggleTolerance(tol, log, Msg));
    EXPECT_EQ(tol, "ON");
    EXPECT_EQ(log, "m391\r\n" + rule + "\r\nold");
    EXPECT_FALSE(ToggleTolerance(tol, log, Msg));
    EXPECT_EQ(tol, "OFF");
    // The log is set afresh, so the two headings expected next do not depend on what switching off
    // did to it.
    log = "m391\r\n" + rule + "\r\nold";
    EXPECT_TRUE(ToggleTolerance(tol, log, Msg)); // on, off, on: two headings
    EXPECT_EQ(log, "m391\r\n" + rule + "\r\nm391\r\n" + rule + "\r\nold");

    EXPECT_EQ(ProbeTipKeypadText("1.5", ','), "1,5");
}

TEST(SwitchPanels, RetryOnlyWhileAProgramRuns) {
    // Without an active program the call changes nothing. With one, the line number goes from 7
    // back to 3, CollectCount ends at 5, and StepReady becomes -1, which is true.
    RetryState st{false, 0, 7, 3, 2, 5};
    RetryStep(st);
    EXPECT_EQ(st.RepeatLineNo, 7);
    EXPECT_EQ(st.StepReady, 0);
    st.RepeatActive = true;
    RetryStep(st);
    EXPECT_EQ(st.StepReady, -1);
    EXPECT_EQ(st.RepeatLineNo, 3);
    EXPECT_EQ(st.CollectCount, 5);
}

// Records the lines and raises the line number by one for each run, as a program moving to its
// next line does; the command entry has to take that step back.
struct Runner : RepeatLineRunner {
    std::vector<std::string> lines;
    int16_t no = 1;
    void RunRepeatLine(const std::string& line) override {
        lines.push_back(line);
        ++no;
    }
    int16_t RepeatLineNo() override { return no; }
    void SetRepeatLineNo(int16_t n) override { no = n; }
};

TEST(CommandEntry, StepLinesRunOthersAreRefused) {
    // A step line needs # and three digits, and a point after them needs a number: "#141.8"
    // passes, "#141." does not. Other commands are known by their first word in either case, so
    // "g01 x1" passes and "go home" fails. A leading blank or a control character is refused, and
    // an empty line is allowed.
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {{"", true},
                 {"#111", true},
                 {"#141.8", true},
                 {"#291R1,2/X Y", true},
                 {"#131/XYZ", true},
                 {"111", false},
                 {"#11", false},
                 {"#141.", false},
                 {"#291R/X", true},
                 {"#141 8", false},
                 {"G0 X1", false},
                 {"#111/\x01", false},
                 {"G01 X10.000 Y10.000 Z10.000", true},
                 {"g01 x1", true},
                 {"R01 X1 Y2 R3", true},
                 {"[CI 1 2 3]", true},
                 {"MEMO 12", true},
                 {"*T 0.01", true},
                 {"go home", false},
                 {"G01 X1\x01", false},
                 {" G01", false}};
    // The check returns a value for a refusal and none for a line that may run, hence the
    // negation.
    for (const Case& c : cases)
        EXPECT_EQ(!CheckRepeatLine(c.line), c.ok) << c.line;
    // Numbers no count, element or length can be.
    const std::string many(400, '1');
    for (const std::string& line :
         std::vector<std::string>{"#111." + many, "#111/XP" + many, "#111R" + many + "/X",
                                  "#111/:PA1." + many, "#141.123456"})
        EXPECT_TRUE(CheckRepeatLine(line).has_value()) << line.substr(0, 20);
    // These lie just within the bounds: a count of five digits passes, while the six digits of
    // "#141.123456" above are refused.
    for (const std::string line : {"#141.12345", "#111/XP12345.6789", "#111R1000,999/X"})
        EXPECT_FALSE(CheckRepeatLine(line).has_value()) << line;

    Runner r;
    // The counters run on through all three entries below, so each expectation includes the calls
    // before it. The refused entry adds to neither.
    int fixed = 0, unloaded = 0;
    std::string refused;
    CommandEntryHost host{[&] { ++fixed; }, [&] { ++unloaded; },
                          [&](const std::string& m) { refused = m; }};
    std::string entry = "#141.8";
    r.no = 4;
    EXPECT_TRUE(CommandEntryEnter(entry, r, host));
    EXPECT_EQ(r.lines, std::vector<std::string>{"#141.8"});
    EXPECT_EQ(entry, "");
    EXPECT_EQ(r.no, 4); // advanced by the run, lowered by the entry
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(unloaded, 1);

    entry = "hello";
    EXPECT_FALSE(CommandEntryEnter(entry, r, host));
    EXPECT_EQ(entry, "hello"); // kept for correcting
    EXPECT_NE(refused.find("hello"), std::string::npos);
    EXPECT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(fixed, 1);

    // An empty line still switches to the fixed count and closes the recall
    // window; the line number never goes below the first line.
    struct Stuck : Runner {
        // Leaves the number at 1, so lowering it after the entry would give 0 if the entry did not
        // stop at the first line.
        void RunRepeatLine(const std::string& line) override { lines.push_back(line); }
    } s;
    s.no = 1;
    entry.clear();
    EXPECT_TRUE(CommandEntryEnter(entry, s, host));
    EXPECT_EQ(s.no, 1);
    EXPECT_EQ(fixed, 2);
    EXPECT_EQ(unloaded, 2);
}

// Records what shut-down does and can fail in two ways: a write reports false, while closing and
// switching throw. Shut-down has to survive both.
struct Lights : ShutdownHost {
    std::map<std::string, std::string> written;
    std::vector<std::pair<int16_t, int16_t>> controls;
    std::vector<int32_t> closed;
    int finished = 0;
    bool failWrite2 = false, failClose = false, failControl = false;
    int32_t DMCClose(int32_t h) override {
        // Noted before the throw, so that a failed closing still shows as attempted.
        closed.push_back(h);
        if (failClose) throw std::runtime_error("controller gone");
        return 0;
    }
    bool WriteLight(const std::string& key, const std::string& value) override {
        if (failWrite2 && key == "CH2") return false;
        written[key] = value;
        return true;
    }
    void LC_Control(int16_t ch, int16_t level) override {
        if (failControl && ch == 2) throw std::runtime_error("port closed");
        controls.emplace_back(ch, level);
    }
    void LC_Finish() override { ++finished; }
};

TEST(Shutdown, LevelsSavedAndLitChannelsSwitchedOffPerType) {
    // The expected results per type and use: how many levels are written, which channels are set
    // to 0, and how often LC_Finish is called. Type 2 ends with LC_Finish instead of switching
    // single channels. Use 0, type 4, and type 5 with use 3 do nothing at all.
    struct Case {
        int16_t type, use;
        size_t keys;
        std::vector<std::pair<int16_t, int16_t>> off;
        int finished;
    } cases[] = {
        {1, 1, 4, {{2, 0}, {4, 0}}, 0},
        {1, 2, 4, {{2, 0}, {4, 0}}, 0},
        {2, 1, 2, {}, 1},
        {3, 1, 6, {{2, 0}, {4, 0}, {6, 0}}, 0},
        {5, 2, 4, {{2, 0}, {4, 0}}, 0},
        {5, 3, 0, {}, 0},
        {1, 0, 0, {}, 0},
        {4, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Lights h;
        ShutdownState st;
        st.LC_ControlType = c.type;
        st.UseLightControl = c.use;
        // Entry i belongs to channel i + 1, so channels 2, 4 and 6 are lit. With four channels 2
        // and 4 are switched off, with six also 6; dark channels are saved as 0 but not switched.
        st.LightControl = {0, 35, 0, 80, 0, 9};
        EXPECT_TRUE(MeasuringShutdown(st, h).empty());
        EXPECT_EQ(h.written.size(), c.keys) << c.type << "/" << c.use;
        if (c.keys) {
            EXPECT_EQ(h.written["CH2"], "35");
            EXPECT_EQ(h.written["CH1"], "0");
        }
        EXPECT_EQ(h.controls, c.off) << c.type << "/" << c.use;
        EXPECT_EQ(h.finished, c.finished);
        EXPECT_TRUE(h.closed.empty());
    }
}

TEST(Shutdown, OneFailingStepDoesNotStopTheOthers) {
    Lights h;
    h.failClose = h.failWrite2 = h.failControl = true;
    ShutdownState st;
    st.GalilDMC = 1;
    st.GalilHandle = 7;
    st.LC_ControlType = 1;
    st.UseLightControl = 1;
    st.LightControl = {10, 35, 0, 80};
    // One failure each comes from the closing, the write of CH2 and the switching of channel 2.
    // Channels 1, 2 and 4 are lit, so 1 and 4 must still be switched off.
    const auto failures = MeasuringShutdown(st, h);
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_EQ(h.closed, std::vector<int32_t>{7});
    EXPECT_EQ(h.written.size(), 3u); // CH1, CH3, CH4 despite CH2
    EXPECT_EQ(h.controls, (std::vector<std::pair<int16_t, int16_t>>{{1, 0}, {4, 0}}));

    Lights never;
    ShutdownState unopened;
    unopened.GalilDMC = 1; // handle -1: the controller never opened
    MeasuringShutdown(unopened, never);
    EXPECT_TRUE(never.closed.empty());
}

} // namespace
