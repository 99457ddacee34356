// Replay of taught tool records: the reader, the placement in the image
// absolutely and about the replay reference, and taught tools replayed from
// another stage position against the simulated part's truth (tolerances as
// in the tool runs: 0.1 px = 12.5 um for centres, 0.15 px for radii).
#include "ToolRig.h"
#include "autotools/ArcExtent.h"
#include "platform/profile/Profile.h"
#include "programlines/ToolRecordLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPx = 0.125;
constexpr double kPos = 0.1 * kPx;
constexpr double kRad = 0.15 * kPx;

autotools::ImageCalibration Scale100(double angle = 0) {
    autotools::ImageCalibration c;
    c.ScaleLength = 100, c.ScaleLengthX = 100, c.ScaleLengthY = 100, c.ScaleAngle = angle;
    return c;
}

} // namespace

TEST(ToolRecordReader, SplitsCodesAndValues) {
    struct Case {
        const char* line;
        const char* code;
        std::vector<double> values;
    } cases[] = {
        {"[LI 10.000 20.000 1.000 0.000 5.000]", "LI", {10, 20, 1, 0, 5}},
        {"[CI -1.500 2.25]", "CI", {-1.5, 2.25}},
        {"[LI 1.000 2.500", "LI", {1, 2.5}}, // no closing bracket: the value stays whole
        {"[XX 1 2]", "XX", {1, 2}},
        {"[CI]", "CI", {}},
        {"[L", "L ", {}},
        {"", "  ", {}},
        {"[FO 270.000 190.000 370.000 290.000]", "FO", {270, 190, 370, 290}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const partprogram::ToolRecordValues v = partprogram::SplitToolRecord(c.line);
        EXPECT_EQ(v.code, c.code);
        EXPECT_EQ(v.values, c.values);
    }
    EXPECT_EQ(partprogram::SplitToolRecord("[LI 1]")[4], 0); // a missing value is 0
    for (const char* bad : {"[LI 1.000  2.000]", "[LI 1.000 2.000 ]", "[LI 1,5 2]", "[LI a]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(partprogram::SplitToolRecord(bad), partprogram::RecordValueError);
    }
    EXPECT_EQ(partprogram::FocusLineRecord("G02 270.000 190.000 370.000 290.000 1 2"),
              "[FO 270.000 190.000 370.000 290.000 1 2]");
}

TEST(ToolReplay, AbsoluteRecordLandsWhereTheStagePointLies) {
    struct Case {
        const char* name;
        double angle, stageX, stageY;
        const char* record;
        float x1, y1, x2, y2;
        bool refused;
    } cases[] = {
        // The line reaches beyond the picture: placed, then refused unscanned.
        {"820", 0, 10, 20, "[LI 10.000 20.000 1.000 0.000 5.000]", 320, 240, 820, 240, true},
        {"inside", 0, 10, 20, "[LI 10.000 20.000 1.000 0.000 1.000]", 320, 240, 420, 240, false},
        // A quarter turn: a stage offset (1, 0) lands at the pixel offset (0, -1).
        {"quarter turn", imagetools::kPi / 2, 10, 20, "[LI 10.000 20.000 1.000 0.000 1.000]", 320,
         240, 320, 140, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRig r;
        r.host.fixedCalibration = Scale100(c.angle);
        r.machine.SetPosition({c.stageX, c.stageY, 30});
        r.tools.SaveToAutoTools(c.record, 0, 1); // placed, not calculated
        const auto& t = r.host.tools;
        EXPECT_NEAR(t.LineToolX1, c.x1, 1e-3);
        EXPECT_NEAR(t.LineToolY1, c.y1, 1e-3);
        EXPECT_NEAR(t.LineToolX2, c.x2, 1e-3);
        EXPECT_NEAR(t.LineToolY2, c.y2, 1e-3);
        EXPECT_EQ(r.tools.State().AutoToolKind, 1);
        EXPECT_EQ(r.tools.State().AutoToolCalType, 1);
        EXPECT_EQ(t.LineToolState, -1);
        if (c.refused) {
            EXPECT_EQ(r.host.messages, std::vector<int16_t>{1539});
            EXPECT_TRUE(r.host.quickButtons.empty());
        } else {
            EXPECT_TRUE(r.host.messages.empty());
            // Run buttons off, calculate buttons on.
            const std::vector<std::pair<int, bool>> buttons = {
                {36, false}, {37, true}, {28, false}, {29, true}};
            EXPECT_EQ(r.host.quickButtons, buttons);
        }
    }
}

TEST(ToolReplay, RecordKindsAndRefusals) {
    ToolRig r;
    r.host.fixedCalibration = Scale100();
    r.machine.SetPosition({10, 20, 30});
    // An unknown code clears the image and builds nothing.
    r.host.tools.CircleToolState = 0;
    r.tools.SaveToAutoTools("[XX 1 2]", 0);
    EXPECT_EQ(r.host.tools.CircleToolState, -1);
    EXPECT_TRUE(r.host.messages.empty());
    // The box brings the silhouette options; under "114" it arms 421.
    r.cycle.State().CurMeasuCode = "114";
    r.tools.SaveToAutoTools("[BX 10.000 20.000 0.500 0.000 0.000 0.500 1 128.000]", 0, 1);
    EXPECT_TRUE(r.tools.State().SilhouetteWhite);
    EXPECT_FLOAT_EQ(r.tools.State().colorY_threshold, 128);
    EXPECT_EQ(r.tools.State().AutoToolKind, 421);
    EXPECT_EQ(r.tools.State().MeasyType, 101);
    EXPECT_EQ(r.tools.State().NumClickTools, 1);
    // A point record without a shape sets the plain cross.
    r.host.status["Cross_L"] = "Circle-1";
    r.tools.SaveToAutoTools("[PT 10.500 20.000 5.000]", 0);
    EXPECT_EQ(r.host.status["Cross_L"], "Cross");
    EXPECT_EQ(r.tools.State().AutoToolKind, 15);
    EXPECT_NEAR(r.host.tools.BoxToolX1, 370 - 5, 1e-3);
    EXPECT_NEAR(r.host.tools.BoxToolY3, 240 + 5, 1e-3);
    // A focus line sets corners 1 and 3 only, and the focus done flag even
    // though the focus found nothing.
    r.host.tools.FocusWinPts[2] = {1, 2};
    r.tools.SaveToAutoTools("G02 200.000 150.000 300.000 250.000", 0);
    EXPECT_FLOAT_EQ(r.host.tools.FocusWinPts[1].x, 200);
    EXPECT_FLOAT_EQ(r.host.tools.FocusWinPts[3].y, 250);
    EXPECT_FLOAT_EQ(r.host.tools.FocusWinPts[2].y, 2);
    EXPECT_EQ(r.host.focusRuns, 1);
    EXPECT_EQ(r.tools.State().ToolFocusDone, -1);
    // An uncalibrated lens replays no tool (no division by zero).
    r.host.fixedCalibration.reset();
    r.host.calibrated = false;
    r.tools.SaveToAutoTools("[AR 10.000 20.000 60.000 100.000 0.000 1.000]", 1);
    EXPECT_EQ(r.host.messages.back(), 1538);
    EXPECT_EQ(r.host.tools.ArcToolState, -1);
}

TEST(ToolReplay, RelativeLineFollowsTheNavigatorTable) {
    struct Case {
        const char* name;
        int navigator;
        double stageX; // the reference stands at (18, 20)
        bool green;
        int arrow;
        std::vector<std::pair<int, bool>> buttons;
    } cases[] = {
        {"in view", 0, 18, false, 0, {{36, false}, {37, true}, {28, false}, {29, true}}},
        {"out of view", 0, 10, true, 2, {{36, false}, {37, false}, {28, false}, {29, false}}},
        {"navigator", 1, 10, false, 0, {{36, true}, {37, false}, {28, true}, {29, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRig r;
        r.host.ini = testing::TempDir() + "/nav" + std::to_string(c.navigator) + ".ini";
        platform::profile::WritePrivateProfileString("SYSTEM", "Navigator",
                                                     std::to_string(c.navigator), r.host.ini);
        r.host.fixedCalibration = Scale100();
        r.machine.SetPosition({c.stageX, 20, 30});
        r.tools.State().R01_X = 18, r.tools.State().R01_Y = 20;
        // 1 mm of line about the reference: 0.5 mm left of it to 0.5 mm right.
        r.tools.SaveToAutoTools("[LI 319.500 240.000 1.000 0.000 1.000]", 1);
        const auto& t = r.host.tools;
        EXPECT_EQ(t.LineToolState, 0);
        // In view about the reference's place (the centre here), re-centred
        // about the image centre otherwise: the same pixels.
        EXPECT_NEAR(t.LineToolX1, 270, 1e-3);
        EXPECT_NEAR(t.LineToolX2, 370, 1e-3);
        EXPECT_NEAR(t.LineToolY1, 240, 1e-3);
        EXPECT_EQ(r.host.surface.ForeColor, c.green ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
        EXPECT_EQ(r.host.direction, c.arrow);
        EXPECT_EQ(r.host.quickButtons, c.buttons);
    }
}

// Every code of the re-centred records with the reference in view, out of
// view and out of view with the navigator: which of the run (36, 28) and
// calculate (37, 29) buttons the operator gets, and whether the tool is
// shown green with the arrow towards the reference (to the right here).
TEST(ToolReplay, RelativeRecordsFollowTheNavigatorButtonTable) {
    using Buttons = std::vector<std::pair<int, bool>>;
    auto offer = [](bool run, bool calc) {
        return Buttons{{36, run}, {37, calc}, {28, run}, {29, calc}};
    };
    const Buttons off = offer(false, false), run = offer(true, false), calc = offer(false, true);
    struct Row {
        const char* record;
        const char* code; // the measuring command the record finds
        Buttons inView, navigator;
        bool navigatorGreen; // kinds that ignore the navigator stay out of view
    } rows[] = {
        {"[LI 319.500 240.000 1.000 0.000 1.000]", "", calc, run, false},
        {"[BX 319.500 239.500 1.000 0.000 0.000 1.000 0 128.000]", "", run, run, false},
        {"[BX 319.500 239.500 1.000 0.000 0.000 1.000 0 128.000]", "114", calc, run, false},
        {"[AR 320.000 240.000 50.000 80.000 0.000 1.571]", "", run, run, false},
        {"[CI 320.000 240.000 50.000 80.000]", "", calc, calc, false},
        {"[PA 270.000 190.000 100.000 0.000 0.000 100.000]", "", calc, off, true},
        {"[OB -0.500 0.000 -0.500 0.300 0.500 0.000]", "", calc, off, true},
        {"[DR -0.500 0.000 0.000 0.300 0.500 0.000]", "", calc, off, true},
    };
    struct Place {
        const char* name;
        int navigator;
        double stageX; // the reference stands at (18, 20)
    } places[] = {{"in view", 0, 18}, {"out of view", 0, 10}, {"navigator", 1, 10}};
    for (const Row& row : rows) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(row.record) + " " + row.code + " " + place.name);
            ToolRig r;
            r.host.ini = testing::TempDir() + "/table" + std::to_string(place.navigator) + ".ini";
            platform::profile::WritePrivateProfileString(
                "SYSTEM", "Navigator", std::to_string(place.navigator), r.host.ini);
            r.host.fixedCalibration = Scale100();
            r.cycle.State().CurMeasuCode = row.code;
            r.machine.SetPosition({place.stageX, 20, 30});
            auto& st = r.tools.State();
            st.R01_X = 18, st.R01_Y = 20, st.R01_R = 0.5f;
            r.tools.SaveToAutoTools(row.record, 1);
            const bool out = place.stageX != 18;
            const bool green = out && (place.navigator == 0 || row.navigatorGreen);
            const Buttons& want = !out ? row.inView : green ? off : row.navigator;
            EXPECT_EQ(r.host.quickButtons, want);
            EXPECT_EQ(r.host.surface.ForeColor, green ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
            EXPECT_EQ(r.host.direction, green ? 2 : 0);
            EXPECT_TRUE(r.host.messages.empty());
        }
    }
}

// Window test W with a margin larger than the half field (5 mm against
// 3.2 mm at 100 px/mm): the bounds change places and the stage passes
// between them, 16.2 to 19.8 about the reference at 18.
TEST(ToolReplay, WindowTestWithSwappedBounds) {
    const struct {
        double stageX;
        bool inView;
    } cases[] = {{18, true}, {16.3, true}, {19.7, true}, {16.1, false}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stageX);
        ToolRig r;
        r.host.fixedCalibration = Scale100();
        r.machine.SetPosition({c.stageX, 20, 30});
        auto& st = r.tools.State();
        st.R01_X = 18, st.R01_Y = 20, st.R01_R = 5;
        r.tools.SaveToAutoTools("[DR -0.500 0.000 0.000 0.300 0.500 0.000]", 1);
        EXPECT_EQ(r.host.direction != 0, !c.inView);
        EXPECT_EQ(r.host.surface.ForeColor, c.inView ? qRgb(0, 0, 0) : qRgb(0, 255, 0));
    }
}

TEST(ToolReplay, ArcControlPointsAndWindowBounds) {
    imagetools::ToolSet t;
    t.ArcToolCX = 600, t.ArcToolCY = 240, t.ArcToolR1 = 60, t.ArcToolR2 = 100;
    // Start inside (to the left), end and middle outside to the right.
    t.ArcToolA1 = static_cast<float>(imagetools::kPi), t.ArcToolA2 = static_cast<float>(0.2);
    const autotools::ArcControlPoints cp = autotools::ArcControls(t);
    EXPECT_NEAR(cp.s1.x, 520, 1e-3);
    EXPECT_NEAR(cp.mid.x, 600 + 80 * std::cos((imagetools::kPi + 0.2) / 2 + imagetools::kPi), 1e-3);
    EXPECT_TRUE(autotools::ArcInView(cp, false));
    EXPECT_FALSE(autotools::ArcInView(cp, true));
    // Equal angles put the middle point opposite them.
    t.ArcToolA1 = t.ArcToolA2 = 0;
    EXPECT_NEAR(autotools::ArcControls(t).mid.x, 520, 1e-3);
    // Window bounds in either order.
    EXPECT_TRUE(autotools::CheckInRect(5, 5, 10, 0, 0, 10));
    EXPECT_TRUE(autotools::CheckInRect(10, 0, 0, 10, 0, 10));
}

TEST(ToolReplay, TaughtToolsReplayedFromAnotherPlaceGiveTheTruth) {
    ToolRig r;
    r.bar.SetRunMode(shell::RunMode::Teaching, "Teach");
    r.host.settings.RepeatMode = 0;
    // Teach a circle on bore1 and an arc on the boss.
    r.MoveTo(100.3, 79.8);
    r.tools.AutoToolsSub(3);
    auto& t = r.host.tools;
    t.CircleToolCX = 320, t.CircleToolCY = 240, t.CircleToolR1 = 60, t.CircleToolR2 = 100;
    t.CircleToolState = 0;
    r.tools.AutoToolsSub(7);
    ASSERT_EQ(r.host.taught.size(), 2u);
    const std::string circle = r.host.taught[1];
    r.host.taught.clear();
    r.MoveTo(150, 130);
    r.host.settings.AR_SP_num = 60;
    r.tools.AutoToolsSub(4);
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 50, t.ArcToolR2 = 80;
    t.ArcToolA1 = 0, t.ArcToolA2 = static_cast<float>(imagetools::kPi);
    t.ArcToolState = 0;
    r.tools.AutoToolsSub(7);
    ASSERT_GE(r.host.taught.size(), 2u);
    const std::string arc = r.host.taught[1];
    r.bar.SetRunMode(shell::RunMode::Replaying, "Replay");

    // Replayed 2 mm and 1.5 mm away: the tools land on the same features.
    r.MoveTo(102.3, 78.3);
    ASSERT_TRUE(commands::StartByCode(r.cycle, "141", 1));
    r.tools.SaveToAutoTools(circle, 0);
    EXPECT_TRUE(r.host.messages.empty());
    ASSERT_EQ(r.Top().Type, "CI");
    EXPECT_NEAR(r.Top().V1, 100, kPos);
    EXPECT_NEAR(r.Top().V2, 80, kPos);
    EXPECT_NEAR(r.Top().V7, 20, 2 * kRad);

    r.MoveTo(148.5, 131);
    ASSERT_TRUE(commands::StartByCode(r.cycle, "145", 1));
    r.tools.SaveToAutoTools(arc, 0);
    EXPECT_EQ(r.tools.State().Buffer.num_group_SP, 1); // a pass, calculated by "G04"
    r.tools.AutoToolsCAL(6);
    EXPECT_TRUE(r.host.messages.empty());
    ASSERT_EQ(r.Top().Type, "AR");
    EXPECT_NEAR(r.Top().V1, 150, 2 * kPos);
    EXPECT_NEAR(r.Top().V2, 130, 2 * kPos);
    EXPECT_NEAR(r.Top().V10, 16, 4 * kRad);
}
