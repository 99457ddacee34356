// The tick's display tail and the counter windows on the simulated stage.
#include "CounterFixture.h"
#include "PartTruth.h"
#include "counters/CounterWindowHooks.h"
#include "counters/DisplayUnit.h"
#include "counters/frmCounter.h"
#include "counters/frmSimulator.h"
#include "counters/frmVECount.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace countertest;

// Checks the text that the polling tick and the counter windows show for a simulated stage. Tests
// set up shared state (cs for card, offsets and coordinate form, ks for unit and work origin),
// move the machine, run a tick, then read the display or the window's labels. A move or a zeroing
// reaches the shown text at the next tick, so a tick has to come before the check. Control also
// runs the other way: buttons in the windows change cs, ks, the INI file and the card's counters.
TEST_F(CounterFixture, PolarAndSphericalForms) {
    cs.OptDMS = false;
    // Form 2 gives radius, angle and untouched Z: (-1, 1, 0) becomes 1.4142 at 135 degrees. Form 3
    // gives radius, angle in the XY plane and angle from +Z, so (0, 0, 2) ends in 0. On the +X
    // axis form 2 shows 0.000 but form 3 shows 360, and the origin must give zeros.
    struct Row {
        char form;
        float x, y, z;
        const char *dx, *dy, *dz;
    } rows[] = {
        {'2', 0, 5, 1, "5.0000", "90.000", "1.0000"},
        {'2', 0, -5, 0, "5.0000", "270.000", "0.0000"},
        {'2', -1, 1, 0, "1.4142", "135.000", "0.0000"},
        {'2', 0, 0, 0, "0.0000", "0.000", "0.0000"},
        {'2', 5, 0, 0, "5.0000", "0.000", "0.0000"},
        {'3', 5, 0, 0, "5.0000", "360", "90"},
        {'3', 0, 0, 2, "2.0000", "0", "0"},
        {'3', 1, 1, -1.41421356f, "2.0000", "45", "135"},
        {'1', 1.23456f, -2, 3, "1.2346", "-2.0000", "3.0000"},
    };
    for (const Row& r : rows) {
        cs.CoordType = r.form;
        std::string dx, dy, dz;
        counters::FormatDisplay(ctx, {r.x, r.y, r.z}, false, dx, dy, dz);
        EXPECT_EQ(dx, r.dx) << r.form << " " << r.x << "," << r.y << "," << r.z;
        EXPECT_EQ(dy, r.dy) << r.form << " " << r.x << "," << r.y << "," << r.z;
        EXPECT_EQ(dz, r.dz) << r.form << " " << r.x << "," << r.y << "," << r.z;
    }
    cs.CoordType = '2';
    std::string dx, dy, dz;
    // The flag passed here selects degrees:minutes:seconds although OptDMS is still false.
    counters::FormatDisplay(ctx, {-1, 1, 0}, true, dx, dy, dz);
    EXPECT_EQ(dy, "135:00:00");
}

TEST_F(CounterFixture, DisplayDoesNotDriftForASourceThatLeavesThePositionAlone) {
    cs.LinearCard = "G"; // no reader of its own
    cs.Comm1.Open();     // its record line, silent
    cs.CurPosiX = 10, cs.CurPosiY = 20, cs.CurPosiZ = 30;
    cs.PosiOffsetX = 1, cs.PosiOffsetY = 2, cs.PosiOffsetZ = 3;
    cs.Sts_MCS = true;
    // Three ticks, because subtracting the offset from the stored position itself would still look
    // right after one: X would go 9, 8, 7 instead of staying at 9.
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(display.x, "9.0000");
    EXPECT_EQ(display.y, "18.0000");
    EXPECT_EQ(display.z, "27.0000");
    EXPECT_EQ(window.text3, "9$18$27$");
}

TEST_F(CounterFixture, TailShowsWorkCoordinatesAndInchOnlyDividesForTheStage) {
    SetUp("B");
    machine.SetPosition({100, 50, 20});
    ks.WcsOrgX = 10, ks.WcsOrgY = 5; // work origin in machine coordinates
    cs.Sts_MCS = false;
    Tick();
    EXPECT_EQ(display.x, "90.0000");
    EXPECT_EQ(display.y, "45.0000");
    cs.Sts_MCS = true;
    Tick();
    EXPECT_EQ(display.x, "100.0000");
    // The motorised stage reads mm and the tail divides for an inch display.
    cs.LinearCard = "O";
    // The unit is set directly, which leaves Xoffset alone, so the division must come from the
    // tail: -25400 counts are 25.4 mm, shown as 1.0000.
    cs.MotionBoxPosX = -25400;
    ks.Unit = "INCH";
    Tick();
    EXPECT_EQ(display.x, "1.0000");
}

TEST_F(CounterFixture, DummyActiveSkipsTheTriggerButShowsTheStage) {
    SetUp("B");
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    machine.SetPosition({bore.cx, bore.cy, 20});
    // Goes down from above the bore centre, so the later touch meets the bore wall.
    machine.SetPosition({bore.cx, bore.cy, -5});
    window.Arm(ks, 2);
    // This is the state an approach-point wait holds while it runs. The pending touch must not
    // count the two armed points down, yet the display is still refreshed.
    cs.DummyActive = -1;
    machine.Touch({1, 0, 0});
    Tick();
    EXPECT_EQ(window.remaining, 2);
    EXPECT_EQ(display.shows, 1);
}

TEST_F(CounterFixture, UnitSwitchConvertsStoredLengthsExceptForTheStage) {
    counters::CounterWindowHooks hooks;
    // Lengths already stored must shrink with the factor, or they would be subtracted from inch
    // readings as millimetres: 25.4 becomes 1 and 50.8 becomes 2.
    cs.PosiOffsetX = 25.4f;
    ks.WcsOrgY = 50.8f;
    counters::SetDisplayUnit(ctx, hooks, true);
    EXPECT_EQ(ks.Unit, "INCH");
    EXPECT_FLOAT_EQ(cs.Xoffset, 1 / 25.4f);
    EXPECT_FLOAT_EQ(cs.PosiOffsetX, 1);
    EXPECT_FLOAT_EQ(ks.WcsOrgY, 2);
    // Readings now come in inches.
    cs.LinearCard = "B";
    machine.SetPosition({50.8, 10, 10});
    float x, y, z;
    counters::GetScalePosi(ctx, x, y, z);
    EXPECT_NEAR(x, 2, 1e-6);
    counters::SetDisplayUnit(ctx, hooks, false);
    EXPECT_NEAR(cs.Xoffset, 1, 1e-6);
    // For the motorised stage the factor stays 1, since the display tail already divides by 25.4;
    // scaling here as well would convert twice.
    cs.LinearCard = "O";
    counters::SetDisplayUnit(ctx, hooks, true);
    EXPECT_NEAR(cs.Xoffset, 1, 1e-6);
}

namespace {

// Counts the callbacks the window makes, so a test can tell one switch from a repeated one.
struct CountingHooks : counters::CounterWindowHooks {
    int switches = 0, clears = 0;
    void SwitchMcsWcs() override { ++switches; }
    void ClearCommandPanels() override { ++clears; }
};

} // namespace

TEST_F(CounterFixture, CounterWindowFollowsTheSimulatedStageAndZeroesByClick) {
    CountingHooks hooks;
    Ini("CounterZeroSet", "1");
    Ini("BCardType", "2"); // CA220: X and Y zero by click anyway
    SetUp("B");
    counters::frmCounter w(ctx, hooks);
    w.Form_Load();
    counters::frmSimulator simWindow(machine);
    machine.SetPosition({120, 80, 0});
    counters::RunPollingTick(ctx, window, &w);
    // The keys are checked as a difference from this text, so the starting reading doesn't matter.
    const std::string x0 = w.DispX_Axis->text().toStdString();
    // Keys in the simulator window move the stage by the chosen step (1 mm).
    QTest::keyClick(&simWindow, Qt::Key_Right);
    QTest::keyClick(&simWindow, Qt::Key_Right);
    counters::RunPollingTick(ctx, window, &w);
    EXPECT_NEAR(w.DispX_Axis->text().toDouble() - std::stod(x0), 2, 1e-9);
    EXPECT_EQ(w.findChild<counters::frmVECount*>()->pnl3DX->text(), w.DispX_Axis->text());
    QTest::mouseClick(w.XCounterLabel, Qt::LeftButton);
    counters::RunPollingTick(ctx, window, &w);
    EXPECT_EQ(w.DispX_Axis->text(), "0.0000");
    // Work coordinates, then polar form.
    w.OptWCS->setChecked(true);
    EXPECT_FALSE(cs.Sts_MCS);
    // The counts run from construction, so 1 also proves that loading and zeroing called neither
    // hook.
    EXPECT_EQ(hooks.switches, 1);
    EXPECT_EQ(hooks.clears, 1);
    w.OptCoordRAZ->setChecked(true);
    EXPECT_EQ(cs.CoordType, '2');
    EXPECT_EQ(w.SPlmmY->text(), "DEG");
    EXPECT_EQ(w.findChild<counters::frmVECount*>()->Command3D2->text(), "A");
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "CoordType", "", 10, "Tav25D.INI"),
        "2");
    w.OptINCH->setChecked(true);
    EXPECT_EQ(ks.Unit, "INCH");
    EXPECT_EQ(w.SPlmmX->text(), "INCH");
    // Y holds an angle in polar form, so the inch switch must leave its label alone; going back to
    // XYZ then has to pick up the current unit.
    EXPECT_EQ(w.SPlmmY->text(), "DEG");
    w.OptCoordXYZ->setChecked(true);
    EXPECT_EQ(w.SPlmmY->text(), "INCH");
}

TEST_F(CounterFixture, CounterWindowLoadsInchOnceAndKeepsSphericalForm) {
    counters::CounterWindowHooks hooks;
    Ini("Unit", "1");
    Ini("CoordType", "3");
    counters::frmCounter w(ctx, hooks);
    w.Form_Load();
    // A second load must not scale again, which would leave 1/645.16 instead of 1/25.4.
    w.Form_Load();
    EXPECT_FLOAT_EQ(cs.Xoffset, 1 / 25.4f);
    EXPECT_EQ(cs.CoordType, '3');
    // The XYZ button is checked although the form is 3, so setting the button must not write form
    // 1 back.
    EXPECT_TRUE(w.OptCoordXYZ->isChecked());
}

TEST_F(CounterFixture, SmallPanelZeroButtonReportsAFailingCard) {
    cs.LinearCard = "B";
    cs.BCardType = 1;
    sim.lsi3113.missing = true;
    counters::frmVECount panel(ctx);
    panel.Command3D2->click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    // A find result of 0 means the message starts with this text.
    EXPECT_EQ(prompt.shown[0].text.rfind("Error 48 : ", 0), 0u);
    sim.lsi3113.missing = false;
    machine.SetPosition({40, 60, 20});
    panel.Command3D2->click(); // zeroes Y only
    float x, y, z;
    counters::GetScalePosi(ctx, x, y, z);
    EXPECT_FLOAT_EQ(x, 40);
    EXPECT_FLOAT_EQ(y, 0);
}
