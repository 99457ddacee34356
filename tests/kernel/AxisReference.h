#pragma once
// An independent orthogonal-distance least-squares reference for cylinders
// and cones, and the point sets an operator takes of them. Nothing here
// calls the fits under test: the reference is a plain 64-bit
// Levenberg-Marquardt with a forward-difference Jacobian, started from the
// truth and from random directions (each with the circle of the points
// seen along it), and it keeps every distinct minimum it reaches.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "VecMath.h"

namespace axisref {

using kernel::Vec3D;
using namespace vecmath;

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kUm = 0.001;

inline double LineAngle(Vec3D a, Vec3D b) {
    return std::atan2(Norm(Cross(a, b)), std::fabs(Dot(a, b)));
}

inline void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D t = std::fabs(d.x) < 0.6 ? Vec3D{1, 0, 0} : Vec3D{0, 1, 0};
    e1 = Unit(Cross(d, t));
    e2 = Cross(d, e1);
}

// A cylinder (k = 0) or cone: the axis through c along unit d, radius r0 at
// c growing by k per mm along d.
struct Shape {
    Vec3D c, d;
    double r0 = 0, k = 0;
    double Dist(Vec3D p) const {
        const Vec3D w = Sub(p, c);
        return Norm(Sub(w, Mul(d, Dot(w, d))));
    }
    double Height(Vec3D p) const { return Dot(Sub(p, c), d); }
    double Deviation(Vec3D p) const { return (Dist(p) - (r0 + k * Height(p))) / std::hypot(1, k); }
};

using Pts = std::vector<Vec3D>;

inline double SumSq(const Pts& p, const Shape& s) {
    double ss = 0;
    for (const Vec3D& q : p)
        ss += s.Deviation(q) * s.Deviation(q);
    return ss;
}

inline double Rms(const Pts& p, const Shape& s) {
    return std::sqrt(SumSq(p, s) / static_cast<double>(p.size()));
}

// s moved by q: the axis point across d (q0, q1), the direction tilted
// (q2, q3), r0 and k; the axis point then taken to the foot of `m`.
inline Shape Moved(const Shape& s, const std::array<double, 6>& q, Vec3D m) {
    Vec3D e1, e2;
    Basis(s.d, e1, e2);
    Shape o;
    o.c = Add(s.c, Add(Mul(e1, q[0]), Mul(e2, q[1])));
    o.d = Unit(Add(s.d, Add(Mul(e1, q[2]), Mul(e2, q[3]))));
    o.r0 = s.r0 + q[4];
    o.k = s.k + q[5];
    const double t = Dot(Sub(m, o.c), o.d);
    o.c = Add(o.c, Mul(o.d, t));
    o.r0 += o.k * t;
    return o;
}

inline Vec3D Centroid(const Pts& p) {
    Vec3D m;
    for (const Vec3D& q : p)
        m = Add(m, Mul(q, 1.0 / static_cast<double>(p.size())));
    return m;
}

// Gaussian elimination with partial pivoting on the first n rows; false
// when singular.
inline bool Solve(std::array<std::array<double, 6>, 6> M, std::array<double, 6>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(M[r][c]) > std::fabs(M[piv][c])) piv = r;
        if (M[piv][c] == 0) return false;
        std::swap(M[piv], M[c]);
        std::swap(b[piv], b[c]);
        for (int r = c + 1; r < n; ++r) {
            const double f = M[r][c] / M[c][c];
            for (int k = c; k < n; ++k)
                M[r][k] -= f * M[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k)
            b[c] -= M[c][k] * b[k];
        b[c] /= M[c][c];
    }
    for (int c = 0; c < n; ++c)
        if (!std::isfinite(b[c])) return false;
    return true;
}

// The deviations r at s and their forward-difference Jacobian J over the
// first np parameters of Moved (about m).
inline void Jacobian(const Pts& p, const Shape& s, int np, Vec3D m, std::vector<double>& r,
                     std::vector<std::array<double, 6>>& J) {
    r.resize(p.size());
    J.assign(p.size(), {});
    for (size_t i = 0; i < p.size(); ++i)
        r[i] = s.Deviation(p[i]);
    for (int k = 0; k < np; ++k) {
        std::array<double, 6> q{};
        const double h = k == 2 || k == 3 || k == 5 ? 1e-8 : 1e-8 * std::max(1.0, s.r0);
        q[static_cast<size_t>(k)] = h;
        const Shape sh = Moved(s, q, m);
        for (size_t i = 0; i < p.size(); ++i)
            J[i][static_cast<size_t>(k)] = (sh.Deviation(p[i]) - r[i]) / h;
    }
}

// The normal matrix J'J at s and the gradient step -J'r.
inline void NormalEquations(const Pts& p, const Shape& s, int np, Vec3D m,
                            std::array<std::array<double, 6>, 6>& A, std::array<double, 6>& g) {
    std::vector<double> r;
    std::vector<std::array<double, 6>> J;
    Jacobian(p, s, np, m, r, J);
    A = {}, g = {};
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t a = 0; a < static_cast<size_t>(np); ++a) {
            g[a] -= J[i][a] * r[i];
            for (size_t b = 0; b < static_cast<size_t>(np); ++b)
                A[a][b] += J[i][a] * J[i][b];
        }
}

inline std::array<std::array<double, 6>, 6> NormalMatrix(const Pts& p, const Shape& s, int np,
                                                         Vec3D m) {
    std::array<std::array<double, 6>, 6> A{};
    std::array<double, 6> g{};
    NormalEquations(p, s, np, m, A, g);
    return A;
}

// Levenberg-Marquardt on the orthogonal deviations from s.
inline Shape Reference(const Pts& p, Shape s, bool cone) {
    const int np = cone ? 6 : 5;
    const Vec3D m = Centroid(p);
    if (!cone) s.k = 0;
    s = Moved(s, {}, m);
    double ss = SumSq(p, s), lambda = 1e-4;
    for (int it = 0; it < 400; ++it) {
        std::array<std::array<double, 6>, 6> A{};
        std::array<double, 6> g{};
        NormalEquations(p, s, np, m, A, g);
        bool better = false;
        while (!better && lambda < 1e10) {
            auto M = A;
            std::array<double, 6> st = g;
            for (size_t a = 0; a < static_cast<size_t>(np); ++a)
                M[a][a] *= 1 + lambda;
            const bool ok = Solve(M, st, np);
            const Shape t = ok ? Moved(s, st, m) : s;
            const double tss = ok && t.r0 > 0 ? SumSq(p, t) : INFINITY;
            if (tss < ss) {
                double size = 0;
                for (size_t a = 0; a < static_cast<size_t>(np); ++a)
                    size = std::max(size, std::fabs(st[a]));
                const bool done = ss - tss <= 1e-15 * ss || size < 1e-13 ||
                                  tss < 1e-28 * static_cast<double>(p.size());
                s = t, ss = tss, better = true;
                lambda = std::max(lambda / 10, 1e-15);
                if (done) return s;
            } else {
                lambda *= 10;
            }
        }
        if (!better) break;
    }
    return s;
}

// The circle of the points seen along d (least squares on the squared
// radius), with the cone's growth from the distances against the height.
inline bool StartAlong(const Pts& p, Vec3D d, bool cone, Shape& s) {
    Vec3D e1, e2;
    Basis(d, e1, e2);
    const Vec3D m = Centroid(p);
    std::array<std::array<double, 6>, 6> A{};
    std::array<double, 6> b{};
    for (const Vec3D& q : p) {
        const Vec3D w = Sub(q, m);
        const double u = Dot(w, e1), v = Dot(w, e2);
        const double row[3] = {u, v, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                A[i][j] += row[i] * row[j];
            b[i] += row[i] * (u * u + v * v);
        }
    }
    if (!Solve(A, b, 3)) return false;
    const double u0 = b[0] / 2, v0 = b[1] / 2, r2 = b[2] + u0 * u0 + v0 * v0;
    if (!(r2 > 0)) return false;
    s.d = d;
    s.c = Add(m, Add(Mul(e1, u0), Mul(e2, v0)));
    s.r0 = std::sqrt(r2);
    s.k = 0;
    if (cone) {
        double n = 0, st = 0, sr = 0, stt = 0, str = 0;
        for (const Vec3D& q : p) {
            const double t = s.Height(q), r = s.Dist(q);
            n += 1, st += t, sr += r, stt += t * t, str += t * r;
        }
        const double den = n * stt - st * st;
        if (den > 0) s.k = (n * str - st * sr) / den, s.r0 = (sr - s.k * st) / n;
    }
    return s.r0 > 0;
}

// How far b stands from a over the points' span along a's axis: the axes
// and the radii at both ends.
inline double Apart(const Pts& p, const Shape& a, const Shape& b) {
    double lo = 1e300, hi = -1e300;
    for (const Vec3D& q : p)
        lo = std::min(lo, a.Height(q)), hi = std::max(hi, a.Height(q));
    double worst = 0;
    for (const double t : {lo, hi}) {
        const Vec3D at = Add(a.c, Mul(a.d, t));
        const double tb = b.Height(at);
        worst = std::max(worst, b.Dist(at));
        worst = std::max(worst, std::fabs((a.r0 + a.k * t) - (b.r0 + b.k * tb)));
    }
    return worst;
}

// The minima the reference reaches: from the shapes given (the truth, and
// what the fit under test reported) and from the best of `starts` random
// directions, best first, each distinct one once.
inline std::vector<Shape> Minima(const Pts& p, const std::vector<Shape>& from, bool cone,
                                 std::mt19937& rng, int starts = 160) {
    std::vector<std::pair<double, Shape>> scored;
    std::normal_distribution<double> g(0, 1);
    for (int i = 0; i < starts; ++i) {
        const Vec3D d = Unit({g(rng), g(rng), g(rng)});
        Shape s;
        if (StartAlong(p, d, cone, s)) scored.push_back({Rms(p, s), s});
    }
    std::sort(scored.begin(), scored.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Shape> found;
    auto add = [&](const Shape& s0) {
        const Shape s = Reference(p, s0, cone);
        if (!(s.r0 > 0) || !std::isfinite(SumSq(p, s))) return;
        for (const Shape& f : found)
            if (LineAngle(f.d, s.d) < 1e-7 && Apart(p, f, s) < 1e-6) return;
        found.push_back(s);
    };
    for (const Shape& f : from)
        add(f);
    for (size_t i = 0; i < scored.size() && i < 24; ++i)
        add(scored[i].second);
    std::sort(found.begin(), found.end(),
              [&](const Shape& a, const Shape& b) { return SumSq(p, a) < SumSq(p, b); });
    return found;
}

// The normal matrix at s about the points' centroid, with the span of the
// points' heights: g' A^-1 g at first order for the move g of a quantity
// (infinite when singular).
struct Spread {
    int np;
    std::array<std::array<double, 6>, 6> A;
    double lo = 1e300, hi = -1e300;
    Spread(const Pts& p, const Shape& s, bool cone) : np(cone ? 6 : 5) {
        const Vec3D m = Centroid(p);
        const Shape at = Moved(s, {}, m);
        A = NormalMatrix(p, at, np, m);
        for (const Vec3D& q : p)
            lo = std::min(lo, at.Height(q)), hi = std::max(hi, at.Height(q));
    }
    double Quad(const std::array<double, 6>& g) const {
        std::array<double, 6> x = g;
        if (!Solve(A, x, np)) return INFINITY;
        double q = 0;
        for (int a = 0; a < np; ++a)
            q += g[static_cast<size_t>(a)] * x[static_cast<size_t>(a)];
        return std::max(0.0, q);
    }
};

// How far from s the shapes reach whose sum of squares stays within
// `allow` of its own, at first order: the largest move of the axis or the
// radius at either end of the points' span. Infinite when singular.
inline double Reach(const Pts& p, const Shape& s, bool cone, double allow) {
    const Spread sp(p, s, cone);
    double worst = 0;
    for (const double t : {sp.lo, sp.hi})
        for (const std::array<double, 6>& g :
             {std::array<double, 6>{1, 0, t, 0, 0, 0}, std::array<double, 6>{0, 1, 0, t, 0, 0},
              std::array<double, 6>{0, 0, 0, 0, 1, cone ? t : 0}})
            worst = std::max(worst, std::sqrt(allow * sp.Quad(g)));
    return worst;
}

// The standard errors of s at the scatter sigma, at first order: the
// largest of the axis's move across and the radius's at the points'
// centroid and at either end of their span, mm, and the direction's,
// radians. Infinite when singular.
struct Errors {
    double pos = INFINITY, dir = INFINITY;
};

inline Errors ErrorsAt(const Pts& p, const Shape& s, bool cone, double sigma) {
    const Spread sp(p, s, cone);
    double worst = 0;
    for (const double t : {sp.lo, 0.0, sp.hi}) {
        worst = std::max(worst, sp.Quad({1, 0, t, 0, 0, 0}) + sp.Quad({0, 1, 0, t, 0, 0}));
        worst = std::max(worst, sp.Quad({0, 0, 0, 0, 1, cone ? t : 0}));
    }
    const double tilt = sp.Quad({0, 0, 1, 0, 0, 0}) + sp.Quad({0, 0, 0, 1, 0, 0});
    Errors e;
    if (std::isfinite(worst) && std::isfinite(tilt))
        e.pos = sigma * std::sqrt(worst), e.dir = sigma * std::sqrt(tilt);
    return e;
}

// ---- The sets -------------------------------------------------------------

struct Set {
    bool cone = false;
    Shape truth;
    Pts p;
    double noise = 0;
    std::string name;
    // The section of each point as drawn, of sections and sections in turn.
    std::vector<int> section;
};

// A point of the truth at height t and angle a (radians), `noise` off it
// along a random direction.
inline Vec3D OnSurface(const Shape& s, double t, double a, double noise, std::mt19937& rng) {
    Vec3D e1, e2;
    Basis(s.d, e1, e2);
    const double r = s.r0 + s.k * t;
    Vec3D q = Add(Add(s.c, Mul(s.d, t)), Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a))));
    if (noise > 0) {
        std::normal_distribution<double> g(0, noise);
        q = Add(q, {g(rng), g(rng), g(rng)});
    }
    return q;
}

enum class Layout { Sections, InTurn, Anywhere, Short, Thin, Careless };

// A part of the simulated workpiece as the probe's tip centres see it
// (tip D 2): an upright bore or boss, or the cone, and the heights within
// which a touch stays clear of the part's faces.
struct HandPart {
    const char* name;
    Shape truth;
    double zLow, zHigh;
};
inline const HandPart kHandParts[] = {
    {"bore1", {{100, 80, 0}, {0, 0, 1}, 9, 0}, -19, -1},
    {"bore2", {{180, 70, 0}, {0, 0, 1}, 5, 0}, -19, -1},
    {"boss1", {{150, 130, 0}, {0, 0, 1}, 9, 0}, 1, 9},
    // D 20 at Z 0, narrowing upwards at 40 deg included.
    {"cone1", {{120, 135, 0}, {0, 0, 1}, 10 + 1 / std::cos(20 * kDeg), -std::tan(20 * kDeg)}, 1, 9},
};

// How a hand takes its sections (Sections, InTurn): each touch within
// `jitter` mm of its section's height, each section's plane tilted by
// tiltMin..tiltMax degrees, the sections `gap` of the part's length apart
// (0: spread over it).
struct Hand {
    double jitter = 0.5, tiltMin = 0, tiltMax = 5;
    double gapMin = 0, gapMax = 0;
    const char* name = "";
};
inline constexpr Hand kCareful{};
inline constexpr Hand kUneven{1.5, 10, 15, 0, 0, ", uneven"};
inline constexpr Hand kClose{0.1, 0, 2, 0.3, 1, ", 0.3-1 mm apart"};

struct Family {
    bool cone;
    Layout layout;
    std::vector<int> sections; // points per section (Sections, InTurn)
    double turn = 360;         // degrees covered (Anywhere)
    double noise = 0;
    Hand hand = kCareful;
    const HandPart* part = nullptr; // Careless
    bool inTurn = false;            // Careless
    std::string Name() const {
        std::string s = cone ? "cone " : "cylinder ";
        if (layout == Layout::Careless)
            return s + part->name + " six careless" + (inTurn ? " in turn" : " as taken");
        if (layout == Layout::Sections || layout == Layout::InTurn) {
            for (size_t i = 0; i < sections.size(); ++i)
                s += (i ? "+" : "") + std::to_string(sections[i]);
            s += layout == Layout::InTurn ? " in turn" : " by sections";
            s += hand.name;
        } else if (layout == Layout::Anywhere) {
            s += "anywhere over " + std::to_string(static_cast<int>(turn)) + " deg";
        } else {
            s += layout == Layout::Short ? "short" : "thin";
        }
        return s + (noise > 0 ? ", " + std::to_string(static_cast<int>(noise / kUm)) + " um"
                              : ", exact");
    }
};

// Six touches by a careless hand on a part of the simulated workpiece:
// three round each of two levels 5-11 mm apart (as far as the part allows),
// each touch within 1.5 mm of its level, 120 +-25 deg from the one before,
// its tip centre on the counters' 1 um steps; the levels in either order,
// taken section after section or in turn.
inline Set DrawCareless(const Family& f, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    Set s;
    s.cone = f.cone;
    s.truth = f.part->truth;
    const double room = f.part->zHigh - f.part->zLow - 3;
    const double gap = std::min(5 + 6 * u(rng), room);
    const double low = f.part->zLow + 1.5 + (room - gap) * u(rng);
    const bool upperFirst = u(rng) < 0.5;
    // The truth's axis runs from point 1's section on.
    if (upperFirst) s.truth.d = Mul(s.truth.d, -1), s.truth.k = -s.truth.k;
    std::vector<Pts> rings(2);
    for (size_t j = 0; j < 2; ++j) {
        const double level = (j == 0) == upperFirst ? low + gap : low;
        // Heights along the part's own upright axis.
        const double t = upperFirst ? -1.0 : 1.0;
        const double start = 2 * std::numbers::pi * u(rng);
        for (int i = 0; i < 3; ++i) {
            const double a = start + (120 * i + 50 * (u(rng) - 0.5)) * kDeg;
            const Vec3D q = OnSurface(s.truth, t * (level + 3 * (u(rng) - 0.5)), a, 0, rng);
            rings[j].push_back({std::round(q.x * 1000) / 1000, std::round(q.y * 1000) / 1000,
                                std::round(q.z * 1000) / 1000});
        }
    }
    for (size_t i = 0; i < 6; ++i) {
        const size_t j = f.inTurn ? i % 2 : i / 3, k = f.inTurn ? i / 2 : i % 3;
        s.p.push_back(rings[j][k]), s.section.push_back(static_cast<int>(j));
    }
    s.name = f.Name();
    return s;
}

inline Set Draw(const Family& f, std::mt19937& rng) {
    if (f.layout == Layout::Careless) return DrawCareless(f, rng);
    std::uniform_real_distribution<double> u(0, 1);
    Set s;
    s.cone = f.cone;
    s.noise = f.noise;
    const double z = 2 * u(rng) - 1, phi = 2 * std::numbers::pi * u(rng);
    s.truth.d = {std::sqrt(1 - z * z) * std::cos(phi), std::sqrt(1 - z * z) * std::sin(phi), z};
    s.truth.c = {300 * u(rng) - 50, 300 * u(rng) - 50, 100 * u(rng) - 80};
    double len = 0;
    if (f.layout == Layout::Thin) {
        s.truth.r0 = 0.5 + 2 * u(rng);
        len = 50 + 100 * u(rng);
        s.truth.k = f.cone ? std::tan((0.2 + 0.8 * u(rng)) * kDeg) : 0;
    } else if (f.layout == Layout::Short) {
        s.truth.r0 = 10 + 40 * u(rng);
        len = 2 * s.truth.r0 / 5 * (0.3 + 0.7 * u(rng));
        s.truth.k = f.cone ? std::tan((1 + 59 * u(rng)) * kDeg) : 0;
    } else {
        s.truth.r0 = 3 + 37 * u(rng);
        len = 5 + 35 * u(rng);
        s.truth.k = f.cone ? std::tan((1 + 59 * u(rng)) * kDeg) : 0;
    }
    if (f.layout == Layout::Sections || f.layout == Layout::InTurn) {
        // Each section: touches within 0.5 mm of its height, on a plane
        // tilted by up to 5 degrees, at irregular angles around.
        const size_t m = f.sections.size();
        std::vector<std::vector<Vec3D>> rings(m);
        const Hand& hand = f.hand;
        const double gap = hand.gapMax > 0 ? hand.gapMin + (hand.gapMax - hand.gapMin) * u(rng)
                                           : len / static_cast<double>(std::max<size_t>(1, m - 1));
        for (size_t j = 0; j < m; ++j) {
            const double h = gap * static_cast<double>(j);
            const double tilt = (hand.tiltMin + (hand.tiltMax - hand.tiltMin) * u(rng)) * kDeg;
            const double tiltAt = 2 * std::numbers::pi * u(rng);
            const int c = f.sections[j];
            const double start = 2 * std::numbers::pi * u(rng);
            for (int i = 0; i < c; ++i) {
                const double a = start + 2 * std::numbers::pi * (i + 0.6 * (u(rng) - 0.5)) / c;
                const double r = s.truth.r0 + s.truth.k * h;
                const double t = h + 2 * hand.jitter * (u(rng) - 0.5) +
                                 r * std::tan(tilt) * std::cos(a - tiltAt);
                rings[j].push_back(OnSurface(s.truth, t, a, f.noise, rng));
            }
        }
        if (f.layout == Layout::Sections) {
            for (size_t j = 0; j < m; ++j) {
                s.p.insert(s.p.end(), rings[j].begin(), rings[j].end());
                s.section.insert(s.section.end(), rings[j].size(), static_cast<int>(j));
            }
        } else {
            for (size_t i = 0; s.p.size() < 64; ++i) {
                bool any = false;
                for (size_t j = 0; j < m; ++j)
                    if (i < rings[j].size()) {
                        s.p.push_back(rings[j][i]), s.section.push_back(static_cast<int>(j));
                        any = true;
                    }
                if (!any) break;
            }
        }
    } else {
        const int n = 7 + static_cast<int>(8 * u(rng));
        const double turn = (f.layout == Layout::Anywhere ? f.turn : 360) * kDeg;
        for (int i = 0; i < n; ++i)
            s.p.push_back(OnSurface(s.truth, len * u(rng), turn * u(rng), f.noise, rng));
    }
    s.name = f.Name();
    return s;
}

// Every family of the check: cylinders and cones; hand sections (3+3, 4+4,
// 3+3+2, 3+3+3, 6+6), the same probed in turn, 3+3 and 4+4 taken unevenly
// or 0.3-1 mm apart, both ways; points anywhere on full,
// half and quarter turns, short and thin shapes; exact, 2 um and 10 um;
// six careless touches of the simulated bores, boss and cone, as taken and
// in turn.
inline std::vector<Family> Families() {
    std::vector<Family> out;
    const std::vector<std::vector<int>> sections = {{3, 3}, {4, 4}, {3, 3, 2}, {3, 3, 3}, {6, 6}};
    for (const bool cone : {false, true})
        for (const double noise : {0.0, 2 * kUm, 10 * kUm}) {
            for (const auto& sec : sections) {
                out.push_back({cone, Layout::Sections, sec, 360, noise});
                out.push_back({cone, Layout::InTurn, sec, 360, noise});
            }
            for (const Hand& hand : {kUneven, kClose})
                for (const auto& sec : {std::vector<int>{3, 3}, std::vector<int>{4, 4}}) {
                    out.push_back({cone, Layout::Sections, sec, 360, noise, hand});
                    out.push_back({cone, Layout::InTurn, sec, 360, noise, hand});
                }
            for (const double turn : {360.0, 180.0, 90.0})
                out.push_back({cone, Layout::Anywhere, {}, turn, noise});
            out.push_back({cone, Layout::Short, {}, 360, noise});
            out.push_back({cone, Layout::Thin, {}, 360, noise});
        }
    for (const HandPart& part : kHandParts)
        for (const bool inTurn : {false, true})
            out.push_back(
                {part.truth.k != 0, Layout::Careless, {}, 360, 0, kCareful, &part, inTurn});
    return out;
}

} // namespace axisref
