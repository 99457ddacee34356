// The mouse and the keys on the image window, against a host that records
// what the window asks of the program around it.
#include "ImageWindowReach.h"
#include "image/frmIMAGE.h"
#include "image/frmRotatingCross.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <fstream>
#include <map>

#include "TempHome.h"

using namespace image;

namespace {

struct MouseHost : ImageHost {
    // What the program would answer.
    QuickChecks checks;
    std::string card = "B";
    int16_t galil = 0, motor = 1;
    std::map<std::string, std::string> bar{{"Cross_L", "Cross"}};
    bool teaching = false;
    int32_t remaining = 0, label = -1;
    int16_t taken = 0;
    float stage[3] = {0, 0, 0};
    std::array<float, 2> factors{1, 1};
    std::map<int, bool> buttons;
    // What the window did.
    std::vector<std::string> sent, held, messages;
    std::vector<std::pair<float, float>> moves;
    std::map<int32_t, std::pair<float, float>> points;
    std::vector<float> scales;
    std::vector<double> turns;
    std::vector<int16_t> toolCommands;
    int timerOn = 0, timerOff = 0;

    void Set_StatusBar(const std::string& k, const std::string& v) override { bar[k] = v; }
    std::string GetMsgText(int16_t n) override { return "text " + std::to_string(n); }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void SetMenuEnabled(const std::string&, bool) override {}
    void SetMenuVisible(const std::string&, bool) override {}
    void SetToolbarButtonVisible(int, bool) override {}
    std::string ProbeButtonCaption() override { return "Ima"; }
    void DisableProbeButton() override {}

    QuickChecks QuickPanelChecks() override { return checks; }
    bool QuickButtonEnabled(int index) override { return buttons[index]; }
    void AutoToolsSub(int16_t c) override { toolCommands.push_back(c); }
    std::string LinearCard() override { return card; }
    int16_t GalilDMC() override { return galil; }
    int16_t MotorType() override { return motor; }
    void SendGalilCmd(const std::string& c) override { sent.push_back(c); }
    std::array<int32_t, 3> MaxJoyStickSpeed() override { return {2500, 2500, 1500}; }
    std::array<int16_t, 3> MouseMoveDirect() override { return {1, 1, -1}; }
    void SetJoystickTimerEnabled(bool on) override { ++(on ? timerOn : timerOff); }
    bool MoveXY(float x, float y) override {
        moves.emplace_back(x, y);
        return true;
    }
    bool GetScalePosi(float& x, float& y, float& z) override {
        x = stage[0], y = stage[1], z = stage[2];
        return true;
    }
    std::array<float, 2> AxisFactors() override { return factors; }
    int32_t RemainingPoints() override { return remaining; }
    int16_t MeasuPtCount() override { return taken; }
    int32_t PointCountLabel() override { return label; }
    bool StorePoint(int32_t i, float x, float y) override {
        points[i] = {x, y};
        return true;
    }
    void CountDownPoint() override { --remaining; }
    bool MachToWorkPoint(float&, float&, float&) override { return true; }
    bool WorkToMachPoint(float&, float&, float&) override { return true; }
    void TurnWorkAxes(double a) override { turns.push_back(a); }
    std::string Get_StatusBar(const std::string& k) override { return bar[k]; }
    bool Teaching() override { return teaching; }
    void AppendHeldLine(const std::string& l) override { held.push_back(l); }
    void ShowSetScale(float d) override { scales.push_back(d); }
};

struct Mouse : ::testing::Test {
    TempHome home;
    MouseHost host;
    std::unique_ptr<frmIMAGE> w;

    void SetUp() override {
        host = MouseHost{};
        std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\nPointSquareRep=10\n";
        w = std::make_unique<frmIMAGE>();
        w->SetHost(&host);
        w->IniFileName = "Tav25D.INI";
        // 10 pixels per mm, image Y against stage Y, the cross at the centre.
        w->ScaleLength = 10, w->ScaleLengthX = 10, w->ScaleLengthY = 10;
        w->Reticle.Line2.X1 = w->Reticle.Line2.X2 = 320;
        w->Reticle.Line1.Y1 = w->Reticle.Line1.Y2 = 240;
    }
    void Press(int16_t button, float x, float y) { w->Form_MouseDown(button, 0, x, y); }
    void Move(int16_t button, float x, float y) { w->Form_MouseMove(button, 0, x, y); }
    void Release(int16_t button, float x, float y) { w->Form_MouseUp(button, 0, x, y); }
    // A point-by-click command waiting for three points.
    void PointMode() {
        w->Tools.AutoToolKind = 15;
        w->SetMeasureMode(1011);
        host.remaining = 3, host.taken = 3;
        host.stage[0] = 10, host.stage[1] = 101.25f;
    }
};

} // namespace

TEST_F(Mouse, PointByClickTakesTheStagePositionUnderThePressAndItsLearnLines) {
    struct Case {
        int16_t repeatMode, repeatAuto;
        const char* reticle;
        std::vector<std::string> lines;
    } cases[] = {
        {0,
         0,
         "Circle-1",
         {"G01 X0010.0000 Y0101.2500 Z0000.0000 PT", "[PT 12.500 103.250 10.000]"}},
        {1, 1, "Circle-2", {"G01 X0012.500 Y0103.250 ", "[PT 12.500 103.250 10.000 2]"}},
        {1, 0, "Circle-1", {"R01 X0012.500 Y0103.250 R0010.000", "[PT 12.500 103.250 10.000 1]"}},
        {2, 0, "Circle-1", {}}, // no stage line of its own: nothing held
    };
    for (const Case& c : cases) {
        SetUp();
        PointMode();
        host.teaching = true;
        host.bar["Cross_L"] = c.reticle;
        ImageWindowReach::SetRepeat(*w, {c.repeatMode, c.repeatAuto});
        Press(1, 345, 260); // 2.5 mm right of the cross, 2 mm below
        EXPECT_EQ(host.held, c.lines) << c.repeatMode << c.repeatAuto;
        ASSERT_EQ(host.points.count(1), 1u);
        EXPECT_FLOAT_EQ(host.points[1].first, 12.5f);
        EXPECT_FLOAT_EQ(host.points[1].second, 103.25f);
        EXPECT_EQ(host.remaining, 2);
        EXPECT_EQ(w->SaveROx, 10);
    }
    // No point is waited for: nothing stored or taught, the reference moves.
    SetUp();
    PointMode();
    host.teaching = true;
    host.remaining = 0;
    host.stage[0] = 7;
    Press(1, 345, 260);
    EXPECT_TRUE(host.points.empty());
    EXPECT_TRUE(host.held.empty());
    EXPECT_EQ(w->SaveROx, 7);
    // An open count takes points only for the curve command.
    host.remaining = 500;
    Press(1, 345, 260);
    EXPECT_TRUE(host.points.empty());
}

TEST_F(Mouse, JogByDragSendsSpeedsByDirectionClassAndTheReleaseStops) {
    host.card = "O";
    host.checks.MouseMove = host.checks.X = host.checks.Y = true;
    Press(1, 320, 240);
    EXPECT_EQ(w->CustomCursor, "im_panhv.cur");
    EXPECT_EQ(host.timerOff, 1);
    struct Step {
        float x, y;
        int16_t cls;
        const char* cursor;
        const char* jog;
    } steps[] = {
        {330, 230.4f, 3, "im_pane.cur", "JG39,50,0,0"}, // fy 0.02: still east
        {330, 225, 1, "im_pann.cur", "JG39,78,0,0"},    // fy 0.031, fx below 0.03: north
        {345, 225, 2, "im_panNE.cur", "JG98,78,0,0"},   // both past 0.03: north-east
        {256, 240, 7, "im_panw.cur", "JG-250,0,0,0"},   // west
        {320, 360, 5, "im_pans.cur", "JG0,-625,0,0"},   // south
        {320, 240, 0, "free.cur", "JG0,0,0,0"},         // on the origin
        {2000, 240, 3, "im_pane.cur", "JG2500,0,0,0"},  // never beyond the maximum
    };
    for (const Step& s : steps) {
        host.sent.clear();
        Move(1, s.x, s.y);
        EXPECT_EQ(w->MouseJogState, s.cls) << s.x << "," << s.y;
        EXPECT_EQ(w->CustomCursor, s.cursor) << s.x << "," << s.y;
        EXPECT_EQ(host.sent, (std::vector<std::string>{s.jog, "BGXY"})) << s.x << "," << s.y;
    }
    host.sent.clear();
    Move(0, 330, 250); // no button: nothing
    EXPECT_TRUE(host.sent.empty());
    Release(1, 330, 250);
    EXPECT_EQ(host.sent, std::vector<std::string>{"STXYZ"});
    EXPECT_EQ(host.timerOn, 1);
    EXPECT_EQ(w->Tools.ScreenMousePointer, imagetools::kPointerDefault);

    // One axis only; then none; then Z by the right button.
    host.checks.Y = false;
    Press(1, 320, 240);
    EXPECT_EQ(w->CustomCursor, "im_panh.cur");
    host.sent.clear();
    Move(1, 300, 100);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"JG-78,0,0,0", "BGX"}));
    host.checks.X = false;
    host.sent.clear();
    Move(1, 300, 100);
    EXPECT_TRUE(host.sent.empty());
    host.checks.Z = true;
    Press(2, 320, 240);
    EXPECT_EQ(w->CustomCursor, "ns_06.cur");
    host.sent.clear();
    Move(2, 320, 192); // fz 0.1 up, Z turned by its sign
    EXPECT_EQ(host.sent, (std::vector<std::string>{"JG,,-150,0", "BGZ"}));
    EXPECT_EQ(w->CustomCursor, "ARW02up.ico");
    // Leaving the picture stops a running jog.
    host.sent.clear();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.get(), &leave);
    EXPECT_EQ(host.sent, std::vector<std::string>{"STXYZ"});
}

TEST_F(Mouse, ClickToMoveBringsThePressToTheImageCentre) {
    host.card = "O", host.galil = 1;
    host.checks.ImageClickMove = true;
    host.stage[0] = 5, host.stage[1] = 5;
    host.factors = {-0.5f, 0.5f};
    w->ScaleLengthY = -10;
    w->ScaleAngle = 0.1;
    Press(1, 420, 240); // 100 px right of the centre, turned by 0.1 rad
    ASSERT_EQ(host.moves.size(), 1u);
    EXPECT_NEAR(host.moves[0].first, (5 + 10 * std::cos(0.1)) / 0.5, 1e-4);
    EXPECT_NEAR(host.moves[0].second, (5 - 10 * std::sin(0.1)) / 0.5, 1e-4);
    Press(1, 320, 240); // on the centre: the position itself, whatever the angle
    EXPECT_FLOAT_EQ(host.moves[1].first, 10);
    EXPECT_FLOAT_EQ(host.moves[1].second, 10);
    w->ScaleLength = 0; // no pixel scale: pixels are no distance, no move
    Press(1, 420, 240);
    EXPECT_EQ(host.moves.size(), 2u);
    host.motor = 3; // no drive the move knows
    w->ScaleLength = 10;
    Press(1, 420, 240);
    EXPECT_EQ(host.moves.size(), 2u);
}

TEST_F(Mouse, ThreeClickCalibrationMeasuresTheThirdPointFromTheLine) {
    w->Cal_Scalemode = 1;
    w->Tools.AutoToolKind = 8;
    w->SetMeasureMode(101);
    Press(1, 100, 100);
    Press(1, 300, 100);
    Press(1, 200, 150);
    EXPECT_EQ(host.scales, std::vector<float>{50});
    Press(1, 250, 400); // a fourth press has no place
    EXPECT_EQ(ImageWindowReach::ScaleCalibrationPoints(*w), 3);
    EXPECT_EQ(host.scales.size(), 1u);
    w->RestartScaleCalibration(); // on the line through the first two: no dialog
    Press(1, 100, 100);
    Press(1, 300, 100);
    Press(1, 200, 100);
    EXPECT_EQ(host.scales.size(), 1u);
}

TEST_F(Mouse, TwoStepKindsTakeAClickAMoveAndADrag) {
    w->resize(640, 480);
    w->show();
    w->ArmTool(9); // the parallel
    ASSERT_EQ(w->Tools.plIsDrawElement, 6);
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(w->Tools.TwoStepStage, 1);
    EXPECT_EQ(w->Tools.ParaToolState, -1); // the click's release commits nothing
    QTest::mouseMove(w.get(), QPoint(150, 300));
    QTest::mouseMove(w.get(), QPoint(200, 300));
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_EQ(w->Tools.TwoStepStage, 2);
    QTest::mouseMove(w.get(), QPoint(205, 340));
    QTest::mouseMove(w.get(), QPoint(210, 380));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(210, 380));
    EXPECT_EQ(w->Tools.ParaToolState, 0);
    EXPECT_EQ(w->Tools.SelToolKind, 6);
    EXPECT_EQ(w->Tools.plIsDrawElement, 0);
    // The three-point arc: two clicks and a press.
    w->ArmTool(23);
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(w->Tools.ArcThreeStage, 2);
    EXPECT_EQ(w->Tools.ArcToolState, -1);
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(w->Tools.ArcToolState, 0);
    EXPECT_EQ(w->Tools.SelToolKind, 5);
    EXPECT_FLOAT_EQ(w->Tools.ArcToolCX, 200);
    EXPECT_FLOAT_EQ(w->Tools.ArcToolCY, 200);
}

TEST_F(Mouse, ArrowKeysTurnTheCrossAndTheWorkAxesUpToTheLimit) {
    for (int i = 0; i < 320; ++i)
        w->Form_KeyDown(40, 0);
    EXPECT_FLOAT_EQ(w->CrossAngle, 1.565f);
    QLineEdit* text = w->RotatingCross().Text1;
    EXPECT_EQ(text->text(), "-89.67");
    EXPECT_FALSE(w->RotatingCross().isVisible()); // written unseen
    const size_t turns = host.turns.size();
    EXPECT_GE(turns, 313u); // every press that changed the angle (313 steps of 0.005,
    EXPECT_LE(turns, 314u); // one more when the sum stays a hair below the limit)
    EXPECT_NEAR(host.turns.front(), -0.005, 1e-7);
    w->Form_KeyDown(40, 0);
    text->clear();
    w->Form_KeyDown(65, 0); // another key: the text again, no turn
    EXPECT_EQ(host.turns.size(), turns);
    EXPECT_EQ(text->text(), "-89.67");
    w->Form_KeyDown(38, 0);
    EXPECT_NEAR(host.turns.back(), 0.005, 1e-6);
}

// The angle box shows two decimals: OK without an edit keeps the cross's
// exact angle and turns nothing; an edited angle turns by the difference;
// Preview and Cancel never turn the work axes.
TEST_F(Mouse, RotationDialogTurnsTheWorkAxesOnlyForAnEditedAngle) {
    w->Form_KeyDown(40, 0); // one step of 0.005 rad
    const float stepped = w->CrossAngle;
    ASSERT_NEAR(std::abs(stepped), 0.005f, 1e-7);
    const size_t turns = host.turns.size();
    image::frmRotatingCross& d = w->RotatingCross();
    EXPECT_EQ(d.Text1->text(), stepped > 0 ? "-0.29" : "0.29");
    struct Case {
        const char* what;
        const char* typed; // nullptr: the box left as it is
        QPushButton* image::frmRotatingCross::*button;
        float angle; // the cross afterwards
        bool turned;
    };
    const float thirty = static_cast<float>(30 * -3.14159265358979 / 180);
    const Case cases[] = {
        {"OK unedited", nullptr, &image::frmRotatingCross::OKButton, stepped, false},
        {"Preview then Cancel", "45", &image::frmRotatingCross::Command1, stepped, false},
        {"OK of 30 degrees", "30", &image::frmRotatingCross::OKButton, thirty, true},
        {"OK unedited again", nullptr, &image::frmRotatingCross::OKButton, thirty, false},
        {"OK of the same text retyped", "30", &image::frmRotatingCross::OKButton, thirty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float before = w->CrossAngle;
        const size_t n = host.turns.size();
        d.show();
        if (c.typed) {
            d.Text1->selectAll();
            QTest::keyClicks(d.Text1, c.typed);
        }
        QTest::mouseClick(d.*c.button, Qt::LeftButton);
        if (c.button == &image::frmRotatingCross::Command1) {
            EXPECT_NEAR(w->CrossAngle, 45 * -3.14159265358979 / 180, 1e-6);
            QTest::mouseClick(d.CancelButton, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(w->CrossAngle, c.angle);
        ASSERT_EQ(host.turns.size(), n + (c.turned ? 1 : 0));
        if (c.turned) {
            EXPECT_NEAR(host.turns.back(), double(before) - c.angle, 1e-7);
        }
    }
    EXPECT_EQ(host.turns.size(), turns + 1);
}

TEST_F(Mouse, DoubleClickRunsOrCalculatesTheToolsAsTheQuickPanelWould) {
    w->Form_DblClick();
    EXPECT_TRUE(host.toolCommands.empty());
    host.buttons[37] = true;
    w->Form_DblClick();
    host.buttons[36] = true;
    w->Form_DblClick();
    EXPECT_EQ(host.toolCommands, (std::vector<int16_t>{7, 6}));
}

TEST_F(Mouse, ClickPlacesTheCrossByTheReticleShape) {
    std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\nCroseLineXPosi=300\nCroseLineYPosi=200\n";
    Press(1, 100, 50);
    w->Form_Click();
    EXPECT_EQ(w->CrossPoint().toPoint(),
              QPoint(300, 200)); // "Cross": back to the configured centre
    host.bar["Cross_L"] = "Circle-1";
    Press(1, 100, 50);
    w->Form_Click();
    EXPECT_EQ(w->CrossPoint().toPoint(), QPoint(100, 50));
    w->MarkType = 301; // a mark tool: the click changes nothing
    Press(1, 10, 10);
    w->Form_Click();
    EXPECT_EQ(w->CrossPoint().toPoint(), QPoint(100, 50));
}
