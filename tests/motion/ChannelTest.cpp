// The command channel: reply rule, inputs, stop check, software zero, and
// the simulated controller's language.
#include "MotionFixture.h"
#include "SimMotionLibReach.h"

using namespace motiontest;
using platform::devices::SimMotionLibReach;

// A CR in first place ends the search as a failure: "\r 5\r\n" is not read although another CR
// follows the 5. Without any CR, as in " 12.5", the reply counts as incomplete. "?\r\n" is
// complete but holds no number, so it reads as 0.
TEST(ReplyRule, ValueEndsAtTheFirstCrStandingSecondOrLater) {
    struct Case {
        std::string reply;
        bool read;
        double value;
    } cases[] = {
        {" 1.0000\r\n:", true, 1}, {"2\r\n", true, 2}, {"\r 5\r\n", false, 0},
        {" 12.5", false, 0},       {"?\r\n", true, 0}, {" -2500\r", true, -2500},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a successful read that forgets to store its value is caught.
        double v = -99;
        EXPECT_EQ(motion::ReplyValue(c.reply, v), c.read) << c.reply;
        // After a failed read the content of v is left open, and callers must go by the return
        // value.
        if (c.read) {
            EXPECT_EQ(v, c.value) << c.reply;
        }
    }
}

TEST(CommandNumbers, HalvesToEvenAndPointWhateverTheLocale) {
    EXPECT_EQ(motion::CmdInt(12345.6), "12346");
    // A half goes to the even neighbour: 2.5 gives 2 and 62.5 gives 62, but 187.5 gives 188.
    // Rounding halves away from zero would give 3 and 63.
    EXPECT_EQ(motion::CmdInt(2.5), "2");
    EXPECT_EQ(motion::CmdInt(-2.5), "-2");
    EXPECT_EQ(motion::CmdInt(62.5), "62");
    EXPECT_EQ(motion::CmdInt(187.5), "188");
    EXPECT_EQ(motion::CmdNumber(300000.0f), "300000");
    EXPECT_EQ(motion::CmdNumber(0.5f), "0.5");
    EXPECT_EQ(motion::CmdNumber(2e7f), "20000000"); // never an exponent
    EXPECT_EQ(motion::CmdNumber(8192.5f), "8192.5");
    // Seven significant digits are kept, and trailing zeros are dropped, as in "0.5".
    EXPECT_EQ(motion::CmdNumber(1.0f / 3), "0.3333333");
}

struct ChannelTest : MotionFixture {};

// The digits count from the left of the eight: 239 is 11101111 and off, 247 is 11110111 and on.
// 100 (1100100) and 5 (101) are off with or without leading zeros.
TEST_F(ChannelTest, InputFourFollowsTheFourthBinaryDigit) {
    Open();
    struct Case {
        uint8_t byte;
        bool on;
    } cases[] = {{255, true}, {239, false}, {247, true}, {100, false}, {5, false}};
    for (const Case& c : cases) {
        lib.inputs = c.byte;
        // Starting from the opposite state proves that ReadGalilInputs writes the flag in both
        // directions.
        ms.DigitalIn4 = !c.on;
        motion::ReadGalilInputs(mc);
        EXPECT_EQ(ms.DigitalIn4, c.on) << int(c.byte);
    }
}

TEST_F(ChannelTest, StopCheckStopsOnButtonTwoInputOffOrASerialByteAndWarnsOnce) {
    Open();
    struct Case {
        uint32_t buttons;
        uint8_t inputs;
        bool comm2;
        bool stops;
    } cases[] = {
        {2, 255, false, true},  // button 2 alone, input 4 on
        {3, 255, false, false}, // buttons 1 and 2: not the button rule
        {0, 239, false, true},  // input 4 off
        {0, 255, true, true},   // a byte on the second port
        {0, 255, false, false},
    };
    // Host records and the sent commands are cleared for each row. MotionStopped is not, so in the
    // second row the check itself must turn the -1 left by the first back into 0.
    for (const Case& c : cases) {
        host.joy.Buttons = c.buttons;
        lib.inputs = c.inputs;
        host.comm2 = c.comm2;
        host.warnings.clear();
        host.timersOn = false;
        SimMotionLibReach::ClearReceived(lib);
        motion::CheckMotionStop(mc);
        EXPECT_EQ(ms.MotionStopped, c.stops ? -1 : 0) << c.buttons << " " << int(c.inputs);
        EXPECT_EQ(host.warnings, c.stops ? std::vector<int16_t>{1504} : std::vector<int16_t>{});
        EXPECT_EQ(host.timersOn, c.stops);
        // A stop sends ST, gives warning 1504 and turns the timers on; without a stop none of the
        // three may happen.
        EXPECT_EQ(WasSent("ST"), c.stops);
        EXPECT_FALSE(host.comm2); // emptied by the stop, or never set
    }
    // A warning already open: the next stop adds none.
    ms.StopWarningOpen = true;
    host.warnings.clear();
    // Button 2 alone did stop in the first row, so the empty warning list here is due to
    // StopWarningOpen.
    host.joy.Buttons = 2;
    motion::CheckMotionStop(mc);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(ChannelTest, SoftwareZeroOfOneAxis) {
    Open();
    machine.SetPosition({100, 80, 10}); // encoder counts 100000, 80000, 10000
    // The 7 and 9 are markers: zeroing Y must leave the zeros of the other axes as they are.
    ms.GalilZeroX = 7, ms.GalilZeroZ = 9;
    motion::ZeroGalilAxis(mc, "Y");
    EXPECT_EQ(ms.GalilZeroY, 80000);
    EXPECT_EQ(ms.GalilZeroX, 7);
    EXPECT_EQ(ms.GalilZeroZ, 9);
    // While ManualMoveState is 3 the zero is refused: X keeps 7 although the encoder stands at
    // 100000.
    ms.ManualMoveState = 3;
    motion::ZeroGalilAxis(mc, "X");
    EXPECT_EQ(ms.GalilZeroX, 7);
    ms.ManualMoveState = 0;
    cs.LinearCard = "B";
    // Clearing what was sent before makes the empty list below speak for this call alone.
    SimMotionLibReach::ClearReceived(lib);
    motion::ZeroGalilAxis(mc, "X");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ChannelTest, ControllerTakesJoinedCommandsVariablesAndRefusesWhatItDoesNotKnow) {
    Open();
    motion::SendGalilCmd(mc, "");
    EXPECT_EQ(Sent().back(), ""); // ";" went out: two empty commands
    EXPECT_EQ(ms.GalilRC, 0);
    // Joined commands run from left to right, and a variable may take its value from an operand
    // such as _TPZ, here 30 x 1000 counts.
    motion::SendGalilCmd(mc, "M1=12346;M2=-2;M3=_TPZ");
    EXPECT_EQ(lib.Variable("M1"), 12346);
    EXPECT_EQ(lib.Variable("M2"), -2);
    EXPECT_EQ(lib.Variable("M3"), 30000); // the stage stands at Z 30
    motion::SendGalilCmd(mc, "M1=?");
    EXPECT_EQ(ms.GalilReply.substr(0, 9), " 12346.00");
    // One bad part makes a joined line fail, but the parts before it have taken effect:
    // "M1=1;1A=3" is refused and still leaves M1 at 1, which the long reply below relies on.
    for (const char* bad : {"XQ#NOPE", "FOO", "SP1,x", "M1=1;1A=3", "LONGNAME12=1", "M9=?"}) {
        motion::SendGalilCmd(mc, bad);
        EXPECT_NE(ms.GalilRC, 0) << bad;
        EXPECT_EQ(ms.GalilReply[ms.GalilReply.find_first_not_of(' ') == std::string::npos
                                    ? 0
                                    : ms.GalilReply.find('?')],
                  '?')
            << bad;
    }
    // A reply longer than the buffer: the first 256 characters, the rest fetched.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += (i ? ";" : "") + std::string("M1=?");
    motion::SendGalilCmd(mc, many);
    EXPECT_EQ(ms.GalilRC, 0);
    EXPECT_EQ(ms.GalilReply.size(), 256u);
    // The 40 answers of 9 characters make 360; 256 stay in GalilReply, and the length reported is
    // that of the remaining 104.
    EXPECT_EQ(ms.GalilReplyLen, 40 * 9 - 256); // " 1.0000" CR LF each (M1 is 1 now)
}
