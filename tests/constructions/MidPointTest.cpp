/*
 * Checks MidPoint on pairs of element records, expecting either a point or an empty result. Elem
 * puts a position in V1 to V3 and a direction in V4 to V6, narrowed to float, and the type strings
 * decide how a pair is combined. A table of pairs runs in both argument orders; a second test
 * covers parallel lines, which have no single closest pair of points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "constructions/MidPoint.h"
#include "kernel/ElemRecord.h"

using constructions::MidPoint;
using constructions::Vec3;

namespace {

kernel::ElemRecord Elem(const char* type, Vec3 p, Vec3 d = {0, 0, 0}) {
    kernel::ElemRecord r;
    r.Type = type;
    r.V1 = float(p[0]), r.V2 = float(p[1]), r.V3 = float(p[2]);
    r.V4 = float(d[0]), r.V5 = float(d[1]), r.V6 = float(d[2]);
    return r;
}

} // namespace

TEST(MidPoint, EachPairOfElementsInBothOrders) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        kernel::ElemRecord a, b;
        Vec3 expected;
    };
    // Two lines give the middle of their shortest connection: the X axis and the line along Y
    // through (5, 7, 4) come closest at (5, 0, 0) and (5, 0, 4), hence (5, 0, 2). A point with a
    // plane uses its foot, (1, 2, 8) dropping to (1, 2, 2), while a circle with a plane takes the
    // mean of the stored positions.
    const Case cases[] = {
        {"two circles", Elem("CI", {10, 20, 0}), Elem("CI", {30, 40, 2}), {20, 30, 1}},
        {"same point twice", Elem("PT", {1, 2, 3}), Elem("PT", {1, 2, 3}), {1, 2, 3}},
        {"circle and arc", Elem("CI", {0, 0, 0}), Elem("AR", {4, 2, 0}), {2, 1, 0}},
        {"crossing lines",
         Elem("LI", {-5, 3, 0}, {1, 0, 0}),
         Elem("LI", {2, -7, 0}, {0, 1, 0}),
         {2, 3, 0}},
        {"skew lines along the axes",
         Elem("LI", {0, 0, 0}, {1, 0, 0}),
         Elem("LI", {5, 7, 4}, {0, 1, 0}),
         {5, 0, 2}},
        {"skew oblique lines",
         Elem("LI", {0, 0, 0}, {s, s, 0}),
         Elem("LI", {0, 10, 6}, {s, -s, 0}),
         {5, 5, 3}},
        {"point and line", Elem("PT", {3, 4, 0}), Elem("LI", {0, 0, 0}, {1, 0, 0}), {3, 2, 0}},
        {"point on a cylinder axis",
         Elem("PT", {0, 0, 9}),
         Elem("CY", {0, 0, 1}, {0, 0, 1}),
         {0, 0, 9}},
        {"circle and cone axis",
         Elem("CI", {2, 0, 5}),
         Elem("CO", {0, 0, 0}, {0, 0, 1}),
         {1, 0, 5}},
        {"point and plane", Elem("PT", {1, 2, 8}), Elem("PL", {0, 0, 2}, {0, 0, 1}), {1, 2, 5}},
        {"circle and plane: mean",
         Elem("CI", {1, 2, 8}),
         Elem("PL", {3, 0, 2}, {0, 0, 1}),
         {2, 1, 5}},
        {"two planes: mean",
         Elem("PL", {0, 0, 0}, {0, 0, 1}),
         Elem("PL", {2, 2, 2}, {1, 0, 0}),
         {1, 1, 1}},
        {"line and plane: mean",
         Elem("LI", {0, 0, 0}, {1, 0, 0}),
         Elem("PL", {2, 4, 6}, {0, 0, 1}),
         {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool swap : {false, true}) {
            const auto m = swap ? MidPoint(c.b, c.a) : MidPoint(c.a, c.b);
            // Must end the test on an empty result, because the loop below dereferences it.
            ASSERT_TRUE(m);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR((*m)[i], c.expected[i], 1e-5) << i;
        }
    }
}

TEST(MidPoint, ParallelLinesGiveNoPoint) {
    const auto line = Elem("LI", {0, 0, 0}, {0.6, 0.8, 0});
    EXPECT_FALSE(MidPoint(line, line));
    // Reversed cosines still count as parallel.
    EXPECT_FALSE(MidPoint(line, Elem("LI", {5, 0, 1}, {-0.6, -0.8, 0})));
    // A second line with zero cosines is no parallel line to a skew first one.
    const auto m = MidPoint(line, Elem("LI", {-4, 3, 7}, {0, 0, 1}));
    ASSERT_TRUE(m);
    // (-4, 3) is perpendicular to (0.6, 0.8), so the closest points are (0, 0, 0) and (-4, 3, 0).
    const Vec3 expected = {-2, 1.5, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((*m)[i], expected[i], 1e-5) << i;
}
