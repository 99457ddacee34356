/*
 * Solves small least-squares problems by repeated linear steps. One half minimises a residual
 * function of up to six parameters, building each step from numeric derivatives and accepting it
 * when the sum of squares does not grow. The other half forms 2 x 2 systems for a circle's centre,
 * with its radius held or following the points, and solves them.
 */
#include "kernel/fits/FitMath.h"

namespace kernel::fitmath {

bool GaussNewtonStep(const ResidualFn& f, const std::array<double, 6>& q, int np,
                     const std::array<double, 6>& h, size_t m, GaussNewton& out) {
    std::vector<double> r(m), rp(m), rm(m);
    f(q, r);
    std::vector<std::array<double, 6>> J(m);
    // Central differences: f runs twice per parameter, so h[k] must not be zero for k below np.
    for (int k = 0; k < np; ++k) {
        auto qp = q, qm = q;
        qp[k] += h[k];
        qm[k] -= h[k];
        f(qp, rp);
        f(qm, rm);
        for (size_t i = 0; i < m; ++i)
            J[i][k] = (rp[i] - rm[i]) / (2 * h[k]);
    }
    out = {};
    for (size_t i = 0; i < m; ++i) {
        out.ss += r[i] * r[i];
        for (int a = 0; a < np; ++a) {
            // Normal equations: A gathers J^T J and step gathers -J^T r, which SolveDense then
            // replaces by the solution.
            out.step[a] -= J[i][a] * r[i];
            for (int b = 0; b < np; ++b)
                out.A[a][b] += J[i][a] * J[i][b];
        }
    }
    return std::isfinite(out.ss) && SolveDense(out.A, out.step, np);
}

bool SettleLeastSquares(const ResidualFn& f, std::array<double, 6>& q, int np,
                        const std::array<double, 6>& h, size_t m, int steps,
                        const std::function<bool(const std::array<double, 6>& step)>& small) {
    std::vector<double> rt(m);
    for (int it = 0; it < steps; ++it) {
        GaussNewton gn;
        if (!GaussNewtonStep(f, q, np, h, m, gn)) return false;
        // A shape beside q the residuals could not be taken of.
        for (int k = 0; k < np; ++k)
            if (!std::isfinite(gn.A[k][k])) return false;
        bool lowered = false;
        // Halving from 1 gives at most ten tries, the last at 1/512, since 1/1024 is below 1e-3.
        for (double part = 1; part > 1e-3 && !lowered; part /= 2) {
            auto t = q;
            for (int k = 0; k < np; ++k)
                t[k] += part * gn.step[k];
            f(t, rt);
            double ss = 0;
            for (double d : rt)
                ss += d * d;
            // A non-finite sum is never taken.
            if (ss <= gn.ss) q = t, lowered = true;
        }
        // When no fraction helps, q stays put and counts as settled. `small` judges the full step,
        // even if a fraction was taken.
        if (!lowered || small(gn.step)) return true;
    }
    // Out of steps: q keeps the last accepted parameters.
    return false;
}

CentreSystem HeldRadiusCentreSystem(std::span<const double> x, std::span<const double> y, double a,
                                    double b, double rbar) {
    CentreSystem s;
    for (size_t i = 0; i < x.size(); ++i) {
        const double dx = x[i] - a, dy = y[i] - b;
        const double d = std::hypot(dx, dy), d3 = d * d * d;
        // A point on the centre makes d zero and the sums non-finite, which SolveCentreStep
        // reports as Singular.
        const double k = 1 - rbar / d;
        s.a11 += k + rbar * dx * dx / d3;
        s.a22 += k + rbar * dy * dy / d3;
        s.a12 += rbar * dx * dy / d3;
        s.g1 += (a - x[i]) * k;
        s.g2 += (b - y[i]) * k;
    }
    return s;
}

CentreSystem MovingRadiusCentreSystem(std::span<const double> x, std::span<const double> y,
                                      std::span<const double> dist, double a, double b, double R) {
    const double h = static_cast<double>(x.size());
    Lanes J11{}, J22{}, J12{}, g1{}, g2{}, cu{}, cv{};
    ForLanes(x.size(), [&](size_t i, size_t l) {
        const double u = x[i] - a, v = y[i] - b;
        const double inv = 1 / dist[i], q = R * inv, nu = u * inv, nv = v * inv;
        J11[l] += 1 - q + q * nu * nu;
        J22[l] += 1 - q + q * nv * nv;
        J12[l] += q * nu * nv;
        g1[l] += -u * (1 - q);
        g2[l] += -v * (1 - q);
        cu[l] += nu, cv[l] += nv;
    });
    const double Cu = Total(cu), Cv = Total(cv);
    CentreSystem s;
    // R is taken as the mean of dist, so it shifts with the centre; the Cu and Cv terms carry that
    // shift.
    s.a11 = Total(J11) - Cu * Cu / h, s.a22 = Total(J22) - Cv * Cv / h;
    s.a12 = Total(J12) - Cu * Cv / h, s.g1 = Total(g1), s.g2 = Total(g2);
    return s;
}

CentreStep SolveCentreStep(const CentreSystem& s, double& da, double& db) {
    const double det = s.a11 * s.a22 - s.a12 * s.a12;
    if (det == 0 || !std::isfinite(det)) return CentreStep::Singular;
    // Cramer's rule for A d = g: a11 = a22 = 2, a12 = 1, g = (3, 0) give det 3, da 2, db -1. As g
    // is the gradient, descent goes along -d.
    da = (s.a22 * s.g1 - s.g2 * s.a12) / det;
    db = (s.g2 * s.a11 - s.a12 * s.g1) / det;
    return std::isfinite(da) && std::isfinite(db) ? CentreStep::Taken : CentreStep::NotFinite;
}

} // namespace kernel::fitmath
