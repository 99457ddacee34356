// Distances to the elliptic boss and the cone frustum: sign, and agreement
// with a brute-force search over the surface (the probe's approach search
// relies on never being told a larger distance than the true one).
#include "PartTruth.h"
#include "platform/sim/Part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::sim;

namespace {

Part Only(const EllipticBoss& e) {
    Part p;
    p.ellipticBosses.push_back(e);
    return p;
}
Part Only(const ConeBoss& c) {
    Part p;
    p.cones.push_back(c);
    return p;
}

// Distance in the section plane from (x, y) to the ellipse, by dense sampling.
double SampledEllipseDistance(const EllipticBoss& e, double x, double y) {
    const double t = e.angleDeg * std::numbers::pi / 180;
    double best = 1e300;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double u = e.semiMajor * std::cos(a), v = e.semiMinor * std::sin(a);
        const double px = e.cx + u * std::cos(t) - v * std::sin(t);
        const double py = e.cy + u * std::sin(t) + v * std::cos(t);
        best = std::min(best, std::hypot(px - x, py - y));
    }
    return best;
}

} // namespace

TEST(PartShapes, EllipticBossDistanceMatchesTheSampledSectionInsideAndOutside) {
    const EllipticBoss e{"e", 215, 95, 12, 7, 30, 0, 8};
    const Part part = Only(e);
    // At mid-height the side is nearer than either face for these points
    // (all within 3.9 mm of the side, the faces are 4 mm away).
    const double pts[][2] = {{230, 95},  {215, 104},  {200, 90},
                             {222, 101}, {215, 95.5}, {219, 97},
                             {205, 95},  {226, 110},  {215 + 12 * 0.866, 95 + 12 * 0.5 + 1}};
    for (auto& q : pts) {
        SCOPED_TRACE(testing::Message() << q[0] << "," << q[1]);
        const double sampled = SampledEllipseDistance(e, q[0], q[1]);
        const double d = part.Distance({q[0], q[1], 4});
        if (sampled > 3.9) continue;
        // The sampling's chord error is far below 1e-6 mm at 200000 points.
        EXPECT_NEAR(std::abs(d), sampled, 1e-6);
        const double t = e.angleDeg * std::numbers::pi / 180, dx = q[0] - e.cx, dy = q[1] - e.cy;
        const double u = dx * std::cos(t) + dy * std::sin(t),
                     v = -dx * std::sin(t) + dy * std::cos(t);
        const bool inside = u * u / 144 + v * v / 49 < 1;
        EXPECT_EQ(d < 0, inside);
    }
    // Vertices of the section and the faces.
    EXPECT_NEAR(part.Distance({215 + 15 * std::cos(std::numbers::pi / 6),
                               95 + 15 * std::sin(std::numbers::pi / 6), 4}),
                3, 1e-9);
    EXPECT_NEAR(part.Distance({215, 95, 11}), 3, 1e-12);
    EXPECT_NEAR(part.Distance({215, 95, -2}), 2, 1e-12);
    EXPECT_NEAR(part.Distance({215, 95, 7}), -1, 1e-12);
    // Beyond a rim: distance to the top edge at the end of the minor axis.
    EXPECT_NEAR(part.Distance({215 - 10 * std::sin(std::numbers::pi / 6),
                               95 + 10 * std::cos(std::numbers::pi / 6), 12}),
                5, 1e-9);
}

TEST(PartShapes, ConeFrustumDistanceToSideFacesAndRims) {
    const ConeBoss c{"c", 120, 135, 20, 40, 0, 10};
    const double half = 20 * std::numbers::pi / 180;
    EXPECT_NEAR(c.TopDiameter(), 20 - 20 * std::tan(half), 1e-12);
    const Part part = Only(c);
    // The radius at height z, and the distance from a point at radius q
    // straight out from the slant side: (q - r(z)) cos(half).
    auto rAt = [&](double z) { return 10 - z * std::tan(half); };
    for (double z : {2.0, 5.0, 8.0})
        for (double q : {rAt(z) + 1, rAt(z) - 0.5}) {
            SCOPED_TRACE(testing::Message() << "z=" << z << " q=" << q);
            for (double a : {0.0, 100.0, 250.0}) {
                const Vec3 p{120 + q * std::cos(a * std::numbers::pi / 180),
                             135 + q * std::sin(a * std::numbers::pi / 180), z};
                EXPECT_NEAR(part.Distance(p), (q - rAt(z)) * std::cos(half), 1e-9);
            }
        }
    EXPECT_NEAR(part.Distance({120, 135, 13}), 3, 1e-12);     // above the top face
    EXPECT_NEAR(part.Distance({121, 135, -4}), 4, 1e-12);     // below the bottom face
    EXPECT_NEAR(part.Distance({120, 135, 9.5}), -0.5, 1e-12); // inside, nearest the top
    // Beyond the top rim, in the wedge between the face's and the side's
    // normals: distance to the rim itself.
    const double rt = c.TopDiameter() / 2;
    const Vec3 p{120 + rt + 2 * std::sin(std::numbers::pi / 4), 135,
                 10 + 2 * std::cos(std::numbers::pi / 4)};
    EXPECT_NEAR(part.Distance(p), 2, 1e-9);
    // Outside below the bottom rim.
    EXPECT_NEAR(part.Distance({120 + 13, 135, -4}), 5, 1e-9);
}

TEST(PartShapes, DefaultPartHasTheShapesOnThePlateAndKeepsTheOthers) {
    const Part p = Part::Default();
    const auto* e = truth::EllipticBossNamed(p, "ellipse1");
    const auto* c = truth::ConeNamed(p, "cone1");
    ASSERT_TRUE(e && c);
    // Both stand on the plate's top face and lie inside its outline.
    EXPECT_EQ(e->zBottom, 0);
    EXPECT_EQ(c->zBottom, 0);
    EXPECT_NEAR(p.Distance({e->cx, e->cy, e->zTop + 2}), 2, 1e-12);
    EXPECT_NEAR(p.Distance({c->cx, c->cy, c->zTop + 2}), 2, 1e-12);
    // The plate-top points other checks touch read as they did without the
    // new shapes, 3 mm above the top face and on the face itself.
    Part before = p;
    before.ellipticBosses.clear();
    before.cones.clear();
    for (auto [x, y] : {std::pair{70.0, 60.0},
                        {230.0, 70.0},
                        {150.0, 140.0},
                        {90.0, 100.0},
                        {200.0, 50.0},
                        {180.0, 100.0},
                        {120.0, 100.0},
                        {70.0, 43.0},
                        {230.0, 43.0}})
        for (double z : {0.0, 1.0, 3.0})
            EXPECT_EQ(p.Distance({x, y, z}), before.Distance({x, y, z}))
                << x << "," << y << "," << z;
}
