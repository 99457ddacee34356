#pragma once
// A counter interface on the simulated machine, with a stand-in measuring
// window that counts the dispatcher's runs.
#include "MachineParts.h"
#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "counters/Setup.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/profile/Profile.h"
#include "platform/serial/Pty.h"
#include "platform/sim/SimMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace countertest {

// The measuring window as far as the tick uses it: a command armed with N
// points waits for them; the label write at 0 runs the dispatcher.
struct StandInWindow : counters::MeasuringWindowLink {
    double remaining = 0;
    bool waiting = false;
    int dispatcherRuns = 0;
    std::vector<int32_t> labels;
    std::string text3;
    std::function<void()> onDispatch;

    void Arm(kernel::KernelState& ks, int points) {
        ks.MeasuPtCount = static_cast<int16_t>(points);
        remaining = points;
        waiting = true;
    }
    double RemainingPoints() const override { return remaining; }
    void SetRemainingPoints(int32_t n) override { remaining = n; }
    bool WaitingForPoints() const override { return waiting; }
    void SetPointCountLabel(int32_t n) override {
        labels.push_back(n);
        if (n == 0 && waiting) {
            ++dispatcherRuns;
            waiting = false;
            if (onDispatch) onDispatch();
        }
    }
    void SetText3(const std::string& t) override { text3 = t; }
};

struct StandInDisplay : counters::CounterDisplay {
    std::string x, y, z;
    int shows = 0;
    void ShowAxes(const std::string& a, const std::string& b, const std::string& c) override {
        x = a, y = b, z = c;
        ++shows;
    }
};

struct CounterFixture : ::testing::Test, CounterParts {
    StandInWindow window;
    StandInDisplay display;
    // Serial ports 1..4 are pseudo-terminals: a test never opens a real line.
    std::array<std::unique_ptr<platform::serial::PtyPair>, 4> ptys;

    void MapPorts() {
        for (int i = 0; i < 4; ++i) {
            if (!ptys[i]) ptys[i] = std::make_unique<platform::serial::PtyPair>();
            platform::profile::WritePrivateProfileString("SERIAL", "COM" + std::to_string(i + 1),
                                                         ptys[i]->SlaveName(), "Tav25D.INI");
        }
    }
    // The far end of port n (1..4).
    platform::serial::PtyPair& Far(int n) { return *ptys[static_cast<size_t>(n - 1)]; }

    CounterFixture() {
        MapPorts();
        ctx.timeOfDay = [this] { return 36000.0 + clock.Now(); };
        ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
    }
    void Ini(const char* key, const char* value) {
        platform::profile::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI");
    }
    void SetUp(const std::string& letter) {
        std::string l = letter;
        counters::SetLinearCard(ctx, l);
        cs.LinearCard = l;
    }
    void Tick() { counters::RunPollingTick(ctx, window, &display); }
    std::vector<std::string> Shown() const {
        std::vector<std::string> v;
        for (auto& s : prompt.shown)
            v.push_back(s.text);
        return v;
    }
};

} // namespace countertest
