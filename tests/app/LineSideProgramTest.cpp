// Work axes squared to the part, as an operator squares them: a line probed
// along every quadrant direction of a turned work system lies on the part's
// side of the tip, and an axis alignment on an element at the work origin is
// refused in words, taught and replayed alike, the replay's values those of
// the taught run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <deque>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CircleTouches.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "app/ProgramLink.h"
#include "coordsys/Alignment.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "measuring/MeasuringHost.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

using Touches = std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>;

struct SquaredAxes : ProgramFixture {
    void BeforeStart() override {
        // The line shows its place, L, beside its angle.
        ASSERT_TRUE(
            platform::profile::WritePrivateProfileString("SETMEASU", "121", "2/CLF", "Tav25D.INI"));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    shell::RunMode Mode() { return AppReach::StatusBar(*application).GetRunMode(); }
    std::string Log() { return AppReach::Cycle(*application).Model().Text1; }

    // The work axes turned about Z by `degrees` on the rotation window.
    void TurnWorkAxes(const char* degrees) {
        Main()->MenuItem("mnuROTATEAXIS")->trigger();
        auto* rotate = Main()->findChild<QWidget*>("frmVECDRT");
        ASSERT_TRUE(rotate && rotate->isVisible());
        QCoreApplication::processEvents();
        rotate->findChild<QAbstractButton*>("RotateZ")->click();
        rotate->findChild<QLineEdit*>("Text1")->setText(degrees);
        QTest::mouseClick(rotate->findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
        ASSERT_FALSE(rotate->isVisible());
    }
    // The number after "label =" in the newest lines of the log.
    double LogValue(const std::string& label) {
        const std::string log = Log();
        std::smatch m;
        std::string rest = log;
        double value = NAN;
        while (std::regex_search(rest, m, std::regex("\\b" + label + R"(\s*=\s*(-?\d+\.\d+))"))) {
            value = std::stod(m[1].str());
            rest = m.suffix();
        }
        return value;
    }
    const platform::sim::VCylinder& Bore(const char* name) {
        return *truth::Bore(Machine().Workpiece(), name);
    }
    // The plate's top, bore 1 from inside, boss 1 from outside.
    static Touches Top() {
        Touches t;
        for (auto [x, y] : {std::pair{70.0, 60.0}, {190.0, 60.0}, {130.0, 110.0}})
            t.push_back({{x, y, 10}, {0, 0, -1}});
        return t;
    }
    Touches Bore1() {
        const auto& b = Bore("bore1");
        return TouchesAround(b.cx, b.cy, 0, -5, {10, 130, 250});
    }
    Touches Boss1() {
        const auto& b = *truth::Boss(Machine().Workpiece(), "boss1");
        return TouchesAround(b.cx, b.cy, 14, 5, {20, 140, 260});
    }
    void Key(const char* key) {
        Main()->ToolbarButton(key)->trigger();
        QCoreApplication::processEvents();
    }
    // The element work position of the newest element.
    Vec3 NewestInWork() {
        const kernel::ElemRecord& r = Ks().ElemStack[1];
        float x = r.V1, y = r.V2, z = r.V3;
        kernel::MachToWorkPoint(Ks(), x, y, z);
        return {x, y, z};
    }
    // The program run from the run button, the test's hand touching what
    // each measuring step waits for from `touches`, in turn; ends when the
    // run does.
    void RunProgram(const char* name, std::deque<Touches> touches) {
        AppReach::Cycle(*application).State().ProbeDia = 2;
        AppReach::SetHandTicks(Program());
        VemmButton(Vemm(), "cmdQuit")->click();
        OpenFromRunButton(Vemm(), name);
        if (HasFatalFailure()) return;
        const auto hand = AnswerWaitWindowAtBackOff();
        for (int i = 0; i < 300 && Mode() == shell::RunMode::Replaying; ++i) {
            auto& c = AppReach::Cycle(*application);
            const bool waits = c.State().StepReady != -1 && c.Model().pnlPointCount > 0;
            const std::string& code = c.State().CurMeasuCode;
            if (waits && (code == "131" || code == "141") && !touches.empty()) {
                const Touches next = touches.front();
                touches.pop_front();
                for (const auto& [from, dir] : next) {
                    Touch(from, dir);
                    Machine().SetPosition(from);
                }
                QCoreApplication::processEvents();
                continue;
            }
            AppReach::PollOnce(*application);
            Program().Timer1_Timer();
        }
        ASSERT_NE(Mode(), shell::RunMode::Replaying);
        EXPECT_TRUE(touches.empty());
    }
    // Teaching ended, the program saved as `name` with its end line.
    std::vector<std::string> EndTeaching(const char* name) {
        ui.answers.push_back(platform::vbNo);
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        std::vector<std::string> lines = Program().Program().Lines();
        lines.push_back("#999");
        EXPECT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / name, lines));
        return lines;
    }
    void ExpectNoBox() {
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        ui.shown.clear();
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines)
        all += l + " | ";
    return all;
}

} // namespace

// The plate's front face (Y 40) touched from -Y at X 80 and X 160 with the
// work axes turned: the line runs along the turned axes' quadrant
// directions, and its place from the origin is the face's, never the tip
// centres' or beyond them.
TEST_F(SquaredAxes, LineOnTheFrontFaceLiesOnItWhicheverWayTheAxesAreTurned) {
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    const double face = plate.min.y - zero.y; // the face from the origin, machine Y
    for (const char* turn : {"90", "0", "180", "270", "-90", "30"}) {
        SCOPED_TRACE(turn);
        coordsys::PutWorkFrame(Ks(), coordsys::Frame{});
        TurnWorkAxes(turn);
        ProbeFromMenu("mPRG121", {{{80, plate.min.y - 5, -10}, {0, 1, 0}},
                                  {{160, plate.min.y - 5, -10}, {0, 1, 0}}});
        ASSERT_EQ(Ks().ElemStack[1].Type, "LI") << Log();
        const double a = std::stod(turn) * 3.14159265358979323846 / 180;
        // The face's distance from the origin, and the line's point on it
        // (its machine Y from its work coordinates).
        EXPECT_NEAR(LogValue("L"), std::fabs(face), 1e-4) << Log();
        const Vec3 p = NewestInWork();
        EXPECT_NEAR(p.x * std::sin(a) + p.y * std::cos(a), face, 1e-3) << Log();
    }
    ExpectNoBox();
}

// Rotation 90, the front face touched from -Y at X 80 and X 160: the line
// runs along -Y of the work axes. The probe lifted straight off the last
// touch stands on the line and tells no side: the line waits for the probe
// backed off towards -Y, and then lies on the face, a tip radius beyond the
// tip centres.
TEST_F(SquaredAxes, LineAlongMinusYOfAQuarterTurnLiesOnTheFace) {
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    TurnWorkAxes("90");
    ProbeFromMenuInTurn(
        "mPRG121",
        {{{80, plate.min.y - 5, -10}, {0, 1, 0}}, {{160, plate.min.y - 5, -10}, {0, 1, 0}}},
        [&](int i) -> std::optional<Vec3> {
            const Vec3 at = Machine().Position();
            if (i == 0) return Vec3{at.x, at.y, at.z + 2};
            if (i == 1) return Vec3{at.x, at.y - 3, at.z};
            return std::nullopt;
        });
    ASSERT_EQ(waitPrompts.size(), 2u) << Log();
    EXPECT_EQ(waitPrompts[1], measuring::kApproachTellsNoSide);
    ASSERT_EQ(Ks().ElemStack[1].Type, "LI") << Log();
    EXPECT_NE(Log().rfind("270:00:00"), std::string::npos) << Log();
    EXPECT_NEAR(LogValue("L"), std::fabs(plate.min.y - zero.y), 1e-4) << Log();
    ExpectNoBox();
}

// Plane, plane alignment, origin; bore 1, origin; the axis key: the bore's
// centre is the origin within rounding, and gives no direction. Taught, the
// refusal is told in words, logged in the place of the alignment, changes
// nothing and writes no step; boss 1 measured after it reads the same in the
// replay. A program holding the alignment stops at it, naming file, line and
// why, in the same words.
TEST_F(SquaredAxes, AlignmentOnTheOriginIsRefusedTaughtAndReplayedAlike) {
    ShowFrame();
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(Mode(), shell::RunMode::Teaching);
    ProbeFromMenu("mPRG131", Top());
    Key("PlanALN");
    Key("org");
    ProbeFromMenu("mPRG141", Bore1());
    Key("org");
    ExpectNoBox();
    const coordsys::Frame before = coordsys::WorkFrame(Ks());
    const size_t taughtSoFar = Program().Program().Lines().size();
    const std::string logBefore = Log();

    Key("Axis");
    const std::string why = shell::GetMsgText(1974);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, why);
    ui.shown.clear();
    EXPECT_EQ(coordsys::WorkFrame(Ks()), before);
    EXPECT_EQ(Program().Program().Lines().size(), taughtSoFar);
    const std::string added = Log().substr(std::min(logBefore.size(), Log().size()));
    EXPECT_NE(added.find(why), std::string::npos) << added;
    EXPECT_EQ(added.find(shell::GetMsgText(280)), std::string::npos) << added;
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 0);

    ProbeFromMenu("mPRG141", Boss1());
    const Vec3 taughtBoss = NewestInWork();
    ExpectNoBox();
    const auto lines = EndTeaching("SQUARE.REP");
    ui.shown.clear(); // the question whether to save it
    for (const auto& l : lines)
        EXPECT_NE(l.rfind("#54", 0), 0u) << Joined(lines);

    // The replay from the machine system gives the taught values.
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    RunProgram("SQUARE.REP", {Top(), Bore1(), Boss1()});
    EXPECT_EQ(Mode(), shell::RunMode::Ended);
    const Vec3 replayedBoss = NewestInWork();
    EXPECT_NEAR(replayedBoss.x, taughtBoss.x, 1e-3) << Log();
    EXPECT_NEAR(replayedBoss.y, taughtBoss.y, 1e-3) << Log();
    ExpectNoBox();

    // The same program with the alignment after the bore's origin.
    std::vector<std::string> held = lines;
    int stepLine = 0;
    for (size_t i = held.size(); i-- > 0;)
        if (held[i].rfind("#531", 0) == 0) {
            held.insert(held.begin() + static_cast<long>(i) + 1, "#541R");
            stepLine = static_cast<int>(i) + 2;
            break;
        }
    ASSERT_GT(stepLine, 0) << Joined(lines);
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "HELD.REP", held));
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    const int32_t measured = AppReach::Cycle(*application).Get_MeasuNo();
    RunProgram("HELD.REP", {Top(), Bore1()});
    EXPECT_EQ(Mode(), shell::RunMode::Ended);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_NE(box.find("HELD.REP"), std::string::npos) << box;
    EXPECT_NE(box.find("line " + std::to_string(stepLine) + ": \"#541R\""), std::string::npos)
        << box << "\n"
        << Joined(held);
    EXPECT_NE(box.find(why), std::string::npos) << box;
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(),
              measured + 2); // plane and bore, not the boss
}
