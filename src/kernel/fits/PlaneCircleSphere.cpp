#include "kernel/fits/PlaneCircleSphere.h"

#include <array>
#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/FitMath.h"

namespace kernel {

namespace {

void CheckCount(const KernelState& ks, int last) {
    if (last > kPointBufLast) throw SubscriptError("point buffer index");
}

// The term of moment `kind` for one point, formed in 64-bit.
double MomentTerm(int kind, double x, double y, double z) {
    switch (kind) {
    case 1:
        return x;
    case 2:
        return y;
    case 3:
        return z;
    case 4:
        return x * y;
    case 5:
        return x * x;
    case 6:
        return y * z;
    case 7:
        return y * y;
    case 8:
        return x * z;
    case 9:
        return z * z;
    case 10:
        return x * x * x * x;
    case 11:
        return x * x * x;
    case 12:
        return y * y * y * y;
    case 13:
        return y * y * y;
    case 14:
        return x * x * y * y;
    case 15:
        return x * x * y;
    case 16:
        return x * y * y;
    default:
        return 0;
    }
}

// Positions 1..last of the buffer, x, y, z only.
struct SavedPoints {
    std::array<float, 3 * (kPointBufLast + 1)> v;
    int last = 0;

    void Save(const KernelState& ks, int upTo) {
        last = upTo;
        for (int i = 1; i <= last; ++i) {
            v[3 * i] = ks.PointBuf[i].V1;
            v[3 * i + 1] = ks.PointBuf[i].V2;
            v[3 * i + 2] = ks.PointBuf[i].V3;
        }
    }
    void Restore(KernelState& ks) const {
        for (int i = 1; i <= last; ++i) {
            ks.PointBuf[i].V1 = v[3 * i];
            ks.PointBuf[i].V2 = v[3 * i + 1];
            ks.PointBuf[i].V3 = v[3 * i + 2];
        }
    }
};

struct Centroid {
    double x = 0, y = 0, z = 0;
};

Centroid CentroidOf(const KernelState& ks, int n) {
    Centroid c;
    for (int i = 1; i <= n; ++i)
        c.x += ks.PointBuf[i].V1, c.y += ks.PointBuf[i].V2, c.z += ks.PointBuf[i].V3;
    c.x /= n, c.y /= n, c.z /= n;
    return c;
}

// The algebraic circle u^2 + v^2 + D u + E v + F = 0 of the buffer's
// (V1, V2) pairs 1..n, solved about their centroid; the centre (u0, v0) and
// D, E, F in the buffer's coordinates.
bool CircleAboutCentroid(const KernelState& ks, int n, double& u0, double& v0, double& D, double& E,
                         double& F) {
    const Centroid c = CentroidOf(ks, n);
    std::array<std::array<double, 3>, 3> a{};
    std::array<double, 3> b{};
    for (int i = 1; i <= n; ++i) {
        const double u = ks.PointBuf[i].V1 - c.x, v = ks.PointBuf[i].V2 - c.y;
        const double r2 = u * u + v * v;
        const double row[3] = {u, v, 1};
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                a[j][k] += row[j] * row[k];
            b[j] -= row[j] * r2;
        }
    }
    if (!fitmath::SolveDense(a, b, 3)) return false;
    u0 = c.x - b[0] / 2;
    v0 = c.y - b[1] / 2;
    D = b[0] - 2 * c.x;
    E = b[1] - 2 * c.y;
    F = c.x * c.x + c.y * c.y - b[0] * c.x - b[1] * c.y + b[2];
    return std::isfinite(D) && std::isfinite(E) && std::isfinite(F);
}

// Algebraic sphere of points 1..n with the sums formed about `o`: centre and
// squared radius in the buffer's coordinates.
struct SphereFit {
    double x = 0, y = 0, z = 0, r2 = 0;
};

bool SphereAbout(const KernelState& ks, int n, const Centroid& o, SphereFit& out) {
    std::array<std::array<double, 4>, 4> a{};
    std::array<double, 4> b{};
    for (int i = 1; i <= n; ++i) {
        const double x = ks.PointBuf[i].V1 - o.x, y = ks.PointBuf[i].V2 - o.y,
                     z = ks.PointBuf[i].V3 - o.z;
        const double r2 = x * x + y * y + z * z;
        const double row[4] = {x, y, z, 1};
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k)
                a[j][k] += row[j] * row[k];
            b[j] -= row[j] * r2;
        }
    }
    if (!fitmath::SolveDense(a, b, 4)) return false;
    const double cx = -b[0] / 2, cy = -b[1] / 2, cz = -b[2] / 2;
    out = {o.x + cx, o.y + cy, o.z + cz, cx * cx + cy * cy + cz * cz - b[3]};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) &&
           std::isfinite(out.r2);
}

// The radial deviations of the points from the fitted sphere within the
// bound of their spread.
bool SphereFollowsPoints(const KernelState& ks, int n, const SphereFit& s) {
    const Centroid c = CentroidOf(ks, n);
    double spread = 0;
    fitmath::Residuals res;
    const double r = std::sqrt(s.r2);
    for (int i = 1; i <= n; ++i) {
        const ElemRecord& p = ks.PointBuf[i];
        const double gx = p.V1 - c.x, gy = p.V2 - c.y, gz = p.V3 - c.z;
        spread += gx * gx + gy * gy + gz * gz;
        const double dx = p.V1 - s.x, dy = p.V2 - s.y, dz = p.V3 - s.z;
        res.Add(std::sqrt(dx * dx + dy * dy + dz * dz) - r);
    }
    return fitmath::ResidualsPass(res, std::sqrt(spread / n));
}

// a, b, c, d of the sphere into the work matrix, in the buffer's (machine)
// coordinates as the sums leave them, and its centre into X, Y, Z.
void StoreSphere(KernelState& ks, const SphereFit& fit, float& X, float& Y, float& Z) {
    auto& w = ks.WorkMatrix;
    w[1][5] = static_cast<float>(-2 * fit.x);
    w[2][5] = static_cast<float>(-2 * fit.y);
    w[3][5] = static_cast<float>(-2 * fit.z);
    w[4][5] = static_cast<float>(fit.x * fit.x + fit.y * fit.y + fit.z * fit.z - fit.r2);
    X = static_cast<float>(fit.x);
    Y = static_cast<float>(fit.y);
    Z = static_cast<float>(fit.z);
}

} // namespace

float SumPointMoments(const KernelState& ks, int16_t kind) {
    if (kind < 1 || kind > 16) return 0.0f;
    CheckCount(ks, ks.MeasuPtCount);
    float sum = 0.0f;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const ElemRecord& p = ks.PointBuf[i];
        sum = static_cast<float>(sum + MomentTerm(kind, p.V1, p.V2, p.V3));
    }
    return sum;
}

PlaneFit FitPlaneZ(KernelState& ks, float& L, float& M, float& N) {
    CheckCount(ks, ks.MeasuPtCount);
    const int n = ks.MeasuPtCount;
    if (n < 1) return PlaneFit::Fault;
    // z over x, y about the centroid, in 64-bit: A, B from the centred
    // moments, C from the centroid.
    const Centroid c = CentroidOf(ks, n);
    double sxx = 0, sxy = 0, syy = 0, sxz = 0, syz = 0;
    for (int i = 1; i <= n; ++i) {
        const double x = ks.PointBuf[i].V1 - c.x, y = ks.PointBuf[i].V2 - c.y,
                     z = ks.PointBuf[i].V3 - c.z;
        sxx += x * x, sxy += x * y, syy += y * y, sxz += x * z, syz += y * z;
    }
    // An overflowed coordinate is an arithmetic fault, not a singular system.
    if (!std::isfinite(sxx + sxy + syy + sxz + syz)) return PlaneFit::Fault;
    std::array<std::array<double, 2>, 2> a{{{sxx, sxy}, {sxy, syy}}};
    std::array<double, 2> b{-sxz, -syz};
    if (!fitmath::SolveDense(a, b, 2)) return PlaneFit::Singular;
    const double A = b[0], B = b[1], C = -(A * c.x + B * c.y + c.z);
    auto& w = ks.WorkMatrix;
    w[1][4] = static_cast<float>(A), w[2][4] = static_cast<float>(B),
    w[3][4] = static_cast<float>(C);
    const double k = 1 / std::sqrt(A * A + B * B + 1);
    const float l = static_cast<float>(k * A), mm = static_cast<float>(k * B),
                nn = static_cast<float>(k);
    // Overflow or an invalid operation in the sums or the solution counts as
    // a failed fit, as every arithmetic fault of this routine does.
    if (!std::isfinite(l) || !std::isfinite(mm) || !std::isfinite(nn)) return PlaneFit::Fault;
    L = l;
    M = mm;
    N = nn;
    return PlaneFit::Fitted;
}

void MapBufferToWorkPlane(KernelState& ks, int last) {
    switch (ks.WorkPlane) {
    case 2:
        ks.CurDirL = 1, ks.CurDirM = 0, ks.CurDirN = 0;
        break;
    case 3:
        ks.CurDirL = 0, ks.CurDirM = 1, ks.CurDirN = 0;
        break;
    default:
        ks.CurDirL = 0, ks.CurDirM = 0, ks.CurDirN = 1;
        break;
    }
    for (int i = 1; i <= last; ++i) {
        ElemRecord& p = ks.PointBuf[i];
        ks.WorkPtX = p.V1, ks.WorkPtY = p.V2, ks.WorkPtZ = p.V3;
        MachToWorkPoint(ks, ks.WorkPtX, ks.WorkPtY, ks.WorkPtZ);
        switch (ks.WorkPlane) {
        case 2:
            p.V1 = ks.WorkPtY, p.V2 = ks.WorkPtZ;
            break;
        case 3:
            p.V1 = ks.WorkPtZ, p.V2 = ks.WorkPtX;
            break;
        default:
            p.V1 = ks.WorkPtX, p.V2 = ks.WorkPtY;
            break;
        }
        p.V3 = 0;
    }
}

void FitCircle(KernelState& ks, float& X, float& Y, float& Z, int16_t& flag) {
    const int n = ks.MeasuPtCount;
    // Position n + 1 holds the approach point of a probed command: mapped and
    // restored with the points, never fitted.
    CheckCount(ks, n + 1);
    SavedPoints saved;
    saved.Save(ks, n + 1);

    MapBufferToWorkPlane(ks, n + 1);

    // The algebraic circle about the centroid of the mapped points, in
    // 64-bit; D, E, F moved back to the plane's own coordinates.
    double u0 = 0, v0 = 0, D = 0, E = 0, F = 0;
    const bool solved = n >= 1 && CircleAboutCentroid(ks, n, u0, v0, D, E, F);
    auto& w = ks.WorkMatrix;
    if (!solved) {
        flag = -1;
        saved.Restore(ks);
        return;
    }
    w[1][4] = static_cast<float>(D), w[2][4] = static_cast<float>(E),
    w[3][4] = static_cast<float>(F);
    const float fu = static_cast<float>(u0), fv = static_cast<float>(v0);
    X = fu, Y = fv, Z = 0;
    FromPlane(ks.WorkPlane, X, Y, Z);
    flag = 0;
    saved.Restore(ks);
}

void FitSphereQuiet(KernelState& ks, float& X, float& Y, float& Z, float& D, int16_t& flag) {
    CheckCount(ks, ks.MeasuPtCount);
    const int n = ks.MeasuPtCount;
    ks.SavedOrgX = ks.WcsOrgX;
    ks.SavedOrgY = ks.WcsOrgY;
    ks.SavedOrgZ = ks.WcsOrgZ;
    flag = 0;
    // First estimate about the centroid, then passes about the running
    // centre until it stands still. The points are taken as they are in the
    // buffer (machine coordinates); the re-centring moves only the 64-bit
    // origin of the sums, so neither the buffer nor the work origin changes.
    SphereFit fit;
    if (n < 1 || !SphereAbout(ks, n, CentroidOf(ks, n), fit)) {
        flag = -1;
        return;
    }
    for (int pass = 1; pass <= kMaxSpherePasses; ++pass) {
        const Centroid C{fit.x, fit.y, fit.z};
        if (!SphereAbout(ks, n, C, fit) || !(fit.r2 > 0)) {
            flag = -1;
            return;
        }
        const double dx = C.x - fit.x, dy = C.y - fit.y, dz = C.z - fit.z;
        if (std::sqrt(dy * dy + dx * dx + dz * dz) < 0.001) {
            if (!SphereFollowsPoints(ks, n, fit)) break;
            StoreSphere(ks, fit, X, Y, Z);
            D = static_cast<float>(2 * std::sqrt(fit.r2));
            return;
        }
    }
    // The centre never settled, or the sphere does not follow its points:
    // no sphere, like a singular fit.
    flag = -1;
}

void FitSphereFourPointsQuiet(KernelState& ks, float& X, float& Y, float& Z, float& D,
                              int16_t& flag) {
    CheckCount(ks, 4);
    // Rows (x, y, z, 1) | -(x^2 + y^2 + z^2) of the four points, about point 1.
    const Centroid o{ks.PointBuf[1].V1, ks.PointBuf[1].V2, ks.PointBuf[1].V3};
    std::array<std::array<double, 4>, 4> a{};
    std::array<double, 4> b{};
    for (int i = 1; i <= 4; ++i) {
        const double x = ks.PointBuf[i].V1 - o.x, y = ks.PointBuf[i].V2 - o.y,
                     z = ks.PointBuf[i].V3 - o.z;
        a[i - 1] = {x, y, z, 1};
        b[i - 1] = -(x * x + y * y + z * z);
    }
    if (!fitmath::SolveDense(a, b, 4)) {
        flag = -1;
        return;
    }
    const double cx = -b[0] / 2, cy = -b[1] / 2, cz = -b[2] / 2;
    const double r2 = cx * cx + cy * cy + cz * cz - b[3];
    if (!(r2 >= 0)) throw FloatError("Invalid procedure call");
    const double x = o.x + cx, y = o.y + cy, z = o.z + cz;
    auto& w = ks.WorkMatrix;
    w[1][5] = static_cast<float>(-2 * x);
    w[2][5] = static_cast<float>(-2 * y);
    w[3][5] = static_cast<float>(-2 * z);
    w[4][5] = static_cast<float>(x * x + y * y + z * z - r2);
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Z = static_cast<float>(z);
    D = static_cast<float>(2 * std::sqrt(r2));
    flag = 0;
}

void CalMaxNormalDev(const KernelState& ks, float L, float M, float N, float& Dev) {
    CheckCount(ks, ks.MeasuPtCount);
    Dev = 0;
    const ElemRecord& p1 = ks.PointBuf[1];
    for (int i = 2; i <= ks.MeasuPtCount; ++i) {
        NormalizeVec(L, M, N);
        const ElemRecord& p = ks.PointBuf[i];
        const float d = static_cast<float>(std::fabs((static_cast<double>(p.V1) - p1.V1) * L +
                                                     (static_cast<double>(p.V2) - p1.V2) * M +
                                                     (static_cast<double>(p.V3) - p1.V3) * N));
        if (d > Dev) Dev = d;
    }
}

} // namespace kernel
