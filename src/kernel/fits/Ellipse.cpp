#include "kernel/fits/Ellipse.h"

#include <array>
#include <cmath>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"

namespace kernel {

namespace {

// Ellipse in plane coordinates: centre, semi-axis a along (cos th, sin th),
// semi-axis b across it. Held as 32-bit floats throughout.
struct EllipseParams {
    float u0 = 0, v0 = 0, a = 0, b = 0, th = 0;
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

// Keeps the solver quiet while a system is tried that has a fallback: its
// zero pivot is then no failure of the fit.
class QuietSolver {
public:
    explicit QuietSolver(KernelState& ks) : ks_(ks), saved_(ks.Prompt) { ks.Prompt = nullptr; }
    ~QuietSolver() { ks_.Prompt = saved_; }
    QuietSolver(const QuietSolver&) = delete;
    QuietSolver& operator=(const QuietSolver&) = delete;

private:
    KernelState& ks_;
    platform::UserPrompt* saved_;
};

bool SolveQuietly(KernelState& ks, int16_t n) {
    QuietSolver quiet(ks);
    return SolveLinearSys(ks, n);
}

// Polar angle of (x, y) in [0, 2 pi), as the 3-D view computes it.
float CalPolarAngleV(float x, float y) {
    if (x == 0) {
        if (y > 0) return static_cast<float>(1.570796326794895);
        if (y < 0) return static_cast<float>(4.712388980384685);
        return 0;
    }
    double t = std::atan(static_cast<double>(y) / x);
    if (x > 0) {
        if (y < 0) t += kTwoPi;
    } else {
        t += kPi;
    }
    return static_cast<float>(t);
}

// Start estimate from the conic A u^2 + B u + C v^2 + D v + E + u v = 0
// through points 1..5, the u v coefficient held at 1. That conic has no
// solution for a circle or an ellipse with axes along u and v; false then,
// or when the conic has no centre or gives no finite axes.
bool StartFromFixedCrossTerm(KernelState& ks, EllipseParams& e) {
    auto& w = ks.WorkMatrix;
    for (int i = 1; i <= 5; ++i) {
        const double u = ks.PointBuf[i].V1, v = ks.PointBuf[i].V2;
        w[i][1] = static_cast<float>(u * u);
        w[i][2] = static_cast<float>(u);
        w[i][3] = static_cast<float>(v * v);
        w[i][4] = static_cast<float>(v);
        w[i][5] = 1;
        w[i][6] = static_cast<float>(-(u * v));
    }
    if (!SolveQuietly(ks, 5)) return false;
    const float A = w[1][6], B = w[2][6], C = w[3][6], D = w[4][6], E = w[5][6];

    // Centre: both partial derivatives vanish.
    w[1][1] = -2 * A, w[1][2] = -1, w[1][3] = B;
    w[2][1] = -1, w[2][2] = -2 * C, w[2][3] = D;
    if (!SolveQuietly(ks, 2)) return false;
    const float u0 = w[1][3], v0 = w[2][3];

    const double f0 = E - (static_cast<double>(A) * u0 * u0 + static_cast<double>(C) * v0 * v0 +
                           static_cast<double>(u0) * v0);
    if (f0 == 0) return false;
    const double k = -1 / f0;
    const double a1 = k * A, c1 = k * C, b1 = k;
    const double r = std::sqrt((a1 + c1) * (a1 + c1) - 4 * (a1 * c1 - b1 * b1 / 4));
    const double l1 = ((a1 + c1) + r) / 2, l2 = ((a1 + c1) - r) / 2;
    float len1 = static_cast<float>(2 / std::sqrt(std::fabs(l1)));
    float len2 = static_cast<float>(2 / std::sqrt(std::fabs(l2)));
    if (!std::isfinite(len1) || !std::isfinite(len2)) return false;
    const double lStar = len1 > len2 ? l1 : l2;
    float dx = static_cast<float>(b1 / 2), dy = static_cast<float>(lStar - a1), dz = 0;
    if (len2 > len1) std::swap(len1, len2);
    NormalizeVec(dx, dy, dz);
    e = {u0, v0, len1 / 2, len2 / 2, CalPolarAngleV(dx, dy)};
    return true;
}

// Start estimate from the general conic through points 1..5, normalised by
// A + C = 1 (never 0 for an ellipse), in coordinates centred on the points
// and scaled to unit spread so the 32-bit system stays well conditioned.
// False when the five points lie on no real ellipse.
bool StartFromGeneralConic(KernelState& ks, EllipseParams& e) {
    double mu = 0, mv = 0;
    for (int i = 1; i <= 5; ++i) {
        mu += ks.PointBuf[i].V1;
        mv += ks.PointBuf[i].V2;
    }
    mu /= 5;
    mv /= 5;
    double spread = 0;
    for (int i = 1; i <= 5; ++i) {
        const double du = ks.PointBuf[i].V1 - mu, dv = ks.PointBuf[i].V2 - mv;
        spread += du * du + dv * dv;
    }
    spread = std::sqrt(spread / 5);
    if (!(spread > 0)) return false;

    // A (x^2 - y^2) + B x y + D x + E y + F = -y^2, C = 1 - A.
    auto& w = ks.WorkMatrix;
    for (int i = 1; i <= 5; ++i) {
        const double x = (ks.PointBuf[i].V1 - mu) / spread, y = (ks.PointBuf[i].V2 - mv) / spread;
        w[i][1] = static_cast<float>(x * x - y * y);
        w[i][2] = static_cast<float>(x * y);
        w[i][3] = static_cast<float>(x);
        w[i][4] = static_cast<float>(y);
        w[i][5] = 1;
        w[i][6] = static_cast<float>(-(y * y));
    }
    if (!SolveQuietly(ks, 5)) return false;
    const double A = w[1][6], B = w[2][6], D = w[3][6], E = w[4][6], F = w[5][6];
    const double C = 1 - A;
    const double det = 4 * A * C - B * B;
    if (!(det > 0)) return false; // a parabola or hyperbola: no ellipse through the points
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
    e.u0 = static_cast<float>(mu + spread * x0);
    e.v0 = static_cast<float>(mv + spread * y0);
    e.a = static_cast<float>(spread / std::sqrt(lMin));
    e.b = static_cast<float>(spread / std::sqrt(lMax));
    e.th = static_cast<float>(th);
    return std::isfinite(e.u0) && std::isfinite(e.v0) && std::isfinite(e.a) && std::isfinite(e.b) &&
           std::isfinite(e.th);
}

// Normal equations of one Newton step (rows 1..5, right-hand side in column
// 6, already negated), summed point by point as 32-bit floats.
void BuildNewtonSystem(KernelState& ks, const EllipseParams& e, int n) {
    auto& w = ks.WorkMatrix;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c)
            w[r][c] = 0;
    const float cf = static_cast<float>(std::cos(static_cast<double>(e.th)));
    const float sf = static_cast<float>(std::sin(static_cast<double>(e.th)));
    const double c = cf, s = sf, a = e.a, b = e.b;
    auto add = [&w](int r, int col, double term) {
        w[r][col] = static_cast<float>(static_cast<double>(w[r][col]) + term);
    };
    for (int i = 1; i <= n; ++i) {
        const double du = static_cast<double>(ks.PointBuf[i].V1) - e.u0;
        const double dv = static_cast<double>(ks.PointBuf[i].V2) - e.v0;
        const double p = static_cast<float>(du * c + dv * s);
        const double q = static_cast<float>(-du * s + dv * c);
        const double P = b * p, Q = a * q;
        const double F = P * P + Q * Q - a * a * b * b;
        const double Gu = -P * b * c + a * Q * s;
        const double Gv = -P * b * s - a * Q * c;
        const double Ga = Q * Q / a - a * b * b;
        const double Gb = P * P / b - b * a * a;
        const double Gt = (b / a - a / b) * P * Q;
        add(1, 1, 2 * Gu * Gu + F * (a * a * s * s + b * b * c * c));
        add(1, 2, 2 * Gu * Gv - s * c * (b * b - a * a) * F);
        add(1, 3, 2 * Gu * Ga + 2 * s * Q * F);
        add(1, 4, 2 * Gu * Gb - 2 * c * P * F);
        add(1, 5,
            2 * Gu * Gt + F * (-(b * b / a) * Q * c + b * P * s - (a * a / b) * P * s + a * Q * c));
        add(2, 2, 2 * Gv * Gv + F * (a * a * c * c + b * b * s * s));
        add(2, 3, 2 * Gv * Ga - 2 * c * Q * F);
        add(2, 4, 2 * Gv * Gb - 2 * s * P * F);
        add(2, 5,
            2 * Gv * Gt + F * (-(b * b / a) * Q * s - b * P * c + (a * a / b) * P * c + a * Q * s));
        add(3, 3, 2 * Ga * Ga + F * (Q * Q / (a * a) - b * b));
        add(3, 4, 2 * Ga * Gb - 2 * a * b * F);
        add(3, 5, 2 * Ga * Gt - 2 * P * Q * F / b);
        add(4, 4, 2 * Gb * Gb + F * (P * P / (b * b) - a * a));
        add(4, 5, 2 * Gb * Gt + 2 * P * Q * F / a);
        add(5, 5, 2 * Gt * Gt + (a / b - b / a) * (P * P * a / b - Q * Q * b / a) * F);
        add(1, 6, F * Gu);
        add(2, 6, F * Gv);
        add(3, 6, F * Ga);
        add(4, 6, F * Gb);
        add(5, 6, F * Gt);
    }
    for (int r = 2; r <= 5; ++r)
        for (int col = 1; col < r; ++col)
            w[r][col] = w[col][r];
    for (int r = 1; r <= 5; ++r)
        w[r][6] = -w[r][6];
    for (int r = 1; r <= 5; ++r)
        for (int col = 1; col <= 6; ++col)
            if (!std::isfinite(w[r][col]))
                throw FloatError("division by zero or overflow in the ellipse refinement");
}

// Solves the Newton system into delta[1..5]. For a circle (a = b) the angle
// has no effect and its row and column vanish: the step is then taken for
// centre and semi-axes alone with the angle kept. False when neither solves.
bool SolveNewtonStep(KernelState& ks, std::array<float, 6>& delta) {
    auto& w = ks.WorkMatrix;
    Matrix16 assembled = w;
    if (SolveQuietly(ks, 5)) {
        for (int r = 1; r <= 5; ++r)
            delta[r] = w[r][6];
        return true;
    }
    w = assembled;
    for (int r = 1; r <= 4; ++r)
        w[r][5] = assembled[r][6];
    if (!SolveQuietly(ks, 4)) return false;
    for (int r = 1; r <= 4; ++r)
        delta[r] = w[r][5];
    delta[5] = 0;
    return true;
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
        ShowSolverFailure(ks);
        flag = -1;
        return;
    }
    BufferGuard guard(ks, n + 1);

    MapBufferToWorkPlane(ks, n + 1);

    EllipseParams e;
    if (!StartFromFixedCrossTerm(ks, e) && !StartFromGeneralConic(ks, e)) {
        ShowSolverFailure(ks);
        flag = -1;
        return;
    }

    float prev = 1000;
    int count = 0;
    EllipseParams fallback = e;
    std::array<float, 6> delta{};
    for (;;) {
        BuildNewtonSystem(ks, e, n);
        if (!SolveNewtonStep(ks, delta)) {
            ShowSolverFailure(ks);
            flag = -1;
            return;
        }
        e.u0 = e.u0 + delta[1];
        e.v0 = e.v0 + delta[2];
        e.a = e.a + delta[3];
        e.b = e.b + delta[4];
        e.th = e.th + delta[5];
        const float step =
            static_cast<float>(static_cast<double>(std::fabs(delta[2])) + std::fabs(delta[1]) +
                               std::fabs(delta[3]) + std::fabs(delta[4]) + std::fabs(delta[5]));
        if (!std::isfinite(step)) throw FloatError("overflow in the ellipse refinement");
        if (step < 0.00001f) break;
        if (step > prev) {
            // A growing step: the refinement runs away; keep what was reached.
            e = fallback;
            break;
        }
        fallback = e;
        prev = step;
        if (++count >= kEllipseMaxSteps) break;
    }

    float dz = 0;
    DirU = static_cast<float>(std::cos(static_cast<double>(e.th)));
    DirV = static_cast<float>(std::sin(static_cast<double>(e.th)));
    NormalizeVec(DirU, DirV, dz);
    switch (ks.WorkPlane) {
    case 2:
        X = 0, Y = e.u0, Z = e.v0;
        break;
    case 3:
        X = e.v0, Y = 0, Z = e.u0;
        break;
    default:
        X = e.u0, Y = e.v0, Z = 0;
        break;
    }
    LenA = e.a + e.a;
    LenB = e.b + e.b;
}

} // namespace kernel
