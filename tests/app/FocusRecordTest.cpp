// The focus record in the running program: the quick panel's auto focus while teaching
// sweeps Z through the motion controller over the focus window and leaves the
// move line and the "G02" record (with the sweep's settings where the
// controller drives the stage, the corners alone where it does not); the
// saved program replayed on a part that now lies higher focuses again on the
// camera's true sharp plane, within 0.04 mm (the fine phase's frames lie
// 20 um apart, paced; a fifth of its 0.2 mm range bounds the fitted peak).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "AppReach.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ReplayRun.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "measuring/frmVEMM.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kFineStep = 0.04;

const std::string kController = std::string("[SYSTEM]\nRepeatMode=0\n") + kQuickToolController;

struct FocusRecord : ImageProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    bool Replaying() { return ::Replaying(*application); }
    std::string Boxes() { return TakeBoxes(ui); }
    std::string focusBoxes; // the boxes the taught auto focus put up
    // The program on the controller's stage with the machine's time paced
    // for the sweep: it stands during each jog and goes on by 0.05 s (more
    // than one video period) at each saved frame. Left running, the stage
    // jogs on while the simulated camera renders each frame, so a loaded
    // computer spreads the frames apart (about 0.8 mm coarse, 0.1 mm fine
    // at a load of 20) until the fine phase's sharpest frame lies at an end.
    void StartOnController() {
        StartCalibrated(kController);
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
        AppReach::SetFramePace(AppReach::AutoTools(*application), 0.05);
    }
    // Teaches the quick panel's auto focus (texture rating) with the stage
    // at `at`; the taught lines. Without `quickKey` the focus runs behind
    // the key's rating dialog, as a controller set up but not open reaches it.
    std::vector<std::string> TeachAutoFocus(platform::sim::Vec3 at, bool quickKey = true) {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        Machine().SetPosition(at);
        if (quickKey)
            FocusFromQuickPanel(1);
        else
            Main()->MenuItem("mnuAutoFocus")->trigger();
        focusBoxes = Boxes();
        ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        Boxes(); // the save question
        return Program().Program().Lines();
    }
    void Open(const std::vector<std::string>& lines) {
        OpenSaved(*application, lines, "FOCUS.REP");
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

} // namespace

TEST_F(FocusRecord, TaughtAutoFocusReplaysAndFocusesOnTheRaisedPart) {
    ASSERT_NO_FATAL_FAILURE(StartOnController());
    AppReach::SetHandTicks(AppReach::Program(*application));
    // Bore 1's right wall in the focus window, 0.3 mm above the sharp plane.
    const double sharp = Camera().focusZ;
    const std::vector<std::string> lines = TeachAutoFocus({110, 80, sharp + 0.3});
    EXPECT_EQ(focusBoxes, "");
    EXPECT_NEAR(Machine().Position().z, sharp, kFineStep);
    // The move line where the sweep ended, then the record: the default
    // window's corners 1 and 3, the method (texture at a coarse lens, as
    // none was chosen) and the sweep's settings.
    const auto g02 = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("G02", 0) == 0; });
    ASSERT_NE(g02, lines.end()) << Joined(lines);
    EXPECT_EQ(*g02, "G02 270.000 190.000 370.000 290.000 1 2000 400 1.000 0.200") << Joined(lines);
    ASSERT_NE(g02, lines.begin());
    EXPECT_EQ((g02 - 1)->rfind("G01 X", 0), 0u) << Joined(lines);

    // The part now lies 0.45 mm higher; the run starts 2 mm away and low.
    Camera().focusZ = sharp + 0.45;
    Machine().SetPosition({108, 82, sharp - 0.5});
    Open(lines);
    TickToEnd(*application, 50);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    EXPECT_NEAR(Machine().Position().z, sharp + 0.45, kFineStep);
    EXPECT_NEAR(Machine().Position().x, 110, 0.002);
    EXPECT_EQ(AppReach::AutoTools(*application).Engine()->State().ToolFocusDone, -1);
}

// Without the motion controller the sweep is refused with its reason alone
// (Z stays) and the record keeps the window's corners only.
TEST_F(FocusRecord, WithoutTheControllerTheRecordHasTheCornersOnly) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    AppReach::SetHandTicks(AppReach::Program(*application));
    const std::vector<std::string> lines = TeachAutoFocus({110, 80, 30.3}, false);
    // Nothing was looked at: the reason, not "no edge found" (1505).
    EXPECT_EQ(focusBoxes,
              "The auto focus moves Z through the motion controller, which is not open.\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "G02 270.000 190.000 370.000 290.000"),
              lines.end())
        << Joined(lines);
    EXPECT_DOUBLE_EQ(Machine().Position().z, 30.3);
}

// Focus lines a run cannot use are refused before the run, naming the line
// and why: a speed beyond the 16-bit range the record's integers are read in.
TEST_F(FocusRecord, FocusLineWithASpeedBeyondItsRangeIsRefusedBeforeTheRun) {
    StartCalibrated(kController);
    AppReach::SetHandTicks(AppReach::Program(*application));
    Machine().SetPosition({110, 80, Camera().focusZ + 0.2});
    const double z = Machine().Position().z;
    ASSERT_TRUE(partprogram::SaveProgram(
        platform::files::ProgramFolder() / "FOCUS.REP",
        {"#141/XY", "G02 270.000 190.000 370.000 290.000 0 40000 400 1.000 0.200"}));
    OpenFromRunButton(MeasuringWindowOf(*application), "focus.rep");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Replaying());
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("line 2: \"G02 270.000 190.000 370.000 290.000 0 40000 400"),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("a focus setting is out of range"), std::string::npos) << boxes;
    EXPECT_NEAR(Machine().Position().z, z, 1e-6);
}

// The quick panel's focus button on the controller's stage asks how the
// picture is rated first: Profile and OK store the choice and focus on the
// camera's true sharp plane; a second press cancelled runs nothing. The
// stored choice comes back at the next showing.
TEST_F(FocusRecord, FocusButtonAsksTheRatingThenFocuses) {
    ASSERT_NO_FATAL_FAILURE(StartOnController());
    const double sharp = Camera().focusZ;
    Machine().SetPosition({110, 80, sharp + 0.3});
    auto press = [&](const char* option, const char* button, bool stored) {
        OperatorSteps steps;
        steps.Then(
            "the rating dialog", [] { return Shown("frmAFSelCalType") != nullptr; },
            [&] {
                QWidget* d = Shown("frmAFSelCalType");
                auto* o = d->findChild<QRadioButton*>(option);
                EXPECT_EQ(o->isChecked(), stored) << option;
                if (!o->isChecked())
                    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(5, o->height() / 2));
                Click(d->findChild<QPushButton*>(button));
            });
        QTimer::singleShot(0, [this] { QuickClick(38); });
        ASSERT_TRUE(steps.Run([] { return !Shown("frmAFSelCalType"); })) << steps.Waiting();
    };
    press("Option2", "cmdOK", false);
    EXPECT_EQ(Boxes(), "");
    EXPECT_NEAR(Machine().Position().z, sharp, kFineStep);
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "FocusType", "", 10, "Tav25D.INI"),
        "2");
    Machine().SetPosition({110, 80, sharp - 0.4});
    const double z = Machine().Position().z;
    press("Option2", "cmdCancel", true); // Profile comes up stored
    EXPECT_NEAR(Machine().Position().z, z, 1e-6);
    EXPECT_EQ(Boxes(), "");
}
