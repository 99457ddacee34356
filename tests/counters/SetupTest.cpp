// Interface set-up: defaults, length cuts, ports and requests per letter,
// card initialisation and the failures that leave the interface offline.
#include "CounterCardsReach.h"
#include "CounterFixture.h"
#include "NoCommandLink.h"
#include "PtyReads.h"
#include "RecordingPrompt.h"
#include "counters/CounterRuntime.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/serial/SerialPort.h"

#include <fstream>

using namespace countertest;

TEST_F(CounterFixture, SetupDefaultsAndLengthCuts) {
    struct Row {
        const char* what;
        const char* letter;
        std::vector<std::pair<const char*, const char*>> ini;
        std::function<void(const counters::CounterState&)> check;
    };
    const std::vector<Row> rows = {
        {"C cuts ComInStriLeng to two characters",
         "C",
         {{"ComInStriLeng", "100"}},
         [](auto& s) {
             EXPECT_EQ(s.ComInStriLeng, 10);
             EXPECT_EQ(s.CBoxAxis, 1);
             EXPECT_EQ(s.TimeInterval, 10);    // fixed for C
             EXPECT_EQ(s.Timer1Interval, 100); // the key's value until the point-wait window
             EXPECT_EQ(s.Comm1.Settings, "9600,N,8,1");
             EXPECT_EQ(s.Comm1.PortNumber, 2);
             EXPECT_TRUE(s.Comm1.PortOpen);
             EXPECT_TRUE(s.Comm1.Sent.empty()); // CardCtype 2: nothing sent
         }},
        {"K takes three characters",
         "K",
         {{"ComInStriLeng", "2610"}},
         [](auto& s) {
             EXPECT_EQ(s.ComInStriLeng, 261);
             EXPECT_EQ(s.Comm1.Settings, "9600,e,8,1");
         }},
        {"BaudRate cut to nine characters",
         "J",
         {{"BaudRate", "1234567890"}, {"ComInStriLeng", ""}},
         [](auto& s) {
             EXPECT_EQ(s.Comm1.Settings, "12345,N,8,1");
         }}, // J reads BaudRate again with room 5
        {"Word card address default", "B", {}, [](auto& s) { EXPECT_EQ(s.B_Type_ADDRESS, 647); }},
        {"UseZMuxIn out of range",
         "A",
         {{"UseZMuxIn", "5"}},
         [](auto& s) { EXPECT_EQ(s.UseZMuxIn, 0); }},
        {"UseZMuxIn negative",
         "A",
         {{"UseZMuxIn", "-1"}},
         [](auto& s) { EXPECT_EQ(s.UseZMuxIn, 0); }},
        {"G reads UseZMuxIn without range test",
         "G",
         {{"UseZMuxIn", "5"}},
         [](auto& s) { EXPECT_EQ(s.UseZMuxIn, 5); }},
        {"M TestReadTimes 0",
         "M",
         {{"TestReadTimes", "0"}},
         [](auto& s) {
             EXPECT_EQ(s.TestReadTimes, 1);
             EXPECT_TRUE(s.Comm1.Binary);
             ASSERT_EQ(s.Comm1.Sent.size(), 1u);
             EXPECT_EQ(s.Comm1.Sent[0], "O");
         }},
        {"M TestReadTimes negative",
         "M",
         {{"TestReadTimes", "-3"}},
         [](auto& s) { EXPECT_EQ(s.TestReadTimes, 1); }},
        {"F CounterType 0 becomes 2",
         "F",
         {{"CounterType", "0"}, {"PortNo2", "3"}},
         [](auto& s) {
             EXPECT_EQ(s.CounterType, 2);
             EXPECT_EQ(s.FBoxMode, 2);
             ASSERT_EQ(s.Comm1.Sent.size(), 1u);
             EXPECT_EQ(s.Comm1.Sent[0], "QXY\r\n");
             EXPECT_EQ(s.Comm1.Settings, "4800,n,8,2");
             EXPECT_EQ(s.Timer1Interval, 50);
         }},
        {"F CounterType 7 sends nothing",
         "F",
         {{"CounterType", "7"}, {"PortNo2", "3"}},
         [](auto& s) { EXPECT_TRUE(s.Comm1.Sent.empty()); }},
        {"S always on port 1",
         "S",
         {{"PortNo", "5"}},
         [](auto& s) {
             EXPECT_EQ(s.Comm1.PortNumber, 1);
             EXPECT_EQ(s.Comm1.Sent.at(0), std::string("\x02\x32\x00\x00\x03\xC9", 6));
             EXPECT_EQ(s.SRecvIndex, -1);
             EXPECT_EQ(s.Timer1Interval, 50);
         }},
        // Boxes with a second line have it on a port of its own here: a
        // device opens once.
        {"T request and interval",
         "T",
         {{"PortNo2", "3"}},
         [](auto& s) {
             EXPECT_EQ(s.Comm1.Sent.at(0), "R\r\n");
             EXPECT_EQ(s.Timer1Interval, 150);
             EXPECT_TRUE(s.Comm2.PortOpen);
         }},
        {"H request, even parity",
         "H",
         {{"PortNo2", "3"}},
         [](auto& s) {
             EXPECT_EQ(s.Comm1.Settings, "1200,E,7,1");
             EXPECT_EQ(s.Comm1.Sent.at(0), "A\r\n");
         }},
        {"lower-case letter gets the common steps only",
         "b",
         {},
         [](auto& s) { EXPECT_FALSE(s.Comm1.PortOpen); }},
        {"E disables the second timer", "E", {}, [](auto& s) { EXPECT_FALSE(s.Timer2Enabled); }},
        {"TIMER_LIMIT is decimal",
         "A",
         {{"TIMER_LIMIT", "2.5"}},
         [](auto& s) { EXPECT_FLOAT_EQ(s.TIMER_LIMIT, 2.5f); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(home.file("Tav25D.INI"));
        MapPorts();
        for (auto& kv : r.ini)
            Ini(kv.first, kv.second);
        cs = counters::CounterState{};
        std::string letter = r.letter;
        counters::SetLinearCard(ctx, letter);
        EXPECT_EQ(letter, r.letter);
        r.check(cs);
    }
    // Only the line that cannot run at 12345 baud is refused when it opens.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Error 380 : Invalid property value"}));
}

// A line another opener holds is said once, with its port and device, and
// nothing goes out on it; a port the set-up opens twice itself stays open
// without a word.
TEST_F(CounterFixture, HeldLinesAreSaidOnceAndTheSetUpsOwnLineIsLeftOpen) {
    struct Row {
        const char* what;
        const char* letter;
        std::vector<std::pair<const char*, const char*>> ini;
        int heldElsewhere; // port another program holds, 0 none
        int message;       // the box's message, 0 none
        int port;          // the port it names
        bool comm1, comm2; // open after the set-up
    };
    const std::vector<Row> rows = {
        {"T's request line held by another program",
         "T",
         {{"PortNo", "1"}, {"PortNo2", "3"}},
         1,
         1835,
         1,
         false,
         true},
        {"T's defaults: both lines on port 2", "T", {}, 0, 1836, 2, false, true},
        {"G's Z line opened twice by the set-up",
         "G",
         {{"UseZMuxIn", "1"}, {"Port2No", "3"}},
         0,
         0,
         0,
         true,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(home.file("Tav25D.INI"));
        MapPorts();
        for (auto& kv : r.ini)
            Ini(kv.first, kv.second);
        platform::serial::SerialPort holder;
        if (r.heldElsewhere) {
            holder.SetDeviceOverride(Far(r.heldElsewhere).SlaveName());
            holder.SetPortOpen(true);
        }
        prompt.shown.clear();
        cs = counters::CounterState{};
        SetUp(r.letter);
        std::vector<std::string> want;
        if (r.message)
            want.push_back("M" + std::to_string(r.message) + "\r\nCOM" + std::to_string(r.port) +
                           ": " + Far(r.port).SlaveName());
        EXPECT_EQ(Shown(), want);
        EXPECT_EQ(cs.Comm1.PortOpen, r.comm1);
        EXPECT_EQ(cs.Comm2.PortOpen, r.comm2);
        EXPECT_EQ(cs.InterfaceOffline, !r.comm1); // a box without its first line is not polled
        // The held line carries none of the box's requests.
        if (r.message) {
            EXPECT_EQ(ReadAtLeast(Far(r.port), 1, 100), "");
        }
        if (r.heldElsewhere) {
            EXPECT_TRUE(holder.PortOpen());
        }
        // The polling goes on quietly.
        for (int i = 0; i < 3; ++i)
            Tick();
        EXPECT_EQ(Shown(), want);
    }
}

// Values no setting can have read as the key's default: no box at the set-up,
// each key noted for the operator's one message at the end of the start. A
// polling interval of 0 would stop the polling: it reads as the default.
TEST_F(CounterFixture, ValuesNoSettingCanHaveReadAsTheDefaults) {
    const struct {
        std::string value;
        int16_t interval, address;
        float limit;
        size_t replaced;
    } cases[] = {
        // The card address is hexadecimal digits alone within 16 bits, or
        // its default: "-1E300" is no card at address 0.
        {"no number", 100, 647, 5, 3},
        {"1E999", 100, 647, 5, 3}, // &H1E999 is beyond 16 bits as well
        {std::string(400, '9'), 100, 647, 5, 3},
        {"-1E300", 100, 647, 5, 3},
        {"3.5E38", 100, 647, 5, 3},
        {"1E-300", 100, 647, 0, 2},
        {"nan", 100, 647, 5, 3},
        {" 2A7 ", 2, 0x2A7, 5, 1}, // the interval reads its leading number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 12));
        for (const char* key : {"TimeInterval", "TIMER_LIMIT", "B_Type_ADDRESS"})
            Ini(key, c.value.c_str());
        prompt.shown.clear();
        platform::profile::ResetReplacedSettings();
        cs = counters::CounterState{};
        SetUp("B");
        EXPECT_EQ(cs.TimeInterval, c.interval);
        EXPECT_EQ(cs.Timer1Interval, c.interval);
        EXPECT_FLOAT_EQ(cs.TIMER_LIMIT, c.limit);
        EXPECT_EQ(cs.B_Type_ADDRESS, c.address);
        EXPECT_EQ(Shown(), std::vector<std::string>{});
        EXPECT_EQ(platform::profile::TakeReplacedSettings().size(), c.replaced);
    }
}

TEST_F(CounterFixture, LsiCardUsesTheHighestAnsweringCardAndReportsItsStatus) {
    Ini("BCardType", "1");
    Ini("Z_Polarity_Y", " 1 ");
    sim.lsi3113.cardNumber = 5;
    sim.lsi3113.initialStatus = 3;
    SetUp("B");
    EXPECT_EQ(cs.LsiHandle, 5);
    EXPECT_EQ(sim.lsi3113.zPolarity[1], 1);
    EXPECT_TRUE(platform::devices::SimLsi3113Reach::Armed(sim.lsi3113));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M13913)");
}

TEST_F(CounterFixture, MissingLsiLibraryLeavesTheInterfaceOffline) {
    Ini("BCardType", "1");
    sim.lsi3113.missing = true;
    SetUp("B");
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown[0].text, "PCI B Card Error !!!");
    EXPECT_EQ(cs.BCardType, 1);
    EXPECT_TRUE(cs.InterfaceOffline);
}

TEST_F(CounterFixture, CA220NotFoundShowsTwoMessagesAndStops) {
    Ini("BCardType", "2");
    sim.capciisa.present = false;
    machine.SetPosition({40, 60, 20});
    SetUp("B");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"M1554", "M1550"}));
    EXPECT_TRUE(cs.InterfaceOffline);
    EXPECT_EQ(cs.CA220Counts[0], 0); // not read
}

TEST_F(CounterFixture, Card8133FailedInitialClosesTheCard) {
    Ini("BCardType", "3");
    sim.card8133.initialResult = -1;
    SetUp("B");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"M1548"}));
    EXPECT_EQ(sim.card8133.mode, 0);
    EXPECT_TRUE(cs.InterfaceOffline);
    sim.card8133.initialResult = 0;
    SetUp("B");
    EXPECT_EQ(sim.card8133.mode, 197);
    EXPECT_FALSE(cs.InterfaceOffline);
}

TEST_F(CounterFixture, UsbBoxMissingIsReported) {
    Ini("UCardType", "1");
    sim.esusb.present = false;
    SetUp("U");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"M1393"}));
    EXPECT_TRUE(cs.InterfaceOffline);
}

TEST_F(CounterFixture, PortCardZWritesItsSetupPorts) {
    SetUp("Z");
    const std::map<int, int> expected = {{0x200, 3}, {0x201, 3}, {0x202, 3}, {0x203, 0},
                                         {0x204, 0}, {0x205, 0}, {0x208, 0}, {0x207, 7}};
    EXPECT_EQ(sim.bus.written, expected);
}

TEST_F(CounterFixture, BoxVSendsItsSetupFileAndFallsBackToTheLastCopy) {
    const auto folder = platform::files::ProgramFolder();
    std::ofstream(folder / "V.tex", std::ios::binary) << std::string("SET\0UP\r\n", 8);
    SetUp("V");
    EXPECT_EQ(cs.Comm1.Sent.at(0), std::string("SET\0UP\r\n", 8));
    EXPECT_EQ(cs.CounterRequest.size(), 8u);
    EXPECT_EQ(cs.ConfigRecordTexts[0], "41");
    EXPECT_TRUE(prompt.shown.empty());
    std::filesystem::remove(folder / "V.tex");
    cs.Comm1.Sent.clear();
    SetUp("V");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Error 53 : File not found");
    EXPECT_EQ(cs.Comm1.Sent.at(0), std::string("SET\0UP\r\n", 8));
}

TEST(CounterRuntimeLoad, DefaultStartsOnTheSimulatedWordCardZeroed) {
    TempHome home;
    kernel::KernelState ks;
    platform::RecordingPrompt prompt;
    counters::CounterRuntime rt(ks, prompt, "Tav25D.INI", "Tav25D    ");
    rt.Context().msgText = [](int16_t n) { return "M" + std::to_string(n); };
    rt.Load();
    EXPECT_EQ(rt.State().LinearCard, "B");
    EXPECT_EQ(ks.LinearCard, "B");
    EXPECT_EQ(rt.State().BCardType, 0);
    // No table files yet: one box per missing table, and the program goes on.
    ASSERT_EQ(prompt.shown.size(), 4u);
    EXPECT_EQ(prompt.shown[0].text,
              "M1879 M1883\r\n" + (platform::files::ProgramFolder() / "COMP.SET").string());
    // Zeroed at load: the stage reads 0 where it stands, and follows it.
    NoCommandLink link;
    countertest::StandInDisplay display;
    counters::RunPollingTick(rt.Context(), link, &display);
    EXPECT_EQ(display.x, "0.0000");
    auto p = rt.Machine().Position();
    rt.Machine().SetPosition({p.x + 12.5, p.y - 3, p.z});
    counters::RunPollingTick(rt.Context(), link, &display);
    EXPECT_EQ(display.x, "12.5000");
    EXPECT_EQ(display.y, "-3.0000");
}
