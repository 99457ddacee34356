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

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "app/ProgramLink.h"
#include "dialogs/frmVEMEASU.h"
#include "measuring/frmVEMM.h"
#include "partprogram/frmVERECALL.h"
#include "partprogram/lines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace {

using Vec3 = platform::sim::Vec3;
// The two bores of the simulated part, touched 5 mm down.
const Vec3 kBore1{100, 80, -5};
const Vec3 kBore2{180, 70, -5};

struct RunningPartProgram : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    void SetUp() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        ProgramFixture::SetUp();
        application->MeasuringWindow()->Timer1->start();
        application->MainWindow()->show();
        if (QWidget* image = application->ImageWindow())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget()))
                sub->showMinimized();
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
        application->Cycle().State().ProbeDia = 2; // the simulated tip
        application->Program().SetHandTicks(true);
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return application->MeasuringWindow(); }
    app::ProgramLink& Program() { return application->Program(); }
    int PointsLeft() { return Vemm()->pnlPointCount->text().toInt(); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    static QWidget* Shown(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    static void Click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    static void Type(QLineEdit* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // The touches of an armed circle on a bore's wall, then the back-off into
    // its middle while the approach wait window is open.
    void ProbeBore(OperatorSteps& steps, const Vec3& bore, int& points) {
        static const char* towards[] = {"+X", "+Y", "-X", "-Y"};
        for (int i = 0; i < 4; ++i)
            steps.Then(
                "touch " + std::to_string(i + 1),
                [&, i] { return i >= points || PointsLeft() == points - i; },
                [&, i, bore] {
                    if (i < points) hand->TouchFrom(bore, towards[i]);
                });
        steps.Then(
            "the wait window", [] { return Shown("frmVEDUMMY") != nullptr; },
            [&, bore] { hand->SetPosition(bore); });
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

TEST_F(RunningPartProgram, TwoBoresAndTheirMidpointTaughtSavedAndReplayedUnasked) {
    auto& cycle = application->Cycle();
    // Teaching on from the teach item.
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Teaching);
    EXPECT_EQ(Main()->MenuItem("learn")->text().toStdString(), Message(421));

    // Two circles from the element menu, probed; both go to element memory
    // (automatic storing) as elements 1 and 2.
    for (const Vec3& bore : {kBore1, kBore2}) {
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        ASSERT_EQ(cycle.State().CurMeasuCode, "141");
        int points = PointsLeft();
        ASSERT_GE(points, 3);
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
        auto* check = application->MeasuPanel()->findChild<QCheckBox*>(box);
        ASSERT_NE(check, nullptr);
        if (!check->isChecked()) Click(check);
    }
    Click(Vemm()->cmdRecall);
    auto* recall = qobject_cast<partprogram::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    for (const char* number : {"1", "2"}) {
        Type(recall->Text1, number);
        ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << "element " << number;
        Click(recall->Command1);
    }
    ExpectMidpoint(application->Kernel().ElemStack[1]);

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
    EXPECT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Ended);
    EXPECT_EQ(Main()->MenuItem("learn")->text().toStdString(), Message(420));

    const auto saved =
        partprogram::LoadWholeProgram(platform::files::ProgramFolder() / "TWOBORES.REP");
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
    ASSERT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Replaying);
    ASSERT_GT(Program().TickInterval(), 0);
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
        ProbeBore(run, bore, *points);
    }
    run.Then("the midpoint, unasked", ready, [&] {
        const int32_t before = cycle.Get_MeasuNo();
        Program().Timer1_Timer();
        EXPECT_EQ(cycle.Get_MeasuNo(), before + 1);
        ExpectMidpoint(application->Kernel().ElemStack[1]);
    });
    run.Then("the end", ready, [&] { Program().Timer1_Timer(); });
    ASSERT_TRUE(run.Run([&] {
        return application->StatusBar().GetRunMode() == shell::RunMode::Ended;
    })) << "waiting for "
        << run.Waiting();
    EXPECT_EQ(Program().TickInterval(), 0);
    EXPECT_FALSE(cycle.State().RepeatActive);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    ExpectMidpoint(application->Kernel().ElemStack[1]);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
