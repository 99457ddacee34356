// The geometry of the constructions, case by case: what each pair of input
// types gives, with the failures and their messages. Expected values are
// worked by hand from the figures named in each row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "constructions/IntersectCircle.h"
#include "constructions/IntersectLine.h"
#include "constructions/MidLinePlane.h"
#include "constructions/ProjIntersect.h"
#include "constructions/SpaceIntersect.h"
#include "kernel/KernelState.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

namespace {

using constructions::Failure;
using constructions::Outcome;
using kernel::ElemRecord;
using platform::vbCritical;
using platform::vbExclamation;
using platform::vbInformation;

// An element: type, position, direction, then V7 onwards.
ElemRecord E(const char* type, std::initializer_list<float> v) {
    ElemRecord r;
    r.Type = type;
    int i = 1;
    for (float x : v)
        r.V(i++) = x;
    return r;
}

// What a row expects: the pushed records' values V1.. (in push order), or a
// failure.
struct Want {
    std::vector<std::vector<double>> push;
    std::optional<Failure> failure;
    std::vector<std::string> types = {};
};
Want Pushes(std::vector<std::vector<double>> p, std::vector<std::string> types = {}) {
    return {std::move(p), std::nullopt, std::move(types)};
}
Want Fails(int16_t msg = 0, int style = 0, bool beep = false, int16_t detail = 0) {
    return {{}, Failure{msg, style, beep, detail}};
}
const Failure kSilent{};

void Expect(const std::string& name, const Outcome& got, const Want& want, double tol = 1e-5) {
    SCOPED_TRACE(name);
    if (want.failure) {
        ASSERT_TRUE(got.failure.has_value());
        EXPECT_EQ(*got.failure, *want.failure);
        EXPECT_TRUE(got.push.empty());
        return;
    }
    ASSERT_FALSE(got.failure.has_value()) << "message " << got.failure->message;
    ASSERT_EQ(got.push.size(), want.push.size());
    for (size_t k = 0; k < want.push.size(); ++k) {
        if (k < want.types.size()) {
            EXPECT_EQ(got.push[k].Type, want.types[k]) << k;
        }
        for (size_t i = 0; i < want.push[k].size(); ++i)
            EXPECT_NEAR(got.push[k].V(static_cast<int>(i) + 1), want.push[k][i], tol)
                << "record " << k << " V" << i + 1;
    }
}

struct Row {
    const char* name;
    ElemRecord first, second;
    Want want;
    int16_t plane = 1;
};

} // namespace

// The working plane X-Y with the machine system as work system unless a row
// names another plane.
TEST(ConstructionGeometry, ProjectedIntersectionPoint) {
    const ElemRecord alongX = E("LI", {0, 0, 0, 1, 0, 0, 20});
    const ElemRecord circle = E("CI", {5, 0, 0, 0, 0, 1, 4});
    const Row rows[] = {
        // Enters at x 3, leaves at 7: the entry point is pushed last (record 1).
        {"line through a circle", alongX, circle,
         Pushes({{7, 0, 0, 0}, {3, 0, 0, 0}}, {"PT", "PT"})},
        {"circle first, same order", circle, alongX, Pushes({{7, 0, 0}, {3, 0, 0}})},
        {"line backwards", E("LI", {9, 0, 0, -1, 0, 0}), circle, Pushes({{3, 0, 0}, {7, 0, 0}})},
        {"line touching", E("LI", {0, 2, 0, 1, 0, 0}), circle, Pushes({{5, 2, 0}, {5, 2, 0}})},
        {"line missing", E("LI", {0, 3, 0, 1, 0, 0}), circle, Fails()},
        // A cylinder's axis inclined to the plane: the line the plane shows.
        {"inclined axis", E("CY", {0, 0, 0, 0.6f, 0, 0.8f}), circle,
         Pushes({{7, 0, 0}, {3, 0, 0}})},
        {"axis across the plane", E("LI", {5, 0, 0, 0, 0, 1}), circle, Fails()},
        {"arc diameter in V10", alongX, E("AR", {5, 0, 0, 0, 0, 1, 99, 0, 0, 4}),
         Pushes({{7, 0, 0}, {3, 0, 0}})},
        // Centres on the X axis (same b): the radical line x = 4, half-chord 3;
        // the right-hand point of the way from the first centre is record 1.
        {"circles sharing b", E("CI", {0, 0, 0, 0, 0, 1, 10}), E("CI", {8, 0, 0, 0, 0, 1, 10}),
         Pushes({{4, 3, 0}, {4, -3, 0}})},
        {"circles swapped", E("CI", {8, 0, 0, 0, 0, 1, 10}), E("CI", {0, 0, 0, 0, 0, 1, 10}),
         Pushes({{4, -3, 0}, {4, 3, 0}})},
        {"circles in general place", E("CI", {0, 0, 0, 0, 0, 1, 10}),
         E("CI", {0, 8, 0, 0, 0, 1, 10}), Pushes({{-3, 4, 0}, {3, 4, 0}})},
        {"circles touching", E("CI", {0, 0, 0, 0, 0, 1, 10}), E("CI", {10, 0, 0, 0, 0, 1, 10}),
         Pushes({{5, 0, 0}})},
        {"circles apart", E("CI", {0, 0, 0, 0, 0, 1, 10}), E("CI", {20, 0, 0, 0, 0, 1, 10}),
         Fails()},
        {"concentric circles", E("CI", {1, 1, 0, 0, 0, 1, 10}), E("CI", {1, 1, 0, 0, 0, 1, 4}),
         Fails()},
        {"crossing lines", alongX, E("LI", {3, -2, 0, 0, 1, 0}), Pushes({{3, 0, 0}})},
        {"parallel lines", alongX, E("LI", {0, 5, 0, 1, 0, 0}), Fails(372, vbCritical)},
        {"point and line", E("PT", {1, 1, 1}), alongX, Fails()},
        {"plane and circle", E("PL", {0, 0, 0, 0, 0, 1}), circle, Fails()},
        // Working plane Y-Z: (a, b) = (Y, Z), every result at work X = 0.
        {"Y-Z plane", E("LI", {9, 0, 0, 0, 1, 0}), E("CI", {9, 5, 0, 1, 0, 0, 4}),
         Pushes({{0, 7, 0}, {0, 3, 0}}), 2},
        // Working plane Z-X: (a, b) = (Z, X), every result at work Y = 0.
        {"Z-X plane", E("LI", {0, 4, 0, 0, 0, 1}), E("CI", {0, 4, 5, 0, 1, 0, 4}),
         Pushes({{0, 0, 7}, {0, 0, 3}}), 3},
    };
    for (const Row& r : rows) {
        auto ks = std::make_unique<kernel::KernelState>();
        ks->WorkPlane = r.plane;
        Expect(r.name, constructions::ProjIntersect(*ks, r.first, r.second), r.want);
    }
}

TEST(ConstructionGeometry, ProjectedIntersectionInAShiftedWorkSystem) {
    // Work origin at (100, 50, 7): a circle at work (5, 0) centred at machine
    // (105, 50, 20) gives its points at machine Z 7, the work plane's height.
    auto ks = std::make_unique<kernel::KernelState>();
    ks->WcsOrgX = 100, ks->WcsOrgY = 50, ks->WcsOrgZ = 7;
    Expect("shifted",
           constructions::ProjIntersect(*ks, E("LI", {100, 50, 30, 1, 0, 0}),
                                        E("CI", {105, 50, 20, 0, 0, 1, 4})),
           Pushes({{107, 50, 7}, {103, 50, 7}}));
}

TEST(ConstructionGeometry, SpaceIntersectionPoint) {
    const ElemRecord down = E("LI", {0, 0, 10, 0, 0, -1});
    const ElemRecord plane = E("PL", {0, 0, 2, 0, 0, 1});
    const ElemRecord sphere = E("SP", {0, 0, 0, 10});
    const ElemRecord cylinder = E("CY", {0, 0, 0, 0, 0, 1, 10});
    const ElemRecord alongX = E("LI", {-20, 0, 0, 1, 0, 0});
    // Cone: diameter 10 at the origin, apex angle 90 degrees: radius z + 5.
    const float quarter = static_cast<float>(std::atan(1.0) * 2);
    const ElemRecord cone = E("CO", {0, 0, 0, 0, 0, 1, 10, quarter});
    const ElemRecord coneBack = E("CO", {0, 0, 0, 0, 0, 1, 10, -quarter});
    const Row rows[] = {
        {"line and plane", down, plane, Pushes({{0, 0, 2, 0}}, {"PT"})},
        {"plane and line", plane, down, Pushes({{0, 0, 2}})},
        {"line in the plane", E("LI", {0, 0, 2, 1, 0, 0}), plane,
         Fails(363, vbInformation, false, 1616)},
        {"sphere entry", sphere, alongX, Pushes({{-5, 0, 0}})},
        {"sphere, line reversed", sphere, E("LI", {20, 0, 0, -1, 0, 0}), Pushes({{5, 0, 0}})},
        {"sphere touched", sphere, E("LI", {-20, 5, 0, 1, 0, 0}), Pushes({{0, 5, 0}})},
        {"sphere missed", sphere, E("LI", {-20, 6, 0, 1, 0, 0}), Fails(372, vbInformation)},
        {"line first, sphere second", alongX, sphere, Fails(372, vbInformation)},
        {"cylinder entry", cylinder, E("LI", {-20, 0, 3, 1, 0, 0}), Pushes({{-5, 0, 3}})},
        {"cylinder missed", cylinder, E("LI", {-20, 6, 3, 1, 0, 0}), Fails(372, vbInformation)},
        {"along the cylinder axis", cylinder, E("LI", {1, 0, 0, 0, 0, 1}),
         Fails(372, vbInformation, true)},
        {"cone entry", cone, E("LI", {-20, 0, 1, 1, 0, 0}), Pushes({{-6, 0, 1}})},
        {"cone of negative angle", coneBack, E("LI", {-20, 0, 1, 1, 0, 0}), Pushes({{-4, 0, 1}})},
        // Up the axis from below: the apex (z -5) is the one point met.
        {"cone, up its axis", cone, E("LI", {0, 0, -20, 0, 0, 1}), Pushes({{0, 0, -5}})},
        {"cone without angle", E("CO", {0, 0, 0, 0, 0, 1, 10, 0}), alongX,
         Fails(372, vbInformation, true)},
        {"two planes", plane, E("PL", {0, 0, 0, 1, 0, 0}), Fails(372, vbInformation)},
        {"plane and sphere", plane, sphere, Fails(372, vbInformation)},
    };
    for (const Row& r : rows)
        Expect(r.name, constructions::SpaceIntersect(r.first, r.second), r.want);
}

TEST(ConstructionGeometry, IntersectionLine) {
    // A block's top (Z 0, half-extents 30 x 40: half-diagonal 50) and its
    // faces Y 40 (front), X 50 (left).
    const ElemRecord top = E("PL", {60, 50, 0, 0, 0, 1, 0, 0, 0, 30, 40});
    const ElemRecord front = E("PL", {70, 40, -10, 0, -1, 0, 0, 0, 0, 6, 8});
    const ElemRecord left = E("PL", {50, 90, -5, -1, 0, 0, 0, 0, 0, 0, 0});
    const Row rows[] = {
        {"top and front", top, front, Pushes({{60, 40, 0, 1, 0, 0, 10, 0}}, {"LI"})},
        {"swapped: reversed, point from the front", front, top,
         Pushes({{70, 40, 0, -1, 0, 0, 10}})},
        // The edge has no X component: its Y comes from the first plane.
        {"left face and top (X and Z constant)", left, top, Pushes({{50, 90, 0, 0, 1, 0, 0}})},
        {"inclined planes", E("PL", {0, 0, 0, 0.6f, 0, 0.8f}), E("PL", {0, 0, 0, 0, 0.6f, 0.8f}),
         // N1 x N2 = (-0.48, -0.48, 0.36); the point solves both through 0.
         Pushes({{0, 0, 0, -0.48 / std::sqrt(0.5904), -0.48 / std::sqrt(0.5904),
                  0.36 / std::sqrt(0.5904)}})},
        {"the same plane twice", top, top, Fails(550, vbExclamation)},
        {"parallel planes with a zero in the normal", top, E("PL", {0, 0, 5, 0, 0, -1}),
         Fails(550, vbExclamation)},
        {"parallel inclined planes", E("PL", {0, 0, 0, 0.6f, 0.48f, 0.64f}),
         E("PL", {0, 0, 9, 0.6f, 0.48f, 0.64f}), Fails(550, vbExclamation)},
        {"a plane and a line", top, E("LI", {0, 0, 0, 1, 0, 0}), Fails(372, vbInformation)},
    };
    for (const Row& r : rows)
        Expect(r.name, constructions::IntersectLine(r.first, r.second), r.want);
}

TEST(ConstructionGeometry, IntersectionCircle) {
    const ElemRecord sphere = E("SP", {0, 0, 0, 10});
    const ElemRecord cyl = E("CY", {0, 0, 0, 0, 0, 1, 10});
    // Cone: diameter 10 at the origin, widening along +Z by 1 per unit.
    const float theta = static_cast<float>(2 * std::atan(0.5));
    const ElemRecord cone = E("CO", {0, 0, 0, 0, 0, 1, 10, theta});
    auto zPlane = [](float z) { return E("PL", {3, 4, z, 0, 0, 1}); };
    const Row rows[] = {
        {"sphere and plane", sphere, zPlane(3), Pushes({{0, 0, 3, 0, 0, 1, 8}}, {"CI"})},
        {"plane and sphere", zPlane(3), sphere, Pushes({{0, 0, 3, 0, 0, 1, 8}})},
        {"plane touching the sphere", sphere, zPlane(5), Pushes({{0, 0, 5, 0, 0, 1, 0}}, {"PT"})},
        {"plane missing the sphere", sphere, zPlane(6), Fails(462, vbInformation)},
        // Centres 8 apart, radii 5: a = 4, radius 3.
        {"two spheres", sphere, E("SP", {8, 0, 0, 10}), Pushes({{4, 0, 0, 1, 0, 0, 6}})},
        {"two spheres swapped", E("SP", {8, 0, 0, 10}), sphere, Pushes({{4, 0, 0, -1, 0, 0, 6}})},
        // r1 3, r2 4, d 2: r2^2 > r1^2 + d^2, the circle behind the first
        // centre: a = (4 + 9 - 16) / 4 = -0.75, radius^2 = 9 - 0.5625.
        {"circle behind the first centre", E("SP", {0, 0, 0, 6}), E("SP", {2, 0, 0, 8}),
         Pushes({{-0.75, 0, 0, 1, 0, 0, 2 * std::sqrt(8.4375)}})},
        // d 3, r1 4, r2 5: the circle's plane through the first centre.
        {"circle through the first centre", E("SP", {0, 0, 0, 8}), E("SP", {3, 0, 0, 10}),
         Pushes({{0, 0, 0, 1, 0, 0, 8}})},
        // d 3, r1 5, r2 4: through the second centre.
        {"circle through the second centre", E("SP", {0, 0, 0, 10}), E("SP", {3, 0, 0, 8}),
         Pushes({{3, 0, 0, 1, 0, 0, 8}})},
        {"spheres touching outside", sphere, E("SP", {10, 0, 0, 10}),
         Pushes({{5, 0, 0, 1, 0, 0, 0}})},
        {"spheres apart", sphere, E("SP", {20, 0, 0, 10}), Fails(372, vbInformation, true)},
        {"sphere inside another", sphere, E("SP", {1, 0, 0, 2}), Fails(372, vbInformation, true)},
        {"same centre", sphere, E("SP", {0, 0, 0, 4}), Fails(462, vbInformation)},
        {"cylinder and inclined plane", cyl, E("PL", {0, 0, 5, 0, 0.6f, 0.8f}),
         Pushes({{0, 0, 5, 0, 0, 1, 10}})},
        {"plane and cylinder", E("PL", {0, 0, 5, 0, 0.6f, 0.8f}), cyl,
         Pushes({{0, 0, 5, 0, 0, 1, 10}})},
        {"cone, widening side", cone, zPlane(4), Pushes({{0, 0, 4, 0, 0, 1, 14}})},
        {"cone, narrowing side", cone, zPlane(-4), Pushes({{0, 0, -4, 0, 0, 1, 6}})},
        {"cone beyond its apex", zPlane(-12), cone, Pushes({{0, 0, -12, 0, 0, 1, -2}})},
        {"plane through the cone's point", cone, zPlane(0), Fails(372, vbInformation, true)},
        {"axis parallel to the plane", cyl, E("PL", {0, 0, 0, 1, 0, 0}),
         Fails(363, vbInformation, false, 1616)},
        {"two planes", zPlane(0), zPlane(1), Fails()},
        {"plane and circle", zPlane(0), E("CI", {0, 0, 0, 0, 0, 1, 5}), Fails()},
    };
    for (const Row& r : rows)
        Expect(r.name, constructions::IntersectCircle(r.first, r.second), r.want);
}

TEST(ConstructionGeometry, MidLine) {
    const double h = std::sqrt(0.5);
    const Row rows[] = {
        // Crossing at the origin at right angles: the bisector from the foot
        // of the far end (5, 5) towards the crossing point; V7 the mean.
        {"crossing at right angles", E("LI", {0, 0, 0, 1, 0, 0, 10}),
         E("LI", {0, 0, 0, 0, 1, 0, 30}), Pushes({{15, 15, 0, -h, -h, 0, 20, 0}}, {"LI"})},
        // 10 apart along X, 20 long: the first pair farthest apart is K1, K3.
        {"parallel lines", E("LI", {0, 0, 0, 1, 0, 0, 20}), E("LI", {0, 10, 0, 1, 0, 0, 20}),
         Pushes({{0, 5, 0, 1, 0, 0, 20}})},
        {"nearly parallel counts as parallel", E("LI", {0, 0, 0, 1, 0, 0, 20}),
         E("LI", {0, 10, 0, 1, 0.00009f, 0, 20}),
         // The first pair farthest apart is K1 (-0.00045, 5) and K4 (20, 5.0009).
         Pushes({{-0.00045, 5, 0, 1, 0.000045, 0, 20}}), 1},
        {"inputs at Z 20", E("LI", {0, 0, 20, 1, 0, 0, 20}), E("LI", {0, 10, 20, 1, 0, 0, 20}),
         Pushes({{0, 5, 0, 1, 0, 0, 20}})},
        {"Y-Z plane", E("LI", {7, 0, 0, 0, 1, 0, 20}), E("LI", {7, 0, 10, 0, 1, 0, 20}),
         Pushes({{0, 0, 5, 0, 1, 0, 20}}), 2},
        {"a cylinder's axis", E("CY", {0, 0, 0, 1, 0, 0, 20}), E("LI", {0, 10, 0, 1, 0, 0, 20}),
         Pushes({{0, 5, 0, 1, 0, 0, 20}})},
        {"a line and a circle", E("LI", {0, 0, 0, 1, 0, 0, 20}), E("CI", {0, 0, 0, 0, 0, 1, 5}),
         Fails()},
        // A line of length 0 starting on the crossing point has no ray.
        {"a line without length on the crossing", E("LI", {0, 0, 0, 1, 0, 0, 0}),
         E("LI", {0, -5, 0, 0, 1, 0, 10}), Fails(372, vbInformation, true)},
        {"the same short line twice", E("LI", {0, 0, 0, 1, 0, 0, 0}),
         E("LI", {0, 0, 0, 1, 0, 0, 0}), Fails(372, vbInformation, true)},
    };
    for (const Row& r : rows) {
        auto ks = std::make_unique<kernel::KernelState>();
        ks->WorkPlane = r.plane;
        Expect(r.name, constructions::MidLine(*ks, r.first, r.second), r.want, 2e-5);
    }
}

TEST(ConstructionGeometry, MidPlane) {
    const Row rows[] = {
        {"parallel planes, opposite normals", E("PL", {0, 0, 0, 0, 0, 1}),
         E("PL", {3, 4, 10, 0, 0, -1}), Pushes({{0, 0, 5, 0, 0, 1}}, {"PL"})},
        {"two points", E("PT", {0, 0, 0}), E("PT", {10, 0, 0}), Pushes({{5, 0, 0, 1, 0, 0}})},
        {"two points reversed", E("PT", {10, 0, 0}), E("PT", {0, 0, 0}),
         Pushes({{5, 0, 0, -1, 0, 0}})},
        {"skew lines", E("LI", {0, 0, 0, 1, 0, 0}), E("LI", {0, 0, 10, 0, 1, 0}),
         Pushes({{0, 0, 5, 0, 0, 1}})},
        {"parallel lines", E("LI", {0, 0, 0, 1, 0, 0}), E("LI", {0, 5, 0, 1, 0, 0}),
         Fails(372, vbInformation, true)},
        {"the same point twice", E("PT", {1, 2, 3}), E("PT", {1, 2, 3}),
         Fails(372, vbInformation, true)},
        {"two circles", E("CI", {0, 0, 0, 0, 0, 1, 5}), E("CI", {9, 0, 0, 0, 0, 1, 5}),
         Fails(372, vbExclamation)},
        {"a point and a plane", E("PT", {0, 0, 0}), E("PL", {0, 0, 5, 0, 0, 1}),
         Fails(372, vbExclamation)},
    };
    for (const Row& r : rows) {
        const Outcome o = constructions::MidPlane(r.first, r.second);
        Expect(r.name, o, r.want);
        if (!o.ok()) continue;
        // V7..V9: a unit vector in the plane.
        const ElemRecord& p = o.push[0];
        EXPECT_NEAR(std::hypot(p.V7, p.V8, p.V9), 1, 1e-6) << r.name;
        EXPECT_NEAR(p.V4 * p.V7 + p.V5 * p.V8 + p.V6 * p.V9, 0, 1e-6) << r.name;
    }
}

// The kinds the command table says a construction takes are the kinds its
// geometry takes: every other pair of kinds is refused as such, in either
// order, and a type no kind has is refused too.
TEST(ConstructionGeometry, TakesTheKindsTheCommandTableSays) {
    using partprogram::ElementKind;
    namespace c = partprogram::codes;
    using Geometry = Outcome (*)(const ElemRecord&, const ElemRecord&);
    const struct {
        std::string_view code;
        Geometry geometry;
        Failure refusal;
    } constructions[] = {
        {c::kIntersectionLine, constructions::IntersectLine, Failure{372, vbInformation}},
        {c::kIntersectionCircle, constructions::IntersectCircle, kSilent},
        {c::kMidPlane, constructions::MidPlane, Failure{372, vbExclamation}},
    };
    auto element = [](std::string_view type, float at) {
        return E(std::string(type).c_str(), {at, 0, 0, 0, 0, 1, 10, 0.5f});
    };
    std::vector<std::string_view> types;
    for (int k = static_cast<int>(ElementKind::Point); k <= static_cast<int>(ElementKind::Cone);
         ++k)
        types.push_back(partprogram::KindType(static_cast<ElementKind>(k)));
    types.push_back("CS");
    for (const auto& k : constructions)
        for (std::string_view t1 : types)
            for (std::string_view t2 : types) {
                SCOPED_TRACE(std::string(k.code) + " " + std::string(t1) + " " + std::string(t2));
                const bool taken =
                    !k.geometry(element(t1, 0), element(t2, 3)).failure.has_value() ||
                    *k.geometry(element(t1, 0), element(t2, 3)).failure != k.refusal;
                const auto kind1 = partprogram::KindOfType(t1), kind2 = partprogram::KindOfType(t2);
                const bool known = kind1 != ElementKind::Unknown && kind2 != ElementKind::Unknown;
                EXPECT_EQ(taken, known && partprogram::TakesKinds(k.code, kind1, kind2));
            }
}
