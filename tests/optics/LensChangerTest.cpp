// The lens changer on a pseudo-terminal through the program's serial port:
// the main loop's status query tick by tick and the change command, against
// the simulated changer with its faults.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "DeviceLog.h"
#include "LensChangerReach.h"
#include "LensChangerSimReach.h"
#include "TempHome.h"
#include "optics/LensChanger.h"
#include "platform/serial/SerialPort.h"
#include "platform/simdevices/LensChangerSim.h"

using namespace optics;
using platform::simdevices::LensChangerSimReach;

namespace {

const char* kTable = "[SCALE]\nScaleNum=3\nScaleNo=1\n"
                     "ScaleName1=1x\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n"
                     "ScaleName2=2x\nScaleLength2=16\nScaleLengthX2=16.5\nScaleLengthY2=-16\n"
                     "ScaleName3=3x\nScaleLength3=24\nScaleLengthX3=24\nScaleLengthY3=-24\n"
                     "[NCNTlens]\nNCNT1=1\nNCNT2= 2\nNCNT3=3\nNCNT4=7\n";

// The changer on its line, the program's port and the changer's model with
// magnification 1 in place.
struct Rig {
    const std::string ini = "Tav25D.INI";
    platform::simdevices::LensChangerSim changer{nullptr};
    platform::serial::SerialPort port;
    LensChangerPort wire;
    double now = 1000;
    LensCalibration lens;
    ScaleTable table;
    std::vector<std::string> shown, status;
    std::vector<int> rescaled;
    std::vector<bool> buttons;
    std::unique_ptr<LensChanger> model;

    Rig() {
        port.SetDeviceOverride(changer.Device());
        port.SetPortOpen(true);
        wire.InBufferCount = [this] {
            changer.Service();
            return port.InBufferCount();
        };
        wire.Input = [this] { return port.Input(); };
        wire.Output = [this](const std::string& t) { port.Output(t); };
        // The change command's wait: a little real time for the line, a
        // hundredth of a second on the changer's clock.
        wire.DoEvents = [this] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            now += 0.01;
        };
        wire.Now = [this] { return now; };
        lens.ScaleNo = 1, lens.ScaleLength = 8, lens.ScaleLengthX = 8, lens.ScaleLengthY = -8;
        lens.LensNo = 1;
        LensChangerHost h;
        h.ShowMessage = [this](int16_t n, const std::string& tail) {
            shown.push_back(std::to_string(n) + tail);
        };
        h.Set_StatusBar = [this](const std::string& k, const std::string& t) {
            status.push_back(k + "=" + t);
        };
        h.LoadRescaleTable = [this](int16_t n) { rescaled.push_back(n); };
        h.EnableLensButtons = [this](bool on) { buttons.push_back(on); };
        model = std::make_unique<LensChanger>(lens, table, std::move(h), ini, '.');
    }
    // One tick of the main loop, `period` seconds after the last.
    void Tick(double period = 0.05) {
        model->Poll(wire);
        now += period;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ticks until `done` holds, at most `ticks`.
    bool TickUntil(const std::function<bool()>& done, int ticks = 300) {
        for (int i = 0; i < ticks && !done(); ++i)
            Tick();
        return done();
    }
    // Ticks until the query has its reply (or gave up), at most `ticks`.
    void TickAnswered(int ticks = 200) {
        Tick();
        for (int i = 0; i < ticks && LensChangerReach::Waiting(*model); ++i)
            Tick();
    }
};

struct LensChangerTest : ::testing::Test {
    TempHome home;
    void SetUp() override { std::ofstream(home.file("Tav25D.INI")) << kTable; }
};

} // namespace

// Each reply of the status query: what the program takes from it, what it
// tells, and what it leaves alone.
TEST_F(LensChangerTest, StatusRepliesOverTheLine) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> fault;
        int scaleNo;
        double lengthX;
        int lensNo;
        std::string message; // "" none
    } cases[] = {
        {"accepted", [](Rig& r) { r.changer.Turn(2); }, 2, 16.5, 2, ""},
        {"split in two",
         [](Rig& r) { r.changer.Turn(2), LensChangerSimReach::SplitNext(r.changer, 3); }, 2, 16.5,
         2, ""},
        {"longer than six",
         [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "aRAR3 ready\r"); }, 3, 24, 3, ""},
        {"stale reply dropped",
         [](Rig& r) {
             r.changer.Turn(3);
             LensChangerSimReach::SendNow(r.changer, "aRAR2\r");
             ASSERT_TRUE(r.port.WaitForInput(6, 2000));
         },
         3, 24, 3, ""},
        {"refused", [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "nRAR0\r"); }, 1, 8, 1,
         "1454nRAR0"},
        {"garbage", [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "xyzzy!\r"); }, 1, 8, 1,
         "1453"},
        {"lens digit out of range",
         [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "aRAR7\r"); }, 1, 8, 1, "1453"},
        {"no digit", [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "aRARx\r"); }, 1, 8, 1,
         "1453"},
        {"assignment out of range", [](Rig& r) { r.changer.Turn(4); }, 1, 8, 1, "1453"},
        {"no magnification assigned", [](Rig& r) { r.changer.Turn(5); }, 9, 8, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.fault(r);
        r.TickAnswered();
        EXPECT_FALSE(LensChangerReach::Waiting(*r.model));
        EXPECT_EQ(r.lens.ScaleNo, c.scaleNo);
        EXPECT_DOUBLE_EQ(r.lens.ScaleLengthX, c.lengthX);
        EXPECT_EQ(r.lens.LensNo, c.lensNo);
        EXPECT_EQ(r.shown.empty() ? "" : r.shown.front(), c.message);
        EXPECT_LE(r.shown.size(), 1u);
        if (c.scaleNo == 9) {
            EXPECT_EQ(r.status, std::vector<std::string>{"Mag_V=No Scale"});
            EXPECT_TRUE(r.rescaled.empty());
        }
        EXPECT_EQ(LensChangerSimReach::Received(r.changer), "rRAR\r");
    }
}

// The rescaling table and the status follow a change of lens only: the
// same lens answered again leaves them, and a lens changed back reads its
// lengths from the file as they are stored now.
TEST_F(LensChangerTest, MagnificationIsAppliedWhenTheLensChanges) {
    Rig r;
    r.changer.Turn(2);
    for (int i = 0; i < 3; ++i)
        r.TickAnswered();
    EXPECT_EQ(r.rescaled, std::vector<int>{2});
    EXPECT_EQ(r.status, std::vector<std::string>{"Mag_V=2x"});
    r.changer.Turn(1);
    r.TickAnswered();
    // A calibration stored for magnification 2 since.
    std::string text = kTable;
    text.replace(text.find("ScaleLengthX2=16.5"), 18, "ScaleLengthX2=16.25");
    std::ofstream(home.file(r.ini)) << text;
    r.changer.Turn(2);
    r.TickAnswered();
    EXPECT_EQ(r.rescaled, (std::vector<int>{2, 1, 2}));
    EXPECT_DOUBLE_EQ(r.lens.ScaleLengthX, 16.25);
    EXPECT_DOUBLE_EQ(r.lens.ScaleLengthY, -16);
    EXPECT_EQ(static_cast<int>(CrCommands(LensChangerSimReach::Received(r.changer)).size()), 5);
    EXPECT_TRUE(r.shown.empty());
}

// A silent changer: no tick waits for it, each tick sends no new request
// while one is outstanding, the silence is told once after five seconds
// however long it lasts, and told again only after the changer has
// answered in between. A magnification picked for its calibration stops
// the query.
TEST_F(LensChangerTest, SilenceIsToldOncePerSpell) {
    Rig r;
    r.changer.silent = true;
    for (int i = 0; i < 99; ++i)
        r.Tick(0.05); // 4.95 s
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(static_cast<int>(CrCommands(LensChangerSimReach::Received(r.changer)).size()), 1);
    for (int i = 0; i < 400; ++i)
        r.Tick(0.05); // 20 s more
    EXPECT_EQ(r.shown, std::vector<std::string>{"1451"});
    EXPECT_GE(static_cast<int>(CrCommands(LensChangerSimReach::Received(r.changer)).size()), 4);
    // Back, it answers the next request (the one it left unanswered is
    // given up first).
    r.changer.silent = false;
    r.changer.Turn(2);
    EXPECT_TRUE(r.TickUntil([&] { return r.lens.ScaleNo == 2; }));
    r.changer.silent = true;
    for (int i = 0; i < 120; ++i)
        r.Tick(0.05);
    EXPECT_EQ(r.shown, (std::vector<std::string>{"1451", "1451"}));

    r.changer.silent = false;
    r.changer.Turn(1);
    EXPECT_TRUE(r.TickUntil([&] { return r.lens.ScaleNo == 1; }));
    const int asked = static_cast<int>(CrCommands(LensChangerSimReach::Received(r.changer)).size());
    r.lens.ScaleChosen = -1;
    r.changer.Turn(3);
    for (int i = 0; i < 20; ++i)
        r.Tick();
    EXPECT_EQ(static_cast<int>(CrCommands(LensChangerSimReach::Received(r.changer)).size()), asked);
    EXPECT_EQ(r.lens.ScaleNo, 1);
}

// The change command: the lens buttons are disabled while it waits and
// enabled again whatever the outcome, a silent changer included.
TEST_F(LensChangerTest, ChangeCommandOutcomes) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> fault;
        int16_t to;
        int scaleNo;
        std::string message;
    } cases[] = {
        {"accepted", [](Rig&) {}, 3, 3, ""},
        {"refused", [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "nRDC3\r"); }, 3, 1,
         "1452nRDC3"},
        {"no lens there", [](Rig&) {}, 9, 1, "1452nRDC9"},
        {"garbage", [](Rig& r) { LensChangerSimReach::ReplyNext(r.changer, "??????\r"); }, 3, 1,
         "1453"},
        {"silent", [](Rig& r) { r.changer.silent = true; }, 3, 1, "1451"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.fault(r);
        r.model->Change(r.wire, c.to);
        EXPECT_EQ(LensChangerSimReach::Received(r.changer), "cRDC" + std::to_string(c.to) + "\r");
        EXPECT_EQ(r.lens.ScaleNo, c.scaleNo);
        EXPECT_EQ(r.shown.empty() ? "" : r.shown.front(), c.message);
        EXPECT_EQ(r.buttons, (std::vector<bool>{false, true}));
        if (c.message.empty()) {
            EXPECT_EQ(r.changer.Lens(), c.to);
        }
    }
}
