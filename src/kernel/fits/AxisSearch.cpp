#include "kernel/fits/AxisSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "kernel/fits/FitMath.h"
#include "shell/messages/Messages.h"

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
    return Mul(a, 1 / Norm3(a));
}

// Two unit vectors at right angles to unit d and to each other.
void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D t = std::fabs(d.x) < 0.6 ? Vec3D{1, 0, 0} : Vec3D{0, 1, 0};
    e1 = Unit(Cross(d, t));
    e2 = Cross(d, e1);
}

double LineAngle(Vec3D a, Vec3D b) {
    return std::atan2(Norm3(Cross(a, b)), std::fabs(Dot(a, b)));
}

// Points 1..n about their centroid m.
struct Points {
    std::vector<Vec3D> p;
    Vec3D m;
};

Points Load(std::span<const double> x, std::span<const double> y, std::span<const double> z,
            int n) {
    Points P;
    P.p.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        P.m = Add(P.m, Mul({x[i], y[i], z[i]}, 1.0 / n));
    for (int i = 1; i <= n; ++i)
        P.p.push_back(Sub({x[i], y[i], z[i]}, P.m));
    return P;
}

// Seen along unit d: the circle (cone: with r^2 quadratic in the height)
// fitted algebraically to the points, as a shape about the centroid, and the
// sum of its squared algebraic residuals (-1 when there is no fit). The
// shape (beyond its direction d) stands only when `real`: its squared
// radius came out positive.
struct SectionView {
    double ss = -1;
    bool real = false;
    AxisShape shape;
    // A start for the refinement: a real shape with a finite sum.
    bool Starts() const { return real && ss >= 0; }
};

SectionView SectionFit(const Points& P, Vec3D d, bool cone) {
    SectionView view;
    view.shape.d = d;
    Vec3D e1, e2;
    Basis(d, e1, e2);
    const int np = cone ? 5 : 3;
    // Each point seen along d: across (u, v) and along (t), worked out once
    // for the sums and the residuals.
    std::vector<std::array<double, 3>> seen(P.p.size());
    for (size_t i = 0; i < P.p.size(); ++i)
        seen[i] = {Dot(P.p[i], e1), Dot(P.p[i], e2), Dot(P.p[i], d)};
    std::array<std::array<double, 5>, 5> a{};
    std::array<double, 5> b{};
    for (const auto& [u, v, t] : seen) {
        const double row[5] = {u, v, 1, t, t * t};
        const double rhs = u * u + v * v;
        for (int j = 0; j < np; ++j) {
            for (int k = j; k < np; ++k)
                a[j][k] += row[j] * row[k];
            b[j] += row[j] * rhs;
        }
    }
    // The matrix is symmetric: its lower half is the upper one's.
    for (int j = 0; j < np; ++j)
        for (int k = 0; k < j; ++k)
            a[j][k] = a[k][j];
    // Points on two sections only (a cone probed at two heights) leave t^2
    // tied to 1 and t: r^2 linear in t passes through both sections exactly.
    int used = np;
    if (!fitmath::SolveDense(a, b, used)) {
        if (!cone) return view;
        used = 4;
        for (int j = 0; j < 5; ++j)
            b[j] = 0;
        for (const auto& [u, v, t] : seen) {
            const double row[4] = {u, v, 1, t};
            for (int j = 0; j < 4; ++j)
                b[j] += row[j] * (u * u + v * v);
        }
        if (!fitmath::SolveDense(a, b, used)) return view;
        b[4] = 0;
    }
    // u^2 + v^2 = 2 u0 u + 2 v0 v + g + e t + f t^2.
    const double u0 = b[0] / 2, v0 = b[1] / 2;
    double ss = 0;
    for (const auto& [u, v, t] : seen) {
        const double row[5] = {u, v, 1, t, t * t};
        double fit = 0;
        for (int j = 0; j < used; ++j)
            fit += row[j] * b[j];
        const double e = u * u + v * v - fit;
        ss += e * e;
    }
    view.ss = std::isfinite(ss) ? ss : -1;
    const double r2 = b[2] + u0 * u0 + v0 * v0;
    if (r2 > 0) {
        view.real = true;
        view.shape.c = Add(Mul(e1, u0), Mul(e2, v0));
        view.shape.r0 = std::sqrt(r2);
        view.shape.k = cone ? b[3] / (2 * view.shape.r0) : 0;
    }
    return view;
}

// Principal axes of vectors about `about`: the unit eigenvectors of their
// scatter matrix, the least spread first.
template <class Vs> std::array<Vec3D, 3> ScatterAxes(const Vs& vs, Vec3D about) {
    std::array<std::array<double, 3>, 3> m{};
    for (const Vec3D& q : vs) {
        const Vec3D w = Sub(q, about);
        const double v[3] = {w.x, w.y, w.z};
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j)
                m[i][j] += v[i] * v[j];
    }
    std::array<double, 3> values{};
    std::array<std::array<double, 3>, 3> V{};
    fitmath::SymmetricEigen(m, values, V);
    std::array<Vec3D, 3> out;
    for (size_t j = 0; j < 3; ++j)
        out[j] = {V[0][j], V[1][j], V[2][j]};
    return out;
}

// The axis from the normals of local planes: the plane through each point
// and its nearest neighbours. On a cylinder every normal stands at right
// angles to the axis, on a cone at one angle to it: the normals (turned
// away from the centroid) lie on a plane across the axis.
bool NormalsAxis(const Points& P, Vec3D& d) {
    const size_t n = P.p.size();
    const size_t k = std::min<size_t>(n - 1, 6);
    if (k < 3) return false;
    std::vector<Vec3D> normals;
    std::vector<std::pair<double, size_t>> near(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const Vec3D w = Sub(P.p[j], P.p[i]);
            near[j] = {Dot(w, w), j};
        }
        std::partial_sort(near.begin(), near.begin() + static_cast<long>(k + 1), near.end());
        std::vector<Vec3D> local;
        Vec3D mean;
        for (size_t j = 0; j <= k; ++j) {
            local.push_back(P.p[near[j].second]);
            mean = Add(mean, Mul(P.p[near[j].second], 1.0 / static_cast<double>(k + 1)));
        }
        Vec3D nrm = ScatterAxes(local, mean)[0];
        if (Dot(nrm, P.p[i]) < 0) nrm = Mul(nrm, -1);
        normals.push_back(nrm);
    }
    Vec3D mean;
    for (const Vec3D& v : normals)
        mean = Add(mean, Mul(v, 1.0 / static_cast<double>(n)));
    d = ScatterAxes(normals, mean)[0];
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// Directions spread evenly over the upper hemisphere (a Fibonacci lattice).
std::vector<Vec3D> HemisphereDirections(int count) {
    std::vector<Vec3D> dirs;
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double z = (i + 0.5) / count;
        const double r = std::sqrt(1 - z * z);
        dirs.push_back({r * std::cos(golden * i), r * std::sin(golden * i), z});
    }
    return dirs;
}

// Orthogonal deviation of point q (about the centroid) from shape s (about
// the centroid), with what its derivatives need.
struct Deviation {
    double e = 0; // deviation
    double t = 0; // axial place about s.c
    double rho = 0;
    Vec3D nrm, w; // unit radial direction; q - s.c
};

double CosHalf(double k) {
    return 1 / std::sqrt(1 + k * k);
}

// With cosA = CosHalf(s.k), worked out once for all the points.
inline Deviation DeviationOf(const AxisShape& s, Vec3D q, double cosA) {
    Deviation v;
    v.w = Sub(q, s.c);
    v.t = Dot(v.w, s.d);
    const Vec3D radial = Sub(v.w, Mul(s.d, v.t));
    v.rho = Norm3(radial);
    v.nrm = v.rho > 0 ? Mul(radial, 1 / v.rho) : Vec3D{};
    v.e = (v.rho - (s.r0 + s.k * v.t)) * cosA;
    return v;
}

Deviation DeviationOf(const AxisShape& s, Vec3D q) {
    return DeviationOf(s, q, CosHalf(s.k));
}

// The deviation alone (as DeviationOf's).
inline double DeviationAlone(const AxisShape& s, Vec3D q, double cosA) {
    const Vec3D w = Sub(q, s.c);
    const double t = Dot(w, s.d);
    return (Norm3(Sub(w, Mul(s.d, t))) - (s.r0 + s.k * t)) * cosA;
}

void SetStats(const Points& P, AxisShape& s) {
    const double cosA = CosHalf(s.k);
    fitmath::Residuals r;
    for (const Vec3D& q : P.p)
        r.Add(DeviationAlone(s, q, cosA));
    s.rms = r.Rms();
    s.maxDev = r.max;
}

// The normal equations of the deviations at s: parameters a, b (axis
// across), tilts along e1, e2, r0 and (cone) k.
struct Normal {
    std::array<std::array<double, 6>, 6> A{};
    std::array<double, 6> g{};
    double ss = 0;
    Vec3D e1, e2;
};

// np as a constant: the sums of one point unroll.
template <int np> Normal NormalEquationsOf(const Points& P, const AxisShape& s) {
    Normal N;
    Basis(s.d, N.e1, N.e2);
    const double cA = CosHalf(s.k);
    for (const Vec3D& q : P.p) {
        const Deviation v = DeviationOf(s, q, cA);
        const double n1 = Dot(v.nrm, N.e1), n2 = Dot(v.nrm, N.e2);
        const double j[6] = {-n1 * cA,
                             -n2 * cA,
                             (-v.t * n1 - s.k * Dot(v.w, N.e1)) * cA,
                             (-v.t * n2 - s.k * Dot(v.w, N.e2)) * cA,
                             -cA,
                             -v.t * cA - v.e * s.k * cA * cA};
        for (int a = 0; a < np; ++a) {
            N.g[a] -= j[a] * v.e;
            for (int b = a; b < np; ++b)
                N.A[a][b] += j[a] * j[b];
        }
        N.ss += v.e * v.e;
    }
    // The matrix is symmetric: its lower half is the upper one's.
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < a; ++b)
            N.A[a][b] = N.A[b][a];
    return N;
}

Normal NormalEquations(const Points& P, const AxisShape& s, int np) {
    return np == 6 ? NormalEquationsOf<6>(P, s) : NormalEquationsOf<5>(P, s);
}

// s moved by the step; the axis point brought back to the foot of the
// centroid so that the parameters stay well scaled.
AxisShape Moved(const AxisShape& s, const Normal& N, const std::array<double, 6>& st, bool cone) {
    AxisShape m = s;
    m.c = Add(s.c, Add(Mul(N.e1, st[0]), Mul(N.e2, st[1])));
    m.d = Unit(Add(s.d, Add(Mul(N.e1, st[2]), Mul(N.e2, st[3]))));
    m.r0 = s.r0 + st[4];
    m.k = cone ? s.k + st[5] : 0;
    const double back = -Dot(m.c, m.d);
    m.c = Add(m.c, Mul(m.d, back));
    m.r0 += m.k * back;
    return m;
}

// Levenberg-Marquardt on the orthogonal deviations from the start s.
bool Refine(const Points& P, bool cone, AxisShape& s) {
    const int np = cone ? 6 : 5;
    double lambda = 1e-3;
    s.converged = false;
    // The normal equations of a step taken are those of the next iteration:
    // worked out with the step's sum of squares, they are not worked out again.
    Normal N = NormalEquations(P, s, np), next;
    for (int it = 0; it < 100; ++it) {
        if (it > 0) N = next;
        if (!std::isfinite(N.ss)) return false;
        bool improved = false, done = false, first = true;
        while (!improved && lambda < 1e12) {
            auto A = N.A;
            for (int a = 0; a < np; ++a)
                A[a][a] += lambda * A[a][a] + 1e-300;
            auto step = N.g;
            if (fitmath::SolveDense(A, step, np)) {
                // The first step of an iteration promises no decrease above
                // rounding: the sum of squares is at its minimum, and the
                // trials of ever smaller steps would only be rejected.
                double promised = 0;
                for (int a = 0; a < np; ++a)
                    promised += step[a] * N.g[a];
                if (first && promised <= 1e-15 * N.ss) {
                    done = true;
                    break;
                }
                first = false;
                const AxisShape m = Moved(s, N, step, cone);
                next = NormalEquations(P, m, np);
                // As the plain sum of squares: not finite counts as infinite.
                const double ss =
                    std::isfinite(next.ss) ? next.ss : std::numeric_limits<double>::infinity();
                if (ss <= N.ss) {
                    double size = 0;
                    for (int a = 0; a < np; ++a)
                        size = std::fmax(size, std::fabs(step[a]));
                    done = N.ss - ss <= 1e-14 * N.ss || size < 1e-13;
                    s = m;
                    improved = true;
                    lambda = std::fmax(lambda / 10, 1e-12);
                    break;
                }
            }
            lambda *= 10;
        }
        // No step lowers the sum of squares any more: s stands at its least.
        if (done || !improved) {
            s.converged = true;
            break;
        }
    }
    SetStats(P, s);
    return std::isfinite(s.rms) && s.r0 > 0;
}

// Standard errors of the shape's parameters for deviations of size sigma:
// position across the axis, direction, radius and (cone) half angle.
// At the ends of the points' span along the axis: the axis across it and
// the radius.
struct StdErrors {
    double pos = 0, dir = 0, radius = 0, angle = 0;
    double endPos = 0, endRadius = 0;
};

bool ErrorsOf(const Points& P, const AxisShape& s, bool cone, double sigma, StdErrors& out) {
    const int np = cone ? 6 : 5;
    const Normal N = NormalEquations(P, s, np);
    std::array<double, 6> var{};
    for (int k = 0; k < np; ++k) {
        std::array<double, 6> e{};
        e[k] = 1;
        if (!fitmath::SolveDense(N.A, e, np)) return false;
        var[k] = std::fmax(0.0, e[k]) * sigma * sigma;
    }
    out.pos = std::sqrt(std::fmax(var[0], var[1]));
    out.dir = std::sqrt(std::fmax(var[2], var[3]));
    out.radius = std::sqrt(var[4]);
    out.angle = cone ? std::sqrt(var[5]) / (1 + s.k * s.k) : 0;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < P.p.size(); ++i) {
        const double t = Dot(Sub(P.p[i], s.c), s.d);
        lo = i == 0 ? t : std::fmin(lo, t);
        hi = i == 0 ? t : std::fmax(hi, t);
    }
    const double half = std::fmax(std::fabs(lo), std::fabs(hi));
    out.endPos = std::hypot(out.pos, out.dir * half);
    out.endRadius = std::hypot(out.radius, cone ? std::sqrt(var[5]) * half : 0);
    return true;
}

// Two shapes the bounds cannot tell apart.
bool SameShape(const AxisShape& a, const AxisShape& b, double pos, double dir) {
    if (LineAngle(a.d, b.d) > dir) return false;
    // Axis of b at the foot of the centroid of a's axis point.
    const Vec3D w = Sub(a.c, b.c);
    const double t = Dot(w, b.d);
    if (Norm3(Sub(w, Mul(b.d, t))) > pos) return false;
    const double rb = b.r0 + b.k * t;
    if (std::fabs(a.r0 - rb) > pos) return false;
    return std::fabs(std::atan(a.k) - std::atan(Dot(a.d, b.d) < 0 ? -b.k : b.k)) <= dir;
}

// Circle through a, b, c: centre, radius, unit normal of its plane.
bool Circle3(Vec3D A, Vec3D B, Vec3D C, Vec3D& ctr, double& r, Vec3D& nrm) {
    const Vec3D u = Sub(B, A), v = Sub(C, A);
    const Vec3D w = Cross(u, v);
    const double w2 = Dot(w, w);
    if (!(w2 > 0)) return false;
    const Vec3D off =
        Mul(Add(Mul(Cross(w, u), Dot(v, v)), Mul(Cross(v, w), Dot(u, u))), 1 / (2 * w2));
    ctr = Add(A, off);
    r = Norm3(off);
    nrm = Mul(w, 1 / std::sqrt(w2));
    return std::isfinite(r);
}

// How far two triples are from two sections of one cylinder or cone: the
// planes' tilt to each other and to the line through the circles' centres
// (and, for a cylinder, the radii's difference). Infinite when a triple
// gives no circle.
double SectionScore(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                    std::array<int, 3> t1, std::array<int, 3> t2, bool cone) {
    auto P = [&](int i) { return Vec3D{x[i], y[i], z[i]}; };
    Vec3D c1, c2, n1, n2;
    double r1 = 0, r2 = 0;
    if (!Circle3(P(t1[0]), P(t1[1]), P(t1[2]), c1, r1, n1) ||
        !Circle3(P(t2[0]), P(t2[1]), P(t2[2]), c2, r2, n2))
        return std::numeric_limits<double>::infinity();
    const Vec3D ax = Sub(c2, c1);
    const double len = Norm3(ax);
    if (!(len > 0)) return std::numeric_limits<double>::infinity();
    double score = Norm3(Cross(n1, n2)) + Norm3(Cross(n1, ax)) / len;
    if (!cone) score += std::fabs(r1 - r2) / (r1 + r2);
    return score;
}

// A split scoring worse than this is no pair of sections.
constexpr double kSectionScore = 0.05;

// Points taken as two sections by hand: each triple about one height, the
// planes of the two a little tilted (some ten degrees) to each other and to
// the axis. Random points score far worse.
constexpr double kSectionTaken = 0.6;

// How far the axis of a shape fitted to points on two sections may stand
// off the line through the sections' centres, radians (some twenty degrees:
// the centre of the circle through three points of a tilted section lies
// off the axis).
constexpr double kSectionTilt = 0.35;

// The line through the centres of the circles through points 1..3 and 4..6.
bool SectionAxis(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                 Vec3D& d) {
    Vec3D c1, c2, n1, n2;
    double r1 = 0, r2 = 0;
    auto Pt = [&](int i) { return Vec3D{x[i], y[i], z[i]}; };
    if (!Circle3(Pt(1), Pt(2), Pt(3), c1, r1, n1) || !Circle3(Pt(4), Pt(5), Pt(6), c2, r2, n2) ||
        !(Norm3(Sub(c2, c1)) > 0))
        return false;
    d = Unit(Sub(c2, c1));
    return true;
}

// Whether shape s (about the centroid) stands at the least sum of squares
// of its points: one Gauss-Newton step from it would not move its axis
// (fitmath::IsSettled).
bool IsSettled(const Points& P, const AxisShape& s, bool cone) {
    if (!std::isfinite(s.rms)) return false;
    Vec3D e1, e2;
    Basis(s.d, e1, e2);
    auto residuals = [&](const std::array<double, 6>& q, std::vector<double>& r) {
        AxisShape m = s;
        m.c = Add(s.c, Add(Mul(e1, q[0]), Mul(e2, q[1])));
        m.d = Unit(Add(s.d, Add(Mul(e1, q[2]), Mul(e2, q[3]))));
        m.r0 = q[4], m.k = q[5];
        const double cosA = CosHalf(m.k);
        for (size_t i = 0; i < P.p.size(); ++i)
            r[i] = DeviationAlone(m, P.p[i], cosA);
    };
    double spread = 0;
    for (const Vec3D& q : P.p)
        spread += Dot(q, q) / static_cast<double>(P.p.size());
    const double hp = 1e-6 * std::fmax(1.0, std::sqrt(spread));
    const std::array<double, 6> h{hp, hp, 1e-7, 1e-7, hp, 1e-7};
    // Floors: 0.01 um and 0.08 arc-seconds.
    const std::array<double, 6> floor{1e-5, 1e-5, 4e-7, 4e-7, 0, 0};
    return fitmath::IsSettled(residuals, {0, 0, 0, 0, s.r0, s.k}, cone ? 6 : 5, 4, h, floor,
                              P.p.size());
}

// The shape of the axis P1 -> P2 (caller's frame) with its radius (and
// growth) fitted along it, about the centroid.
AxisShape ShapeOfAxis(const Points& P, Vec3D P1, Vec3D P2, bool cone) {
    AxisShape s;
    s.d = Unit(Sub(P2, P1));
    const Vec3D a = Sub(P1, P.m);
    s.c = Sub(a, Mul(s.d, Dot(a, s.d)));
    const double n = static_cast<double>(P.p.size());
    double st = 0, sr = 0, stt = 0, str = 0;
    for (const Vec3D& q : P.p) {
        const Deviation v = DeviationOf(s, q);
        st += v.t, sr += v.rho, stt += v.t * v.t, str += v.t * v.rho;
    }
    s.r0 = sr / n;
    const double den = n * stt - st * st;
    if (cone && den > 0) {
        s.k = (n * str - st * sr) / den;
        s.r0 = (sr - s.k * st) / n;
    }
    SetStats(P, s);
    return s;
}

AxisShape ToCaller(AxisShape s, const Points& P) {
    s.c = Add(s.c, P.m);
    return s;
}

std::vector<AxisShape> Search(const Points& P, bool cone, bool stopAtFloor,
                              const Vec3D* firstAxis) {
    std::vector<AxisShape> found;
    // The refinement from the section fit along a direction.
    auto tryView = [&](const SectionView& view) {
        AxisShape s = view.shape;
        if (!view.Starts() || !Refine(P, cone, s)) return false;
        for (const AxisShape& f : found)
            if (SameShape(f, s, 1e-6, 1e-8)) return false;
        found.push_back(s);
        return stopAtFloor && s.rms <= fitmath::kResolution;
    };
    auto tryFrom = [&](Vec3D d) { return tryView(SectionFit(P, d, cone)); };
    // Starting directions, the likeliest and cheapest first: the axis the
    // layout of the points suggests (the normal of their sections), the
    // principal axes of the points, the axis of the local normals (its
    // neighbour search costs n^2). None depends on the order of the points.
    if (firstAxis && tryFrom(*firstAxis)) return found;
    // The principal axes in the order of how well the points seen along
    // them lie on a circle (cone: its section): on a part about as long as
    // it is wide they say little by their spread alone, and a refinement
    // from a cross direction runs long into a wrong minimum.
    std::vector<std::pair<double, SectionView>> axes;
    for (Vec3D d : ScatterAxes(P.p, Vec3D{})) {
        SectionView view = SectionFit(P, d, cone);
        const double c = view.ss;
        axes.push_back({c < 0 ? std::numeric_limits<double>::infinity() : c, std::move(view)});
    }
    std::stable_sort(axes.begin(), axes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [cost, view] : axes)
        if (tryView(view)) return found;
    Vec3D nd;
    if (NormalsAxis(P, nd) && tryFrom(nd)) return found;
    // Directions over the hemisphere, ranked by how well a circle (cone:
    // its section) fits the points seen along them; the best few apart
    // from each other are refined.
    std::vector<std::pair<double, SectionView>> ranked;
    for (Vec3D d : HemisphereDirections(64)) {
        SectionView view = SectionFit(P, d, cone);
        if (view.ss >= 0) ranked.push_back({view.ss, std::move(view)});
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec3D> picked;
    for (const auto& [cost, view] : ranked) {
        const Vec3D d = view.shape.d;
        bool apart = true;
        for (Vec3D q : picked)
            apart = apart && LineAngle(q, d) > 0.35;
        if (!apart) continue;
        picked.push_back(d);
        if (tryView(view) || picked.size() >= 4) break;
    }
    return found;
}

void SortByRms(std::vector<AxisShape>& shapes) {
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const AxisShape& a, const AxisShape& b) { return a.rms < b.rms; });
}

std::vector<AxisShape> SortedSearch(const Points& P, bool cone, bool stopAtFloor,
                                    const Vec3D* firstAxis = nullptr) {
    auto found = Search(P, cone, stopAtFloor, firstAxis);
    SortByRms(found);
    return found;
}

// The shape meets its points within the noise floor: an RMS within
// kRmsFloors floors and a largest deviation within kFormSteps floors or
// kFormShare of the diameter. Few points taken anywhere cannot tell a part's
// form from a shape that misses the part: beyond this, they leave it open.
bool WithinNoise(const Points& P, const AxisShape& s) {
    double rhoMax = 0;
    for (const Vec3D& q : P.p)
        rhoMax = std::fmax(rhoMax, DeviationOf(s, q).rho);
    const double floor = fitmath::kResolution;
    const double formBound = std::fmax(kFormSteps * floor, kFormShare * 2 * rhoMax);
    return s.rms <= kRmsFloors * floor && s.maxDev <= formBound;
}

// The points can be touches of the shape: no deviation beyond the bound of
// their spread that the plane, circle and sphere fits hold their points to
// (fitmath::ResidualsPass). Whatever form a part has stays far inside it;
// a point beyond it was not taken on this surface.
bool Follows(const Points& P, const AxisShape& s) {
    const double cosA = CosHalf(s.k);
    fitmath::Residuals r;
    double spread = 0;
    for (const Vec3D& q : P.p) {
        r.Add(DeviationAlone(s, q, cosA));
        spread += Dot(q, q);
    }
    return fitmath::ResidualsPass(r, std::sqrt(spread / static_cast<double>(P.p.size())));
}

// Points of one section lie on one plane within this, mm: the form a
// turned or bored face shows to a probe, far below the distance between
// sections.
constexpr double kRingFlatness = fitmath::kResidualSteps * fitmath::kResolution;

// Section planes are parallel within this, radians.
constexpr double kRingParallel = 0.05;

// Largest distance of points first..last - 1 from their own best plane, and
// that plane's unit normal.
double Flatness(const Points& P, size_t first, size_t last, Vec3D& normal) {
    Vec3D m;
    const double k = 1.0 / static_cast<double>(last - first);
    for (size_t i = first; i < last; ++i)
        m = Add(m, Mul(P.p[i], k));
    std::vector<Vec3D> local(P.p.begin() + static_cast<long>(first),
                             P.p.begin() + static_cast<long>(last));
    normal = ScatterAxes(local, m)[0];
    double worst = 0;
    for (const Vec3D& q : local)
        worst = std::fmax(worst, std::fabs(Dot(Sub(q, m), normal)));
    return worst;
}

// Points taken section after section, as an operator probes a bore or a
// shaft: runs of three or more points in the order taken, each run on one
// plane, the planes parallel and apart. True with the mean normal of the
// planes when the points are so taken, in at least two sections and not
// only as the two triples of a six-point command (SectionScore's case).
bool RingAxis(const Points& P, Vec3D& axis, int* second = nullptr) {
    const size_t n = P.p.size();
    if (n < 7) return false;
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<Vec3D> normals;
    for (size_t i = 0; i < n;) {
        size_t j = i + 3;
        if (j > n) return false;
        Vec3D nrm;
        if (!(Flatness(P, i, j, nrm) <= kRingFlatness)) return false;
        while (j < n) {
            Vec3D wider;
            if (!(Flatness(P, i, j + 1, wider) <= kRingFlatness)) break;
            nrm = wider;
            ++j;
        }
        // A run not parallel to the first ends the test at once: points
        // taken anywhere fall into triples on planes at random angles, and
        // each further run costs two plane fits.
        if (!normals.empty() && LineAngle(nrm, normals[0]) > kRingParallel) return false;
        runs.push_back({i, j});
        normals.push_back(nrm);
        i = j;
    }
    if (runs.size() < 2) return false;
    Vec3D sum;
    for (Vec3D v : normals)
        sum = Add(sum, Dot(v, normals[0]) < 0 ? Mul(v, -1) : v);
    axis = Unit(sum);
    if (second) *second = static_cast<int>(runs[1].first) + 1;
    // The sections stand apart along the axis: points on one plane are no
    // sections of an axis at all.
    double lo = 0, hi = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const double t = Dot(P.p[runs[r].first], axis);
        lo = r == 0 ? t : std::fmin(lo, t);
        hi = r == 0 ? t : std::fmax(hi, t);
    }
    return hi - lo > 2 * kRingFlatness;
}

// The scatter of measured points about the shape fitted to them: its RMS
// deviation over the degrees of freedom the points leave. Points whose
// deviations stay far below the scale resolution are exact (keyed in, or
// from the simulated machine): their scatter is what rounding leaves, and
// only a shape they do not pin down at all shows large errors with it.
// Measured points are judged at the resolution.
double ScatterOf(const AxisShape& s, int n, int np) {
    const double sigma = s.rms * std::sqrt(static_cast<double>(n) / std::max(1, n - np));
    const double floor = fitmath::kResolution;
    return sigma >= 0.1 * floor ? floor : std::fmax(sigma, 1e-9);
}

// A cone taken as one section and two points elsewhere: all points but two
// on one plane within kRingFlatness, the two standing off it. True with the
// first point (1-based) on the other side than point 1 (the section when
// point 1 stands off it, else the first point off it) and the unit normal
// of the section's plane.
bool OneSectionAndTwo(const Points& P, int& second, Vec3D& axis) {
    const size_t n = P.p.size();
    if (n < 7) return false;
    // Two points stand off the plane at most: three of points 1..5 lie on it.
    for (size_t a = 0; a < 5; ++a)
        for (size_t b = a + 1; b < 5; ++b)
            for (size_t c = b + 1; c < 5; ++c) {
                const Vec3D nrm = Cross(Sub(P.p[b], P.p[a]), Sub(P.p[c], P.p[a]));
                if (!(Norm3(nrm) > 0)) continue;
                const Vec3D u = Unit(nrm);
                std::vector<Vec3D> plane;
                for (const Vec3D& q : P.p)
                    if (std::fabs(Dot(Sub(q, P.p[a]), u)) <= 2 * kRingFlatness) plane.push_back(q);
                if (plane.size() != n - 2) continue;
                // The plane of the section's own points holds them; the
                // two others stand off it.
                Vec3D m;
                for (const Vec3D& q : plane)
                    m = Add(m, Mul(q, 1.0 / static_cast<double>(n - 2)));
                const Vec3D normal = ScatterAxes(plane, m)[0];
                std::vector<bool> on(n);
                size_t count = 0;
                for (size_t i = 0; i < n; ++i) {
                    const double off = std::fabs(Dot(Sub(P.p[i], m), normal));
                    on[i] = off <= kRingFlatness;
                    count += on[i] ? 1 : 0;
                    if (!on[i] && !(off > 2 * kRingFlatness)) count = n;
                }
                if (count != n - 2) continue;
                for (size_t i = 1; i < n; ++i)
                    if (on[i] != on[0]) {
                        second = static_cast<int>(i) + 1;
                        break;
                    }
                axis = normal;
                return true;
            }
    return false;
}

// The weakest direction of a cone's normal equations, followed along the
// best fits with it held (the profile): parameters in the units of the
// bounds of a measured axis (each over its bound: kPosBound across and in
// radius, kDirBound in direction and half angle), from the cone s about
// the centroid.
class Profile {
public:
    Profile(const Points& P, const AxisShape& s)
        : P_(P), s_(s),
          N_(NormalEquations(P, s, 6)), D_{kPosBound, kPosBound, kDirBound,
                                           kDirBound, kPosBound, kDirBound * (1 + s.k * s.k)} {
        std::array<std::array<double, 6>, 6> scaled{};
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b)
                scaled[a][b] = D_[a] * N_.A[a][b] * D_[b];
        fitmath::SymmetricEigen(scaled, value_, v_);
    }

    // How much a step of one unit raises the sum of squares along the
    // i-th weakest direction, at first order.
    double Value(int i) const { return value_[static_cast<size_t>(i)]; }
    double Ss0() const { return N_.ss; }

    // The shape with the weakest direction held at t and the others (w,
    // from the start given) fitted by Gauss-Newton steps; its sum of
    // squares. False when they cannot be fitted.
    bool At(double t, AxisShape& shape, double& ss) const {
        std::array<double, 6> w{};
        return At(t, shape, ss, w);
    }
    bool At(double t, AxisShape& shape, double& ss, std::array<double, 6>& w) const {
        const size_t n = P_.p.size();
        // The other directions w[1..5] as the parameters 0..4 of the step.
        auto residuals = [&](const std::array<double, 6>& q, std::vector<double>& r) {
            std::array<double, 6> wq{};
            for (size_t j = 1; j < 6; ++j)
                wq[j] = q[j - 1];
            Deviations(Params(t, wq), r);
        };
        constexpr double h = 1e-4;
        double last = std::numeric_limits<double>::infinity();
        std::array<double, 6> lastW = w;
        for (int it = 0; it < 30; ++it) {
            std::array<double, 6> q{};
            for (size_t j = 1; j < 6; ++j)
                q[j - 1] = w[j];
            fitmath::GaussNewton gn;
            const bool stepped =
                fitmath::GaussNewtonStep(residuals, q, 5, {h, h, h, h, h, h}, n, gn);
            // Done once a step no longer lowers the sum of squares: the
            // step before stands.
            if (!(gn.ss < last * (1 - 1e-9))) {
                if (!(gn.ss < last)) w = lastW;
                break;
            }
            if (!stepped) return false;
            last = gn.ss, lastW = w;
            double size = 0;
            for (size_t j = 1; j < 6; ++j) {
                w[j] += gn.step[j - 1];
                size = std::fmax(size, std::fabs(gn.step[j - 1]));
            }
            if (!std::isfinite(size)) return false;
            if (size < 1e-9) break;
        }
        std::vector<double> r(n);
        shape = Shape(Params(t, w));
        Deviations(Params(t, w), r);
        ss = 0;
        for (double e : r)
            ss += e * e;
        return std::isfinite(ss);
    }

private:
    std::array<double, 6> Params(double t, const std::array<double, 6>& w) const {
        std::array<double, 6> q{};
        for (size_t a = 0; a < 6; ++a) {
            q[a] = t * v_[a][0];
            for (size_t j = 1; j < 6; ++j)
                q[a] += w[j] * v_[a][j];
        }
        return q;
    }
    AxisShape Shape(const std::array<double, 6>& q) const {
        std::array<double, 6> step{};
        for (size_t a = 0; a < 6; ++a)
            step[a] = D_[a] * q[a];
        return Moved(s_, N_, step, true);
    }
    void Deviations(const std::array<double, 6>& q, std::vector<double>& r) const {
        const AxisShape m = Shape(q);
        const double cA = CosHalf(m.k);
        for (size_t i = 0; i < P_.p.size(); ++i)
            r[i] = DeviationAlone(m, P_.p[i], cA);
    }

    const Points& P_;
    AxisShape s_;
    Normal N_;
    std::array<double, 6> D_;
    std::array<double, 6> value_{};
    std::array<std::array<double, 6>, 6> v_{};
};

// The cone s (about the centroid) taken on along the weakest direction of
// its normal equations to the least sum of squares on its profile (a
// golden-section search): where the refinement creeps along a direction
// the points settle at second order only. s unchanged when that finds no
// better shape.
void SettleWeakest(const Points& P, AxisShape& s) {
    const Profile prof(P, s);
    AxisShape shape;
    double f0 = 0;
    std::array<double, 6> w0{};
    if (!prof.At(0, shape, f0, w0)) return;
    // Each fit of the other directions starts from theirs at 0.
    auto f = [&](double t) {
        double ss = 0;
        auto w = w0;
        return prof.At(t, shape, ss, w) ? ss : std::numeric_limits<double>::infinity();
    };
    // A bracket: the profile rises at both ends.
    double H = 1e-3;
    while (H < 0.5 / kDirBound && !(f(H) > f0 && f(-H) > f0))
        H *= 2;
    const double t = fitmath::GoldenSection(f, -H, H, 1e-9 * H, 80);
    double ss = 0;
    if (!prof.At(t, shape, ss, w0) || !(ss < f0) || !(shape.r0 > 0)) return;
    SetStats(P, shape);
    if (shape.rms < s.rms) s = shape;
}

// One section and two points: the refinement creeps along the tilt the
// section settles at second order only; taken on along it, the refinements
// from the several starts that stopped near the best meet. The shapes
// (about the centroid) sorted again, best first.
void SettleNearBest(const Points& P, std::vector<AxisShape>& found) {
    if (found.empty()) return;
    const double reach = found[0].rms + fitmath::kResolution;
    for (AxisShape& f : found)
        for (int round = 0; round < 4 && f.rms <= reach; ++round) {
            const double before = f.rms;
            SettleWeakest(P, f);
            if (!(f.rms < 0.5 * before)) break;
        }
    SortByRms(found);
}

// Whether the points pin the cone s (about the centroid) within the bounds
// of a measured axis at kConditionSigmas times the scatter sigma, where a
// second cone may fit them beyond the reach of the normal equations. A cone
// taken as one section and two points elsewhere is such a case: the section
// pins the axis point in its plane and the radius there, the tilt of the
// axis and the angle (three unknowns) meet only the two further points at
// first order, and the section's ellipse settles the third at second order.
// Along that direction the sum of squares grows with the fourth power of the
// step (exact points), or, the scatter having shifted the best fit off the
// truth, it falls to a second minimum as low as the first on the other side
// of it, some degrees off. The points pin the cone when (unless the normal
// equations pin it, `firstOrder`) every other direction raises the sum of
// squares beyond (kConditionSigmas sigma)^2 at half a bound's step, and the
// weakest one does on its profile from a step of one bound out to some
// thirty degrees of tilt, with no second minimum on the way below that or
// within the noise floor (WithinNoise).
bool PinnedAtSecondOrder(const Points& P, const AxisShape& s, double sigma, bool firstOrder) {
    const Profile prof(P, s);
    const double need = kConditionSigmas * kConditionSigmas * sigma * sigma;
    if (!firstOrder && !(prof.Value(1) >= 2 * need)) return false;
    const double within = prof.Ss0() + need;
    constexpr double far = 0.5 / kDirBound;
    for (const double side : {1.0, -1.0}) {
        std::array<double, 6> w{};
        AxisShape shape;
        double ss = 0, before = prof.Ss0(), tBefore = 0;
        // Steps of a quarter from half a bound's step: warm starts of the
        // fit of the other directions.
        for (double t = std::sqrt(0.5); t <= far; t *= 1.25) {
            // A profile that cannot be followed leaves the cone open.
            if (!prof.At(side * t, shape, ss, w)) return false;
            if (!(ss > within)) return false;
            // A dip between the last two steps: its bottom.
            double next = 0;
            std::array<double, 6> wn = w;
            if (ss < before && tBefore > 0 && prof.At(side * t * 1.25, shape, next, wn) &&
                next >= ss) {
                auto f = [&](double u) {
                    double fu = 0;
                    std::array<double, 6> wu = w;
                    return prof.At(side * u, shape, fu, wu)
                               ? fu
                               : std::numeric_limits<double>::infinity();
                };
                const double bottom = fitmath::GoldenSection(f, tBefore, t * 1.25, 1e-9 * t, 60);
                // So few points cannot tell two shapes apart that both
                // meet them within the noise floor: the scatter of measured
                // points shifts the best fit between such minima.
                std::array<double, 6> wb = w;
                if (prof.At(side * bottom, shape, next, wb)) {
                    SetStats(P, shape);
                    if (!(next > within) || WithinNoise(P, shape)) return false;
                }
            }
            before = ss, tBefore = t;
        }
    }
    return true;
}

} // namespace

bool SplitIntoSections(std::span<const double> x, std::span<const double> y,
                       std::span<const double> z, bool cone, std::array<int, 7>& order) {
    double best = kSectionScore;
    bool found = false;
    for (int a = 2; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b) {
            std::array<int, 3> t1{1, a, b}, t2{};
            int k = 0;
            for (int i = 2; i <= 6; ++i)
                if (i != a && i != b) t2[k++] = i;
            const double score = SectionScore(x, y, z, t1, t2, cone);
            // Points already in section order need no other split.
            if (a == 2 && b == 3 && score < kSectionScore) return false;
            if (score < best) {
                best = score, found = true;
                order = {0, t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]};
            }
        }
    return found;
}

bool TriplesOnTwoSections(std::span<const double> x, std::span<const double> y,
                          std::span<const double> z) {
    auto P = [&](int i) { return Vec3D{x[i], y[i], z[i]}; };
    const Vec3D n1 = Cross(Sub(P(2), P(1)), Sub(P(3), P(1)));
    const Vec3D n2 = Cross(Sub(P(5), P(4)), Sub(P(6), P(4)));
    if (!(Norm3(n1) > 0 && Norm3(n2) > 0) || !(LineAngle(n1, n2) <= kRingParallel)) return false;
    // The second triple stands off the plane of the first.
    return std::fabs(Dot(Sub(P(4), P(1)), Unit(n1))) > 2 * kRingFlatness;
}

std::vector<AxisShape> SearchAxisShapes(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z, int n, bool cone) {
    const Points P = Load(x, y, z, n);
    Vec3D ringAxis;
    const bool rings = RingAxis(P, ringAxis);
    auto found = SortedSearch(P, cone, false, rings ? &ringAxis : nullptr);
    for (AxisShape& s : found)
        s = ToCaller(s, P);
    return found;
}

void OrientAxisShape(std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, int n, AxisShape& s, Vec3D& P1, Vec3D& P2,
                     int second) {
    auto T = [&](int i) { return Dot(Sub({x[i], y[i], z[i]}, s.c), s.d); };
    double t13 = 0, t46 = 0;
    if (second != 4 && second > 1 && second <= n) {
        t13 = T(1), t46 = T(second);
    } else {
        for (int i = 1; i <= 3 && i + 3 <= n; ++i)
            t13 += T(i), t46 += T(i + 3);
    }
    if (t46 < t13) s.d = Mul(s.d, -1), s.k = -s.k;
    double lo = 0, hi = 0;
    for (int i = 1; i <= n; ++i) {
        const double t = T(i);
        if (i == 1 || t < lo) lo = t;
        if (i == 1 || t > hi) hi = t;
    }
    P1 = Add(s.c, Mul(s.d, lo));
    P2 = Add(s.c, Mul(s.d, hi));
}

bool PlaceOnTriplePlanes(std::span<const double> x, std::span<const double> y,
                         std::span<const double> z, AxisShape& s, Vec3D& P1, Vec3D& P2) {
    // Where the axis meets the plane of points i, i + 1, i + 2: the axis
    // parameter t from s.c.
    auto meet = [&](int i, double& t) {
        const Vec3D a{x[i], y[i], z[i]};
        const Vec3D nrm =
            Cross(Sub({x[i + 1], y[i + 1], z[i + 1]}, a), Sub({x[i + 2], y[i + 2], z[i + 2]}, a));
        const double len = Norm3(nrm);
        if (!(len > 0)) return false;
        const double c = Dot(s.d, nrm) / len;
        // Within about six degrees of the axis the plane meets it far off.
        if (!(std::fabs(c) >= 0.1)) return false;
        t = Dot(Sub(a, s.c), nrm) / len / c;
        return std::isfinite(t);
    };
    double t1 = 0, t2 = 0;
    if (!meet(1, t1) || !meet(4, t2)) return false;
    P1 = Add(s.c, Mul(s.d, t1));
    P2 = Add(s.c, Mul(s.d, t2));
    // The direction runs from P1 towards P2.
    if (t2 < t1) s.d = Mul(s.d, -1), s.k = -s.k;
    return true;
}

namespace {

// Points 1..3 and 4..6 taken as two sections along an axis: each triple's
// heights along it within this share of the distance between the two
// triples' mean heights (an operator's touches by hand stay within a few
// tenths of a millimetre of their section), and its plane within
// kSectionTilt of a plane across the axis.
constexpr double kSectionBand = 0.2;

// How the points were taken, as far as their layout tells before any shape.
struct Layout {
    // Sections of three or more points, one after another, on parallel
    // planes: their mean normal.
    bool rings = false;
    Vec3D ringAxis;
    // A cone's section and two points off it: the section's normal.
    bool oneSection = false;
    Vec3D sectionNormal;
    // Points 1..3 and 4..6 of `order` (the caller's point numbers) may be two
    // sections: the section descent runs on them.
    bool triples = false;
    std::array<int, 7> order{0, 1, 2, 3, 4, 5, 6};
    // The first point of the second section.
    int second = 4;

    const Vec3D* FirstAxis() const {
        return rings ? &ringAxis : (oneSection ? &sectionNormal : nullptr);
    }
};

Layout ReadLayout(const Points& P, std::span<const double> x, std::span<const double> y,
                  std::span<const double> z, int n, bool cone) {
    Layout l;
    l.rings = RingAxis(P, l.ringAxis, &l.second);
    l.oneSection = cone && !l.rings && OneSectionAndTwo(P, l.second, l.sectionNormal);
    // Sections taken exactly come first: six points whose own order mixes
    // them may still look like two sections taken by hand.
    const double score = SectionScore(x, y, z, {1, 2, 3}, {4, 5, 6}, cone);
    l.triples = !l.rings && !l.oneSection &&
                (score < kSectionScore || (n == 6 && SplitIntoSections(x, y, z, cone, l.order)) ||
                 score < kSectionTaken);
    return l;
}

// The heights of the points of the triples along unit d: both within
// kSectionBand of the distance between them, and each triple's plane within
// kSectionTilt of a plane across d.
bool TriplesAcross(const Points& P, const std::array<int, 7>& order, Vec3D d) {
    double mean[2] = {0, 0}, span[2] = {0, 0}, width[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        double lo = 0, hi = 0;
        for (int i = 0; i < 3; ++i) {
            const Vec3D& q =
                P.p[static_cast<size_t>(order[static_cast<size_t>(1 + 3 * s + i)] - 1)];
            const double t = Dot(q, d);
            lo = i == 0 ? t : std::fmin(lo, t);
            hi = i == 0 ? t : std::fmax(hi, t);
            mean[s] += t / 3;
            for (int j = 0; j < i; ++j) {
                const Vec3D& o =
                    P.p[static_cast<size_t>(order[static_cast<size_t>(1 + 3 * s + j)] - 1)];
                const Vec3D w = Sub(q, o);
                width[s] = std::fmax(width[s], Norm3(Sub(w, Mul(d, Dot(w, d)))));
            }
        }
        span[s] = hi - lo;
    }
    const double gap = std::fabs(mean[1] - mean[0]);
    for (int s = 0; s < 2; ++s)
        if (!(span[s] <= kSectionBand * gap && span[s] <= std::tan(kSectionTilt) * width[s]))
            return false;
    return gap > 0;
}

// The shapes the sections lead to: the section descent's own result and
// the refinements from it and from the line through the triples' circles.
struct SectionRoute {
    bool ran = false; // the descent ended on a result
    AxisShape descent;
    bool settled = false; // it stands at the least sum of squares
    std::vector<AxisShape> shapes;
};

SectionRoute RunSectionRoute(const Points& P, const Layout& l, std::span<const double> x,
                             std::span<const double> y, std::span<const double> z, bool cone,
                             const SectionDescent& descent) {
    SectionRoute route;
    if (!l.triples) return route;
    std::array<double, 7> ox{}, oy{}, oz{};
    std::span<const double> sx = x, sy = y, sz = z;
    if (l.order != std::array<int, 7>{0, 1, 2, 3, 4, 5, 6}) {
        for (size_t i = 1; i <= 6; ++i) {
            const auto k = static_cast<size_t>(l.order[i]);
            ox[i] = x[k], oy[i] = y[k], oz[i] = z[k];
        }
        sx = ox, sy = oy, sz = oz;
    }
    auto add = [&](const AxisShape& s) {
        for (const AxisShape& f : route.shapes)
            if (SameShape(f, s, 1e-6, 1e-8)) return;
        route.shapes.push_back(s);
    };
    // The line through the triples' circles: the descent starts on it, and
    // runs only when the triples lie across it (elsewhere its premise, two
    // sections across the axis, does not hold).
    Vec3D sd;
    if (!SectionAxis(sx, sy, sz, sd)) return route;
    if (TriplesAcross(P, l.order, sd)) {
        try {
            const auto [p1, p2] = descent(sx, sy, sz);
            route.descent = ShapeOfAxis(P, p1, p2, cone);
            route.ran = std::isfinite(route.descent.rms);
        } catch (const FloatError&) {
            // No result of the descent: the other starts decide.
        }
    }
    // The descent's result when it stands at the least sum of squares, else
    // the refinement from it (the result itself when that leads nowhere);
    // and the refinement from the line.
    if (route.ran) {
        route.settled = IsSettled(P, route.descent, cone);
        route.descent.converged = route.settled;
        AxisShape s = route.descent;
        add(route.settled || !Refine(P, cone, s) ? route.descent : s);
    }
    const SectionView view = SectionFit(P, sd, cone);
    AxisShape s = view.shape;
    if (view.Starts() && Refine(P, cone, s)) add(s);
    SortByRms(route.shapes);
    return route;
}

// Every shape found, best first, equal ones once: the section route's and
// the search's. With enough points to rule out a second shape through them
// the search stops at the first shape within the noise floor, and is not
// run when the sections have led to one.
std::vector<AxisShape> AllShapes(const Points& P, const Layout& l, const SectionRoute& route,
                                 bool cone, int n) {
    const int np = cone ? 6 : 5;
    const bool stopAtFloor = n >= 2 * np;
    std::vector<AxisShape> all = route.shapes;
    if (!(stopAtFloor && !all.empty() && all[0].rms <= fitmath::kResolution))
        for (const AxisShape& s : SortedSearch(P, cone, stopAtFloor, l.FirstAxis())) {
            bool known = false;
            for (const AxisShape& f : all)
                known = known || SameShape(f, s, 1e-6, 1e-8);
            if (!known) all.push_back(s);
        }
    if (l.oneSection) SettleNearBest(P, all);
    SortByRms(all);
    return all;
}

// Shape b meets the points clearly better than shape a: less than half its
// RMS and by more than the form a part shows (kFormSteps floors), so that no
// scatter of a real part's points can make the difference.
bool ClearlyBetter(const AxisShape& b, const AxisShape& a) {
    return b.rms < 0.5 * a.rms && a.rms - b.rms > kFormSteps * fitmath::kResolution;
}

// The kept shape and how its points were taken along its axis.
struct Pick {
    AxisShape shape;
    bool asSections = false;   // the points lie on sections across its axis
    bool fromSections = false; // the section descent's own result
};

// The best shape, unless the points lie on sections across the axis of a
// shape that meets them about as well: then the sections' shape, the one
// the operator meant (points on sections of a cylinder may also lie on
// another one through them). Which shape meets the points better is
// decided by their sums of squares alone.
Pick PickShape(const Points& P, const Layout& l, const SectionRoute& route,
               const std::vector<AxisShape>& all) {
    auto across = [&](const AxisShape& s) {
        if (l.rings) return LineAngle(s.d, l.ringAxis) <= kSectionTilt;
        return l.triples && TriplesAcross(P, l.order, s.d);
    };
    Pick pick;
    pick.shape = all[0];
    for (const AxisShape& s : all)
        if (across(s)) {
            if (!ClearlyBetter(all[0], s)) pick.shape = s;
            break;
        }
    pick.asSections = across(pick.shape);
    // The descent's own result, when it stands at the least sum of squares
    // and meets the points as well as the kept shape.
    if (pick.asSections && route.ran && across(route.descent) &&
        route.descent.rms <= 1.01 * pick.shape.rms + 1e-6 && route.settled) {
        pick.shape = route.descent;
        pick.fromSections = true;
    }
    return pick;
}

[[noreturn]] void RefuseAsOpen(platform::UserPrompt* prompt) {
    throw IllConditionedFit(shell::GetMsgText(kMsgIllConditioned, prompt));
}

// Points taken anywhere must pin their best shape down: one point more than
// it has parameters, no second shape meeting them as well within their
// scatter, standard errors within the bounds of a measured axis (or, a cone
// of one section and two points, pinned at second order). The standard
// error of the half angle at which a cone can be told from a cylinder
// (`angleError`): the first-order one, or the bound the second order pins
// it to when the first order leaves it open.
void RequireDetermined(const Points& P, const Layout& l, const std::vector<AxisShape>& all,
                       bool cone, bool few, double& angleError, platform::UserPrompt* prompt) {
    const int n = static_cast<int>(P.p.size()), np = cone ? 6 : 5;
    const AxisShape& best = all[0];
    if (n < np + 1 || (few && !WithinNoise(P, best))) RefuseAsOpen(prompt);
    // A best shape that does not follow its points is refused as such by
    // the caller, whatever else might fit them.
    if (!Follows(P, best)) return;
    const double floor = fitmath::kResolution;
    const double sigma = ScatterOf(best, n, np);
    const double band = sigma >= floor ? floor : std::fmax(10 * sigma, 1e-6);
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].rms <= best.rms + band && !SameShape(best, all[i], kPosBound, kDirBound))
            RefuseAsOpen(prompt);
    const double m = kConditionSigmas;
    StdErrors e;
    const bool pinned = ErrorsOf(P, best, cone, sigma, e) &&
                        ((m * e.pos <= kPosBound && m * e.dir <= kDirBound &&
                          m * e.radius <= kPosBound && m * e.angle <= kDirBound) ||
                         (m * e.endPos <= kPosBound && m * e.endRadius <= kPosBound &&
                          m * e.dir <= kDirOpen && m * e.angle <= kDirOpen));
    if (pinned) {
        if (l.oneSection && !PinnedAtSecondOrder(P, best, sigma, true)) RefuseAsOpen(prompt);
        angleError = e.angle;
        return;
    }
    if (!(l.oneSection && PinnedAtSecondOrder(P, best, sigma, false))) RefuseAsOpen(prompt);
    angleError = kDirBound / m;
}

// The kept shape follows its points (a shape put through them beyond the
// bound of Follows was not fitted to them: FloatError), and few points not
// taken on sections meet it within the noise (else IllConditionedFit).
void RequireFollows(const Points& P, const AxisShape& s, bool few, bool cone,
                    platform::UserPrompt* prompt) {
    const bool follows = Follows(P, s);
    if (few && !(follows && WithinNoise(P, s))) RefuseAsOpen(prompt);
    if (!follows)
        throw FloatError(cone ? "the cone does not follow its points"
                              : "the cylinder does not follow its points");
}

// A cone whose angle the points cannot tell from zero is a cylinder:
// FloatError. `angleError` is the standard error of the half angle when
// known (RequireDetermined), else negative.
void RequireConeAngle(const Points& P, const AxisShape& s, double angleError) {
    const int n = static_cast<int>(P.p.size());
    StdErrors e;
    if (angleError < 0 && ErrorsOf(P, s, true, ScatterOf(s, n, 6), e)) angleError = e.angle;
    if (!(angleError >= 0 && std::fabs(std::atan(s.k)) > kConditionSigmas * angleError))
        throw FloatError("division by zero: equal radial distances");
}

} // namespace

AxisFitChoice ChooseAxisFit(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone,
                            const SectionDescent& descent, platform::UserPrompt* prompt) {
    const Points P = Load(x, y, z, n);
    const int np = cone ? 6 : 5;

    const Layout layout = ReadLayout(P, x, y, z, n, cone);
    const SectionRoute route = RunSectionRoute(P, layout, x, y, z, cone, descent);
    const std::vector<AxisShape> all = AllShapes(P, layout, route, cone, n);
    // No start led to any shape: the points leave it open.
    if (all.empty()) RefuseAsOpen(prompt);
    const Pick pick = PickShape(P, layout, route, all);

    // Few points (one more than the shape has parameters, or two for six
    // points) not taken on sections cannot tell the form of a part from a
    // shape that misses it: theirs must meet them within the noise.
    const bool few = n < np + 2 && !pick.asSections;
    double angleError = -1;
    if (!pick.asSections) RequireDetermined(P, layout, all, cone, few, angleError, prompt);
    RequireFollows(P, pick.shape, few, cone, prompt);
    if (cone) RequireConeAngle(P, pick.shape, angleError);

    AxisFitChoice choice;
    choice.fromSections = pick.fromSections;
    choice.secondSection = layout.rings || layout.oneSection ? layout.second : 4;
    // Points on the shape within the resolution stand at its least sum of
    // squares as far as they can tell.
    choice.atMinimum =
        pick.fromSections || pick.shape.converged || pick.shape.maxDev <= fitmath::kResolution;
    choice.shape = ToCaller(pick.shape, P);
    return choice;
}

} // namespace kernel
