#include "platform/sim/Part.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::sim {
namespace {

double BlockDistance(const Block& b, const Vec3& p) {
    // Exact distance to a box: outside part plus the (negative) inside part.
    double cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2, cz = (b.min.z + b.max.z) / 2;
    double hx = (b.max.x - b.min.x) / 2, hy = (b.max.y - b.min.y) / 2, hz = (b.max.z - b.min.z) / 2;
    double qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy, qz = std::abs(p.z - cz) - hz;
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0), oz = std::max(qz, 0.0);
    return std::sqrt(ox * ox + oy * oy + oz * oz) + std::min(std::max(qx, std::max(qy, qz)), 0.0);
}

double CylinderDistance(const VCylinder& c, const Vec3& p) {
    double r = c.diameter / 2;
    double dr = std::hypot(p.x - c.cx, p.y - c.cy) - r;
    double zc = (c.zBottom + c.zTop) / 2, hz = (c.zTop - c.zBottom) / 2;
    double dz = std::abs(p.z - zc) - hz;
    double ox = std::max(dr, 0.0), oz = std::max(dz, 0.0);
    return std::sqrt(ox * ox + oz * oz) + std::min(std::max(dr, dz), 0.0);
}

double SphereDistance(const Sphere& s, const Vec3& p) {
    return std::sqrt((p.x - s.centre.x) * (p.x - s.centre.x) +
                     (p.y - s.centre.y) * (p.y - s.centre.y) +
                     (p.z - s.centre.z) * (p.z - s.centre.z)) -
           s.diameter / 2;
}

// Root of (r0 z0 / (s + r0))^2 + (z1 / (s + 1))^2 - 1 by bisection, carried
// on until the bracket no longer shrinks in double precision.
double EllipseRoot(double r0, double z0, double z1, double g) {
    const double n0 = r0 * z0;
    double s0 = z1 - 1, s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1, s = 0;
    for (int i = 0; i < 1100; ++i) {
        s = (s0 + s1) / 2;
        if (s == s0 || s == s1) break;
        const double a = n0 / (s + r0), b = z1 / (s + 1);
        const double v = a * a + b * b - 1;
        if (v > 0)
            s0 = s;
        else if (v < 0)
            s1 = s;
        else
            break;
    }
    return s;
}

// Unsigned distance from (y0, y1), both >= 0, to the ellipse with semi-axes
// e0 >= e1 > 0 along the coordinate axes; exact to double precision for
// points inside and outside.
double EllipseDistance(double e0, double e1, double y0, double y1) {
    if (y1 > 0) {
        if (y0 > 0) {
            const double z0 = y0 / e0, z1 = y1 / e1, g = z0 * z0 + z1 * z1 - 1;
            if (g == 0) return 0;
            const double r0 = (e0 / e1) * (e0 / e1);
            const double s = EllipseRoot(r0, z0, z1, g);
            const double x0 = r0 * y0 / (s + r0), x1 = y1 / (s + 1);
            return std::hypot(x0 - y0, x1 - y1);
        }
        return std::abs(y1 - e1);
    }
    const double numer = e0 * y0, denom = e0 * e0 - e1 * e1;
    if (numer < denom) {
        const double xd = numer / denom;
        const double x0 = e0 * xd, x1 = e1 * std::sqrt(1 - xd * xd);
        return std::hypot(x0 - y0, x1);
    }
    return std::abs(y0 - e0);
}

double EllipticBossDistance(const EllipticBoss& e, const Vec3& p) {
    const double t = e.angleDeg * std::numbers::pi / 180;
    const double dx = p.x - e.cx, dy = p.y - e.cy;
    // Into the boss's own axes; the distance is symmetric in both.
    const double u = std::abs(dx * std::cos(t) + dy * std::sin(t));
    const double v = std::abs(-dx * std::sin(t) + dy * std::cos(t));
    const double a = e.semiMajor, b = e.semiMinor;
    const bool inside = (u / a) * (u / a) + (v / b) * (v / b) < 1;
    const double dr = (inside ? -1 : 1) * EllipseDistance(a, b, u, v);
    const double zc = (e.zBottom + e.zTop) / 2, hz = (e.zTop - e.zBottom) / 2;
    const double dz = std::abs(p.z - zc) - hz;
    const double ox = std::max(dr, 0.0), oz = std::max(dz, 0.0);
    return std::sqrt(ox * ox + oz * oz) + std::min(std::max(dr, dz), 0.0);
}

// Exact distance to a capped cone, worked in the half-plane (radius, height)
// through the axis with the height measured from mid-height.
double ConeDistance(const ConeBoss& c, const Vec3& p) {
    const double r1 = c.bottomDiameter / 2, r2 = c.TopDiameter() / 2;
    const double h = (c.zTop - c.zBottom) / 2;
    const double qx = std::hypot(p.x - c.cx, p.y - c.cy), qy = p.z - (c.zBottom + c.zTop) / 2;
    // Nearest on the bottom or top face.
    const double cax = qx - std::min(qx, qy < 0 ? r1 : r2), cay = std::abs(qy) - h;
    // Nearest on the slant side, from the top rim (r2, h) to the bottom rim.
    const double k2x = r2 - r1, k2y = 2 * h;
    const double t =
        std::clamp(((r2 - qx) * k2x + (h - qy) * k2y) / (k2x * k2x + k2y * k2y), 0.0, 1.0);
    const double cbx = qx - r2 + k2x * t, cby = qy - h + k2y * t;
    const double s = (cbx < 0 && cay < 0) ? -1 : 1;
    return s * std::sqrt(std::min(cax * cax + cay * cay, cbx * cbx + cby * cby));
}

template <class T> const T* Named(const std::vector<T>& v, const std::string& name) {
    for (const T& t : v)
        if (t.name == name) return &t;
    return nullptr;
}

} // namespace

double Part::Distance(const Vec3& p) const {
    double d = std::numeric_limits<double>::infinity();
    for (const Block& b : blocks)
        d = std::min(d, BlockDistance(b, p));
    for (const VCylinder& c : bosses)
        d = std::min(d, CylinderDistance(c, p));
    for (const Sphere& s : spheres)
        d = std::min(d, SphereDistance(s, p));
    for (const EllipticBoss& e : ellipticBosses)
        d = std::min(d, EllipticBossDistance(e, p));
    for (const ConeBoss& c : cones)
        d = std::min(d, ConeDistance(c, p));
    for (const Ramp& r : ramps) {
        // Intersection of half-spaces: the largest signed face distance is
        // exact inside and never more than the true distance outside.
        const Vec3 n = r.TopNormal();
        const double top = n.x * (p.x - r.min.x) + n.z * (p.z - r.zLow);
        const double sides =
            std::max({r.min.x - p.x, p.x - r.maxX, r.min.y - p.y, p.y - r.maxY, r.min.z - p.z});
        d = std::min(d, std::max(top, sides));
    }
    // A bore is cut as an endless cylinder: with ends of its own, the cut's
    // distance would fall short just above the face it opens into and the tip
    // would seem to touch air over the hole.
    for (const VCylinder& c : bores)
        d = std::max(d, c.diameter / 2 - std::hypot(p.x - c.cx, p.y - c.cy));
    return d;
}

const VCylinder* Part::Bore(const std::string& name) const {
    return Named(bores, name);
}
const VCylinder* Part::Boss(const std::string& name) const {
    return Named(bosses, name);
}
const Sphere* Part::SphereNamed(const std::string& name) const {
    return Named(spheres, name);
}
const Block* Part::BlockNamed(const std::string& name) const {
    return Named(blocks, name);
}
const EllipticBoss* Part::EllipticBossNamed(const std::string& name) const {
    return Named(ellipticBosses, name);
}
const ConeBoss* Part::ConeNamed(const std::string& name) const {
    return Named(cones, name);
}
const Ramp* Part::RampNamed(const std::string& name) const {
    return Named(ramps, name);
}

Vec3 Ramp::TopNormal() const {
    const double a = tiltDeg * std::numbers::pi / 180;
    return {-std::sin(a), 0, std::cos(a)};
}

double Ramp::TopZ(double x) const {
    return zLow + (x - min.x) * std::tan(tiltDeg * std::numbers::pi / 180);
}

double ConeBoss::TopDiameter() const {
    return bottomDiameter - 2 * (zTop - zBottom) * std::tan(apexAngleDeg * std::numbers::pi / 360);
}
double ConeBoss::ApexZ() const {
    return zBottom + bottomDiameter / 2 / std::tan(apexAngleDeg * std::numbers::pi / 360);
}

Part Part::Default() {
    Part p;
    p.blocks.push_back({"plate", {50, 40, -20}, {250, 160, 0}});
    p.blocks.push_back({"step", {210, 120, 0}, {250, 160, 5}});
    p.bores.push_back({"bore1", 100, 80, 20, -21, 1});
    p.bores.push_back({"bore2", 180, 70, 12, -21, 1});
    p.bosses.push_back({"boss1", 150, 130, 16, 0, 10});
    p.spheres.push_back({"sphere1", {80, 135, 12.5}, 25});
    // Placed clear of the other features and of the plate-top points the
    // plane and edge checks touch.
    p.ellipticBosses.push_back({"ellipse1", 215, 95, 12, 7, 30, 0, 8});
    p.cones.push_back({"cone1", 120, 135, 20, 40, 0, 10});
    p.ramps.push_back({"ramp1", {224, 47, 0}, 246, 66, 1, 15});
    return p;
}

} // namespace platform::sim
