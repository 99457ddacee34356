// Motors, gear test and servo gains on the simulated controller, and the
// rewrite of the controller program's gear lines.
#include "motion/windows/MotorTests.h"
#include "MotionFixture.h"
#include "SimMotionLibReach.h"

#include <filesystem>
#include <fstream>

#include "platform/files/Files.h"

using namespace motiontest;
using motion::MotorState;
using platform::devices::SimMotionLibReach;

// Calls the motor, gear and gain functions through the fixture's channel to a simulated controller
// and judges them by the command texts received, the controller's variables and the stage
// position. Tests that talk to the controller call Open first, with the stepper program by default
// or the servo one for the gains; the text and file tests do without it. Received commands pile
// up, so a test clears them before it checks an exact list.
struct MotorTests : MotionFixture {};

TEST_F(MotorTests, MotorStatesFollowTheControllerAndSwitchingSendsThePerTypeCommands) {
    Open();
    // Z must stand at 30 mm here, since the pressed Z case below expects its position restored as
    // 30000 counts, 1000 to a millimetre.
    machine.SetPosition({150, 100, 30});
    using S = std::array<MotorState, 4>;
    EXPECT_EQ(motion::QueryMotorStates(mc),
              (S{MotorState::On, MotorState::On, MotorState::On, MotorState::On}));
    motion::MotorOff(mc, 0);
    EXPECT_TRUE(SimMotionLibReach::MotorOff(lib, 0));
    EXPECT_EQ(motion::QueryMotorStates(mc)[0], MotorState::Off);
    struct Case {
        int motorType, axis;
        bool pressed;
        std::vector<std::string> after; // after the position is asked
    } cases[] = {
        {1, 0, false, {"SHX"}},
        {2, 1, false, {}},
        {2, 2, true, {"DPZ=0", "SHZ", "DPZ=30000"}}, // the stage stands at Z 30 mm
        {2, 3, false, {"SHW"}},
    };
    // MotorType changes between cases while the downloaded program stays the one from Open. Type 2
    // without `pressed` sends nothing more for Y; pressed, it defines the position as 0, switches
    // on with SHZ and puts the old count back. W gets SHW even with type 2.
    for (const Case& c : cases) {
        ms.MotorType = static_cast<int16_t>(c.motorType);
        SimMotionLibReach::ClearReceived(lib);
        motion::MotorOn(mc, c.axis, c.pressed);
        std::vector<std::string> sent = SimMotionLibReach::Received(lib);
        // X, Y and Z are asked for their position first, W is not. Those two commands are checked
        // and cut off, so that `after` holds just the switching; the size is asserted because both
        // the indexing and the erase need two entries.
        if (c.axis < 3) {
            const std::string a(1, "XYZ"[c.axis]);
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[0], "Coord" + a + "=_TP" + a);
            EXPECT_EQ(sent[1], "Coord" + a + "=");
            sent.erase(sent.begin(), sent.begin() + 2);
        }
        EXPECT_EQ(sent, c.after) << c.motorType << " " << c.axis;
    }
    // The first case switched X back on with SHX.
    EXPECT_FALSE(SimMotionLibReach::MotorOff(lib, 0));
    // A motor that is off does not move its axis.
    motion::MotorOff(mc, 1);
    // With its motor on, Y would travel about 25 mm in this half second at 50000 counts a second.
    const double y = machine.Position().y;
    motion::SendGalilCmd(mc, "JG,50000;BGY");
    clock.Advance(0.5);
    EXPECT_DOUBLE_EQ(machine.Position().y, y);
}

TEST_F(MotorTests, GearTestMeasuresTheStagesGearRatios) {
    Open();
    // The ratio is counts per commanded step: 10000 steps at -0.25 come back as -2500 counts.
    // These fractions are exact in binary, so ratios and texts can be compared exactly.
    lib.StepGear = {0.5, -0.25, 0.125}; // Y counts against its steps
    std::array<double, 3> r{};
    ASSERT_TRUE(motion::RunGearTest(mc, 10000, 5000, r));
    EXPECT_DOUBLE_EQ(r[0], 0.5);
    EXPECT_DOUBLE_EQ(r[1], -0.25);
    EXPECT_DOUBLE_EQ(r[2], 0.125);
    EXPECT_TRUE(WasSent("JG5000,5000,5000"));
    EXPECT_TRUE(WasSent("PR10000,10000,10000"));
    EXPECT_TRUE(WasSent("GEARY1=-0.25"));
    EXPECT_EQ(lib.Variable("GEARX1"), 0.5);
    EXPECT_EQ(Sent().back(), "XQ#BBB");
    // An axis that cannot move gives no ratio: nothing goes to the controller.
    motion::MotorOff(mc, 2);
    // Drops the GEAR commands of the successful run, which would otherwise fail the loop below.
    // One dead axis holds back the ratios of all three.
    SimMotionLibReach::ClearReceived(lib);
    EXPECT_FALSE(motion::RunGearTest(mc, 10000, 5000, r));
    for (const auto& c : Sent())
        EXPECT_NE(c.rfind("GEAR", 0), 0u) << c;
}

TEST_F(MotorTests, ReplyCountsAndRatioTexts) {
    std::array<double, 3> c{};
    // The first three numbers are taken and the fourth is ignored.
    EXPECT_TRUE(motion::ReplyCounts(" 5000, -2500, 70000, 0\r\n", c));
    EXPECT_EQ(c[2], 70000); // beyond 16 bits
    // The refused replies have, in turn, a carriage return in front, a missing third number, a
    // word in place of a number and no line end.
    EXPECT_FALSE(motion::ReplyCounts("\r 1,2,3\r\n", c));
    EXPECT_FALSE(motion::ReplyCounts(" 1, 2\r\n", c));
    EXPECT_FALSE(motion::ReplyCounts(" 1, x, 3\r\n", c));
    EXPECT_FALSE(motion::ReplyCounts(" 1, 2, 3", c));
    EXPECT_EQ(motion::RatioText(0.5), "0.5");
    EXPECT_EQ(motion::RatioText(-0.25), "-0.25");
    // Small ratios are written out in plain decimals, not as 1e-05.
    EXPECT_EQ(motion::RatioText(1e-5), "0.00001");
    EXPECT_EQ(motion::RatioText(3), "3");
}

TEST_F(MotorTests, GearLinesFollowEveryExactAAALine) {
    const std::array<std::string, 3> g{"0.5", "-0.25", "1"};
    const std::string gears = "GEARX1=0.5\r\nGEARY1=-0.25\r\nGEARZ1=1\r\n";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"two #AAA", "#AAA\nPA M1\n#AAA\nEN\n",
         "#AAA\r\n" + gears + "PA M1\r\n#AAA\r\n" + gears + "EN\r\n"},
        {"none: the old lines go", "#BBB\r\nGEARX1=9\r\nGEARZ1=3\r\nEN\r\n", "#BBB\r\nEN\r\n"},
        {"#AAA followed by a blank", "#AAA \r\nGEARY1=2\r\n", "#AAA \r\n"},
        {"old lines anywhere replaced", "#AAA\r\nGEARX1=0.1\r\nGEARY1=0.1\r\nGEARZ1=0.1\r\nEN",
         "#AAA\r\n" + gears + "EN\r\n"},
    };
    // Old gear lines are dropped wherever they stand, and a fresh set follows each line that is
    // exactly #AAA; a trailing blank is enough to miss. Line ends come out as \r\n, also after a
    // last line that had none.
    for (const Case& c : cases)
        EXPECT_EQ(motion::WithGearLines(c.in, g), c.out) << c.what;
    // The file is replaced whole; a missing one is reported and not made.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "motion-gear-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "TAVP.DMC";
    // Binary mode keeps the \r\n as typed on platforms that translate line ends. The unnamed
    // stream closes at the end of this statement, so the text is on disk before the rewrite reads
    // it.
    std::ofstream(file, std::ios::binary) << "#AAA\r\nGEARX1=0.1\r\nEN\r\n";
    std::string error;
    ASSERT_TRUE(motion::RewriteGearLines(file, g, error)) << error;
    EXPECT_EQ(*platform::files::ReadWholeFile(file), "#AAA\r\n" + gears + "EN\r\n");
    EXPECT_FALSE(motion::RewriteGearLines(dir / "none.DMC", g, error));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.DMC"));
    std::filesystem::remove_all(dir);
}

TEST_F(MotorTests, GainsAreReadAndBurnt) {
    Open(2);
    // Starting from -1, which the controller does not report here, shows that all three values
    // were really read.
    std::array<float, 3> gains{-1, -1, -1};
    std::array<bool, 3> read{};
    motion::ReadAxisGains(mc, 'Y', gains, read);
    EXPECT_EQ(read, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(gains, (std::array<float, 3>{6, 0, 64}));
    // The first gain goes out as KPY; reading all three back afterwards proves that the other two
    // arrived as well.
    motion::BurnGains(mc, 'Y', {12.5f, 0.25f, 100});
    EXPECT_TRUE(WasSent("KPY=12.5"));
    EXPECT_TRUE(WasSent("BN"));
    motion::ReadAxisGains(mc, 'Y', gains, read);
    EXPECT_EQ(gains, (std::array<float, 3>{12.5f, 0.25f, 100}));
}
