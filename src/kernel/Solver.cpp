#include "kernel/Solver.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/Transforms.h"

namespace kernel {

namespace {
constexpr int kMaxEquations = 14; // the right-hand side needs column n + 1 <= 15
} // namespace

bool SolveLinearSysQuiet(KernelState& ks, int16_t n) {
    if (n > kMaxEquations) throw SubscriptError("linear system larger than 14 equations");
    auto& w = ks.WorkMatrix;
    for (int k = 1; k <= n; ++k) {
        // Partial pivoting: the first row with the strictly largest magnitude.
        int pivot = k;
        float big = 0.0f;
        for (int i = k; i <= n; ++i) {
            if (std::fabs(w[i][k]) > big) {
                big = std::fabs(w[i][k]);
                pivot = i;
            }
        }
        if (pivot != k)
            for (int j = k; j <= n + 1; ++j)
                std::swap(w[k][j], w[pivot][j]);
        if (w[k][k] == 0.0f) return false;
        for (int j = k + 1; j <= n + 1; ++j)
            w[k][j] = w[k][j] / w[k][k];
        if (k < n)
            for (int i = k + 1; i <= n; ++i)
                for (int j = k + 1; j <= n + 1; ++j)
                    w[i][j] = static_cast<float>(static_cast<double>(w[i][j]) -
                                                 static_cast<double>(w[k][j]) * w[i][k]);
    }
    for (int i = n - 1; i >= 1; --i)
        for (int j = i + 1; j <= n; ++j)
            w[i][n + 1] = static_cast<float>(static_cast<double>(w[i][n + 1]) -
                                             static_cast<double>(w[j][n + 1]) * w[i][j]);
    return true;
}

void NormalizeVec(float& x, float& y, float& z) {
    const double s =
        static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (s == 0.0) return;
    const float len = static_cast<float>(std::sqrt(s));
    x = x / len;
    y = y / len;
    z = z / len;
}

void NormalizeVecD(double& x, double& y, double& z) {
    const double s = x * x + y * y + z * z;
    if (s == 0.0) return;
    const double len = std::sqrt(s);
    x = x / len;
    y = y / len;
    z = z / len;
}

void PerpUnitVec(float& a, float& b, float& c) {
    if (a == 0.0f) {
        a = 1;
        b = 0;
        c = 0;
        return;
    }
    if (std::fabs(a) == 1.0f && b == 0.0f && c == 0.0f) {
        a = 0;
        b = 1;
        c = 0;
        return;
    }
    // The machine X axis less its part along (a, b, c), times a.
    const double da = a, db = b, dc = c;
    const float s = static_cast<float>(da * da + db * db + dc * dc);
    float x = static_cast<float>(da - da * da * da / s);
    float y = static_cast<float>(-(da * da) * db / s);
    float z = static_cast<float>(-(da * da) * dc / s);
    NormalizeVec(x, y, z);
    a = x;
    b = y;
    c = z;
}

float CalVecAngle(float x, float y) {
    if (x != 0.0f) {
        double t = std::atan(std::fabs(static_cast<double>(y) / x));
        if (x < 0 && y >= 0)
            t = kPi - t;
        else if (x < 0 && y < 0)
            t = t + kPi;
        else if (x > 0 && y < 0)
            t = kTwoPi - t;
        // A direction a hair below the +x axis rounds to a whole turn in
        // single precision: that is the +x axis itself, angle 0.
        const float a = static_cast<float>(t);
        return a >= platform::basic::kTwoPiF ? 0.0f : a;
    }
    return y > 0 ? platform::basic::kHalfPiF : static_cast<float>(3 * kHalfPi);
}

float ArcCosRound(double& x) {
    // Rounds up at the sixth decimal only; the fraction of a negative value
    // is never 0.5 or more, so negatives keep all their digits.
    const double scaled = x * 1e6;
    const double whole = std::trunc(scaled);
    if (scaled - whole >= 0.5) x = (whole + 1) / 1e6;
    if (std::fabs(x - 1) <= 1e-8) return 0.0f;
    if (x == -1.0) return platform::basic::kPiF;
    return static_cast<float>(std::atan(-x / std::sqrt(std::fabs(1 - x * x))) + kHalfPi);
}

void RotVecCW90(float& x, float& y, float& /*unused*/) {
    const float t = x;
    x = y;
    y = -t;
}

namespace {

// Turns a line record into work coordinates and puts its in-plane point in
// V1, V2 and its in-plane direction in V4, V5.
void LineToPlane(KernelState& ks, ElemRecord& r) {
    MachToWorkPoint(ks, r.V1, r.V2, r.V3);
    MachToWorkDir(ks, r.V4, r.V5, r.V6);
    switch (ks.WorkPlane) {
    case 2:
        r.V1 = r.V2;
        r.V2 = r.V3;
        r.V4 = r.V5;
        r.V5 = r.V6;
        break;
    case 3: {
        const float x = r.V1, dx = r.V4;
        r.V1 = r.V3;
        r.V2 = x;
        r.V4 = r.V6;
        r.V5 = dx;
        break;
    }
    default:
        break; // 1 and 4: already (x, y)
    }
    r.V3 = 0;
    r.V6 = 0;
}

float F(double v) {
    return static_cast<float>(v);
}

} // namespace

void CalLineCrossInPlane(KernelState& ks, std::span<ElemRecord> recs, float& X, float& Y, float& Z,
                         int16_t& flag) {
    if (recs.size() < 3) throw SubscriptError("line records 1 and 2");
    LineToPlane(ks, recs[1]);
    LineToPlane(ks, recs[2]);
    const double x1 = recs[1].V1, y1 = recs[1].V2, l1 = recs[1].V4, m1 = recs[1].V5;
    const double x2 = recs[2].V1, y2 = recs[2].V2, l2 = recs[2].V4, m2 = recs[2].V5;

    float u = 0, v = 0;
    if (l1 == 0) {
        if (l2 == 0) { // both along the second in-plane axis: parallel
            flag = -1;
            return;
        }
        u = F(x1);
        v = m2 != 0 ? F((x1 - x2) * m2 / l2 + y2) : F(y2);
    } else if (m1 == 0) {
        if (m2 == 0) { // both along the first in-plane axis: parallel
            flag = -1;
            return;
        }
        v = F(y1);
        u = l2 != 0 ? F((y1 - y2) * l2 / m2 + x2) : F(x2);
    } else if (l2 == 0) {
        u = F(x2);
        v = F((x2 - x1) * m1 / l1 + y1);
    } else if (m2 == 0) {
        v = F(y2);
        u = F((y2 - y1) * l1 / m1 + x1);
    } else if (l1 * m2 == m1 * l2) {
        // Exactly parallel (products of floats are exact in double): the
        // elimination below would not meet an exact zero pivot through the
        // rounded reciprocals and would return a point far away.
        flag = -1;
        return;
    } else {
        auto& w = ks.WorkMatrix;
        w[1][1] = F(1 / l1);
        w[1][2] = F(-1 / m1);
        w[1][3] = F(x1 / l1 - y1 / m1);
        w[2][1] = F(1 / l2);
        w[2][2] = F(-1 / m2);
        w[2][3] = F(x2 / l2 - y2 / m2);
        if (!SolveLinearSysQuiet(ks, 2)) {
            flag = -1;
            return;
        }
        u = w[1][3];
        v = w[2][3];
    }

    ks.WorkPtX = u;
    ks.WorkPtY = v;
    ks.WorkPtZ = 0;
    float px = u, py = v, pz = 0;
    FromPlane(ks.WorkPlane, px, py, pz);
    WorkToMachPoint(ks, px, py, pz);
    X = px;
    Y = py;
    Z = pz;
    flag = 0;
}

} // namespace kernel
