// The CNC box driver against the simulated box on a pseudo-terminal, on a
// clock the test steps: the load step's start-up commands, the waits and
// retries of the command driver, the status reader's flags and alarms, the
// keypad and the part-program sub-step queue.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "CncBoxSimReach.h"
#include "CncStatLine.h"
#include "LowSumFrame.h"
#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "motion/cncbox/CncDriver.h"
#include "platform/profile/Profile.h"
#include "platform/sim/SimMachine.h"
#include "platform/simdevices/CncBoxSim.h"

using platform::simdevices::CncBoxSimReach;

namespace {
using namespace motion::cncbox;
using platform::sim::Vec3;

struct Host : CncHost {
    platform::sim::ManualClock& clock;
    platform::simdevices::CncBoxSim& box;
    std::vector<std::string> calls;
    bool running = false;
    bool pollingOn = true;
    int stepsDone = 0;
    Host(platform::sim::ManualClock& c, platform::simdevices::CncBoxSim& b) : clock(c), box(b) {}
    double Monotonic() override { return clock.Now(); }
    void WaitRound(bool) override {
        clock.Advance(0.002);
        Settle();
    }
    // The box's round, and time for the line to carry its bytes.
    void Settle() {
        box.Service();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    std::string LinearCard() override { return "W"; }
    std::string PortDevice() override { return box.Device(); }
    void SetPollingTimer(bool on) override { pollingOn = on; }
    std::string Msg(int16_t n) override { return "msg" + std::to_string(n); }
    bool ReplayRunning() override { return running; }
    void EndRepeatRun() override {
        calls.push_back("end run");
        running = false;
    }
    void StepDone() override { ++stepsDone; }
    void ArmCommand(int16_t code) override { calls.push_back("arm " + std::to_string(code)); }
    void DeleteLast() override { calls.push_back("delete"); }
    void Calculate() override { calls.push_back("calculate"); }
    void PressEnter() override { calls.push_back("enter"); }
    void TeachG01() override { calls.push_back("G01"); }
    void TeachG03() override { calls.push_back("G03"); }
    void ClearWCNCG03() override { calls.push_back("clear G03"); }
};

struct CncDriver : ::testing::Test {
    TempHome home;
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::simdevices::CncBoxSim box{machine};
    Host host{clock, box};
    platform::RecordingPrompt ui;
    frmCNC cnc{host, ui, "Tav25D.INI"};

    void Set(const char* section, const char* key, const char* value) {
        platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
    }
    // The codes of the commands the box has received, status requests left out.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const std::string& l : CncBoxSimReach::Lines(box))
            if (l.compare(1, 4, "STAT") != 0) out.push_back(l.substr(1, 4));
        return out;
    }
    // A frame from the box, read by the status reader.
    void Receive(const std::string& bytes) {
        CncBoxSimReach::SendRaw(box, bytes);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        cnc.R_STAT();
    }
    // One polling tick: the status read and the periodic step.
    void Tick(double seconds = 0.05) {
        clock.Advance(seconds);
        host.Settle();
        cnc.R_STAT();
        cnc.ReadAxis();
    }
    int Shown(const std::string& text) const {
        int n = 0;
        for (const auto& s : ui.shown)
            n += s.text == text;
        return n;
    }
};

TEST_F(CncDriver, LoadSendsTheStartUpCommandsOnceEachInOrder) {
    cnc.Form_Load();
    EXPECT_EQ(cnc.Comm1.Settings(), "19200,n,8,1");
    const std::vector<std::string> want{"VCMD", "SPDP", "SPDP", "SPDP",
                                        "REVD", "SFLS", "VACC", "HSFT"};
    EXPECT_EQ(Commands(), want);
    const auto& lines = CncBoxSimReach::Lines(box);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].substr(7, 2), "05"); // high, low, third profile
    EXPECT_EQ(lines[2].substr(7, 2), "04");
    EXPECT_EQ(lines[3].substr(7, 2), "06");
    EXPECT_EQ(lines[4].substr(0, 23), "@REVD000BB80BB80BB80000"); // 3 mm
    EXPECT_EQ(lines[6].substr(0, 15), "@VACC0000640096");         // source 2: joystick speed
    EXPECT_TRUE(ui.shown.empty());

    // The line settings by the source setting.
    const std::pair<const char*, const char*> sources[] = {
        {"0", "115200,n,8,1"}, {"1", "57600,n,8,1"}, {"3", "9600,n,8,1"}, {"7", "19200,n,8,1"}};
    for (const auto& [source, settings] : sources) {
        Set("SYSTEM", "CNCSource", source);
        frmCNC other{host, ui, "Tav25D.INI"};
        other.Form_Load();
        EXPECT_EQ(other.Comm1.Settings(), settings) << source;
    }
}

TEST_F(CncDriver, APortAlreadyOpenShowsTheErrorAndChangesNothing) {
    cnc.Form_Load();
    const size_t sent = CncBoxSimReach::Lines(box).size();
    Set("CNC", "ReturnDist", "7");
    cnc.Form_Load();
    host.Settle();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error 8005 = Port already open");
    EXPECT_EQ(CncBoxSimReach::Lines(box).size(), sent);
    EXPECT_FLOAT_EQ(cnc.ReturnDist, 3);
    EXPECT_TRUE(cnc.Comm1.PortOpen());
}

TEST_F(CncDriver, ASilentBoxGetsFourSendsWithinTheBoundsThenAMessage) {
    cnc.Form_Load();
    box.silent = true;
    const double t0 = clock.Now();
    EXPECT_FALSE(cnc.DoCMD(2, 1));
    const double took = clock.Now() - t0;
    EXPECT_EQ(CncBoxSimReach::Count(box, "VCMD"), 1 + 4);
    // Four idle waits of 2.0 s from each send, each after its 0.3 s answer wait.
    EXPECT_GE(took, 4 * 2.0);
    EXPECT_LT(took, 4 * 2.4);
    EXPECT_EQ(Shown("msg1832 VCMD"), 1);
    EXPECT_TRUE(host.pollingOn);
    // A single send: the stop goes once, unanswered, with no message.
    EXPECT_FALSE(cnc.DoCMD(11, 0));
    EXPECT_EQ(CncBoxSimReach::Count(box, "STOP"), 1);
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(CncDriver, ALateAnswerCountsOnceWithoutAResend) {
    cnc.Form_Load();
    box.answerDelay = 0.15; // after the status poll has taken over the exchange
    const int statsBefore = CncBoxSimReach::Count(box, "STAT");
    EXPECT_TRUE(cnc.DoCMD(2, 1));
    EXPECT_EQ(CncBoxSimReach::Count(box, "VCMD"), 1 + 1);
    EXPECT_GT(CncBoxSimReach::Count(box, "STAT"), statsBefore);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CncDriver, StatusFramesSetTheBufferLatchAndReturnFlags) {
    cnc.Form_Load();
    struct Case {
        const char* name;
        int status;
        bool latched, returned;
        bool buffer0, busy, idle;
    } cases[] = {
        {"idle", 0x00, false, false, true, false, true},
        {"status 01", 0x01, false, false, false, false, false},
        {"status 02", 0x02, false, false, false, false, false},
        {"busy", 0x03, false, false, false, true, false},
        {"latched", 0x00, true, false, true, false, true},
        {"latched and returned", 0x00, true, true, true, false, true},
    };
    int32_t n = 1000;
    for (const Case& c : cases) {
        cnc.LATFflag = cnc.Return_flag = false;
        const std::array<int32_t, 3> before = cnc.Enc;
        StatFrame f;
        f.counts = {++n, -n, n * 2};
        f.status = c.status, f.latched = c.latched, f.returned = c.returned;
        Receive(StatLine(f));
        EXPECT_EQ(cnc.Buffer_0, c.buffer0) << c.name;
        EXPECT_EQ(cnc.Buffer_Busy, c.busy) << c.name;
        EXPECT_EQ(cnc.QAP_STAT, c.idle) << c.name;
        EXPECT_EQ(cnc.LATFflag, c.latched) << c.name;
        EXPECT_EQ(cnc.Return_flag, c.returned) << c.name;
        EXPECT_EQ(c.latched ? cnc.LATF : cnc.Enc, f.counts) << c.name;
        if (c.latched) {
            EXPECT_EQ(cnc.Enc, before) << c.name;
        }
        if (c.returned) {
            EXPECT_EQ(cnc.Return, f.counts) << c.name;
        }

        // A queued probing step ("12453") runs its next sub-step on the
        // periodic step unless the box reports this status as busy.
        box.alarmBits = c.status;
        ASSERT_TRUE(cnc.C_REPG03(0, 0, 0, 10, 0, 0, 2)) << c.name;
        const int highSpeeds = CncBoxSimReach::Count(box, "SPDH");
        Tick();
        EXPECT_EQ(CncBoxSimReach::Count(box, "SPDH"), highSpeeds + (c.busy ? 0 : 1)) << c.name;
        EXPECT_TRUE(cnc.RepCMDNow) << c.name;
        EXPECT_EQ(CncBoxSimReach::Count(box, "ABSS"), 0) << c.name;
        box.alarmBits = 0;
        cnc.RepCMDNow = false, cnc.TouchPts = 0;
    }
}

TEST_F(CncDriver, ABadLineIsDroppedAloneAndALowChecksumIsRead) {
    cnc.Form_Load();
    StatFrame bad, good;
    bad.counts = {1, 2, 3};
    good.counts = {4, 5, 6};
    std::string badLine = StatLine(bad);
    badLine[39] = badLine[39] == '0' ? '1' : '0';
    Receive(badLine + "@STAT00zz" + std::string(40, 'x') + "\r\n" + StatLine(good));
    EXPECT_EQ(cnc.Enc, good.counts);
    EXPECT_FALSE(cnc.CommunionNow);

    // A checksum below 10h comes as two digits and is read as its value.
    const std::string low = LowSumStatFrame(0x0A);
    ASSERT_EQ(low.substr(39, 2), "0A");
    Receive(low);
    EXPECT_EQ(cnc.Enc[0], static_cast<int32_t>(std::stoul(low.substr(5, 8), nullptr, 16)));
}

TEST_F(CncDriver, AlarmBitsEndTheRunAndShowTheirMessages) {
    cnc.Form_Load();
    StatFrame f;
    host.running = true;
    cnc.RepCMDNow = true;
    f.status = 0x80;
    Receive(StatLine(f));
    Receive(StatLine(f)); // no change: no second message
    EXPECT_EQ(Shown("msg940"), 1);
    EXPECT_FALSE(cnc.RepCMDNow);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end run"});

    f.status = 0x40; // shown on every such frame, the polling back on after it
    Receive(StatLine(f));
    Receive(StatLine(f));
    EXPECT_EQ(Shown("msg757"), 2);
    EXPECT_TRUE(host.pollingOn);

    f.status = 0x20; // shown once until the keypad acknowledges; polling stays off
    Receive(StatLine(f));
    clock.Advance(0.2);
    Receive(StatLine(f));
    EXPECT_EQ(Shown("msg756"), 1);
    EXPECT_FALSE(host.pollingOn);
    cnc.DoRDKB("0401"); // acknowledged: no keystroke
    EXPECT_TRUE(cnc.CncStatMessage.empty());
    EXPECT_EQ(host.calls.back(), "end run");
    cnc.DoRDKB("0401");
    EXPECT_EQ(host.calls.back(), "enter");
}

TEST_F(CncDriver, KeysArmCommandsAndActOnTheWindows) {
    cnc.CNCSource = 1;
    struct Case {
        const char* key;
        const char* call; // "" for nothing
    } cases[] = {
        {"0004", "arm 112"}, {"0104", "arm 121"},   {"0204", "arm 131"}, {"0304", "arm 141"},
        {"0404", "arm 171"}, {"0002", "arm 181"},   {"0102", "arm 161"}, {"0202", "arm 521"},
        {"0302", "arm 531"}, {"0402", "arm 541"},   {"0001", "arm 415"}, {"0101", "delete"},
        {"0201", ""},        {"0301", "calculate"}, {"0401", "enter"},   {"0308", "G01"},
        {"0700", "G03"},     {"0701", "clear G03"}, {"0999", ""},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        cnc.LATFflag = true;
        cnc.DoRDKB(c.key);
        EXPECT_EQ(host.calls.empty() ? "" : host.calls.front(), std::string(c.call)) << c.key;
        if (std::string(c.call).rfind("arm", 0) == 0) {
            EXPECT_FALSE(cnc.LATFflag) << c.key;
        }
    }
    // The arc key toggles the speed level, teaching a point on the way down.
    host.calls.clear();
    cnc.QAP_Speed = 1;
    cnc.DoRDKB("0408");
    EXPECT_EQ(cnc.QAP_Speed, 0);
    cnc.DoRDKB("0408");
    EXPECT_EQ(cnc.QAP_Speed, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"G03"});
    cnc.CNCSource = 2;
    cnc.DoRDKB("0408");
    EXPECT_EQ(cnc.QAP_Speed, 1);
    // During a run no key acts.
    host.calls.clear();
    host.running = true;
    cnc.DoRDKB("0304");
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CncDriver, AHeldKeyActsAtMostEveryTenthOfASecond) {
    cnc.Form_Load();
    StatFrame f;
    f.key = "0304";
    Receive(StatLine(f));
    clock.Advance(0.05);
    Receive(StatLine(f));
    f.key = "0600"; // no key
    Receive(StatLine(f));
    EXPECT_EQ(host.calls.size(), 1u);
    clock.Advance(0.06);
    f.key = "0304";
    Receive(StatLine(f));
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(CncDriver, ProbingStepsGoBeyondTheTargetOrAreRefused) {
    ASSERT_TRUE(cnc.C_REPG03(0, 0, 0, 10, 0, 0, 2));
    EXPECT_FLOAT_EQ(cnc.G03_X, 12);
    EXPECT_FLOAT_EQ(cnc.G03_Y, 0);
    EXPECT_FLOAT_EQ(cnc.G03_Z, 0);
    EXPECT_EQ(cnc.TouchPts, 1);
    EXPECT_TRUE(cnc.RepCMDNow);
    cnc.RepCMDNow = false;
    // Approach and target in one point: no direction, nothing queued.
    EXPECT_FALSE(cnc.C_REPG03(5, 5, 5, 5, 5, 5, 2));
    EXPECT_EQ(cnc.TouchPts, 1);
    EXPECT_FALSE(cnc.RepCMDNow);
}

TEST_F(CncDriver, TheProbingQueueWaitsWhileTheBoxIsBusy) {
    cnc.Form_Load();
    machine.SetPosition({150, 100, 40});
    const size_t before = Commands().size();
    // Stage values are the box's counts in mm: the machine's axes count
    // downwards, so the position (160, 100, 40) is (-160, -100, -40).
    ASSERT_TRUE(cnc.C_REPG03(-160, -100, -40, -170, -100, -40, 2));
    bool sawBusyWait = false;
    for (int i = 0; i < 400 && cnc.RepCMDNow; ++i) {
        const size_t sent = Commands().size();
        const bool moving = machine.Moving();
        Tick();
        // While the box reported itself busy no sub-step went out.
        if (moving && cnc.Buffer_Busy && Commands().size() == sent) sawBusyWait = true;
    }
    EXPECT_FALSE(cnc.RepCMDNow);
    EXPECT_TRUE(sawBusyWait);
    const std::vector<std::string> all = Commands();
    const std::vector<std::string> queued(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(queued, (std::vector<std::string>{"SPDH", "ABSS", "SPDL", "ABSS"}));
    EXPECT_EQ(host.stepsDone, 1);
    // The over-travel point, 2 mm beyond the target.
    const Vec3 p = machine.Position();
    EXPECT_NEAR(p.x, 172, 1e-3);
    EXPECT_NEAR(p.y, 100, 1e-3);
    EXPECT_NEAR(p.z, 40, 1e-3);
}

} // namespace

TEST_F(CncDriver, AKeypadJogWhileMovingStartsFromWhereTheStageIs) {
    machine.SetPosition({150, 100, 40});
    box.Jog(0, 10); // at the box's high speed, 12 mm/s
    clock.Advance(0.25);
    const Vec3 from = machine.Position();
    ASSERT_TRUE(machine.Moving());
    ASSERT_NEAR(from.x, 153, 1e-6);
    // The second jog leaves the first where the stage stands.
    box.Jog(1, 5);
    clock.Advance(5);
    ASSERT_FALSE(machine.Moving());
    const Vec3 p = machine.Position();
    EXPECT_NEAR(p.x, from.x, 1e-6);
    EXPECT_NEAR(p.y, 105, 1e-6);
    EXPECT_NEAR(p.z, 40, 1e-6);
}

TEST_F(CncDriver, AfterATouchTheBoxBacksOffStraightAwayFromTheFace) {
    // However the touch came about, the box's return takes the probe its
    // return distance (3 mm) straight off the face it met: level out of a
    // bore wall, upright off the plate's top.
    struct Case {
        const char* what;
        Vec3 start;
        double jogZ;    // a jog of the keypad under way, mm (0: none)
        Vec3 touch;     // the hand's touch direction
        Vec3 backedOff; // where the box stops
    };
    const Case cases[] = {
        // Touched while the jog still runs down, a while after the box last
        // saw the stage.
        {"bore wall during a jog", {100, 80, -4}, -10, {1, 0, 0}, {106, 80, -6.4}},
        {"plate top at a slant", {150, 100, 5}, 0, {0.6, 0, -0.8}, {153, 100, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 now = machine.Position();
        machine.SetPosition({now.x, now.y, 30}); // over the part, then down
        machine.SetPosition({c.start.x, c.start.y, 30});
        machine.SetPosition(c.start);
        box.Service();
        const uint32_t before = machine.TouchCount();
        if (c.jogZ != 0) {
            box.Jog(2, c.jogZ);
            clock.Advance(0.1);
            box.Service();
            clock.Advance(0.1);
            ASSERT_TRUE(machine.Moving());
        }
        ASSERT_TRUE(machine.Touch(c.touch));
        box.Service();
        EXPECT_EQ(machine.TouchCount(), before + 1);
        const Vec3 p = machine.Position();
        EXPECT_NEAR(p.x, c.backedOff.x, 2e-3);
        EXPECT_NEAR(p.y, c.backedOff.y, 2e-3);
        EXPECT_NEAR(p.z, c.backedOff.z, 2e-3);
        EXPECT_FALSE(machine.ProbeDeflected());
    }
}
