#pragma once
// The simulated part's true geometry looked up by feature name, for checking
// what the program measures against what lies on the stage. Read from the
// part's public feature lists; nullptr when no feature has that name.
#include "platform/sim/Part.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace truth {

namespace detail {
template <class T> const T* Named(const std::vector<T>& v, const std::string& name) {
    for (const T& t : v)
        if (t.name == name) return &t;
    return nullptr;
}
} // namespace detail

using platform::sim::Part;

inline const platform::sim::VCylinder* Bore(const Part& p, const std::string& name) {
    return detail::Named(p.bores, name);
}
inline const platform::sim::VCylinder* Boss(const Part& p, const std::string& name) {
    return detail::Named(p.bosses, name);
}
inline const platform::sim::Sphere* SphereNamed(const Part& p, const std::string& name) {
    return detail::Named(p.spheres, name);
}
inline const platform::sim::Block* BlockNamed(const Part& p, const std::string& name) {
    return detail::Named(p.blocks, name);
}
inline const platform::sim::EllipticBoss* EllipticBossNamed(const Part& p,
                                                            const std::string& name) {
    return detail::Named(p.ellipticBosses, name);
}
inline const platform::sim::ConeBoss* ConeNamed(const Part& p, const std::string& name) {
    return detail::Named(p.cones, name);
}
inline const platform::sim::Ramp* RampNamed(const Part& p, const std::string& name) {
    return detail::Named(p.ramps, name);
}
inline const platform::sim::Slot* SlotNamed(const Part& p, const std::string& name) {
    return detail::Named(p.cutSlots, name);
}
// The area a slot covers seen from above: its straight middle and its two
// half-disc ends.
inline double SlotArea(const platform::sim::Slot& s) {
    return s.length * s.width + std::numbers::pi * s.width * s.width / 4;
}
inline const platform::sim::Mark* MarkNamed(const Part& p, const std::string& name) {
    return detail::Named(p.marks, name);
}
inline const platform::sim::BackLitPane* PaneNamed(const Part& p, const std::string& name) {
    return detail::Named(p.panes, name);
}

// The pin's far end: the point of its rounded end on its axis beyond (x1, y1).
inline void PinEnd(const platform::sim::Blob& b, double& x, double& y) {
    const double len = std::hypot(b.x1 - b.x0, b.y1 - b.y0);
    x = b.x1, y = b.y1;
    if (len > 0) x += b.size / 2 * (b.x1 - b.x0) / len, y += b.size / 2 * (b.y1 - b.y0) / len;
}

} // namespace truth
