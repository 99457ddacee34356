#include "commands/EllipseForm.h"

#include "kernel/fits/FitMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace commands {
namespace {

// Distance from (x, y), x, y >= 0, to the ellipse with semi-axes p >= q > 0
// along x and y. The nearest point (p^2 x / (t + p^2), q^2 y / (t + q^2))
// solves (p x / (t + p^2))^2 + (q y / (t + q^2))^2 = 1 for one t > -q^2,
// found by halving its bracket; on the x axis inside the ellipse the nearest
// point may lie off the axis.
double QuarterDistance(double p, double q, double x, double y) {
    const double p2 = p * p, q2 = q * q;
    if (y > 0) {
        if (x == 0) return std::fabs(y - q);
        auto excess = [&](double t) {
            const double fx = p * x / (t + p2), fy = q * y / (t + q2);
            return fx * fx + fy * fy - 1;
        };
        // The left side falls from above 1 at t = -q^2 + q y (its y term
        // alone is 1 there) to below 1 at t = p |(x, y)|.
        const double t =
            kernel::fitmath::HalveBracket(excess, -q2 + q * y, p * std::hypot(x, y), 200);
        return std::hypot(x * p2 / (t + p2) - x, y * q2 / (t + q2) - y);
    }
    // On the long axis: inside and near the centre the nearest point leaves
    // the axis.
    if (p * x < p2 - q2) {
        const double cx = p * x / (p2 - q2);
        return std::hypot(p * cx - x, q * std::sqrt(std::max(0.0, 1 - cx * cx)));
    }
    return std::fabs(x - p);
}

struct Shape {
    std::array<double, 5> q{}; // centre u, v; semi-axes a, b; turn of the first axis
    PlaneEllipse Ellipse() const {
        return {q[0], q[1], q[2], q[3], std::cos(q[4]), std::sin(q[4])};
    }
};

// Deviations of the tip centres from `s` less the tip radius on their side.
bool Deviations(const Shape& s, const std::vector<std::pair<double, double>>& tips, double offset,
                std::vector<double>& dev) {
    if (!(s.q[2] > 0 && s.q[3] > 0)) return false;
    const PlaneEllipse e = s.Ellipse();
    dev.resize(tips.size());
    for (size_t i = 0; i < tips.size(); ++i) {
        dev[i] = EllipseNormalDistance(e, tips[i].first, tips[i].second) - offset;
        if (!std::isfinite(dev[i])) return false;
    }
    return true;
}

// Gauss-Newton steps on the five shape parameters from `s` (fitmath's, a
// step that does not lower the sum of squares halved). False when the steps
// do not settle.
bool Settle(Shape& s, const std::vector<std::pair<double, double>>& tips, double offset) {
    if (tips.size() < 5) return false;
    const double size = std::max(s.q[2], s.q[3]);
    const std::array<double, 6> h = {1e-6 * size, 1e-6 * size, 1e-6 * size, 1e-6 * size, 1e-6, 0};
    const kernel::fitmath::ResidualFn deviations = [&](const std::array<double, 6>& q,
                                                       std::vector<double>& r) {
        Shape t;
        std::copy_n(q.begin(), t.q.size(), t.q.begin());
        if (!Deviations(t, tips, offset, r))
            r.assign(tips.size(), std::numeric_limits<double>::quiet_NaN());
    };
    // A step below a billionth of the size moves the shape no more.
    const auto small = [size](const std::array<double, 6>& step) {
        double move = 0;
        for (int k = 0; k < 4; ++k)
            move = std::max(move, std::fabs(step[k]));
        move = std::max(move, std::fabs(step[4]) * size);
        return move < 1e-9 * size;
    };
    std::array<double, 6> q{};
    std::copy(s.q.begin(), s.q.end(), q.begin());
    const bool settled =
        kernel::fitmath::SettleLeastSquares(deviations, q, 5, h, tips.size(), 50, small);
    std::copy_n(q.begin(), s.q.size(), s.q.begin());
    return settled;
}

} // namespace

double EllipseNormalDistance(const PlaneEllipse& e, double u, double v) {
    const double du = u - e.uc, dv = v - e.vc;
    double x = std::fabs(du * e.su + dv * e.sv), y = std::fabs(-du * e.sv + dv * e.su);
    double p = e.a, q = e.b;
    if (p < q) std::swap(p, q), std::swap(x, y);
    const bool inside = (x / p) * (x / p) + (y / q) * (y / q) < 1;
    const double d = QuarterDistance(p, q, x, y);
    return inside ? -d : d;
}

double ProbedEllipseForm(const PlaneEllipse& compensated,
                         const std::vector<std::pair<double, double>>& tips, double tipRadius,
                         bool tipsOutside) {
    const double offset = tipsOutside ? tipRadius : -tipRadius;
    Shape start;
    start.q = {compensated.uc, compensated.vc, compensated.a, compensated.b,
               std::atan2(compensated.sv, compensated.su)};
    Shape settled = start;
    std::vector<double> dev;
    if (!Settle(settled, tips, offset) || !Deviations(settled, tips, offset, dev))
        Deviations(start, tips, offset, dev);
    if (dev.empty()) return std::numeric_limits<double>::quiet_NaN();
    const auto [lo, hi] = std::minmax_element(dev.begin(), dev.end());
    return *hi - *lo;
}

} // namespace commands
