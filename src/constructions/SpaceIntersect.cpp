/*
 * Intersects an axis-type element with a cylinder, cone, sphere or plane in space. SpaceIntersect
 * picks the solver by the two record types; the curved surfaces each lead to a quadratic in the
 * distance along the line, of which the smaller root is kept, and PlaneLineCross solves the linear
 * case. CalSpaceIntersect runs this on point-buffer records 1 and 2 and hands the Outcome to
 * Conclude.
 */
#include "constructions/SpaceIntersect.h"
#include "programlines/CommandCodes.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"

#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {

namespace {

// The error heading, then what the error is.
constexpr int16_t kMsgParallel = 363;
constexpr int16_t kMsgLineAlongPlane = 1616;

bool IsLine(const std::string& t) {
    return kernel::IsAxisElem(t) != 0;
}
Outcome Missed() {
    return Outcome::Fail(kMsgNoResult, platform::vbInformation);
}

// Takes the parts of the line's direction and offset across the axis, w and e, and solves |e + t
// w| = r. The cylinder's length plays no part. Dividing by aa lets the axis direction have a
// length other than 1.
Outcome LineCylinder(const kernel::ElemRecord& cyl, const kernel::ElemRecord& line) {
    const Vec3 P = Pos(cyl), a = Dir(cyl), Q = Pos(line), d = Unit(Dir(line));
    const double r = cyl.V7 / 2.0, aa = Dot(a, a);
    if (!(aa > 0)) return Outcome::Fault();
    const Vec3 qp = Add(Q, P, -1);
    const double h = Dot(d, a) / aa, l = Dot(a, qp) / aa;
    const Vec3 w = Add(d, a, -h), e = Add(qp, a, -l);
    const double A = Dot(w, w), B = 2 * Dot(w, e), C = Dot(e, e) - r * r;
    const double D = B * B - 4 * A * C;
    if (D < 0) return Missed();
    // Here w is zero, which also makes D zero, so a parallel line passes the miss test whatever
    // its distance and must stop before the division.
    if (A == 0) return Outcome::Fault(); // along the axis
    // A is positive, so this is the smaller root. For diameter 10 about the Z axis and a line from
    // (-20,3,0) along X, D = 64 and t = 16, which gives (-4,3,0).
    const double t = (-B - std::sqrt(D)) / (2 * A);
    return Outcome::Of(NewElem("PT", Add(Q, d, t)));
}

// Solves (a.x)^2 = cos^2(theta/2) |x|^2 for x measured from the apex, with a as a unit vector and
// theta in radians. The squares admit both halves of the double cone.
Outcome LineCone(const kernel::ElemRecord& cone, const kernel::ElemRecord& line) {
    const Vec3 P = Pos(cone), a = Dir(cone), Q = Pos(line), d = Unit(Dir(line));
    const double r = cone.V7 / 2.0, theta = cone.V8;
    const double tanHalf = std::tan(theta / 2);
    if (tanHalf == 0) return Outcome::Fault(); // no apex
    // The apex; a negative angle puts it on the other side of P.
    const Vec3 V = Add(P, a, -r / tanHalf);
    const double c = std::cos(theta / 2), c2 = c * c;
    const Vec3 q = Add(Q, V, -1);
    const double ad = Dot(a, d), aq = Dot(a, q);
    const double A = ad * ad / c2 - Dot(d, d);
    const double B = 2 * (ad * aq / c2 - Dot(d, q));
    const double C = aq * aq / c2 - Dot(q, q);
    const double D = B * B - 4 * A * C;
    if (D < 0) return Missed();
    if (A == 0) return Outcome::Fault(); // along a generator
    const double t1 = (-B + std::sqrt(D)) / (2 * A), t2 = (-B - std::sqrt(D)) / (2 * A);
    // A can be negative, which swaps the order of the roots. With the apex at the origin, a 90
    // degree angle about Z and a line from (-20,0,5) along X, A = -1 and the roots are 15 and 25;
    // 15 gives (-5,0,5).
    return Outcome::Of(NewElem("PT", Add(Q, d, std::min(t1, t2))));
}

Outcome LineSphere(const kernel::ElemRecord& sphere, const kernel::ElemRecord& line) {
    const Vec3 S = Pos(sphere), Q = Pos(line), d = Dir(line);
    const double R = sphere.V4 / 2.0;
    const Vec3 qs = Add(Q, S, -1);
    // The quadratic's leading coefficient is taken as 1, so the line's stored direction must be a
    // unit vector.
    const double b = Dot(qs, d);
    const double D = b * b - (Dot(qs, qs) - R * R);
    if (D < 0) return Missed();
    return Outcome::Of(NewElem("PT", Add(Q, d, -b - std::sqrt(D))));
}

} // namespace

// Whichever record is not the "PL" is used as the line, so the caller must make sure that one of
// them is a plane. A line lying in the plane fails like a parallel one.
PlaneLineResult PlaneLineCross(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    const bool firstIsPlane = first.Type == "PL";
    const kernel::ElemRecord& plane = firstIsPlane ? first : second;
    const kernel::ElemRecord& line = firstIsPlane ? second : first;
    const Vec3 P0 = Pos(plane), N = Dir(plane), L0 = Pos(line), D = Dir(line);
    PlaneLineResult r;
    const double nd = Dot(N, D);
    if (nd == 0) {
        r.failure = Failure{kMsgParallel, platform::vbInformation, false, kMsgLineAlongPlane};
        return r;
    }
    // The lengths of N and D cancel out. A plane at height 10 and a line from the origin along
    // (0,0.6,0.8) give 10 / 0.8 = 12.5 and the point (0,7.5,10).
    r.point = Add(L0, D, Dot(N, Add(P0, L0, -1)) / nd);
    return r;
}

// Order matters for the curved surfaces: they must come first, so "LI" then "CY" is a miss. Two
// cylinders intersect the first one's surface with the second one's axis. A plane may stand on
// either side.
Outcome SpaceIntersect(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    const std::string &t1 = first.Type, &t2 = second.Type;
    Outcome o = Missed(); // a pair of no case
    if (t1 == "CY" && IsLine(t2))
        o = LineCylinder(first, second);
    else if (t1 == "CO" && IsLine(t2))
        o = LineCone(first, second);
    else if (t1 == "SP" && IsLine(t2))
        o = LineSphere(first, second);
    else if ((IsLine(t1) && t2 == "PL") || (t1 == "PL" && IsLine(t2))) {
        const PlaneLineResult p = PlaneLineCross(first, second);
        if (p.failure) {
            // Clears the default miss, then copies the whole failure, because Outcome::Fail cannot
            // carry the detail message.
            o = Outcome{};
            o.failure = p.failure;
        } else {
            o = Outcome::Of(NewElem("PT", p.point));
        }
    }
    for (const auto& r : o.push)
        if (!Storable(r)) return Outcome::Fault();
    return o;
}

void CalSpaceIntersect(measuring::CommandCycle& c, int16_t& flag) {
    flag = 0;
    // Under another command nothing is concluded and the flag stays 0.
    if (c.State().CurMeasuCode != codes::kSpaceIntersection) return;
    auto& ks = c.Kernel();
    Conclude(c, flag, SpaceIntersect(ks.PointBuf[1], ks.PointBuf[2]));
}

} // namespace constructions
