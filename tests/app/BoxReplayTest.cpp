// Part programs on the serial motion box with its default settings: moves
// are taught as absolute "G01" lines without Z (RepeatAuto 1) before tools
// re-centred about their centre (RepeatMode 1). On replay the box drives
// the simulated stage to each move, and a record after a move without Z is
// placed about where the stage arrived and calculated at once; after a move
// with Z the record holds work positions. Results against the part's truth
// (bore 1: centre (100, 80), D 20; the plate's left edge x = 50), with the
// tolerances of the tool tests: 0.1 px for a centre, 0.3 px for a diameter.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "CounterCardsReach.h"
#include "ImageProgram.h"
#include "ImageWindowReach.h"
#include "MenuClicks.h"
#include "OutlineTools.h"
#include "ReplayRun.h"
#include "SerialBoxSimReach.h"
#include "app/ProgramLink.h"
#include "counters/PositionReader.h"
#include "platform/basic/Basic.h"
#include "platform/simdevices/SerialBoxSim.h"
#include "shell/MDIFormType.h"

using platform::simdevices::SerialBoxSimReach;

namespace {

constexpr double kPx = 0.125;

// The box on "O" with the settings a machine ships with: RepeatMode and
// RepeatAuto are not set, so both are 1. The box runs at its top speed
// unless a test asks for `saveSpeed`.
std::string BoxSettings(int saveSpeed = 10) {
    return "[SYSTEM]\nLinearCard=O\nGalilDMC=0\nNumAxis=3\nSaveSpeed=" + std::to_string(saveSpeed) +
           "\n[IMAGE]\nmin_ave_diffAP=8\n[ArcStruct]\nPoint=60\n";
}

struct BoxReplay : ImageProgramFixture {
    virtual int SaveSpeed() const { return 10; }
    void SetUp() override {
        StartCalibrated(BoxSettings(SaveSpeed()));
        AppReach::SetHandTicks(AppReach::Program(*application));
        ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
        // The box counts from its origin, which it has not been asked to
        // move: the program's stage positions are the simulated ones.
        ASSERT_EQ(SerialBoxSimReach::Origin(Box()), (std::array<int64_t, 3>{0, 0, 0}));
        zero = {0, 0, 0};
    }
    platform::simdevices::SerialBoxSim& Box() {
        return *counters::CounterRuntimeReach::Box(AppReach::Counters(*application));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            AppReach::PollOnce(*application);
    }
    QPoint PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    // Ends teaching without saving and hands back the taught lines.
    std::vector<std::string> EndTeaching() {
        ui.answers.push_back(platform::vbNo);
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(TakeBoxes(ui), shell::GetMsgText(1434, &ui) + "\n");
        return Program().Program().Lines();
    }
    // Every record of `codes` follows a cut "G01" move.
    static void ExpectCutMoves(const std::vector<std::string>& lines,
                               const std::vector<std::string>& codes) {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        const std::regex cut("G01 X-?\\d{4}\\.\\d{3} Y-?\\d{4}\\.\\d{3} ");
        for (const std::string& code : codes) {
            const auto at = std::find_if(lines.begin() + 1, lines.end(), [&](const std::string& l) {
                return l.rfind(code, 0) == 0;
            });
            ASSERT_NE(at, lines.end()) << code << "\n" << all;
            EXPECT_TRUE(std::regex_match(*(at - 1), cut)) << code << "\n" << all;
        }
    }
    // A stage position of the program in the form of a taught move.
    static std::string Four(double v) { return platform::basic::Format(v, "0000.0000", '.'); }
    // Replays `lines` saved under a name, clicking the point record's
    // search square near (`px`, `py`) when it asks; true when the run ended.
    bool Replay(const std::vector<std::string>& lines, double px = 0, double py = 0) {
        OpenSaved(*application, lines, "BOXTOOLS.REP");
        if (::testing::Test::HasFatalFailure()) return false;
        for (int i = 0; i < 200 && Replaying(*application); ++i) {
            Program().Timer1_Timer();
            if (ImageWindowReach::MeasureMode(Window()) == 10111)
                QTest::mouseClick(&Window(), Qt::LeftButton, {}, PixelAt(px, py) + QPoint(2, 0));
        }
        return !Replaying(*application);
    }
};

} // namespace

// With the box the set-up takes RepeatAuto from the settings (any value but
// 0 is 1); with the motion controller or another interface the measuring
// window's load leaves it 0, whatever the settings say.
TEST(BoxRepeatAuto, FollowsTheSettingsOnlyOnTheBox) {
    struct Case {
        const char* settings;
        int16_t repeatAuto;
    } cases[] = {
        {"LinearCard=O\nGalilDMC=0\n", 1},
        {"LinearCard=O\nGalilDMC=0\nRepeatAuto=0\n", 0},
        {"LinearCard=O\nGalilDMC=0\nRepeatAuto=7\n", 1},
        {"LinearCard=O\nGalilDMC=1\nRepeatAuto=1\n", 0},
        {"LinearCard=B\nRepeatAuto=1\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        struct Rig : ImageProgramFixture {
            void TestBody() override {}
        } f;
        f.Start(std::string("[SYSTEM]\n") + c.settings);
        ASSERT_NE(ImageWindowOf(*f.application), nullptr);
        EXPECT_EQ(ImageWindowOf(*f.application)->Repeat().autoPlace, c.repeatAuto);
        f.TearDown();
    }
}

// A circle tool on bore 1 and a point clicked on the plate's edge, taught on
// the box: each tool's move is the cut "G01" line and the circle's record is
// re-centred. Replayed with the stage 4 mm away, the box brings the stage
// to each move, the circle is placed about where it arrived and gives the
// bore's true centre and diameter, and the point is taken on the edge.
TEST_F(BoxReplay, ToolsTaughtWithTheDefaultsReplayFromAnotherPlace) {
    ASSERT_EQ(Window().Repeat().mode, 1);
    ASSERT_EQ(Window().Repeat().autoPlace, 1);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    Machine().SetPosition({100.3, 79.8, 30});
    Ticks(2);
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240}); // radii 50 and 100 px about the bore
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    Machine().SetPosition({50.3, 60, 30});
    Ticks(2);
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG111"));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, PixelAt(50, 61));
    ASSERT_EQ(Newest().Type, "PT");
    const std::vector<std::string> lines = EndTeaching();
    ExpectCutMoves(lines, {"[CI ", "[PT "});
    const auto ci = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("[CI ", 0) == 0; });
    ASSERT_NE(ci, lines.end());
    EXPECT_EQ(*ci, "[CI 320.000 240.000 50.000 100.000]");

    auto& stack = AppReach::Kernel(*application).ElemStack;
    stack[1] = stack[2] = {};
    Machine().SetPosition({96.3, 75.8, 30});
    ASSERT_TRUE(Replay(lines, 50, 61));
    EXPECT_EQ(TakeBoxes(ui), "");
    // The last move brought the stage to the clicked point.
    const platform::sim::Vec3 end = Machine().Position();
    EXPECT_NEAR(end.x, 50, 0.5);
    EXPECT_NEAR(end.y, 61, 0.5);
    ASSERT_EQ(stack[2].Type, "CI");
    EXPECT_NEAR(stack[2].V1, 100, 0.1 * kPx);
    EXPECT_NEAR(stack[2].V2, 80, 0.1 * kPx);
    EXPECT_NEAR(stack[2].V7, 20, 0.3 * kPx);
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, 50, 0.5 * kPx);
}

// A move with Z before a record of work positions (as taught on other
// settings): the box brings the stage there in X, Y and Z, and the circle
// is placed at its work position, not about the stage.
TEST_F(BoxReplay, RecordAfterAMoveWithZHoldsWorkPositions) {
    const double x = 100.3, y = 79.8, z = 30;
    const std::vector<std::string> lines = {
        "#141/XY", "G01 X" + Four(x) + " Y" + Four(y) + " Z" + Four(z),
        "[CI " + platform::basic::Format(100, "0.000", '.') + " " +
            platform::basic::Format(80, "0.000", '.') + " 50.000 100.000]",
        "#999"};
    Machine().SetPosition({97, 77, 26});
    ASSERT_TRUE(Replay(lines));
    EXPECT_EQ(TakeBoxes(ui), "");
    const platform::sim::Vec3 at = Machine().Position();
    EXPECT_NEAR(at.x, 100.3, 0.002);
    EXPECT_NEAR(at.y, 79.8, 0.002);
    EXPECT_NEAR(at.z, 30, 0.002);
    ASSERT_EQ(Newest().Type, "CI");
    EXPECT_NEAR(Newest().V1, 100, 0.1 * kPx);
    EXPECT_NEAR(Newest().V2, 80, 0.1 * kPx);
    EXPECT_NEAR(Newest().V7, 20, 0.3 * kPx);
}

// The box at its slowest (10 mm/s), so that a stop comes on the way.
struct SlowBoxReplay : BoxReplay {
    int SaveSpeed() const override { return 1; }
};

// The operator stops the box on its way to a tool (Machine > Stop): the
// stage stays short of the move, and the run ends there instead of placing
// the circle about a stage that never arrived.
TEST_F(SlowBoxReplay, StoppedMoveEndsTheRun) {
    const std::vector<std::string> lines = {"#141/XY", "G01 X0100.300 Y0079.800 ",
                                            "[CI 320.000 240.000 50.000 150.000]", "#999"};
    Machine().SetPosition({20, 20, 30});
    bool stopped = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopped || !SerialBoxSimReach::BoxMoving(Box())) return;
        stopped = true;
        ChooseMenuItem(*Main(), Main()->MenuItem("mnuOcardStop2"));
    });
    watch.start();
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    EXPECT_TRUE(Replay(lines));
    watch.stop();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before); // nothing measured
    EXPECT_EQ(TakeBoxes(ui), "");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::PollOnce(*application);
            return !Machine().Moving();
        },
        60000));
    EXPECT_LT(Machine().Position().x, 100);
}

// A box of two passes on the plate's left edge (x = 50) and an arc on a
// quarter of the boss (8 mm radius about (150, 130)), taught on the box and
// replayed from far away: each pass and the arc are placed about where the
// box brought the stage, and the edge and the boss come out true (the edge
// 0.15 px, the quarter's centre 0.75 px and diameter 1.5 px, as in the
// tool tests).
TEST_F(BoxReplay, BoxPassesAndArcPlacedAboutWhereTheStageArrived) {
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    QuickClick(21);
    DragOnImage({280, 100}, {360, 200});
    for (double y : {100.0, 115.0}) {
        Machine().SetPosition({50.2, y, 30});
        Ticks(2);
        QuickClick(36);
    }
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "LI");
    Machine().SetPosition({150, 130, 30});
    Ticks(2);
    QuickClick(23);
    DragOnImage({224, 240}, {416, 240}); // round the boss's rim, 64 px out
    Window().Tools.ArcToolA1 = 0;
    Window().Tools.ArcToolA2 = static_cast<float>(imagetools::kPi / 2);
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "AR");
    const std::vector<std::string> lines = EndTeaching();
    ExpectCutMoves(lines, {"[BX ", "[AR "});

    auto& stack = AppReach::Kernel(*application).ElemStack;
    stack[1] = stack[2] = {};
    Machine().SetPosition({120, 60, 30});
    ASSERT_TRUE(Replay(lines));
    EXPECT_EQ(TakeBoxes(ui), "");
    ASSERT_EQ(stack[2].Type, "LI");
    EXPECT_NEAR(stack[2].V1, 50, 0.15 * kPx);
    ASSERT_EQ(stack[1].Type, "AR");
    EXPECT_NEAR(stack[1].V1, 150, 0.75 * kPx);
    EXPECT_NEAR(stack[1].V2, 130, 0.75 * kPx);
    EXPECT_NEAR(stack[1].V10, 16, 1.5 * kPx);
}

// The field tool on the slot and the double rectangle on the pad, whose
// re-centred records hold offsets in the work axes: replayed from another
// place, the slot's end arcs and centroid and the pad's sides and centre
// come out true (tolerances as in the outline tools' program tests).
TEST_F(BoxReplay, FieldAndDoubleRectanglePlacedAboutWhereTheStageArrived) {
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    Machine().SetPosition({88.3, 13.8, 30});
    Ticks(2);
    QuickClick(43);
    LayFieldOnSlot(*this);
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "PT");
    Machine().SetPosition({128.2, 12.9, 30});
    Ticks(2);
    QuickClick(42);
    PlaceDoubleRectangleOnThePad();
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "PT");
    const std::vector<std::string> lines = EndTeaching();
    ExpectCutMoves(lines, {"[OB ", "[DR "});

    auto& stack = AppReach::Kernel(*application).ElemStack;
    for (int i = 1; i <= 10; ++i)
        stack[i] = {};
    Machine().SetPosition({95, 20, 30});
    ASSERT_TRUE(Replay(lines));
    EXPECT_EQ(TakeBoxes(ui), "");
    ExpectPadFound(*this, 0.1 * kPx, 0.2 * kPx);
    // The field's elements lie under the pad's five.
    for (int i = 1; i <= 5; ++i)
        stack[i] = stack[i + 5];
    ExpectSlotFound(*this, 0.2 * kPx);
}
