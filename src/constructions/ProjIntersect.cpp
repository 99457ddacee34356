#include "constructions/ProjIntersect.h"
#include "programlines/CommandCodes.h"

#include <cmath>

#include "measuring/CommandCycle.h"
#include <span>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {

namespace {

struct P2 {
    double a = 0, b = 0;
};

bool IsLine(const std::string& t) {
    return t == "LI" || t == "CY";
}
bool IsCircle(const std::string& t) {
    return t == "CI" || t == "AR";
}
double Diameter(const kernel::ElemRecord& r) {
    return r.Type == "CI" ? r.V7 : r.V10;
}

// Work coordinates taken to the working plane's (a, b).
P2 Reduce(int16_t plane, float x, float y, float z) {
    const auto ab = InPlane(plane, x, y, z);
    return {ab[0], ab[1]};
}

// (a, b) back to a machine point, the coordinate across the plane 0.
bool ToMachine(kernel::KernelState& ks, const P2& p, Vec3& out) {
    float x = 0, y = 0, z = 0;
    FromInPlane(ks.WorkPlane, p.a, p.b, x, y, z);
    try {
        kernel::WorkToMachPoint(ks, x, y, z);
    } catch (const kernel::FloatError&) {
        return false;
    }
    out = {x, y, z};
    return Finite(out);
}

P2 CentreInPlane(kernel::KernelState& ks, const kernel::ElemRecord& r) {
    float x = r.V1, y = r.V2, z = r.V3;
    kernel::MachToWorkPoint(ks, x, y, z);
    return Reduce(ks.WorkPlane, x, y, z);
}

// Points pushed as "PT" elements in the order given.
Outcome Points(kernel::KernelState& ks, std::initializer_list<P2> pts) {
    Outcome o;
    for (const P2& p : pts) {
        Vec3 m;
        if (!ToMachine(ks, p, m)) return Outcome::Fail();
        o.push.push_back(NewElem("PT", m));
    }
    return o;
}

Outcome TwoLines(kernel::KernelState& ks, const kernel::ElemRecord& first,
                 const kernel::ElemRecord& second) {
    std::array<kernel::ElemRecord, 3> recs{kernel::ElemRecord{}, first, second};
    float x = 0, y = 0, z = 0;
    int16_t flag = 0;
    kernel::CalLineCrossInPlane(ks, std::span<kernel::ElemRecord>(recs), x, y, z, flag);
    if (flag == -1 || !Finite({x, y, z})) return Outcome::Fail(kMsgNoResult, platform::vbCritical);
    return Outcome::Of(NewElem("PT", {x, y, z}));
}

Outcome LineCircle(kernel::KernelState& ks, const kernel::ElemRecord& line,
                   const kernel::ElemRecord& circle) {
    const P2 p = CentreInPlane(ks, line);
    const P2 c = CentreInPlane(ks, circle);
    float dx = line.V4, dy = line.V5, dz = line.V6;
    kernel::MachToWorkDir(ks, dx, dy, dz);
    const P2 dir = Reduce(ks.WorkPlane, dx, dy, dz);
    // The line as the working plane shows it: an inclined line's in-plane
    // part made a unit vector; a line at right angles to the plane has none.
    const double len = std::hypot(dir.a, dir.b);
    if (!(len > 0)) return Outcome::Fail();
    const double L = dir.a / len, M = dir.b / len;
    const double R = Diameter(circle) / 2;
    const double d = L * (c.b - p.b) - M * (c.a - p.a);
    const double s = R * R - d * d;
    if (!(s >= 0)) return Outcome::Fail(); // the line misses the circle
    // The foot of the perpendicular from the centre.
    const double t = L * (c.a - p.a) + M * (c.b - p.b);
    const P2 f{p.a + t * L, p.b + t * M};
    const double h = std::sqrt(s);
    const P2 first{f.a - h * L, f.b - h * M}, second{f.a + h * L, f.b + h * M};
    // The point met first along the line ends on top.
    return Points(ks, {second, first});
}

Outcome TwoCircles(kernel::KernelState& ks, const kernel::ElemRecord& one,
                   const kernel::ElemRecord& two) {
    const P2 c1 = CentreInPlane(ks, one), c2 = CentreInPlane(ks, two);
    const double r1 = Diameter(one) / 2, r2 = Diameter(two) / 2;
    const double ea = c2.a - c1.a, eb = c2.b - c1.b;
    const double d = std::hypot(ea, eb);
    if (!(d > 0)) return Outcome::Fail(); // concentric
    // Along the centre line to the radical line, then across it.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double h2 = r1 * r1 - a * a;
    if (!(h2 >= 0)) return Outcome::Fail(); // the circles do not meet
    const double ua = ea / d, ub = eb / d;
    const P2 m{c1.a + a * ua, c1.b + a * ub};
    if (h2 == 0) return Points(ks, {m});
    const double h = std::sqrt(h2);
    // Left of the way from the first centre to the second: (-ub, ua).
    const P2 left{m.a - h * ub, m.b + h * ua}, right{m.a + h * ub, m.b - h * ua};
    return Points(ks, {left, right});
}

} // namespace

Outcome ProjIntersect(kernel::KernelState& ks, const kernel::ElemRecord& first,
                      const kernel::ElemRecord& second) {
    const std::string &t1 = first.Type, &t2 = second.Type;
    Outcome o = Outcome::Fail();
    if (IsLine(t1) && IsLine(t2))
        o = TwoLines(ks, first, second);
    else if (IsLine(t1) && IsCircle(t2))
        o = LineCircle(ks, first, second);
    else if (IsCircle(t1) && IsLine(t2))
        o = LineCircle(ks, second, first);
    else if (IsCircle(t1) && IsCircle(t2))
        o = TwoCircles(ks, first, second);
    for (const auto& r : o.push)
        if (!Storable(r)) return Outcome::Fail();
    return o;
}

void CalProjIntersect(measuring::CommandCycle& c, int16_t& flag, int16_t& count) {
    flag = 0;
    if (c.State().CurMeasuCode != codes::kIntersection) return;
    auto& ks = c.Kernel();
    const Outcome o = ProjIntersect(ks, ks.PointBuf[1], ks.PointBuf[2]);
    if (o.ok()) count = static_cast<int16_t>(o.push.size());
    Conclude(c, flag, o);
}

} // namespace constructions
