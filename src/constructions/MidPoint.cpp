/*
 * Computes the point midway between two elements. Choose maps the pair of record types to one of
 * four cases, and MidPoint runs that case's geometry in double precision. A pair without a result
 * gives nullopt, either from TwoLines or from the closing test for non-finite values.
 */
#include "constructions/MidPoint.h"

#include <cmath>

#include "kernel/ElemRecord.h"

namespace constructions {

namespace {

Vec3 Position(const kernel::ElemRecord& r) {
    return {r.V1, r.V2, r.V3};
}
Vec3 Direction(const kernel::ElemRecord& r) {
    return {r.V4, r.V5, r.V6};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 Add(const Vec3& a, const Vec3& b, double s = 1) {
    return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
Vec3 Mean(const Vec3& a, const Vec3& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

enum class Case { Mean, TwoLines, PointAxis, PointPlane };

// Starts from the plain mean, and a later match replaces an earlier one. The plane case asks for
// exactly "PT", so a circle and a plane stay with the mean, as do two cylinders.
Case Choose(const std::string& t1, const std::string& t2) {
    Case c = Case::Mean;
    if (t1 == "LI" && t2 == "LI") c = Case::TwoLines;
    if ((kernel::IsPointElem(t1) && kernel::IsAxisElem(t2)) ||
        (kernel::IsAxisElem(t1) && kernel::IsPointElem(t2)))
        c = Case::PointAxis;
    if ((t1 == "PT" && t2 == "PL") || (t1 == "PL" && t2 == "PT")) c = Case::PointPlane;
    return c;
}

std::optional<Vec3> TwoLines(const kernel::ElemRecord& a, const kernel::ElemRecord& b) {
    const Vec3 p1 = Position(a), d1 = Direction(a), p2 = Position(b), d2 = Direction(b);
    const double c = Dot(d1, d2);
    const Vec3 u = Add(Vec3{c * d1[0], c * d1[1], c * d1[2]}, d2, -1);
    const Vec3 w = Add(d1, d2, -c);
    const double du = Dot(d2, u), dw = Dot(d1, w);
    // Proportional directions leave no common perpendicular. The test uses
    // their cross product, so no cosine of either line divides.
    const Vec3 cross = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                        d1[0] * d2[1] - d1[1] * d2[0]};
    if ((cross[0] == 0 && cross[1] == 0 && cross[2] == 0) || du == 0 || dw == 0)
        return std::nullopt;
    // Each parameter runs from the stored point to the foot of the common perpendicular. Lines
    // through (0,0,0) along (1,0,0) and through (4,3,2) along (0,1,0) give t1 = 4 and t2 = -3, so
    // the feet are (4,0,0) and (4,0,2) and the result is (4,0,1).
    const double t2 = -Dot(Add(p2, p1, -1), u) / du;
    const double t1 = -Dot(Add(p1, p2, -1), w) / dw;
    return Mean(Add(p1, d1, t1), Add(p2, d2, t2));
}

} // namespace

std::optional<Vec3> MidPoint(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    std::optional<Vec3> m;
    switch (Choose(first.Type, second.Type)) {
    case Case::Mean:
        m = Mean(Position(first), Position(second));
        break;
    case Case::TwoLines:
        m = TwoLines(first, second);
        break;
    case Case::PointAxis: {
        const bool firstIsPoint = kernel::IsPointElem(first.Type) != 0;
        const auto& point = firstIsPoint ? first : second;
        const auto& axis = firstIsPoint ? second : first;
        const Vec3 p = Position(point), a = Position(axis), d = Direction(axis);
        // The foot needs a unit direction, as nothing divides by its length. For the X axis and
        // the point (4,6,0) the foot is (4,0,0) and the result (4,3,0).
        m = Mean(Add(a, d, Dot(Add(p, a, -1), d)), p);
        break;
    }
    case Case::PointPlane: {
        const auto& point = first.Type == "PT" ? first : second;
        const auto& plane = first.Type == "PT" ? second : first;
        const Vec3 p = Position(point), n = Direction(plane);
        // Half the signed distance to the plane, applied along the normal. The normal enters
        // twice, so its sign does not matter: a point at height 10 over a plane at 0 ends at 5.
        m = Add(p, n, Dot(Add(Position(plane), p, -1), n) / 2);
        break;
    }
    }
    if (m && !(std::isfinite((*m)[0]) && std::isfinite((*m)[1]) && std::isfinite((*m)[2])))
        return std::nullopt;
    return m;
}

} // namespace constructions
