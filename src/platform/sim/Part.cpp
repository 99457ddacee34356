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
    // Slots are cut the same way: endless along Z.
    for (const Slot& s : cutSlots)
        d = std::max(d, -s.TopDistance(p.x, p.y));
    return d;
}

namespace {

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Signed distance to an axis-parallel rectangle (any corner order).
double RectTopDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double qx = std::abs(x - cx) - std::abs(x1 - x0) / 2;
    const double qy = std::abs(y - cy) - std::abs(y1 - y0) / 2;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0);
}

} // namespace

void Slot::EndCentre(int end, double& x, double& y) const {
    const double a = angleDeg * std::numbers::pi / 180, h = (end == 0 ? -0.5 : 0.5) * length;
    x = cx + h * std::cos(a);
    y = cy + h * std::sin(a);
}

double Slot::TopDistance(double x, double y) const {
    double ax = 0, ay = 0, bx = 0, by = 0;
    EndCentre(0, ax, ay);
    EndCentre(1, bx, by);
    return SegmentDistance(x, y, ax, ay, bx, by) - width / 2;
}

double Mark::TopDistance(double x, double y) const {
    if (disc) return std::hypot(x - cx, y - cy) - diameter / 2;
    return RectTopDistance(x, y, x0, y0, x1, y1);
}

double Blob::TopDistance(double x, double y) const {
    switch (shape) {
    case Shape::Disc:
        return std::hypot(x - x0, y - y0) - size / 2;
    case Shape::Rect:
        return RectTopDistance(x, y, x0, y0, x1, y1);
    default:
        return SegmentDistance(x, y, x0, y0, x1, y1) - size / 2;
    }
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

    // For the camera, off the plate. In the corner beyond the step a glass
    // calibration plate with chrome circles 3 mm across on an 8 mm grid and
    // two chrome lines.
    p.blocks.push_back({"calplate", {264, 166, -5}, {296, 198, 0}});
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Mark m;
            m.name = "cal" + std::to_string(row + 1) + std::to_string(col + 1);
            m.cx = 272 + 8 * col, m.cy = 174 + 8 * row, m.diameter = 3;
            p.marks.push_back(m);
        }
    Mark lineX;
    lineX.name = "calLineX", lineX.disc = false;
    lineX.x0 = 268, lineX.y0 = 195.25, lineX.x1 = 292, lineX.y1 = 195.75;
    p.marks.push_back(lineX);
    Mark lineY;
    lineY.name = "calLineY", lineY.disc = false;
    lineY.x0 = 292.75, lineY.y0 = 170, lineY.x1 = 293.25, lineY.y1 = 193;
    p.marks.push_back(lineY);
    // Along the near side, thin plates that a probe at Z -10 passes under and
    // that leave the plate's front face free to touch from Y 30: a
    // plate with a through slot 18 x 6 mm turned by 15 degrees, a pad
    // 16 x 10 mm, a ring gauge (a 5 mm bore in a ring 12 mm across).
    p.blocks.push_back({"slotplate", {70, 2, -5}, {106, 26, 0}});
    p.cutSlots.push_back({"slot1", 88, 14, 12, 6, 15});
    p.blocks.push_back({"pad", {120, 8, -5}, {136, 18, 0}});
    p.bosses.push_back({"gaugeRing", 155, 14, 12, -5, 0});
    p.bores.push_back({"gauge", 155, 14, 5, -21, 1});
    // Back-lit panes: four black blobs on white, three white blobs in a
    // black mask, and beside the plate's far corner a pin lying along +X.
    using S = Blob::Shape;
    BackLitPane black{"blobsBlack", 175, 4, 215, 26, true, {}};
    black.blobs.push_back({"b1", S::Disc, 182, 12, 0, 0, 3});
    black.blobs.push_back({"b2", S::Disc, 191, 19, 0, 0, 2});
    black.blobs.push_back({"b3", S::Rect, 197, 8, 201, 11, 0});
    black.blobs.push_back({"b4", S::Disc, 208, 16, 0, 0, 4});
    p.panes.push_back(black);
    BackLitPane white{"blobsWhite", 225, 4, 265, 26, false, {}};
    white.blobs.push_back({"w1", S::Disc, 233, 14, 0, 0, 3});
    white.blobs.push_back({"w2", S::Rect, 241, 8, 246, 11, 0});
    white.blobs.push_back({"w3", S::Disc, 255, 18, 0, 0, 2.5});
    p.panes.push_back(white);
    BackLitPane pin{"pinPane", 262, 130, 298, 150, true, {}};
    pin.blobs.push_back({"pin", S::Pin, 267, 140, 287, 140, 3});
    p.panes.push_back(pin);
    return p;
}

} // namespace platform::sim
