#pragma once
// The part on the simulated stage: simple solids in machine coordinates (mm),
// combined as a union of plates, bosses, steps and spheres less the bores.
// Its true geometry is public so that tests can check what the program
// measures; nothing in the program reads it.
#include "platform/basic/Vec3.h"

#include <string>
#include <vector>

namespace platform::sim {

using Vec3 = platform::basic::Vec3;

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

// A through slot with a vertical axis: two semicircular ends of diameter
// `width` about the end centres, `length` apart along the slot's axis turned
// angleDeg from +X towards +Y about the centre (cx, cy), joined by two
// straight sides. Cut through everything along Z, like a bore.
struct Slot {
    std::string name;
    double cx = 0, cy = 0, length = 0, width = 0, angleDeg = 0;
    // Centre of end 0 (towards -axis) or end 1 (towards +axis).
    void EndCentre(int end, double& x, double& y) const;
    // Signed distance seen from above: negative inside the slot.
    double TopDistance(double x, double y) const;
};

// A flat mark on a top face (chrome on the calibration plate), seen dark
// from above and of no height: a disc of `diameter` about (cx, cy), or an
// axis-parallel bar from (x0, y0) to (x1, y1).
struct Mark {
    std::string name;
    bool disc = true;
    double cx = 0, cy = 0, diameter = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double TopDistance(double x, double y) const;
};

// A silhouette on a back-lit pane: a disc (diameter `size` about (x0, y0)),
// an axis-parallel rectangle from (x0, y0) to (x1, y1), or a pin: a round
// bar of diameter `size` from (x0, y0) to (x1, y1), both ends rounded.
struct Blob {
    enum class Shape { Disc, Rect, Pin };
    std::string name;
    Shape shape = Shape::Disc;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, size = 0;
    double TopDistance(double x, double y) const;
};

// A glass pane at stage level lit from below, over x0..x1, y0..y1: seen from
// above either white with its blobs black (opaque parts on the glass), or,
// with whiteGround false, black with its blobs white (holes in a mask).
struct BackLitPane {
    std::string name;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool whiteGround = true;
    std::vector<Blob> blobs;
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
    std::vector<Slot> cutSlots;     // through slots: cut through everything along Z
    std::vector<Mark> marks;        // flat marks on a top face
    std::vector<BackLitPane> panes; // back-lit glass panes with silhouettes

    // Signed distance from p to the part's surface: negative inside the
    // material. For the union and cut used here it never exceeds the true
    // distance, which is what the probe's approach search needs.
    double Distance(const Vec3& p) const;

    // A plate 200 x 120 x 20 mm with its top face at Z = 0, two through
    // bores, a boss, a raised step, a sphere resting on the plate, an
    // elliptic boss, a cone frustum and a ramp with a tilted top face.
    // Off the plate, for the camera: a glass calibration plate with a grid
    // of nine chrome circles ("cal11" .. "cal33", row then column) and two
    // chrome lines ("calLineX", "calLineY"); a plate with a through slot
    // ("slot1"); a rectangular pad ("pad"); a ring gauge (bore "gauge" in the
    // boss "gaugeRing"); and three back-lit panes: black blobs on white
    // ("blobsBlack"), white blobs in a black mask ("blobsWhite") and a pin
    // ("pinPane", blob "pin").
    static Part Default();
};

} // namespace platform::sim
