// The newest elements of the element stack taken for a command, as a program
// step ("R" with no numbers) and through the recall window: a distance of
// two bores gives their distance on the simulated part, a step the stack
// cannot complete stops its run naming file, line and reason, and the recall
// window says which command waits for what and what the stack holds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "app/ReportLink.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEDUMMY.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

namespace b = platform::basic;

struct StackRecall : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    shell::RunMode Mode() { return AppReach::StatusBar(*application).GetRunMode(); }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    std::string Message(int n, const std::string& one, const std::string& two) {
        return b::Replace(b::Replace(Message(n), "%1", one), "%2", two);
    }
    const platform::sim::VCylinder& Bore(const char* name) {
        return *truth::Bore(Machine().Workpiece(), name);
    }
    double TrueDistance() {
        const auto &a = Bore("bore1"), &c = Bore("bore2");
        return std::hypot(c.cx - a.cx, c.cy - a.cy);
    }
    // The armed circle's three touches on the bore's wall, 5 mm down, from
    // its middle, where the probe backs off to for the wait window.
    void TouchBore(const char* name) {
        const auto& bore = Bore(name);
        const Vec3 middle{bore.cx, bore.cy, -5};
        const auto hand = AnswerShown<measuring::frmVEDUMMY>([this, middle](auto& w) {
            Machine().SetPosition(middle);
            AppReach::PollOnce(*application);
            w.Command3D2->click();
        });
        for (double deg : {10.0, 130.0, 250.0}) {
            const double a = deg * std::numbers::pi / 180;
            Touch(middle, {std::cos(a), std::sin(a), 0});
            Machine().SetPosition(middle);
        }
        QCoreApplication::processEvents();
    }
    // The bore measured as a circle from the element menu, outside a run.
    void MeasureBore(const char* name) {
        AppReach::Cycle(*application).State().ProbeDia = 2; // the simulated tip
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        TouchBore(name);
        ASSERT_EQ(Ks().ElemStack[1].Type, "CI") << name;
    }
    void ClearStack() {
        for (auto& r : Ks().ElemStack)
            r = {};
    }
    // `lines` saved as STACK.REP and run from the run button, the tick fired
    // by the test; each circle the run waits for is touched on the next of
    // `bores`. Ends when the run does.
    void RunProgram(const std::vector<std::string>& lines, std::vector<const char*> bores = {}) {
        ASSERT_TRUE(
            partprogram::SaveProgram(platform::files::ProgramFolder() / "STACK.REP", lines));
        AppReach::Cycle(*application).State().ProbeDia = 2;
        AppReach::SetHandTicks(Program());
        VemmButton(Vemm(), "cmdQuit")->click(); // no command of before waits
        OpenFromRunButton(Vemm(), "STACK.REP");
        if (HasFatalFailure()) return;
        size_t next = 0;
        int touchedAt = -1;
        for (int i = 0; i < 100 && Mode() == shell::RunMode::Replaying; ++i) {
            const int at = Program().RepeatLineNo();
            if (at > 0 && Program().Program().Line(at - 1).rfind("#141", 0) == 0 &&
                AppReach::Cycle(*application).State().CurMeasuCode == "141" &&
                AppReach::Cycle(*application).Model().pnlPointCount > 0 && at != touchedAt &&
                next < bores.size()) {
                touchedAt = at;
                TouchBore(bores[next++]);
                continue;
            }
            AppReach::PollOnce(*application);
            Program().Timer1_Timer();
        }
        ASSERT_NE(Mode(), shell::RunMode::Replaying);
        EXPECT_EQ(next, bores.size());
    }
    keyin::frmVERECALL* RecallWindow() {
        Click(VemmButton(Vemm(), "cmdRecall"));
        return qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    }
    std::string Words(keyin::frmVERECALL* w) { return w->lblWaiting->text().toStdString(); }
};

} // namespace

// Two circles measured in the run, then the distance of the two newest stack
// elements: the run ends normally with the bores' true distance in the log.
TEST_F(StackRecall, ADistanceOfTheNewestElementsGivesTheirDistance) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<const char*> beforeRun, inRun;
    };
    const Case cases[] = {
        // A header without items: the distance still gives its value.
        {"measured in the run", {"#141", "#141", "#215R", "#999"}, {}, {"bore1", "bore2"}},
        {"measured before the run", {"#215R/,XY:LC", "#999"}, {"bore1", "bore2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStack();
        for (const char* bore : c.beforeRun)
            MeasureBore(bore);
        AppReach::Reports(*application).State().LastMeasuDist = 0;
        ui.shown.clear();
        RunProgram(c.lines, c.inRun);
        EXPECT_EQ(Mode(), shell::RunMode::Ended);
        EXPECT_NEAR(AppReach::Reports(*application).State().LastMeasuDist, TrueDistance(), 2e-3);
        const std::string log = VemmLog(Vemm())->toPlainText().toStdString();
        const size_t heading = log.rfind(Message(718));
        ASSERT_NE(heading, std::string::npos) << log;
        // The distance along X and along Y under the heading.
        const std::string after = log.substr(heading);
        const auto &a = Bore("bore1"), &o = Bore("bore2");
        for (const auto& [label, truth] :
             {std::pair{"dX", o.cx - a.cx}, std::pair{"dY", o.cy - a.cy}}) {
            std::smatch number;
            ASSERT_TRUE(std::regex_search(after, number,
                                          std::regex(std::string(label) + R"( =\s*(-?\d+\.\d+))")))
                << label << " in " << log;
            EXPECT_NEAR(std::fabs(std::stod(number[1].str())), std::fabs(truth), 2e-3) << log;
        }
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
    }
}

// A stack that cannot complete the step stops the run there, in one box
// naming the file, the line and why; nothing is measured.
TEST_F(StackRecall, AStepTheStackCannotCompleteStopsTheRunSayingWhy) {
    struct Case {
        const char* name;
        std::vector<const char*> beforeRun;
        std::string step;
        std::string why;
    };
    const Case cases[] = {
        {"an empty stack", {}, "#215R/,XY:LC", Message(566)},
        {"one element for two",
         {"bore1"},
         "#215R/,XY:LC",
         Message(1977) + "\r\n" + Message(1975, Message(718), "2") + "\r\n" + Message(61) +
             " (1): " + Message(405)},
        {"circles for an angle", {"bore1", "bore2"}, "#216R/", Message(1972) + " CI, CI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStack();
        for (const char* bore : c.beforeRun)
            MeasureBore(bore);
        const int32_t measured = AppReach::Cycle(*application).Get_MeasuNo();
        ui.shown.clear();
        RunProgram({c.step, "#999"});
        EXPECT_EQ(Mode(), shell::RunMode::Ended);
        ASSERT_EQ(ui.shown.size(), 1u);
        const std::string& box = ui.shown[0].text;
        EXPECT_NE(box.find("STACK.REP"), std::string::npos) << box;
        EXPECT_NE(box.find("line 1: \"" + c.step + "\""), std::string::npos) << box;
        EXPECT_NE(box.find(c.why), std::string::npos) << box;
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured);
    }
}

// The recall window names the armed command, what it waits for and what the
// stack holds; the stack key short of elements says so, with what waits and
// what the stack holds, and takes none.
TEST_F(StackRecall, TheRecallWindowSaysWhatWaitsAndWhatTheStackHolds) {
    MeasureBore("bore1");
    MeasureBore("bore2");
    VemmButton(Vemm(), "cmdQuit")->click(); // no command waits
    const std::string twoCircles = Message(61) + " (2): " + Message(405) + ", " + Message(405);

    keyin::frmVERECALL* recall = RecallWindow();
    ASSERT_NE(recall, nullptr);
    EXPECT_EQ(Words(recall), Message(1540) + "\n" + twoCircles);
    EXPECT_FALSE(recall->Command1->isVisible());

    // The distance armed from the toolbar.
    recall->hide();
    Main()->ToolbarButton("Dist")->trigger();
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    recall = RecallWindow();
    ASSERT_NE(recall, nullptr);
    EXPECT_EQ(Words(recall), Message(1975, Message(718), "2") + "\n" + twoCircles);
    EXPECT_TRUE(recall->Command1->isVisible());
    EXPECT_TRUE(recall->Command3D[11]->isEnabled());
    recall->hide();
    VemmButton(Vemm(), "cmdQuit")->click();

    // A cone waits for six points, which two elements cannot give: the
    // window's stack key says so and takes nothing.
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG181"));
    ASSERT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 6);
    const std::string cone = VemmPanel(Vemm(), "Panel3D12")->text().toStdString();
    ASSERT_FALSE(cone.empty());
    recall = RecallWindow();
    ASSERT_NE(recall, nullptr);
    EXPECT_EQ(Words(recall), Message(1976, cone, "6") + "\n" + twoCircles);
    ui.shown.clear();
    Click(recall->Command3D[11]);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              Message(1977) + "\r\n" + Message(1976, cone, "6") + "\r\n" + twoCircles);
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 6);
    EXPECT_EQ(Ks().ElemStack[1].Type, "CI");
    VemmButton(Vemm(), "cmdQuit")->click();

    // The distance takes the two: their true distance.
    ui.shown.clear();
    Main()->ToolbarButton("Dist")->trigger();
    recall = RecallWindow();
    ASSERT_NE(recall, nullptr);
    Click(recall->Command3D[11]);
    EXPECT_NEAR(AppReach::Reports(*application).State().LastMeasuDist, TrueDistance(), 2e-3);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
