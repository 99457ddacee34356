/*
 * Finds the point where a ray from the work origin, at a given angle, first crosses the curves of
 * the drawing, and stores it as a new "PT" element. The finish turns the angle into a unit
 * direction, reads each "CU" element's rows, brings them into work coordinates and hands them to
 * the search for the current interpolation type. That search breaks the curve into short chords
 * and feeds them to one RaySearch, which carries the nearest hit across all curves. The hit goes
 * back to machine coordinates, onto the element stack, and the step is taught. The angle series at
 * the end repeats such a capture at a fixed pitch.
 */
#include "constructions/CurveByAngle.h"
#include "constructions/CurveCapture.h"
#include "programlines/CommandCodes.h"

#include <algorithm>
#include <cmath>

#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "counters/CounterContext.h"
#include "kernel/ElemRecord.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Vec2.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace constructions {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

using P2 = platform::basic::Vec2T<float>;

// Raised when a unit vector is asked of two equal points.
struct ZeroLength {};

// (a - b) / |a - b|; the division by a zero length is the old failure.
P2 Unit(P2 a, P2 b) {
    // The squares are summed in double, so the length loses nothing before the exact test for
    // zero. SearchCurve catches the throw and turns it into a false return.
    const P2 d = a - b;
    const float len = static_cast<float>(
        std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y));
    if (len == 0.0f) throw ZeroLength{};
    return {d.x / len, d.y / len};
}

P2 Normalised(P2 v) {
    // The kernel routine works on three components in place; z only fills the third.
    float z = 0;
    kernel::NormalizeVec(v.x, v.y, z);
    return v;
}

// (v.y, -v.x)
P2 Turned(P2 v) {
    // Points to the right of v: (1, 0) becomes (0, -1). Which side of the curve is meant therefore
    // depends on the direction the caller gives its tangents.
    float z = 0;
    kernel::RotVecCW90(v.x, v.y, z);
    return v;
}

// The three side vectors of a corner: along t1, the mean and along t3.
void SideVectors(P2 t1, P2 t3, P2& w1, P2& w2, P2& w3) {
    // The mean is normalised again, so a corner point moves by exactly r along the bisector. For
    // t1 = (1, 0) and t3 = (0, 1) the mean (0.5, 0.5) becomes (0.707, 0.707) and w2 is (0.707,
    // -0.707).
    const P2 t2 = Normalised(0.5f * (t1 + t3));
    w1 = Turned(Normalised(t1));
    w2 = Turned(t2);
    w3 = Turned(Normalised(t3));
}

// Ten samples of a parametric piece, t = 0.1 .. 1 by a double counter.
template <class F> void Sample(RaySearch& s, P2 start, F at) {
    P2 prev = start;
    // Ten additions of 0.1 in double end at 0.9999999999999999, just within the limit, so the
    // tenth sample is taken and falls practically on the end of the piece.
    for (double t = 0.1; t <= 1.0; t += 0.1) {
        const P2 q = at(t);
        s.TestChord(prev.x, prev.y, q.x, q.y);
        prev = q;
    }
}

// Starts at a and ends at c; b only pulls the curve, with half the weight at t = 0.5.
P2 Quadratic(P2 a, P2 b, P2 c, double t) {
    const double u = 1 - t;
    return {static_cast<float>(u * u * a.x + 2 * t * u * b.x + t * t * c.x),
            static_cast<float>(u * u * a.y + 2 * t * u * b.y + t * t * c.y)};
}

// Starts at a and ends at d; at t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8.
P2 Cubic(P2 a, P2 b, P2 c, P2 d, double t) {
    const double u = 1 - t;
    const double k0 = u * u * u, k1 = 3 * t * u * u, k2 = 3 * t * t * u, k3 = t * t * t;
    return {static_cast<float>(k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x),
            static_cast<float>(k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y)};
}

// Runs from q1 at t = 0 to q2 at t = 1; q0 and q3 only shape the slopes at the two ends. For 0, 0,
// 10, 20 at t = 0.5 it gives 2.5 + 2.5 - 0.625 = 4.375.
P2 CatmullRom(P2 q0, P2 q1, P2 q2, P2 q3, double t) {
    auto one = [t](double a, double b, double c, double d) {
        return static_cast<float>(b + t * (c - a) / 2 + t * t * (2 * a - 5 * b + 4 * c - d) / 2 +
                                  t * t * t * (-a + 3 * b - 3 * c + d) / 2);
    };
    return {one(q0.x, q1.x, q2.x, q3.x), one(q0.y, q1.y, q2.y, q3.y)};
}

void SearchStraight(RaySearch& s, const std::vector<P2>& p, float r) {
    const size_t n = p.size();
    if (n < 3) return; // two points give no chord of this type
    P2 p1 = p[0], p2 = p[1], end;
    for (size_t k = 3; k <= n; ++k) {
        const P2 p3 = p[k - 1];
        P2 w1, w2, w3;
        // The tangents point back against the travel, so the side vectors fall on its left. For
        // (0, 0), (10, 0), (10, 10) and r = 1 the shifted line runs (0, 1), (9.293, 0.707), (9,
        // 10).
        SideVectors(Unit(p1, p2), Unit(p2, p3), w1, w2, w3);
        // Later triples start at the shifted corner where the previous one ended, which keeps the
        // line free of gaps.
        const P2 start = k == 3 ? p1 + r * w1 : end;
        end = p2 + r * w2;
        s.TestChord(start.x, start.y, end.x, end.y);
        // The last point is never the middle of a triple, so its segment is added here.
        if (k == n) {
            const P2 last = p3 + r * w3;
            s.TestChord(end.x, end.y, last.x, last.y);
        }
        p1 = p2;
        p2 = p3;
    }
}

void SearchBezier(RaySearch& s, const std::vector<P2>& p, float r) {
    const size_t n = p.size();
    if (n == 2) {
        s.TestChord(p[0].x, p[0].y, p[1].x, p[1].y);
        return;
    }
    if (n == 3) {
        Sample(s, p[0], [&](double t) { return Quadratic(p[0], p[1], p[2], t); });
        return;
    }
    size_t next = 4; // index of the next row to read
    P2 p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3], p5;
    // Each round draws one cubic and takes two more rows. Five points give a cubic from p[0] to
    // the middle of p[2] and p[3], then a quadratic over that middle, p[3] and p[4]; six give two
    // cubics, the second ending on p[5] itself.
    for (size_t k = 4; k <= n; k += 2) {
        if (k < n) {
            p5 = p4;
            p4 = 0.5f * (p3 + p5); // the junction with the next piece
        }
        const P2 chainStart = p1;
        P2 w1, w2, w3;
        // Along the travel: the side vectors fall on its right.
        SideVectors(Unit(p2, p1), Unit(p3, p2), w1, w2, w3);
        const P2 a = p1 + r * w1, b = p2 + r * w2, c = p3 + r * w3, d = p4;
        Sample(s, chainStart, [&](double t) { return Cubic(a, b, c, d, t); });
        p1 = p4;
        p2 = p5;
        // One row is left, too few for another cubic, so a quadratic closes the curve.
        if (k + 1 == n) {
            p3 = p[next++];
            const P2 q1 = p1, q2 = p2, q3 = p3;
            Sample(s, q1, [&](double t) { return Quadratic(q1, q2, q3, t); });
        } else if (k < n) {
            p3 = p[next++];
            p4 = p[next++];
        }
    }
}

void SearchCatmullRom(RaySearch& s, const std::vector<P2>& p) {
    const size_t n = p.size();
    if (n == 2) {
        s.TestChord(p[0].x, p[0].y, p[1].x, p[1].y);
        return;
    }
    if (n == 3) {
        Sample(s, p[0], [&](double t) { return CatmullRom(p[0], p[1], p[2], p[2], t); });
        return;
    }
    // The first point stands twice, as it has no predecessor to give a slope.
    P2 q0 = p[0], q1 = p[0], q2 = p[1], q3 = p[2];
    size_t next = 3;
    P2 prev = p[0];
    // Makes n - 1 pieces, one between each two neighbours. Once the rows run out q3 keeps the last
    // point, so the final piece has it twice: with four points, p[1], p[2], p[3], p[3].
    for (size_t k = 4; k <= n + 2; ++k) {
        for (double t = 0.1; t <= 1.0; t += 0.1) {
            const P2 c = CatmullRom(q0, q1, q2, q3, t);
            s.TestChord(prev.x, prev.y, c.x, c.y);
            prev = c;
        }
        q0 = q1;
        q1 = q2;
        q2 = q3;
        if (k <= n) q3 = p[next++];
    }
}

// The old runtime's error box: number and description, the title the
// program's name.
void ErrorBox(CommandCycle& c, int number, const std::string& description) {
    c.Counters().prompt.MsgBox("The error message for error number " + std::to_string(number) +
                                   " is:\"" + description + "\"",
                               platform::vbCritical, c.Counters().appTitle);
}

} // namespace

void AngleDirection(float angleDeg, float& dx, float& dy) {
    // Whole quarter turns get exact components, which the tangent would leave with rounding
    // residue. 450 leaves a rest of 90 and is caught here; fmod keeps the sign, so -90 goes on to
    // the tangent.
    if (std::floor(angleDeg) == angleDeg) {
        const double rest = std::fmod(static_cast<double>(angleDeg), 360.0);
        if (rest == 0) {
            dx = 1, dy = 0;
            return;
        }
        if (rest == 90) {
            dx = 0, dy = 1;
            return;
        }
        if (rest == 180) {
            dx = -1, dy = 0;
            return;
        }
        if (rest == 270) {
            dx = 0, dy = -1;
            return;
        }
    }
    const double a = platform::basic::DegToRad(angleDeg);
    dx = 1;
    dy = static_cast<float>(std::tan(a));
    float dz = 0;
    kernel::NormalizeVec(dx, dy, dz);
    // The tangent alone gives a direction in the right half plane. At 135 degrees it yields
    // (0.707, -0.707), and the negative cosine turns that into (-0.707, 0.707).
    if (std::cos(a) < 0) dx = -dx, dy = -dy;
}

void RaySearch::TestChord(float x1, float y1, float x2, float y2) {
    const float a = x2 - x1, b = y2 - y1;
    // The chord's line and the ray's line, as the small solver takes them:
    // a u1 + b u2 = a Y1 - b X1, dx u1 + dy u2 = 0, by elimination with the
    // larger first column as pivot.
    float m[2][3] = {{a, b, a * y1 - b * x1}, {dx, dy, 0}};
    // Without the exchange an upright chord (a = 0) would be dropped below as if it were parallel
    // to the ray.
    if (std::fabs(m[1][0]) > std::fabs(m[0][0]))
        for (int j = 0; j < 3; ++j)
            std::swap(m[0][j], m[1][j]);
    if (m[0][0] == 0.0f) return; // parallel or of no length
    m[0][1] /= m[0][0];
    m[0][2] /= m[0][0];
    m[1][1] =
        static_cast<float>(static_cast<double>(m[1][1]) - static_cast<double>(m[0][1]) * m[1][0]);
    m[1][2] =
        static_cast<float>(static_cast<double>(m[1][2]) - static_cast<double>(m[0][2]) * m[1][0]);
    // Parallel or of no length again, now with a usable first pivot. A chord lying along the ray
    // gives no hit of its own.
    if (m[1][1] == 0.0f) return;
    m[1][2] /= m[1][1];
    m[0][2] =
        static_cast<float>(static_cast<double>(m[0][2]) - static_cast<double>(m[1][2]) * m[0][1]);
    // The unknowns are y and -x of the crossing. A 45 degree ray and the chord (2, 0) to (2, 4)
    // give u1 = 2 and u2 = -2, hence the point (2, 2).
    const float u1 = m[0][2], u2 = m[1][2];
    const float x = -u2, y = u1;
    // The chord's box, widened by the rounding of the solution, so that a
    // hit on an end point is not lost to the last bit.
    const float tol =
        1e-6f * std::max({1.0f, std::fabs(x1), std::fabs(x2), std::fabs(y1), std::fabs(y2)});
    // The crossing belongs to two endless lines, so it must be cut to the chord. With 200 as the
    // largest coordinate the margin is 0.0002.
    if (x < std::min(x1, x2) - tol || x > std::max(x1, x2) + tol) return;
    if (y < std::min(y1, y2) - tol || y > std::max(y1, y2) + tol) return;
    // Only the ray's side of the work origin.
    if (x * dx < 0 || y * dy < 0) return;
    // Set for any crossing, nearer or not; bx, by change only for one closer to the work origin,
    // so at equal distance the earlier one stays.
    found = true;
    if (x * x + y * y < bx * bx + by * by) bx = x, by = y;
}

// False means two neighbouring points coincided where a direction was needed. Fewer than two
// points, or an unlisted type, count as searched without a hit. The radius r does not reach type
// 2, which runs through the points themselves.
bool SearchCurve(RaySearch& s, const std::vector<CurvePoint>& pts, int16_t type, float r) {
    if (pts.size() < 2) return true;
    std::vector<P2> p;
    p.reserve(pts.size());
    for (const CurvePoint& q : pts)
        p.push_back({q.X, q.Y});
    try {
        switch (type) {
        case 0:
            SearchStraight(s, p, r);
            break;
        case 1:
            SearchBezier(s, p, r);
            break;
        case 2:
            SearchCatmullRom(s, p);
            break;
        default:
            break;
        }
    } catch (const ZeroLength&) {
        return false;
    }
    return true;
}

void CalCurvePt(CommandCycle& c, CurvePointHost& host, const CurvePointState& st, float angle,
                int16_t& flag) {
    // With another command current, flag is left as the caller set it.
    if (c.State().CurMeasuCode != codes::kCurvePoint) return;
    auto& ks = c.Kernel();
    RaySearch s;
    AngleDirection(angle, s.dx, s.dy);
    kernel::ElementMemory* memo = host.Memory();
    if (!memo) {
        ErrorBox(c, 3024, "Couldn't find file 'Elemmemo'.");
        flag = -1;
        return;
    }
    // The search runs in millimetres, as the curve rows and the radius are.
    const float toMm = ks.WorkUnitIsInch() ? kMmPerInch : 1.0f;
    const int16_t type = host.CurveInterpolation();
    const std::vector<int16_t> elements = host.DrawingElements();
    try {
        CurvePointRows rows(memo->db());
        for (int16_t e : elements) {
            const auto row = memo->Read(e);
            if (!row || row->Symbol != "CU") continue;
            // The element's own count decides how many rows belong to the curve. A count of 5 with
            // 8 rows uses the first five; a count of 9 with 8 rows is an error.
            const long n = std::lround(row->D[6]);
            std::vector<CurvePoint> pts = rows.Read(e);
            if (pts.empty() || n > static_cast<long>(pts.size())) {
                ErrorBox(c, 3021, "No current record.");
                flag = -1;
                return;
            }
            pts.resize(static_cast<size_t>(std::max(n, 0L)));
            for (CurvePoint& q : pts) {
                // The kernel transform works in the work unit, so in inch mode 50.8 goes in as 2
                // and the result is scaled back.
                float x = q.X / toMm, y = q.Y / toMm, z = q.Z / toMm;
                kernel::MachToWorkPoint(ks, x, y, z);
                q = {x * toMm, y * toMm, z * toMm};
            }
            if (!SearchCurve(s, pts, type, st.CurveProbeR)) {
                ErrorBox(c, 11, "Division by zero");
                flag = -1;
                return;
            }
        }
        // A ray that meets no curve fails without a message box.
        if (!s.found) {
            flag = -1;
            return;
        }
        // The point is set in the work plane, z = 0, whatever the height of the curve.
        float x = s.bx / toMm, y = s.by / toMm, z = 0;
        kernel::WorkToMachPoint(ks, x, y, z);
        // Pushed only once a hit is certain, so a failed search leaves the stack as it was. The
        // push comes first to free slot 1 for the new element.
        kernel::PushElemStack(ks);
        kernel::ElemRecord& rec = ks.ElemStack[1];
        rec.Type = "PT";
        rec.V1 = x, rec.V2 = y, rec.V3 = z;
        rec.V4 = 0;
        c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
        rec.RingNo = c.State().MeasuRingNo;
    } catch (const std::exception& e) {
        ErrorBox(c, 3146, e.what());
        flag = -1;
        return;
    }
    // Reached only after a stored point, and outside the try, so an error in teaching is not
    // reported as a database error.
    c.Host().RecordLearnStep();
}

void StartCurvePt(CommandCycle& c, int16_t& HidePanel) {
    const bool fixed = c.Shell().FixedPointCount;
    // The output items of a point are offered; D2 CA2 H E stay as they are.
    static const std::string items = std::string(commands::kPointItems) + " Q NN";
    const CurveArming a{std::string(codes::kCurvePoint),
                        fixed,
                        fixed ? 1 : kOpenCount,
                        1,
                        "Curve" + c.Msg(461),
                        items.c_str(),
                        "D2 CA2 H E"};
    // A refused start must not bring up the dialog.
    if (!ArmCurveCommand(c, a, HidePanel, [&c] { c.State().Panel.Panel3D1 = "1"; })) return;
    c.Host().ShowCurvePointDialog();
}

void RegisterCurvePointFinish(commands::CommandFinishTable& table, CurvePointHost& host,
                              CurvePointState& st) {
    // host and st are held by reference and must outlive the table. The angle is read when the
    // finish runs, not at registration.
    table.Register(codes::kCurvePoint, [&host, &st](CommandCycle& c, int16_t& flag) {
        float angle = st.CurveAngle;
        CalCurvePt(c, host, st, angle, flag);
    });
}

std::vector<float> RunAngleSeries(double start, double end, double pitch,
                                  const std::function<bool(float)>& takePoint) {
    std::vector<float> taken;
    double text = start;
    float angle = 0;
    do {
        angle = static_cast<float>(text);
        taken.push_back(angle);
        if (!takePoint(angle)) break;
        // The sum is kept in double and compared as float, so steps of 0.1 from 0 still stop at
        // 0.3. The test looks at the angle just taken: the start is taken in any case, and the
        // last angle may pass the end, as 0 to 100 by 30 gives 0, 30, 60, 90, 120.
        text += pitch;
    } while (static_cast<float>(end) > angle);
    return taken;
}

bool PitchReachesEnd(double start, double end, double pitch) {
    // With the end above the start, a pitch of zero or less would keep the series running until
    // takePoint refuses. Otherwise one angle is taken and any pitch will do.
    return !(static_cast<float>(end) > static_cast<float>(start)) || pitch > 0;
}

} // namespace constructions
