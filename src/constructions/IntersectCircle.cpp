#include "constructions/IntersectCircle.h"
#include "programlines/CommandCodes.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"

#include "constructions/SpaceIntersect.h"
#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {

namespace {

constexpr int16_t kMsgNoSection = 462;

Outcome NoSection() {
    return Outcome::Fail(kMsgNoSection, platform::vbInformation);
}

kernel::ElemRecord Circle(const Vec3& centre, const Vec3& normal, double diameter) {
    kernel::ElemRecord r = NewElem("CI", centre, normal);
    r.V7 = static_cast<float>(diameter);
    return r;
}

Outcome TwoSpheres(const kernel::ElemRecord& one, const kernel::ElemRecord& two) {
    const Vec3 C1 = Pos(one), C2 = Pos(two);
    const double r1 = one.V4 / 2.0, r2 = two.V4 / 2.0;
    const double d = static_cast<float>(Norm(Add(C1, C2, -1)));
    const double s = (r1 + r2 + d) / 2;
    if (d == 0 || s == 0) return NoSection();
    // Heron: the triangle of the two centres and a point of the circle.
    const double area2 = s * (s - r1) * (s - r2) * (s - d);
    if (area2 < 0) return Outcome::Fault(); // apart, or one inside the other
    const double h = 2 * std::sqrt(area2) / d;
    // Signed distance from the first centre to the circle's plane along the
    // way to the second: negative when the plane lies behind the first.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const Vec3 n = Unit(Add(C2, C1, -1));
    return Outcome::Of(Circle(Add(C1, n, a), n, 2 * h));
}

Outcome SpherePlane(const kernel::ElemRecord& sphere, const kernel::ElemRecord& plane) {
    // Differences, products and sums in 32-bit floats, as the touching test
    // is exact.
    const float r = sphere.V4 / 2.0f;
    const float px = plane.V1 - sphere.V1, py = plane.V2 - sphere.V2, pz = plane.V3 - sphere.V3;
    const float t = px * plane.V4 + py * plane.V5 + pz * plane.V6;
    if (t * t > r * r) return NoSection();
    const Vec3 M{sphere.V1 + t * plane.V4, sphere.V2 + t * plane.V5, sphere.V3 + t * plane.V6};
    const Vec3 n = Unit(Dir(plane));
    if (t * t == r * r) return Outcome::Of(NewElem("PT", M, n));
    return Outcome::Of(Circle(M, n, 2 * std::sqrt(static_cast<double>(r * r - t * t))));
}

Outcome AxisPlane(const kernel::ElemRecord& first, const kernel::ElemRecord& second,
                  const kernel::ElemRecord& solid) {
    const PlaneLineResult q = PlaneLineCross(first, second);
    if (q.failure) {
        Outcome o;
        o.failure = q.failure;
        return o;
    }
    const Vec3 Q = q.point, A = Pos(solid), U = Unit(Dir(solid));
    if (solid.Type == "CY") return Outcome::Of(Circle(Q, U, solid.V7));
    const double W = Norm(Add(Q, A, -1));
    if (!(W > 0)) return Outcome::Fault(); // the plane through the cone's axis point
    const Vec3 u = Scale(Add(Q, A, -1), 1 / W);
    bool ahead = true;
    for (int i = 0; i < 3; ++i)
        ahead = ahead && std::fabs(static_cast<float>(u[i]) - static_cast<float>(U[i])) < 0.0001f;
    const double theta = solid.V8;
    const bool widening = ahead ? theta > 0 : theta <= 0;
    const double change = 2 * W * std::tan(std::fabs(theta) / 2);
    return Outcome::Of(Circle(Q, U, widening ? solid.V7 + change : solid.V7 - change));
}

} // namespace

Outcome IntersectCircle(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    using K = partprogram::ElementKind;
    const auto kinds = KindsTakenBy(codes::kIntersectionCircle, first, second);
    if (!kinds) return Outcome::Fail();
    // A sphere with a sphere or a plane, or a cylinder's or cone's axis with a plane.
    const auto [k1, k2] = *kinds;
    Outcome o = Outcome::Fail();
    if (k1 == K::Sphere && k2 == K::Sphere)
        o = TwoSpheres(first, second);
    else if (k1 == K::Sphere)
        o = SpherePlane(first, second);
    else if (k2 == K::Sphere)
        o = SpherePlane(second, first);
    else if (k2 == K::Plane)
        o = AxisPlane(first, second, first);
    else
        o = AxisPlane(first, second, second);
    for (const auto& r : o.push)
        if (!Storable(r)) return Outcome::Fault();
    return o;
}

void CalIntersectCircle(measuring::CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& ks = c.Kernel();
    const Outcome o = IntersectCircle(ks.PointBuf[1], ks.PointBuf[2]);
    if (o.ok()) {
        ks.CurDirL = o.push.back().V4;
        ks.CurDirM = o.push.back().V5;
        ks.CurDirN = o.push.back().V6;
    }
    Conclude(c, flag, o);
}

} // namespace constructions
