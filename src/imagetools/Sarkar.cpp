/*
 * Works out how strongly a gray profile bends at one sample, the value whose sign change marks an
 * edge, and drops perpendiculars onto lines. S_Sarkar asks TableFor for the kernel integrals of
 * its alpha and sigma, built from the closed-form antiderivatives through the An and Bn
 * differences, and sums them against the profile. The tables are kept per thread, so threads share
 * no state here. f_signal and the two foot functions work from their arguments alone.
 */
#include "imagetools/Sarkar.h"

#include "platform/basic/Basic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace imagetools {

namespace {
// The constant as written: s / (s^3 * 2 (3a + 5)) and s^2 / (s^3 * 2 (3a + 5)).
double K1(double a, double s) {
    return s / (s * s * s * 2 * (3 * a + 5));
}
double K2(double a, double s) {
    return s * s / (s * s * s * 2 * (3 * a + 5));
}
} // namespace

double f_signal(const ProfileSamples& p, double x, int16_t first, int16_t last) {
    // Positions outside first .. last take the end sample, so a caller may reach past the line's
    // ends. At a whole x inside, t is 0 and the result is the sample itself.
    if (x < first) return p[first];
    if (x > last) return p[last];
    const double i = platform::basic::RoundHalfEven(x);
    const double t = x - i;
    const auto k = static_cast<size_t>(i);
    const double next = k + 1 < p.size() ? p[k + 1] : 0.0;
    return (1 - t) * p[k] + t * next;
}

// Antiderivative in u = x / s of K1 (1 + a u - (a + 1) u^2 / 2) e^-u, the kernel's right half. It
// is 0 at u = 0 and fades out for large u, so this half integrates to 0.
double convoAnaly_h_Sarkar_1P(double u, double a, double s) {
    return -K1(a, s) * (a * (u + 1) + 1 - (u * u + 2 * (u + 1)) * (a + 1) / 2) * std::exp(-u);
}
double convoAnaly_h_Sarkar_1N(double u, double a, double s) {
    return K1(a, s) * (a * (1 - u) + 1 - (u * u + 2 * (1 - u)) * (a + 1) / 2) * std::exp(u);
}
// At u = 0 this and the N form both give K2 (a + 2), so the moments of the two halves cancel and a
// straight gray ramp gives next to no response.
double convoAnaly_h_Sarkar_xP(double u, double a, double s) {
    return -K2(a, s) *
           (a * (u * u + 2 * (u + 1)) + (u + 1) -
            (u * u * u + 3 * (u * u + 2 * u + 2)) * (a + 1) / 2) *
           std::exp(-u);
}
double convoAnaly_h_Sarkar_xN(double u, double a, double s) {
    return K2(a, s) *
           ((u - 1) - a * (u * u + 2 * (1 - u)) -
            (u * u * u - 3 * (u * u + 2 * (1 - u))) * (a + 1) / 2) *
           std::exp(u);
}

double AnP_Sm_h_Sarkar(int16_t n, double a, double s) {
    return convoAnaly_h_Sarkar_1P((n + 1) / s, a, s) - convoAnaly_h_Sarkar_1P(n / s, a, s);
}
double AnN_Sm_h_Sarkar(int16_t n, double a, double s) {
    return convoAnaly_h_Sarkar_1N((n + 1) / s, a, s) - convoAnaly_h_Sarkar_1N(n / s, a, s);
}
double BnP_Sm_h_Sarkar(int16_t n, double a, double s) {
    return convoAnaly_h_Sarkar_xP((n + 1) / s, a, s) - convoAnaly_h_Sarkar_xP(n / s, a, s);
}
double BnN_Sm_h_Sarkar(int16_t n, double a, double s) {
    return convoAnaly_h_Sarkar_xN((n + 1) / s, a, s) - convoAnaly_h_Sarkar_xN(n / s, a, s);
}

int SarkarWindow(double sigma) {
    return static_cast<int>(std::floor(11 * sigma + 0.75));
}

namespace {
// The kernel integrals of one filter width, k = -W .. W - 1; the edge finder
// uses a handful of widths, so they are computed once per width and thread.
struct KernelTable {
    double alpha = 0, sigma = 0;
    int W = 0;
    std::vector<double> A, B;
    std::vector<double> C; // B - k A, as the sum takes it
};

// The reference holds until the 16th later build on this thread, which overwrites its slot.
const KernelTable& TableFor(double a, double s) {
    thread_local std::array<KernelTable, 16> tables;
    thread_local size_t next = 0;
    thread_local const KernelTable* last = nullptr;
    if (last && last->sigma == s && last->alpha == a) return *last;
    // W > 0 keeps slots not yet filled from matching.
    for (const KernelTable& t : tables)
        if (t.W > 0 && t.sigma == s && t.alpha == a) return *(last = &t);
    KernelTable& t = tables[next];
    next = (next + 1) % tables.size();
    t.alpha = a;
    t.sigma = s;
    t.W = SarkarWindow(s);
    t.A.assign(2 * static_cast<size_t>(std::max(t.W, 0)), 0);
    t.B.assign(t.A.size(), 0);
    t.C.assign(t.A.size(), 0);
    for (int k = -t.W; k <= t.W - 1; ++k) {
        const auto kk = static_cast<int16_t>(k);
        const size_t i = static_cast<size_t>(k + t.W);
        // The formula changes at 0, and no step straddles it: k = -1 covers [-1, 0] and k = 0
        // covers [0, 1].
        t.A[i] = k < 0 ? AnN_Sm_h_Sarkar(kk, a, s) : AnP_Sm_h_Sarkar(kk, a, s);
        t.B[i] = k < 0 ? BnN_Sm_h_Sarkar(kk, a, s) : BnP_Sm_h_Sarkar(kk, a, s);
        // Over step k the profile is f1 + (f2 - f1)(x - k), which integrates to f1 A + (f2 - f1)(B
        // - k A).
        t.C[i] = t.B[i] - k * t.A[i];
    }
    last = &t;
    return t;
}
} // namespace

double S_Sarkar(const ProfileSamples& p, int16_t n, double a, double s, int16_t count) {
    const KernelTable& t = TableFor(a, s);
    const int W = t.W;
    const double* A = t.A.data();
    const double* C = t.C.data();
    double S = 0;
    // The sum reads samples n - W .. n + W. With sigma 2, W is 22, so n = 23 is the first sample
    // to qualify.
    if (n - W >= 1 && n + W <= count) {
        // The whole window lies on the line: the samples themselves.
        const double* f = &p[static_cast<size_t>(n - W)];
        double f1 = f[0];
        for (int i = 0; i < 2 * W; ++i) {
            const double f2 = f[i + 1];
            S = C[i] * (f2 - f1) + (f1 * A[i] + S);
            f1 = f2;
        }
        return S;
    }
    // The profile at whole positions: f_signal's value there, the sample
    // itself held at the line's ends.
    auto f = [&](int x) {
        return p[static_cast<size_t>(std::clamp(x, 1, std::max<int>(count, 1)))];
    };
    double f1 = f(n - W);
    for (int k = -W; k <= W - 1; ++k) {
        const size_t i = static_cast<size_t>(k + W);
        const double f2 = f(n + k + 1);
        S = C[i] * (f2 - f1) + (f1 * A[i] + S);
        f1 = f2;
    }
    return S;
}

bool PerpFootOnSlopeLine(PerpFoot& foot, float px, float py, int16_t orientation, float m,
                         float q) {
    if (orientation == 1) {
        foot.PerpFootX = (px - m * (q - py)) / (m * m + 1);
        // Uses the X set just above, so the order matters. For y = x and the point (2, 0) the foot
        // is (1, 1).
        foot.PerpFootY = q + m * foot.PerpFootX;
        return true;
    }
    if (orientation == -1) {
        foot.PerpFootY = (py - m * (q - px)) / (m * m + 1);
        foot.PerpFootX = q + m * foot.PerpFootY;
        return true;
    }
    return false;
}

void PerpFootOnLine(PerpFoot& foot, float px, float py, float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float d = dx * dx + dy * dy;
    if (d == 0) throw platform::basic::RuntimeError(11, "Division by zero");
    // Fraction of the way from point 1 to point 2, not limited to 0 .. 1, so the foot may lie
    // beyond either point.
    const auto r = static_cast<float>(((px - x1) * dx + (py - y1) * dy) / d);
    foot.PerpFootX = x1 + dx * r;
    foot.PerpFootY = y1 + dy * r;
}

} // namespace imagetools
