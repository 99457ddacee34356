/*
 * Turns probe touches held in PointBuf into one finished element for four commands: edge point,
 * circle end point, projected end point and space line. The three point finishes run inside
 * steps::RunFinish: they may fetch an approach point into the slot after the touches, convert
 * touches and approach to work coordinates, work out the contact, and hand it to StoreWorkPoint,
 * which converts it back and pushes a "PT" record. The approach point must be fetched before that
 * conversion, and CurFormErr must be set before the store, because the record copies it. The space
 * line has its own error handling, uses no approach point and pushes an "LI" record. The
 * compensation axis is shared: the edge point chooses it, and the projected end point reads it
 * when there are several touches.
 */
#include "commands/EdgeGroup.h"
#include "commands/FinishTable.h"
#include "commands/Finishes.h"
#include "commands/GroupSteps.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Pi.h"
#include "programlines/CommandCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "counters/CounterContext.h"
#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/FitMath.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "shell/ErrorReports.h"

namespace codes = partprogram::codes;

namespace commands {
namespace b = platform::basic;
using measuring::CommandCycle;

namespace {

using platform::basic::kPi;
using steps::Check;
using steps::PushNew;

// Bounds the count before it is used as an index or a divisor. With least at 1 or more, the means
// below never divide by zero; the upper limit keeps the loops inside the buffers.
void CheckCount(const kernel::KernelState& ks, int least, int most) {
    const int n = ks.MeasuPtCount;
    if (n < least || n > most) throw b::RuntimeError(9, "Subscript out of range");
}

// The approach point into slot `slot` after a probe touch; the touch is
// used up. False without a touch.
bool TakeApproachPoint(CommandCycle& c, int slot) {
    auto& cs = c.Counters().cs;
    if (!cs.ProbeTouched) return false;
    // The flag is cleared only after the wait has returned, so a wait that throws leaves the touch
    // still pending.
    c.WaitApproachPoint(c.Kernel().PointBuf[static_cast<size_t>(slot)]);
    cs.ProbeTouched = false;
    return true;
}

// The point found in work coordinates stored as a point record in machine
// ones; a point the conversion takes off the numbers is refused.
void StoreWorkPoint(CommandCycle& c, float X, float Y, float Z) {
    kernel::WorkToMachPoint(c.Kernel(), X, Y, Z);
    // Tested before PushNew, so a refused point leaves no half-filled record on the stack.
    Check(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z), "Overflow");
    kernel::ElemRecord& rec = PushNew(c);
    rec.Type = "PT";
    // V4 takes the form error as it stands now, so the caller has to set CurFormErr first: 0 for a
    // single touch, the spread for several.
    rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = c.State().CurFormErr;
    c.Host().RecordLearnStep();
}

// The coordinate on axis 1 X, 2 Y, 3 Z.
float& On(kernel::ElemRecord& p, int16_t axis) {
    // A number other than 2 or 3 falls through to X. The result is a reference, so callers can
    // change the coordinate in place.
    return axis == 2 ? p.V2 : axis == 3 ? p.V3 : p.V1;
}
float& On(float& x, float& y, float& z, int16_t axis) {
    return axis == 2 ? y : axis == 3 ? z : x;
}

// Work (x, y, z) to the working plane's pair (a, b), and (a, b) back (on
// the plane through the origin).
void PlanePair(int16_t plane, float x, float y, float z, float& a, float& bb) {
    // x, y and z are by-value copies that ToPlane changes in place, so the caller's point stays as
    // it was. The third coordinate, the height above the plane, is dropped.
    kernel::ToPlane(plane, x, y, z);
    a = x, bb = y;
}
void FromPair(int16_t plane, float a, float bb, float& x, float& y, float& z) {
    x = a, y = bb, z = 0;
    kernel::FromPlane(plane, x, y, z);
}
// The coordinate normal to the working plane.
float& Normal(kernel::ElemRecord& p, int16_t plane) {
    // Plane 2 has X as its normal, plane 3 has Y, and any other number has Z.
    return plane == 2 ? p.V1 : plane == 3 ? p.V2 : p.V3;
}

// Mean and spread of the points 1..n on one axis; partial sums in single
// precision.
void MeanOnAxis(kernel::KernelState& ks, int n, int16_t axis, float& mean, float& spread) {
    // Needs n of at least 1. Values 10.0, 10.2 and 10.1 give a mean of 10.1 and a spread of 0.2,
    // the distance between the highest and the lowest. Only the one coordinate behind `mean` is
    // written; a caller passing one of X, Y, Z keeps the other two as they were.
    float sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += On(ks.PointBuf[static_cast<size_t>(i)], axis);
    mean = sum / static_cast<float>(n);
    double hi = -99999, lo = 999999;
    for (int i = 1; i <= n; ++i) {
        const double v = On(ks.PointBuf[static_cast<size_t>(i)], axis);
        if (hi < v) hi = v;
        if (lo > v) lo = v;
    }
    spread = static_cast<float>(std::fabs(lo - hi));
}

// The edge host's compensation axis, or `fallback` when the cycle has none.
int16_t& AxisOf(CommandCycle& c, int16_t& fallback) {
    // Returns a reference, so an assignment by the caller lands in the edge host and lasts beyond
    // this measurement. Without a host it lands in `fallback`, which must outlive the reference. A
    // value outside 1..3 is reset to 1 in the same place.
    int16_t* axis = &fallback;
    if (EdgeGroupHost* h = c.EdgeHost()) axis = &h->CompensationAxis;
    if (*axis < 1 || *axis > 3) *axis = 1;
    return *axis;
}

// Unit direction of the points 1..n: the eigenvector of the largest
// eigenvalue of their scatter matrix, turned to point
// from the first toward the last point (toward the point farthest from the
// first when those two coincide). False when all points coincide.
bool LineDirection(const kernel::KernelState& ks, int n, float& L, float& M, float& N) {
    double c[3] = {0, 0, 0};
    for (int i = 1; i <= n; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        c[0] += p.V1, c[1] += p.V2, c[2] += p.V3;
    }
    // The centroid is kept in double because the scatter below is built from small differences
    // between possibly large coordinates.
    for (double& v : c)
        v /= n;
    std::array<std::array<double, 3>, 3> a{};
    for (int i = 1; i <= n; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        const double d[3] = {p.V1 - c[0], p.V2 - c[1], p.V3 - c[2]};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                a[r][k] += d[r] * d[k];
    }
    // The trace is the sum of the squared distances from the centroid, so it is zero only when the
    // points coincide and no direction exists.
    if (a[0][0] + a[1][1] + a[2][2] <= 0) return false;
    std::array<double, 3> values{};
    std::array<std::array<double, 3>, 3> v{};
    kernel::fitmath::SymmetricEigen(a, values, v);
    // Eigenvectors are read as columns of v, and column 2 is taken as that of the largest
    // eigenvalue. This depends on the order in which SymmetricEigen returns its values.
    double d[3] = {v[0][2], v[1][2], v[2][2]}; // the largest eigenvalue's
    const auto& p1 = ks.PointBuf[1];
    const kernel::ElemRecord* far = &ks.PointBuf[static_cast<size_t>(n)];
    auto dist2 = [&p1](const kernel::ElemRecord& p) {
        const double x = static_cast<double>(p.V1) - p1.V1, y = static_cast<double>(p.V2) - p1.V2,
                     z = static_cast<double>(p.V3) - p1.V3;
        return x * x + y * y + z * z;
    };
    // With the last point back on the first, the sense test below would give 0 and decide nothing,
    // so the point farthest from the first replaces it.
    if (dist2(*far) == 0) {
        for (int i = 2; i <= n; ++i)
            if (dist2(ks.PointBuf[static_cast<size_t>(i)]) > dist2(*far))
                far = &ks.PointBuf[static_cast<size_t>(i)];
    }
    // An eigenvector's sign is arbitrary. The dot product with the step from the first point to
    // `far` settles it: direction (-1, 0, 0) with points running from X 0 to X 10 gives -10, so
    // the direction is flipped to (1, 0, 0).
    const double sense = d[0] * (static_cast<double>(far->V1) - p1.V1) +
                         d[1] * (static_cast<double>(far->V2) - p1.V2) +
                         d[2] * (static_cast<double>(far->V3) - p1.V3);
    if (sense < 0)
        for (double& x : d)
            x = -x;
    L = static_cast<float>(d[0]), M = static_cast<float>(d[1]), N = static_cast<float>(d[2]);
    kernel::NormalizeVec(L, M, N);
    return true;
}

} // namespace

// Picks the axis nearest to the back-off direction, where t is its angle from work Z and a its
// angle in the work XY plane, both in radians. Within 45 degrees of either end of Z the answer is
// 3. Otherwise a decides in quarter turns centred on the axes: with t at 90 degrees, an a of 100
// degrees gives 2, 200 gives 1 and 300 gives 2. An a outside 0 to 2 pi, or one that is not a
// number, leaves the axis as passed in.
int16_t ChooseCompensationAxis(float t, float a, int16_t axis) {
    // The limits are rounded to single precision so that they compare like with like against the
    // float angles.
    const auto f = [](double v) { return static_cast<float>(v); };
    if (t <= f(kPi / 4) || t >= f(3 * kPi / 4)) return 3;
    if (a >= 0 && a < f(kPi / 4)) return 1;
    if (a >= f(kPi / 4) && a < f(3 * kPi / 4)) return 2;
    if (a >= f(3 * kPi / 4) && a < f(5 * kPi / 4)) return 1;
    if (a >= f(5 * kPi / 4) && a < f(7 * kPi / 4)) return 2;
    if (a >= f(7 * kPi / 4) && a < f(2 * kPi)) return 1;
    return axis;
}

// Shifts the touch by the probe radius along one work axis, away from the approach point. With a
// probe diameter of 4, a touch at X 50 and an approach point at X 60, the edge is at X 48. A
// single touch keeps its other two coordinates; several touches give the mean on the chosen axis
// and 0 on the others. Without an approach point no radius is applied and the axis chosen earlier
// stays.
void CalEdgeMeasu(CommandCycle& c, int16_t& flag) {
    auto& st = c.State();
    auto& ks = c.Kernel();
    steps::RunFinish(c, flag, codes::kEdgePoint, false, [&] {
        int16_t fallback = 1;
        int16_t& axis = AxisOf(c, fallback);
        st.CurFormErr = 0;
        // The limit is one below the last slot because the approach point goes into slot n + 1.
        CheckCount(ks, 1, kernel::kPointBufLast - 1);
        const int n = ks.MeasuPtCount;
        const bool approach = TakeApproachPoint(c, n + 1);
        const int k = approach ? n + 1 : n;
        // The approach slot is converted along with the touches, since the direction and the side
        // are both judged in work coordinates.
        for (int i = 1; i <= k; ++i) {
            auto& p = ks.PointBuf[static_cast<size_t>(i)];
            kernel::MachToWorkPoint(ks, p.V1, p.V2, p.V3);
        }
        const float r = st.ProbeDia / 2;
        // Holds this measurement's approach point only when `approach` is true; each read of A
        // below is guarded by that.
        const auto& A = ks.PointBuf[static_cast<size_t>(n + 1)];
        if (approach) {
            // Direction in which the probe backed off the part.
            const auto& P = ks.PointBuf[static_cast<size_t>(n)];
            const double dx = static_cast<double>(A.V1) - P.V1;
            const double dy = static_cast<double>(A.V2) - P.V2;
            const double dz = static_cast<double>(A.V3) - P.V3;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // An approach point equal to the last touch gives no back-off direction.
            Check(d != 0, "Division by zero");
            float L = static_cast<float>(dx / d), M = static_cast<float>(dy / d),
                  N = static_cast<float>(dz / d);
            double cosine = 0;
            // For one touch the cosine is signed and comes from comparing the direction in machine
            // coordinates with the work Z axis. For several, the absolute Z component is used, so
            // t is at most 90 degrees. Both lead to axis 3 when the direction lies within 45
            // degrees of the Z line.
            if (n == 1) {
                float l = L, m = M, nn = N;
                kernel::WorkToMachDir(ks, l, m, nn);
                cosine = static_cast<double>(ks.WcsZL) * l + static_cast<double>(ks.WcsZM) * m +
                         static_cast<double>(ks.WcsZN) * nn;
            } else {
                kernel::NormalizeVec(L, M, N);
                cosine = std::fabs(static_cast<double>(N));
            }
            ks.CurDirL = L, ks.CurDirM = M, ks.CurDirN = N;
            const float a = kernel::CalVecAngle(L, M);
            const float t = kernel::ArcCosRound(cosine);
            if (!std::isfinite(t)) {
                // The measurement goes on with the axis chosen before.
                shell::ShowErrReport(
                    11, "Invalid procedure call", c.Counters().prompt,
                    [&c](int16_t m) { return c.Msg(m); }, c.Counters().appTitle);
            } else {
                // Written through the reference, so with an edge host the choice also becomes the
                // start value for later measurements and for the projected end point.
                axis = ChooseCompensationAxis(t, a, axis);
            }
        }
        float X = 0, Y = 0, Z = 0;
        if (n == 1) {
            auto& P = ks.PointBuf[1];
            X = P.V1, Y = P.V2, Z = P.V3;
            if (approach) {
                float& v = On(X, Y, Z, axis);
                // The const_cast is there only because On takes a non-const record; A is just
                // read. The comparison uses the touch's value before the shift.
                v = On(const_cast<kernel::ElemRecord&>(A), axis) > v ? v - r : v + r;
            }
        } else {
            if (approach) {
                const float av = On(const_cast<kernel::ElemRecord&>(A), axis);
                // The radius is applied to each touch before averaging. All are compared with the
                // one approach point, so touches lying on both sides of it are shifted in opposite
                // directions.
                for (int i = 1; i <= n; ++i) {
                    float& v = On(ks.PointBuf[static_cast<size_t>(i)], axis);
                    v = av > v ? v - r : v + r;
                }
            }
            // The spread of the shifted coordinates becomes the form error that StoreWorkPoint
            // puts into the record.
            MeanOnAxis(ks, n, axis, On(X, Y, Z, axis), st.CurFormErr);
        }
        StoreWorkPoint(c, X, Y, Z);
    });
}

// Works in the working plane about the work origin. The angle between the radius through the touch
// and the direction from approach point to touch tells whether the probe moved outward, inward or
// across, and the radius is applied accordingly. Without an approach point the touch itself, laid
// into the plane, is stored.
void CalCircleEndMeasu(CommandCycle& c, int16_t& flag) {
    auto& st = c.State();
    auto& ks = c.Kernel();
    steps::RunFinish(c, flag, codes::kCircleEndPoint, false, [&] {
        if (ks.MeasuPtCount != 1) {
            // One point makes the contact on the face; any other count was
            // changed after the start and defines no point.
            flag = -1;
            c.Counters().prompt.MsgBox(c.Msg(569), platform::vbOKOnly, c.Counters().appTitle);
            return;
        }
        st.CurFormErr = 0;
        const int16_t plane = ks.WorkPlane;
        const bool approach = TakeApproachPoint(c, 2);
        const int k = approach ? 2 : 1;
        for (int i = 1; i <= k; ++i) {
            auto& p = ks.PointBuf[static_cast<size_t>(i)];
            kernel::MachToWorkPoint(ks, p.V1, p.V2, p.V3);
            float a = 0, bb = 0;
            PlanePair(plane, p.V1, p.V2, p.V3, a, bb);
            // The record is reused for the plane pair. Clearing V3 removes the height, so the
            // distances below are measured within the plane.
            p.V1 = a, p.V2 = bb, p.V3 = 0;
        }
        const auto& P = ks.PointBuf[1];
        float X = P.V1, Y = P.V2;
        if (approach) {
            const auto& A = ks.PointBuf[2];
            const double a1 = P.V1, b1 = P.V2, a2 = A.V1, b2 = A.V2;
            const double c12 = static_cast<double>(A.V3) - P.V3;
            Check(a2 * a2 + b2 * b2 + c12 * c12 != 0, "Division by zero");
            // Distance of the touch from the work origin. A touch exactly on the origin has no
            // radial direction and is refused.
            const double R = std::sqrt(a1 * a1 + b1 * b1);
            Check(R != 0, "Division by zero");
            const float ua = static_cast<float>(a1 / R), ub = static_cast<float>(b1 / R);
            const double D = std::sqrt((a1 - a2) * (a1 - a2) + (b1 - b2) * (b1 - b2));
            Check(D != 0, "Division by zero");
            const float va = static_cast<float>((a1 - a2) / D),
                        vb = static_cast<float>((b1 - b2) / D);
            // The absolute difference of two angles can run up to nearly 360 degrees, hence the
            // mirrored ranges below: directions at 350 and 10 degrees differ by 340 here, and the
            // >= 295 test still counts them as nearly parallel.
            const double theta = platform::basic::RadToDeg(std::fabs(
                static_cast<double>(kernel::CalVecAngle(va, vb)) - kernel::CalVecAngle(ua, ub)));
            const float r = st.ProbeDia / 2;
            const double kk = 1 - r / R, hh = R * R - static_cast<double>(r) * r;
            // Refuses a probe radius larger than R before the roots are taken.
            Check(kk >= 0 && hh >= 0, "Invalid procedure call");
            const double k2 = std::sqrt(kk);
            const double h = std::sqrt(hh) * k2;
            // Outward motion: a touch at (10, 0) approached from (8, 0) gives an angle of 0, and
            // with r = 1 the contact is at (11, 0). Approached from (12, 0) the angle is 180 and
            // the next branch gives (9, 0).
            if (theta <= 65 || theta >= 295) {
                X = static_cast<float>(a1 + r * ua), Y = static_cast<float>(b1 + r * ub);
            } else if (theta >= 115 && theta <= 245) {
                X = static_cast<float>(a1 - r * ua), Y = static_cast<float>(b1 - r * ub);
            } else {
                // Sideways: the contact at h along the radius and r k across it.
                const double ta = theta < 115 ? -ub : ub, tb = theta < 115 ? ua : -ua;
                const double w = ta * a1 + tb * b1 + r * k2;
                X = static_cast<float>((ub * w - tb * h) / (ub * ta - tb * ua));
                Y = static_cast<float>((ua * w - ta * h) / (tb * ua - ub * ta));
            }
        }
        float x = 0, y = 0, z = 0;
        FromPair(plane, X, Y, x, y, z);
        StoreWorkPoint(c, x, y, z);
    });
}

// The newest stack element decides how a single touch is corrected: across the direction of an
// axis element, or toward the centre of a circle or arc. Several touches give a mean on the shared
// compensation axis instead. In both cases the result lies in the working plane through the
// origin.
void CalProjEndMeasu(CommandCycle& c, int16_t& flag) {
    auto& st = c.State();
    auto& ks = c.Kernel();
    steps::RunFinish(c, flag, codes::kProjectedEndPoint, false, [&] {
        const float r = st.ProbeDia / 2;
        const int16_t plane = ks.WorkPlane;
        // A copy, taken before StoreWorkPoint pushes the new point onto the same stack.
        const kernel::ElemRecord prev = ks.ElemStack[1];
        const bool axisElem = kernel::IsAxisElem(prev.Type) != 0;
        // Only sets the flag and shows the message; each caller must return by itself so that
        // nothing is stored.
        auto refuse = [&] {
            flag = -1;
            c.Counters().prompt.MsgBox(c.Msg(485), platform::vbExclamation, c.Counters().appTitle);
        };
        st.CurFormErr = 0;
        CheckCount(ks, 1, kernel::kPointBufLast - 1);
        const int n = ks.MeasuPtCount;
        if (n == 1) {
            const bool approach = TakeApproachPoint(c, 2);
            ks.MeasuPtCount = 1;
            kernel::ProjPtsToWorkPlane(ks);
            for (int i = 1; i <= (approach ? 2 : 1); ++i) {
                auto& p = ks.PointBuf[static_cast<size_t>(i)];
                kernel::MachToWorkPoint(ks, p.V1, p.V2, p.V3);
            }
            const auto& P = ks.PointBuf[1];
            float p = 0, q = 0;
            PlanePair(plane, P.V1, P.V2, P.V3, p, q);
            float ca = p, cb = q; // the contact, in the plane
            // Without an approach point the projected touch is stored as it is, whatever the
            // previous element's type; the type is tested only inside this block.
            if (approach) {
                if (axisElem) {
                    // V4 to V6 are a direction, so they are converted by rotation with
                    // MachToWorkDir and not as a point.
                    float L = prev.V4, M = prev.V5, N = prev.V6;
                    kernel::MachToWorkDir(ks, L, M, N);
                    float alpha = 0, beta = 0, ax = 0, ay = 0;
                    PlanePair(plane, L, M, N, alpha, beta);
                    const auto& A = ks.PointBuf[2];
                    PlanePair(plane, A.V1, A.V2, A.V3, ax, ay);
                    // The face runs along the axis through the contact, on
                    // the side away from the approach point.
                    steps::PlanePoint at{p, q};
                    steps::MoveAcrossAwayFromApproach(c, at, alpha, beta, {at}, {ax, ay}, r);
                    ca = static_cast<float>(at.a), cb = static_cast<float>(at.b);
                } else if (prev.Type == "CI" || prev.Type == "AR") {
                    float X = prev.V1, Y = prev.V2, Z = prev.V3;
                    kernel::MachToWorkPoint(ks, X, Y, Z);
                    float oa = 0, ob = 0;
                    PlanePair(plane, X, Y, Z, oa, ob);
                    const float L = std::sqrt((q - ob) * (q - ob) + (p - oa) * (p - oa));
                    Check(L - r != 0, "Division by zero");
                    // The weighting below moves the touch toward the centre by r. With the centre
                    // at 0, the touch at 10 and r = 2, k is 2 / 8 = 0.25 and the contact is 10 /
                    // 1.25 = 8. The approach point's position does not enter here.
                    const float k = r / (L - r);
                    // k is -1 when the touch sits on the centre (L = 0), where no direction toward
                    // the centre exists.
                    Check(k + 1 != 0, "Division by zero");
                    ca = (oa * k + p) / (k + 1), cb = (ob * k + q) / (k + 1);
                } else {
                    refuse();
                    return;
                }
            }
            float x = 0, y = 0, z = 0;
            FromPair(plane, ca, cb, x, y, z);
            StoreWorkPoint(c, x, y, z);
            return;
        }

        // More points (the count was changed after the start): the mean of
        // the coordinate chosen for the end faces, in the working plane.
        const bool approach = TakeApproachPoint(c, n + 1);
        for (int i = 1; i <= (approach ? n + 1 : n); ++i) {
            auto& pt = ks.PointBuf[static_cast<size_t>(i)];
            kernel::MachToWorkPoint(ks, pt.V1, pt.V2, pt.V3);
            // The height is cleared on the touches only. If the chosen axis is the plane's normal,
            // both the mean and the spread therefore come out as 0.
            if (i <= n) Normal(pt, plane) = 0;
        }
        int16_t fallback = 1;
        const int16_t axis = AxisOf(c, fallback);
        float X = 0, Y = 0, Z = 0;
        MeanOnAxis(ks, n, axis, On(X, Y, Z, axis), st.CurFormErr);
        // An axis element or a circle is required here. CurFormErr has already been overwritten by
        // the time of a refusal.
        if (!axisElem && prev.Type != "CI") {
            refuse();
            return;
        }
        StoreWorkPoint(c, X, Y, Z);
    });
}

// Fits a line to the touches as they stand in PointBuf, with no conversion to work coordinates and
// no radius correction. Two points give the line directly; more go through a fit that temporarily
// overwrites PointBuf. Because it runs outside RunFinish, it resets the flag, tests its own code
// and handles failures itself.
void CalSpaceLineMeasu(CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& st = c.State();
    auto& ks = c.Kernel();
    if (st.CurMeasuCode != codes::kSpaceLine) return;
    const int n = ks.MeasuPtCount;
    const steps::WorkSystem wcs = steps::SaveWorkSystem(ks);
    bool saved = false;
    // Usable only once FitSavPoints holds all n points; `saved` keeps track of that.
    auto putBack = [&] {
        for (int i = 1; i <= n; ++i)
            ks.PointBuf[static_cast<size_t>(i)] = st.FitSavPoints[static_cast<size_t>(i)];
        steps::PutWorkSystem(ks, wcs);
    };
    try {
        CheckCount(ks, 2, kLineFitLast);
        float Px = 0, Py = 0, Pz = 0, L = 0, M = 0, N = 0, length = 0, straight = 0;
        const auto p1 = ks.PointBuf[1];
        // Point 1 itself is the base and the straightness stays 0, since two points cannot deviate
        // from their own line.
        if (n == 2) {
            Px = p1.V1, Py = p1.V2, Pz = p1.V3;
            length = static_cast<float>(steps::UnitDirection(p1, ks.PointBuf[2], L, M, N));
        } else {
            // Least-squares line in space: the direction of largest spread
            // of the points about their centroid, from the first toward the
            // last point.
            Check(LineDirection(ks, n, L, M, N), "Division by zero");
            Check(std::isfinite(L) && std::isfinite(M) && std::isfinite(N), "Overflow");

            for (int i = 1; i <= n; ++i)
                st.FitSavPoints[static_cast<size_t>(i)] = ks.PointBuf[static_cast<size_t>(i)];
            // Set after the copying is complete, so a failure from here on restores full data.
            saved = true;
            // Every point moved along the line onto the perpendicular plane
            // through point 1; P is their mean, the foot of point 1.
            double sx = 0, sy = 0, sz = 0;
            for (int i = 1; i <= n; ++i) {
                auto& p = ks.PointBuf[static_cast<size_t>(i)];
                // Signed distance along the line to the plane through point 1. p1 is a copy, so
                // rewriting slot 1 in the loop does not move that plane. With direction (1, 0, 0)
                // and p1 at the origin, the point (10, 0.2, 0) has t = -10 and lands on (0, 0.2,
                // 0).
                const float t = (p1.V1 - p.V1) * L + (p1.V2 - p.V2) * M + (p1.V3 - p.V3) * N;
                p.V1 += t * L, p.V2 += t * M, p.V3 += t * N;
                sx += p.V1, sy += p.V2, sz += p.V3;
            }
            Px = static_cast<float>(sx / n), Py = static_cast<float>(sy / n),
            Pz = static_cast<float>(sz / n);
            double far = -100000;
            for (int i = 1; i <= n; ++i) {
                const auto& p = ks.PointBuf[static_cast<size_t>(i)];
                const double ex = static_cast<double>(p.V1) - Px,
                             ey = static_cast<double>(p.V2) - Py,
                             ez = static_cast<double>(p.V3) - Pz;
                far = std::max(far, std::sqrt(ex * ex + ey * ey + ez * ez));
            }
            // Twice the largest distance from the line, the diameter of a cylinder about it that
            // holds the points. For (0, 0, 0), (5, 0.3, 0) and (10, 0, 0) the direction is (1, 0,
            // 0), the foot is (0, 0.1, 0), the largest distance is 0.2 and the straightness is
            // 0.4.
            straight = static_cast<float>(2 * far);
            // The measured points must be back before CalMaxNormalDev works out the length: the
            // flattened ones all lie in one plane across the line and have no extent along it.
            for (int i = 1; i <= n; ++i)
                ks.PointBuf[static_cast<size_t>(i)] = st.FitSavPoints[static_cast<size_t>(i)];
            saved = false;
            kernel::CalMaxNormalDev(ks, L, M, N, length);
        }
        // Checked before the form error is set and the record pushed, so a refused result changes
        // neither.
        Check(std::isfinite(Px) && std::isfinite(Py) && std::isfinite(Pz) &&
                  std::isfinite(length) && std::isfinite(straight),
              "Overflow");
        st.CurFormErr = straight;
        kernel::ElemRecord& rec = PushNew(c);
        rec.Type = "LI";
        rec.V1 = Px, rec.V2 = Py, rec.V3 = Pz, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        rec.V7 = length, rec.V8 = straight;
        c.ArmAgain(); // for the next line, then the teach step
        c.Host().RecordLearnStep();
    } catch (const std::exception&) {
        // Points and work system are put back before FailureExit runs. A failure before the copy
        // was made, or after the points were restored, skips this.
        if (saved) putBack();
        steps::FailureExit(c, flag, false);
    }
}

// The code registered here must be the one the finish itself tests. CalSpaceLineMeasu, for
// example, returns with flag 0 and no element when the current code is not kSpaceLine.
void RegisterEdgeGroup(CommandFinishTable& table) {
    table.Register(codes::kEdgePoint, [](CommandCycle& c, int16_t& f) { CalEdgeMeasu(c, f); });
    table.Register(codes::kCircleEndPoint,
                   [](CommandCycle& c, int16_t& f) { CalCircleEndMeasu(c, f); });
    table.Register(codes::kProjectedEndPoint,
                   [](CommandCycle& c, int16_t& f) { CalProjEndMeasu(c, f); });
    table.Register(codes::kSpaceLine, [](CommandCycle& c, int16_t& f) { CalSpaceLineMeasu(c, f); });
}

} // namespace commands
