#include "kernel/fits/PlaneCircleSphere.h"

#include <array>
#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"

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

// Moments 1..9 of points 1..n in one walk; each sum is the same 32-bit float
// that SumPointMoments gives for its kind (same terms, same order).
struct Moments {
    float s[10] = {};
};

Moments SumMoments1To9(const KernelState& ks) {
    Moments m;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const double x = ks.PointBuf[i].V1, y = ks.PointBuf[i].V2, z = ks.PointBuf[i].V3;
        for (int k = 1; k <= 9; ++k)
            m.s[k] = static_cast<float>(m.s[k] + MomentTerm(k, x, y, z));
    }
    return m;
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

bool FitPlaneZ(KernelState& ks, float& L, float& M, float& N) {
    CheckCount(ks, ks.MeasuPtCount);
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[1], w[1][4] = -m.s[8];
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[2], w[2][4] = -m.s[6];
    w[3][1] = m.s[1], w[3][2] = m.s[2], w[3][3] = ks.MeasuPtCount, w[3][4] = -m.s[3];
    if (!SolveLinearSys(ks, 3)) return false;
    const double a = w[1][4], b = w[2][4];
    const double k = 1 / std::sqrt(a * a + b * b + 1);
    const float l = static_cast<float>(k * a), mm = static_cast<float>(k * b),
                n = static_cast<float>(k);
    // Overflow or an invalid operation in the sums or the solution counts as
    // a failed fit, as every arithmetic fault of this routine does.
    if (!std::isfinite(l) || !std::isfinite(mm) || !std::isfinite(n)) return false;
    L = l;
    M = mm;
    N = n;
    return true;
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

    float s1 = 0, s2 = 0, s3 = 0;
    for (int i = 1; i <= n; ++i) {
        const double u = ks.PointBuf[i].V1, v = ks.PointBuf[i].V2;
        const float r2 = static_cast<float>(u * u + v * v);
        s1 = static_cast<float>(s1 + r2 * u);
        s2 = static_cast<float>(s2 + r2 * v);
        s3 = static_cast<float>(s3 + r2);
    }
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[1], w[1][4] = -s1;
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[2], w[2][4] = -s2;
    w[3][1] = m.s[1], w[3][2] = m.s[2], w[3][3] = n, w[3][4] = -s3;
    if (!SolveLinearSys(ks, 3)) {
        flag = -1;
        saved.Restore(ks);
        return;
    }
    const float u0 = -w[1][4] / 2, v0 = -w[2][4] / 2;
    switch (ks.WorkPlane) {
    case 2:
        X = 0, Y = u0, Z = v0;
        break;
    case 3:
        X = v0, Y = 0, Z = u0;
        break;
    default:
        X = u0, Y = v0, Z = 0;
        break;
    }
    flag = 0;
    saved.Restore(ks);
}

void FitSphereSums(KernelState& ks, float& X, float& Y, float& Z, int16_t& flag) {
    CheckCount(ks, ks.MeasuPtCount);
    float t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const double x = ks.PointBuf[i].V1, y = ks.PointBuf[i].V2, z = ks.PointBuf[i].V3;
        const float r2 = static_cast<float>(x * x + y * y + z * z);
        t1 = static_cast<float>(t1 + r2 * x);
        t2 = static_cast<float>(t2 + r2 * y);
        t3 = static_cast<float>(t3 + r2 * z);
        t4 = static_cast<float>(t4 + r2);
    }
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[8], w[1][4] = m.s[1], w[1][5] = -t1;
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[6], w[2][4] = m.s[2], w[2][5] = -t2;
    w[3][1] = m.s[8], w[3][2] = m.s[6], w[3][3] = m.s[9], w[3][4] = m.s[3], w[3][5] = -t3;
    w[4][1] = m.s[1], w[4][2] = m.s[2], w[4][3] = m.s[3], w[4][4] = ks.MeasuPtCount, w[4][5] = -t4;
    if (!SolveLinearSys(ks, 4)) {
        flag = -1;
        return;
    }
    X = -w[1][5] / 2;
    Y = -w[2][5] / 2;
    Z = -w[3][5] / 2;
    flag = 0;
}

void FitSphere(KernelState& ks, float& X, float& Y, float& Z, float& D, int16_t& flag) {
    CheckCount(ks, ks.MeasuPtCount);
    ks.SavedOrgX = ks.WcsOrgX;
    ks.SavedOrgY = ks.WcsOrgY;
    ks.SavedOrgZ = ks.WcsOrgZ;
    flag = 0;
    float x, y, z;
    FitSphereSums(ks, x, y, z, flag);
    if (flag != 0) return;

    // The buffer goes to work coordinates and back in every pass; the exact
    // points the caller gave are put back on return, whatever the rounding.
    SavedPoints saved;
    saved.Save(ks, ks.MeasuPtCount);
    auto finish = [&] {
        saved.Restore(ks);
        ks.WcsOrgX = ks.SavedOrgX;
        ks.WcsOrgY = ks.SavedOrgY;
        ks.WcsOrgZ = ks.SavedOrgZ;
    };

    for (int pass = 1; pass <= kMaxSpherePasses; ++pass) {
        const float cx = x, cy = y, cz = z;
        ks.WcsOrgX = cx;
        ks.WcsOrgY = cy;
        ks.WcsOrgZ = cz;
        MachToWorkBufPts(ks);
        FitSphereSums(ks, x, y, z, flag);
        if (flag != 0) {
            WorkToMachBufPts(ks);
            finish();
            return;
        }
        const auto& w = ks.WorkMatrix;
        const double a = w[1][5], b = w[2][5], c = w[3][5], d = w[4][5];
        const float dia = static_cast<float>(std::sqrt(a * a + b * b + c * c - 4 * d));
        WorkToMachPoint(ks, x, y, z);
        WorkToMachBufPts(ks);
        if (!std::isfinite(dia)) {
            // No real sphere through these points (negative radius squared).
            flag = -1;
            finish();
            return;
        }
        const double dx = static_cast<double>(cx) - x, dy = static_cast<double>(cy) - y,
                     dz = static_cast<double>(cz) - z;
        if (std::sqrt(dy * dy + dx * dx + dz * dz) < 0.001) {
            finish();
            X = x;
            Y = y;
            Z = z;
            D = dia;
            return;
        }
    }
    // The centre never settled (points nearly in one plane): give up like a
    // singular fit instead of running on.
    finish();
    flag = -1;
    ShowSolverFailure(ks);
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
