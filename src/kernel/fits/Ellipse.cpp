#include "kernel/fits/Ellipse.h"

#include <array>
#include <cmath>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/FitMath.h"
#include "kernel/fits/PlaneCircleSphere.h"

namespace kernel {

namespace {

// Ellipse in plane coordinates about the fit's local origin: centre,
// semi-axis a along (cos th, sin th), semi-axis b across it.
struct EllipseParams {
    double u0 = 0, v0 = 0, a = 0, b = 0, th = 0;
};

// Points 1..n of the mapped buffer about their centroid (ou, ov), in 64-bit.
struct LocalPoints {
    double ou = 0, ov = 0;
    std::vector<double> u, v; // 0-based
    double spread = 0;        // RMS distance from the centroid
};

// Buffer positions 1..last (x, y, z), put back when the fit returns or throws.
class BufferGuard {
public:
    BufferGuard(KernelState& ks, int last) : ks_(ks), last_(last), v_(3 * (last + 1)) {
        for (int i = 1; i <= last_; ++i) {
            v_[3 * i] = ks.PointBuf[i].V1;
            v_[3 * i + 1] = ks.PointBuf[i].V2;
            v_[3 * i + 2] = ks.PointBuf[i].V3;
        }
    }
    ~BufferGuard() {
        for (int i = 1; i <= last_; ++i) {
            ks_.PointBuf[i].V1 = v_[3 * i];
            ks_.PointBuf[i].V2 = v_[3 * i + 1];
            ks_.PointBuf[i].V3 = v_[3 * i + 2];
        }
    }
    BufferGuard(const BufferGuard&) = delete;
    BufferGuard& operator=(const BufferGuard&) = delete;

private:
    KernelState& ks_;
    int last_;
    std::vector<float> v_;
};

LocalPoints ToLocal(const KernelState& ks, int n) {
    LocalPoints p;
    for (int i = 1; i <= n; ++i)
        p.ou += ks.PointBuf[i].V1, p.ov += ks.PointBuf[i].V2;
    p.ou /= n, p.ov /= n;
    for (int i = 1; i <= n; ++i) {
        p.u.push_back(ks.PointBuf[i].V1 - p.ou);
        p.v.push_back(ks.PointBuf[i].V2 - p.ov);
        p.spread += p.u.back() * p.u.back() + p.v.back() * p.v.back();
    }
    p.spread = std::sqrt(p.spread / n);
    return p;
}

// Polar angle of (x, y) in [0, 2 pi), as the 3-D view computes it.
double CalPolarAngleV(double x, double y) {
    if (x == 0) {
        if (y > 0) return kHalfPi;
        if (y < 0) return 4.712388980384685;
        return 0;
    }
    double t = std::atan(y / x);
    if (x > 0) {
        if (y < 0) t += kTwoPi;
    } else {
        t += kPi;
    }
    return t;
}

// The five-point start: the conic A u^2 + B u + C v^2 + D v + E + u v = 0
// through points 1..5, the u v coefficient held at 1. That conic has no
// solution for a circle or an ellipse with axes along u and v; false then,
// or when the conic has no centre or gives no finite axes.
bool StartFromFixedCrossTerm(const LocalPoints& p, EllipseParams& e) {
    std::array<std::array<double, 5>, 5> m{};
    std::array<double, 5> r{};
    for (int i = 0; i < 5; ++i) {
        const double u = p.u[i], v = p.v[i];
        m[i] = {u * u, u, v * v, v, 1};
        r[i] = -(u * v);
    }
    if (!fitmath::SolveDense(m, r, 5)) return false;
    const double A = r[0], B = r[1], C = r[2], D = r[3], E = r[4];

    // Centre: both partial derivatives vanish.
    std::array<std::array<double, 2>, 2> c2{{{-2 * A, -1}, {-1, -2 * C}}};
    std::array<double, 2> rc{B, D};
    if (!fitmath::SolveDense(c2, rc, 2)) return false;
    const double u0 = rc[0], v0 = rc[1];

    const double f0 = E - (A * u0 * u0 + C * v0 * v0 + u0 * v0);
    if (f0 == 0) return false;
    const double k = -1 / f0;
    const double a1 = k * A, c1 = k * C, b1 = k;
    const double rr = std::sqrt((a1 + c1) * (a1 + c1) - 4 * (a1 * c1 - b1 * b1 / 4));
    const double l1 = ((a1 + c1) + rr) / 2, l2 = ((a1 + c1) - rr) / 2;
    double len1 = 2 / std::sqrt(std::fabs(l1));
    double len2 = 2 / std::sqrt(std::fabs(l2));
    if (!std::isfinite(len1) || !std::isfinite(len2)) return false;
    const double lStar = len1 > len2 ? l1 : l2;
    double dx = b1 / 2, dy = lStar - a1, dz = 0;
    if (len2 > len1) std::swap(len1, len2);
    NormalizeVecD(dx, dy, dz);
    e = {u0, v0, len1 / 2, len2 / 2, CalPolarAngleV(dx, dy)};
    return std::isfinite(e.th);
}

// Ellipse of the general conic A x^2 + B x y + C y^2 + D x + E y + F = 0,
// A + C = 1, whose coefficients were fitted in coordinates scaled by
// `spread` about the local origin. False when the conic is no real ellipse.
bool EllipseOfConic(double A, double B, double D, double E, double F, double spread,
                    EllipseParams& e) {
    const double C = 1 - A;
    const double det = 4 * A * C - B * B;
    if (!(det > 0)) return false; // a parabola or hyperbola: no ellipse
    const double x0 = (-2 * C * D + B * E) / det, y0 = (B * D - 2 * A * E) / det;
    const double f0 = A * x0 * x0 + B * x0 * y0 + C * y0 * y0 + D * x0 + E * y0 + F;
    if (f0 == 0) return false;
    // About its centre the conic reads a1 dx^2 + b1 dx dy + c1 dy^2 = 1.
    const double a1 = -A / f0, b1 = -B / f0, c1 = -C / f0;
    const double r = std::sqrt((a1 - c1) * (a1 - c1) + b1 * b1);
    const double lMin = ((a1 + c1) - r) / 2, lMax = ((a1 + c1) + r) / 2;
    if (!(lMin > 0)) return false; // no real points: not an ellipse
    // The long axis is where the quadratic form is smallest.
    double th = 0.5 * std::atan2(-b1, c1 - a1);
    if (th < 0) th += kTwoPi;
    e = {spread * x0, spread * y0, spread / std::sqrt(lMin), spread / std::sqrt(lMax), th};
    return std::isfinite(e.u0) && std::isfinite(e.v0) && std::isfinite(e.a) && std::isfinite(e.b) &&
           std::isfinite(e.th);
}

// The general conic through points first..last - 1 (five of them: through
// them; more: least squares), in coordinates scaled to unit spread so the
// system stays well conditioned.
bool StartFromGeneralConic(const LocalPoints& p, int first, int last, EllipseParams& e) {
    double s = 0;
    for (int i = first; i < last; ++i)
        s += p.u[i] * p.u[i] + p.v[i] * p.v[i];
    s = std::sqrt(s / (last - first));
    if (!(s > 0)) return false;
    // A (x^2 - y^2) + B x y + D x + E y + F = -y^2, C = 1 - A.
    std::array<std::array<double, 5>, 5> m{};
    std::array<double, 5> r{};
    for (int i = first; i < last; ++i) {
        const double x = p.u[i] / s, y = p.v[i] / s;
        const double row[5] = {x * x - y * y, x * y, x, y, 1};
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k)
                m[j][k] += row[j] * row[k];
            r[j] += row[j] * -(y * y);
        }
    }
    if (!fitmath::SolveDense(m, r, 5)) return false;
    return EllipseOfConic(r[0], r[1], r[2], r[3], r[4], s, e);
}

// Normal equations of one Newton step (5 x 5, right-hand side already
// negated), summed in 64-bit.
void BuildNewtonSystem(const LocalPoints& pts, const EllipseParams& e,
                       std::array<std::array<double, 5>, 5>& w, std::array<double, 5>& rhs) {
    for (auto& row : w)
        row.fill(0);
    rhs.fill(0);
    const double c = std::cos(e.th), s = std::sin(e.th), a = e.a, b = e.b;
    for (size_t i = 0; i < pts.u.size(); ++i) {
        const double du = pts.u[i] - e.u0, dv = pts.v[i] - e.v0;
        const double p = du * c + dv * s;
        const double q = -du * s + dv * c;
        const double P = b * p, Q = a * q;
        const double F = P * P + Q * Q - a * a * b * b;
        const double Gu = -P * b * c + a * Q * s;
        const double Gv = -P * b * s - a * Q * c;
        const double Ga = Q * Q / a - a * b * b;
        const double Gb = P * P / b - b * a * a;
        const double Gt = (b / a - a / b) * P * Q;
        w[0][0] += 2 * Gu * Gu + F * (a * a * s * s + b * b * c * c);
        w[0][1] += 2 * Gu * Gv - s * c * (b * b - a * a) * F;
        w[0][2] += 2 * Gu * Ga + 2 * s * Q * F;
        w[0][3] += 2 * Gu * Gb - 2 * c * P * F;
        w[0][4] +=
            2 * Gu * Gt + F * (-(b * b / a) * Q * c + b * P * s - (a * a / b) * P * s + a * Q * c);
        w[1][1] += 2 * Gv * Gv + F * (a * a * c * c + b * b * s * s);
        w[1][2] += 2 * Gv * Ga - 2 * c * Q * F;
        w[1][3] += 2 * Gv * Gb - 2 * s * P * F;
        w[1][4] +=
            2 * Gv * Gt + F * (-(b * b / a) * Q * s - b * P * c + (a * a / b) * P * c + a * Q * s);
        w[2][2] += 2 * Ga * Ga + F * (Q * Q / (a * a) - b * b);
        w[2][3] += 2 * Ga * Gb - 2 * a * b * F;
        w[2][4] += 2 * Ga * Gt - 2 * P * Q * F / b;
        w[3][3] += 2 * Gb * Gb + F * (P * P / (b * b) - a * a);
        w[3][4] += 2 * Gb * Gt + 2 * P * Q * F / a;
        w[4][4] += 2 * Gt * Gt + (a / b - b / a) * (P * P * a / b - Q * Q * b / a) * F;
        rhs[0] -= F * Gu;
        rhs[1] -= F * Gv;
        rhs[2] -= F * Ga;
        rhs[3] -= F * Gb;
        rhs[4] -= F * Gt;
    }
    for (int r = 1; r < 5; ++r)
        for (int col = 0; col < r; ++col)
            w[r][col] = w[col][r];
    for (int r = 0; r < 5; ++r) {
        if (!std::isfinite(rhs[r])) throw FloatError("overflow in the ellipse refinement");
        for (int col = 0; col < 5; ++col)
            if (!std::isfinite(w[r][col]))
                throw FloatError("division by zero or overflow in the ellipse refinement");
    }
}

// A step this small (sum of absolute changes, mm and radians) from the
// result shows the refinement at its minimum: a growing step below it is the
// rounding of the sums, not a runaway.
constexpr double kSettledStep = 1e-4;

// The Newton refinement from `e` by fitmath's iteration on the model above:
// at most kEllipseMaxSteps steps; stops when the sum of absolute changes
// falls below 1e-5 (converged), or grows (the parameters before that step
// kept: converged only when that step was below kSettledStep), or the step
// limit is reached (not converged). For a circle (a = b) the angle has no
// effect and its row and column vanish: the step is then taken for centre
// and semi-axes alone with the angle kept.
bool Refine(const LocalPoints& pts, EllipseParams& e) {
    const fitmath::NewtonRules rules{
        .maxSteps = kEllipseMaxSteps, .doneStep = 0.00001, .settledStep = kSettledStep};
    const fitmath::NewtonEnd end = fitmath::IterateNewton<5>(
        e, rules,
        [&pts](const EllipseParams& at, std::array<std::array<double, 5>, 5>& w,
               std::array<double, 5>& rhs) { BuildNewtonSystem(pts, at, w, rhs); },
        [](EllipseParams& at, const std::array<double, 5>& delta) {
            at.u0 += delta[0];
            at.v0 += delta[1];
            at.a += delta[2];
            at.b += delta[3];
            at.th += delta[4];
        });
    if (end == fitmath::NewtonEnd::NotFinite)
        throw FloatError("overflow in the ellipse refinement");
    return end == fitmath::NewtonEnd::Converged;
}

// The ellipse follows its points: each point's distance from it (the
// algebraic residual over its gradient) within the bound of the spread.
bool FollowsPoints(const LocalPoints& pts, const EllipseParams& e) {
    if (!(std::fabs(e.a) > 0 && std::fabs(e.b) > 0)) return false;
    const double c = std::cos(e.th), s = std::sin(e.th), a = e.a, b = e.b;
    fitmath::Residuals res;
    for (size_t i = 0; i < pts.u.size(); ++i) {
        const double du = pts.u[i] - e.u0, dv = pts.v[i] - e.v0;
        const double P = b * (du * c + dv * s), Q = a * (-du * s + dv * c);
        const double F = P * P + Q * Q - a * a * b * b;
        const double g = 2 * std::sqrt(P * P * b * b + Q * Q * a * a);
        res.Add(g > 0 ? F / g : INFINITY);
    }
    return fitmath::ResidualsPass(res, pts.spread);
}

// One try from a start: refined and judged. A fault in the arithmetic of a
// try that has a further start to go to counts as a failed try.
bool TryFrom(const LocalPoints& pts, EllipseParams& e) {
    return Refine(pts, e) && FollowsPoints(pts, e);
}

} // namespace

void FitEllipse(KernelState& ks, float& X, float& Y, float& Z, float& LenA, float& LenB,
                float& DirU, float& DirV, int16_t& flag) {
    Z = 0;
    flag = 0;
    const int n = ks.MeasuPtCount;
    if (n + 1 > kPointBufLast) throw SubscriptError("point buffer index");
    if (n < 5) {
        // Five points decide the start conic; fewer leave it open.
        flag = -1;
        return;
    }
    BufferGuard guard(ks, n + 1);

    MapBufferToWorkPlane(ks, n + 1);
    const LocalPoints pts = ToLocal(ks, n);

    // The five-point start first (the conic through points 1..5, or the
    // general conic through them where the fixed cross term has none); when
    // the refinement from it does not end on an ellipse that follows the
    // points, the least-squares conic of all points.
    EllipseParams e;
    bool ok = false;
    bool faulted = false;
    if (StartFromFixedCrossTerm(pts, e) || StartFromGeneralConic(pts, 0, 5, e)) {
        try {
            ok = TryFrom(pts, e);
        } catch (const FloatError&) {
            faulted = true;
        }
    }
    if (!ok && n > 5 && StartFromGeneralConic(pts, 0, n, e)) {
        faulted = false;
        ok = TryFrom(pts, e);
    }
    if (!ok) {
        if (faulted) throw FloatError("division by zero or overflow in the ellipse refinement");
        flag = -1;
        return;
    }

    float dz = 0;
    DirU = static_cast<float>(std::cos(e.th));
    DirV = static_cast<float>(std::sin(e.th));
    NormalizeVec(DirU, DirV, dz);
    const float u0 = static_cast<float>(pts.ou + e.u0), v0 = static_cast<float>(pts.ov + e.v0);
    X = u0, Y = v0, Z = 0;
    FromPlane(ks.WorkPlane, X, Y, Z);
    LenA = static_cast<float>(e.a + e.a);
    LenB = static_cast<float>(e.b + e.b);
}

} // namespace kernel
