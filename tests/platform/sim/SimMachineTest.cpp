#include "platform/sim/SimMachine.h"
#include "ManualClock.h"
#include "PartTruth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::sim;

namespace {

struct SimFixture : ::testing::Test {
    ManualClock clock;
    SimMachine m{clock};
    const VCylinder& bore = *truth::Bore(m.Workpiece(), "bore1");
    double r() const { return m.Probe().tipDiameter / 2; }
};

} // namespace

TEST_F(SimFixture, TouchInsideBoreLatchesWhereTipMeetsWall) {
    // From the bore's centre, 5 mm below the top face, outwards in three
    // directions: the tip centre stops at bore radius less tip radius.
    m.SetPosition({bore.cx, bore.cy, 20});
    m.SetPosition({bore.cx, bore.cy, -5});
    ASSERT_FALSE(m.ProbeDeflected());
    const double R = bore.diameter / 2 - r();
    const double dirs[3][2] = {{1, 0}, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}};
    for (auto& d : dirs) {
        m.SetPosition({bore.cx, bore.cy, -5});
        uint32_t before = m.TouchCount();
        ASSERT_TRUE(m.Touch({d[0], d[1], 0}, 30));
        EXPECT_EQ(m.TouchCount(), before + 1);
        Vec3 p = m.LatchedPosition();
        EXPECT_NEAR(p.x, bore.cx + R * d[0], 1e-6);
        EXPECT_NEAR(p.y, bore.cy + R * d[1], 1e-6);
        EXPECT_NEAR(p.z, -5, 1e-12);
        EXPECT_TRUE(m.ProbeDeflected());
        auto c = m.LatchedCounts();
        EXPECT_EQ(c[0], -std::llround(p.x * 1000));
        EXPECT_EQ(c[1], -std::llround(p.y * 1000));
    }
}

TEST_F(SimFixture, TimedMoveAdvancesWithClockAndLatchesOnlyWhenTipArrives) {
    // Sphere on the plate: approach from straight above at 20 mm/s in Z.
    const Sphere& s = *truth::SphereNamed(m.Workpiece(), "sphere1");
    m.SetPosition({s.centre.x, s.centre.y, 60});
    double contactZ = s.centre.z + s.diameter / 2 + r(); // 26.0
    m.MoveTo({s.centre.x, s.centre.y, 0});
    EXPECT_TRUE(m.Moving());
    clock.Advance(0.5); // 10 mm of Z travel
    EXPECT_NEAR(m.Position().z, 50, 1e-9);
    EXPECT_EQ(m.TouchCount(), 0u);
    clock.Advance(10);
    EXPECT_FALSE(m.Moving());
    EXPECT_EQ(m.TouchCount(), 1u);
    EXPECT_NEAR(m.Position().z, contactZ, 1e-6);
    EXPECT_NEAR(m.LatchedPosition().z, contactZ, 1e-6);
    // Moving away while deflected is free and takes no touch.
    m.MoveTo({m.Position().x, m.Position().y, m.Position().z + 10});
    clock.Advance(1);
    EXPECT_EQ(m.TouchCount(), 1u);
    EXPECT_FALSE(m.ProbeDeflected());
}

TEST_F(SimFixture, TravelLimitsClampAndStopHoldsPosition) {
    m.SetPosition({150, 100, 50});
    m.MoveTo({1000, 100, 50});
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(m.Position().x, 300);
    m.MoveTo({0, 100, 50});
    clock.Advance(1); // 50 mm at 50 mm/s
    m.Stop();
    clock.Advance(5);
    EXPECT_NEAR(m.Position().x, 250, 1e-9);
    EXPECT_EQ(m.Counts(0), -250000);
}

TEST_F(SimFixture, NoProbeFittedNeverTouches) {
    m.Probe().fitted = false;
    m.SetPosition({bore.cx, bore.cy, -5});
    EXPECT_FALSE(m.Touch({1, 0, 0}, 30));
    EXPECT_EQ(m.TouchCount(), 0u);
}

TEST(SimNoise, SeededNoiseRepeats) {
    ManualClock clock;
    double first[2];
    for (int run = 0; run < 2; ++run) {
        SimMachine m(clock, Part::Default(), 42);
        m.Probe().noiseSigma = 0.002;
        const VCylinder& b = *truth::Bore(m.Workpiece(), "bore1");
        m.SetPosition({b.cx, b.cy, 20});
        m.SetPosition({b.cx, b.cy, -5});
        ASSERT_TRUE(m.Touch({1, 0, 0}));
        first[run] = m.LatchedPosition().x;
        EXPECT_NE(first[run], b.cx + b.diameter / 2 - 1); // noise applied
    }
    EXPECT_EQ(first[0], first[1]);
}

TEST(SimPart, DistanceSignsMatchGeometry) {
    Part p = Part::Default();
    EXPECT_LT(p.Distance({60, 50, -10}), 0);        // inside the plate
    EXPECT_GT(p.Distance({100, 80, -10}), 0);       // in the bore
    EXPECT_NEAR(p.Distance({60, 50, 3}), 3, 1e-12); // above the top face
    EXPECT_LT(p.Distance({150, 130, 5}), 0);        // inside the boss
}

TEST_F(SimFixture, DeflectedTipCannotBePushedIntoThePart) {
    m.SetPosition({bore.cx, bore.cy, 20});
    m.SetPosition({bore.cx, bore.cy, -5});
    ASSERT_TRUE(m.Touch({1, 0, 0}));
    Vec3 contact = m.Position();
    m.SetPosition({contact.x + 2, contact.y, contact.z}); // into the wall
    EXPECT_DOUBLE_EQ(m.Position().x, contact.x);
    m.MoveTo({contact.x + 1, contact.y, contact.z});
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(m.Position().x, contact.x);
    EXPECT_EQ(m.TouchCount(), 1u);
    m.SetPosition({contact.x - 2, contact.y, contact.z}); // away is free
    EXPECT_FALSE(m.ProbeDeflected());
}

TEST_F(SimFixture, DeflectedTipSlidesAlongTheTopButNeverThroughThePlate) {
    // On the plate top (Z 0); a long move down ends below the plate, on its
    // far side, which must not let the tip pass through it.
    m.SetPosition({150, 100, 30});
    ASSERT_TRUE(m.Touch({0, 0, -1}, 50));
    const Vec3 contact = m.Position();
    EXPECT_NEAR(contact.z, r(), 1e-6);
    EXPECT_FALSE(m.Touch({0, 0, -1}, 50));
    EXPECT_DOUBLE_EQ(m.Position().z, contact.z);
    // Sliding along the top is free and takes no touch; a move down from
    // there is blocked as well.
    m.SetPosition({contact.x + 2, contact.y, contact.z});
    EXPECT_NEAR(m.Position().x, contact.x + 2, 1e-9);
    EXPECT_EQ(m.TouchCount(), 1u);
    EXPECT_FALSE(m.Touch({0, 0, -1}, 50));
    EXPECT_NEAR(m.Position().z, contact.z, 1e-9);
    // Sliding toward the raised step meets its side wall: a new touch.
    m.SetPosition({205, 140, contact.z});
    const uint32_t before = m.TouchCount();
    m.SetPosition({240, 140, contact.z});
    EXPECT_EQ(m.TouchCount(), before + 1);
    EXPECT_NEAR(m.Position().x, 210 - r(), 1e-3);
}

TEST_F(SimFixture, TypedMovesFromAContactFollowTheSurfaceToTheMicrometre) {
    // A touch leaves the tip a hair off the surface; positions typed to the
    // micrometre from there slide along it or leave it freely, while one
    // that presses in by a micrometre stays where it is.
    struct Case {
        const char* what;
        Vec3 delta;
        bool moves;
    };
    const Case cases[] = {
        {"along the top at the shown height", {20, 0, 0}, true},
        {"up and across", {-20, 5, 3}, true},
        {"down by one micrometre", {0, 0, -0.001}, false},
        {"across and down into the plate", {20, 0, -0.5}, false},
    };
    for (const Case& c : cases) {
        m.SetPosition({150, 100, 30});
        ASSERT_TRUE(m.Touch({0, 0, -1}));
        const uint32_t touches = m.TouchCount();
        // What the operator reads and types: micrometres.
        const Vec3 p = m.Position();
        const Vec3 shown{std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000,
                         std::round(p.z * 1000) / 1000};
        const Vec3 to{shown.x + c.delta.x, shown.y + c.delta.y, shown.z + c.delta.z};
        m.MoveTo(to);
        clock.Advance(5);
        const Vec3 q = m.Position();
        EXPECT_EQ(m.TouchCount(), touches) << c.what;
        if (c.moves) {
            EXPECT_NEAR(q.x, to.x, 1e-6) << c.what;
            EXPECT_NEAR(q.y, to.y, 1e-6) << c.what;
            EXPECT_NEAR(q.z, to.z, 1e-6) << c.what;
        } else {
            EXPECT_NEAR(q.x, p.x, 1e-6) << c.what;
            EXPECT_NEAR(q.z, p.z, 1e-6) << c.what;
        }
    }
}
