/*
 * Moves points and directions between machine and work coordinates, and lays work coordinates on
 * the working plane. A point transform loads WorkMatrix and OperandMatrix, runs MulMatrix and
 * reads column 1 of ResultMatrix, so each call overwrites what the last one left in that shared
 * state. The direction transforms work in locals and ignore the origin. The buffer loops apply the
 * point transforms to PointBuf in place, so running one twice converts the points twice.
 */
#include "kernel/Transforms.h"

#include "kernel/KernelState.h"

namespace kernel {

namespace {

// The work axes as doubles, with Y = Z x X written out (never rounded), and
// the inverse of R = (X; Y; Z) by cofactors over the determinant D. D is
// formed by Sarrus: the positive products summed and stored as a 32-bit
// float, then the negative products subtracted and stored again.
struct Inverse {
    float m[3][3];
};

// D equals the squared length of Z x X, which is why parallel or zero axes give 0. The axes need
// not be unit length: X = (2,0,0), Z = (0,0,1) give Y = (0,2,0), D = 4 and an inverse with
// diagonal 0.5, 0.5, 1.
Inverse InvertWorkAxes(const KernelState& ks) {
    const double xl = ks.WcsXL, xm = ks.WcsXM, xn = ks.WcsXN;
    const double zl = ks.WcsZL, zm = ks.WcsZM, zn = ks.WcsZN;
    const double yl = zm * xn - zn * xm;
    const double ym = zn * xl - zl * xn;
    const double yn = zl * xm - zm * xl;

    float d = static_cast<float>(xl * ym * zn + xm * yn * zl + xn * yl * zm);
    d = static_cast<float>(static_cast<double>(d) - xn * ym * zl - xl * yn * zm - xm * yl * zn);
    if (d == 0.0f) throw FloatError("division by zero: work axes parallel");
    const double dd = d;

    // Entry (i, j) = cofactor of R(j, i) / D.
    Inverse inv;
    inv.m[0][0] = static_cast<float>((ym * zn - yn * zm) / dd);
    inv.m[0][1] = static_cast<float>((zm * xn - xm * zn) / dd);
    inv.m[0][2] = static_cast<float>((xm * yn - xn * ym) / dd);
    inv.m[1][0] = static_cast<float>((yn * zl - yl * zn) / dd);
    inv.m[1][1] = static_cast<float>((zn * xl - xn * zl) / dd);
    inv.m[1][2] = static_cast<float>((xn * yl - xl * yn) / dd);
    inv.m[2][0] = static_cast<float>((yl * zm - ym * zl) / dd);
    inv.m[2][1] = static_cast<float>((xm * zl - xl * zm) / dd);
    inv.m[2][2] = static_cast<float>((xl * ym - xm * yl) / dd);
    return inv;
}

// Runs before the loops, so a count that is too high throws with no point changed. A count of zero
// or less passes, and the loops then do nothing.
void CheckBufCount(const KernelState& ks) {
    if (ks.MeasuPtCount > kPointBufLast) throw SubscriptError("point buffer index");
}

} // namespace

void MulMatrix(KernelState& ks) {
    // The sums below accumulate into ResultMatrix, so it must start at zero; clearing all nine
    // entries also removes those of an earlier, larger product.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            ks.ResultMatrix[r][c] = 0.0f;
    // Each partial sum is rounded to a float, so the order of k affects the last bits: products
    // 16777216, 1 and 1 add up to 16777216 here, while one final rounding would give 16777218.
    for (int c = 1; c <= ks.MulCols; ++c)
        for (int r = 1; r <= ks.MulRows; ++r)
            for (int k = 1; k <= 3; ++k)
                ks.ResultMatrix[r][c] = static_cast<float>(
                    static_cast<double>(ks.ResultMatrix[r][c]) +
                    static_cast<double>(ks.OperandMatrix[k][c]) * ks.WorkMatrix[r][k]);
}

void MachToWorkPoint(KernelState& ks, float& x, float& y, float& z) {
    ks.MulRows = 3;
    ks.MulCols = 1;
    auto& w = ks.WorkMatrix;
    const double xl = ks.WcsXL, xm = ks.WcsXM, xn = ks.WcsXN;
    const double zl = ks.WcsZL, zm = ks.WcsZM, zn = ks.WcsZN;
    w[1][1] = ks.WcsXL;
    w[1][2] = ks.WcsXM;
    w[1][3] = ks.WcsXN;
    // Y is rounded to floats here, while InvertWorkAxes and MachToWorkDirD keep it in doubles.
    w[2][1] = static_cast<float>(zm * xn - zn * xm);
    w[2][2] = static_cast<float>(zn * xl - zl * xn);
    w[2][3] = static_cast<float>(zl * xm - zm * xl);
    w[3][1] = ks.WcsZL;
    w[3][2] = ks.WcsZM;
    w[3][3] = ks.WcsZN;
    // The origin comes off before the axes are applied. With origin (10,0,0), X = (0,1,0) and Z =
    // (0,0,1), Y is (-1,0,0), and the point (12,5,0) becomes (5,-2,0).
    ks.OperandMatrix[1][1] = x - ks.WcsOrgX;
    ks.OperandMatrix[2][1] = y - ks.WcsOrgY;
    ks.OperandMatrix[3][1] = z - ks.WcsOrgZ;
    MulMatrix(ks);
    x = ks.ResultMatrix[1][1];
    y = ks.ResultMatrix[2][1];
    z = ks.ResultMatrix[3][1];
}

void MachToWorkDir(const KernelState& ks, float& x, float& y, float& z) {
    double dx = x, dy = y, dz = z;
    MachToWorkDirD(ks, dx, dy, dz);
    // One rounding per component: the double dot product stored as a float.
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
    z = static_cast<float>(dz);
}

void MachToWorkDirD(const KernelState& ks, double& x, double& y, double& z) {
    const double xl = ks.WcsXL, xm = ks.WcsXM, xn = ks.WcsXN;
    const double zl = ks.WcsZL, zm = ks.WcsZM, zn = ks.WcsZN;
    // All three results are formed before any is stored, because each needs the original x, y and
    // z.
    const double a = x * xl + y * xm + z * xn;
    const double b = x * (zm * xn - zn * xm) + y * (zn * xl - zl * xn) + z * (zl * xm - zm * xl);
    const double c = x * zl + y * zm + z * zn;
    x = a;
    y = b;
    z = c;
}

void WorkToMachPoint(KernelState& ks, float& x, float& y, float& z) {
    ks.MulRows = 3;
    ks.MulCols = 1;
    // Inverting before the matrices are loaded means a throw leaves x, y, z and the three matrices
    // as they were.
    const Inverse inv = InvertWorkAxes(ks);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ks.WorkMatrix[i + 1][j + 1] = inv.m[i][j];
    ks.OperandMatrix[1][1] = x;
    ks.OperandMatrix[2][1] = y;
    ks.OperandMatrix[3][1] = z;
    MulMatrix(ks);
    // The origin goes back on last, mirroring its subtraction first in MachToWorkPoint.
    x = ks.WcsOrgX + ks.ResultMatrix[1][1];
    y = ks.WcsOrgY + ks.ResultMatrix[2][1];
    z = ks.WcsOrgZ + ks.ResultMatrix[3][1];
}

void WorkToMachDir(const KernelState& ks, float& x, float& y, float& z) {
    const Inverse inv = InvertWorkAxes(ks);
    const double dx = x, dy = y, dz = z;
    const float a = static_cast<float>(inv.m[0][0] * dx + inv.m[0][1] * dy + inv.m[0][2] * dz);
    const float b = static_cast<float>(inv.m[1][0] * dx + inv.m[1][1] * dy + inv.m[1][2] * dz);
    const float c = static_cast<float>(inv.m[2][0] * dx + inv.m[2][1] * dy + inv.m[2][2] * dz);
    x = a;
    y = b;
    z = c;
}

void MachToWorkBufPts(KernelState& ks) {
    CheckBufCount(ks);
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        ElemRecord& p = ks.PointBuf[i];
        MachToWorkPoint(ks, p.V1, p.V2, p.V3);
    }
}

void WorkToMachBufPts(KernelState& ks) {
    CheckBufCount(ks);
    // The axes stay the same throughout the loop, so parallel axes throw at point 1, before any
    // point has changed.
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        ElemRecord& p = ks.PointBuf[i];
        WorkToMachPoint(ks, p.V1, p.V2, p.V3);
    }
}

void ProjPtsToWorkPlane(KernelState& ks) {
    CheckBufCount(ks);
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        ElemRecord& p = ks.PointBuf[i];
        MachToWorkPoint(ks, p.V1, p.V2, p.V3);
        // Zeroes the work coordinate across the plane, such as X for the Y-Z plane 2. Any other
        // plane number flattens nothing, and the point just goes to work coordinates and back.
        switch (ks.WorkPlane) {
        case 1:
        case 4:
            p.V3 = 0;
            break;
        case 2:
            p.V1 = 0;
            break;
        case 3:
            p.V2 = 0;
            break;
        default:
            break;
        }
        WorkToMachPoint(ks, p.V1, p.V2, p.V3);
    }
}

void ToPlane(int16_t plane, float& x, float& y, float& z) {
    // The copies are needed because the turn overwrites its own inputs. Plane 2 takes (1,2,3) to
    // (2,3,1), plane 3 takes it to (3,1,2), and other planes leave it alone.
    const float X = x, Y = y, Z = z;
    if (plane == 2)
        x = Y, y = Z, z = X;
    else if (plane == 3)
        x = Z, y = X, z = Y;
}

void FromPlane(int16_t plane, float& u, float& v, float& h) {
    // The Y-Z and Z-X turns are each other's inverse (a cyclic turn of the
    // three axes one way and the other).
    const int16_t back = plane == 2 ? int16_t{3} : plane == 3 ? int16_t{2} : plane;
    // For plane 2, (2,3,1) goes through the plane 3 turn and comes back as (1,2,3).
    ToPlane(back, u, v, h);
}

// The caller keeps last within PointBuf; zero or less returns 0. The points stay in plane axes
// afterwards, and the heights of points 2 and up are dropped.
float ProjectBufPtsOnPlane(KernelState& ks, int last) {
    float h1 = 0;
    for (int i = 1; i <= last; ++i) {
        auto& p = ks.PointBuf[static_cast<size_t>(i)];
        MachToWorkPoint(ks, p.V1, p.V2, p.V3);
        ToPlane(ks.WorkPlane, p.V1, p.V2, p.V3);
        // Must be read before V3 is zeroed on the next step.
        if (i == 1) h1 = p.V3;
        p.V3 = 0;
    }
    return h1;
}

} // namespace kernel
