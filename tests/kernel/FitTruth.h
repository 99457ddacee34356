#pragma once
// Shapes with known truth and 64-bit reference fits for the fit truth test.
// Independent of the fits under test: the plane, circle and sphere references
// are the same least-squares models solved in double about the centroid; the
// ellipse, cylinder and cone references are geometric least squares (signed
// distances to the surface), by Levenberg-Marquardt started at the truth.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "VecMath.h"

namespace truth {

using kernel::Vec3D;
using namespace vecmath;

// Solves the n x n system a x = b in place (partial pivoting); false when
// singular.
inline bool Solve(std::vector<std::vector<double>> a, std::vector<double>& b) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (a[p][c] == 0) return false;
        std::swap(a[p], a[c]);
        std::swap(b[p], b[c]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (size_t c = n; c-- > 0;) {
        for (size_t k = c + 1; k < n; ++k)
            b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

// Least squares of the linear model rows . x = rhs.
inline bool LinearLsq(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs,
                      std::vector<double>& x) {
    const size_t m = rows[0].size();
    std::vector<std::vector<double>> a(m, std::vector<double>(m, 0));
    x.assign(m, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t r = 0; r < m; ++r) {
            x[r] += rows[i][r] * rhs[i];
            for (size_t c = 0; c < m; ++c)
                a[r][c] += rows[i][r] * rows[i][c];
        }
    return Solve(a, x);
}

using Residuals = std::function<void(const std::vector<double>&, std::vector<double>&)>;

// Levenberg-Marquardt with a central-difference Jacobian.
inline std::vector<double> Minimise(const Residuals& f, std::vector<double> p, size_t m) {
    std::vector<double> r(m), rp(m), rm(m);
    f(p, r);
    double cost = 0;
    for (double v : r)
        cost += v * v;
    double lambda = 1e-6;
    for (int it = 0; it < 200; ++it) {
        const size_t n = p.size();
        std::vector<std::vector<double>> J(m, std::vector<double>(n));
        for (size_t k = 0; k < n; ++k) {
            const double h = 1e-7 * std::max(1.0, std::fabs(p[k]));
            auto q = p;
            q[k] = p[k] + h;
            f(q, rp);
            q[k] = p[k] - h;
            f(q, rm);
            for (size_t i = 0; i < m; ++i)
                J[i][k] = (rp[i] - rm[i]) / (2 * h);
        }
        std::vector<std::vector<double>> A(n, std::vector<double>(n, 0));
        std::vector<double> g(n, 0);
        for (size_t i = 0; i < m; ++i)
            for (size_t a = 0; a < n; ++a) {
                g[a] -= J[i][a] * r[i];
                for (size_t b = 0; b < n; ++b)
                    A[a][b] += J[i][a] * J[i][b];
            }
        bool improved = false;
        for (int tries = 0; tries < 20 && !improved; ++tries) {
            auto Ad = A;
            for (size_t a = 0; a < n; ++a)
                Ad[a][a] *= 1 + lambda;
            auto step = g;
            if (!Solve(Ad, step)) {
                lambda *= 10;
                continue;
            }
            auto q = p;
            for (size_t a = 0; a < n; ++a)
                q[a] += step[a];
            f(q, rp);
            double c2 = 0;
            for (double v : rp)
                c2 += v * v;
            if (c2 <= cost) {
                double size = 0;
                for (size_t a = 0; a < n; ++a)
                    size = std::max(size, std::fabs(step[a]));
                p = q, r = rp;
                const bool done = cost - c2 <= 1e-12 * cost || size < 1e-12;
                cost = c2;
                lambda = std::max(lambda / 10, 1e-12);
                improved = true;
                if (done) return p;
            } else {
                lambda *= 10;
            }
        }
        if (!improved) break;
    }
    return p;
}

// Two unit vectors at right angles to d and to each other.
inline void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D t = std::fabs(d.x) < 0.6 ? Vec3D{1, 0, 0} : Vec3D{0, 1, 0};
    e1 = Unit(Cross(d, t));
    e2 = Cross(d, e1);
}

struct Plane {
    double L, M, N; // unit normal, N > 0
};
// z = A x + B y + C about the centroid.
inline bool PlaneRef(const std::vector<Vec3D>& p, Plane& out) {
    Vec3D c;
    for (auto& q : p)
        c = Add(c, Mul(q, 1.0 / p.size()));
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (auto& q : p) {
        rows.push_back({q.x - c.x, q.y - c.y, 1});
        rhs.push_back(q.z - c.z);
    }
    std::vector<double> x;
    if (!LinearLsq(rows, rhs, x)) return false;
    const double k = 1 / std::sqrt(x[0] * x[0] + x[1] * x[1] + 1);
    out = {-x[0] * k, -x[1] * k, k};
    return true;
}

struct Circle {
    double u, v, r;
};
// Algebraic circle u^2 + v^2 + D u + E v + F = 0 about the centroid.
inline bool CircleRef(const std::vector<std::array<double, 2>>& p, Circle& out) {
    double mu = 0, mv = 0;
    for (auto& q : p)
        mu += q[0] / p.size(), mv += q[1] / p.size();
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (auto& q : p) {
        const double u = q[0] - mu, v = q[1] - mv;
        rows.push_back({u, v, 1});
        rhs.push_back(-(u * u + v * v));
    }
    std::vector<double> x;
    if (!LinearLsq(rows, rhs, x)) return false;
    out.u = mu - x[0] / 2, out.v = mv - x[1] / 2;
    out.r = std::sqrt(x[0] * x[0] / 4 + x[1] * x[1] / 4 - x[2]);
    return true;
}

struct Sphere {
    Vec3D c;
    double r;
};
inline bool SphereRef(const std::vector<Vec3D>& p, Sphere& out) {
    Vec3D m;
    for (auto& q : p)
        m = Add(m, Mul(q, 1.0 / p.size()));
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (auto& q : p) {
        const Vec3D d = Sub(q, m);
        rows.push_back({d.x, d.y, d.z, 1});
        rhs.push_back(-Dot(d, d));
    }
    std::vector<double> x;
    if (!LinearLsq(rows, rhs, x)) return false;
    out.c = Add(m, {-x[0] / 2, -x[1] / 2, -x[2] / 2});
    out.r = std::sqrt((x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 4 - x[3]);
    return true;
}

struct Ellipse {
    double u, v, a, b, th; // centre, semi-axes, angle of the a axis
};
// Signed distance of (u, v) from the ellipse (foot point by Newton on the
// parameter angle, several starts).
inline double EllipseDist(const Ellipse& e, double u, double v) {
    const double c = std::cos(e.th), s = std::sin(e.th);
    const double x = (u - e.u) * c + (v - e.v) * s, y = -(u - e.u) * s + (v - e.v) * c;
    double best = 1e300;
    for (int k = 0; k < 2; ++k) {
        // Starts at the point's own parameter angle and a little off it; the
        // nearest foot wins.
        double t = std::atan2(e.a * y, e.b * x) + k * 0.3;
        for (int it = 0; it < 20; ++it) {
            const double ex = e.a * std::cos(t), ey = e.b * std::sin(t);
            const double dx = -e.a * std::sin(t), dy = e.b * std::cos(t);
            const double g = (ex - x) * dx + (ey - y) * dy;
            const double h = dx * dx + dy * dy + (ex - x) * -ex + (ey - y) * -ey;
            if (h == 0) break;
            const double st = g / h;
            t -= st;
            if (std::fabs(st) < 1e-14) break;
        }
        const double d = std::hypot(e.a * std::cos(t) - x, e.b * std::sin(t) - y);
        best = std::min(best, d);
    }
    const double inside = (x * x) / (e.a * e.a) + (y * y) / (e.b * e.b) < 1 ? -1 : 1;
    return inside * best;
}
inline Ellipse EllipseRef(const std::vector<std::array<double, 2>>& p, const Ellipse& start) {
    auto f = [&](const std::vector<double>& q, std::vector<double>& r) {
        const Ellipse e{q[0], q[1], q[2], q[3], q[4]};
        for (size_t i = 0; i < p.size(); ++i)
            r[i] = EllipseDist(e, p[i][0], p[i][1]);
    };
    const auto q = Minimise(f, {start.u, start.v, start.a, start.b, start.th}, p.size());
    return {q[0], q[1], q[2], q[3], q[4]};
}

// Axis as point c (on the plane through the truth's point at right angles to
// its direction) and unit direction d.
struct Axis {
    Vec3D c, d;
};
inline Axis AxisOf(const std::vector<double>& q, const Axis& at, Vec3D e1, Vec3D e2) {
    const Vec3D d = Unit(Add(at.d, Add(Mul(e1, q[2]), Mul(e2, q[3]))));
    return {Add(at.c, Add(Mul(e1, q[0]), Mul(e2, q[1]))), d};
}

struct Cylinder {
    Axis ax;
    double r;
};
inline Cylinder CylinderRef(const std::vector<Vec3D>& p, const Cylinder& start) {
    Vec3D e1, e2;
    Basis(start.ax.d, e1, e2);
    auto f = [&](const std::vector<double>& q, std::vector<double>& r) {
        const Axis a = AxisOf(q, start.ax, e1, e2);
        for (size_t i = 0; i < p.size(); ++i)
            r[i] = Norm(Cross(Sub(p[i], a.c), a.d)) - q[4];
    };
    const auto q = Minimise(f, {0, 0, 0, 0, start.r}, p.size());
    return {AxisOf(q, start.ax, e1, e2), q[4]};
}

// Cone: radius r0 at the axis point c, radius growing by k per unit along d.
struct Cone {
    Axis ax;
    double r0, k;
    double RadiusAt(double t) const { return r0 + k * t; }
};
inline Cone ConeRef(const std::vector<Vec3D>& p, const Cone& start) {
    Vec3D e1, e2;
    Basis(start.ax.d, e1, e2);
    auto f = [&](const std::vector<double>& q, std::vector<double>& r) {
        const Axis a = AxisOf(q, start.ax, e1, e2);
        const double cosA = 1 / std::sqrt(1 + q[5] * q[5]);
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec3D w = Sub(p[i], a.c);
            const double t = Dot(w, a.d);
            r[i] = (Norm(Cross(w, a.d)) - (q[4] + q[5] * t)) * cosA;
        }
    };
    const auto q = Minimise(f, {0, 0, 0, 0, start.r0, start.k}, p.size());
    return {AxisOf(q, start.ax, e1, e2), q[4], q[5]};
}

// Angle between two lines, radians (sign of the directions ignored).
inline double LineAngle(Vec3D a, Vec3D b) {
    return std::atan2(Norm(Cross(a, b)), std::fabs(Dot(a, b)));
}
// Distance of point p from the line through c along unit d.
inline double LineDist(Vec3D p, const Axis& a) {
    return Norm(Cross(Sub(p, a.c), a.d));
}

} // namespace truth
