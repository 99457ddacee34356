// Image-tool records in replayed part programs: a circle tool taught on the
// camera image with the quick panel and the mouse, replayed from another
// stage position (placed at its work position and calculated at once, or
// placed about the replay reference and calculated by the operator), against
// the part's truth; and how the run treats the records it cannot use. The
// lens is calibrated with the camera's true values. Tolerances as in the
// tool tests: 0.1 px (12.5 um) for a centre, 0.3 px for a diameter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "ImageWindowReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "OutlineTools.h"
#include "ReplayRun.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/ProgramLink.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125;

struct ProgramTools : ImageProgramFixture {
    void StartCalibrated(const std::string& more) {
        ImageProgramFixture::StartCalibrated(more);
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    void Open(const std::vector<std::string>& lines) { OpenSaved(*application, lines, "TOOL.REP"); }
    bool Replaying() { return ::Replaying(*application); }
    void Ticks(int n) { TickToEnd(*application, n); }
    std::string Boxes() { return TakeBoxes(ui); }
    // Teaches the circle tool on bore 1 (stage at 100.3, 79.8) and returns
    // the program.
    std::vector<std::string> TeachCircleTool() {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        Machine().SetPosition({100.3, 79.8, 30});
        QuickClick(22);
        DragOnImage({220, 240}, {420, 240}); // a ring of radii 50 and 100 about the bore
        QuickClick(37);
        EXPECT_EQ(Newest().Type, "CI");
        ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        Boxes();
        return Program().Program().Lines();
    }
    void ExpectBore1(const char* what) {
        SCOPED_TRACE(what);
        const kernel::ElemRecord& e = Newest();
        ASSERT_EQ(e.Type, "CI");
        EXPECT_NEAR(e.V1, 100 - zero.x, 0.1 * kPx);
        EXPECT_NEAR(e.V2, 80 - zero.y, 0.1 * kPx);
        EXPECT_NEAR(e.V7, 20, 0.3 * kPx);
    }
};

} // namespace

// Taught where the stage stood on the bore, replayed with the stage left a
// little off (the move line of a hand-driven stage passes within 0.1): the
// record's tool lands on the bore's wall and is calculated at once.
TEST_F(ProgramTools, CircleToolPlacedAtItsWorkPositionGivesTheTrueCentre) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    const std::vector<std::string> lines = TeachCircleTool();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("#141", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("G01 X", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("[CI ", 0), 0u) << lines[2];
    AppReach::Kernel(*application).ElemStack[1] = {};

    Machine().SetPosition({100.34, 79.75, 30});
    Open(lines);
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    Ticks(20);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    ExpectBore1("replayed 40 um and 50 um off");
}

// Taught relative to the reference point, replayed 2 mm and 1.5 mm away:
// the tool is placed about the reference, the run holds on it until the
// operator calculates, and then goes on by itself to the end.
TEST_F(ProgramTools, CircleToolPlacedAboutTheReferenceWaitsForTheOperator) {
    StartCalibrated("[SYSTEM]\nRepeatMode=1\n");
    const std::vector<std::string> lines = TeachCircleTool();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("R01 X", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("[CI ", 0), 0u) << lines[2];
    AppReach::Kernel(*application).ElemStack[1] = {};

    Machine().SetPosition({102.3, 78.3, 30});
    Open(lines);
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    Ticks(10);
    // Held on the record, the tool on the image, the calculate button on.
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(Program().RepeatLineNo(), 2);
    EXPECT_EQ(Window().Tools.CircleToolState, 0);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before);
    QuickClick(37);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    Ticks(10);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    ExpectBore1("replayed 2 mm and 1.5 mm away");
}

// Records the run cannot use: a tool that finds no edge says so and its step
// stores nothing; a record that cannot be read is refused before the run
// (379) naming it and why; a relative record with no reference position yet
// passes.
TEST_F(ProgramTools, RecordsTheRunRefusesOrPasses) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    // Over the plain plate; the move line of this hand-driven stage passes
    // where the stage stands.
    Machine().SetPosition({20, 20, 30});
    const std::string x = platform::basic::Format(20 - zero.x, "0000.0000", '.');
    const std::string y = platform::basic::Format(20 - zero.y, "0000.0000", '.');
    const std::string here = "G01 X" + x + " Y" + y + " Z0000.0000";
    struct Case {
        const char* what;
        int16_t repeatMode;
        std::vector<std::string> lines;
        int message; // a box of this message naming `naming`; 0: no box
        const char* naming;
    };
    const Case cases[] = {
        {"a circle record where there is no edge",
         0,
         {"#141/XY", here, "[CI " + x + " " + y + " 50.000 100.000]"},
         1521,
         ""},
        {"a relative record before any reference",
         1,
         {"#141/XY", "G04", "[CI 320.000 240.000 50.000 100.000]", "#999"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageWindowReach::SetRepeat(Window(), {c.repeatMode, Window().Repeat().autoPlace});
        Open(c.lines);
        const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
        Ticks(30);
        EXPECT_FALSE(Replaying());
        if (Replaying()) Program().Command3D5_Click();
        const std::string boxes = Boxes();
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before); // nothing measured
        if (c.message) {
            EXPECT_NE(boxes.find(shell::GetMsgText(static_cast<int16_t>(c.message), &ui)),
                      std::string::npos)
                << boxes;
            EXPECT_NE(boxes.find(c.naming), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
        }
    }
    // A record the tools cannot read: refused before the run, nothing measured.
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "TOOL.REP",
                                         {"#141/XY", here, "[CI 1.000  2.000]"}));
    OpenFromRunButton(MeasuringWindowOf(*application), "tool.rep");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Replaying());
    const std::string boxes = Boxes();
    EXPECT_EQ(boxes.rfind(shell::GetMsgText(379, &ui), 0), 0u) << boxes;
    EXPECT_NE(boxes.find("line 3: \"[CI 1.000  2.000]\"\r\nan empty value in the tool record"),
              std::string::npos)
        << boxes;
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before);
}

// A double rectangle taught on the pad in place, replayed with the stage
// 1.5 mm and 1 mm off: the record's tool lands on the pad's sides again and
// the four lines and the centre come out true (lines and centre 0.1 px, as
// in the tool tests; the sides' places 0.2 px).
TEST_F(ProgramTools, DoubleRectangleTaughtOnThePadReplaysFromAnotherPlace) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Machine().SetPosition({128.2, 12.9, 30});
    QuickClick(42);
    PlaceDoubleRectangleOnThePad();
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "PT");
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Boxes();
    const std::vector<std::string> lines = Program().Program().Lines();
    const auto dr = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("[DR ", 0) == 0; });
    ASSERT_NE(dr, lines.end());
    ASSERT_EQ((dr - 1)->rfind("G01 X", 0), 0u) << *(dr - 1);
    // Taught where the stage stood; the replay's move line of this
    // hand-driven stage passes where the stage now stands.
    std::vector<std::string> replay = lines;
    auto& stack = AppReach::Kernel(*application).ElemStack;
    for (int i = 1; i <= 5; ++i)
        stack[i] = {};
    Machine().SetPosition({129.7, 13.9, 30});
    const platform::sim::Vec3 now = Machine().Position();
    auto four = [](double v) { return platform::basic::Format(v, "0000.0000", '.'); };
    replay[static_cast<size_t>(dr - lines.begin() - 1)] =
        "G01 X" + four(now.x - zero.x) + " Y" + four(now.y - zero.y) + " Z" + four(now.z - zero.z);
    Open(replay);
    Ticks(20);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    ExpectPadFound(*this, 0.1 * kPx, 0.2 * kPx);
}

// The field tool taught on the slot in place, replayed with the stage 1 mm
// and 1.2 mm off: the slot's two end arcs and its centroid come out true
// (arc centres 0.4 px and width 0.6 px, as in the tool test).
TEST_F(ProgramTools, FieldToolTaughtOnTheSlotReplaysFromAnotherPlace) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Machine().SetPosition({88.3, 13.8, 30});
    QuickClick(43);
    LayFieldOnSlot(*this);
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "PT");
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Boxes();
    std::vector<std::string> lines = Program().Program().Lines();
    const auto ob = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("[OB ", 0) == 0; });
    ASSERT_NE(ob, lines.end());
    ASSERT_EQ((ob - 1)->rfind("G01 X", 0), 0u) << *(ob - 1);
    auto& stack = AppReach::Kernel(*application).ElemStack;
    for (int i = 1; i <= 5; ++i)
        stack[i] = {};
    // The move line of this hand-driven stage passes where it now stands.
    Machine().SetPosition({89.3, 12.6, 30});
    const platform::sim::Vec3 now = Machine().Position();
    auto four = [](double v) { return platform::basic::Format(v, "0000.0000", '.'); };
    *(ob - 1) =
        "G01 X" + four(now.x - zero.x) + " Y" + four(now.y - zero.y) + " Z" + four(now.z - zero.z);
    Open(lines);
    Ticks(20);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    // The centroid carries the end arcs' centres (0.4 px each) with the
    // sides: 0.2 px.
    ExpectSlotFound(*this, 0.2 * kPx);
}

namespace {

// The tools taught on the motion controller's stage: the replay's move
// lines take the stage back to each taught place by themselves.
struct ControllerTools : ProgramTools {
    void SetUp() override {
        StartCalibrated(std::string("[SYSTEM]\nRepeatMode=0\n") + kQuickToolController +
                        "[ArcStruct]\nPoint=60\n[IMAGE]\nmin_ave_diffAP=8\n");
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    }
    QPoint PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
};

} // namespace

// A circle, a box of two passes, an arc and a point clicked on the edge,
// taught where each feature lies and replayed with the stage starting far
// away: the same elements come back, at the part's truth.
TEST_F(ControllerTools, CircleTwoPassBoxArcAndPointClickReplayFromAnotherPlace) {
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    imagetools::ToolSet& t = Window().Tools;
    // Bore 1 by the circle tool.
    Machine().SetPosition({100.3, 79.8, 30});
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240});
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    // The plate's left edge (x = 50) by the box of several passes, 15 mm apart.
    QuickClick(21);
    DragOnImage({280, 100}, {360, 200});
    for (double y : {100.0, 115.0}) {
        Machine().SetPosition({50.2, y, 30});
        QuickClick(36);
    }
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "LI");
    // A quarter of the boss (8 mm radius about (150, 130)) by the arc tool.
    Machine().SetPosition({150, 130, 30});
    QuickClick(23);
    DragOnImage({224, 240}, {416, 240}); // round the boss's rim, 64 px out
    t.ArcToolA1 = 0, t.ArcToolA2 = static_cast<float>(imagetools::kPi / 2);
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "AR");
    // A point clicked on the plate's left edge.
    Machine().SetPosition({50.3, 60, 30});
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG111"));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, PixelAt(50, 61));
    ASSERT_EQ(Newest().Type, "PT");
    std::array<kernel::ElemRecord, 4> taught{};
    for (size_t i = 0; i < 4; ++i)
        taught[i] = AppReach::Kernel(*application).ElemStack[i + 1];
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Boxes();
    const std::vector<std::string> lines = Program().Program().Lines();
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    for (const char* code : {"[CI ", "[BX ", "[AR ", "[PT "})
        EXPECT_NE(all.find(code), std::string::npos) << code << "\n" << all;

    auto& stack = AppReach::Kernel(*application).ElemStack;
    for (size_t i = 1; i <= 4; ++i)
        stack[i] = {};
    Machine().SetPosition({20, 20, 25});
    Open(lines);
    // The point record waits for the click in its search square.
    bool clicked = false;
    for (int i = 0; i < 200 && Replaying(); ++i) {
        Program().Timer1_Timer();
        if (!clicked && ImageWindowReach::MeasureMode(Window()) == 10111) {
            QTest::mouseClick(&Window(), Qt::LeftButton, {}, PixelAt(50, 61) + QPoint(2, 0));
            clicked = true;
        }
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(Replaying()) << all;
    EXPECT_EQ(Boxes(), "");
    const char* kinds[] = {"PT", "AR", "LI", "CI"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kinds[i]);
        const kernel::ElemRecord& e = stack[i + 1];
        ASSERT_EQ(e.Type, kinds[i]);
        // Each within its tolerance of the truth twice: the line's place and
        // the circle's centre 0.2 px of the taught ones, the quarter arc's
        // centre 1.5 px; the clicked point is found on the edge, where the
        // taught one was the click itself: half a pixel.
        const double tol = (i == 0 ? 0.5 : i == 1 ? 1.5 : 0.2) * kPx;
        EXPECT_NEAR(e.V1, taught[i].V1, tol);
        if (i != 2) {
            EXPECT_NEAR(e.V2, taught[i].V2, tol);
        }
    }
    // Against the truth; the controller's scales read the stage's own
    // positions.
    EXPECT_NEAR(stack[1].V1, 50, 0.15 * kPx);
    EXPECT_NEAR(stack[2].V1, 150, 0.75 * kPx);
    EXPECT_NEAR(stack[2].V2, 130, 0.75 * kPx);
    EXPECT_NEAR(stack[2].V10, 16, 1.5 * kPx);
    EXPECT_NEAR(stack[3].V1, 50, 0.1 * kPx);
    EXPECT_NEAR(stack[4].V1, 100, 0.1 * kPx);
    EXPECT_NEAR(stack[4].V2, 80, 0.1 * kPx);
    EXPECT_NEAR(stack[4].V7, 20, 0.3 * kPx);
}

// Taught about the reference with the hand-driven stage (its move line an
// "R01" reference line): replayed with the stage 60 mm beside the taught
// place, the box is shown green with the arrow pointing to the reference
// (left) and no button to press; brought there, the box lies in view in
// black, a pass and the calculation measure the edge true. With the
// navigator the box is re-centred in the picture in black with its run
// buttons at once.
TEST_F(ProgramTools, OutOfViewToolShowsTheWayAndTheNavigatorRecentresIt) {
    StartCalibrated("[SYSTEM]\nRepeatMode=1\nNavigator=0\n");
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Machine().SetPosition({50.2, 100, 30}); // the plate's left edge x = 50
    QuickClick(20);
    DragOnImage({280, 160}, {360, 320});
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "LI");
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Boxes();
    const std::vector<std::string> lines = Program().Program().Lines();
    const auto bx = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("[BX ", 0) == 0; });
    ASSERT_NE(bx, lines.end());
    ASSERT_EQ((bx - 1)->rfind("R01 X", 0), 0u) << *(bx - 1);
    auto quick = [&](int i) {
        return Main()->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(i))->isEnabled();
    };
    auto arrow = [&]() -> QWidget* {
        QWidget* a = Window().findChild<QWidget*>("ImgDirection");
        return a && a->isVisible() ? a : nullptr;
    };
    const imagetools::ToolSet& t = Window().Tools;
    const imagetools::DrawSurface& surface = Window().DrawSurface();
    AppReach::Kernel(*application).ElemStack[1] = {};

    Machine().SetPosition({110.2, 100, 30});
    Open(lines);
    Ticks(10);
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(t.BoxToolState, 0);
    EXPECT_EQ(surface.ForeColor, qRgb(0, 255, 0));
    ASSERT_NE(arrow(), nullptr);
    EXPECT_EQ(arrow()->property("arrow").toInt(), 6); // left
    // (The panel's run and calculate buttons; it has no second pair.)
    EXPECT_FALSE(quick(36));
    EXPECT_FALSE(quick(37));
    // Brought to the reference: in view, black; the pass is offered once the
    // stage is seen at rest there.
    Machine().SetPosition({50.25, 100.1, 30});
    Ticks(1);
    EXPECT_EQ(surface.ForeColor, qRgb(0, 0, 0));
    EXPECT_EQ(arrow(), nullptr);
    EXPECT_FALSE(quick(36));
    Ticks(1);
    ASSERT_TRUE(quick(36));
    QuickClick(36);
    Ticks(5);
    if (Replaying() && quick(37)) QuickClick(37);
    Ticks(10);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);

    // The navigator: re-centred about the picture's middle, black, run on.
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SYSTEM", "Navigator", "1", "Tav25D.INI"));
    Machine().SetPosition({110.2, 100, 30});
    Open(lines);
    Ticks(10);
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(t.BoxToolState, 0);
    EXPECT_EQ(surface.ForeColor, qRgb(0, 0, 0));
    EXPECT_EQ(arrow(), nullptr);
    EXPECT_TRUE(quick(36));
    EXPECT_FALSE(quick(37));
    // The box as drawn (280..360, 160..320) about the reference, moved by the
    // stage's 60 mm back to the middle: within a pixel and the gauge offset.
    EXPECT_NEAR((t.BoxToolX1 + t.BoxToolX3) / 2, 320, 2);
    EXPECT_NEAR((t.BoxToolY1 + t.BoxToolY3) / 2, 240, 2);
    Program().Command3D5_Click();
}

// The measuring window's Quit takes a placed tool off the camera image as it
// ends the mode; the image freeze ends the mode and leaves the tool drawn.
TEST_F(ProgramTools, QuitTakesThePlacedToolOffTheImage) {
    StartCalibrated("");
    image::frmIMAGE& w = Window();
    const QPoint edge(340, 300); // on the box's top side
    const QRgb clear = ImageWindowReach::Overlay(w).pixel(edge);
    auto placeBox = [&] {
        QuickClick(20);
        DragOnImage({300, 300}, {380, 420});
        ASSERT_EQ(w.Tools.BoxToolState, 0);
        ASSERT_NE(ImageWindowReach::Overlay(w).pixel(edge), clear);
    };
    placeBox();
    QTest::mouseClick(VemmButton(MeasuringWindowOf(*application), "cmdQuit"), Qt::LeftButton);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
    EXPECT_EQ(w.Tools.BoxToolState, -1);
    EXPECT_EQ(ImageWindowReach::Overlay(w).pixel(edge), clear);

    placeBox();
    MeasuringWindowOf(*application)->Pub_cmdQuit_Click();
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
    EXPECT_NE(ImageWindowReach::Overlay(w).pixel(edge), clear);
    EXPECT_EQ(Boxes(), "");
}
