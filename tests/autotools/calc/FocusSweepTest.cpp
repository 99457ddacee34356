// The auto-focus sweep on the simulated camera, with a controller that jogs
// Z at the speed of its last "JG" and a clock that advances at each frame
// save: the coarse and the fine phase find the camera's true sharp plane,
// the controller gets the sweep's command texts in order, and a stage that
// stops moving, a failed save or a stop end the sweep with Z back where it
// started, the timers on and no frame left.
#include "autotools/FocusSweep.h"
#include "ManualClock.h"
#include "SimCameraReach.h"
#include "focus/FrameRating.h"
#include "platform/devices/PictureFiles.h"
#include "platform/files/Files.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace platform::sim;

namespace {

constexpr double kCountsPerMm = 1000;
constexpr double kFrameTime = 0.02; // s a frame save takes

struct SimSweep : autotools::FocusSweepHost {
    ManualClock clock;
    SimMachine machine{clock};
    SimCamera cam{machine};
    std::vector<std::string> log; // commands and moves in order
    double jogSpeed = 0;          // counts/s of the last "JG"
    bool jogging = false, answering = true;
    double jogFrom = 0, jogAt = 0;
    int saveFailsAt = 0, saves = 0, abortAt = 0;
    bool timers = true, hourglass = false, aborted = false;
    int16_t busy = 0, failed = 0;
    std::vector<int32_t> checked;

    double Z() {
        if (jogging) return jogFrom + jogSpeed / kCountsPerMm * (clock.Now() - jogAt);
        return machine.Position().z;
    }
    void Stand() {
        const Vec3 p = machine.Position();
        machine.SetPosition({p.x, p.y, Z()});
        jogging = false;
    }
    void SendGalilCmd(const std::string& c) override {
        log.push_back(c);
        if (!answering) return;
        if (c.rfind("ST", 0) == 0) Stand();
        if (c.rfind("JG,,", 0) == 0) {
            Stand();
            jogSpeed = std::atof(c.c_str() + 4);
            jogging = true, jogFrom = machine.Position().z, jogAt = clock.Now();
        }
    }
    void MoveZ(float target, float settle) override {
        char t[64];
        std::snprintf(t, sizeof t, "MoveZ %.3f %.1f", target, settle);
        log.push_back(t);
        timers = true;
        if (!answering) return;
        Stand();
        const Vec3 p = machine.Position();
        machine.SetPosition({p.x, p.y, target});
        clock.Advance(0.2);
    }
    void MoveZCorrected(float target) override { MoveZ(target, -1); }
    float ZNow() override { return static_cast<float>(Z()); }
    int32_t SaveFrame(const std::string& path, int16_t l, int16_t t, int16_t w,
                      int16_t h) override {
        if (++saves == saveFailsAt) return -33;
        if (saves == abortAt) aborted = true;
        // The picture of this instant; the save takes its time after it.
        std::vector<uint8_t> frame;
        const Vec3 p = machine.Position();
        SimCameraReach::Render(cam, {p.x, p.y, Z()}, static_cast<uint64_t>(saves), frame);
        clock.Advance(kFrameTime);
        platform::devices::GrayPicture pic{w, h, {}};
        for (int y = t; y < t + h; ++y)
            for (int x = l; x < l + w; ++x)
                pic.gray.push_back(frame[static_cast<size_t>(y) * SimCamera::kWidth + x]);
        return platform::files::ReplaceFile(path,
                                            EncodePicture(platform::devices::PictureKind::Bmp, pic))
                   ? 0
                   : -1;
    }
    void CheckIV4Result(int32_t code) override { checked.push_back(code); }
    float Cal_Sharpness(const std::vector<float>& zs, int32_t n, int32_t method, double parameter,
                        const std::string& folder, double minRise) override {
        log.push_back("rate " + std::to_string(method));
        return focus::Cal_Sharpness(zs.data(), n, method, parameter, folder, minRise);
    }
    double Monotonic() override { return clock.Now(); }
    bool MotionAborted() override { return aborted; }
    void ClearMotionAbort() override { aborted = false; }
    void SetTimers(bool on) override { timers = on; }
    void SetMotionBusy(int16_t b) override { busy = b; }
    void SetManualMoveState(int16_t) override {}
    void Hourglass(bool on) override { hourglass = on; }
    void Failed(int16_t m) override { failed = m; }
    std::string CncSetting(const std::string& key, const std::string& fallback) override {
        return key == "MoveACZ" ? "256000.5" : fallback;
    }
};

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string p = (std::filesystem::temp_directory_path() / "sweep-XXXXXX").string();
        path = ::mkdtemp(p.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string Text() const { return path.string() + "/"; }
    bool Empty() const { return std::filesystem::is_empty(path); }
};

autotools::FocusSweepSettings Settings(const TempFolder& f) {
    autotools::FocusSweepSettings s;
    s.FocusSpeed = 8000, s.FocusSpeedFinesearch = 400, s.DMC_SPEED = 30000;
    s.AutoFocusDistFinesearch = 0.2f;
    s.folder = f.Text();
    s.phaseTimeout = 1.5;
    return s;
}

} // namespace

// Bore 1's wall and the slot, started above and below the sharp plane. The
// fine frames lie 0.4 mm/s x 20 ms = 8 um apart; the peak of a blur that
// grows alike on both sides of focus is found within 0.01 mm.
TEST(FocusSweep, EndsOnTheTrueSharpPlane) {
    struct Case {
        double x, y, off;
        int32_t method;
    } cases[] = {{110, 80, 0.7, 3}, {88, 14, -0.9, 1}};
    for (const Case& c : cases) {
        SimSweep h;
        TempFolder f;
        h.machine.SetPosition({c.x, c.y, h.cam.focusZ + c.off});
        const float z = h.ZNow();
        const autotools::FocusSweepResult r =
            autotools::AutoFocusSweep(h, z + 1, z - 1, 270, 190, 100, 100, c.method, Settings(f));
        ASSERT_TRUE(r.done) << c.x << " " << c.off << " " << r.message;
        EXPECT_NEAR(r.z, h.cam.focusZ, 0.01) << c.x << " " << c.off;
        EXPECT_NEAR(h.machine.Position().z, r.z, 1e-3);
        EXPECT_TRUE(f.Empty());
        EXPECT_TRUE(h.timers);
        EXPECT_EQ(h.busy, 0);
        EXPECT_FALSE(h.hourglass);
        // Coarse: 4 mm at 8000 x sqrt(2) = 11314 counts/s, 0.23 mm a frame.
        EXPECT_NEAR(r.coarseFrames, 4 / (11.314 * kFrameTime), 3);
    }
}

TEST(FocusSweep, CommandTextsInOrder) {
    SimSweep h;
    TempFolder f;
    h.machine.SetPosition({110, 80, h.cam.focusZ + 0.3});
    const float z = h.ZNow();
    const autotools::FocusSweepResult r =
        autotools::AutoFocusSweep(h, z + 1, z - 1, 270, 190, 100, 100, 3, Settings(f));
    ASSERT_TRUE(r.done);
    char coarseStart[64], end[64];
    std::snprintf(coarseStart, sizeof coarseStart, "MoveZ %.3f 0.0", z - 2);
    std::snprintf(end, sizeof end, "MoveZ %.3f 0.2", r.z);
    // The fine start is the coarse result less the fine distance: between
    // the two ratings.
    ASSERT_GE(h.log.size(), 14u);
    const std::vector<std::string> want = {"ST;WT200",      "XQ#BBB", "SP,,30000", coarseStart,
                                           "JG,,11314;BGZ", "ST",     "rate 5"};
    EXPECT_EQ(std::vector<std::string>(h.log.begin(), h.log.begin() + 7), want);
    EXPECT_EQ(h.log[7].rfind("MoveZ ", 0), 0u);
    const std::vector<std::string> tail = {"JG,,400;BGZ", "ST",        "rate 5",       "SP,,30000",
                                           end,           "SP,,30000", "AC,,256000.5", "DC,,1"};
    EXPECT_EQ(std::vector<std::string>(h.log.begin() + 8, h.log.end()), tail);
    // The fine saves went to the card's check, the coarse ones not.
    EXPECT_EQ(static_cast<int>(h.checked.size()), r.fineFrames);
}

// The failure paths: the controller stops answering (Z stands, the phase
// times out), a fine save fails, the operator stops. Each: the jog stopped,
// the speed restored, Z back at its start, the timers on, no frame left.
TEST(FocusSweep, FailuresEndWithZBackAndTimersOn) {
    struct Case {
        const char* name;
        int16_t motor;
        std::function<void(SimSweep&)> setUp;
        int16_t message;
    } cases[] = {
        {"silent", 1, [](SimSweep& h) { h.answering = false; }, autotools::kFocusNoTravel},
        {"save", 2, [](SimSweep& h) { h.saveFailsAt = 40; }, autotools::kFocusSaveFailed},
        {"stopped", 3, [](SimSweep& h) { h.abortAt = 5; }, autotools::kFocusStopped},
        // A plain plate in the window: nothing rises.
        {"flat", 1,
         [](SimSweep& h) {
             h.machine.SetPosition({150, 100, h.cam.focusZ});
         },
         autotools::kFocusNoPeak},
    };
    for (const Case& c : cases) {
        SimSweep h;
        TempFolder f;
        h.machine.SetPosition({110, 80, h.cam.focusZ + 0.5});
        c.setUp(h);
        const float z = h.ZNow();
        autotools::FocusSweepSettings s = Settings(f);
        s.MotorType = c.motor;
        const autotools::FocusSweepResult r =
            autotools::AutoFocusSweep(h, z + 1, z - 1, 270, 190, 100, 100, 1, s);
        EXPECT_FALSE(r.done) << c.name;
        EXPECT_EQ(r.z, 0) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(h.failed, c.message) << c.name;
        h.answering = true;
        if (c.motor != 3) {
            EXPECT_NEAR(h.ZNow(), z, 1e-4) << c.name;
        }
        EXPECT_TRUE(h.timers) << c.name;
        EXPECT_EQ(h.busy, 0) << c.name;
        EXPECT_TRUE(f.Empty()) << c.name;
        const auto st = std::find(h.log.rbegin(), h.log.rend(), "ST");
        ASSERT_NE(st, h.log.rend()) << c.name;
        EXPECT_EQ(*(st - 1), "SP,,30000") << c.name;
    }
    // The fine phase's failed save went to the card's check too.
    SimSweep h;
    TempFolder f;
    h.machine.SetPosition({110, 80, h.cam.focusZ});
    h.saveFailsAt = 40;
    const float z = h.ZNow();
    autotools::AutoFocusSweep(h, z + 1, z - 1, 270, 190, 100, 100, 1, Settings(f));
    ASSERT_FALSE(h.checked.empty());
    EXPECT_EQ(h.checked.back(), -33);
}

TEST(FocusSweep, PhaseMethods) {
    struct Case {
        int32_t type, coarse, fine;
    } cases[] = {{1, 1, 2}, {2, 1, 3}, {3, 5, 5}, {4, 7, 7}, {0, 1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(autotools::CoarseMethod(c.type).method, c.coarse) << c.type;
        EXPECT_EQ(autotools::FineMethod(c.type).method, c.fine) << c.type;
    }
    EXPECT_EQ(autotools::CoarseMethod(1).parameter, 0.2);
    EXPECT_EQ(autotools::CoarseMethod(3).parameter, 0.0);
}
