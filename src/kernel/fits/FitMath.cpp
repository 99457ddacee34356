#include "kernel/fits/FitMath.h"

namespace kernel::fitmath {

bool GaussNewtonStep(const ResidualFn& f, const std::array<double, 6>& q, int np,
                     const std::array<double, 6>& h, size_t m, GaussNewton& out) {
    std::vector<double> r(m), rp(m), rm(m);
    f(q, r);
    std::vector<std::array<double, 6>> J(m);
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
            out.step[a] -= J[i][a] * r[i];
            for (int b = 0; b < np; ++b)
                out.A[a][b] += J[i][a] * J[i][b];
        }
    }
    return std::isfinite(out.ss) && SolveDense(out.A, out.step, np);
}

bool IsSettled(const ResidualFn& f, const std::array<double, 6>& q, int np, int nq,
               const std::array<double, 6>& h, const std::array<double, 6>& floor, size_t m) {
    GaussNewton gn;
    if (!GaussNewtonStep(f, q, np, h, m, gn)) return false;
    const double s2 = gn.ss / static_cast<double>(m > static_cast<size_t>(np) ? m - np : 1);
    for (int k = 0; k < nq; ++k) {
        std::array<double, 6> e{};
        e[k] = 1;
        if (!SolveDense(gn.A, e, np)) return false;
        const double sigma = std::sqrt(std::fmax(0.0, e[k] * s2));
        if (!(std::fabs(gn.step[k]) <= std::fmax(0.1 * sigma, floor[k]))) return false;
    }
    return true;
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
        if (!lowered || small(gn.step)) return true;
    }
    return false;
}

} // namespace kernel::fitmath
