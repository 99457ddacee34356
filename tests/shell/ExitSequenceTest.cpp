/*
 * Runs the three exit paths, and ExitProgram on its own, against a FakeHost that logs each step
 * and a RecordingPrompt that answers the questions. RunExitPath asks first, then checks for
 * teaching, and only then touches devices and windows, so a refused exit must leave the log empty.
 * The host's card, controller and port fields decide which device steps are due. Expected logs are
 * compared whole, which makes the order of steps part of the check.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "RecordingPrompt.h"
#include "shell/ExitSequence.h"

using shell::ExitPath;
using Steps = std::vector<std::string>;

namespace {

// Holds copies of the result, the log and the prompt, so they can be examined after the call.
struct ExitRun {
    bool ended;
    Steps log;
    platform::RecordingPrompt ui;
};

// Scripts a single answer, the one for the exit question; a second box, such as the teaching
// warning, gets no scripted answer. The host comes in by reference and its log is copied whole, so
// pass a fresh host for each run or earlier steps will show up again.
ExitRun Exit(ExitPath path, shelltest::FakeHost& host, int answer) {
    ExitRun r{};
    r.ui.answers.push_back(answer);
    r.ended = shell::RunExitPath(path, host, r.ui, shelltest::FakeTexts(), "Tav25D    ");
    r.log = host.log;
    return r;
}

// A motorised stage on the PCI counter card: every device step is due.
shelltest::FakeHost MachineWithDevices() {
    shelltest::FakeHost h;
    // A non-zero galil makes the "ST" command due; card "B" with type 1 makes lsi3113_close the
    // card step.
    h.galil = 1;
    h.linearCard = "B";
    h.bCardType = 1;
    return h;
}

} // namespace

TEST(ExitSequence, AsksMessage1380YesNoWithNoPreselected) {
    for (ExitPath path : {ExitPath::QueryUnload, ExitPath::Unload, ExitPath::Over}) {
        shelltest::FakeHost host;
        ExitRun r = Exit(path, host, platform::vbNo);
        ASSERT_EQ(r.ui.shown.size(), 1u);
        EXPECT_EQ(r.ui.shown[0].text, "M1380");
        // 292 is 4 (Yes/No) + 32 (question icon) + 256 (second button preselected).
        EXPECT_EQ(r.ui.shown[0].style, 292); // Yes/No, question, second button default
        EXPECT_EQ(r.ui.shown[0].title, "Tav25D    ");
        // No leaves everything as it was.
        EXPECT_FALSE(r.ended);
        EXPECT_TRUE(r.log.empty());
    }
}

TEST(ExitSequence, EnterOnTheQuestionKeepsTheProgram) {
    shelltest::FakeHost host;
    platform::RecordingPrompt ui; // no scripted answer: the preselected button
    // The preselected button is No, so the exit is refused and no step runs.
    EXPECT_FALSE(shell::RunExitPath(ExitPath::Over, host, ui, shelltest::FakeTexts(), "T"));
    EXPECT_TRUE(host.log.empty());
}

TEST(ExitSequence, StepsInOrderOnEachPath) {
    // Every path stops the controller and closes the PCI counter card; the
    // close box and the unload step used to leave them running.
    const struct {
        ExitPath path;
        Steps expected;
    } cases[] = {
        {ExitPath::QueryUnload,
         {"Galil ST", "unload frmEdit", "unload frmIMAGE", "lsi3113_close", "unload Dx7Canvas",
          "restore StartDir", "unload frmVEMM", "End"}},
        {ExitPath::Unload,
         {"Galil ST", "unload frmEdit", "unload frmIMAGE", "unload frmCounter", "lsi3113_close",
          "unload Dx7Canvas", "restore StartDir", "unload frmVEMM", "End"}},
        {ExitPath::Over,
         {"Galil ST", "unload frmEdit", "unload frmIMAGE", "lsi3113_close", "restore StartDir",
          "unload Dx7Canvas", "unload frmVEMM", "unload frmVEQUICK", "End"}},
    };
    // The paths differ in a few steps: Unload also closes frmCounter, while Over restores the
    // start folder before Dx7Canvas is unloaded and adds frmVEQUICK. "End" has to stay last on
    // each.
    for (const auto& c : cases) {
        shelltest::FakeHost host = MachineWithDevices();
        ExitRun r = Exit(c.path, host, platform::vbYes);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.log, c.expected) << static_cast<int>(c.path);
        EXPECT_EQ(r.ui.shown.size(), 1u); // only the question
    }
}

TEST(ExitSequence, DeviceStepsOnlyWhereTheMachineHasThem) {
    // Serial motion box (GalilDMC 0) gets no "ST"; interface "B" closes the
    // card its type names (the word card, type 0, has none to close), other
    // interfaces opened no card.
    const struct {
        const char* card;
        int16_t type;
        const char* closed; // the one card step, or none
    } cases[] = {{"B", 0, nullptr}, {"B", 1, "lsi3113_close"}, {"B", 2, "CACloseAll"},
                 {"B", 3, nullptr}, {"O", 1, nullptr},         {"U", 2, nullptr}};
    for (ExitPath path : {ExitPath::QueryUnload, ExitPath::Unload, ExitPath::Over}) {
        for (const auto& c : cases) {
            shelltest::FakeHost host;
            host.galil = 0;
            host.linearCard = c.card;
            host.bCardType = c.type;
            ExitRun r = Exit(path, host, platform::vbYes);
            // Collects every card step instead of looking for one, so closing the card twice, or
            // closing both kinds, fails as well.
            std::vector<std::string> closed;
            for (const std::string& s : r.log) {
                EXPECT_NE(s, "Galil ST");
                if (s == "lsi3113_close" || s == "CACloseAll") closed.push_back(s);
            }
            // The null test must come first, because a std::string cannot be built from a null
            // pointer.
            EXPECT_EQ(closed, c.closed ? Steps{c.closed} : Steps{}) << c.card << c.type;
            // Leaving out device steps must not cut the rest of the path short.
            EXPECT_EQ(r.log.back(), "End");
        }
    }
}

TEST(ExitSequence, TeachingIsCheckedBeforeAnythingIsUnloaded) {
    for (ExitPath path : {ExitPath::QueryUnload, ExitPath::Unload, ExitPath::Over}) {
        shelltest::FakeHost host = MachineWithDevices();
        host.runMode = shell::RunMode::Teaching;
        ExitRun r = Exit(path, host, platform::vbYes);
        EXPECT_FALSE(r.ended);
        EXPECT_TRUE(r.log.empty()) << "nothing may be unloaded while teaching";
        // The question is answered Yes and the warning follows as a second box; the assertion
        // guards the index 1 below.
        ASSERT_EQ(r.ui.shown.size(), 2u);
        EXPECT_EQ(r.ui.shown[1].text, "M448");
        EXPECT_EQ(r.ui.shown[1].style, platform::vbExclamation);
        EXPECT_EQ(r.ui.shown[1].title, "Tav25D    ");
    }
}

TEST(ExitSequence, ExitProgramClosesOnlyTheOpenSerialCounterPorts) {
    const struct {
        const char* card;
        bool comm1, comm2;
        Steps expected;
    } cases[] = {
        {"F", false, true, {"restore StartDir", "close Comm2"}},
        {"I", true, true, {"restore StartDir", "close Comm1", "close Comm2"}},
        {"I", true, false, {"restore StartDir", "close Comm1"}},
        {"B", true, true, {"restore StartDir"}},
        {"O", true, true, {"restore StartDir"}},
    };
    for (const auto& c : cases) {
        shelltest::FakeHost host;
        host.linearCard = c.card;
        // The port number is the index, so slot 0 plays no part.
        host.comm[1] = c.comm1;
        host.comm[2] = c.comm2;
        platform::RecordingPrompt ui;
        shell::ExitProgram(host, ui, shelltest::FakeTexts(), "T");
        // Cards "F" and "I" use the serial ports, and just the open ones are closed, in ascending
        // order. With "B" and "O" even open ports are left alone. There is no "End" in these logs,
        // since ExitProgram by itself does not end the program.
        EXPECT_EQ(host.log, c.expected) << c.card << c.comm1 << c.comm2;
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST(ExitSequence, ExitProgramAloneOnlyWarnsWhileTeaching) {
    shelltest::FakeHost host;
    host.linearCard = "I";
    // Both ports are open on a card that would normally have them closed, so the empty log shows
    // that the warning stops the port steps and the folder restore alike.
    host.comm[1] = host.comm[2] = true;
    host.runMode = shell::RunMode::Teaching;
    platform::RecordingPrompt ui;
    shell::ExitProgram(host, ui, shelltest::FakeTexts(), "T");
    EXPECT_TRUE(host.log.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "M448");
}
