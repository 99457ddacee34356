#include "kernel/fits/AxisSearch.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "kernel/fits/FitMath.h"
#include "platform/basic/Angles.h"

namespace kernel {

namespace {

// Two unit vectors at right angles to unit d and to each other.
void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D t = std::fabs(d.x) < 0.6 ? Vec3D{1, 0, 0} : Vec3D{0, 1, 0};
    e1 = Unit(Cross(d, t));
    e2 = Cross(d, e1);
}

double LineAngle(Vec3D a, Vec3D b) {
    return std::atan2(Norm(Cross(a, b)), std::fabs(Dot(a, b)));
}

// The direction of the line a, turned into the upper hemisphere (ties on
// the equator broken on y, then x), so that a line has one direction.
Vec3D Upward(Vec3D a) {
    const bool flip = a.z < 0 || (a.z == 0 && (a.y < 0 || (a.y == 0 && a.x < 0)));
    return flip ? -a : a;
}

// Points 1..n about their centroid m, in the order of their coordinates
// (nothing below reads the order they were taken in); `number` holds each
// one's number as taken, `scale` their RMS distance from the centroid.
struct Points {
    std::vector<Vec3D> p;
    std::vector<int> number;
    Vec3D m;
    double scale = 1;
};

Points Load(std::span<const double> x, std::span<const double> y, std::span<const double> z,
            int n) {
    std::vector<std::tuple<double, double, double, int>> sorted;
    sorted.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        sorted.emplace_back(x[i], y[i], z[i], i);
    std::sort(sorted.begin(), sorted.end());
    Points P;
    for (const auto& [px, py, pz, i] : sorted)
        P.m = P.m + 1.0 / n * Vec3D{px, py, pz};
    double spread = 0;
    for (const auto& [px, py, pz, i] : sorted) {
        P.p.push_back(Vec3D{px, py, pz} - P.m);
        P.number.push_back(i);
        spread += Dot(P.p.back(), P.p.back());
    }
    P.scale = n > 0 && spread > 0 ? std::sqrt(spread / n) : 1;
    return P;
}

// ---- The score of a direction -------------------------------------------

// Moments of the points (about the centroid, over their scale) up to the
// fourth order, and of their squared distance from the centroid with them,
// each symmetric tensor kept once per index pair: pair p stands for the
// indices (kPair[p][0], kPair[p][1]), counted twice off the diagonal.
constexpr int kPair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
constexpr double kPairCount[6] = {1, 1, 1, 2, 2, 2};

struct Moments {
    double n = 0;
    double s2[3][3]{};
    double s3[3][6]{};     // sum q_i (q q')_p, times the pair's count
    double s4[6][6]{};     // sum (q q')_p (q q')_r, times both pairs' counts
    double q1[3]{};        // sum |q|^2 q
    double q2[6]{};        // sum |q|^2 (q q')_p, times the pair's count
    double q0 = 0, q4 = 0; // sum |q|^2, sum |q|^4
};

Moments MomentsOf(const Points& P) {
    Moments M;
    M.n = static_cast<double>(P.p.size());
    for (const Vec3D& pt : P.p) {
        const double q[3] = {pt.x / P.scale, pt.y / P.scale, pt.z / P.scale};
        const double r2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        M.q0 += r2;
        M.q4 += r2 * r2;
        double qq[6];
        for (int p = 0; p < 6; ++p)
            qq[p] = q[kPair[p][0]] * q[kPair[p][1]];
        for (int i = 0; i < 3; ++i) {
            M.q1[i] += r2 * q[i];
            for (int j = 0; j < 3; ++j)
                M.s2[i][j] += q[i] * q[j];
            for (int p = 0; p < 6; ++p)
                M.s3[i][p] += q[i] * qq[p];
        }
        for (int p = 0; p < 6; ++p) {
            M.q2[p] += r2 * qq[p];
            for (int r = p; r < 6; ++r)
                M.s4[p][r] += qq[p] * qq[r];
        }
    }
    for (int p = 0; p < 6; ++p) {
        M.q2[p] *= kPairCount[p];
        for (int i = 0; i < 3; ++i)
            M.s3[i][p] *= kPairCount[p];
        for (int r = p; r < 6; ++r)
            M.s4[r][p] = M.s4[p][r] *= kPairCount[p] * kPairCount[r];
    }
    return M;
}

// The second moments times a.
Vec3D SecondTimes(const Moments& M, Vec3D a) {
    const auto row = [&](int i) { return Dot(Vec3D{M.s2[i][0], M.s2[i][1], M.s2[i][2]}, a); };
    return {row(0), row(1), row(2)};
}

// The products of the components of d, pair by pair (kPair).
std::array<double, 6> PairsOf(Vec3D d) {
    return {d.x * d.x, d.y * d.y, d.z * d.z, d.x * d.y, d.x * d.z, d.y * d.z};
}

// A moment row contracted with the pairs of a direction.
double Contract(const double (&row)[6], const std::array<double, 6>& pairs) {
    double sum = 0;
    for (size_t p = 0; p < 6; ++p)
        sum += row[p] * pairs[p];
    return sum;
}

// Seen along unit d: the circle (cone: with its squared radius quadratic in
// the height) fitted algebraically to the points, as a shape about the
// centroid in the points' scale, and its score: the sum of squared
// algebraic residuals over four times the mean squared radius, which is
// about the sum of squared orthogonal distances (infinite when the fit has
// no real radius).
struct View {
    double score = std::numeric_limits<double>::infinity();
    AxisShape shape;
};

using platform::basic::DegToRad;
using Sym5 = std::array<std::array<double, 5>, 5>;

// The normal equations of that fit: rows (u, v, 1, t, t^2) against the
// right-hand side rho^2 = |q|^2 - t^2, and the sum of rho^4. The points lie
// about their centroid, so the sums of u, v and t vanish.
struct ViewSystem {
    Sym5 a{};
    std::array<double, 5> rhs{};
    double rho4 = 0;
    double n = 0;
};

// The system seen along d, e1 and e2 across it: the points' moments taken
// along the three.
ViewSystem SystemAlong(const Moments& M, Vec3D d, Vec3D e1, Vec3D e2) {
    const std::array<double, 6> dd = PairsOf(d);
    // The third moments taken twice along d, once for the three sums.
    const Vec3D tdd{Contract(M.s3[0], dd), Contract(M.s3[1], dd), Contract(M.s3[2], dd)};
    double s4 = 0, q2dd = 0;
    for (size_t p = 0; p < 6; ++p) {
        s4 += Contract(M.s4[p], dd) * dd[p];
        q2dd += M.q2[p] * dd[p];
    }
    const Vec3D m1 = SecondTimes(M, e1), m2 = SecondTimes(M, e2), md = SecondTimes(M, d);
    const double stt = Dot(d, md), sttt = Dot(d, tdd);
    const double utt = Dot(e1, tdd), vtt = Dot(e2, tdd);
    const Vec3D q1{M.q1[0], M.q1[1], M.q1[2]};
    ViewSystem S;
    S.n = M.n;
    S.rhs = {Dot(e1, q1) - utt, Dot(e2, q1) - vtt, M.q0 - stt, Dot(d, q1) - sttt, q2dd - s4};
    S.rho4 = M.q4 - 2 * q2dd + s4;
    Sym5& a = S.a;
    a[0][0] = Dot(e1, m1), a[0][1] = Dot(e1, m2), a[1][1] = Dot(e2, m2);
    a[2][2] = M.n;
    a[0][3] = Dot(e1, md), a[1][3] = Dot(e2, md), a[3][3] = stt;
    a[0][4] = utt, a[1][4] = vtt, a[2][4] = stt, a[3][4] = sttt, a[4][4] = s4;
    for (size_t j = 0; j < 5; ++j)
        for (size_t k = 0; k < j; ++k)
            a[j][k] = a[k][j];
    return S;
}

// The circle alone: the centre's two unknowns stand apart from the
// constant, whose column has no sums of u and v. The unknowns solved into
// b (3), or 0 when the centre is not determined.
int SolveCircle(const ViewSystem& S, std::array<double, 5>& b) {
    const double a00 = S.a[0][0], a01 = S.a[0][1], a11 = S.a[1][1];
    const double det = a00 * a11 - a01 * a01;
    if (!(det > 1e-12 * a00 * a11) || !(S.n > 0)) return 0;
    const fitmath::CentreSystem centre{a00, a11, a01, S.rhs[0], S.rhs[1]};
    if (fitmath::SolveCentreStep(centre, b[0], b[1]) != fitmath::CentreStep::Taken) return 0;
    b[2] = S.rhs[2] / S.n;
    return 3;
}

// The section of a cone: r^2 quadratic in t where the heights leave room
// for it, else linear. The unknowns solved into b (5 or 4), or 0 when the
// system is singular.
int SolveSection(const ViewSystem& S, std::array<double, 5>& b) {
    const double stt = S.a[3][3], sttt = S.a[3][4], s4 = S.a[4][4];
    // Points on two heights only (a cone probed as two sections) tie t^2
    // to 1 and t: r^2 linear in t meets both sections, and the quadratic
    // term would be left to rounding.
    const double t2Left = s4 - (stt > 0 ? sttt * sttt / stt : 0) - stt * stt / S.n;
    fitmath::Cholesky<5> l;
    // The factors of the first four unknowns do not depend on the fifth.
    if (!l.Factor<0, 4>(S.a)) return 0;
    const bool five = t2Left > 1e-9 * s4 && l.Factor<4, 5>(S.a);
    if (five) l.Substitute<5>(b);
    // A cone's r^2 = (r0 + k t)^2 grows with t^2 at k^2 >= 0; a negative
    // quadratic term is a sphere or an ellipsoid about d, which meets any
    // two circles on parallel planes seen from any side: it is held at 0.
    // So is one whose r^2 falls below 0 at the points' middle (a surface of
    // two sheets through two sections, no cone): seen near the axis of a
    // cone probed as two sections, it left the direction without a score.
    const double middleR2 = b[2] + b[0] * b[0] / 4 + b[1] * b[1] / 4;
    if (five && b[4] >= 0 && std::isfinite(b[4]) && middleR2 > 0) return 5;
    b = S.rhs;
    l.Substitute<4>(b);
    return 4;
}

// The view of the first `used` unknowns b of system S seen along d.
View Scored(const ViewSystem& S, const std::array<double, 5>& b, int used, Vec3D d, Vec3D e1,
            Vec3D e2) {
    View view;
    view.shape.d = d;
    double fitted = 0;
    for (size_t j = 0; j < static_cast<size_t>(used); ++j)
        fitted += b[j] * S.rhs[j];
    const double ss = std::fmax(0.0, S.rho4 - fitted);
    const double u0 = b[0] / 2, v0 = b[1] / 2;
    const double r2 = b[2] + u0 * u0 + v0 * v0;
    const double meanR2 = r2 + (used == 5 ? b[4] * S.a[3][3] / S.n : 0);
    if (!(r2 > 0 && meanR2 > 0) || !std::isfinite(ss) || !std::isfinite(fitted)) return view;
    view.score = ss / (4 * meanR2);
    view.shape.c = u0 * e1 + v0 * e2;
    view.shape.r0 = std::sqrt(r2);
    view.shape.k = used >= 4 ? b[3] / (2 * view.shape.r0) : 0;
    return view;
}

// e1 and e2: unit, at right angles to d and to each other.
View ViewAlong(const Moments& M, Vec3D d, Vec3D e1, Vec3D e2, bool cone) {
    const ViewSystem S = SystemAlong(M, d, e1, e2);
    std::array<double, 5> b = S.rhs;
    const int used = cone ? SolveSection(S, b) : SolveCircle(S, b);
    if (used == 0) {
        View none;
        none.shape.d = d;
        return none;
    }
    return Scored(S, b, used, d, e1, e2);
}

View ViewAlong(const Moments& M, Vec3D dir, bool cone) {
    Vec3D e1, e2;
    Basis(dir, e1, e2);
    return ViewAlong(M, dir, e1, e2, cone);
}

// ---- The lattice of directions ------------------------------------------

// Directions spread evenly over the upper hemisphere (a Fibonacci lattice)
// and, for each, its nearest neighbours (within 1.3 spacings; a line and
// its opposite being one), made once. The valley of exact or nearly exact
// points about their axis can be a few hundredths of a radian wide, beside
// a shallow wide one: the lattice is fine enough that a direction stands
// in it, and a direction lower than its nearest neighbours is a start.
struct Lattice {
    std::vector<Vec3D> dirs, e1, e2;
    std::vector<std::vector<int>> near;
    double spacing = 0;

    explicit Lattice(int count) {
        const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
        for (int i = 0; i < count; ++i) {
            const double z = (i + 0.5) / count;
            const double r = std::sqrt(1 - z * z);
            dirs.push_back({r * std::cos(golden * i), r * std::sin(golden * i), z});
            e1.emplace_back(), e2.emplace_back();
            Basis(dirs.back(), e1.back(), e2.back());
        }
        spacing = std::sqrt(2 * std::numbers::pi / count);
        const double reach = std::cos(1.3 * spacing);
        // A neighbour's height z differs by no more than the angle between
        // them (its opposite's: the sum of the heights does), so only the
        // directions of those heights are looked at; two more either side
        // for rounding.
        const double band = 1.3 * spacing + 2.0 / count;
        near.resize(dirs.size());
        for (int i = 0; i < count; ++i) {
            const double z = dirs[static_cast<size_t>(i)].z;
            const int lo = std::max(0, static_cast<int>((z - band) * count));
            const int hi = std::min(count - 1, static_cast<int>((z + band) * count) + 1);
            const int opposite = static_cast<int>((band - z) * count) + 1;
            for (int j = 0; j <= hi; ++j) {
                if (j < lo && j > opposite) {
                    j = lo - 1;
                    continue;
                }
                const auto a = static_cast<size_t>(i), b = static_cast<size_t>(j);
                if (i != j && std::fabs(Dot(dirs[a], dirs[b])) >= reach) near[a].push_back(j);
            }
        }
    }
};

// The lattice of the quick search, and one four times as fine (half the
// spacing) for the wide one.
const Lattice& TheLattice(bool fine = false) {
    static const Lattice coarse(1500);
    if (!fine) return coarse;
    static const Lattice finer(6000);
    return finer;
}

// Principal axes of the points: the unit eigenvectors of their scatter
// matrix, the least spread first, and the spreads (the eigenvalues).
std::array<Vec3D, 3> PrincipalAxes(const Points& P, std::array<double, 3>* spreads = nullptr) {
    std::array<std::array<double, 3>, 3> m{};
    for (const Vec3D& q : P.p) {
        const double v[3] = {q.x, q.y, q.z};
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
    if (spreads) *spreads = values;
    return out;
}

// The points lie on one plane, to rounding.
bool OnOnePlane(const Points& P) {
    const Vec3D nrm = PrincipalAxes(P)[0];
    double worst = 0;
    for (const Vec3D& q : P.p)
        worst = std::fmax(worst, std::fabs(Dot(q, nrm)));
    return !(worst > 1e-9 * P.scale);
}

// The view from d followed down the score: fitmath's compass search in
// the plane across the current direction, from `step` down to where the
// refinement takes it on.
View Descend(const Moments& M, View view, double step, bool cone) {
    constexpr int kMaxViews = 400;
    // The refinement takes it on from a tenth of a milliradian.
    constexpr double kDescentEnd = 1e-4;
    return fitmath::CompassDescent(view, step, kDescentEnd, kMaxViews, [&](const View& at) {
        Vec3D e1, e2;
        Basis(at.shape.d, e1, e2);
        return [&M, cone, d = at.shape.d, e1, e2](double x, double y) {
            return ViewAlong(M, Unit(d + (x * e1 + y * e2)), cone);
        };
    });
}

// Points whose width across their line is less than this share of their
// length along it are strung out along it.
constexpr double kStrungOut = 0.25;

// The local minima of the score on a grid of directions about d, `width`
// apart to three widths out either way, the best first (at most four).
std::vector<View> LineStarts(const Moments& M, Vec3D d, double width, bool cone) {
    constexpr int kHalf = 12; // grid points either side, an eighth of a width apart
    constexpr int kSide = 2 * kHalf + 1;
    Vec3D e1, e2;
    Basis(d, e1, e2);
    std::vector<View> grid(kSide * kSide);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            grid[static_cast<size_t>(i * kSide + j)] = ViewAlong(
                M, Unit(d + ((i - kHalf) * width / 8 * e1 + (j - kHalf) * width / 8 * e2)), cone);
    std::vector<size_t> minima;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            const size_t k = static_cast<size_t>(i * kSide + j);
            if (!std::isfinite(grid[k].score)) continue;
            bool least = true;
            for (int a = std::max(0, i - 1); a <= std::min(kSide - 1, i + 1); ++a)
                for (int b = std::max(0, j - 1); b <= std::min(kSide - 1, j + 1); ++b) {
                    const size_t o = static_cast<size_t>(a * kSide + b);
                    least = least && (o == k || grid[k].score < grid[o].score ||
                                      (grid[k].score == grid[o].score && k < o));
                }
            if (least) minima.push_back(k);
        }
    std::stable_sort(minima.begin(), minima.end(),
                     [&](size_t a, size_t b) { return grid[a].score < grid[b].score; });
    std::vector<View> out;
    for (size_t i = 0; i < minima.size() && i < 4; ++i)
        out.push_back(grid[minima[i]]);
    return out;
}

// Which lattice the search looks over, and how many starts it gives: its
// best minima and its lowest points (minima or not).
struct Breadth {
    bool fine = false;
    size_t minima = 0, lowest = 0;
};
// Enough for nearly every set.
constexpr Breadth kQuick{false, 12, 6};
// Before the points are called undetermined: the valley of their shape can
// be narrower than the coarse lattice and hidden among the walls of others
// (eight points over half a turn of a cone: no lattice point near it is a
// minimum, the nearest only the 128th lowest); the fine lattice sees it,
// and every minimum of it is followed down.
constexpr Breadth kWide{true, std::numeric_limits<size_t>::max(), 6};

// Where the descents start: the views, each with the step its descent
// starts at.
struct Starts {
    std::vector<View> views;
    std::vector<double> steps;
    void Add(const View& v, double step) { views.push_back(v), steps.push_back(step); }
};

// The lattice's best minima, best first, at most `most`: no neighbour
// scores better (ties to the lower index).
std::vector<size_t> LatticeMinima(const Lattice& L, const std::vector<View>& views, size_t most) {
    std::vector<size_t> minima;
    for (size_t i = 0; i < views.size(); ++i) {
        if (!std::isfinite(views[i].score)) continue;
        bool least = true;
        for (int j : L.near[i]) {
            const double sj = views[static_cast<size_t>(j)].score;
            least = least &&
                    (views[i].score < sj || (views[i].score == sj && i < static_cast<size_t>(j)));
        }
        if (least) minima.push_back(i);
    }
    std::stable_sort(minima.begin(), minima.end(),
                     [&](size_t a, size_t b) { return views[a].score < views[b].score; });
    minima.resize(std::min(minima.size(), most));
    return minima;
}

// The lowest lattice points, lowest first, at most `most` (ties to the
// lower index).
std::vector<size_t> LowestViews(const std::vector<View>& views, size_t most) {
    std::vector<size_t> lowest;
    for (size_t i = 0; i < views.size(); ++i)
        if (std::isfinite(views[i].score)) lowest.push_back(i);
    const auto kept = static_cast<long>(std::min(lowest.size(), most));
    std::partial_sort(lowest.begin(), lowest.begin() + kept, lowest.end(), [&](size_t a, size_t b) {
        return views[a].score < views[b].score || (views[a].score == views[b].score && a < b);
    });
    lowest.resize(static_cast<size_t>(kept));
    return lowest;
}

// The starts the lattice gives: its best minima, and its lowest points,
// minima or not: the point nearest a valley narrower than the lattice can
// stand beside a lower one on the floor of a wide valley, and only its own
// descent finds the narrow one (the exact shape of a steep cone or of few
// points).
void AddLatticeStarts(const Moments& M, bool cone, Breadth breadth, Starts& starts) {
    const Lattice& L = TheLattice(breadth.fine);
    std::vector<View> views(L.dirs.size());
    for (size_t i = 0; i < L.dirs.size(); ++i)
        views[i] = ViewAlong(M, L.dirs[i], L.e1[i], L.e2[i], cone);
    const std::vector<size_t> minima = LatticeMinima(L, views, breadth.minima);
    for (size_t i : minima)
        starts.Add(views[i], 0.5 * L.spacing);
    for (size_t i : LowestViews(views, breadth.lowest))
        if (std::find(minima.begin(), minima.end(), i) == minima.end())
            starts.Add(views[i], 0.5 * L.spacing);
}

// The starts the points' principal axes give. Points strung out along a
// line (a thin cylinder or cone): the axis lies within a few times the
// ratio of their width to their length of the line, in a valley about that
// wide, narrower than the lattice sees; the line itself is followed down in
// steps that see such a valley, and a finer grid about it gives starts too.
void AddAxesStarts(const Points& P, const Moments& M, bool cone, double spacing, Starts& starts) {
    std::array<double, 3> spread{};
    const std::array<Vec3D, 3> axes = PrincipalAxes(P, &spread);
    for (Vec3D d : axes)
        starts.Add(ViewAlong(M, Upward(d), cone), 0.5 * spacing);
    const double width = std::sqrt(std::fmax(spread[1], 0.0) / spread[2]);
    if (!(width < kStrungOut)) return;
    starts.Add(ViewAlong(M, Upward(axes[2]), cone), width / 16);
    for (const View& v : LineStarts(M, axes[2], width, cone))
        starts.Add(v, width / 8);
}

// The directions to refine: the bottoms of the valleys of the score whose
// lattice minima are best, of the lowest lattice points, and of the
// principal axes, each valley once.
std::vector<View> ValleyBottoms(const Points& P, const Moments& M, bool cone, Breadth breadth) {
    Starts starts;
    AddLatticeStarts(M, cone, breadth, starts);
    AddAxesStarts(P, M, cone, TheLattice(breadth.fine).spacing, starts);
    std::vector<View> bottoms;
    for (size_t k = 0; k < starts.views.size(); ++k) {
        const View& s = starts.views[k];
        if (!std::isfinite(s.score)) continue;
        const View b = Descend(M, s, starts.steps[k], cone);
        const bool known = std::any_of(bottoms.begin(), bottoms.end(), [&](const View& o) {
            return LineAngle(o.shape.d, b.shape.d) < 1e-5;
        });
        if (!known) bottoms.push_back(b);
    }
    return bottoms;
}

// ---- The orthogonal refinement ------------------------------------------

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
    v.w = q - s.c;
    v.t = Dot(v.w, s.d);
    const Vec3D radial = v.w - v.t * s.d;
    v.rho = Norm(radial);
    v.nrm = v.rho > 0 ? 1 / v.rho * radial : Vec3D{};
    v.e = (v.rho - (s.r0 + s.k * v.t)) * cosA;
    return v;
}

// The deviation alone (as DeviationOf's).
inline double DeviationAlone(const AxisShape& s, Vec3D q, double cosA) {
    const Vec3D w = q - s.c;
    const double t = Dot(w, s.d);
    return (Norm(w - t * s.d) - (s.r0 + s.k * t)) * cosA;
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
    m.c = s.c + (st[0] * N.e1 + st[1] * N.e2);
    m.d = Unit(s.d + (st[2] * N.e1 + st[3] * N.e2));
    m.r0 = s.r0 + st[4];
    m.k = cone ? s.k + st[5] : 0;
    const double back = -Dot(m.c, m.d);
    m.c = m.c + back * m.d;
    m.r0 += m.k * back;
    return m;
}

// Levenberg-Marquardt on the orthogonal deviations from the start s, for
// at most `iterations` steps.
bool Refine(const Points& P, bool cone, AxisShape& s, int iterations = 200) {
    const int np = cone ? 6 : 5;
    const fitmath::Damped end = fitmath::LevenbergMarquardt(
        s, np, iterations, [&](const AxisShape& at) { return NormalEquations(P, at, np); },
        [&](const AxisShape& at, const Normal& N, const std::array<double, 6>& step) {
            return Moved(at, N, step, cone);
        });
    s.converged = false;
    if (end == fitmath::Damped::NotFinite) return false;
    // No step lowers the sum of squares any more: s stands at its least.
    s.converged = end == fitmath::Damped::Settled;
    SetStats(P, s);
    return std::isfinite(s.rms) && s.r0 > 0;
}

// The points stand at s's least sum of squares as far as they can tell:
// its refinement came to rest, or they meet it within the resolution.
bool AtMinimum(const AxisShape& s) {
    return s.converged || s.maxDev <= fitmath::kResolution;
}

// ---- Shapes compared ----------------------------------------------------

// The heights of the points along s (about s.c): the lowest and the highest.
void Span(const Points& P, const AxisShape& s, double& lo, double& hi) {
    lo = hi = 0;
    for (size_t i = 0; i < P.p.size(); ++i) {
        const double t = Dot(P.p[i] - s.c, s.d);
        lo = i == 0 ? t : std::fmin(lo, t);
        hi = i == 0 ? t : std::fmax(hi, t);
    }
}

// How far shape b stands from shape a at the heights t of a's axis: the
// distance between the axes and between the radii there.
double ApartAt(const AxisShape& a, const AxisShape& b, double t) {
    const Vec3D pa = a.c + t * a.d;
    const Vec3D w = pa - b.c;
    const double tb = Dot(w, b.d);
    const double across = Norm(w - tb * b.d);
    // Each radius grows along its own shape's direction.
    const double ra = a.r0 + a.k * t, rb = b.r0 + b.k * tb;
    return std::fmax(across, std::fabs(ra - rb));
}

// How far b stands from a over the span of the points along a's axis.
double Apart(const Points& P, const AxisShape& a, const AxisShape& b) {
    double lo = 0, hi = 0;
    Span(P, a, lo, hi);
    return std::fmax(ApartAt(a, b, lo), ApartAt(a, b, hi));
}

// Shapes the search met twice.
bool SameShape(const Points& P, const AxisShape& a, const AxisShape& b) {
    return LineAngle(a.d, b.d) < 1e-6 && Apart(P, a, b) < 1e-5 * std::fmax(1.0, P.scale);
}

// Shape s is one of `shapes` already.
bool Known(const Points& P, const std::vector<AxisShape>& shapes, const AxisShape& s) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [&](const AxisShape& f) { return SameShape(P, f, s); });
}

// Best first; equal sums of squares by their values, so that the order
// never depends on how the shapes were found.
void SortShapes(std::vector<AxisShape>& shapes) {
    auto key = [](const AxisShape& s) {
        const Vec3D d = Upward(s.d);
        return std::make_tuple(s.rms, d.x, d.y, d.z, s.r0);
    };
    std::sort(shapes.begin(), shapes.end(),
              [&](const AxisShape& a, const AxisShape& b) { return key(a) < key(b); });
}

// The start of the refinement from a view: its axis, and the radius (cone:
// and the growth) fitted to the points' distances from it against their
// heights (the view's own radius terms are left open by points on two
// heights).
AxisShape StartOf(const Points& P, Vec3D d, Vec3D c, bool cone) {
    AxisShape s;
    s.d = d, s.c = c;
    fitmath::LineSums sums;
    for (const Vec3D& q : P.p) {
        const Deviation v = DeviationOf(s, q, 1);
        sums.Add(v.t, v.rho);
    }
    s.r0 = sums.y / sums.n;
    if (!cone) return s;
    if (const std::optional<fitmath::StraightLine> line = fitmath::FitLine(sums))
        s.k = line->slope, s.r0 = line->intercept;
    return s;
}

double ScatterOf(const AxisShape& s, int n, int np);
double ScatterAllowed(double sigma, int dof);

// A valley whose bottom scores beyond this many times the RMS the judgement
// looks at (see Judge) leads to no shape it uses: the algebraic score is
// close to the sum of squares the refinement starts from, and the
// refinement lowers that by far less.
constexpr double kFarOff = 5;
// Iterations of a refinement followed on to its end.
constexpr int kLongRefinement = 5000;

// Every shape the search leads to, about the centroid, best first, equal
// ones once: the bottoms of the valleys of the score refined, the lowest
// first, those far above the best found left out.
std::vector<AxisShape> Search(const Points& P, bool cone, Breadth breadth = kQuick) {
    const Moments M = MomentsOf(P);
    std::vector<View> bottoms = ValleyBottoms(P, M, cone, breadth);
    std::stable_sort(bottoms.begin(), bottoms.end(),
                     [](const View& a, const View& b) { return a.score < b.score; });
    const int n = static_cast<int>(P.p.size()), np = cone ? 6 : 5;
    std::vector<AxisShape> found;
    double reach = std::numeric_limits<double>::infinity();
    for (const View& v : bottoms) {
        if (!(std::sqrt(v.score / n) * P.scale <= reach)) continue;
        AxisShape s = StartOf(P, v.shape.d, P.scale * v.shape.c, cone);
        if (!Refine(P, cone, s)) continue;
        // A refinement still creeping along a valley where the judgement
        // would look at it is followed on to its end: on its way it is no
        // shape of its own. (Points no more than the shape has parameters
        // are judged by their sections alone.)
        if (!s.converged && n > np && s.rms <= reach && !Refine(P, cone, s, kLongRefinement))
            continue;
        if (Known(P, found, s)) continue;
        found.push_back(s);
        const double rms = std::fmax(ScatterAllowed(ScatterOf(s, n, np), n - np), kFormRms);
        reach = std::fmin(reach, kFarOff * std::fmax(rms, s.rms));
    }
    SortShapes(found);
    return found;
}

// ---- The judgement -------------------------------------------------------

// The scatter of the points about shape s: its RMS over the degrees of
// freedom the points leave, never below what rounding leaves.
double ScatterOf(const AxisShape& s, int n, int np) {
    const double sigma = s.rms * std::sqrt(static_cast<double>(n) / std::max(1, n - np));
    return std::fmax(sigma, kRoundingRms);
}

// The largest scatter points whose scatter about their best shape is
// `sigma` over `dof` degrees of freedom are consistent with (the upper end
// of its 95 % confidence interval): a second shape that meets them within
// it cannot be told from the first. Few degrees of freedom say little of
// the scatter (six points of a cylinder leave one), none say nothing.
double ScatterAllowed(double sigma, int dof) {
    // The 5 % points of the chi-square distribution for 1..30 degrees.
    static constexpr double kChi2[] = {
        0.00393, 0.103,  0.352,  0.711,  1.145,  1.635,  2.167,  2.733,  3.325,  3.940,
        4.575,   5.226,  5.892,  6.571,  7.261,  7.962,  8.672,  9.390,  10.117, 10.851,
        11.591,  12.338, 13.091, 13.848, 14.611, 15.379, 16.151, 16.928, 17.708, 18.493};
    if (dof < 1) return std::numeric_limits<double>::infinity();
    double chi2 = 0;
    if (dof <= 30) {
        chi2 = kChi2[dof - 1];
    } else {
        // Wilson and Hilferty's approximation.
        const double k = dof, c = 1 - 2 / (9 * k) - 1.645 * std::sqrt(2 / (9 * k));
        chi2 = k * c * c * c;
    }
    return sigma * std::sqrt(dof / chi2);
}

// Two shapes stand apart beyond this, mm, at the scatter sigma.
double DistinctBound(double sigma) {
    return std::fmax(kPosBound, 3 * sigma + fitmath::kResolution);
}

// The standard errors of s at the scatter sigma: the largest of the axis's
// move across and the radius's at the points' centroid and at either end
// of their span, mm, and the direction's, radians. Infinite when the
// normal equations are singular.
struct Uncertainty {
    double pos = std::numeric_limits<double>::infinity();
    double dir = std::numeric_limits<double>::infinity();
};

Uncertainty ErrorsOf(const Points& P, const AxisShape& s, bool cone, double sigma) {
    const int np = cone ? 6 : 5;
    const Normal N = NormalEquations(P, s, np);
    std::array<std::array<double, 6>, 6> inv{};
    for (int k = 0; k < np; ++k) {
        std::array<double, 6> e{};
        e[static_cast<size_t>(k)] = 1;
        if (!fitmath::SolveDense(N.A, e, np)) return {};
        for (int j = 0; j < np; ++j)
            inv[static_cast<size_t>(j)][static_cast<size_t>(k)] = e[static_cast<size_t>(j)];
    }
    // g' inv g for g the move of a quantity.
    auto quad = [&](std::array<double, 6> g) {
        double q = 0;
        for (size_t a = 0; a < 6; ++a)
            for (size_t b = 0; b < 6; ++b)
                q += g[a] * inv[a][b] * g[b];
        return std::fmax(q, 0.0);
    };
    double lo = 0, hi = 0;
    Span(P, s, lo, hi);
    double worst = 0;
    // s.c is the foot of the centroid: height 0.
    for (const double t : {lo, 0.0, hi}) {
        const double across = quad({1, 0, t, 0, 0, 0}) + quad({0, 1, 0, t, 0, 0});
        const double radius = quad({0, 0, 0, 0, 1, cone ? t : 0});
        worst = std::fmax(worst, std::fmax(across, radius));
    }
    const double tilt = quad({0, 0, 1, 0, 0, 0}) + quad({0, 0, 0, 1, 0, 0});
    Uncertainty u;
    if (std::isfinite(worst) && std::isfinite(tilt))
        u.pos = sigma * std::sqrt(worst), u.dir = sigma * std::sqrt(tilt);
    return u;
}

// The points settle shape s: its standard errors at their scatter (never
// below the scatter the counters' rounding to their resolution leaves)
// stay within the bound that tells two shapes apart across and in radius,
// and within kDirSettled per resolution step of scatter (at least
// kDirSettled) in direction. Sections a fraction of a millimetre apart
// settle no axis.
constexpr double kDirSettled = DegToRad(0.05);

bool Settled(const Points& P, const AxisShape& s, bool cone, double sigma) {
    const double at = std::fmax(sigma, fitmath::kResolution / std::sqrt(12.0));
    const Uncertainty u = ErrorsOf(P, s, cone, at);
    return u.pos <= DistinctBound(at) &&
           u.dir <= kDirSettled * std::fmax(1.0, at / fitmath::kResolution);
}

// The RMS within which a second minimum meets the points about as closely
// as the best: twice the best's and the scatter the counters' rounding to
// their resolution leaves; points with the degrees of freedom to show
// their scatter (kScatterDof or more) widen it to the largest scatter they
// are consistent with.
constexpr int kScatterDof = 5;

double AsClose(const AxisShape& best, int n, int np) {
    const double close = 2 * best.rms + fitmath::kResolution / std::sqrt(12.0);
    if (n - np < kScatterDof) return close;
    return std::fmax(close, ScatterAllowed(ScatterOf(best, n, np), n - np));
}

// A section's plane stands within this of a plane across the axis,
// radians: a hand's touches a few tenths of a millimetre off their section
// and its plane a few degrees off square tilt the plane of three touches
// on a section of a few millimetres by up to some fifteen degrees.
constexpr double kSectionTilt = DegToRad(20);

// Sections stand apart along the axis: the widest is less than this share
// of the narrowest gap between them, and that gap is more than the form a
// turned or bored face shows to a probe, mm.
constexpr double kSectionGap = 0.5;
constexpr double kSectionsApart = 2 * fitmath::kResidualSteps * fitmath::kResolution;

// The plane of a group of points: their count, centroid, the normal of
// their least-squares plane and their sum of squares off it (the normal
// and the sum only for three points or more).
struct GroupPlane {
    size_t count = 0;
    Vec3D m, normal;
    double squares = 0;
};

// The plane of the points whose group (in the order of P) is g.
GroupPlane PlaneOfGroup(const Points& P, const std::vector<int>& group, int g) {
    GroupPlane plane;
    Points members;
    for (size_t i = 0; i < P.p.size(); ++i)
        if (group[i] == g) members.p.push_back(P.p[i]), plane.m = plane.m + P.p[i];
    plane.count = members.p.size();
    if (plane.count == 0) return plane;
    plane.m = 1.0 / static_cast<double>(plane.count) * plane.m;
    if (plane.count < 3) return plane;
    for (Vec3D& q : members.p)
        q = q - plane.m;
    std::array<double, 3> spreads{};
    plane.normal = PrincipalAxes(members, &spreads)[0];
    plane.squares = std::fmax(spreads[0], 0.0);
    return plane;
}

// The largest tilt against a plane across the axis d of the planes of the
// groups of three points or more.
double GroupTilt(const Points& P, const std::vector<int>& group, int groups, Vec3D d) {
    double worst = 0;
    for (int g = 0; g < groups; ++g) {
        const GroupPlane plane = PlaneOfGroup(P, group, g);
        if (plane.count >= 3) worst = std::fmax(worst, LineAngle(plane.normal, d));
    }
    return worst;
}

// The points' heights along s, lowest first, each with its index in P.
using Heights = std::vector<std::pair<double, size_t>>;

Heights SortedHeights(const Points& P, const AxisShape& s) {
    Heights h(P.p.size());
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = {Dot(P.p[i] - s.c, s.d), i};
    std::sort(h.begin(), h.end());
    return h;
}

// The gaps between neighbouring heights (gap i after height i), the
// largest first.
std::vector<size_t> GapsWidestFirst(const Heights& h) {
    std::vector<size_t> gaps(h.size() > 0 ? h.size() - 1 : 0);
    for (size_t i = 0; i < gaps.size(); ++i)
        gaps[i] = i;
    std::stable_sort(gaps.begin(), gaps.end(), [&](size_t a, size_t b) {
        return h[a + 1].first - h[a].first > h[b + 1].first - h[b].first;
    });
    return gaps;
}

// The heights cut at the gaps `at` (ascending) into groups: the widest
// group over the narrowest gap, that gap, and how many groups hold three
// points or more.
struct HeightCut {
    double ratio = 0, narrowest = 0;
    size_t big = 0;
};

HeightCut CutAt(const Heights& h, const std::vector<size_t>& at) {
    double narrowest = std::numeric_limits<double>::infinity(), widest = 0;
    size_t first = 0, big = 0;
    for (size_t g = 0; g <= at.size(); ++g) {
        const size_t last = g < at.size() ? at[g] : h.size() - 1;
        widest = std::fmax(widest, h[last].first - h[first].first);
        if (g < at.size()) narrowest = std::fmin(narrowest, h[last + 1].first - h[last].first);
        big += last - first + 1 >= 3 ? 1 : 0;
        first = last + 1;
    }
    return {widest / narrowest, narrowest, big};
}

// Each point's group (0 the lowest) of the heights cut at `at`, in the
// order of P.
std::vector<int> GroupsOfCut(const Heights& h, const std::vector<size_t>& at) {
    std::vector<int> g(h.size(), 0);
    size_t k = 0;
    for (size_t i = 0; i < h.size(); ++i) {
        g[h[i].second] = static_cast<int>(k);
        if (k < at.size() && i == at[k]) ++k;
    }
    return g;
}

// Points that lie as sections across the axis of s: their heights along it
// fall into groups, each group narrower than the gaps that part it from the
// others, two of them of three points or more, the planes of those within
// kSectionTilt of a plane across the axis. Returns the largest tilt of the
// planes of the clearest such grouping (the one whose widest group is the
// least share of its narrowest gap), or infinity when there is none.
// `group` receives each point's group (0 the lowest), in the order of P.
double SectionsAcross(const Points& P, const AxisShape& s, std::vector<int>& group) {
    const size_t n = P.p.size();
    const Heights h = SortedHeights(P, s);
    // Cuts at the largest gaps, fewest groups first.
    const std::vector<size_t> gaps = GapsWidestFirst(h);
    double clearest = std::numeric_limits<double>::infinity(), tilt = clearest;
    // Two points or so taken between the sections stand apart too.
    for (size_t cuts = 1; cuts <= n / 3 + 2 && cuts <= gaps.size(); ++cuts) {
        std::vector<size_t> at(gaps.begin(), gaps.begin() + static_cast<long>(cuts));
        std::sort(at.begin(), at.end());
        const HeightCut cut = CutAt(h, at);
        if (!(cut.ratio < kSectionGap) || !(cut.narrowest > kSectionsApart) || cut.big < 2 ||
            !(cut.ratio < clearest))
            continue;
        std::vector<int> g = GroupsOfCut(h, at);
        const double t = GroupTilt(P, g, static_cast<int>(cuts) + 1, s.d);
        if (!(t <= kSectionTilt)) continue;
        clearest = cut.ratio, tilt = t;
        group = std::move(g);
    }
    return tilt;
}

// The points can be touches of the shape: no deviation beyond the bound of
// their spread that the plane, circle and sphere fits hold their points to
// (fitmath::ResidualsPass). Whatever form a part has stays far inside it;
// a point beyond it was not taken on this surface.
bool Follows(const Points& P, const AxisShape& s) {
    const double cosA = CosHalf(s.k);
    fitmath::Residuals r;
    for (const Vec3D& q : P.p)
        r.Add(DeviationAlone(s, q, cosA));
    return fitmath::ResidualsPass(r, P.scale);
}

// The standard error of a cone's half angle at the scatter sigma; negative
// when the normal equations are singular.
double AngleError(const Points& P, const AxisShape& s, double sigma) {
    const Normal N = NormalEquations(P, s, 6);
    std::array<double, 6> e{};
    e[5] = 1;
    if (!fitmath::SolveDense(N.A, e, 6)) return -1;
    return std::sqrt(std::fmax(0.0, e[5])) * sigma / (1 + s.k * s.k);
}

// How the points were taken, section by section: each section a run of
// points as taken, or one point of each section after another, in turn.
struct TakenOrder {
    bool runs = false, turns = false;
};

// Each point's section by its number as taken (1..n; 0 unused), of the
// sections `group` gives in the order of P.
std::vector<int> ByNumber(const Points& P, const std::vector<int>& group) {
    std::vector<int> ofNumber(P.p.size() + 1, 0);
    for (size_t i = 0; i < P.p.size(); ++i)
        ofNumber[static_cast<size_t>(P.number[i])] = group[i];
    return ofNumber;
}

// `group`: each point's section, in the order of P (see SectionsAcross).
TakenOrder OrderOf(const Points& P, const std::vector<int>& group) {
    const std::vector<int> ofNumber = ByNumber(P, group);
    int changes = 0, groups = 0;
    for (size_t k = 1; k <= P.p.size(); ++k) {
        groups = std::max(groups, ofNumber[k] + 1);
        changes += k > 1 && ofNumber[k] != ofNumber[k - 1] ? 1 : 0;
    }
    TakenOrder o;
    o.runs = changes == groups - 1;
    // In turn: the first `groups` points one of each section, every later
    // one of the section of the point `groups` before it.
    const auto m = static_cast<size_t>(groups);
    o.turns = m > 1;
    for (size_t k = 2; k <= P.p.size() && o.turns; ++k) {
        if (k > m) o.turns = ofNumber[k] == ofNumber[k - m];
        for (size_t j = 1; j < k && k <= m; ++j)
            o.turns = o.turns && ofNumber[k] != ofNumber[j];
    }
    return o;
}

// ---- Sections as taken -----------------------------------------------------

// Sections read from the order the touches were taken in: each section's
// touches lie on a plane across the axis. Where the sections stand close
// together and the axis the points settle leans on them by a degree or
// two, the touches' heights along it mix across the sections; the planes
// of the sections still stand apart as the operator took them.
struct TakenSections {
    std::vector<int> ofNumber; // each touch's section, by its number (1..n)
    std::vector<double> at;    // where each section's plane meets the axis
};

// Sections whose planes stand apart by less than this many times the
// touches' RMS off their planes are not told apart by them.
constexpr double kPlanesApart = 5;

// How well touches grouped as `ofNumber` lie on planes across the axis of
// s: their mean squared deviation from their groups' planes per degree of
// freedom; infinite where a plane stands off square by more than
// kSectionTilt, where no group has more touches than its plane needs, or
// where two groups' planes do not stand apart. `at` receives where each
// group's plane (a group of two: its mean height) meets the axis.
double OnSectionPlanes(const Points& P, const AxisShape& s, const std::vector<int>& ofNumber,
                       int groups, size_t fewestTouches, std::vector<double>& at) {
    const size_t n = P.p.size();
    std::vector<int> group(n);
    for (size_t i = 0; i < n; ++i)
        group[i] = ofNumber[static_cast<size_t>(P.number[i])];
    at.assign(static_cast<size_t>(groups), 0);
    double squares = 0;
    int dof = 0;
    for (int g = 0; g < groups; ++g) {
        const GroupPlane plane = PlaneOfGroup(P, group, g);
        if (plane.count < std::max<size_t>(fewestTouches, 2))
            return std::numeric_limits<double>::infinity();
        Vec3D across = s.d;
        if (plane.count >= 3) {
            across = plane.normal;
            if (!(LineAngle(across, s.d) <= kSectionTilt))
                return std::numeric_limits<double>::infinity();
            squares += plane.squares;
            dof += static_cast<int>(plane.count) - 3;
        }
        at[static_cast<size_t>(g)] = Dot(plane.m - s.c, across) / Dot(s.d, across);
    }
    if (dof < 1) return std::numeric_limits<double>::infinity();
    const double meanSquare = squares / dof;
    for (size_t a = 0; a < at.size(); ++a)
        for (size_t b = a + 1; b < at.size(); ++b) {
            const double apart = std::fabs(at[a] - at[b]);
            if (!(apart > kSectionsApart && apart > kPlanesApart * std::sqrt(meanSquare)))
                return std::numeric_limits<double>::infinity();
        }
    return meanSquare;
}

// The groupings of touches 1..n an operator takes sections in: one touch of
// each of two to `most` sections after another, in turn; or two to `most`
// runs, the first of three touches or more, the others of two or more (and
// each of fewestTouches or more).
template <class Visit>
void ForEachTakenGrouping(size_t n, int most, size_t fewestTouches, Visit visit) {
    std::vector<int> of(n + 1, 0);
    for (size_t m = 2; m <= static_cast<size_t>(most) && 2 * m <= n; ++m) {
        for (size_t k = 1; k <= n; ++k)
            of[k] = static_cast<int>((k - 1) % m);
        visit(of, static_cast<int>(m));
    }
    // Runs: the block starting at touch `from` of `blocks` before it.
    auto runs = [&](auto&& self, size_t from, int blocks) -> void {
        for (size_t size = std::max<size_t>(blocks ? 2 : 3, fewestTouches); from + size - 1 <= n;
             ++size) {
            for (size_t k = from; k < from + size; ++k)
                of[k] = blocks;
            const size_t left = n - (from + size - 1);
            if (left == 0 && blocks >= 1) visit(of, blocks + 1);
            if (left >= std::max<size_t>(2, fewestTouches) && blocks + 1 < most)
                self(self, from + size, blocks + 1);
        }
    };
    runs(runs, 1, 0);
}

// Sections of at least this many touches show their planes where the
// touches' heights fall into no sections.
constexpr size_t kTouchesOnPlane = 5;

// Touches at most this many are searched for the sections they were taken
// in (up to four sections; more than kFourSearched, up to three); more are
// sections by their heights alone.
constexpr size_t kTakenSearched = 20;
constexpr size_t kFourSearched = 12;

// The grouping of the fewest sections whose touches lie on planes across
// s standing clearly apart (of those, the one they lie on most closely), or
// none (ofNumber empty). A hand's touches stand a few tenths of a
// millimetre off their section's plane, so how closely they lie on it
// tells little; a grouping that mixes sections lies on planes that do not
// stand apart by far more than its touches' distance from them, and a
// section split in two lies on planes that do not stand apart at all.
TakenSections SectionsAsTaken(const Points& P, const AxisShape& s, size_t fewestTouches) {
    const size_t n = P.p.size();
    if (n < 7 || n > kTakenSearched) return {};
    TakenSections best;
    int fewest = std::numeric_limits<int>::max();
    double least = std::numeric_limits<double>::infinity();
    std::vector<double> at;
    // Sections of fewestTouches or more: no more of them than the touches fill.
    const int most = std::min(n <= kFourSearched ? 4 : 3, static_cast<int>(n / fewestTouches));
    ForEachTakenGrouping(n, most, fewestTouches, [&](const std::vector<int>& of, int groups) {
        const double fit = OnSectionPlanes(P, s, of, groups, fewestTouches, at);
        if (!std::isfinite(fit) || groups > fewest || (groups == fewest && !(fit < least))) return;
        fewest = groups, least = fit, best.ofNumber = of, best.at = at;
    });
    return best;
}

// ---- The sections as probed ----------------------------------------------

// A grouping of the touches into sections as a hand may have taken them:
// each touch's section by its number as taken (1..n).
struct Grouping {
    std::vector<int> ofNumber;
    int groups = 0;
};

// Each point's section, in the order of P, of grouping g.
std::vector<int> GroupsInP(const Points& P, const Grouping& g) {
    std::vector<int> group(P.p.size());
    for (size_t i = 0; i < P.p.size(); ++i)
        group[i] = g.ofNumber[static_cast<size_t>(P.number[i])];
    return group;
}

// The sections a hand's touches stand for: the groupings of the order they
// were taken in (runs of touches, or one touch of each section after
// another, in turn) with two sections of three touches or more. More
// touches than kTakenSearched: the sections their heights show along each
// of the shapes.
std::vector<Grouping> HandGroupings(const Points& P, const std::vector<const AxisShape*>& shapes) {
    const size_t n = P.p.size();
    std::vector<Grouping> out;
    auto add = [&](const std::vector<int>& of, int groups) {
        std::vector<int> count(static_cast<size_t>(groups), 0);
        for (size_t k = 1; k <= n; ++k)
            ++count[static_cast<size_t>(of[k])];
        if (std::count_if(count.begin(), count.end(), [](int c) { return c >= 3; }) < 2) return;
        if (std::none_of(out.begin(), out.end(),
                         [&](const Grouping& g) { return g.ofNumber == of; }))
            out.push_back({of, groups});
    };
    if (n <= kTakenSearched) {
        const int most = std::min(n <= kFourSearched ? 4 : 3, static_cast<int>(n / 2));
        ForEachTakenGrouping(n, most, 2, add);
        return out;
    }
    for (const AxisShape* s : shapes) {
        std::vector<int> group;
        if (!std::isfinite(SectionsAcross(P, *s, group))) continue;
        std::vector<int> of(n + 1, 0);
        int groups = 0;
        for (size_t i = 0; i < n; ++i) {
            of[static_cast<size_t>(P.number[i])] = group[i];
            groups = std::max(groups, group[i] + 1);
        }
        add(of, groups);
    }
    return out;
}

// A hand's section stands within this of square to the axis, radians:
// touches 1.5 mm off their level round a bore of 10 mm tilt the plane of
// three by some 25 degrees.
constexpr double kHandTilt = DegToRad(40);

// A hand's section stands round the axis: no two of its touches next to
// each other more than this apart, radians (three touches 120 deg apart,
// each 25 deg off, leave 170 deg at most).
constexpr double kAroundGap = DegToRad(200);

// The touches grouped as g lie as sections across s: each section of three
// touches or more on a plane within kHandTilt of square, and the heights of
// each section along the axis clear of every other's.
bool LieAcross(const Points& P, const Grouping& g, const AxisShape& s) {
    const std::vector<int> group = GroupsInP(P, g);
    std::vector<std::pair<double, double>> range(
        static_cast<size_t>(g.groups),
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    for (size_t i = 0; i < P.p.size(); ++i) {
        const double t = Dot(P.p[i] - s.c, s.d);
        auto& r = range[static_cast<size_t>(group[i])];
        r.first = std::fmin(r.first, t), r.second = std::fmax(r.second, t);
    }
    std::sort(range.begin(), range.end());
    for (size_t j = 1; j < range.size(); ++j)
        if (!(range[j].first - range[j - 1].second > kSectionsApart)) return false;
    if (!(GroupTilt(P, group, g.groups, s.d) <= kHandTilt)) return false;
    // Each section of three touches or more stands round the axis.
    Vec3D e1, e2;
    Basis(s.d, e1, e2);
    for (int k = 0; k < g.groups; ++k) {
        std::vector<double> around;
        for (size_t i = 0; i < P.p.size(); ++i)
            if (group[i] == k) {
                const Vec3D w = P.p[i] - s.c;
                around.push_back(std::atan2(Dot(w, e2), Dot(w, e1)));
            }
        if (around.size() < 3) continue;
        std::sort(around.begin(), around.end());
        double widest = around.front() + 2 * std::numbers::pi - around.back();
        for (size_t j = 1; j < around.size(); ++j)
            widest = std::fmax(widest, around[j] - around[j - 1]);
        if (!(widest <= kAroundGap)) return false;
    }
    return true;
}

// The circle of each section of three touches or more, as the touches give
// it: in the section's own plane, through its touches (least squares for
// more than three). Its centre about the centroid of P and its radius.
struct SectionCircle {
    Vec3D centre;
    double radius = 0;
};

std::vector<SectionCircle> SectionCircles(const Points& P, const Grouping& g) {
    const std::vector<int> group = GroupsInP(P, g);
    std::vector<SectionCircle> out;
    for (int k = 0; k < g.groups; ++k) {
        const GroupPlane plane = PlaneOfGroup(P, group, k);
        if (plane.count < 3) continue;
        Vec3D e1, e2;
        Basis(plane.normal, e1, e2);
        std::array<std::array<double, 3>, 3> a{};
        std::array<double, 3> b{};
        for (size_t i = 0; i < P.p.size(); ++i) {
            if (group[i] != k) continue;
            const Vec3D w = P.p[i] - plane.m;
            const double u = Dot(w, e1), v = Dot(w, e2);
            const double row[3] = {u, v, 1};
            for (size_t r = 0; r < 3; ++r) {
                for (size_t c = 0; c < 3; ++c)
                    a[r][c] += row[r] * row[c];
                b[r] += row[r] * (u * u + v * v);
            }
        }
        if (!fitmath::SolveDense(a, b, 3)) return {};
        const double u0 = b[0] / 2, v0 = b[1] / 2, r2 = b[2] + u0 * u0 + v0 * v0;
        if (!(r2 > 0)) return {};
        out.push_back({plane.m + (u0 * e1 + v0 * e2), std::sqrt(r2)});
    }
    return out;
}

// How far the shape the section circles make stands from s: the largest
// distance of a circle's centre from the axis of s and of its radius from
// the radius of s at the centre's height, mm.
double CirclesFrom(const std::vector<SectionCircle>& circles, const AxisShape& s) {
    double worst = 0;
    for (const SectionCircle& c : circles) {
        const Vec3D w = c.centre - s.c;
        const double t = Dot(w, s.d);
        worst =
            std::fmax(worst, std::fmax(Norm(w - t * s.d), std::fabs(c.radius - (s.r0 + s.k * t))));
    }
    return worst;
}

// The section circles stand near a shape within this share of its radius
// (a hand's touches 1.5 mm off their level leave a circle some tenths of a
// millimetre off the part's axis and radius)...
constexpr double kCirclesNear = 0.08;
// ... and name it where every other shape stands more than this many
// times as far from them, and the bound that tells shapes apart besides.
constexpr double kCirclesClearly = 3;

// What the circles of the sections of a grouping say of the shapes: they
// stand near none, name one, or stand near one without naming it (open).
struct Naming {
    enum Kind { NearNone, Names, Open } kind = NearNone;
    const AxisShape* shape = nullptr;
};

Naming NamedBy(const Points& P, const Grouping& g, const std::vector<const AxisShape*>& shapes,
               double bound) {
    const std::vector<SectionCircle> circles = SectionCircles(P, g);
    if (circles.size() < 2) return {};
    std::vector<double> from;
    for (const AxisShape* s : shapes)
        from.push_back(CirclesFrom(circles, *s));
    const auto nearest =
        static_cast<size_t>(std::min_element(from.begin(), from.end()) - from.begin());
    const AxisShape& s = *shapes[nearest];
    double radius = 0;
    for (const SectionCircle& c : circles)
        radius = std::fmax(radius, s.r0 + s.k * Dot(c.centre - s.c, s.d));
    if (!(from[nearest] <= kCirclesNear * radius)) return {};
    for (size_t k = 0; k < from.size(); ++k)
        if (k != nearest && !(from[k] > kCirclesClearly * from[nearest] + bound))
            return {Naming::Open, &s};
    return {Naming::Names, &s};
}

// Of shapes that meet the points about as closely (each distinct from the
// others), the one the sections as probed name beyond doubt: in each way a
// hand may have taken the touches (runs, or in turn) whose sections lie
// across one of the shapes, their circles stand near that one shape and
// clearly apart from every other. None where the circles of such sections
// stand near none or near two, or name another in another way, or where no
// sections lie across any.
const AxisShape* NamedBeyondDoubt(const Points& P, const std::vector<const AxisShape*>& shapes,
                                  double bound) {
    const AxisShape* named = nullptr;
    for (const Grouping& g : HandGroupings(P, shapes)) {
        if (std::none_of(shapes.begin(), shapes.end(),
                         [&](const AxisShape* s) { return LieAcross(P, g, *s); }))
            continue;
        const Naming say = NamedBy(P, g, shapes, bound);
        if (say.kind != Naming::Names || (named && say.shape != named)) return nullptr;
        named = say.shape;
    }
    return named;
}

// The shape the circles of the sections of g make: its axis through the
// centres of the two circles farthest apart, its radius (cone: and its
// growth) theirs. None where fewer than two circles.
std::optional<AxisShape> CirclesShape(const Points& P, const Grouping& g, bool cone) {
    const std::vector<SectionCircle> circles = SectionCircles(P, g);
    if (circles.size() < 2) return {};
    size_t a = 0, b = 1;
    for (size_t i = 0; i < circles.size(); ++i)
        for (size_t j = i + 1; j < circles.size(); ++j)
            if (Dist(circles[i].centre, circles[j].centre) >
                Dist(circles[a].centre, circles[b].centre))
                a = i, b = j;
    const double length = Dist(circles[a].centre, circles[b].centre);
    if (!(length > 0)) return {};
    AxisShape s;
    s.c = circles[a].centre;
    s.d = (1 / length) * (circles[b].centre - circles[a].centre);
    double mean = 0;
    for (const SectionCircle& c : circles)
        mean += c.radius / static_cast<double>(circles.size());
    s.r0 = cone ? circles[a].radius : mean;
    s.k = cone ? (circles[b].radius - circles[a].radius) / length : 0;
    return s;
}

// Shapes about as close as the best (`close`) that the search missed and
// the circles of the sections of a hand's grouping lead to, refined: added
// to `within` (kept in `store`) where distinct from every shape there.
// Points no more than the shape has parameters: only a shape a refinement
// comes to rest at.
void AddShapesOfCircles(const Points& P, bool cone, double close, double bound,
                        std::vector<const AxisShape*>& within, std::deque<AxisShape>& store) {
    const int n = static_cast<int>(P.p.size()), np = cone ? 6 : 5;
    for (const Grouping& g : HandGroupings(P, within)) {
        std::optional<AxisShape> s = CirclesShape(P, g, cone);
        if (!s || !Refine(P, cone, *s) || !(s->rms <= close) || (n <= np && !s->converged))
            continue;
        if (std::any_of(within.begin(), within.end(),
                        [&](const AxisShape* w) { return Apart(P, *w, *s) <= bound; }))
            continue;
        store.push_back(*s);
        within.push_back(&store.back());
    }
}

// Touches at most this many are searched for the shapes their sections'
// circles lead to even where the search found one shape alone.
constexpr int kCirclesSearched = 7;

// In one of the ways a hand may have taken the touches whose sections lie
// across one of the shapes, their circles name another than the first.
bool SectionsNameAnother(const Points& P, const std::vector<const AxisShape*>& shapes,
                         double bound) {
    for (const Grouping& g : HandGroupings(P, shapes)) {
        if (std::none_of(shapes.begin(), shapes.end(),
                         [&](const AxisShape* s) { return LieAcross(P, g, *s); }))
            continue;
        const Naming say = NamedBy(P, g, shapes, bound);
        if (say.kind == Naming::Names && say.shape != shapes[0]) return true;
    }
    return false;
}

// The shapes about as close as the best (`close`), best first, each
// distinct one once: of shapes not distinct, the least sum of squares
// stands for them. Points no more than the shape has parameters meet their
// shapes exactly where a refinement comes to rest: one stopped on its way
// is no shape of theirs. Further off, minima that meet the points within a
// finished part's form: a few touches of a part with form may meet a
// cylinder lying across it more closely than the part itself.
struct CloseShapes {
    std::vector<const AxisShape*> within, further;
};

CloseShapes CloseTo(const Points& P, const std::vector<AxisShape>& all, int np, double close,
                    double bound) {
    const int n = static_cast<int>(P.p.size());
    CloseShapes out;
    for (const AxisShape& s : all) {
        if (n <= np && &s != &all[0] && !s.converged) continue;
        auto apart = [&](const AxisShape* w) { return Apart(P, *w, s) > bound; };
        if (!std::all_of(out.within.begin(), out.within.end(), apart) ||
            !std::all_of(out.further.begin(), out.further.end(), apart))
            continue;
        if (s.rms <= close)
            out.within.push_back(&s);
        else if (s.rms <= kFormRms)
            out.further.push_back(&s);
    }
    return out;
}

// The best alone meets the points about as closely: kept where the points
// settle it, unless the sections as probed name one of the shapes further
// off. Then the points are in doubt: that shape is never the result (it
// meets them less closely than the best by far), and the best is not the
// part's either.
std::optional<AxisShape> LoneBest(const Points& P, const CloseShapes& close, bool cone,
                                  double sigma, double bound) {
    std::vector<const AxisShape*> shapes = close.within;
    shapes.insert(shapes.end(), close.further.begin(), close.further.end());
    if (shapes.size() > 1 && SectionsNameAnother(P, shapes, bound)) return std::nullopt;
    const AxisShape& best = *close.within[0];
    if (!Settled(P, best, cone, sigma)) return std::nullopt;
    return best;
}

// Several shapes meet the points about as closely, or points no more than
// the shape has parameters meet it exactly: the one the sections name
// beyond doubt. A refinement stopped on its way down a valley ends at no
// shape; and sections a fraction of a millimetre apart settle no axis: the
// shape the sections name is judged at the largest scatter the points are
// consistent with (one degree of freedom left may show almost none).
std::optional<AxisShape> NamedAndSettled(const Points& P,
                                         const std::vector<const AxisShape*>& within, bool cone,
                                         double sigma, double bound) {
    const int n = static_cast<int>(P.p.size()), np = cone ? 6 : 5;
    const AxisShape* named = NamedBeyondDoubt(P, within, bound);
    if (!named) return std::nullopt;
    const double upper = n > np ? ScatterAllowed(sigma, n - np) : sigma;
    if (!AtMinimum(*named) || !Settled(P, *named, cone, upper)) return std::nullopt;
    return *named;
}

// The shape kept of those found (best first), judged:
// - the least-squares shape, where no other that stands apart from it
//   meets the points about as closely (AsClose) and the points settle it;
// - where others do, or where points no more than the shape has
//   parameters meet it exactly, the one the sections as probed name beyond
//   doubt (NamedBeyondDoubt), where the points settle it too. No shape
//   that meets the points less closely than AsClose is ever kept.
// None where none of these names a shape: the points do not determine it.
std::optional<AxisShape> Judge(const Points& P, const std::vector<AxisShape>& all, bool cone) {
    const int n = static_cast<int>(P.p.size()), np = cone ? 6 : 5;
    const double sigma = ScatterOf(all[0], n, np);
    const double bound = DistinctBound(sigma);
    const double close = AsClose(all[0], n, np);
    CloseShapes shapes = CloseTo(P, all, np, close, bound);
    // A few touches: the shapes their sections lead to join the search's
    // (a shape the search missed is never left to another's sections).
    std::deque<AxisShape> store;
    if (n <= kCirclesSearched || shapes.within.size() > 1)
        AddShapesOfCircles(P, cone, close, bound, shapes.within, store);
    if (shapes.within.size() == 1 && n > np) return LoneBest(P, shapes, cone, sigma, bound);
    return NamedAndSettled(P, shapes.within, cone, sigma, bound);
}

// s turned to run the other way, its growth with it.
void TurnRound(AxisShape& s) {
    s.d = -s.d, s.k = -s.k;
}

// The first touch, in the order taken, of another section than touch 1's
// (ofNumber: each touch's section by its number, 1..n); 4 when none.
int FirstOfAnotherSection(const std::vector<int>& ofNumber) {
    for (size_t k = 2; k < ofNumber.size(); ++k)
        if (ofNumber[k] != ofNumber[1]) return static_cast<int>(k);
    return 4;
}

// Touches 1..3 and 4..6 lie as two sections.
bool TriplesApart(const std::vector<int>& of) {
    return of.size() > 6 && of[2] == of[1] && of[3] == of[1] && of[5] == of[4] && of[6] == of[4] &&
           of[4] != of[1];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double t : v)
        sum += t;
    return sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Each touch's height along s by its number as taken (1..n; 0 unused).
std::vector<double> HeightsByNumber(const Points& P, const AxisShape& s) {
    std::vector<double> height(P.p.size() + 1, 0);
    for (size_t i = 0; i < P.p.size(); ++i)
        height[static_cast<size_t>(P.number[i])] = Dot(P.p[i] - s.c, s.d);
    return height;
}

// The sections as taken that tell the way: where the heights along s fall
// into sections no hand takes (neither runs nor in turn), or into none,
// and the planes of the sections as taken stand apart. Where the heights
// fall into no sections, only sections of kTouchesOnPlane touches or more:
// a plane through three or four touches mixed from several sections can
// stand across the axis apart from the others as well as a section's.
TakenSections SectionsToOrientBy(const Points& P, const AxisShape& s, bool sections,
                                 const std::vector<int>& group) {
    const TakenOrder order = sections ? OrderOf(P, group) : TakenOrder{};
    if (order.runs || order.turns) return {};
    return SectionsAsTaken(P, s, sections ? 2 : kTouchesOnPlane);
}

// Turns s by the sections as taken: from touch 1's plane towards the mean
// of the others'.
void OrientByTaken(const TakenSections& taken, AxisShape& s, AxisFitChoice& choice) {
    const std::vector<int>& of = taken.ofNumber;
    double others = 0;
    for (size_t g = 0; g < taken.at.size(); ++g)
        if (static_cast<int>(g) != of[1]) others += taken.at[g];
    others /= static_cast<double>(taken.at.size() - 1);
    if (taken.at[static_cast<size_t>(of[1])] > others) TurnRound(s);
    choice.secondSection = FirstOfAnotherSection(of);
    choice.triplesAsSections = TriplesApart(of);
}

// Touch 1's section as the heights guess it (0; the others 1): touch 1,
// with touches 2 and 3 where they lie nearer its height than the median
// height of touches 4..n (probed with it, not in turn with other sections).
std::vector<int> FirstSectionGuess(const std::vector<double>& height) {
    const size_t n = height.size() - 1;
    const double laterMiddle = Median(std::vector<double>(
        height.begin() + std::min<long>(4, static_cast<long>(n) + 1), height.end()));
    std::vector<int> ofNumber(n + 1, 1);
    ofNumber[1] = 0;
    for (size_t k = 2; k <= 3 && n >= 6; ++k)
        if (std::fabs(height[k] - height[1]) < std::fabs(height[k] - laterMiddle)) ofNumber[k] = 0;
    return ofNumber;
}

// The heights of the touches of touch 1's section and of the rest's.
struct HeightsSplit {
    std::vector<double> first, rest;
};

HeightsSplit SplitAtFirst(const std::vector<double>& height, const std::vector<int>& ofNumber) {
    HeightsSplit out;
    for (size_t k = 1; k < height.size(); ++k)
        (ofNumber[k] == ofNumber[1] ? out.first : out.rest).push_back(height[k]);
    return out;
}

// Touch 1's section is the lowest or the highest of them.
bool FirstAtAnEnd(const std::vector<int>& ofNumber) {
    const int last = *std::max_element(ofNumber.begin() + 1, ofNumber.end());
    return ofNumber[1] == 0 || ofNumber[1] == last;
}

// Turns s by the heights: touch 1's section's mean height against the
// median of the rest's (medians stand in the middle of the other sections'
// points whatever their share of each and however far one section's tilt
// reaches); where the points lie as sections across s and touch 1's is the
// section at one end, its mean height against the rest's.
void OrientByHeights(const Points& P, bool sections, const std::vector<int>& group, AxisShape& s,
                     AxisFitChoice& choice) {
    const std::vector<double> height = HeightsByNumber(P, s);
    std::vector<int> ofNumber = FirstSectionGuess(height);
    HeightsSplit split = SplitAtFirst(height, ofNumber);
    double own = Mean(split.first), others = Median(split.rest);
    if (sections) {
        ofNumber = ByNumber(P, group);
        if (FirstAtAnEnd(ofNumber)) {
            split = SplitAtFirst(height, ofNumber);
            own = Mean(split.first), others = Mean(split.rest);
        }
    }
    if (!split.rest.empty() && own > others) TurnRound(s);
    choice.secondSection = sections ? FirstOfAnotherSection(ofNumber) : 4;
    choice.triplesAsSections = sections ? TriplesApart(ofNumber) : P.p.size() == 6;
}

// Turns s to run from the first section (the points taken with point 1)
// towards the others; the point that stands for the second section, and
// whether points 1..3 and 4..6 stand for two sections. The sections as
// taken tell the way where their planes stand apart and the heights along
// s do not show the sections as a hand takes them (SectionsToOrientBy);
// else the heights along s do (OrientByHeights): section planes tilted on a
// wide part reach into each other's heights, or the heights are parted in
// a way no section at an end holds point 1.
void Orient(const Points& P, AxisShape& s, AxisFitChoice& choice) {
    std::vector<int> group;
    const bool sections = std::isfinite(SectionsAcross(P, s, group));
    const TakenSections taken = SectionsToOrientBy(P, s, sections, group);
    if (!taken.ofNumber.empty())
        OrientByTaken(taken, s, choice);
    else
        OrientByHeights(P, sections, group, s, choice);
}

// The shape kept, or why there is none.
struct Verdict {
    AxisRefusal refusal = AxisRefusal::None;
    AxisShape shape;
};

// A cone's half angle stands out of its standard error at the points'
// scatter.
bool AngleTold(const Points& P, const AxisShape& s) {
    const int n = static_cast<int>(P.p.size());
    const double e = AngleError(P, s, ScatterOf(s, n, 6));
    return e >= 0 && std::fabs(std::atan(s.k)) > kConditionSigmas * e;
}

// The shape kept of those the search found, judged (see ChooseAxisFit).
Verdict Kept(const Points& P, const std::vector<AxisShape>& all, bool cone) {
    // No start led to any shape: the points leave it open.
    if (all.empty()) return {AxisRefusal::Undetermined, {}};
    // Points the best shape does not follow were not all taken on one
    // surface: no shape of them is one.
    if (!Follows(P, all[0])) return {AxisRefusal::NotFollowed, {}};
    const std::optional<AxisShape> kept = Judge(P, all, cone);
    if (!kept) return {AxisRefusal::Undetermined, {}};
    if (!Follows(P, *kept)) return {AxisRefusal::NotFollowed, {}};
    if (cone && !AngleTold(P, *kept)) return {AxisRefusal::NoConeAngle, {}};
    return {AxisRefusal::None, *kept};
}

// Points are refused only after the wide search too: their shape may lie
// in a valley the quick one did not enter. What it is for is a lower
// minimum: when it finds one, its shapes join the quick one's in `all` (it
// may miss one of those: its lattice starts are others) and all are judged
// again; else the refusal stands (the judgement's open choices are the
// quick search's). Points no more than the shape has parameters meet
// several shapes exactly: their sections alone decide, and no minimum is
// lower.
Verdict WidenedVerdict(const Points& P, bool cone, std::vector<AxisShape>& all,
                       const Verdict& refused) {
    if (static_cast<int>(P.p.size()) <= (cone ? 6 : 5)) return refused;
    const std::vector<AxisShape> wide = Search(P, cone, kWide);
    if (wide.empty() ||
        (!all.empty() && (!(wide[0].rms < all[0].rms) || SameShape(P, all[0], wide[0]))))
        return refused;
    for (const AxisShape& s : wide)
        if (!Known(P, all, s)) all.push_back(s);
    SortShapes(all);
    return Kept(P, all, cone);
}

// Points no more than the shape has parameters meet it exactly where a
// refinement comes to rest; where the best the quick search found is one
// stopped on its way, it is followed on to its end (where it joins a shape
// found already, that one stands for it).
void FollowBestOn(const Points& P, bool cone, std::vector<AxisShape>& all) {
    if (all.empty() || all[0].converged || static_cast<int>(P.p.size()) > (cone ? 6 : 5)) return;
    AxisShape s = all[0];
    if (!Refine(P, cone, s, kLongRefinement) || !s.converged) return;
    all.erase(all.begin());
    if (!Known(P, all, s)) all.push_back(s);
    SortShapes(all);
}

} // namespace

AxisFitChoice ChooseAxisFit(std::span<const double> x, std::span<const double> y,
                            std::span<const double> z, int n, bool cone) {
    const Points P = Load(x, y, z, n);
    AxisFitChoice choice;
    // Points on one plane lie on a whole family of cylinders and cones.
    if (OnOnePlane(P)) {
        choice.refusal = AxisRefusal::Undetermined;
        return choice;
    }
    // The quick search's shapes, judged about the points' centroid.
    std::vector<AxisShape> all = SearchAxisShapes(x, y, z, n, cone);
    for (AxisShape& s : all)
        s.c = s.c - P.m;
    FollowBestOn(P, cone, all);
    Verdict v = Kept(P, all, cone);
    if (v.refusal != AxisRefusal::None) v = WidenedVerdict(P, cone, all, v);
    choice.refusal = v.refusal;
    if (v.refusal != AxisRefusal::None) return choice;
    Orient(P, v.shape, choice);
    choice.atMinimum = AtMinimum(v.shape);
    v.shape.c = v.shape.c + P.m;
    choice.shape = v.shape;
    return choice;
}

void RaiseRefusal(AxisRefusal refusal, bool cone) {
    switch (refusal) {
    case AxisRefusal::None:
        return;
    case AxisRefusal::Undetermined:
        throw IllConditionedFit();
    case AxisRefusal::NotFollowed:
        throw FloatError(cone ? "the cone does not follow its points"
                              : "the cylinder does not follow its points");
    case AxisRefusal::NoConeAngle:
        throw FloatError("division by zero: equal radial distances");
    }
}

std::vector<AxisShape> SearchAxisShapes(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z, int n, bool cone) {
    const Points P = Load(x, y, z, n);
    auto found = Search(P, cone);
    for (AxisShape& s : found)
        s.c = s.c + P.m;
    return found;
}

void AxisEnds(std::span<const double> x, std::span<const double> y, std::span<const double> z,
              int n, const AxisShape& s, Vec3D& P1, Vec3D& P2) {
    double lo = 0, hi = 0;
    for (int i = 1; i <= n; ++i) {
        const double t = Dot(Vec3D{x[i], y[i], z[i]} - s.c, s.d);
        lo = i == 1 ? t : std::fmin(lo, t);
        hi = i == 1 ? t : std::fmax(hi, t);
    }
    P1 = s.c + lo * s.d;
    P2 = s.c + hi * s.d;
}

bool PlaceOnTriplePlanes(std::span<const double> x, std::span<const double> y,
                         std::span<const double> z, AxisShape& s, Vec3D& P1, Vec3D& P2) {
    // Where the axis meets the plane of points i, i + 1, i + 2: the axis
    // parameter t from s.c.
    auto meet = [&](int i, double& t) {
        const Vec3D a{x[i], y[i], z[i]};
        const Vec3D nrm =
            Cross(Vec3D{x[i + 1], y[i + 1], z[i + 1]} - a, Vec3D{x[i + 2], y[i + 2], z[i + 2]} - a);
        const double len = Norm(nrm);
        if (!(len > 0)) return false;
        const double c = Dot(s.d, nrm) / len;
        // Within about six degrees of the axis the plane meets it far off.
        if (!(std::fabs(c) >= 0.1)) return false;
        t = Dot(a - s.c, nrm) / len / c;
        return std::isfinite(t);
    };
    double t1 = 0, t2 = 0;
    if (!meet(1, t1) || !meet(4, t2)) return false;
    P1 = s.c + t1 * s.d;
    P2 = s.c + t2 * s.d;
    // The direction runs from P1 towards P2.
    if (t2 < t1) s.d = -s.d, s.k = -s.k;
    return true;
}

} // namespace kernel
