// The choices that change how later steps measure, taught as an operator
// makes them: the probe tip through the probe menu's tip item or the
// measuring window's tip cell, the probe diameter on its keypad, each
// followed by a bore probed with it; the saved program replayed from
// another tip puts each on before the bore after it. Checked against the
// simulated part: the tip's offsets move the bore's centre, the diameter in
// use the bore's diameter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <numbers>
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
#include "coordsys/TipTable.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "measuring/frmVEDUMMY.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace {

struct TipStep : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    shell::RunMode Mode() { return AppReach::StatusBar(*application).GetRunMode(); }
    // Tip `n` chosen in the tip window, opened by the probe menu's item or
    // by the measuring window's tip cell.
    void ChooseTip(bool fromMenu, int n) {
        if (fromMenu)
            ChooseMenuItem(*Main(), Main()->MenuItem("mnuPrg421"));
        else
            Click(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D27"));
        auto* tip = qobject_cast<keyin::frmVEPBNO*>(Shown("frmVEPBNO"));
        ASSERT_NE(tip, nullptr);
        Click(tip->SSCommand[12]); // AC
        Click(tip->SSCommand[static_cast<size_t>(n)]);
        Click(tip->scmdOK);
        ASSERT_FALSE(Shown("frmVEPBNO"));
        ASSERT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), std::to_string(n));
    }
    // The armed circle's three touches on bore 1's wall, 5 mm down, from
    // its middle, where the probe backs off to and the wait window takes
    // the approach point. The tip's diameter is the one the tip put on.
    void TouchBore1() {
        const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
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
    // The probe diameter typed on the measuring window's diameter keypad.
    void TypeDiameter(const char* diameter) {
        WhenModal("Form4", [diameter](QWidget& w) {
            auto* text = w.findChild<QLineEdit*>("Text1");
            text->clear();
            QTest::keyClicks(text, diameter);
            QTest::mouseClick(w.findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
        });
        Click(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D26"));
    }
    void Tick() {
        AppReach::PollOnce(*application);
        Program().Timer1_Timer();
    }
};

} // namespace

// Taught: tip 2, a bore, the probe diameter typed as 1.5 mm, the bore again.
// Replayed from tip 1 with tip 2's row as it was: each bore as taught.
TEST_F(TipStep, ATipChosenEitherWayIsTaughtAndTheReplayMeasuresWithIt) {
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow tip1 = *tips.Row(1);
    const coordsys::TipRow tip2{5, -3, 10, 1};
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const auto& cs = AppReach::Counters(*application).State();
    // Bore 1 measured on tip 2's offsets: its centre read from them, its
    // diameter the path of the 2 mm ball the simulator carries widened by
    // the tip diameter in use.
    auto expectCircleOnTip2 = [&](double tipDiameter) {
        EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "2");
        EXPECT_NEAR(cs.PosiOffsetX, tip1.X + tip2.X, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetY, tip1.Y + tip2.Y, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetZ, tip1.Z + tip2.Z, 1e-6);
        const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(c.Type, "CI");
        EXPECT_NEAR(c.V1, bore.cx - zero.x - cs.PosiOffsetX, 2e-3);
        EXPECT_NEAR(c.V2, bore.cy - zero.y - cs.PosiOffsetY, 2e-3);
        EXPECT_NEAR(c.V7, bore.diameter - Machine().Probe().tipDiameter + tipDiameter, 2e-3);
    };
    const double diameters[] = {1, 1.5};
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "the probe menu" : "the tip cell");
        ASSERT_TRUE(tips.Put(2, tip2));
        ChooseTip(fromMenu, 1);
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ASSERT_EQ(Mode(), shell::RunMode::Teaching);
        auto& program = Program().Program();
        ChooseTip(fromMenu, 2);
        ASSERT_FALSE(program.Lines().empty());
        EXPECT_EQ(program.Lines().back(), "#512.2");
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        TouchBore1();
        expectCircleOnTip2(diameters[0]);
        TypeDiameter("1.5");
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        TouchBore1();
        expectCircleOnTip2(diameters[1]);
        ui.answers.push_back(platform::vbNo); // teaching ends unsaved
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ASSERT_EQ(Mode(), shell::RunMode::Ended);
        std::vector<std::string> lines = program.Lines();
        std::string all;
        for (const std::string& l : lines)
            all += l + "|";
        ASSERT_EQ(lines.size(), 5u) << all;
        EXPECT_EQ(lines[0], "#512.2");
        EXPECT_EQ(lines[1].rfind("#141", 0), 0u) << all;
        EXPECT_EQ(lines[2].rfind("#411", 0), 0u) << all;
        EXPECT_EQ(lines[3], "1.5");
        EXPECT_EQ(lines[4].rfind("#141", 0), 0u) << all;
        lines.push_back("#999");
        ASSERT_TRUE(
            partprogram::SaveProgram(platform::files::ProgramFolder() / "TIPSTEP.REP", lines));

        // Back on tip 1, tip 2's row as it was before the typed diameter,
        // the program run: it puts tip 2 on, then the typed diameter, each
        // before the bore after it.
        ASSERT_TRUE(tips.Put(2, tip2));
        ChooseTip(fromMenu, 1);
        AppReach::Kernel(*application).ElemStack[1] = {};
        ui.shown.clear();
        AppReach::SetHandTicks(Program());
        VemmButton(MeasuringWindowOf(*application), "cmdQuit")
            ->click(); // the taught circle waits no more
        OpenFromRunButton(MeasuringWindowOf(*application), "TIPSTEP.REP");
        ASSERT_EQ(Mode(), shell::RunMode::Replaying);
        size_t circles = 0;
        int touchedAt = -1;
        for (int i = 0; i < 100 && Mode() == shell::RunMode::Replaying; ++i) {
            const int at = Program().RepeatLineNo();
            if (at > 0 && Program().Program().Line(at - 1).rfind("#141", 0) == 0 &&
                AppReach::Cycle(*application).State().CurMeasuCode == "141" &&
                AppReach::Cycle(*application).Model().pnlPointCount > 0 && at != touchedAt &&
                circles < 2) {
                touchedAt = at;
                TouchBore1();
                SCOPED_TRACE("replayed bore " + std::to_string(circles + 1));
                expectCircleOnTip2(diameters[circles++]);
                continue;
            }
            Tick();
        }
        EXPECT_EQ(Mode(), shell::RunMode::Ended)
            << "line " << Program().RepeatLineNo() << " code "
            << AppReach::Cycle(*application).State().CurMeasuCode << " waits "
            << AppReach::Cycle(*application).Model().pnlPointCount << " ready "
            << AppReach::Cycle(*application).State().StepReady << " " << all;
        EXPECT_EQ(circles, 2u);
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
    }
}
