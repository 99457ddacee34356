#include "kernel/fits/AxisStart.h"

#include <array>
#include <cmath>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/FitMath.h"

namespace kernel {

namespace {

Vec3D Add(Vec3D a, Vec3D b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3D Sub(Vec3D a, Vec3D b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3D Mul(Vec3D a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec3D a, Vec3D b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3D Cross(Vec3D a, Vec3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm3(Vec3D a) {
    return std::sqrt(Dot(a, a));
}
Vec3D Unit(Vec3D a) {
    return Mul(a, 1 / std::sqrt(Dot(a, a)));
}

// Two unit vectors at right angles to unit d and to each other.
void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D t = std::fabs(d.x) < 0.6 ? Vec3D{1, 0, 0} : Vec3D{0, 1, 0};
    e1 = Unit(Cross(d, t));
    e2 = Cross(d, e1);
}

struct Points {
    std::vector<Vec3D> p; // about their centroid
    Vec3D m;              // the centroid
    double spread = 0;    // RMS distance from it
};

Points Load(std::span<const double> x, std::span<const double> y, std::span<const double> z,
            int n) {
    Points P;
    for (int i = 1; i <= n; ++i)
        P.m = Add(P.m, Mul({x[i], y[i], z[i]}, 1.0 / n));
    for (int i = 1; i <= n; ++i) {
        P.p.push_back(Sub({x[i], y[i], z[i]}, P.m));
        P.spread += Dot(P.p.back(), P.p.back());
    }
    P.spread = std::sqrt(P.spread / n);
    return P;
}

// Seen along d: the circle (cone: with r^2 quadratic in the height) fitted
// to the points. Returns the sum of squared algebraic residuals, or -1.
double SectionFit(const Points& P, Vec3D d, bool cone, AxisGuess* out) {
    Vec3D e1, e2;
    Basis(d, e1, e2);
    const int np = cone ? 5 : 3;
    std::array<std::array<double, 5>, 5> a{};
    std::array<double, 5> b{};
    for (const Vec3D& q : P.p) {
        const double u = Dot(q, e1), v = Dot(q, e2), t = Dot(q, d);
        const double row[5] = {u, v, 1, t, t * t};
        const double rhs = u * u + v * v;
        for (int j = 0; j < np; ++j) {
            for (int k = 0; k < np; ++k)
                a[j][k] += row[j] * row[k];
            b[j] += row[j] * rhs;
        }
    }
    if (!fitmath::SolveDense(a, b, np)) return -1;
    // u^2 + v^2 = 2 u0 u + 2 v0 v + g + e t + f t^2.
    const double u0 = b[0] / 2, v0 = b[1] / 2;
    double ss = 0;
    for (const Vec3D& q : P.p) {
        const double u = Dot(q, e1), v = Dot(q, e2), t = Dot(q, d);
        const double row[5] = {u, v, 1, t, t * t};
        double fit = 0;
        for (int j = 0; j < np; ++j)
            fit += row[j] * b[j];
        const double e = u * u + v * v - fit;
        ss += e * e;
    }
    if (out) {
        const double r2 = b[2] + u0 * u0 + v0 * v0;
        if (!(r2 > 0)) return -1;
        out->c = Add(P.m, Add(Mul(e1, u0), Mul(e2, v0)));
        out->d = d;
        out->r0 = std::sqrt(r2);
        out->k = cone ? b[3] / (2 * out->r0) : 0;
    }
    return std::isfinite(ss) ? ss : -1;
}

// Eigenvectors of the points' scatter matrix (Jacobi rotations).
std::array<Vec3D, 3> PrincipalAxes(const Points& P) {
    double m[3][3] = {};
    for (const Vec3D& q : P.p) {
        const double v[3] = {q.x, q.y, q.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] += v[i] * v[j];
    }
    double V[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
        if (off < 1e-30 * (m[0][0] * m[0][0] + m[1][1] * m[1][1] + m[2][2] * m[2][2])) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (m[p][q] == 0) continue;
                const double th = 0.5 * std::atan2(2 * m[p][q], m[q][q] - m[p][p]);
                const double c = std::cos(th), s = std::sin(th);
                for (int k = 0; k < 3; ++k) {
                    const double mkp = m[k][p], mkq = m[k][q];
                    m[k][p] = c * mkp - s * mkq;
                    m[k][q] = s * mkp + c * mkq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double mpk = m[p][k], mqk = m[q][k];
                    m[p][k] = c * mpk - s * mqk;
                    m[q][k] = s * mpk + c * mqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = V[k][p], vkq = V[k][q];
                    V[k][p] = c * vkp - s * vkq;
                    V[k][q] = s * vkp + c * vkq;
                }
            }
    }
    return {Vec3D{V[0][0], V[1][0], V[2][0]}, Vec3D{V[0][1], V[1][1], V[2][1]},
            Vec3D{V[0][2], V[1][2], V[2][2]}};
}

// Pattern search on the direction's two tilts from d0; returns the cost.
double RefineDirection(const Points& P, Vec3D& d, bool cone) {
    Vec3D e1, e2;
    Basis(d, e1, e2);
    const Vec3D d0 = d;
    auto dirOf = [&](double a, double b) { return Unit(Add(d0, Add(Mul(e1, a), Mul(e2, b)))); };
    double a = 0, b = 0;
    double best = SectionFit(P, d0, cone, nullptr);
    if (best < 0) return -1;
    double step = 0.05;
    int evals = 0;
    while (step > 1e-11 && evals < 3000) {
        bool moved = false;
        const double tries[4][2] = {{step, 0}, {-step, 0}, {0, step}, {0, -step}};
        for (const auto& t : tries) {
            const double c = SectionFit(P, dirOf(a + t[0], b + t[1]), cone, nullptr);
            ++evals;
            if (c >= 0 && c < best) {
                best = c, a += t[0], b += t[1], moved = true;
                break;
            }
        }
        if (!moved) step /= 2;
    }
    d = dirOf(a, b);
    return best;
}

} // namespace

bool GuessAxisFromAllPoints(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone, AxisGuess& g) {
    const Points P = Load(x, y, z, n);
    if (!(P.spread > 0)) return false;
    double best = -1;
    Vec3D bestDir;
    for (Vec3D d : PrincipalAxes(P)) {
        const double c = RefineDirection(P, d, cone);
        if (c >= 0 && (best < 0 || c < best)) best = c, bestDir = d;
    }
    if (best < 0 || SectionFit(P, bestDir, cone, &g) < 0) return false;
    // Points 4..6 further along the axis than points 1..3.
    double t13 = 0, t46 = 0;
    for (int i = 0; i < 3 && i + 3 < n; ++i)
        t13 += Dot(P.p[i], g.d), t46 += Dot(P.p[i + 3], g.d);
    if (t46 < t13) g.d = Mul(g.d, -1), g.k = -g.k;
    return true;
}

bool SplitIntoSections(std::span<const double> x, std::span<const double> y,
                       std::span<const double> z, bool cone, std::array<int, 7>& order) {
    auto P = [&](int i) { return Vec3D{x[i], y[i], z[i]}; };
    // Circle through a, b, c: centre, radius and unit normal of its plane.
    auto circle = [&](int a, int b, int c, Vec3D& ctr, double& r, Vec3D& nrm) {
        const Vec3D A = P(a), u = Sub(P(b), A), v = Sub(P(c), A);
        const Vec3D w = Cross(u, v);
        const double w2 = Dot(w, w);
        if (!(w2 > 0)) return false;
        const Vec3D off =
            Mul(Add(Mul(Cross(w, u), Dot(v, v)), Mul(Cross(v, w), Dot(u, u))), 1 / (2 * w2));
        ctr = Add(A, off);
        r = std::sqrt(Dot(off, off));
        nrm = Mul(w, 1 / std::sqrt(w2));
        return true;
    };
    // A split scoring worse than this is no pair of sections.
    constexpr double kSectionScore = 0.05;
    double best = kSectionScore;
    bool found = false;
    for (int a = 2; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b) {
            std::array<int, 3> t1{1, a, b}, t2{};
            int k = 0;
            for (int i = 2; i <= 6; ++i)
                if (i != a && i != b) t2[k++] = i;
            Vec3D c1, c2, n1, n2;
            double r1 = 0, r2 = 0;
            if (!circle(t1[0], t1[1], t1[2], c1, r1, n1) ||
                !circle(t2[0], t2[1], t2[2], c2, r2, n2))
                continue;
            const Vec3D ax = Sub(c2, c1);
            const double len = std::sqrt(Dot(ax, ax));
            if (!(len > 0)) continue;
            double score = Norm3(Cross(n1, n2)) + Norm3(Cross(n1, ax)) / len;
            if (!cone) score += std::fabs(r1 - r2) / (r1 + r2);
            // Points already in section order need no other split.
            if (a == 2 && b == 3 && score < kSectionScore) return false;
            if (score < best) {
                best = score, found = true;
                order = {0, t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]};
            }
        }
    return found;
}

void StartFromAxis(AxisFitFrame& f, const AxisGuess& g, bool cone) {
    const int n = f.PtCount;
    double lo = 0, hi = 0;
    for (int i = 1; i <= n; ++i) {
        const double t = Dot(Sub({f.PtX[i], f.PtY[i], f.PtZ[i]}, g.c), g.d);
        if (i == 1 || t < lo) lo = t;
        if (i == 1 || t > hi) hi = t;
    }
    if (!(hi > lo)) throw FloatError("division by zero: points at one height");
    f.P1 = Add(g.c, Mul(g.d, lo));
    f.P2 = Add(g.c, Mul(g.d, hi));
    // The axis points ride along through the frame change.
    f.PtX[n + 1] = f.P1.x, f.PtY[n + 1] = f.P1.y, f.PtZ[n + 1] = f.P1.z;
    f.PtX[n + 2] = f.P2.x, f.PtY[n + 2] = f.P2.y, f.PtZ[n + 2] = f.P2.z;
    f.PtCount = static_cast<int16_t>(n + 2);
    if (cone)
        MoveConeToFitFrame(f);
    else
        MoveToFitFrame(f);
    f.PtCount = static_cast<int16_t>(n);
    f.P1 = {f.PtX[n + 1], f.PtY[n + 1], f.PtZ[n + 1]};
    f.P2 = {f.PtX[n + 2], f.PtY[n + 2], f.PtZ[n + 2]};
    const Vec3D w = Sub(f.P2, f.P1);
    const double k1 = Dot(w, f.P1), k2 = Dot(w, f.P2);
    if (k1 == 0 || k2 == 0) throw FloatError("division by zero: section plane through the origin");
    f.U = Mul(w, 1 / k1);
    f.V = Mul(w, 1 / k2);
}

bool StartAxisFitTry(AxisFitFrame& f, std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, int n, bool cone, bool fromAllPoints, double& R,
                     bool& started) {
    if (!fromAllPoints) {
        const Vec3D s0 = CalStartAxisAnyOrigin(f);
        if (cone)
            MoveConeToFitFrame(f);
        else
            MoveToFitFrame(f);
        // A shift taken for a section plane through the origin is undone by
        // the back transform together with the frame shift.
        f.Shift = Add(f.Shift, s0);
        CalStartAxis(f);
        const Vec3D p1 = {f.PtX[1], f.PtY[1], f.PtZ[1]}, p4 = {f.PtX[4], f.PtY[4], f.PtZ[4]};
        R = (Norm3(Sub(f.P1, p1)) + Norm3(Sub(f.P2, p4))) / 2;
        started = true;
        return true;
    }
    AxisGuess g;
    if (!GuessAxisFromAllPoints(x, y, z, n, cone, g)) return false;
    StartFromAxis(f, g, cone);
    R = g.r0;
    return true;
}

bool RunAxisFitTries(std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, bool six, bool cone, const AxisFitAttempt& attempt,
                     const bool& started) {
    bool ok = attempt(x, y, z, false);
    // Points from which the section start cannot even be formed (a triple
    // on one line, an axis it cannot turn) fail as they always did.
    if (!ok && !started) throw FloatError("no start axis: a point triple on one line");
    // Six points on two sections taken in another order lie on more than one
    // cylinder or cone, and the start from the wrong triples may end on
    // another one through them. The start on the points put in section order
    // decides then, whether or not the first try passed.
    std::array<int, 7> order{};
    if (six && SplitIntoSections(x, y, z, cone, order) &&
        order != std::array<int, 7>{0, 1, 2, 3, 4, 5, 6}) {
        std::array<double, 7> ox{}, oy{}, oz{};
        for (int i = 1; i <= 6; ++i)
            ox[i] = x[order[i]], oy[i] = y[order[i]], oz[i] = z[order[i]];
        if (attempt(ox, oy, oz, false)) return true;
        if (ok) ok = attempt(x, y, z, false); // the first try's result again
    }
    return ok || attempt(x, y, z, true);
}

bool AxisFitFollowsPoints(std::span<const double> x, std::span<const double> y,
                          std::span<const double> z, int n, const Vec3D& P1, const Vec3D& P2,
                          bool cone) {
    const Points P = Load(x, y, z, n);
    const Vec3D d0 = Unit(Sub(P2, P1));
    Vec3D e1, e2;
    Basis(d0, e1, e2);
    // The axis through the point of P1-P2 nearest the centroid.
    const Vec3D c0 = Add(Sub(P1, P.m), Mul(d0, Dot(Sub(P.m, P1), d0)));
    // Radius (and growth) of the result along its axis, least squares.
    double st = 0, sr = 0, stt = 0, str = 0;
    for (const Vec3D& q : P.p) {
        const Vec3D w = Sub(q, c0);
        const double t = Dot(w, d0), r = std::sqrt(std::fmax(0.0, Dot(w, w) - t * t));
        st += t, sr += r, stt += t * t, str += t * r;
    }
    double k = 0, r0 = sr / n;
    if (cone) {
        const double den = n * stt - st * st;
        if (!(den > 0)) return false;
        k = (n * str - st * sr) / den;
        r0 = (sr - k * st) / n;
    }
    auto residuals = [&](const std::array<double, 6>& q, std::vector<double>& r) {
        const Vec3D d = Unit(Add(d0, Add(Mul(e1, q[2]), Mul(e2, q[3]))));
        const Vec3D c = Add(c0, Add(Mul(e1, q[0]), Mul(e2, q[1])));
        const double cosA = 1 / std::sqrt(1 + q[5] * q[5]);
        for (size_t i = 0; i < P.p.size(); ++i) {
            const Vec3D w = Sub(P.p[i], c);
            const double t = Dot(w, d);
            const double rho = std::sqrt(std::fmax(0.0, Dot(w, w) - t * t));
            r[i] = (rho - (q[4] + q[5] * t)) * cosA;
        }
    };
    const std::array<double, 6> q{0, 0, 0, 0, r0, k};
    std::vector<double> r(P.p.size());
    residuals(q, r);
    fitmath::Residuals res;
    for (double v : r)
        res.Add(v);
    if (!fitmath::ResidualsPass(res, P.spread)) return false;
    const double hp = 1e-6 * std::fmax(1.0, P.spread);
    const std::array<double, 6> h{hp, hp, 1e-7, 1e-7, hp, 1e-7};
    // Floors: 0.01 um and 0.08 arc-seconds.
    const std::array<double, 6> floor{1e-5, 1e-5, 4e-7, 4e-7, 0, 0};
    return fitmath::IsSettled(residuals, q, cone ? 6 : 5, 4, h, floor, P.p.size());
}

} // namespace kernel
