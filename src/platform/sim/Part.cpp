#include "platform/sim/Part.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

Part Part::Default() {
    Part p;
    p.blocks.push_back({"plate", {50, 40, -20}, {250, 160, 0}});
    p.blocks.push_back({"step", {210, 120, 0}, {250, 160, 5}});
    p.bores.push_back({"bore1", 100, 80, 20, -21, 1});
    p.bores.push_back({"bore2", 180, 70, 12, -21, 1});
    p.bosses.push_back({"boss1", 150, 130, 16, 0, 10});
    p.spheres.push_back({"sphere1", {80, 135, 12.5}, 25});
    return p;
}

} // namespace platform::sim
