// The probe allowance lies on the part's side in every direction: a line,
// the two sides of a slot and an edge point, probed from either side with
// their direction swept round the whole turn in one-degree steps and through
// each quadrant direction and its neighbours within rounding, in work systems
// turned as the rotation command turns them. Tip centres and approach points
// are laid out from the true surface; every result lies on it within 1 um,
// and an approach point that tells no side is refused, whatever the
// direction.
#include "CycleFixture.h"

#include "commands/EdgeGroup.h"
#include "measuring/MeasuringHost.h"

#include <cmath>
#include <string>
#include <vector>

using namespace cycletest;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double kTip = 1;    // tip radius, mm
constexpr double kTol = 1e-3; // mm
constexpr double kZ = -10;    // probing height, machine

struct Xy {
    double x, y;
};

// The directions swept, in degrees of the work system: every whole degree
// and each quadrant direction with its neighbours a nanodegree away.
std::vector<double> SweptDirections() {
    std::vector<double> d;
    for (int a = 0; a < 360; ++a)
        d.push_back(a);
    for (double q : {0.0, 90.0, 180.0, 270.0, 360.0})
        for (double e : {-1e-9, 1e-9})
            d.push_back(q + e);
    return d;
}

// Back-off directions of an edge point from the face's normal, degrees.
std::vector<double> BackOffs() {
    std::vector<double> d;
    for (int a = -40; a <= 40; ++a)
        d.push_back(a);
    d.push_back(-1e-9), d.push_back(1e-9);
    return d;
}

// Turns of the work system, as the rotation command makes them, and where
// its origin stands in machine coordinates.
constexpr double kTurns[] = {0, 90, 180, 270, -90, 30, 100};
constexpr Xy kOrigin{-150.25, 100.5};

struct EdgeHost : RecordingHost, commands::EdgeGroupHost {};

struct ProbeSide : CycleFixture {
    EdgeHost sideHost;
    double cx = 1, cy = 0; // the work X axis as stored, in machine axes

    ProbeSide() {
        CycleReach::SetHost(cycle, sideHost);
        cycle.SetEdgeHost(&sideHost);
        cycle.State().ProbeDia = static_cast<float>(2 * kTip);
    }
    // The work system turned by `degrees` about Z from the machine axes, kept
    // in single precision as the rotation command keeps it.
    void TurnWork(double degrees) {
        const double a = degrees * kDeg;
        ks.WcsOrgX = static_cast<float>(kOrigin.x), ks.WcsOrgY = static_cast<float>(kOrigin.y);
        ks.WcsOrgZ = 0;
        ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
        ks.WcsXL = static_cast<float>(std::cos(a)), ks.WcsXM = static_cast<float>(std::sin(a));
        ks.WcsXN = 0;
        cx = ks.WcsXL, cy = ks.WcsXM;
    }
    Xy ToMachine(Xy w) const {
        return {ks.WcsOrgX + w.x * cx - w.y * cy, ks.WcsOrgY + w.x * cy + w.y * cx};
    }
    Xy ToWork(Xy m) const {
        const double dx = m.x - ks.WcsOrgX, dy = m.y - ks.WcsOrgY;
        return {dx * cx + dy * cy, -dx * cy + dy * cx};
    }
    // Tip centres (work coordinates) into the point buffer as machine
    // points; the wait window takes `approach`.
    void Touches(const std::string& code, const std::vector<Xy>& centres, Xy approach) {
        cycle.State().CurMeasuCode = code;
        ks.MeasuPtCount = static_cast<int16_t>(centres.size());
        for (size_t i = 0; i < centres.size(); ++i) {
            const Xy m = ToMachine(centres[i]);
            auto& p = ks.PointBuf[i + 1];
            p.V1 = static_cast<float>(m.x), p.V2 = static_cast<float>(m.y);
            p.V3 = static_cast<float>(kZ);
        }
        const Xy a = ToMachine(approach);
        cs.ProbeTouched = true;
        sideHost.approach = [this, a](kernel::ElemRecord& s) {
            s.V1 = static_cast<float>(a.x), s.V2 = static_cast<float>(a.y);
            s.V3 = static_cast<float>(kZ);
            cs.ProbeTouched = false;
        };
    }
    // A line probed on the surface through `on` along `deg` (work), the
    // probe on the side `side` (+1 left of the direction, -1 right), with
    // `count` touches over `length`; the probe backs off from the last
    // (`lifted`: it is lifted straight off it). False (with the failure
    // said, unless `lifted`) when the finish made no line.
    bool ProbeLine(Xy on, double deg, int side, int count, double length, const std::string& what,
                   bool lifted = false) {
        const double ux = std::cos(deg * kDeg), uy = std::sin(deg * kDeg);
        const double nx = -uy * side, ny = ux * side;
        std::vector<Xy> centres;
        for (int i = 0; i < count; ++i) {
            const double t = length * i / (count - 1);
            centres.push_back({on.x + t * ux + kTip * nx, on.y + t * uy + kTip * ny});
        }
        const Xy last = centres.back();
        const double back = lifted ? 0 : 3;
        Touches("121", centres, {last.x + back * nx, last.y + back * ny});
        int16_t flag = 0;
        commands::CalLineMeasu(cycle, flag);
        if (flag != 0 || ks.ElemStack[1].Type != "LI") {
            if (!lifted) ADD_FAILURE() << what << ": no line";
            return false;
        }
        return true;
    }
};

// The distance of work point `p` from the line through `on` along `deg`.
double OffLine(Xy p, Xy on, double deg) {
    return std::fabs(-(p.x - on.x) * std::sin(deg * kDeg) + (p.y - on.y) * std::cos(deg * kDeg));
}

std::string Named(const char* what, double turn, double deg, int side, int count) {
    return std::string(what) + " turn " + std::to_string(turn) + " direction " +
           std::to_string(deg) + (side > 0 ? " probe left" : " probe right") + " touches " +
           std::to_string(count);
}

} // namespace

// A line of two touches and of three (the fit) on the surface: its point is
// the foot of the first touch on the surface, its direction the surface's,
// its length the touches' span.
TEST_F(ProbeSide, LineLiesOnTheSurfaceInEveryDirectionAndWorkSystem) {
    const Xy on{12.5, -30.25};
    int failures = 0;
    for (double turn : kTurns) {
        TurnWork(turn);
        for (double deg : SweptDirections())
            for (int side : {1, -1})
                for (int count : {2, 3}) {
                    const std::string what = Named("line", turn, deg, side, count);
                    if (!ProbeLine(on, deg, side, count, 60, what)) continue;
                    const auto& r = ks.ElemStack[1];
                    const Xy p = ToWork({r.V1, r.V2});
                    const double off = std::hypot(p.x - on.x, p.y - on.y);
                    // The direction's sense and its turn off the surface's.
                    const double c = std::cos((deg + turn) * kDeg),
                                 s = std::sin((deg + turn) * kDeg);
                    const double along = r.V4 * c + r.V5 * s, across = r.V5 * c - r.V4 * s;
                    const bool ok = off < kTol && std::fabs(r.V7 - 60) < kTol && along > 0 &&
                                    std::fabs(across) < 1e-6;
                    EXPECT_TRUE(ok) << what << ": point " << p.x << ", " << p.y << " (" << off
                                    << " off), length " << r.V7 << ", turned by " << across;
                    if (!ok && ++failures > 20) return;
                }
    }
}

// The probe lifted straight off the last touch stands on the line of the
// touches: it tells no side in any direction, and the line is refused in
// words saying so, never put on a side the rounding chose.
TEST_F(ProbeSide, LineWithTheProbeLiftedOffItsLastTouchIsRefusedInEveryDirection) {
    int failures = 0;
    for (double turn : kTurns) {
        TurnWork(turn);
        for (double deg : SweptDirections()) {
            const std::string what = Named("lifted line", turn, deg, 1, 2);
            ks.ElemStack[1] = {};
            prompt.shown.clear();
            const bool made = ProbeLine({12.5, -30.25}, deg, 1, 2, 60, what, true);
            const bool ok = !made && ks.ElemStack[1].Type.empty() && prompt.shown.size() == 1 &&
                            prompt.shown[0].text == measuring::kApproachNoSideRefused;
            EXPECT_TRUE(ok) << what << ": " << (made ? "a line was made" : "refused")
                            << (prompt.shown.empty() ? "" : ", told: " + prompt.shown[0].text);
            if (!ok && ++failures > 20) return;
        }
    }
}

// A slot 6 mm wide: each side probed from inside, the other side's line is
// 6 mm away; each side lies on its surface.
TEST_F(ProbeSide, SlotSidesProbedFromInsideGiveItsWidth) {
    const Xy centre{40, 25};
    const double half = 3;
    int failures = 0;
    for (double turn : kTurns) {
        TurnWork(turn);
        for (double deg : SweptDirections()) {
            const double nx = -std::sin(deg * kDeg), ny = std::cos(deg * kDeg);
            const Xy left{centre.x + half * nx, centre.y + half * ny};
            const Xy right{centre.x - half * nx, centre.y - half * ny};
            const std::string what = Named("slot", turn, deg, 1, 3);
            // The left side from inside: the probe on its right; the right
            // side the other way round.
            if (!ProbeLine(left, deg, -1, 3, 18, what)) continue;
            const auto first = ks.ElemStack[1];
            if (!ProbeLine(right, deg, 1, 3, 18, what)) continue;
            const auto& second = ks.ElemStack[1];
            const Xy p1 = ToWork({first.V1, first.V2}), p2 = ToWork({second.V1, second.V2});
            const double width = OffLine(p2, p1, deg);
            const bool ok = std::fabs(width - 2 * half) < kTol && OffLine(p1, left, deg) < kTol &&
                            OffLine(p2, right, deg) < kTol;
            EXPECT_TRUE(ok) << what << ": width " << width << ", sides " << OffLine(p1, left, deg)
                            << " and " << OffLine(p2, right, deg) << " off";
            if (!ok && ++failures > 20) return;
        }
    }
}

// An edge point on a face square to a work axis, touched along that axis:
// the probe backs off in any direction within 40 degrees of the face's
// normal, and the edge point lies on the face. The axis chosen before is
// another one each time, so a choice that keeps it shows.
TEST_F(ProbeSide, EdgePointLiesOnTheFaceWhicheverWayTheProbeBacksOff) {
    int failures = 0;
    for (double turn : kTurns) {
        TurnWork(turn);
        for (double normal : {0.0, 90.0, 180.0, 270.0})
            for (double tilt : {0.0, -1e-9, 1e-9})
                for (double back : BackOffs()) {
                    const double n = (normal + tilt) * kDeg;
                    const Xy face{20 * std::cos(n), 20 * std::sin(n)};
                    const Xy centre{face.x + kTip * std::cos(n), face.y + kTip * std::sin(n)};
                    const double b = n + back * kDeg;
                    Touches("112", {centre},
                            {centre.x + 3 * std::cos(b), centre.y + 3 * std::sin(b)});
                    const bool alongX = normal == 0 || normal == 180;
                    sideHost.CompensationAxis = alongX ? 2 : 1;
                    int16_t flag = 0;
                    commands::CalEdgeMeasu(cycle, flag);
                    const std::string what = "edge turn " + std::to_string(turn) + " normal " +
                                             std::to_string(normal + tilt) + " back-off " +
                                             std::to_string(back);
                    const auto& r = ks.ElemStack[1];
                    const Xy p = ToWork({r.V1, r.V2});
                    const double on = alongX ? p.x - face.x : p.y - face.y;
                    const bool ok = flag == 0 && r.Type == "PT" &&
                                    sideHost.CompensationAxis == (alongX ? 1 : 2) &&
                                    std::fabs(on) < kTol;
                    EXPECT_TRUE(ok) << what << ": axis " << sideHost.CompensationAxis << ", " << on
                                    << " off the face";
                    if (!ok && ++failures > 20) return;
                }
    }
}
