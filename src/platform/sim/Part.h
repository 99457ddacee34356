#pragma once
// The part on the simulated stage: simple solids in machine coordinates (mm),
// combined as a union of plates, bosses, steps and spheres less the bores.
// Its true geometry is public so that tests can check what the program
// measures; nothing in the program reads it.
#include <string>
#include <vector>

namespace platform::sim {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// Axis-aligned block.
struct Block {
    std::string name;
    Vec3 min, max;
};

// Cylinder with a vertical axis through (cx, cy), from zBottom to zTop.
struct VCylinder {
    std::string name;
    double cx = 0, cy = 0, diameter = 0, zBottom = 0, zTop = 0;
};

// Boss of elliptic section with a vertical axis through (cx, cy): semi-axes
// semiMajor >= semiMinor, the major axis turned angleDeg from +X towards +Y.
struct EllipticBoss {
    std::string name;
    double cx = 0, cy = 0, semiMajor = 0, semiMinor = 0, angleDeg = 0, zBottom = 0, zTop = 0;
};

// Frustum of a right circular cone with a vertical axis through (cx, cy),
// narrowing upwards: bottomDiameter at zBottom, apexAngleDeg the full angle
// at the (cut-off) apex. The diameter at zTop follows from the two.
struct ConeBoss {
    std::string name;
    double cx = 0, cy = 0, bottomDiameter = 0, apexAngleDeg = 0, zBottom = 0, zTop = 0;
    double TopDiameter() const;
    // Z of the (cut-off) apex.
    double ApexZ() const;
};

struct Sphere {
    std::string name;
    Vec3 centre;
    double diameter = 0;
};

// Block whose top face is tilted: over x in [min.x, max.x] and y in
// [min.y, max.y], from min.z up to a top face at zLow above x = min.x that
// rises along +X by tiltDeg.
struct Ramp {
    std::string name;
    Vec3 min;
    double maxX = 0, maxY = 0, zLow = 0, tiltDeg = 0;
    // Outward unit normal of the top face and its height at (x, y).
    Vec3 TopNormal() const;
    double TopZ(double x) const;
};

class Part {
public:
    std::vector<Block> blocks;     // plates and steps (material)
    std::vector<VCylinder> bosses; // cylinders of material
    std::vector<Sphere> spheres;   // spheres of material
    std::vector<VCylinder> bores;  // through holes: cut through everything along Z
    std::vector<EllipticBoss> ellipticBosses;
    std::vector<ConeBoss> cones;
    std::vector<Ramp> ramps;

    // Signed distance from p to the part's surface: negative inside the
    // material. For the union and cut used here it never exceeds the true
    // distance, which is what the probe's approach search needs.
    double Distance(const Vec3& p) const;

    // The feature of that name, or nullptr.
    const VCylinder* Bore(const std::string& name) const;
    const VCylinder* Boss(const std::string& name) const;
    const Sphere* SphereNamed(const std::string& name) const;
    const Block* BlockNamed(const std::string& name) const;
    const EllipticBoss* EllipticBossNamed(const std::string& name) const;
    const ConeBoss* ConeNamed(const std::string& name) const;
    const Ramp* RampNamed(const std::string& name) const;

    // A plate 200 x 120 x 20 mm with its top face at Z = 0, two through
    // bores, a boss, a raised step, a sphere resting on the plate, an
    // elliptic boss, a cone frustum and a ramp with a tilted top face.
    static Part Default();
};

} // namespace platform::sim
