#pragma once
// The motion channel on the simulated controller of a simulated machine: a
// stepper or servo program downloaded, the stage read through the position
// reader, and a host whose clock moves on by a millisecond at every look.
#include "MachineParts.h"
#include "ManualClock.h"
#include "SimMotionLibReach.h"
#include "counters/PositionReader.h"
#include "motion/controller/Channel.h"
#include "motion/controller/Moves.h"
#include "platform/devices/SimMotionLib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace motiontest {

using platform::devices::SimMotionLibReach;

struct TestHost : motion::MotionHost {
    platform::sim::ManualClock& clock;
    platform::devices::MotionLib* lib = nullptr;
    motion::MotionState* ms = nullptr;
    motion::MotionContext* mc = nullptr;
    std::vector<int16_t> warnings, informs;
    std::vector<std::string> texts;
    int stops = 0, endRuns = 0, records = 0, speedHigh = 0;
    bool timersOn = true, timer2On = true;
    bool replaying = false;
    bool comm2 = false;
    motion::JoyInfo joy{32768, 32768, 32768, 0};
    bool joystick = true;
    std::function<void()> tick;                 // the main loop's tick
    std::function<void()> events;               // window events of a wait
    std::vector<std::string> boxFrames, echoed; // frames to the motion box, and their echo
    std::vector<double> boxTimes;               // the clock at each frame

    explicit TestHost(platform::sim::ManualClock& c) : clock(c) {}
    platform::devices::MotionLib* Lib() override { return lib; }
    double Monotonic() override {
        clock.Advance(0.001);
        return clock.Now();
    }
    void ProcessEvents() override {
        if (events) events();
    }
    void MainLoopTick() override {
        if (tick) tick();
    }
    void SetTimers(bool on) override { timersOn = timer2On = on; }
    void SetTimer2(bool on) override { timer2On = on; }
    bool ReplayRunning() override { return replaying; }
    void RecordPositionLine() override { ++records; }
    void SetSpeedHigh() override { ++speedHigh; }
    bool ReadJoystick(motion::JoyInfo& j) override {
        j = joystick ? joy : motion::JoyInfo{};
        return joystick;
    }
    bool WriteBox(const std::string& frame) override {
        boxFrames.push_back(frame);
        boxTimes.push_back(clock.Now());
        return true;
    }
    void EchoBoxFrame(const std::string& frame) override { echoed.push_back(frame); }
    bool Comm2Waiting() override { return comm2; }
    void ClearComm2() override { comm2 = false; }
    // The main window's stop: no part program runs here.
    void StopHandler() override {
        ++stops;
        ms->ManualMoveState = 0;
        motion::SendGalilCmd(*mc, "ST");
        motion::SendGalilCmd(*mc, "XQ#BBB");
        ms->MotionAbort = -1;
    }
    void Warn(int16_t m) override { warnings.push_back(m); }
    void Inform(int16_t m) override { informs.push_back(m); }
    void InformText(const std::string& t) override { texts.push_back(t); }
    void SetRepeatAutoStep(int16_t v) override { ms->RepeatAutoStep = v; }
    void EndRepeatRun() override { ++endRuns; }
};

// The reader asks the controller through the channel.
struct ChannelNeighbours : counters::ReaderNeighbours {
    motion::MotionContext* mc = nullptr;
    bool GalilCommand(const std::string& command, std::string& reply) override {
        motion::SendGalilCmd(*mc, command);
        reply = mc->ms.GalilReply;
        return mc->ms.GalilRC == 0;
    }
    std::array<float, 3> GalilZero() const override {
        return {mc->ms.GalilZeroX, mc->ms.GalilZeroY, mc->ms.GalilZeroZ};
    }
    int16_t ManualMoveState() const override { return mc->ms.ManualMoveState; }
    int16_t MGLTSTAT() const override { return mc->ms.MGLTSTAT; }
};

struct MotionFixture : ::testing::Test, CounterParts {
    platform::devices::SimMotionLib lib{machine};
    motion::MotionState ms;
    TestHost host{clock};
    motion::MotionContext mc{ms, ctx, host};
    ChannelNeighbours nb;

    MotionFixture() {
        host.lib = &lib;
        host.ms = &ms;
        host.mc = &mc;
        nb.mc = &mc;
        ctx.neighbours = &nb;
        cs.LinearCard = "O";
        cs.GalilDMC = 1;
        cs.Xoffset = cs.Yoffset = cs.Zoffset = 1;
        cs.CompType = '1';
        ms.GearRatioX = ms.GearRatioY = ms.GearRatioZ = 1;
        ms.DMC_SPEED = 100000;
        host.tick = [this] { motion::ControllerTouchStep(mc); };
    }
    // Opens the controller with the shipped program of `motorType`.
    void Open(int motorType = 1) {
        ms.MotorType = static_cast<int16_t>(motorType);
        ASSERT_EQ(lib.DMCOpen(1, 0, ms.GalilHandle), 0);
        const std::string file = motorType == 1 ? "/TAVP.DMC" : "/TAVV.DMC";
        ASSERT_EQ(lib.DMCDownloadFile(ms.GalilHandle, TAV_DATA_DIR + file, ""), 0);
        for (const char* c : {"LFLAG=1", "XQ#BBB", "AC2560000,2560000,2560000"})
            motion::SendGalilCmd(mc, c);
        SimMotionLibReach::ClearReceived(lib);
    }
    // A hand puts the stage at `p`, over the part at a safe height.
    void Place(const platform::sim::Vec3& p) {
        const platform::sim::Vec3 now = machine.Position();
        machine.SetPosition({now.x, now.y, 30});
        machine.SetPosition({p.x, p.y, 30});
        machine.SetPosition(p);
    }
    std::string FirstStarting(const std::string& head) const {
        for (const auto& s : SimMotionLibReach::Received(lib))
            if (s.rfind(head, 0) == 0) return s;
        return {};
    }
    // Commands received since the last clear, one per ";"-part.
    std::vector<std::string> Sent() const { return SimMotionLibReach::Received(lib); }
    bool WasSent(const std::string& c) const {
        for (const auto& s : SimMotionLibReach::Received(lib))
            if (s == c) return true;
        return false;
    }
    size_t IndexOf(const std::string& c) const {
        for (size_t i = 0; i < SimMotionLibReach::Received(lib).size(); ++i)
            if (SimMotionLibReach::Received(lib)[i] == c) return i;
        return std::string::npos;
    }
};

} // namespace motiontest
