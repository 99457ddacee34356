// The auto focus on the simulated camera: the sweep ends at the Z where the
// camera's picture is sharp, within the fine sweep's step, from above and
// below; a window without edges or a focus beyond the sweep leaves Z where
// it started.
#include "autotools/FocusSweep.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::sim;

namespace {

struct FrameCopy : imagetools::GraySource {
    std::vector<uint8_t> bytes;
    double colorY(int16_t x, int16_t y) override {
        return bytes[static_cast<size_t>(y) * SimCamera::kWidth + static_cast<size_t>(x)];
    }
};

struct SimFocus : autotools::FocusHost {
    ManualClock clock;
    SimMachine machine{clock};
    SimCamera cam{machine};
    int moves = 0;
    double ZNow() override { return machine.Position().z; }
    bool MoveZ(double z) override {
        const Vec3 p = machine.Position();
        machine.SetPosition({p.x, p.y, z});
        clock.Advance(0.1);
        ++moves;
        return true;
    }
    std::unique_ptr<imagetools::GraySource> Grab() override {
        auto f = std::make_unique<FrameCopy>();
        f->bytes = cam.Frame();
        return f;
    }
};

} // namespace

TEST(FocusSweep, EndsOnTheSharpPlaneWithinItsStep) {
    struct Case {
        double x, y, startOff; // stage X, Y and the start's distance from focus
        bool found;
    } cases[] = {
        {110, 80, 0.7, true},   // bore 1's right edge in the window, above focus
        {88, 14, -0.9, true},   // the slot in the window, below focus
        {110, 80, 1.6, false},  // focus beyond the sweep
        {150, 100, 0.5, false}, // plain plate: nothing to focus on
    };
    for (const Case& c : cases) {
        SimFocus h;
        const double start = h.cam.focusZ + c.startOff;
        h.machine.SetPosition({c.x, c.y, start});
        autotools::FocusSettings set;
        set.AutoFocusDist = 1, set.AutoFocusDistFinesearch = 0.2;
        const autotools::FocusResult r = autotools::AutoFocusSweep(h, {}, set);
        EXPECT_EQ(r.found, c.found) << c.x << " " << c.startOff << " " << r.why;
        if (c.found) {
            EXPECT_NEAR(r.z, h.cam.focusZ, r.step) << c.x << " " << c.startOff;
            EXPECT_NEAR(h.machine.Position().z, r.z, 1e-3);
            EXPECT_GT(r.step, 0);
            EXPECT_LE(r.step, 0.04 + 1e-12);
        } else {
            EXPECT_NEAR(h.machine.Position().z, start, 1e-3) << "Z back where it started";
        }
    }
}

TEST(FocusSweep, SharpnessOfAWindowOutsideTheFrameIsRefused) {
    SimFocus h;
    auto frame = h.Grab();
    EXPECT_EQ(autotools::FocusSharpness(*frame, {700, 10, 800, 20}), -1);
    EXPECT_GE(autotools::FocusSharpness(*frame, {600, 400, 800, 700}), 0); // clipped
    autotools::FocusSettings bad;
    bad.AutoFocusDist = 0;
    EXPECT_FALSE(autotools::AutoFocusSweep(h, {}, bad).found);
    EXPECT_EQ(h.moves, 0);
}

// The picture decides the rating: one straight edge across the window is a
// profile, a window full of fine structure a texture; a flat window or one
// outside the frame counts as texture.
TEST(FocusSweep, PictureKindOfAnEdgeAndOfATexture) {
    struct Synthetic : imagetools::GraySource {
        int kind = 0;
        double colorY(int16_t x, int16_t y) override {
            if (kind == 1) return x < 320 ? 40 : 200;               // one edge
            if (kind == 2) return ((x / 2 + y / 2) % 2) ? 60 : 190; // a fine chequer
            return 128;                                             // flat
        }
    } frame;
    const autotools::FocusWindow w{270, 190, 370, 290};
    frame.kind = 1;
    EXPECT_EQ(autotools::FocusPictureKind(frame, w), 2);
    frame.kind = 2;
    EXPECT_EQ(autotools::FocusPictureKind(frame, w), 1);
    frame.kind = 0;
    EXPECT_EQ(autotools::FocusPictureKind(frame, w), 1);
    EXPECT_EQ(autotools::FocusPictureKind(frame, {700, 10, 800, 20}), 1);
    // Bore 1's wall on the simulated camera: an edge.
    SimFocus h;
    h.machine.SetPosition({110, 80, 30});
    h.clock.Advance(0.1);
    auto sim = h.Grab();
    EXPECT_EQ(autotools::FocusPictureKind(*sim, w), 2);
}
