/*
 * Checks how a work frame is turned and moved by measured elements, by given origins and by plain
 * rotations. Tables of cases pass an element record, a working plane number (1 X-Y, 2 Y-Z, 3 Z-X,
 * 4 inclined) and sometimes an axis choice to the alignment functions, which change a Frame in
 * place and return an Outcome. The tests then read the frame's axes and origin back as vectors.
 * Two rules run through the tests: a frame that was turned stays orthonormal, and an outcome other
 * than Done leaves the frame exactly as it was.
 */
#include "coordsys/Alignment.h"
#include "platform/basic/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace coordsys {
namespace {

using kernel::ElemRecord;

using V3 = platform::basic::Vec3;

V3 Z(const Frame& f) {
    return {f.ZL, f.ZM, f.ZN};
}
V3 X(const Frame& f) {
    return {f.XL, f.XM, f.XN};
}
// Y is not read from the frame but derived as Z x X, which makes the system right-handed. With Z
// (0, 0, 1) and X (1, 0, 0) it gives (0, 1, 0).
V3 Y(const Frame& f) {
    const V3 z = Z(f), x = X(f);
    return {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
}
V3 O(const Frame& f) {
    return {f.OrgX, f.OrgY, f.OrgZ};
}

// The argument is evaluated once into v_, so a call may be passed. The do/while wrapper makes the
// three checks one statement, which the unbraced if in the inclined plane test relies on.
#define EXPECT_V3(a, ex, ey, ez)                                                                   \
    do {                                                                                           \
        const V3 v_ = (a);                                                                         \
        EXPECT_NEAR(v_.x, (ex), 1e-5);                                                             \
        EXPECT_NEAR(v_.y, (ey), 1e-5);                                                             \
        EXPECT_NEAR(v_.z, (ez), 1e-5);                                                             \
    } while (0)

// Unit length of Z and X and a zero dot product are enough: the Y derived from them is then a unit
// vector perpendicular to both.
void ExpectOrthonormal(const Frame& f) {
    const V3 z = Z(f), x = X(f);
    EXPECT_NEAR(z.x * z.x + z.y * z.y + z.z * z.z, 1, 1e-5);
    EXPECT_NEAR(x.x * x.x + x.y * x.y + x.z * x.z, 1, 1e-5);
    EXPECT_NEAR(z.x * x.x + z.y * x.y + z.z * x.z, 0, 1e-5);
}

// Position goes to V1 to V3, direction to V4 to V6 and the reference direction to V7 to V9. The
// reference defaults to zero, which lines tolerate but which makes a plane fail to align.
ElemRecord Elem(const char* type, V3 p, V3 d, V3 r = {0, 0, 0}) {
    ElemRecord e;
    e.Type = type;
    e.V1 = float(p.x), e.V2 = float(p.y), e.V3 = float(p.z);
    e.V4 = float(d.x), e.V5 = float(d.y), e.V6 = float(d.z);
    e.V7 = float(r.x), e.V8 = float(r.y), e.V9 = float(r.z);
    return e;
}

// 521 and 523: the element's direction becomes the plane's normal.
TEST(PlaneAlignment, AxesByWorkingPlaneAndElement) {
    struct Case {
        const char* name;
        ElemRecord e;
        int16_t plane;
        V3 z, x, y;
    };
    const ElemRecord plane = Elem("PL", {1, 2, 3}, {0, 0, 1}, {1, 0, 0});
    const ElemRecord tilted = Elem("LI", {4, 5, 6}, {0.6, 0, 0.8});
    // For the tilted line in X-Y, Z takes the normal (0.6, 0, 0.8) and X becomes (0.8, 0, -0.6),
    // leaving Y at (0, 1, 0). A plane element also brings its reference direction, so in Y-Z and
    // Z-X it can give a different system from a line with the same normal.
    const Case cases[] = {
        {"plane X-Y", plane, 1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"line X-Y", tilted, 1, {0.6, 0, 0.8}, {0.8, 0, -0.6}, {0, 1, 0}},
        {"line Y-Z", Elem("LI", {0, 0, 0}, {1, 0, 0}), 2, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        // Z-X with a line: X = perp(n), Z = n x X, Y = -n.
        {"line Z-X", Elem("LI", {0, 0, 0}, {0, 1, 0}), 3, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        // Z-X with a plane: Z = r, X = n x r, Y = n.
        {"plane Z-X",
         Elem("PL", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}),
         3,
         {0, 0, 1},
         {1, 0, 0},
         {0, 1, 0}},
        // Y-Z with a plane: X = -n, Z = r x n, Y = r.
        {"plane Y-Z",
         Elem("PL", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
         2,
         {0, 0, -1},
         {-1, 0, 0},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        ASSERT_EQ(AlignPlane(f, c.e, c.plane), Outcome::Done);
        EXPECT_V3(Z(f), c.z.x, c.z.y, c.z.z);
        EXPECT_V3(X(f), c.x.x, c.x.y, c.x.z);
        EXPECT_V3(Y(f), c.y.x, c.y.y, c.y.z);
        EXPECT_V3(O(f), c.e.V1, c.e.V2, c.e.V3);
        ExpectOrthonormal(f);

        // The second function must give the same axes but leave the origin alone, so a non-zero
        // OrgX is set beforehand to show a move.
        Frame kept;
        kept.OrgX = 7;
        ASSERT_EQ(AlignPlaneKeepOrigin(kept, c.e, c.plane), Outcome::Done);
        EXPECT_V3(Z(kept), c.z.x, c.z.y, c.z.z);
        EXPECT_V3(O(kept), 7, 0, 0);
    }
}

TEST(PlaneAlignment, RefusalsAndFailuresLeaveTheFrame) {
    Frame start;
    start.OrgX = 3;
    const ElemRecord arc = Elem("AR", {1, 1, 1}, {0, 0, 1});
    struct Case {
        const char* name;
        ElemRecord e;
        Outcome a521, a523;
    };
    // The arc separates the two functions: 521 accepts it and 523 refuses it. Refused answers an
    // element type that cannot be used, Failed an accepted type whose direction or plane reference
    // has no length.
    const Case cases[] = {
        {"circle", Elem("CI", {1, 1, 1}, {0, 0, 1}), Outcome::Refused, Outcome::Refused},
        {"point", Elem("PT", {1, 1, 1}, {0, 0, 1}), Outcome::Refused, Outcome::Refused},
        {"sphere", Elem("SP", {1, 1, 1}, {25, 0.001f, 0}), Outcome::Refused, Outcome::Refused},
        {"arc", arc, Outcome::Done, Outcome::Refused},
        {"zero direction", Elem("LI", {1, 1, 1}, {0, 0, 0}), Outcome::Failed, Outcome::Failed},
        {"zero plane reference", Elem("PL", {1, 1, 1}, {0, 0, 1}, {0, 0, 0}), Outcome::Failed,
         Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = start;
        EXPECT_EQ(AlignPlane(f, c.e, 1), c.a521);
        if (c.a521 != Outcome::Done) {
            EXPECT_EQ(f, start);
        }
        // The arc case has just aligned this frame, so it is reset before the second function is
        // tried.
        f = start;
        EXPECT_EQ(AlignPlaneKeepOrigin(f, c.e, 1), c.a523);
        // Holds for the whole table because no case here expects Done from 523.
        EXPECT_EQ(f, start);
    }
    // With the inclined plane chosen 521 moves only the origin.
    Frame f = start;
    EXPECT_EQ(AlignPlane(f, Elem("LI", {1, 2, 3}, {0.6, 0, 0.8}), 4), Outcome::Done);
    EXPECT_V3(O(f), 1, 2, 3);
    EXPECT_V3(Z(f), 0, 0, 1);
}

TEST(PlaneAlignment, InclinedSystemAlwaysPerpendicular) {
    struct Case {
        const char* name;
        V3 n;
        V3 x; // expected where the formula gives it as written
        bool checkX;
    };
    // checkX is false where only orthonormality and Z are pinned down; the zero X in those rows is
    // a placeholder that is not compared.
    const Case cases[] = {
        {"N > 0", {0.6, 0, 0.8}, {0.8, 0, -0.6}, true},
        {"N < 0", {0.6, 0, -0.8}, {0.8, 0, 0.6}, true},
        {"N = 0", {0.6, 0.8, 0}, {0, 0, 0}, false},
        {"along X", {1, 0, 0}, {0, 0, -1}, true},
        {"tilted both ways", {0.3, -0.4, 0.866}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame incl;
        ASSERT_EQ(AlignInclinedPlane(incl, Elem("LI", {1, 2, 3}, c.n)), Outcome::Done);
        ExpectOrthonormal(incl);
        // The expected Z is scaled to unit length because (0.3, -0.4, 0.866) is slightly short.
        // Its third component would otherwise be off by about 0.00002, more than the tolerance of
        // 0.00001.
        const double len = std::sqrt(c.n.x * c.n.x + c.n.y * c.n.y + c.n.z * c.n.z);
        EXPECT_V3(Z(incl), c.n.x / len, c.n.y / len, c.n.z / len);
        if (c.checkX) EXPECT_V3(X(incl), c.x.x, c.x.y, c.x.z);
        EXPECT_V3(O(incl), 1, 2, 3);
    }
    Frame incl;
    // A plane element supplies X itself through its reference direction, here (0, 0, 1).
    ASSERT_EQ(AlignInclinedPlane(incl, Elem("PL", {1, 1, 1}, {0, 1, 0}, {0, 0, 1})), Outcome::Done);
    EXPECT_V3(X(incl), 0, 0, 1);
    // The snapshot is of an already aligned frame, so a reset to the default would be noticed as
    // well as a partial change.
    const Frame before = incl;
    EXPECT_EQ(AlignInclinedPlane(incl, Elem("CI", {}, {0, 0, 1})), Outcome::Refused);
    EXPECT_EQ(AlignInclinedPlane(incl, Elem("LI", {}, {0, 0, 0})), Outcome::Failed);
    EXPECT_EQ(incl, before);
}

TEST(OriginSetting, WithinThePlaneAndAlongChosenAxes) {
    Frame start;
    start.OrgX = 10, start.OrgY = 20, start.OrgZ = 30;
    struct Case {
        const char* name;
        int16_t plane;
        int option; // 0 = 531
        V3 origin;
    };
    // Option 1 moves both axes of the working plane, 2 the first, 3 the second, 4 the one across
    // the plane and 5 all three. In Y-Z the first axis is Y, so option 2 gives (10, 60, 30). In
    // the inclined plane all three coordinates move, even with option 2.
    const Case cases[] = {
        {"531 X-Y", 1, 0, {50, 60, 30}},          {"531 Y-Z", 2, 0, {10, 60, 70}},
        {"531 Z-X", 3, 0, {50, 20, 70}},          {"531 inclined", 4, 0, {50, 60, 70}},
        {"532 axes 1+2 X-Y", 1, 1, {50, 60, 30}}, {"532 axis 1 Y-Z", 2, 2, {10, 60, 30}},
        {"532 axis 2 X-Y", 1, 3, {10, 60, 30}},   {"532 axis 3 Z-X", 3, 4, {10, 60, 30}},
        {"532 all", 2, 5, {50, 60, 70}},          {"532 inclined", 4, 2, {50, 60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = start;
        if (c.option == 0)
            SetOrigin(f, 50, 60, 70, c.plane);
        else
            SetOriginByAxes(f, 50, 60, 70, c.plane, c.option);
        EXPECT_V3(O(f), c.origin.x, c.origin.y, c.origin.z);
        EXPECT_V3(Z(f), 0, 0, 1);
    }
    // In a turned frame the origin moves along the work axes, not the machine's.
    Frame turned;
    // Work X stays machine X and work Y becomes machine Z. Of (5, 6, 7) the 5 and the 7 therefore
    // lie in the work X-Y plane and are taken, while the 6 lies along work Z and is dropped.
    Rotate(turned, Axis::X, 90); // work Z = machine -Y
    SetOrigin(turned, 5, 6, 7, 1);
    EXPECT_V3(O(turned), 5, 0, 7);
}

// Pins the sense of rotation: a positive quarter turn about Z carries X to Y, about X carries Z to
// -Y, and about Y carries Z to X.
TEST(Rotation, QuarterTurnsAboutEachAxis) {
    Frame f;
    Rotate(f, Axis::Z, 90);
    EXPECT_V3(X(f), 0, 1, 0);
    EXPECT_V3(Z(f), 0, 0, 1);
    f = Frame{};
    Rotate(f, Axis::X, 90);
    EXPECT_V3(Z(f), 0, -1, 0);
    EXPECT_V3(X(f), 1, 0, 0);
    f = Frame{};
    Rotate(f, Axis::Y, 90);
    EXPECT_V3(Z(f), 1, 0, 0);
    EXPECT_V3(X(f), 0, 0, -1);
    // A second turn on an already turned frame checks that the axes stay orthonormal and that
    // rotating does not move the origin.
    f.OrgX = 4;
    Rotate(f, Axis::Z, 30);
    ExpectOrthonormal(f);
    EXPECT_EQ(f.OrgX, 4);
}

TEST(AxisAlignment, LinesAndPoints) {
    const ElemRecord lineY = Elem("LI", {5, 5, 7}, {0, 1, 0});
    const ElemRecord lineX = Elem("LI", {5, 5, 7}, {1, 0, 0});
    struct Case {
        const char* name;
        ElemRecord e;
        int16_t plane;
        AxisAlignment kind;
        AxisChoice choice;
        V3 z, x, origin;
    };
    // Circle at work (x, z) = (3, 4) in the Z-X plane.
    const ElemRecord circle = Elem("CI", {3, 9, 4}, {0, 1, 0});
    // Axis and ArbitraryAxis move the origin to a line's position within the working plane, so (5,
    // 5, 7) gives (5, 5, 0) in X-Y; the two kinds ending in 2 leave it. A point or circle gives
    // the direction from the origin to its position instead, (3, 4) becoming (0.6, 0.8), and moves
    // nothing. The senses differ between kinds: for the line along X with choice Y, 542 points
    // work Y along the line and 544 against it. The ellipse row expects the default frame
    // unchanged although the outcome is Done.
    const Case cases[] = {
        {"541 line X-Y",
         lineY,
         1,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0, 0, 1},
         {0, 1, 0},
         {5, 5, 0}},
        {"543 line X-Y",
         lineY,
         1,
         AxisAlignment::Axis2,
         AxisChoice::X,
         {0, 0, 1},
         {0, 1, 0},
         {0, 0, 0}},
        {"541 circle Z-X",
         circle,
         3,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0.6, 0, 0.8},
         {0.8, 0, -0.6},
         {0, 0, 0}},
        {"543 circle Z-X",
         circle,
         3,
         AxisAlignment::Axis2,
         AxisChoice::X,
         {-0.6, 0, -0.8},
         {-0.8, 0, 0.6},
         {0, 0, 0}},
        {"542 line X-Y, Y",
         lineX,
         1,
         AxisAlignment::ArbitraryAxis,
         AxisChoice::Y,
         {0, 0, 1},
         {0, -1, 0},
         {5, 5, 0}},
        {"542 line X-Y, Z",
         lineX,
         1,
         AxisAlignment::ArbitraryAxis,
         AxisChoice::Z,
         {1, 0, 0},
         {0, 0, -1},
         {5, 5, 0}},
        {"544 line X-Y, Y",
         lineX,
         1,
         AxisAlignment::ArbitraryAxis2,
         AxisChoice::Y,
         {0, 0, 1},
         {0, 1, 0},
         {0, 0, 0}},
        {"541 line Y-Z",
         Elem("LI", {5, 5, 7}, {0, 0.6, 0.8}),
         2,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0, -0.8, 0.6},
         {1, 0, 0},
         {0, 5, 7}},
        {"541 line Z-X",
         Elem("LI", {5, 5, 7}, {0.6, 0, 0.8}),
         3,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0.6, 0, 0.8},
         {0.8, 0, -0.6},
         {5, 0, 7}},
        {"543 line Z-X",
         Elem("LI", {5, 5, 7}, {0.6, 0, 0.8}),
         3,
         AxisAlignment::Axis2,
         AxisChoice::X,
         {-0.8, 0, 0.6},
         {0.6, 0, 0.8},
         {0, 0, 0}},
        {"541 point X-Y",
         Elem("PT", {3, 4, 9}, {}),
         1,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0, 0, 1},
         {0.6, 0.8, 0},
         {0, 0, 0}},
        {"541 ellipse",
         Elem("EL", {3, 4, 9}, {0, 1, 0}),
         1,
         AxisAlignment::Axis,
         AxisChoice::X,
         {0, 0, 1},
         {1, 0, 0},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        ASSERT_EQ(AlignAxis(f, c.e, c.plane, c.kind, c.choice), Outcome::Done);
        EXPECT_V3(Z(f), c.z.x, c.z.y, c.z.z);
        EXPECT_V3(X(f), c.x.x, c.x.y, c.x.z);
        EXPECT_V3(O(f), c.origin.x, c.origin.y, c.origin.z);
        ExpectOrthonormal(f);
    }
}

// An element whose axis lies within a degree of the working plane's normal
// has no direction in the plane: what is left there is its fit's scatter.
// It is refused as such, and so is a point, circle or sphere at the work
// origin within the counters' resolution: the way to it is the rounding
// left over. The frame stays.
TEST(AxisAlignment, DegenerateElementsLeaveTheFrame) {
    // A shifted origin shows that distances are measured from the frame's origin: the circle at
    // (1, 2, 50) lies directly over it, although it is far from the machine's zero.
    Frame start;
    start.OrgX = 1, start.OrgY = 2;
    // A unit direction `deg` degrees off the axis `normal` (0 X, 1 Y, 2 Z),
    // leaning towards the next axis.
    auto off = [](int normal, double deg) {
        double d[3] = {0, 0, 0};
        d[normal] = std::cos(deg * std::numbers::pi / 180);
        // The remainder wraps the lean from Z round to X: off(2, 0.5) is about (0.0087, 0, 1).
        d[(normal + 1) % 3] = std::sin(deg * std::numbers::pi / 180);
        return V3{d[0], d[1], d[2]};
    };
    struct Case {
        const char* name;
        ElemRecord e;
        int16_t plane;
        Outcome outcome;
    };
    const Outcome stands = Outcome::StandsOnPlane;
    // Only the offset within the working plane counts. The point at (1.0004, 2.0003) is 0.0005
    // away, and the sphere's 9 along Y is ignored in Z-X. Circles, points and spheres are judged
    // by position and report AtOrigin, while lines, cylinders, cones and planes are judged by
    // direction and report StandsOnPlane.
    const Case cases[] = {
        {"circle over the origin", Elem("CI", {1, 2, 50}, {0, 0, 1}), 1, Outcome::AtOrigin},
        {"point half a step off the origin", Elem("PT", {1.0004, 2.0003, 7}, {}), 1,
         Outcome::AtOrigin},
        {"sphere beside the origin across Z-X", Elem("SP", {1, 9, 0}, {25, 0, 0}), 3,
         Outcome::AtOrigin},
        {"line along the plane normal", Elem("LI", {4, 4, 4}, {0, 0, 1}), 1, stands},
        {"line along X in Y-Z", Elem("LI", {4, 4, 4}, {1, 0, 0}), 2, stands},
        {"line along Y in Z-X", Elem("LI", {4, 4, 4}, {0, 1, 0}), 3, stands},
        {"cylinder 0.5 deg off upright", Elem("CY", {4, 4, 4}, off(2, 0.5)), 1, stands},
        {"cone 0.99 deg off upright", Elem("CO", {4, 4, 4}, off(2, 0.99)), 1, stands},
        {"cone 0.5 deg off X in Y-Z", Elem("CO", {4, 4, 4}, off(0, 0.5)), 2, stands},
        {"cylinder 0.5 deg off Y in Z-X", Elem("CY", {4, 4, 4}, off(1, 0.5)), 3, stands},
        {"plane lying in X-Y", Elem("PL", {4, 4, 4}, off(2, 0.2)), 1, stands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal has to come before any change to the frame, whichever kind is asked for, so
        // each one starts from a fresh copy.
        for (AxisAlignment kind : {AxisAlignment::Axis, AxisAlignment::ArbitraryAxis,
                                   AxisAlignment::Axis2, AxisAlignment::ArbitraryAxis2}) {
            Frame f = start;
            EXPECT_EQ(AlignAxis(f, c.e, c.plane, kind, AxisChoice::Y), c.outcome);
            EXPECT_EQ(f, start);
        }
    }
}

// Past a degree from the normal the axis has a direction in the plane and
// aligns to it, whichever plane; past the counters' resolution from the
// origin a point gives its direction.
TEST(AxisAlignment, AnAxisPastADegreeFromTheNormalAligns) {
    // Together with the 0.99 degree cone refused above, 1.05 degrees brackets the limit closely
    // from the other side.
    const double deg = 1.05 * std::numbers::pi / 180;
    const double s = std::sin(deg), c = std::cos(deg);
    struct Case {
        const char* name;
        ElemRecord e;
        int16_t plane;
        V3 x; // the new X
    };
    // The part left in the plane is tiny, a sine of about 0.018 or an offset of 0.0015, yet the
    // new X must come out at unit length. The circle at Y -0.0012 also shows that the sign of the
    // offset is kept.
    const Case cases[] = {
        {"cylinder in X-Y", Elem("CY", {4, 4, 4}, {0, s, c}), 1, {0, 1, 0}},
        {"cone in X-Y", Elem("CO", {4, 4, 4}, {s, 0, c}), 1, {1, 0, 0}},
        {"point a step and a half off the origin", Elem("PT", {0.0015, 0, 3}, {}), 1, {1, 0, 0}},
        {"circle past a step off the origin",
         Elem("CI", {0, -0.0012, 0}, {0, 0, 1}),
         1,
         {0, -1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Frame f;
        ASSERT_EQ(AlignAxis(f, k.e, k.plane, AxisAlignment::Axis, AxisChoice::X), Outcome::Done);
        EXPECT_V3(X(f), k.x.x, k.x.y, k.x.z);
        ExpectOrthonormal(f);
    }
}

} // namespace
} // namespace coordsys
