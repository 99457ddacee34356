// Every serial counter box against its simulator on a pseudo-terminal,
// through the real serial layer: the port settings, the request bytes, the
// decoded position against the simulated stage, the trigger taking the
// touch as a point, and the box's records split, doubled and behind noise.
#include "CounterFixture.h"
#include "PartTruth.h"
#include "SerialBoxSimReach.h"
#include "platform/files/Files.h"
#include "platform/serial/SerialPort.h"
#include "platform/simdevices/SerialBoxSim.h"

#include <chrono>
#include <fstream>
#include <thread>

using namespace countertest;
using platform::simdevices::BoxSimOptions;
using platform::simdevices::SerialBoxSim;
using platform::simdevices::SerialBoxSimReach;

namespace {

// The test body tells only None apart, which ends the test before the touch. The other values
// record how the box passes a touch on, and all take the same path.
enum class Trig { None, Record, Mark, Switch, Frame };

// One row describes the same box twice: ini is what the program is told, sim is what the simulator
// does. The two must agree, as with G, whose ComInStriLeng of 38 stands in ini and again in
// Opt("G", 38).
struct BoxCase {
    const char* name;
    const char* letter;
    std::vector<std::pair<const char*, const char*>> ini;
    BoxSimOptions sim;
    const char* settings; // Comm1's line settings after the set-up
    // Looked for anywhere in the bytes received, since a box may be asked many times. Empty means
    // that the box must receive nothing, except for C and L, where it is not checked.
    std::string request;  // bytes the program sends the box
    bool streams;         // the display follows the stage between touches
    bool hasZ;            // the box reports Z
    Trig trigger;
    bool lostByteSafe; // a lost byte is recognised by the record's frame
};

// The length goes to the simulator alone. A row whose program side needs it must also put
// ComInStriLeng in its ini.
BoxSimOptions Opt(const char* letter, int len = 41) {
    BoxSimOptions o;
    o.letter = letter;
    o.layout.comInStriLeng = len;
    return o;
}
// Works on its own copy, so a row can change single options inside the initialiser list. The
// lambdas must capture nothing, or they would not convert to the plain function pointer.
BoxSimOptions With(BoxSimOptions o, void (*f)(BoxSimOptions&)) {
    f(o);
    return o;
}

const std::vector<BoxCase>& Cases() {
    static const std::vector<BoxCase> cases = {
        {"C_records",
         "C",
         {{"CardCtype", "2"}},
         Opt("C"),
         "9600,N,8,1",
         "",
         false,
         false,
         Trig::Record,
         true},
        {"C_touchSignal",
         "C",
         {{"CardCtype", "1"}},
         With(Opt("C"), [](BoxSimOptions& o) { o.touchSignalType = true; }),
         "9600,N,8,1",
         "1\r\n2\r\n",
         true,
         false,
         Trig::Mark,
         true},
        {"D",
         "D",
         {{"ComInStriLeng", "41"}, {"XStPosi", "2"}, {"YStPosi", "14"}, {"ZStPosi", "26"}},
         Opt("D", 41),
         "9600,N,8,1",
         "",
         false,
         true,
         Trig::Record,
         true},
        {"F",
         "F",
         {{"CounterType", "3"}, {"PortNo2", "3"}},
         With(Opt("F"), [](BoxSimOptions& o) { o.layout.counterType = 3, o.switchLine = true; }),
         "4800,n,8,2",
         "QXYZ\r\n",
         true,
         true,
         Trig::Switch,
         true},
        {"G",
         "G",
         {{"ComInStriLeng", "38"}},
         Opt("G", 38),
         "9600,N,8,1",
         "",
         false,
         false,
         Trig::Record,
         true},
        {"G_zScale",
         "G",
         {{"ComInStriLeng", "38"}, {"UseZMuxIn", "1"}, {"Port2No", "3"}},
         With(Opt("G", 38), [](BoxSimOptions& o) { o.zMode = 1; }),
         "9600,N,8,1",
         "",
         false,
         true,
         Trig::Record,
         true},
        {"H",
         "H",
         {{"ComInStriLeng", "37"}, {"PortNo2", "3"}},
         With(Opt("H", 37), [](BoxSimOptions& o) { o.switchLine = true; }),
         "1200,E,7,1",
         "A\r\n",
         true,
         true,
         Trig::Switch,
         true},
        {"I",
         "I",
         {{"PortNo2", "3"}},
         With(Opt("I", 17), [](BoxSimOptions& o) { o.switchLine = true; }),
         "9600,N,8,1",
         "R",
         true,
         true,
         Trig::Switch,
         true},
        {"J",
         "J",
         {{"ComInStriLeng", "25"}},
         Opt("J", 25),
         "9600,N,8,1",
         "",
         false,
         false,
         Trig::Record,
         true},
        {"K",
         "K",
         {{"ComInStriLeng", "60"}},
         Opt("K", 60),
         "9600,e,8,1",
         "",
         false,
         false,
         Trig::Record,
         true},
        {"L_records",
         "L",
         {{"CardCtype", "2"}, {"ComInStriLeng", "39"}},
         Opt("L", 39),
         "9600,N,8,1",
         "",
         false,
         false,
         Trig::Record,
         true},
        {"L_touchSignal",
         "L",
         {{"CardCtype", "1"}, {"ComInStriLeng", "39"}},
         With(Opt("L", 39), [](BoxSimOptions& o) { o.touchSignalType = true; }),
         "9600,N,8,1",
         "P\r\n",
         true,
         false,
         Trig::Mark,
         true},
        {"M", "M", {}, Opt("M"), "9600,e,8,1", "O", true, true, Trig::Mark, true},
        {"Q",
         "Q",
         {{"PortNo2", "3"}},
         With(Opt("Q"), [](BoxSimOptions& o) { o.switchLine = true; }),
         "9600,n,8,1",
         "XY",
         true,
         false,
         Trig::Switch,
         true},
        {"S",
         "S",
         {},
         Opt("S"),
         "9600,O,8,1",
         std::string("\x02\x32\x00\x00\x03\xC9", 6),
         true,
         true,
         Trig::None,
         true},
        {"T",
         "T",
         {{"PortNo2", "3"}},
         With(Opt("T"), [](BoxSimOptions& o) { o.switchLine = true; }),
         "9600,n,8,1",
         "R\r\n",
         true,
         false,
         Trig::Switch,
         true},
        {"U",
         "U",
         {{"PortNo2", "3"}},
         With(Opt("U"), [](BoxSimOptions& o) { o.switchLine = true; }),
         "9600,e,7,2",
         std::string(1, '\x02'),
         true,
         true,
         Trig::Switch,
         true},
        {"V",
         "V",
         {{"PortNo2", "3"},
          {"ComInStriLeng", "41"},
          {"XStPosi", "2"},
          {"YStPosi", "14"},
          {"ZStPosi", "26"}},
         With(Opt("V", 41), [](BoxSimOptions& o) { o.switchLine = true; }),
         "19200,e,8,2",
         "REQ\r\n",
         true,
         true,
         Trig::Switch,
         true},
        {"O_motionBox",
         "O",
         {{"PortNo2", "0"}},
         Opt("O"),
         "9600,N,8,1",
         std::string("\x11\xBA\x13", 3),
         true,
         true,
         Trig::Frame,
         true},
    };
    return cases;
}

class SerialBox : public CounterFixture, public ::testing::WithParamInterface<BoxCase> {
protected:
    // Made in StartBox, because its options come from the test's parameter. Run uses it unchecked,
    // so StartBox has to come first.
    std::unique_ptr<SerialBoxSim> box;

    // The order matters: the simulator must exist before its device names can be written to the
    // settings, and SetUp comes last because it reads those settings and opens the lines.
    void StartBox(const BoxCase& c) {
        // The box's lines: Comm1 on port 1, the second line on port 3.
        Ini("PortNo", "1");
        Ini("TIMER_LIMIT", "0.3"); // a silent box is asked again after 0.3 s
        for (auto& kv : c.ini)
            Ini(kv.first, kv.second);
        // V takes its request from this file, so it must be there before SetUp. The stream is a
        // temporary, closed at the end of the statement, and binary mode keeps CR LF as written.
        if (std::string(c.letter) == "V")
            std::ofstream(platform::files::ProgramFolder() / "V.tex", std::ios::binary)
                << "REQ\r\n";
        box = std::make_unique<SerialBoxSim>(machine, c.sim);
        // The names are known only at run time. COM3 is the port that the rows with a second line
        // select through PortNo2 or Port2No.
        platform::profile::WritePrivateProfileString("SERIAL", "COM1", box->MainDevice(),
                                                     "Tav25D.INI");
        platform::profile::WritePrivateProfileString("SERIAL", "COM3", box->SecondDevice(),
                                                     "Tav25D.INI");
        // Lets the box be serviced from inside the program's own waits too, not just between
        // ticks. The lambda looks box up when it is called.
        ctx.serviceWait = [this] { box->Service(); };
        // Bounds the wait for the rest of a record, so a damaged one cannot hold a tick for long.
        cs.RecordWaitMs = 200;
        SetUp(c.letter);
    }
    // Ticks with the line given time to carry the bytes.
    void Run(int ticks) {
        // Two times pass here: the sleep is real, for the pseudo-terminal, while the program's
        // clock is moved by hand. Twelve ticks are 0.6 s to the program, twice TIMER_LIMIT, but
        // about 36 ms of sleeping. A request sent in one tick is served in the next pass, so
        // callers run several.
        for (int i = 0; i < ticks; ++i) {
            box->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            clock.Advance(0.05);
            Tick();
        }
    }
    // The tolerance is one and a half thousandths: for 150.123 a display of 150.124 passes and
    // 150.125 fails.
    void ExpectShown(const platform::sim::Vec3& p, bool hasZ, const char* when) {
        EXPECT_NEAR(cs.CurPosiX, p.x, 1.5e-3) << when;
        EXPECT_NEAR(cs.CurPosiY, p.y, 1.5e-3) << when;
        if (hasZ) {
            EXPECT_NEAR(cs.CurPosiZ, p.z, 1.5e-3) << when;
        }
    }
};

// GoogleTest finds this through the namespace of BoxCase and prints the name instead of the
// object's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

TEST_P(SerialBox, SettingsRequestPositionTriggerAndDamagedRecords) {
    const BoxCase& c = GetParam();
    StartBox(c);
    // The message is evaluated only when the assertion fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;

    // Port settings, and the line really opened on the box's device.
    EXPECT_EQ(cs.Comm1.Settings, c.settings);
    ASSERT_TRUE(cs.Comm1.PortOpen);
    ASSERT_TRUE(cs.Comm1.Line);
    EXPECT_EQ(cs.Comm1.Line->DeviceName(), box->MainDevice());

    // The three values lie far apart, so swapped axes cannot pass.
    machine.SetPosition({150.123, 100.456, 30.789});
    Run(12);
    // The request bytes as the box received them.
    if (!c.request.empty()) {
        EXPECT_NE(SerialBoxSimReach::Received(*box).find(c.request), std::string::npos);
    } else if (std::string(c.letter) != "C" && std::string(c.letter) != "L") {
        EXPECT_TRUE(SerialBoxSimReach::Received(*box).empty());
    }

    // The other boxes send a record only at a touch, so there is nothing to follow yet.
    if (c.streams) {
        ExpectShown(machine.Position(), c.hasZ, "steady");
        // A record split over two reads, two records in one read, noise
        // ahead of a record: the display still follows the stage.
        machine.SetPosition({120.5, 80.25, 20.125});
        // Each disturbance is armed after the stage has moved, so the disturbed record carries the
        // new position. Each later move is at least 1 mm, so a display stuck at the previous
        // position fails.
        SerialBoxSimReach::SplitNext(*box, 5);
        Run(10);
        ExpectShown(machine.Position(), c.hasZ, "split");
        machine.SetPosition({121.5, 81.25, 21.125});
        SerialBoxSimReach::DoubleNext(*box);
        Run(10);
        ExpectShown(machine.Position(), c.hasZ, "two records");
        machine.SetPosition({122.5, 82.25, 22.125});
        // The noise has its own CR LF, so a reader that cuts at line ends sees it as a record and
        // has to reject it.
        SerialBoxSimReach::NoiseBeforeNext(*box, std::string("\x07#?noise\r\n", 10));
        Run(12);
        ExpectShown(machine.Position(), c.hasZ, "noise");
        if (c.lostByteSafe) {
            const platform::sim::Vec3 before = machine.Position();
            machine.SetPosition({123.5, 83.25, 23.125});
            SerialBoxSimReach::DropByteOfNext(*box, 6);
            // A single pass by hand instead of Run: twelve ticks would bring good records and hide
            // what the damaged one did.
            box->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            Tick();
            // The damaged record is not shown: the display holds the last
            // good position or already the next good one.
            const bool held = std::abs(cs.CurPosiX - before.x) < 1.5e-3;
            // The positions are 122.5 and 123.5, so a value made wrong by a missing digit, such as
            // 23.5, matches neither.
            const bool next = std::abs(cs.CurPosiX - machine.Position().x) < 1.5e-3;
            EXPECT_TRUE(held || next) << cs.CurPosiX;
            Run(12);
            ExpectShown(machine.Position(), c.hasZ, "after a lost byte");
        }
    }

    if (c.trigger == Trig::None) return;
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    // Goes to the bore's axis at Z 20 first and then down inside it, so the touch along +X meets
    // the wall.
    machine.SetPosition({bore.cx, bore.cy, 20});
    machine.SetPosition({bore.cx, bore.cy, -5});
    Run(4);
    // Armed before the touch, because a touch that arrives while no points remain is discarded.
    window.Arm(ks, 1);
    ASSERT_TRUE(machine.Touch({1, 0, 0}));
    const platform::sim::Vec3 touched = machine.LatchedPosition();
    // Stops at the first point and gives up after 40 ticks, 2 s on the program's clock.
    for (int i = 0; i < 40 && window.remaining > 0; ++i)
        Run(1);
    ASSERT_EQ(window.remaining, 0) << "the touch gave no point";
    // One touch must give exactly one point, stored in slot 1, the first used.
    EXPECT_EQ(window.dispatcherRuns, 1);
    const auto& p = ks.PointBuf[1];
    EXPECT_NEAR(p.V1, touched.x, 1.5e-3);
    EXPECT_NEAR(p.V2, touched.y, 1.5e-3);
    if (c.hasZ) {
        EXPECT_NEAR(p.V3, touched.z, 1.5e-3);
    }
    // Neither the damaged records nor the touch may have raised a message.
    EXPECT_TRUE(prompt.shown.empty());
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Letters, SerialBox, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });
