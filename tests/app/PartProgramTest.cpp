// Part programs in the running program, driven as an operator drives them:
// teaching from the teach item, bores probed through the simulator window,
// their midpoint from the construction menu with the elements recalled by
// number in the recall dialog, teaching ended from the measuring window's
// teach panel with the save window, and the program replayed from the
// measuring window's run button, its replay tick fired by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProbedBore.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "RerunFile.h"
#include "RunButtonFile.h"
#include "SavedProgram.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "app/MeasuringLink.h"
#include "app/ProgramLink.h"
#include "commands/Arming.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "dialogs/frmVEMEASU.h"
#include "image/frmIMAGE.h"
#include "kernel/ElementMemory.h"
#include "kernel/Transforms.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "programlines/StepChecks.h"
#include "quickpanel/frmVEQUICK.h"
#include "quickpanel/logic/ButtonKeys.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace {
using platform::basic::kPi;

using Vec3 = platform::sim::Vec3;
// The two bores of the simulated part, touched 5 mm down.
const Vec3 kBore1{100, 80, -5};
const Vec3 kBore2{180, 70, -5};

struct RunningPartProgram : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    void SetUp() override {
        CopyShippedSettings();
        ProgramFixture::SetUp();
        MeasuringWindowOf(*application)->SetPolling(true);
        ShowFrame();
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
        AppReach::Cycle(*application).State().ProbeDia = 2; // the simulated tip
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    void ProbeBore(OperatorSteps& steps, const Vec3& bore, std::shared_ptr<int> points) {
        ::ProbeBore(
            steps, *hand, [this] { return PointsLeft(); }, bore, std::move(points));
    }
    Vec3 Machine(const Vec3& truth) const {
        return {truth.x - zero.x, truth.y - zero.y, truth.z - zero.z};
    }
    void ExpectMidpoint(const kernel::ElemRecord& e) {
        const Vec3 a = Machine(kBore1), b = Machine(kBore2);
        EXPECT_EQ(e.Type, "PT");
        EXPECT_NEAR(e.V1, (a.x + b.x) / 2, 3e-3);
        EXPECT_NEAR(e.V2, (a.y + b.y) / 2, 3e-3);
        // Circles of the X-Y working plane hold their centres in that plane.
        EXPECT_NEAR(e.V3, 0, 1e-4);
    }
    using ProgramFixture::Machine;
};

} // namespace

// The name field starts with the list's filter "*.REP". A hand that clicks
// into it and types a name, after or before that text, saves under the
// typed name alone.
TEST_F(RunningPartProgram, SaveWindowTakesTheNameTypedBesideItsFilterText) {
    const struct {
        const char* name;
        bool atEnd; // the click lands after the start text, else before it
    } cases[] = {{"BORES.REP", true}, {"PLATE.REP", false}};
    for (const auto& c : cases) {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching)
            << c.name;
        OperatorSteps save;
        save.Then(
            "the save window", [] { return Shown("frmVEREPSV") != nullptr; },
            [&] {
                QWidget* w = Shown("frmVEREPSV");
                auto* name = w->findChild<QLineEdit*>("Text1");
                auto* button = w->findChild<QPushButton*>("Command1");
                ASSERT_EQ(name->text(), "*.REP");
                EXPECT_FALSE(button->isEnabled()); // a filter is no name to save under
                QTest::mouseClick(name, Qt::LeftButton, {},
                                  QPoint(c.atEnd ? name->width() - 3 : 2, name->height() / 2));
                QTest::keyClicks(name, c.name);
                EXPECT_EQ(name->text().toStdString(), c.name);
                Click(button);
            });
        QTimer::singleShot(
            0, [&] { QTest::mousePress(Vemm()->findChild<QWidget*>("Panel3D2"), Qt::LeftButton); });
        ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
        const auto saved = SavedProgramLines(platform::files::ProgramFolder() / c.name);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(*saved, std::vector<std::string>{"#999"});
    }
    for (const auto& f : std::filesystem::directory_iterator(platform::files::ProgramFolder()))
        EXPECT_EQ(f.path().filename().string().find('*'), std::string::npos) << f.path();
}

TEST_F(RunningPartProgram, TwoBoresAndTheirMidpointTaughtSavedAndReplayedUnasked) {
    auto& cycle = AppReach::Cycle(*application);
    // Teaching on from the teach item.
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    EXPECT_EQ(Main()->MenuItem("learn")->text().toStdString(), Message(421));

    // Two circles from the element menu, probed; both go to element memory
    // (automatic storing) as elements 1 and 2.
    for (const Vec3& bore : {kBore1, kBore2}) {
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        ASSERT_EQ(cycle.State().CurMeasuCode, "141");
        auto points = std::make_shared<int>(PointsLeft());
        ASSERT_GE(*points, 3);
        const int32_t before = cycle.Get_MeasuNo();
        OperatorSteps steps;
        ProbeBore(steps, bore, points);
        ASSERT_TRUE(steps.Run([&] { return !Shown("frmVEDUMMY") && cycle.Get_MeasuNo() > before; }))
            << "waiting for " << steps.Waiting();
    }

    // The midpoint: X, Y and Z ticked on the output-item panel, elements 1
    // and 2 recalled by number.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    ASSERT_EQ(PointsLeft(), 2);
    for (const char* box : {"Check3D1", "Check3D4", "Check3D5"}) {
        auto* check = MeasuPanelOf(*application)->findChild<QCheckBox*>(box);
        ASSERT_NE(check, nullptr);
        if (!check->isChecked()) Click(check);
    }
    Click(VemmButton(Vemm(), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    for (const char* number : {"1", "2"}) {
        Type(recall->Text1, number);
        ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << "element " << number;
        Click(recall->Command1);
    }
    ExpectMidpoint(AppReach::Kernel(*application).ElemStack[1]);

    // Teaching ends from the measuring window's teach panel: saved.
    OperatorSteps save;
    save.Then(
        "the save window", [] { return Shown("frmVEREPSV") != nullptr; },
        [&] {
            QWidget* w = Shown("frmVEREPSV");
            Type(w->findChild<QLineEdit*>("Text1"), "TWOBORES.REP");
            Click(w->findChild<QPushButton*>("Command1"));
        });
    QTimer::singleShot(
        0, [&] { QTest::mousePress(Vemm()->findChild<QWidget*>("Panel3D2"), Qt::LeftButton); });
    ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    EXPECT_EQ(Main()->MenuItem("learn")->text().toStdString(), Message(420));

    const auto saved = SavedProgramLines(platform::files::ProgramFolder() / "TWOBORES.REP");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 4u);
    EXPECT_EQ((*saved)[0].rfind("#141", 0), 0u) << (*saved)[0];
    EXPECT_EQ((*saved)[1].rfind("#141", 0), 0u) << (*saved)[1];
    EXPECT_EQ((*saved)[2], "#221R1- 2/XYZ");
    EXPECT_EQ((*saved)[3], "#999");

    // The run: the open window from the measuring window's run button.
    OperatorSteps open;
    open.Then(
        "the open window", [] { return Shown("frmVEREPEAT") != nullptr; },
        [&] {
            QWidget* w = Shown("frmVEREPEAT");
            auto* files = w->findChild<QListWidget*>("File1");
            const auto found = files->findItems("TWOBORES.REP", Qt::MatchFixedString);
            ASSERT_EQ(found.size(), 1);
            const QRect at = files->visualItemRect(found.front());
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at.center());
            Click(w->findChild<QPushButton*>("Command1"));
        });
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Vemm()->findChild<QPushButton*>("Command3D8"), Qt::LeftButton);
    });
    ASSERT_TRUE(open.Run([] { return !Shown("frmVEREPEAT"); })) << open.Waiting();
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    ASSERT_GT(AppReach::TickInterval(Program()), 0);
    ASSERT_EQ(Program().Program().Count(), 4);

    auto ready = [&] { return cycle.State().StepReady == -1; };
    OperatorSteps run;
    for (const Vec3& bore : {kBore1, kBore2}) {
        auto points = std::make_shared<int>(0);
        run.Then("the circle's header", ready, [&, points] {
            const int16_t line = Program().RepeatLineNo();
            Program().Timer1_Timer();
            EXPECT_EQ(cycle.State().CurMeasuCode, "141");
            *points = PointsLeft();
            // It waits for its touches: further ticks hand over nothing.
            Program().Timer1_Timer();
            Program().Timer1_Timer();
            EXPECT_EQ(Program().RepeatLineNo(), line + 1);
            EXPECT_EQ(PointsLeft(), *points);
        });
        ProbeBore(run, bore, points);
    }
    run.Then("the midpoint, unasked", ready, [&] {
        const int32_t before = cycle.Get_MeasuNo();
        Program().Timer1_Timer();
        EXPECT_EQ(cycle.Get_MeasuNo(), before + 1);
        ExpectMidpoint(AppReach::Kernel(*application).ElemStack[1]);
    });
    run.Then("the end", ready, [&] { Program().Timer1_Timer(); });
    ASSERT_TRUE(run.Run([&] {
        return AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Ended;
    })) << "waiting for "
        << run.Waiting();
    EXPECT_EQ(AppReach::TickInterval(Program()), 0);
    EXPECT_FALSE(cycle.State().RepeatActive);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    ExpectMidpoint(AppReach::Kernel(*application).ElemStack[1]);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

namespace {

// Programs replayed from files, the tick fired until the run ends.
struct ReplayedLines : RunningPartProgram {
    // Elements 401 and 402 in element memory: two points (beyond the numbers
    // automatic storing gives these runs).
    void StoreTwoPoints() {
        kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
        ASSERT_NE(memo, nullptr);
        ASSERT_TRUE(memo->Write({401, "", "PT", {0, 0, 0}}));
        ASSERT_TRUE(memo->Write({402, "", "PT", {10, 20, 30}}));
    }
    // Saves `lines` (and "#999") and opens them from the run button.
    void Open(const std::vector<std::string>& lines) {
        ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP", lines));
        OpenFromRunButton(Vemm(), "case.rep");
        if (HasFatalFailure()) return;
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    }
    // Ticks until the run ends; false when it never does.
    bool RunToEnd() {
        for (int i = 0; i < 100; ++i) {
            if (AppReach::StatusBar(*application).GetRunMode() != shell::RunMode::Replaying)
                return true;
            Program().Timer1_Timer();
        }
        return false;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& b : ui.shown)
            texts.push_back(b.text);
        ui.shown.clear();
        return texts;
    }
    bool BoxShown(const std::vector<std::string>& boxes, int message, const std::string& with) {
        for (const std::string& b : boxes)
            if (b.rfind(Message(message), 0) == 0 && b.find(with) != std::string::npos) return true;
        return false;
    }
};

} // namespace

// Reference lists both ways, passed-over lines and element stores run; the
// references no element answers and a step of no command are refused before
// the run.
TEST_F(ReplayedLines, ReferencesStoresAndLinesTheRunCannotExecute) {
    StoreTwoPoints();
    auto& stack = AppReach::Kernel(*application).ElemStack;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool midpoint; // the run ends with the midpoint of elements 401 and 402 newest
        int message;   // refused: the reason's message, the box naming the line `naming`
        const char* naming;
    };
    const Case cases[] = {
        {"commas", {"#221R401,402/XYZ"}, true, 0, ""},
        {"commas and blanks", {"#221R401, 402/XYZ"}, true, 0, ""},
        {"a range", {"#221R401-402/XYZ"}, true, 0, ""},
        {"a range with a blank", {"#221R401- 402/XYZ"}, true, 0, ""},
        {"parameter recalls", {"#221/XYZ", " RECALL 401", " RECALL 402"}, true, 0, ""},
        {"recall marks and empty lines pass",
         {"RECALL", "#221R401- 402/XYZ", "", "RECALL 7"},
         true,
         0,
         ""},
        {"reset and display-switch steps pass",
         {"#514", "#517", "#221R401- 402/XYZ", "#517"},
         true,
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack[1] = {};
        Open(c.lines);
        ASSERT_TRUE(RunToEnd());
        const std::vector<std::string> boxes = Boxes();
        if (c.midpoint) {
            EXPECT_EQ(stack[1].Type, "PT");
            EXPECT_FLOAT_EQ(stack[1].V1, 5);
            EXPECT_FLOAT_EQ(stack[1].V2, 10);
            EXPECT_FLOAT_EQ(stack[1].V3, 15);
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
    }
    // References no element can answer, and a step of no command, are
    // refused before the run: message 379 naming the file, the line and why
    // (a catalogue message, or the reader's words).
    struct Refused {
        const char* what;
        std::vector<std::string> lines;
        int message;
        const char* naming;
        const char* why = "";
    };
    const Refused refused[] = {
        {"a backward range",
         {"#221R402-401/XYZ"},
         0,
         "#221R402-401/XYZ",
         "the range 402 to 401 runs backwards"},
        {"a reference that is no number",
         {"#221R401,X/XYZ"},
         0,
         "#221R401,X/XYZ",
         "\"X\" is no element number"},
        {"an element not stored",
         {"#221R401,403/XYZ"},
         partprogram::kMsgElementNotGiven,
         "#221R401,403/XYZ"},
        {"a step of no command of the program",
         {"#217R401- 402/C"},
         partprogram::kMsgNoCommand,
         "#217R401- 402/C"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        stack[1] = {};
        ASSERT_TRUE(
            partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP", c.lines));
        OpenFromRunButton(Vemm(), "case.rep");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind(Message(379), 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("CASE.REP"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("line 1: \"" + std::string(c.naming) + "\""), std::string::npos)
            << boxes[0];
        if (c.message) {
            EXPECT_NE(boxes[0].find(Message(c.message)), std::string::npos) << boxes[0];
        }
        EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find(Message(partprogram::kMsgBadLine)), std::string::npos) << boxes[0];
        EXPECT_EQ(stack[1].Type, "");
    }
}

// A program file is read and checked whole before its run: a number no
// value can be (beyond a double, 400 digits, beyond a float) in any line,
// binary junk, an empty file, a file cut short and lines out of their
// order (a parameter line no step takes) are refused with 379,
// naming the file and the first bad line in printable text. Nothing of a
// run happens: the drawing (its newest element), the result document and
// the measure number stay as they were, though the shipped settings start
// each run on a new drawing.
TEST_F(ReplayedLines, DamagedFilesAreRefusedNamingFileAndLineAndNothingIsCleared) {
    StoreTwoPoints();
    // Something measured first: results, a newest element, measure numbers.
    Open({"#221R401- 402/XYZ", "#221R401- 402/XYZ"});
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(Boxes().empty());
    auto& cycle = AppReach::Cycle(*application);
    const int32_t measuNo = cycle.Get_MeasuNo();
    ASSERT_GT(measuNo, 1);
    const auto& doc = ResultDocumentOf(*application)->Document();
    const size_t blocks = doc.DocOrder.size();
    ASSERT_GT(blocks, 0u);
    const kernel::ElemRecord newest = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(newest.Type, "PT");

    const std::string digits(400, '9');
    std::string random;
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        random += static_cast<char>((seed >> 16) & 0xFF);
    }
    // The taught program of two points and their midpoint, cut at 55 %.
    std::string whole;
    for (const char* l : {"#119/XYZ", "10,20,30", "#119/XYZ", "30,40,50", "#221R1- 2/XYZ", "#999"})
        whole += std::string(l) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string line; // "line n: \"text" as the box names it; empty: no line
    };
    const Case cases[] = {
        {"random bytes", random, "line 1: \""},
        {"empty", "", ""},
        {"blank lines", "\r\n  \r\n", ""},
        {"cut at 55 %", whole.substr(0, whole.size() * 55 / 100), "line 4: \"30,\""},
        {"a point count beyond a double", "#111.1E999/XYZ\r\n#999\r\n",
         "line 1: \"#111.1E999/XYZ\""},
        {"a point count of 400 digits", "#111." + digits + "/XYZ\r\n#999\r\n",
         "line 1: \"#111.999999"},
        {"a move beyond a double", "#514\r\nG01 X1E999 Y0 Z0\r\n#999\r\n",
         "line 2: \"G01 X1E999 Y0 Z0\""},
        {"a rotation beyond a float", "#514\r\n#552\r\n1\r\n1E300\r\n#999\r\n",
         "line 4: \"1E300\""},
        {"a tolerance of 400 digits", "#221R401- 402/X\r\n*X   5;" + digits + ";-0.1*\r\n#999\r\n",
         "line 2: \"*X   5;9999"},
        // Lines out of their order: a line no step can take.
        {"a lower-case move", "g01 X+0001.000 Y+0001.000 Z+0001.000\r\n#999\r\n",
         "line 1: \"g01 X+0001.000"},
        {"an indented move with no step before it", " G01 X+0001.000\r\n#999\r\n",
         "line 1: \" G01 X+0001.000\""},
        {"an indented move after a step that takes no parameter line",
         "#221R401- 402/XYZ\r\n G01 X+1\r\n#999\r\n", "line 2: \" G01 X+1\""},
        {"two step lines swapped", "#221R401- 402/XYZ\r\n 1\r\n#511\r\n#999\r\n", "line 2: \" 1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            platform::files::ReplaceFile(platform::files::ProgramFolder() / "BAD.REP", c.bytes));
        OpenFromRunButton(Vemm(), "bad.rep");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        EXPECT_FALSE(cycle.State().RepeatActive);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        const std::string& box = boxes[0];
        EXPECT_EQ(box.rfind(Message(379), 0), 0u) << box;
        EXPECT_NE(box.find("BAD.REP"), std::string::npos) << box;
        if (!c.line.empty()) {
            EXPECT_NE(box.find(c.line), std::string::npos) << box;
        } else {
            EXPECT_EQ(box.find("line "), std::string::npos) << box;
        }
        // Printable text only.
        for (const char ch : box)
            EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7f))
                << static_cast<int>(static_cast<unsigned char>(ch));
        EXPECT_EQ(cycle.Get_MeasuNo(), measuNo);
        EXPECT_EQ(doc.DocOrder.size(), blocks);
        EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, newest.Type);
        EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V1, newest.V1);
    }
}

// A run that never ends by itself (it starts again from its first line)
// ends with the measuring window's Quit, and again with its Cancel (no
// point to give back), each saying that the run stopped and at which step.
TEST_F(ReplayedLines, QuitAndCancelEndARun) {
    StoreTwoPoints();
    for (const char* button : {"cmdQuit", "cmdCancel"}) {
        SCOPED_TRACE(button);
        Open({"#221R401- 402/XYZ", "#008"});
        for (int i = 0; i < 6; ++i)
            Program().Timer1_Timer();
        ASSERT_TRUE(AppReach::Cycle(*application).State().RepeatActive);
        Click(Vemm()->findChild<QPushButton*>(button));
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(BoxShown(boxes, 1389, ", line ")) << boxes[0];
        EXPECT_TRUE(BoxShown(boxes, 1389, "step 1, line 1: \"#221R401- 402/XYZ\"") ||
                    BoxShown(boxes, 1389, "step 2, line 2: \"#008\""))
            << boxes[0];
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        EXPECT_EQ(AppReach::TickInterval(Program()), 0);
        Program().Timer1_Timer();
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        EXPECT_TRUE(Boxes().empty());
    }
}

// Cancel within a run gives back the last point of the step the run waits
// on (here a recalled element of the midpoint), and the run waits for it
// again; Quit then ends the run at that step, saying so.
TEST_F(ReplayedLines, CancelWithinARunGivesBackAPointAndTheRunWaits) {
    StoreTwoPoints();
    Open({"#221/XYZ"});
    Program().Timer1_Timer();
    auto& cycle = AppReach::Cycle(*application);
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    auto left = [&] { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); };
    ASSERT_EQ(left(), 2);
    Click(VemmButton(Vemm(), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    Type(recall->Text1, "401");
    Click(recall->Command1);
    ASSERT_EQ(left(), 1);
    Click(VemmButton(Vemm(), "cmdCancel"));
    EXPECT_EQ(left(), 2);
    EXPECT_TRUE(cycle.State().RepeatActive);
    EXPECT_EQ(cycle.State().CurMeasuCode, "221");
    Program().Timer1_Timer();
    EXPECT_TRUE(cycle.State().RepeatActive) << "the run waits for the step's points";
    EXPECT_TRUE(Boxes().empty());
    Click(VemmButton(Vemm(), "cmdQuit"));
    EXPECT_FALSE(cycle.State().RepeatActive);
    const std::vector<std::string> boxes = Boxes();
    EXPECT_TRUE(BoxShown(boxes, 1389, "step 1, line 1: \"#221/XYZ\""))
        << ::testing::PrintToString(boxes);
}

// "MEMO 12" stores the newest element as element 12, "MEMO12" as element 2;
// a header of code 124 (a curve capture's point) arms nothing and passes.
TEST_F(ReplayedLines, StoreLinesAndHeadersThatArmNothing) {
    StoreTwoPoints();
    Open({"#221R401- 402/XYZ", "MEMO 12", "#124.3/X", "MEMO12"});
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Boxes().empty());
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    for (int16_t n : {12, 2}) {
        const auto row = memo->Read(n);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Symbol, "PT") << n;
        EXPECT_FLOAT_EQ(row->D[0], 5) << n;
        EXPECT_FLOAT_EQ(row->D[2], 15) << n;
    }
}

// "#008" starts the program again from its first line, unasked; the list
// window's stop ends the run.
TEST_F(ReplayedLines, RestartUnaskedAndStop) {
    StoreTwoPoints();
    Open({"#221R401- 402/XYZ", "#008"});
    const int32_t first = AppReach::Cycle(*application).Get_MeasuNo();
    for (int i = 0; i < 6; ++i)
        Program().Timer1_Timer();
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), first + 3);
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    AppReach::Program(*application).ShowTaughtSteps();
    QWidget* steps = Main()->findChild<QWidget*>("frmVELNDATA");
    ASSERT_NE(steps, nullptr);
    Click(steps->findChild<QPushButton*>("Command3D5"));
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    EXPECT_EQ(AppReach::TickInterval(Program()), 0);
    // Past the last line: the run does not go on.
    EXPECT_EQ(Program().RepeatLineNo(), Program().Program().Count());
    EXPECT_TRUE(Boxes().empty());
}

// A step with tolerance lines: tolerance switched on for it, X and Y judged
// against the lines' values without a dialog, the judgements in the record's
// details; "RECALL" marks pass and "MEMO 12" stores the element.
TEST_F(ReplayedLines, ToleranceLinesJudgeTheStepUnasked) {
    StoreTwoPoints();
    Open({"RECALL", "#221R401- 402/XYZ", "*X  5.000;0.010;-0.010*", "*Y  9.000;0.010;-0.010*",
          "MEMO 12"});
    // Up to the store line: the step and its two tolerance lines have run.
    for (int i = 0; i < 20 && Program().RepeatLineNo() < 4; ++i)
        Program().Timer1_Timer();
    ASSERT_EQ(Program().RepeatLineNo(), 4);
    EXPECT_EQ(AppReach::Cycle(*application).Get_TOL(), 1);
    auto& doc = AppReach::Reports(*application).Document();
    const std::string details = doc.Record(doc.CurResultTextNo).DetailText;
    // X 5.000 is within 5 +- 0.01, Y 10.000 is 1 above 9.
    const size_t ok = details.find("OK"), ng = details.find("NG");
    EXPECT_NE(ok, std::string::npos) << details;
    EXPECT_NE(ng, std::string::npos) << details;
    EXPECT_LT(ok, ng) << details;
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Boxes().empty());
    // The end's header has no tolerance lines: tolerance off again.
    EXPECT_EQ(AppReach::Cycle(*application).Get_TOL(), 0);
    const auto row = AppReach::Program(*application).Memory()->Read(12);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Symbol, "PT");
}

// Coordinate and probe steps replayed unasked: the choices on their
// parameter lines go to the commands' dialogs' state, the step finishes with
// them, and the run goes on by itself.
TEST_F(ReplayedLines, CoordinateStepsTakeTheirChoicesFromTheirLines) {
    StoreTwoPoints();
    auto& ks = AppReach::Kernel(*application);
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::function<void()> check;
        int message; // a box of this message, the run ended there
    };
    const std::vector<Case> cases = {
        {"origin on axis 1 only, chosen before the reference completes it",
         {"#514", "#532R402/XYZ", "2", "MEMO 20"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.OrgX, 10, 1e-6);
             EXPECT_EQ(f.OrgY, 0);
             EXPECT_EQ(f.OrgZ, 0);
             // The line after the step's choice is not passed over.
             EXPECT_TRUE(AppReach::Program(*application).Memory()->Read(20));
         },
         0},
        {"origin on axes 1 and 2",
         {"#514", "#532R402/XYZ", "1"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.OrgX, 10, 1e-6);
             EXPECT_NEAR(f.OrgY, 20, 1e-6);
         },
         0},
        {"rotation about X by 30",
         {"#514", "#552", "1", "30"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.ZN, std::cos(30 * kPi / 180), 1e-6);
             EXPECT_NEAR(f.XL, 1, 1e-6);
         },
         0},
        {"rotation about Z by 30",
         {"#514", "#551", "30"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.XL, std::cos(30 * kPi / 180), 1e-6);
         },
         0},
        {"working plane Z-X", {"#511/", " 3"}, [&] { EXPECT_EQ(ks.WorkPlane, 3); }, 0},
        {"probe tip 1",
         {"#512.1"},
         [&] { EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1"); },
         0},
        {"probe diameter",
         {"#411/", "2.5"},
         [&] { EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 2.5f); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.lines);
        ASSERT_TRUE(RunToEnd());
        const std::vector<std::string> boxes = Boxes();
        if (c.message) {
            EXPECT_TRUE(BoxShown(boxes, c.message, "")) << (boxes.empty() ? "" : boxes.front());
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            c.check();
        }
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
    }
}

// The step line's two heights come back negated into its dialog's boxes.
TEST_F(ReplayedLines, StepLineHeightsGoToItsDialog) {
    Open({"#123/XYZ", "-0.500", " 1.25", "#999"});
    Program().Timer1_Timer();
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "123");
    EXPECT_DOUBLE_EQ(std::stod(AppReach::SurfaceGroup(*application).StepValues.txth1Value), 0.5);
    EXPECT_DOUBLE_EQ(std::stod(AppReach::SurfaceGroup(*application).StepValues.txth2Value), -1.25);
    EXPECT_EQ(Program().RepeatLineNo(), 3);
    Program().Command3D5_Click();
    EXPECT_TRUE(Boxes().empty());
}

// Probe steps replayed: the cross-line alignment waits for its three touches
// and then only goes on (no element, no result, the work system kept); the
// probe calibration and the origin-ball calibration on the reference sphere
// set the simulated tip's diameter and the ball's centre.
TEST_F(ReplayedLines, ProbeStepsArmForTheirTouches) {
    auto& cycle = AppReach::Cycle(*application);
    const auto& sphere = *truth::SphereNamed(Machine().Workpiece(), "sphere1");
    // Touches on the sphere from the given azimuths and elevations, 20 mm out.
    auto touchSphere = [&](std::initializer_list<std::pair<double, double>> at) {
        for (auto [az, el] : at) {
            const double a = az * kPi / 180, e = el * kPi / 180;
            const Vec3 d{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
            Touch({sphere.centre.x + 20 * d.x, sphere.centre.y + 20 * d.y,
                   sphere.centre.z + 20 * d.z},
                  {-d.x, -d.y, -d.z});
        }
    };
    const auto& cs = AppReach::Counters(*application).State();
    const Vec3 centre = Machine(sphere.centre);

    Open({"#416", "#415", "#431"});
    Program().Timer1_Timer();
    ASSERT_EQ(cycle.State().CurMeasuCode, "416");
    EXPECT_EQ(Vemm()->findChild<QLabel*>("Panel3D12")->text().toStdString(), "Cross Line ALN");
    EXPECT_EQ(PointsLeft(), 3);
    const int32_t measureNo = cycle.Get_MeasuNo();
    const std::string newest = AppReach::Kernel(*application).ElemStack[1].Type;
    const coordsys::Frame before = coordsys::WorkFrame(AppReach::Kernel(*application));
    touchSphere({{0, 0}, {120, 0}, {240, 0}});
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(cycle.Get_MeasuNo(), measureNo);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, newest);
    EXPECT_EQ(coordsys::WorkFrame(AppReach::Kernel(*application)).OrgX, before.OrgX);

    Program().Timer1_Timer();
    ASSERT_EQ(cycle.State().CurMeasuCode, "415");
    EXPECT_EQ(PointsLeft(), 5);
    touchSphere({{0, 0}, {90, 10}, {180, 0}, {270, 20}, {45, 80}});
    EXPECT_NEAR(cycle.State().ProbeDia, Machine().Probe().tipDiameter, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetX, centre.x, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetZ, centre.z, 1e-3);

    Program().Timer1_Timer();
    ASSERT_EQ(cycle.State().CurMeasuCode, "431");
    EXPECT_EQ(PointsLeft(), 4);
    touchSphere({{0, 10}, {120, 20}, {240, 10}, {60, 70}});
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_NEAR(cs.PosiOffsetY, centre.y, 1e-3);
    ASSERT_TRUE(RunToEnd());
    const std::vector<std::string> boxes = Boxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// References name the program's element steps: "#221R1- 2" names the
// elements of its first two steps, which the run resolves to the memory
// rows automatic storing put them in, wherever the numbering stands when
// it starts: from a new drawing, started on one, or numbered on from 7
// with other elements under 1 and 2.
TEST_F(ReplayedLines, ReferencesTakeTheRunsOwnElementsWhateverTheNumbering) {
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    const std::vector<std::string> steps = {"#119/XYZ", "10,20,30", "#119/XYZ", "30,40,50",
                                            "#221R1- 2/XYZ"};
    struct Case {
        const char* what;
        bool newDrawing;
        const char* progStartClear; // the setting of a run that starts on a new drawing
        float x, y, z;              // the midpoint
    };
    const Case cases[] = {
        {"from a new drawing: its own points", true, "0", 20, 30, 40},
        {"started on a new drawing: its own points", false, "1", 20, 30, 40},
        {"numbered on: still its own points", false, "0", 20, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::profile::WritePrivateProfileString("SYSTEM", "ProgStartClear", c.progStartClear,
                                                     "Tav25D.INI");
        ASSERT_TRUE(memo->Write({1, "", "PT", {0, 0, 0}}));
        ASSERT_TRUE(memo->Write({2, "", "PT", {100, 100, 100}}));
        AppReach::Cycle(*application).Set_MeasuNo(7);
        ImageWindowOf(*application)->CrossAngle = 0.25f;
        std::vector<std::string> lines = steps;
        if (c.newDrawing) lines.insert(lines.begin(), "#666");
        Open(lines);
        // The cross lines turned back with the new drawing.
        EXPECT_EQ(ImageWindowOf(*application)->CrossAngle == 0, c.progStartClear[0] == '1');
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(Boxes().empty());
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        EXPECT_EQ(e.Type, "PT");
        EXPECT_FLOAT_EQ(e.V1, c.x);
        EXPECT_FLOAT_EQ(e.V2, c.y);
        EXPECT_FLOAT_EQ(e.V3, c.z);
    }
}

// A lens check taught on the drawing asks for the lens it names and opens the
// lens list without its editing buttons; a "#116" header without the lens
// arms nothing (not the scale calibration of the same code).
TEST_F(ReplayedLines, LensCheckAsksForItsLensAndArmsNothing) {
    bool editable = true;
    OperatorSteps lens;
    lens.Then(
        "the lens list", [] { return Shown("frmConfigScale") != nullptr; },
        [&] {
            QWidget* w = Shown("frmConfigScale");
            editable = w->findChild<QPushButton*>("cmdAdd")->isEnabled() ||
                       w->findChild<QPushButton*>("cmdChange")->isEnabled() ||
                       w->findChild<QPushButton*>("cmdDelete")->isEnabled();
            Click(w->findChild<QPushButton*>("cmdExit"));
        });
    Open({"#116.s10x", "#116/XY"});
    QTimer::singleShot(0, [&] { Program().Timer1_Timer(); });
    ASSERT_TRUE(lens.Run([] { return !Shown("frmConfigScale"); })) << lens.Waiting();
    EXPECT_FALSE(editable);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Message(1470) + "10X");
    ASSERT_TRUE(RunToEnd());
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    EXPECT_TRUE(Boxes().empty());
}

// What each line kind leaves for the tick (may the next line run at once,
// and where), and the pairs of lines the tick lets run without waiting for
// the step's measurement; a header's count gives its point count.
TEST_F(ReplayedLines, FlagsPerLineKindAndTickPairing) {
    StoreTwoPoints();
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int ticks;
        int16_t stepReady, autoStep, lineNo;
        int points; // the points the step waits for; -1: not looked at
        // A circle armed before the run, which the first line waits on.
        bool armedFirst = false;
    };
    const std::string rel = "R01 X0001.000 Y0002.000 R0001.000", tool = "[CI 1 2 3]";
    const Case cases[] = {
        {"a measuring step waits for its points", {"#141/XYZ", "#514"}, 1, 0, 0, 1, 3},
        {"count .0: the command's least", {"#141.0/XYZ"}, 1, 0, 0, 1, 3},
        {"count .2: below the least", {"#141.2/XYZ"}, 1, 0, 0, 1, 3},
        {"count .5", {"#141.5/XYZ"}, 1, 0, 0, 1, 5},
        {"step, then a move: on at once", {"#141/XYZ", "G04"}, 1, 0, -1, 1, 3},
        // A reference line is followed by the record it places, here after a move.
        {"step, then a relative line", {"#141/XYZ", rel, "G04", tool}, 1, 0, -1, 1, 3},
        // A record straight after a header is read as the step's parameter line.
        {"step, then a tool record", {"#141/XYZ", tool}, 1, 0, 0, 2, 3},
        {"step, relative line, tool record", {"#141/XYZ", rel, tool}, 1, 0, -1, 1, 3},
        {"relative line, then a move", {rel, "G04", tool}, 1, 0, -1, 1, -1},
        {"relative line, then another", {rel, "R02 7 100 100 100", tool}, 1, 0, -1, 1, -1},
        {"relative line, then a tool record", {rel, tool}, 1, 0, -1, 1, -1},
        {"move, then a tool record", {"G04", tool}, 1, 0, -1, 1, -1},
        {"move, then a step: no pair", {"G04", "#141/XYZ"}, 1, 0, 0, 1, -1, true},
        {"step, then its tolerance: waits", {"#141/XYZ", "*X  1;0.1;-0.1*"}, 1, 0, 0, 1, 3},
        {"step, then a store: waits", {"#141/XYZ", "MEMO 3"}, 1, 0, 0, 1, 3},
        {"probe tip: on at once", {"#512.1", "#141/XYZ"}, 1, -1, 0, 1, -1},
        {"display switch: on at once", {"#517", "#141/XYZ"}, 1, -1, 0, 1, -1},
        {"restart: from the first line", {"#008", "#141/XYZ"}, 1, -1, 0, 0, -1},
        {"store: on at once", {"#221R401- 402/XYZ", "MEMO 12", "#141/XYZ"}, 2, -1, 0, 2, -1},
        {"tolerance: on at once",
         {"#221R401- 402/XYZ", "*X  5;0.1;-0.1*", "#141/XYZ"},
         2,
         -1,
         0,
         2,
         -1},
    };
    auto& st = AppReach::Cycle(*application).State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.armedFirst) ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        Open(c.lines);
        for (int i = 0; i < c.ticks; ++i)
            Program().Timer1_Timer();
        EXPECT_EQ(st.StepReady, c.stepReady);
        EXPECT_EQ(Program().Run().RepeatAutoStep, c.autoStep);
        EXPECT_EQ(Program().RepeatLineNo(), c.lineNo);
        if (c.points >= 0) {
            EXPECT_EQ(st.CurMeasuCode, "141");
            EXPECT_EQ(PointsLeft(), c.points);
        }
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        Program().Command3D5_Click();
        const std::vector<std::string> boxes = Boxes();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

namespace {

// Writes a program of any length as the teaching writes it ("#999" last).
void WriteProgram(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::ofstream(path, std::ios::binary) << partprogram::JoinProgram(lines);
}

} // namespace

// A file longer than a chunk, chosen with Re-run, runs in chunks of 30000
// lines: each loaded after the last line of the one before has run, the last
// one ending on "#999"; lines on both sides of the boundary run. The longest
// file a program can be, 32767 lines, runs in two.
TEST_F(ReplayedLines, LongFilesRunInChunks) {
    std::vector<std::string> lines(32766, "RECALL");
    lines[0] = "#119/XYZ";
    lines[1] = "5,6,7";
    const int stores[][2] = {{29999, 31}, {30000, 32}, {32765, 35}};
    for (const auto& s : stores)
        lines[static_cast<size_t>(s[0])] = "MEMO " + std::to_string(s[1]);
    WriteProgram(platform::files::ProgramFolder() / "LONG.REP", lines);
    RerunFile(*Main(), "LONG.REP");
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    std::vector<std::pair<int64_t, int>> loads; // chunk start and lines of each load
    for (int i = 0; i < 40000; ++i) {
        const std::pair<int64_t, int> now{Program().Run().RepeatChunkStart,
                                          Program().Program().Count()};
        if (loads.empty() || loads.back() != now) loads.push_back(now);
        if (AppReach::StatusBar(*application).GetRunMode() != shell::RunMode::Replaying) break;
        Program().Timer1_Timer();
    }
    const std::vector<std::pair<int64_t, int>> expected = {{30000, 30000}, {0, 2767}};
    EXPECT_EQ(loads, expected);
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    EXPECT_TRUE(Boxes().empty());
    for (const auto& s : stores) {
        const auto row = AppReach::Program(*application).Memory()->Read(static_cast<int16_t>(s[1]));
        ASSERT_TRUE(row) << s[1];
        EXPECT_EQ(row->Symbol, "PT");
        EXPECT_FLOAT_EQ(row->D[1], 6);
    }
}

// A step whose lines reach the end of a chunk is run whole from the next
// chunk, its parameter lines with it.
TEST_F(ReplayedLines, AStepIsNeverSplitAtAChunkBoundary) {
    auto& ks = AppReach::Kernel(*application);
    struct Case {
        const char* what;
        std::vector<std::string> step; // the last lines of the first chunk, then more
        int inFirst;                   // how many of them end the first chunk
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a typed point, its values in the next chunk",
         {"#119/XYZ", "1,2,3", "MEMO 40"},
         1,
         [&] {
             const auto row = AppReach::Program(*application).Memory()->Read(40);
             ASSERT_TRUE(row);
             EXPECT_EQ(row->Symbol, "PT");
             EXPECT_FLOAT_EQ(row->D[0], 1);
             EXPECT_FLOAT_EQ(row->D[2], 3);
         }},
        {"a rotation, its angle in the next chunk",
         {"#552", "1", "30"},
         2,
         [&] {
             EXPECT_NEAR(coordsys::WorkFrame(ks).ZN, std::cos(30 * 3.14159265358979 / 180), 1e-6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines(static_cast<size_t>(30000 - c.inFirst), "RECALL");
        lines[0] = "#514";
        lines.insert(lines.end(), c.step.begin(), c.step.end());
        WriteProgram(platform::files::ProgramFolder() / "EDGE.REP", lines);
        RerunFile(*Main(), "EDGE.REP");
        for (int i = 0; i < 31000; ++i) {
            if (AppReach::StatusBar(*application).GetRunMode() != shell::RunMode::Replaying) break;
            Program().Timer1_Timer();
        }
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        const std::vector<std::string> boxes = Boxes();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        c.check();
    }
}

namespace {

// A program taught in a stored work system: the system stored under 3
// through the measuring window, the machine system restored, then teaching
// from the recall of 3 and one probed bore.
struct TaughtInWorkSystem : RunningPartProgram {
    const coordsys::Frame kSystem3{20, 30, 0, 0, 0, 1, 1, 0, 0};
    coordsys::CoordAddressDialog* AddressWindow(const char* button) {
        Click(VemmButton(Vemm(), button));
        for (auto* d : Main()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // The store (Command3D9) or recall (Command3D10) window: "3" and OK.
    void StoreOrRecall3(const char* button) {
        auto* d = AddressWindow(button);
        ASSERT_NE(d, nullptr) << button;
        Click(d->findChild<QPushButton*>("Command3D9")); // "3"
        ASSERT_EQ(d->Text1->text(), "3");
        Click(d->Command1);
        EXPECT_FALSE(d->isVisible());
    }
    // The centre of the newest element in the work system in use.
    std::pair<float, float> WorkCentre() {
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        float x = e.V1, y = e.V2, z = e.V3;
        kernel::MachToWorkPoint(AppReach::Kernel(*application), x, y, z);
        return {x, y};
    }
    void ProbeTheBore() {
        auto& cycle = AppReach::Cycle(*application);
        auto points = std::make_shared<int>(PointsLeft());
        const int32_t before = cycle.Get_MeasuNo();
        OperatorSteps steps;
        ProbeBore(steps, kBore1, points);
        ASSERT_TRUE(steps.Run([&] { return !Shown("frmVEDUMMY") && cycle.Get_MeasuNo() > before; }))
            << "waiting for " << steps.Waiting();
    }
};

} // namespace

// Replayed where system 3 is stored, the program gives the taught values in
// that system; replayed in a fresh home, where no system is stored under 3,
// it is refused before the run, naming the file, the recall's address line
// and the address, and nothing is measured or stored. The window's recall
// of 3 there says so and leaves the work system as it is.
TEST_F(TaughtInWorkSystem, ReplaysOnlyWhereItsSystemIsStored) {
    auto& ks = AppReach::Kernel(*application);
    coordsys::PutWorkFrame(ks, kSystem3);
    ASSERT_NO_FATAL_FAILURE(StoreOrRecall3("Command3D9"));
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    ASSERT_EQ(coordsys::WorkFrame(ks), coordsys::Frame{});

    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    ASSERT_NO_FATAL_FAILURE(StoreOrRecall3("Command3D10"));
    ASSERT_EQ(coordsys::WorkFrame(ks), kSystem3);
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    ASSERT_NO_FATAL_FAILURE(ProbeTheBore());
    const auto taught = WorkCentre();
    // The bore's centre in system 3, 20 and 30 off the machine's.
    EXPECT_NEAR(taught.first, Machine(kBore1).x - 20, 3e-3);
    EXPECT_NEAR(taught.second, Machine(kBore1).y - 30, 3e-3);
    // Teaching ends from the teach panel: saved.
    OperatorSteps save;
    save.Then(
        "the save window", [] { return Shown("frmVEREPSV") != nullptr; },
        [&] {
            QWidget* w = Shown("frmVEREPSV");
            Type(w->findChild<QLineEdit*>("Text1"), "INWCS3.REP");
            Click(w->findChild<QPushButton*>("Command1"));
        });
    QTimer::singleShot(
        0, [&] { QTest::mousePress(Vemm()->findChild<QWidget*>("Panel3D2"), Qt::LeftButton); });
    ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
    const std::filesystem::path file = platform::files::ProgramFolder() / "INWCS3.REP";
    const auto saved = SavedProgramLines(file);
    ASSERT_TRUE(saved);
    ASSERT_GE(saved->size(), 3u);
    EXPECT_EQ((*saved)[0], "#562/");
    EXPECT_EQ(platform::basic::Trim((*saved)[1]), "3");
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    ui.shown.clear();

    // Replayed here, from the machine system: the taught values.
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    OpenFromRunButton(Vemm(), "inwcs3.rep");
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    auto& cycle = AppReach::Cycle(*application);
    auto ready = [&] { return cycle.State().StepReady == -1; };
    auto points = std::make_shared<int>(0);
    OperatorSteps run;
    run.Then("the recall and the circle's header", ready, [&, points] {
        for (int i = 0; i < 3 && cycle.State().CurMeasuCode != "141"; ++i)
            Program().Timer1_Timer();
        *points = PointsLeft();
    });
    ProbeBore(run, kBore1, points);
    run.Then("the end", ready, [&] { Program().Timer1_Timer(); });
    ASSERT_TRUE(run.Run([&] {
        return AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Ended;
    })) << "waiting for "
        << run.Waiting();
    EXPECT_EQ(coordsys::WorkFrame(ks), kSystem3);
    const auto replayed = WorkCentre();
    EXPECT_NEAR(replayed.first, taught.first, 1e-3);
    EXPECT_NEAR(replayed.second, taught.second, 1e-3);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    ui.shown.clear();
    const std::string program = *platform::files::ReadWholeFile(file);

    // A fresh home: the shipped files, no system stored.
    hand.reset();
    application.reset();
    {
        TempHome fresh;
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
        AppReach::SetHandTicks(AppReach::Program(*application));
        ShowFrame();
        ASSERT_TRUE(
            platform::files::ReplaceFile(platform::files::ProgramFolder() / "INWCS3.REP", program));
        const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
        const size_t blocks = ResultDocumentOf(*application)->Document().DocOrder.size();
        OpenFromRunButton(Vemm(), "inwcs3.rep");
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        const std::string said = TakeBoxes(ui);
        EXPECT_EQ(said.rfind(Message(379), 0), 0u) << said;
        EXPECT_NE(said.find("INWCS3.REP"), std::string::npos) << said;
        EXPECT_NE(said.find("line 2: \"" + (*saved)[1] + "\""), std::string::npos) << said;
        EXPECT_NE(said.find("address 3"), std::string::npos) << said;
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo);
        EXPECT_EQ(ResultDocumentOf(*application)->Document().DocOrder.size(), blocks);
        EXPECT_EQ(coordsys::WorkFrame(AppReach::Kernel(*application)), coordsys::Frame{});

        // The window's recall of 3 says so and changes nothing.
        coordsys::PutWorkFrame(AppReach::Kernel(*application),
                               coordsys::Frame{1, 2, 3, 0, 0, 1, 1, 0, 0});
        ASSERT_NO_FATAL_FAILURE(StoreOrRecall3("Command3D10"));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text,
                  Message(382) + "3 No coordinate system is stored under this number.");
        EXPECT_EQ(coordsys::WorkFrame(AppReach::Kernel(*application)),
                  (coordsys::Frame{1, 2, 3, 0, 0, 1, 1, 0, 0}));
        ui.shown.clear();
        application.reset();
    }
}

// What the run would stop on part-way for what a line holds is refused
// before the run, read by the reader the run reads it with: message 379,
// the file, the line and the reason in its own words, and nothing of a run
// happens. A file longer than the run's list takes is refused too.
TEST_F(ReplayedLines, LinesTheRunWouldStopOnAreRefusedBeforeIt) {
    StoreTwoPoints();
    auto& cycle = AppReach::Cycle(*application);
    const int32_t measuNo = cycle.Get_MeasuNo();
    const std::string coneMost = std::to_string(commands::MostPointCount("181"));
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int line; // the line named
        std::string why;
    };
    const Case cases[] = {
        {"a cone count of 5000",
         {"#181.5000/XYZ"},
         1,
         "the point count 5000 is above the most the command takes, " + coneMost},
        {"a probe diameter of 700", {"#411/", "700"}, 2, "The probe tip diameter must be at least"},
        {"a probe diameter after a blank line",
         {"#411/", "", "700"},
         3,
         "The probe tip diameter must be at least"},
        {"a reference position with blanks in its fields",
         {"R01 X 1.5 Y -2 R 3", "[CI 1.000 2.000 3.000 4.000]"},
         1,
         "a coordinate of the reference position is no number"},
        {"a motion line of no code", {"G08"}, 1, "no motion line has the code \"G08\""},
        {"a tool record with a letter in a value",
         {"#141/XY", "[BX 119O.100 2.000 3.000 4.000]"},
         2,
         "the tool record value \"119O.100\" is no number"},
        {"a MEMO line before any element, recalled after",
         {"MEMO 3", "#215R3,402/D"},
         2,
         Message(partprogram::kMsgElementNotGiven) + " 3"},
        {"a probe tip the tip table does not hold",
         {"#512.0", "MEMO 402"},
         1,
         "probe tip 0 is not in the tip table"},
        {"a range from element 0",
         {"#221R0- 2/XYZ"},
         1,
         "element 0 is no element: elements are numbered from 1"},
        {"an empty reference", {"#221R,401/XYZ"}, 1, "a reference is empty"},
        {"three references joined by two ranges",
         {"#221R401-402-403/XYZ"},
         1,
         "the range from 401 has a second \"-\""},
    };
    auto expectRefused = [&](int line, const std::string& text, const std::string& why) {
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        EXPECT_FALSE(cycle.State().RepeatActive);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        const std::string& box = boxes[0];
        EXPECT_EQ(box.rfind(Message(379), 0), 0u) << box;
        EXPECT_NE(box.find("CASE.REP"), std::string::npos) << box;
        EXPECT_NE(box.find("line " + std::to_string(line) + ": \"" + text + "\""),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find(why), std::string::npos) << box;
        EXPECT_EQ(box.find(Message(partprogram::kMsgBadLine)), std::string::npos) << box;
        EXPECT_EQ(cycle.Get_MeasuNo(), measuNo);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppReach::Kernel(*application).ElemStack[1] = {}; // nothing a MEMO line could store
        ASSERT_TRUE(
            partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP", c.lines));
        OpenFromRunButton(Vemm(), "case.rep");
        expectRefused(c.line, c.lines[static_cast<size_t>(c.line - 1)], c.why);
    }
    // 32,800 lines: refused at the first line past 32,767, whichever way the
    // file is opened for a run: the run button's window, the menu's Re-run
    // (which runs a long file in chunks) and a program button of the quick
    // panel.
    std::string longFile;
    for (int i = 1; i < 32800; ++i)
        longFile += "G04\r\n";
    longFile += "#999\r\n";
    const auto longPath = platform::files::ProgramFolder() / "CASE.REP";
    ASSERT_TRUE(platform::files::ReplaceFile(longPath, longFile));
    auto* quick = Main()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quickpanel::WriteButtonKeys(3, {longPath.string(), "", "", "Long"},
                                            application->State().IniFileName));
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the run button", [&] { OpenFromRunButton(Vemm(), "case.rep"); }},
        {"Re-run", [&] { RerunFile(*Main(), "CASE.REP"); }},
        {"a program button",
         [&] {
             quick->SSTab1->setCurrentIndex(0);
             QTest::mouseClick(quick->cmdRepeat(3), Qt::LeftButton);
         }},
    };
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        ui.shown.clear();
        open();
        expectRefused(32768, "G04", "the most lines a program can have");
        EXPECT_TRUE(Program().Program().Lines().empty());
    }
}

// A stop part-way, for what the run met (here a head turn on a machine
// without the motorised probe head), is one box in the words of its cause:
// the run stopped, the file, the line and why; the step before it keeps its
// result.
TEST_F(ReplayedLines, AStopPartWayIsOneBoxNamingFileLineAndWhy) {
    StoreTwoPoints();
    auto& stack = AppReach::Kernel(*application).ElemStack;
    stack[1] = {};
    const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
    Open({"#221R401- 402/XYZ", "G10 A0 B0", "#221R401- 402/XYZ"});
    ASSERT_TRUE(RunToEnd());
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], Message(1389) + "\r\n" +
                            (platform::files::ProgramFolder() / "CASE.REP").string() +
                            "\r\nline 2: \"G10 A0 B0\"\r\nno motorised probe head is fitted");
    EXPECT_EQ(stack[1].Type, "PT");
    EXPECT_FLOAT_EQ(stack[1].V1, 5);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(),
              measuNo + 1); // the second step never ran
    EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
}
