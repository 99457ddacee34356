// The replay interpreter over a command cycle on the simulated machine, with
// a host that records what the run asks of the rest of the program: one line
// of each kind, step headers with their parameter lines, refusals, the tick
// and the carry of a step into the next chunk of a long program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "RecordingReplayHost.h"
#include "commands/Arming.h"
#include "constructions/Constructions.h"
#include "coordsys/CoordSystem.h"
#include "kernel/MeasuSetting.h"
#include "partprogram/Replay.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandTable.h"
#include "programlines/ProgramFile.h"
#include "programlines/StepChecks.h"
#include "programlines/StepParameters.h"

namespace {

namespace pp = partprogram;
using RecordingHost = RecordingReplayHost;

struct ReplayRun : ::testing::Test {
    RecordingHost host;
    pp::ProgramList program;
    int16_t lineNo = 0;
    pp::Replay replay{host, program, lineNo};

    ReplayRun() {
        host.parts.ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
    }
    bool Running() { return host.parts.cycle.State().RepeatActive; }
    void Start(std::vector<std::string> lines) {
        program.Replace(std::move(lines));
        replay.StartRun();
        host.calls.clear();
    }
    // Ticks until the run ends or `most` ticks have passed.
    void TickOut(int most = 50) {
        for (int i = 0; i < most && Running(); ++i)
            replay.Tick();
    }
    // The calls, in order, among what the run asked.
    void ExpectCalls(const std::vector<std::string>& expected) {
        auto at = host.calls.begin();
        for (const std::string& call : expected) {
            at = std::find(at, host.calls.end(), call);
            ASSERT_NE(at, host.calls.end()) << "missing or out of order: " << call << "\n"
                                            << Joined();
            ++at;
        }
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& c : host.calls)
            all += c + "\n";
        return all;
    }
    // The run's refusal: the line (its number and text), then why.
    std::string Refusal(int no, const std::string& line, const std::string& why) const {
        return "Ask M1389\r\nline " + std::to_string(no) + ": \"" + line + "\"\r\n" + why;
    }
};

// One line of a running program and what it asked of the machine.
struct LineCase {
    const char* name;
    std::function<void(ReplayRun&)> setUp;
    std::string line;
    std::vector<std::string> calls; // in order, among the calls the line made
    int lineNoAfter;                // 0 also when the run ended
    bool runs;                      // the run goes on after the line
};

const char* kMove = "G01 X0010.000 Y0020.000 Z-005.000";
const char* kCircle = "[CI 320.000 240.000 40.000 80.000]";

void Card(ReplayRun& r, const char* card) {
    r.host.parts.cs.LinearCard = card;
}

TEST_F(ReplayRun, EachLineKindAsksTheMachineForWhatItSays) {
    const std::vector<LineCase> cases = {
        {"controller move in drive counts",
         [](ReplayRun& r) {
             Card(r, "O");
             r.host.controller = true;
             r.host.toolsInWork = true;
         },
         kMove,
         {"ClearTools", "Move 20000 40000 -10000 speed", "MoveReached"},
         1,
         true},
        {"controller move, tools in machine coordinates",
         [](ReplayRun& r) {
             Card(r, "O");
             r.host.controller = true;
         },
         kMove,
         {"Move 10 20 -5 speed"},
         1,
         true},
        {"controller move while the controller is closed",
         [](ReplayRun& r) {
             Card(r, "O");
             r.host.parts.cs.GalilDMC = 1;
         },
         kMove,
         {"Beep", "RunMode " + std::to_string(static_cast<int>(shell::RunMode::Ended)), "RunEnds",
          "ReleaseCncBox",
          "Ask M1389\r\nline 1: \"" + std::string(kMove) +
              "\"\r\nthe motion controller is not open"},
         0,
         false},
        {"serial CNC box move",
         [](ReplayRun& r) { Card(r, "W"); },
         kMove,
         {"Cnc G01 10 20 -5"},
         1,
         true},
        {"probe move without a speed",
         [](ReplayRun& r) {
             r.host.controller = true;
             r.host.toolsInWork = true;
         },
         "G13 X0001.000 Y0002.000 Z0003.000",
         {"Move 2000 4000 6000"},
         1,
         true},
        {"probe touch aims goHead past the touch point",
         [](ReplayRun& r) { r.host.controller = true; },
         "G03 X0010.000 Y0020.000 Z0000.000 X0010.000 Y0020.000 Z-005.000",
         {"Touch 10 20 0 to 10 20 -15"},
         1,
         true},
        {"pending tool calculated", nullptr, "G04", {"CalculatePendingTool"}, 1, true},
        {"zoom", nullptr, "G05 2", {"Zoom G05 2"}, 1, true},
        {"home search off the CNC box",
         nullptr,
         "G09",
         {"Ask M1389\r\nline 1: \"G09\"\r\nhome searches run on the serial CNC box only"},
         0,
         false},
        {"reference of relative records",
         nullptr,
         "R01 X-0001.500 Y0030.000 R0000.000",
         {"Reference -1.5 30 0"},
         1,
         true},
        {"light line the controller refuses",
         [](ReplayRun& r) { r.host.lightsWhy = "no such channel"; },
         "R02 9 100",
         {"Lights R02 9 100", "Ask M1389\r\nline 1: \"R02 9 100\"\r\nno such channel"},
         0,
         false},
        {"auto focus", nullptr, "R03", {"AutoFocus"}, 1, true},
        {"tool record calculated at once",
         nullptr,
         kCircle,
         {"Tool " + std::string(kCircle) + " 0"},
         1,
         true},
        {"tool record about a reference not yet set",
         [](ReplayRun& r) { r.host.placing = pp::ToolPlacing::AboutReference; },
         kCircle,
         {},
         1,
         true},
        {"tool record placed about the reference for the operator",
         [](ReplayRun& r) {
             r.host.placing = pp::ToolPlacing::AboutReference;
             r.host.reference = pp::ReplayReference{4, 5, 0, 0};
         },
         kCircle,
         {"ToolReference 4 5", "Tool " + std::string(kCircle) + " 1", "OfferNoToolRun"},
         0,
         true},
        {"point record left to the operator's click",
         [](ReplayRun& r) { r.host.reference = pp::ReplayReference{}; },
         "[PT 320.000 240.000]",
         {"Cursor Circle-1", "Tool [PT 320.000 240.000] 0"},
         0,
         true},
        {"element stored", nullptr, "MEMO 12", {"Store 12"}, 1, true},
        {"element number out of range",
         nullptr,
         "MEMO 1001",
         {"Ask M1389\r\nline 1: \"MEMO 1001\"\r\na \"MEMO\" line names a row of element memory, a "
          "whole number 1 to 1000"},
         0,
         false},
        {"tolerance of the armed circle",
         [](ReplayRun& r) { ASSERT_TRUE(commands::StartByCode(r.host.parts.cycle, "141", 1)); },
         "*X  10.000;0.010;-0.010*",
         {"Tolerance X 10.000 0.010 -0.010 first last"},
         1,
         true},
        {"a line of no kind",
         nullptr,
         "QX1",
         {"Ask M1389\r\nline 1: \"QX1\"\r\nno line kind the run executes"},
         0,
         false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.answers.clear();
        host.calls.clear();
        host.controller = false, host.toolsInWork = false;
        host.placing = pp::ToolPlacing::Calculate, host.reference.reset();
        host.lightsWhy.clear();
        host.parts.cs.LinearCard = "";
        host.parts.cs.GalilDMC = 0;
        commands::EndMeasuCmd(host.parts.cycle);
        Start({c.line});
        if (c.setUp) c.setUp(*this);
        replay.RunRepeatLine(c.line);
        ExpectCalls(c.calls);
        EXPECT_EQ(lineNo, c.lineNoAfter);
        EXPECT_EQ(Running(), c.runs);
        if (c.runs) {
            for (const std::string& call : host.calls)
                EXPECT_EQ(call.rfind("Ask", 0), std::string::npos) << call;
        }
    }
}

TEST_F(ReplayRun, AStepHeaderRunByHandArmsWithItsItemsAndCount) {
    struct Case {
        const char* line;
        const char* code;
        int count;
        const char* items;
    } cases[] = {
        {"#141.8/XY", "141", 8, "/XY"}, // a count above the minimum
        {"#141.2/X", "141", 3, "/X"},   // below it: the minimum
        {"#141.0", "141", 3, ""},       // no "/": nothing ticked
        {"  #131/z", "131", 3, "/Z"},   // leading blanks, lower case
        {"#121.5/X", "121", 5, "/X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        commands::EndMeasuCmd(host.parts.cycle);
        Start({c.line});
        replay.RunRepeatLine(c.line);
        const auto& st = host.parts.cycle.State();
        EXPECT_EQ(st.CurMeasuCode, c.code);
        EXPECT_EQ(host.parts.ks.MeasuPtCount, c.count);
        EXPECT_EQ(host.parts.cycle.Model().pnlPointCount, c.count);
        EXPECT_EQ(kernel::BuildMeasuSetting(host.parts.ks, st.Panel), c.items);
    }
}

TEST_F(ReplayRun, StepHeaderArmsItsCommandWithCountItemsAndReferences) {
    host.stored = {5};
    Start({"#141.8R5/XY", "#999"});
    replay.Tick();
    const auto& st = host.parts.cycle.State();
    EXPECT_EQ(st.CurMeasuCode, "141");
    EXPECT_EQ(host.parts.ks.MeasuPtCount, 8);
    EXPECT_EQ(host.parts.cycle.Model().pnlPointCount, 8);
    ExpectCalls({"Recall 5"});
    EXPECT_EQ(lineNo, 1);
    EXPECT_TRUE(Running());
}

TEST_F(ReplayRun, ReferenceToAnElementNotStoredEndsTheRun) {
    const std::string header = "#141.3R7/XY";
    Start({header, "#999"});
    replay.Tick();
    ExpectCalls({"Recall 7", "RunEnds", Refusal(1, header, "element 7 is not stored")});
    EXPECT_FALSE(Running());
}

TEST_F(ReplayRun, ParameterLinesGiveTheHeaderItsChoices) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> calls;
        int lineNoAfter;
    };
    const std::vector<Case> cases = {
        // The working plane from its line; the header after it waits.
        {{"#511", "2", "#999"}, {"SelectPlane 1", "Plane 2"}, 2},
        // A text no plane: the operator chooses in the plane dialog.
        {{"#511", "YZ?", "#999"}, {"SelectPlane 1", "SelectPlane 0"}, 2},
        // The rotation about Z by its angle.
        {{"#551", "12.5", "#999"}, {"Rotate 12.5"}, 2},
        // A tip change names its tip; a further step's header ends the parameters.
        {{"#512.3", "#999"}, {"Tip 3"}, 1},
        // The probe diameter, shown in the measuring window.
        {{"#411", "2.000", "#999"}, {"ProbeDia 2.000"}, 2},
        // The work system stored and recalled under the address on their line.
        {{"#562/", "5", "#999"}, {"RecallCoord 5"}, 2},
        {{"#561/", " 7", "#999"}, {"StoreCoord 7"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0] + " " + c.lines[1]);
        commands::EndMeasuCmd(host.parts.cycle);
        Start(c.lines);
        replay.Tick();
        ExpectCalls(c.calls);
        EXPECT_EQ(lineNo, c.lineNoAfter);
        EXPECT_TRUE(Running());
    }
}

// A store or recall without its address, or one the table refuses, ends
// the run: the steps after it would be read in another system.
TEST_F(ReplayRun, CoordinateSystemStepWithoutItsSystemEndsTheRun) {
    Start({"#562/", "#141/XY", "#999"});
    replay.Tick();
    ExpectCalls({"RunEnds", Refusal(1, "#562/", "no address number follows the step")});
    EXPECT_FALSE(Running());
    host.addressSteps = false;
    Start({"#562/", "25", "#141/XY", "#999"});
    replay.Tick();
    ExpectCalls({"RecallCoord 25", "RunEnds", Refusal(2, "25", "refused 25")});
    EXPECT_FALSE(Running());
}

TEST_F(ReplayRun, AngleBeyondAnyTurnIsRefusedNamingItsLine) {
    Start({"#551", "1e400", "#999"});
    replay.Tick();
    ExpectCalls({"RunEnds", Refusal(2, "1e400", "the angle is no number a turn can be")});
    for (const std::string& call : host.calls)
        EXPECT_NE(call.rfind("Rotate", 0), 0u) << call;
    EXPECT_FALSE(Running());
}

TEST_F(ReplayRun, TicksRunTheProgramToItsEnd) {
    Card(*this, "O");
    host.controller = true;
    Start({"#141/XY", kMove, kCircle, "#999"});
    TickOut();
    ExpectCalls(
        {"Move 10 20 -5 speed", "Tool " + std::string(kCircle) + " 0", "RunEnds", "ReleaseCncBox"});
    EXPECT_EQ(host.calls.back(), "ReleaseCncBox");
    EXPECT_FALSE(Running());
    EXPECT_EQ(host.tickMs, 0);
    EXPECT_EQ(lineNo, 0);
    // A tick after the end runs nothing: the first step is not armed again.
    const size_t calls = host.calls.size();
    replay.Tick();
    EXPECT_EQ(lineNo, 0);
    EXPECT_EQ(host.parts.cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(host.calls.size(), calls) << Joined();
}

TEST_F(ReplayRun, ToolThatTakesNothingLetsTheOperatorChoose) {
    struct Case {
        int answer;
        bool runs;
        int lineNoAfter;
    };
    // Abort ends the run, retry goes back to the step's header, ignore
    // goes on at the next step's.
    for (const Case& c : {Case{platform::vbAbort, false, 0}, Case{platform::vbRetry, true, 0},
                          Case{platform::vbIgnore, true, 3}}) {
        SCOPED_TRACE(c.answer);
        Card(*this, "O");
        host.controller = true;
        host.toolTakes = false;
        host.answers = {c.answer};
        commands::EndMeasuCmd(host.parts.cycle);
        Start({"#141/XY", kMove, kCircle, "#999"});
        for (int i = 0; i < 3; ++i)
            replay.Tick();
        ExpectCalls({"Ask M1592\r\n\"" + std::string(kCircle) + "\""});
        EXPECT_EQ(Running(), c.runs);
        EXPECT_EQ(lineNo, c.lineNoAfter);
    }
}

TEST_F(ReplayRun, StepAtTheEndOfAChunkMovesIntoTheNextWithItsParameters) {
    // A long program: the working-plane step's header is the chunk's
    // second-last line, its parameter line its last.
    const auto path = host.parts.home.file("long.rep");
    {
        std::ofstream out(path, std::ios::binary);
        for (int64_t i = 0; i < pp::kChunkLines - 2; ++i)
            out << "R02 1 100\r\n";
        out << "#511\r\n3\r\nG04\r\n#999\r\n";
    }
    replay.Run().RepeatFilePath = path;
    ASSERT_TRUE(replay.OpenRepeatFile());
    EXPECT_EQ(program.Count(), pp::kChunkLines);
    for (int i = 0; i < pp::kChunkLines && lineNo < pp::kChunkLines - 2; ++i)
        replay.Tick();
    ASSERT_EQ(lineNo, pp::kChunkLines - 2);
    host.calls.clear();
    replay.Tick(); // the step moves into the next chunk, whole
    EXPECT_EQ(lineNo, 0);
    ASSERT_GE(program.Count(), 3);
    EXPECT_EQ(program.Line(0), "#511");
    EXPECT_EQ(program.Line(1), "3");
    EXPECT_EQ(program.Line(2), "G04");
    EXPECT_FALSE(host.Called("SelectPlane 1"));
    TickOut();
    ExpectCalls({"SelectPlane 1", "Plane 3", "CalculatePendingTool", "RunEnds"});
    EXPECT_FALSE(Running());
}

// A line of each kind as the teaching writes one.
std::string SampleLine(pp::ParamLine kind) {
    using L = pp::ParamLine;
    switch (kind) {
    case L::Point:
    case L::ElementValues:
        return "1,2,3";
    case L::ReEditValues:
        return "1,2,3,0,0,1,0,0,0,0,0,0,3";
    case L::Angle:
        return "30";
    case L::AxisNumber:
        return "1";
    case L::AxisLetter:
        return "X";
    default:
        return "2";
    }
}

// The command table walked: every code the teaching writes replays from its
// header with what its step carries, arming its command (a variant standing
// under the command it is one of) or passing over, never refused; the starts
// and groups arm the codes the table gives them.
TEST_F(ReplayRun, EveryTaughtCodeReplaysFromItsHeader) {
    host.keyins = true;
    host.stored = {1, 2, 3};
    int taught = 0;
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        const std::string code(e.code);
        SCOPED_TRACE(code);
        using pp::Arms;
        const bool commandsArm = e.arms == Arms::PointOrLine || e.arms == Arms::CircleGroup ||
                                 e.arms == Arms::SurfaceGroup;
        EXPECT_EQ(commands::HasStart(code), commandsArm);
        EXPECT_EQ(constructions::HasStart(code), e.arms == Arms::Construction);
        if (!e.taught) continue;
        ++taught;
        // The header as taught, with the lines its step carries.
        std::vector<std::string> lines = {"#" + code + "/"};
        if (e.code == pp::codes::kTipSelect) lines = {"#" + code + ".3"};
        const auto params = pp::TaughtParameterLines(
            e.code,
            [](pp::ParamLine kind, int) -> std::optional<std::string> { return SampleLine(kind); });
        lines.insert(lines.end(), params.begin(), params.end());
        // A construction recalls what it takes; an origin its element. The
        // stack holds two elements of kinds the command takes, the older
        // recalled first.
        auto& stack = host.parts.cycle.Kernel().ElemStack;
        for (auto& r : stack)
            r = {};
        if (e.arms == Arms::Construction || e.arms == Arms::CoordSystem) {
            lines[0] = "#" + code + "R/";
            const auto pairs = pp::KindsTaken(e.ArmedCode());
            const pp::KindPair kinds =
                pairs.empty() ? pp::KindPair{pp::ElementKind::Line, pp::ElementKind::Line}
                              : pairs.front();
            stack[2].Type = pp::KindType(kinds.first);
            stack[1].Type = pp::KindType(kinds.second);
        }
        lines.push_back("#999");
        commands::EndMeasuCmd(host.parts.cycle);
        Start(lines);
        replay.Tick();
        for (const std::string& call : host.calls)
            EXPECT_EQ(call.rfind("Ask M1405", 0), std::string::npos) << call;
        const auto& st = host.parts.cycle.State();
        if (e.run == pp::StepRun::Arms) {
            EXPECT_EQ(st.CurMeasuCode, e.ArmedCode()) << Joined();
            EXPECT_TRUE(Running());
        } else {
            // Done at once or passed over: the run stands on a later line.
            EXPECT_GT(lineNo, 0);
            EXPECT_EQ(st.StepReady, -1);
        }
    }
    EXPECT_GT(taught, 60);
}

// The arc taught as its circle variant arms the arc with the circle's title,
// so that its finish stores a circle under the variant's code; the image
// origin set passes over as a code the run has no command for.
TEST_F(ReplayRun, CircleVariantArmsTheArcAndImageOriginPassesOver) {
    Start({"#146.4/XYD", "#417R1, 2/", "#999"});
    replay.Tick();
    const auto& st = host.parts.cycle.State();
    EXPECT_EQ(st.CurMeasuCode, "145");
    EXPECT_EQ(host.parts.cycle.Model().Panel3D12,
              (measuring::CommandName{measuring::CommandName::Message, 561, {}}));
    EXPECT_TRUE(host.parts.cycle.ArcArmedAsCircle());
    EXPECT_EQ(host.parts.ks.MeasuPtCount, 4);
    EXPECT_EQ(lineNo, 1);
    // The arc's points taken: the step is done.
    host.parts.cycle.State().StepReady = -1;
    replay.Tick();
    EXPECT_EQ(lineNo, 2);
    EXPECT_FALSE(host.Called("Recall 1")) << Joined();
    EXPECT_TRUE(Running());
    TickOut();
    EXPECT_FALSE(Running());
    for (const std::string& call : host.calls)
        EXPECT_EQ(call.rfind("Ask", 0), std::string::npos) << call;
}

// A run that waits with nothing that can end its wait (no command armed, no
// tool, no move, no window or device awaited) ends at its next tick, naming
// its file, the line it stands after and why, in words; a run that waits on an armed
// command or on a window does not.
TEST_F(ReplayRun, RunWaitingOnNothingEndsAtTheNextTick) {
    host.neverFinishes = true;
    const auto path = host.parts.home.file("STUCK.REP");
    replay.Run().RepeatFilePath = path;
    Start({"#141/XY", "G04", "#141/XY", "#999"});
    replay.Tick(); // the circle armed; the calculation comes at once
    replay.Tick(); // the calculation ends the command and finishes nothing
    ASSERT_TRUE(Running());
    EXPECT_EQ(lineNo, 2);
    replay.Tick();
    EXPECT_FALSE(Running());
    const std::string told = "Ask " + path.string() + "\r\nline 2: \"G04\"\r\nM" +
                             std::to_string(pp::kMsgRunWaitsOnNothing) + " (" +
                             std::string(pp::kNothingToCalculate) + ")";
    ExpectCalls({"Beep", "RunEnds", told});

    // Waiting for the points of an armed command, or on an open window.
    for (bool window : {false, true}) {
        SCOPED_TRACE(window);
        host.answerAwaited = window;
        commands::EndMeasuCmd(host.parts.cycle);
        Start(window ? std::vector<std::string>{"#141/XY", "G04", "#999"}
                     : std::vector<std::string>{"#141/XY", "#999"});
        for (int i = 0; i < 5; ++i)
            replay.Tick();
        EXPECT_TRUE(Running()) << Joined();
        EXPECT_FALSE(host.Called("RunEnds")) << Joined();
    }
    host.answerAwaited = false;
    replay.Tick();
    EXPECT_FALSE(Running());
}

} // namespace
