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

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "RunButtonFile.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/ProgramLink.h"
#include "measuring/frmVEMM.h"
#include "partprogram/lines/ProgramFile.h"
#include "platform/basic/Basic.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125;

struct ProgramTools : ImageProgramFixture {
    void StartCalibrated(const std::string& more) {
        ImageProgramFixture::StartCalibrated(more);
        application->Program().SetHandTicks(true);
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return application->Program(); }
    // Saves `lines` (and "#999") and opens them from the measuring window's
    // run button.
    void Open(const std::vector<std::string>& lines) {
        ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "TOOL.REP", lines));
        OpenFromRunButton(application->MeasuringWindow(), "tool.rep");
        if (HasFatalFailure()) return;
        ASSERT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Replaying);
    }
    bool Replaying() { return application->StatusBar().GetRunMode() == shell::RunMode::Replaying; }
    void Ticks(int n) {
        for (int i = 0; i < n && Replaying(); ++i)
            Program().Timer1_Timer();
    }
    std::string Boxes() {
        std::string all;
        for (const auto& b : ui.shown)
            all += b.text + "\n";
        ui.shown.clear();
        return all;
    }
    // Teaches the circle tool on bore 1 (stage at 100.3, 79.8) and returns
    // the program.
    std::vector<std::string> TeachCircleTool() {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Teaching);
        Machine().SetPosition({100.3, 79.8, 30});
        QuickClick(22);
        DragOnImage({220, 240}, {420, 240}); // a ring of radii 50 and 100 about the bore
        QuickClick(37);
        EXPECT_EQ(Newest().Type, "CI");
        ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Ended);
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
    application->Kernel().ElemStack[1] = {};

    Machine().SetPosition({100.34, 79.75, 30});
    Open(lines);
    const int32_t before = application->Cycle().Get_MeasuNo();
    Ticks(20);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(application->Cycle().Get_MeasuNo(), before + 1);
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
    application->Kernel().ElemStack[1] = {};

    Machine().SetPosition({102.3, 78.3, 30});
    Open(lines);
    const int32_t before = application->Cycle().Get_MeasuNo();
    Ticks(10);
    // Held on the record, the tool on the image, the calculate button on.
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(Program().RepeatLineNo(), 2);
    EXPECT_EQ(Window().Tools.CircleToolState, 0);
    EXPECT_EQ(application->Cycle().Get_MeasuNo(), before);
    QuickClick(37);
    EXPECT_EQ(application->Cycle().Get_MeasuNo(), before + 1);
    Ticks(10);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Boxes(), "");
    ExpectBore1("replayed 2 mm and 1.5 mm away");
}

// Records the run cannot use: a tool that finds no edge says so and its step
// stores nothing; a record that cannot be read ends the run with 1405
// naming it; a relative record with no reference position yet passes.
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
        {"a record whose values are no numbers",
         0,
         {"#141/XY", here, "[CI 1.000  2.000]"},
         1405,
         "[CI 1.000"},
        {"a relative record before any reference",
         1,
         {"#141/XY", "G04", "[CI 320.000 240.000 50.000 100.000]", "#999"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window().RepeatMode = c.repeatMode;
        Open(c.lines);
        const int32_t before = application->Cycle().Get_MeasuNo();
        Ticks(30);
        EXPECT_FALSE(Replaying());
        if (Replaying()) Program().Command3D5_Click();
        const std::string boxes = Boxes();
        EXPECT_EQ(application->Cycle().Get_MeasuNo(), before); // nothing measured
        if (c.message) {
            EXPECT_NE(boxes.find(shell::GetMsgText(static_cast<int16_t>(c.message), &ui)),
                      std::string::npos)
                << boxes;
            EXPECT_NE(boxes.find(c.naming), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
        }
    }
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
    const platform::sim::Vec3 at = Machine().Position();
    auto pix = [&](double x, double y) { return Camera().PixelOf(x, y, at); };
    const auto c = pix(128, 13), v1 = pix(136, 18), v2 = pix(120, 18);
    auto unit = [&](platform::sim::PixelPoint v) {
        const double d = std::hypot(v.u - c.u, v.v - c.v);
        return std::pair{(v.u - c.u) / d, (v.v - c.v) / d};
    };
    const auto [u1x, u1y] = unit(v1);
    const auto [u2x, u2y] = unit(v2);
    imagetools::ToolSet& t = Window().Tools;
    t.DoubleRectToolPts = {float(c.u - 95 * u1x), float(c.v - 95 * u1y), float(c.u + 55 * u2x),
                           float(c.v + 55 * u2y), float(c.u + 95 * u1x), float(c.v + 95 * u1y)};
    t.DoubleRectToolState = 0;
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
    auto& stack = application->Kernel().ElemStack;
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
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, 128 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(stack[1].V2, 13 - zero.y, 0.1 * kPx);
    for (int i = 2; i <= 5; ++i) {
        ASSERT_EQ(stack[i].Type, "LI") << i;
        const bool alongX = std::fabs(stack[i].V4) > std::fabs(stack[i].V5);
        EXPECT_NEAR(std::fabs(alongX ? stack[i].V2 + zero.y - 13 : stack[i].V1 + zero.x - 128),
                    alongX ? 5 : 8, 0.2 * kPx)
            << i;
    }
}

// The field tool taught on the slot in place, replayed with the stage 1 mm
// and 1.2 mm off: the slot's two end arcs and its centroid come out true
// (arc centres 0.4 px and width 0.6 px, as in the tool test).
TEST_F(ProgramTools, FieldToolTaughtOnTheSlotReplaysFromAnotherPlace) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    const platform::sim::Slot& slot = *Machine().Workpiece().SlotNamed("slot1");
    Machine().SetPosition({88.3, 13.8, 30});
    QuickClick(43);
    const platform::sim::Vec3 at = Machine().Position();
    double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
    slot.EndCentre(0, ex0, ey0);
    slot.EndCentre(1, ex1, ey1);
    const auto e0 = Camera().PixelOf(ex0, ey0, at), e1 = Camera().PixelOf(ex1, ey1, at);
    const double len = std::hypot(e1.u - e0.u, e1.v - e0.v);
    const double au = (e1.u - e0.u) / len, av = (e1.v - e0.v) / len;
    imagetools::ToolSet& t = Window().Tools;
    t.FieldToolX1 = float(e0.u), t.FieldToolY1 = float(e0.v);
    t.FieldToolX2 = float(e0.u - 16 * av), t.FieldToolY2 = float(e0.v + 16 * au);
    t.FieldToolX3 = float(e0.u - 32 * av + len * au);
    t.FieldToolY3 = float(e0.v + 32 * au + len * av);
    t.FieldToolState = 0;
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
    auto& stack = application->Kernel().ElemStack;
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
    ASSERT_EQ(stack[1].Type, "PT");
    // The centroid carries the end arcs' centres (0.4 px each) with the
    // sides: 0.2 px.
    EXPECT_NEAR(stack[1].V1, slot.cx - zero.x, 0.2 * kPx);
    EXPECT_NEAR(stack[1].V2, slot.cy - zero.y, 0.2 * kPx);
    const double ends[2][2] = {{ex1, ey1}, {ex0, ey0}}; // newest first
    for (int i = 2; i <= 3; ++i) {
        ASSERT_EQ(stack[i].Type, "AR") << i;
        EXPECT_NEAR(stack[i].V1, ends[i - 2][0] - zero.x, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V2, ends[i - 2][1] - zero.y, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V10, slot.width, 0.6 * kPx) << i;
    }
    EXPECT_EQ(stack[4].Type, "LI");
    EXPECT_EQ(stack[5].Type, "LI");
}
