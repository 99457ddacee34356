#include "kernel/fits/FitMath.h"

namespace kernel::fitmath {

bool IsSettled(const ResidualFn& f, const std::array<double, 6>& q, int np, int nq,
               const std::array<double, 6>& h, const std::array<double, 6>& floor, size_t m) {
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
    std::array<std::array<double, 6>, 6> A{};
    std::array<double, 6> g{};
    double ssr = 0;
    for (size_t i = 0; i < m; ++i) {
        ssr += r[i] * r[i];
        for (int a = 0; a < np; ++a) {
            g[a] -= J[i][a] * r[i];
            for (int b = 0; b < np; ++b)
                A[a][b] += J[i][a] * J[i][b];
        }
    }
    if (!std::isfinite(ssr)) return false;
    auto step = g;
    if (!SolveDense(A, step, np)) return false;
    const double s2 = ssr / static_cast<double>(m > static_cast<size_t>(np) ? m - np : 1);
    for (int k = 0; k < nq; ++k) {
        std::array<double, 6> e{};
        e[k] = 1;
        if (!SolveDense(A, e, np)) return false;
        const double sigma = std::sqrt(std::fmax(0.0, e[k] * s2));
        if (!(std::fabs(step[k]) <= std::fmax(0.1 * sigma, floor[k]))) return false;
    }
    return true;
}

} // namespace kernel::fitmath
