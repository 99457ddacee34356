/*
 * Turns a measured element into the origin and axes of a frame, and converts points and directions
 * between machine and work axes. An alignment sorts the element by its trimmed type, takes its
 * position from V1 to V3 and its direction from V4 to V6, and computes in a copy that replaces the
 * caller's frame only on success. Axes computed here are stored through PutAxes, which accepts
 * nothing but a perpendicular pair; Y is not stored but recomputed as Z x X. Projection onto the
 * working plane goes through work coordinates: convert, zero one component, convert back.
 */
#include "coordsys/Alignment.h"

#include <cmath>
#include <string>

#include "kernel/AxisOnPlane.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Vec3.h"

namespace coordsys {
namespace {

using Vec = platform::basic::Vec3;

double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}

Vec AxisZ(const Frame& f) {
    return {f.ZL, f.ZM, f.ZN};
}
Vec AxisX(const Frame& f) {
    return {f.XL, f.XM, f.XN};
}
Vec Origin(const Frame& f) {
    return {f.OrgX, f.OrgY, f.OrgZ};
}

// Unit vector, or false for a vector too short (or not finite) to give a direction.
bool Unit(Vec& v) {
    const double len = Length(v);
    if (!std::isfinite(len) || len < 1e-12) return false;
    v = (1.0 / len) * v;
    return true;
}

// Stores both axes only when they are unit vectors at right angles.
bool PutAxes(Frame& f, Vec z, Vec x) {
    // Both checks come before the first write, so false leaves the frame as it was; Rotate relies
    // on that. The limit of 1e-5, about 0.0006 degrees, leaves room for axes that were rounded to
    // float.
    if (!Unit(z) || !Unit(x)) return false;
    if (std::fabs(Dot(z, x)) > 1e-5) return false;
    f.ZL = static_cast<float>(z.x);
    f.ZM = static_cast<float>(z.y);
    f.ZN = static_cast<float>(z.z);
    f.XL = static_cast<float>(x.x);
    f.XM = static_cast<float>(x.y);
    f.XN = static_cast<float>(x.z);
    return true;
}

void PutOrigin(Frame& f, Vec o) {
    f.OrgX = static_cast<float>(o.x);
    f.OrgY = static_cast<float>(o.y);
    f.OrgZ = static_cast<float>(o.z);
}

Vec WorkOf(const Frame& f, Vec p) {
    ToWork(f, p.x, p.y, p.z);
    return p;
}
Vec MachineOf(const Frame& f, Vec w) {
    ToMachine(f, w.x, w.y, w.z);
    return w;
}
// Direction in work axes and back (no origin).
Vec WorkDir(const Frame& f, Vec d) {
    const Vec X = AxisX(f), Z = AxisZ(f), Y = Cross(Z, X);
    return {Dot(d, X), Dot(d, Y), Dot(d, Z)};
}
Vec MachineDir(const Frame& f, Vec w) {
    const Vec X = AxisX(f), Z = AxisZ(f), Y = Cross(Z, X);
    return w.x * X + w.y * Y + w.z * Z;
}

// The work coordinate along the working plane's normal set to 0 (the
// inclined plane projects like X-Y).
void DropNormal(Vec& w, int16_t plane) {
    switch (plane) {
    case 2:
        w.x = 0;
        break;
    case 3:
        w.y = 0;
        break;
    default:
        w.z = 0;
        break;
    }
}

Vec Perp(Vec v) {
    float a = static_cast<float>(v.x), b = static_cast<float>(v.y), c = static_cast<float>(v.z);
    kernel::PerpUnitVec(a, b, c);
    return {a, b, c};
}

std::string Trimmed(const std::string& t) {
    return platform::basic::Trim(t);
}

bool IsAxisType(const std::string& t) {
    return t == "PL" || t == "LI" || t == "CY" || t == "CO";
}

// Angle of (u, v) from +u towards +v in 0..2 pi, 0 for the zero vector.
double PairAngle(double u, double v) {
    // atan2 gives -pi to pi, so the negative half is lifted by 2 pi: (0, -1) gives -pi/2 and
    // becomes 3 pi/2. Callers for the Z-X plane pass (z, x), which makes the angle a right-handed
    // turn about Y.
    if (u == 0 && v == 0) return 0;
    double a = std::atan2(v, u);
    if (a < 0) a += 2 * kernel::kPi;
    return a;
}

// For a "PL" the reference direction r becomes the working plane's first axis: X in plane 1, Y in
// plane 2, Z in plane 3. With n = (0, 0, 1) and r = (1, 0, 0), plane 3 stores Z = (1, 0, 0) and X
// = (0, 1, 0), so Z x X gives Y = n. Plane 4 reports Done before the direction is even looked at,
// so AlignPlane then moves only the origin.
Outcome PlaneAxes(Frame& f, const kernel::ElemRecord& e, int16_t plane) {
    if (plane == 4) return Outcome::Done;
    Vec n{e.V4, e.V5, e.V6};
    if (!Unit(n)) return Outcome::Failed;
    Vec z, x;
    if (Trimmed(e.Type) == "PL") {
        Vec r{e.V7, e.V8, e.V9};
        if (!Unit(r)) return Outcome::Failed;
        switch (plane) {
        case 1:
            z = n, x = r;
            break;
        case 3:
            z = r, x = Cross(n, r);
            break;
        default:
            // Y follows from the stored pair: with X = -n and Z = r x n, Z x X comes out as r.
            x = -n, z = Cross(r, n);
            break;
        }
    } else {
        // Without a reference direction the turn about n is open, and Perp settles it.
        switch (plane) {
        case 1:
            z = n, x = Perp(n);
            break;
        case 3:
            x = Perp(n), z = Cross(n, x);
            break;
        default:
            x = -n, z = Cross(n, Perp(-n));
            break;
        }
    }
    return PutAxes(f, z, x) ? Outcome::Done : Outcome::Failed;
}

// Right-handed quarter turns: about Z, X goes to the old Y; about X, Z goes to the old -Y; about
// Y, Z goes to the old X.
void RotateAxes(Vec& z, Vec& x, Axis about, double degrees) {
    const double t = platform::basic::DegToRad(degrees);
    const double c = std::cos(t), s = std::sin(t);
    const Vec y = Cross(z, x);
    switch (about) {
    case Axis::Z:
        x = c * x + s * y;
        break;
    case Axis::X:
        z = -s * y + c * z;
        break;
    case Axis::Y: {
        // Each new axis needs both old ones, so neither is overwritten until both are computed.
        const Vec nz = s * x + c * z;
        const Vec nx = c * x - s * z;
        z = nz, x = nx;
        break;
    }
    }
}

// The quarter turn that brings the chosen axis into place: by command (542,
// else the others), by working plane (1 and 4, 2, 3) and by the chosen axis
// (X, Y, Z); none where the axis already stands there.
struct Turn {
    bool any;
    Axis about;
    double degrees;
};
constexpr Turn kNoTurn{false, Axis::Z, 0};
constexpr Turn kQuarterTurns[2][3][3] = {
    {{kNoTurn, {true, Axis::Z, -90}, {true, Axis::Y, 90}},
     {{true, Axis::Z, 90}, kNoTurn, {true, Axis::X, -90}},
     {kNoTurn, {true, Axis::X, 90}, kNoTurn}},
    {{kNoTurn, {true, Axis::Z, 90}, {true, Axis::Y, 90}},
     {{true, Axis::Z, 90}, kNoTurn, {true, Axis::X, -90}},
     {{true, Axis::Y, -90}, {true, Axis::X, 90}, kNoTurn}},
};

// Runs on axes that are already aligned. With ArbitraryAxis in plane 1 the element's direction
// stands on X; choosing Y turns by -90 about Z, which makes X the old -Y and brings the direction
// to Y. A plane outside 1 to 4 turns nothing.
void QuarterTurn(Frame& f, AxisAlignment kind, int16_t plane, AxisChoice choice) {
    const int row = plane == 1 || plane == 4 ? 0 : plane == 2 ? 1 : plane == 3 ? 2 : -1;
    if (row < 0) return;
    const Turn& t =
        kQuarterTurns[kind == AxisAlignment::ArbitraryAxis ? 0 : 1][row][static_cast<int>(choice)];
    if (t.any) Rotate(f, t.about, t.degrees);
}

// The work system as the kernel state keeps it.
using KS = kernel::KernelState;
// Paired by position with kFrameMembers. All nine are floats, so two swapped entries would still
// compile and exchange their values.
constexpr FrameFields<KS> kWorkFields = {&KS::WcsOrgX, &KS::WcsOrgY, &KS::WcsOrgZ,
                                         &KS::WcsZL,   &KS::WcsZM,   &KS::WcsZN,
                                         &KS::WcsXL,   &KS::WcsXM,   &KS::WcsXN};
} // namespace

Frame WorkFrame(const kernel::KernelState& ks) {
    return ReadFrame(ks, kWorkFields);
}

void PutWorkFrame(kernel::KernelState& ks, const Frame& f) {
    WriteFrame(ks, kWorkFields, f);
}

// The dot products undo ToMachine only while Z and X are perpendicular unit vectors, as PutAxes
// leaves them.
void ToWork(const Frame& f, double& x, double& y, double& z) {
    const Vec d = Vec{x, y, z} - Origin(f);
    const Vec X = AxisX(f), Z = AxisZ(f), Y = Cross(Z, X);
    x = Dot(d, X), y = Dot(d, Y), z = Dot(d, Z);
}

void ToMachine(const Frame& f, double& x, double& y, double& z) {
    const Vec X = AxisX(f), Z = AxisZ(f), Y = Cross(Z, X);
    const Vec m = Origin(f) + x * X + y * Y + z * Z;
    x = m.x, y = m.y, z = m.z;
}

// The origin enters the copy before the axes are known; a failure drops the copy, so the caller
// never gets a new origin with old axes.
Outcome AlignPlane(Frame& f, const kernel::ElemRecord& e, int16_t plane) {
    const std::string t = Trimmed(e.Type);
    if (t == "CI" || t == "PT" || t == "SP") return Outcome::Refused;
    Frame next = f;
    PutOrigin(next, {e.V1, e.V2, e.V3});
    const Outcome o = PlaneAxes(next, e, plane);
    if (o == Outcome::Done) f = next;
    return o;
}

Outcome AlignPlaneKeepOrigin(Frame& f, const kernel::ElemRecord& e, int16_t plane) {
    const std::string t = Trimmed(e.Type);
    if (t == "CI" || t == "PT" || t == "AR" || t == "SP") return Outcome::Refused;
    Frame next = f;
    const Outcome o = PlaneAxes(next, e, plane);
    if (o == Outcome::Done) f = next;
    return o;
}

Outcome AlignInclinedPlane(Frame& incl, const kernel::ElemRecord& e) {
    const std::string t = Trimmed(e.Type);
    if (t == "CI" || t == "PT" || t == "SP") return Outcome::Refused;
    Vec n{e.V4, e.V5, e.V6};
    if (!Unit(n)) return Outcome::Failed;
    Vec x;
    if (t == "PL") {
        x = {e.V7, e.V8, e.V9};
    } else {
        // Turned so that X stays at right angles to the normal whatever the
        // sign of its components (equal to atan(M / N) for N > 0).
        const double a = std::atan2(n.y, n.z);
        const double b = std::atan2(n.x, std::sqrt(n.z * n.z + n.y * n.y));
        // For n = (0.6, 0, 0.8), a is 0 and b has sine 0.6 and cosine 0.8, so X = (0.8, 0, -0.6)
        // and n . X = 0.48 - 0.48 = 0.
        x = {std::cos(b), -std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b)};
    }
    Frame next = incl;
    // The reference direction of a "PL" is first checked here: too short, or not at right angles
    // to n, it ends in Failed.
    if (!PutAxes(next, n, x)) return Outcome::Failed;
    PutOrigin(next, {e.V1, e.V2, e.V3});
    incl = next;
    return Outcome::Done;
}

// With default axes and the origin at (0, 0, 5), the point (10, 20, 7) in plane 1 has work
// coordinates (10, 20, 2); z is zeroed and the origin becomes (10, 20, 5). Plane 4 zeroes nothing,
// so the origin lands on the point itself.
void SetOrigin(Frame& f, float x, float y, float z, int16_t plane) {
    Vec w = WorkOf(f, {x, y, z});
    if (plane >= 1 && plane <= 3) DropNormal(w, plane);
    PutOrigin(f, MachineOf(f, w));
}

void SetOriginByAxes(Frame& f, float x, float y, float z, int16_t plane, int option) {
    if (option == 5 || plane == 4) {
        PutOrigin(f, {x, y, z});
        return;
    }
    // Work coordinates kept at 0 (the origin does not move along them):
    // index 0 x, 1 y, 2 z; rows option 1..4, columns plane 1..3.
    static constexpr const char* kKeep[4][3] = {
        {"z", "x", "y"}, {"yz", "zx", "xy"}, {"xz", "xy", "yz"}, {"xy", "yz", "xz"}};
    // Outside these ranges the origin stays. Option 2 in plane 2 reads "zx", which leaves only
    // work y, the first axis of Y-Z, to move it.
    if (option < 1 || option > 4 || plane < 1 || plane > 3) return;
    Vec w = WorkOf(f, {x, y, z});
    for (const char* c = kKeep[option - 1][plane - 1]; *c; ++c) {
        if (*c == 'x') w.x = 0;
        if (*c == 'y') w.y = 0;
        if (*c == 'z') w.z = 0;
    }
    PutOrigin(f, MachineOf(f, w));
}

// PutAxes normalises the turned axes again, so repeated turns do not let their length drift. An
// angle that is not finite is refused there and the frame stays unturned.
void Rotate(Frame& f, Axis about, double degrees) {
    Vec z = AxisZ(f), x = AxisX(f);
    RotateAxes(z, x, about, degrees);
    PutAxes(f, z, x);
}

// Sets the axes from the element, then the origin, then applies the chosen quarter turn. A
// point-like element gives the direction from the current origin to its position and leaves the
// origin alone; the other types use their own axis. An arc is point-like only for the first
// alignment; in the others it fits neither branch, so at most the quarter turn applies.
Outcome AlignAxis(Frame& f, const kernel::ElemRecord& e, int16_t plane, AxisAlignment kind,
                  AxisChoice choice, double originWithin) {
    const bool first = kind == AxisAlignment::Axis;
    const bool arbitrary =
        kind == AxisAlignment::ArbitraryAxis || kind == AxisAlignment::ArbitraryAxis2;
    const std::string t = Trimmed(e.Type);
    const bool pointLike = t == "CI" || t == "PT" || t == "SP" || (first && t == "AR");
    Frame next = f;
    const Vec X = AxisX(f), Z = AxisZ(f);
    if (pointLike) {
        // Distance counts only within the plane: in plane 1, work (0, 0, 50) has length 0 and is
        // at the origin. The test is negated so that a length that is not a number ends there too.
        Vec w = WorkOf(f, {e.V1, e.V2, e.V3});
        DropNormal(w, plane);
        // At the origin the way to it is what the rounding left over.
        if (!(Length(w) >= originWithin)) return Outcome::AtOrigin;
        const Vec p2 = MachineOf(f, w);
        Vec d = p2 - Origin(f);
        if (!Unit(d)) return Outcome::Failed;
        if (plane == 2) {
            if (!PutAxes(next, d, X)) return Outcome::Failed;
            // PutAxes has put d on Z; this turn carries Z to Y, the first axis of the Y-Z plane.
            Rotate(next, Axis::X, 90);
        } else if (plane == 3) {
            const double a = PairAngle(w.z, w.x);
            const double s = std::sin(a), c = std::cos(a);
            const double sign = first ? 1.0 : -1.0;
            if (!PutAxes(next, sign * (s * X + c * Z), sign * (c * X - s * Z)))
                return Outcome::Failed;
        } else {
            if (!PutAxes(next, Z, d)) return Outcome::Failed;
        }
    } else if (IsAxisType(t)) {
        Vec w = WorkOf(f, {e.V1, e.V2, e.V3});
        DropNormal(w, plane);
        const Vec newOrigin = MachineOf(f, w);
        Vec dir = WorkDir(f, {e.V4, e.V5, e.V6});
        if (plane >= 1 && plane <= 3) {
            // An axis standing on the working plane has no direction in it:
            // what is left there is the scatter of its fit.
            Vec unit = dir;
            if (!Unit(unit)) return Outcome::Failed;
            // What remains of a unit vector without its normal part is the sine of its angle to
            // the normal: 30 degrees away leaves 0.5.
            Vec inPlane = unit;
            DropNormal(inPlane, plane);
            if (Length(inPlane) < kernel::kStandsOnPlaneSine) return Outcome::StandsOnPlane;
        }
        if (plane == 1) {
            dir.z = 0;
            Vec m = MachineDir(f, dir);
            if (!Unit(m) || !PutAxes(next, Z, m)) return Outcome::Failed;
        } else if (plane == 2) {
            dir.x = 0;
            Vec m = MachineDir(f, dir);
            if (!Unit(m) || !PutAxes(next, m, X)) return Outcome::Failed;
            Rotate(next, Axis::X, 90);
        } else if (plane == 3) {
            if (!Unit(dir) || (dir.z == 0 && dir.x == 0)) return Outcome::Failed;
            // A turn by a about Y brings Z onto the direction, a turn by a - 90 brings X there. A
            // direction along work X gives a = 90, so the first alignment turns by 90 and the
            // others not at all.
            const double a = platform::basic::RadToDeg(PairAngle(dir.z, dir.x));
            // The first alignment brings Z onto the direction, the others X.
            Rotate(next, Axis::Y, first ? a : a - 90.0);
        }
        // In plane 4 an axis element arrives here with the axes untouched, so only the origin and
        // the quarter turn can change.
        if (first || kind == AxisAlignment::ArbitraryAxis) PutOrigin(next, newOrigin);
    }
    if (arbitrary) QuarterTurn(next, kind, plane, choice);
    f = next;
    return Outcome::Done;
}

} // namespace coordsys
