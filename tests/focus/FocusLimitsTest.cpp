// Focus between two Z limits on the simulated stage and camera: Z runs
// between the limits at a box's pace while the focus window of a textured
// face is rated; the search must end on the camera's true sharp plane from
// either side, and end cleanly on a stop, a flat picture or its time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ManualClock.h"
#include "focus/FocusLimits.h"
#include "platform/sim/Clock.h"
#include "platform/sim/SimCamera.h"
#include "platform/sim/SimMachine.h"

using namespace focus;
using platform::sim::ManualClock;
using platform::sim::SimCamera;
using platform::sim::SimMachine;

namespace {

// The box: moves at `speed` mm/s that report their end once; a pass every
// `pass` seconds of the simulated clock. Z in the box's frame is the
// stage's Z in mm.
struct StageHost : LimitSearchHost {
    ManualClock clock;
    SimMachine m{clock};
    SimCamera cam{m};
    double speed = 2.0, pass = 0.04;
    bool moving = false, aborted = false;
    int abortAfter = -1, passes = 0;
    std::vector<std::string> log;
    std::vector<float> targets;
    StageHost() {
        cam.texture = 30;
        cam.Changed();
    }
    void Tick() override {}
    float ZNow() override { return static_cast<float>(m.Position().z); }
    bool TakeMoveDone() override {
        if (!moving || m.Moving()) return false;
        moving = false;
        return true;
    }
    void ClearMoveDone() override {}
    void StartMoveZ(float target) override {
        const auto p = m.Position();
        m.MoveToAt({p.x, p.y, target}, {0, 0, speed});
        targets.push_back(target);
        moving = true;
        log.push_back("move");
    }
    void MoveZ(float target) override {
        const auto p = m.Position();
        m.SetPosition({p.x, p.y, target});
        log.push_back("final");
    }
    void StopMotion() override {
        m.Stop();
        moving = false;
        log.push_back("stop");
    }
    void SendBoxFrame205() override { log.push_back("205"); }
    double ReadFocus() override {
        FocusAreaState area;
        return Cal_Image_Now(cam.Frame().data() + 190 * SimCamera::kWidth + 270, 270, 190, 100, 100,
                             area);
    }
    bool MotionAborted() override { return aborted; }
    double Monotonic() override { return clock.Now(); }
    void BetweenPasses() override {
        clock.Advance(pass);
        if (++passes == abortAfter) aborted = true;
    }
};

} // namespace

// From above and below the sharp plane, with the limits either way round and
// the start outside them: Z ends on the true focus. The passes lie 0.08 mm
// apart at 2 mm/s; the V fit over the readings takes its vertex between them,
// and 0.02 mm (a quarter of the spacing, the fine sweep's own tolerance) is
// what it must hold.
TEST(FocusLimits, EndsOnTheTrueSharpPlaneFromAboveAndBelow) {
    struct Case {
        double start, upper, lower;
    } cases[] = {{0.7, 1.5, -1.5}, {-0.7, 1.5, -1.5}, {0.3, -1.2, 2.0}, {2.5, 1.8, -1.0}};
    for (const Case& c : cases) {
        StageHost h;
        const double f = h.cam.focusZ;
        h.m.SetPosition({140, 100, f + c.start});
        FocusReadingState s;
        StartLimitReadings(s, [&] { return h.ReadFocus(); });
        const LimitSearchResult r = AutoFocusBetweenLimits(
            h, s, h.ZNow(), static_cast<float>(f + c.upper), static_cast<float>(f + c.lower));
        ASSERT_TRUE(r.done) << c.start << " message " << r.message;
        EXPECT_LT(std::fabs(r.upper - r.lower), 1.0f) << c.start;
        // The sharp place stays between the limits as they close in.
        EXPECT_LE(r.lower, f + 0.02) << c.start;
        EXPECT_GE(r.upper, f - 0.02) << c.start;
        EXPECT_NEAR(h.m.Position().z, f, 0.02) << c.start;
        EXPECT_EQ(h.log.back(), "final") << c.start;
        EXPECT_FALSE(h.m.Moving()) << c.start;
    }
}

// The start's reading sets the best, the low mark and the start value; the
// band's ratio is the narrow one, and a dark picture's best is at least 0.1.
TEST(FocusLimits, StartReadingsSetTheRatingState) {
    StageHost h;
    h.m.SetPosition({140, 100, h.cam.focusZ});
    FocusReadingState s;
    StartLimitReadings(s, [&] { return h.ReadFocus(); });
    EXPECT_FLOAT_EQ(s.FocusBandRatio, 0.01f);
    EXPECT_EQ(s.FocusLowValue, s.FocusStartValue);
    EXPECT_EQ(s.FocusBestValue, s.FocusStartValue);
    EXPECT_GT(s.FocusBestValue, 1.0f);
    h.cam.light = 0, h.cam.noiseSigma = 0, h.cam.texture = 0;
    h.cam.Changed();
    h.clock.Advance(1);
    StartLimitReadings(s, [&] { return h.ReadFocus(); });
    EXPECT_FLOAT_EQ(s.FocusBestValue, 0.1f);
    EXPECT_FLOAT_EQ(s.FocusStartValue, 0.0f);
}

// Every way out that finds no focus stops the box and sends Z nowhere: the
// operator's stop, a flat dark face (every reading falls short of the least
// best) and a search out of time; equal limits are spread 2 units apart,
// upward first.
TEST(FocusLimits, StopsFlatPicturesAndEqualLimitsEndCleanly) {
    struct Case {
        const char* what;
        bool dark;
        int abortAfter;
        float above, below;
        double timeout;
        int16_t message;
    } cases[] = {
        {"stop", false, 5, 1, -1, 120, kLimitSearchStopped},
        {"dark", true, -1, 1.5f, -1.5f, 120, kLimitSearchNoPeak},
        {"time", false, -1, 1.5f, -1.5f, 0.2, kLimitSearchTimedOut},
    };
    for (const Case& c : cases) {
        StageHost h;
        if (c.dark) {
            h.cam.texture = 0, h.cam.noiseSigma = 0, h.cam.light = 0;
            h.cam.Changed();
        }
        h.abortAfter = c.abortAfter;
        h.m.SetPosition({140, 100, h.cam.focusZ + (c.dark ? 0 : 0.5)});
        FocusReadingState s;
        StartLimitReadings(s, [&] { return h.ReadFocus(); });
        const float z = h.ZNow();
        const LimitSearchResult r =
            AutoFocusBetweenLimits(h, s, z, z + c.above, z + c.below, c.timeout);
        EXPECT_FALSE(r.done) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(h.log.back(), "stop") << c.what;
        EXPECT_FALSE(h.m.Moving()) << c.what;
    }
    // Equal limits: the first move goes 2 units up from them.
    StageHost h;
    h.m.SetPosition({140, 100, h.cam.focusZ + 0.5});
    FocusReadingState s;
    StartLimitReadings(s, [&] { return h.ReadFocus(); });
    const float z = h.ZNow();
    AutoFocusBetweenLimits(h, s, z, z, z, 0.2);
    ASSERT_FALSE(h.targets.empty());
    EXPECT_FLOAT_EQ(h.targets.front(), z + 2);
}
