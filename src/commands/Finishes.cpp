#include "commands/Finishes.h"
#include "platform/basic/Pi.h"
#include "programlines/CommandCodes.h"
#include "programlines/ToolKinds.h"

#include <cmath>
#include <string>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"

namespace calc = partprogram::calc;
namespace codes = partprogram::codes;

namespace commands {
namespace b = platform::basic;
using measuring::CommandCycle;

namespace {

constexpr double kHalfPi = platform::basic::kPi / 2;

// Store of a finished element: record 1 after the push, its ring slot, the
// teach step.
kernel::ElemRecord& PushNew(CommandCycle& c) {
    kernel::PushElemStack(c.Kernel());
    kernel::ElemRecord& rec = c.Kernel().ElemStack[1];
    c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    rec.RingNo = c.State().MeasuRingNo;
    return rec;
}

void PointFinish(CommandCycle& c, std::string_view code) {
    auto& ks = c.Kernel();
    if (c.State().CurMeasuCode != code) return;
    const int n = ks.MeasuPtCount;
    if (n < 1 || n > kernel::kPointBufLast) throw b::RuntimeError(9, "Subscript out of range");
    float& X = ks.WorkPtX;
    float& Y = ks.WorkPtY;
    float& Z = ks.WorkPtZ;
    float& spread = c.State().CurFormErr;
    if (n == 1) {
        X = ks.PointBuf[1].V1, Y = ks.PointBuf[1].V2, Z = ks.PointBuf[1].V3;
        spread = 0;
    } else {
        // Sums kept in single precision, as the report's numbers expect.
        X = Y = Z = 0;
        for (int i = 1; i <= n; ++i)
            X += ks.PointBuf[i].V1;
        X /= static_cast<float>(n);
        for (int i = 1; i <= n; ++i)
            Y += ks.PointBuf[i].V2;
        Y /= static_cast<float>(n);
        for (int i = 1; i <= n; ++i)
            Z += ks.PointBuf[i].V3;
        Z /= static_cast<float>(n);
        double s = 0;
        for (int i = 1; i <= n; ++i) {
            const auto& p = ks.PointBuf[i];
            const double dy = static_cast<double>(Y) - p.V2, dx = static_cast<double>(X) - p.V1,
                         dz = static_cast<double>(Z) - p.V3;
            const double d = std::sqrt(dy * dy + dx * dx + dz * dz);
            if (s < d) s = d;
        }
        spread = static_cast<float>(s);
    }
    kernel::ElemRecord& rec = PushNew(c);
    rec.Type = "PT";
    rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = spread;
    c.Host().RecordLearnStep();
    // Armed again for the next point of the same kind.
    c.Model().pnlPointCount = ks.MeasuPtCount;
    c.State().Panel.Panel3D1 = b::CStr(ks.MeasuPtCount);
    c.Changed();
    c.SetPointCountLabel(ks.MeasuPtCount);
}

void Check(bool ok, const char* what) {
    if (!ok) throw kernel::FloatError(what);
}
bool Finite(double v) {
    return std::isfinite(v);
}

using kernel::FromPlane;

struct WcsCopy {
    float v[9];
};
WcsCopy SaveWcs(const kernel::KernelState& k) {
    return {
        {k.WcsOrgX, k.WcsOrgY, k.WcsOrgZ, k.WcsZL, k.WcsZM, k.WcsZN, k.WcsXL, k.WcsXM, k.WcsXN}};
}
void PutWcs(kernel::KernelState& k, const WcsCopy& w) {
    k.WcsOrgX = w.v[0], k.WcsOrgY = w.v[1], k.WcsOrgZ = w.v[2];
    k.WcsZL = w.v[3], k.WcsZM = w.v[4], k.WcsZN = w.v[5];
    k.WcsXL = w.v[6], k.WcsXM = w.v[7], k.WcsXN = w.v[8];
}

} // namespace

void CalPointMeasu(CommandCycle& c) {
    PointFinish(c, codes::kPoint);
}

void CalBallEndMeasu(CommandCycle& c) {
    PointFinish(c, codes::kBallEndPoint);
}

void CalLineMeasu(CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& st = c.State();
    auto& ks = c.Kernel();
    auto& cs = c.Counters().cs;
    if (st.CurMeasuCode != codes::kLine) return;

    const int n = ks.MeasuPtCount;
    const int16_t plane = ks.WorkPlane;
    bool pointsSaved = false;
    WcsCopy wcs = SaveWcs(ks);
    auto putBack = [&] {
        for (int i = 1; i <= n; ++i)
            ks.PointBuf[i] = st.FitSavPoints[i];
        PutWcs(ks, wcs);
    };

    try {
        // The fit keeps a copy of the points (slots 0..500) and the approach
        // point follows the last one.
        const bool image = st.AutoToolCalType == calc::kBox ||
                           st.AutoToolCalType == calc::kBoxPasses ||
                           st.AutoToolCalType == calc::kParallel;
        // The image line takes no points: the tool may have kept more than the copy holds.
        if (n < 2 || (n > kLineFitLast && !image))
            throw b::RuntimeError(9, "Subscript out of range");
        float Px = 0, Py = 0, Pz = 0;
        float L = 0, M = 0, N = 0;
        float length = 0, straight = 0;

        if (st.AutoToolCalType == calc::kBox || st.AutoToolCalType == calc::kBoxPasses ||
            st.AutoToolCalType == calc::kParallel) {
            // The image line tool's line, as machine coordinates.
            Px = st.ImgLineX, Py = st.ImgLineY, Pz = 0;
            L = st.ImgLineL, M = st.ImgLineM, N = 0;
            length = st.ImgLineLen;
            straight = st.ImgLineStraight;
        } else {
            // Onto the working plane: (u, v, 0) in the plane's axes.
            kernel::ProjectBufPtsOnPlane(ks, n);
            if (n == 2) {
                // The two-point line is worked in the work axes.
                for (int i = 1; i <= 2; ++i) {
                    auto& p = ks.PointBuf[i];
                    FromPlane(plane, p.V1, p.V2, p.V3);
                }
                const auto& p1 = ks.PointBuf[1];
                const auto& p2 = ks.PointBuf[2];
                const double dx = static_cast<double>(p2.V1) - p1.V1;
                const double dy = static_cast<double>(p2.V2) - p1.V2;
                const double dz = static_cast<double>(p2.V3) - p1.V3;
                const double s = std::sqrt(dx * dx + dy * dy + dz * dz);
                Check(s != 0, "Division by zero");
                L = static_cast<float>(dx / s), M = static_cast<float>(dy / s),
                N = static_cast<float>(dz / s);
                kernel::WorkToMachDir(ks, L, M, N);
                kernel::WorkToMachBufPts(ks);
                Px = p1.V1, Py = p1.V2, Pz = p1.V3;
                const double mx = static_cast<double>(p2.V1) - p1.V1;
                const double my = static_cast<double>(p2.V2) - p1.V2;
                const double mz = static_cast<double>(p2.V3) - p1.V3;
                length = static_cast<float>(std::sqrt(mx * mx + my * my + mz * mz));
                straight = 0;
            } else {
                for (int i = 1; i <= n; ++i)
                    st.FitSavPoints[i] = ks.PointBuf[i];
                wcs = SaveWcs(ks);
                pointsSaved = true;

                // Chord system: origin point 1, X axis towards point n.
                const auto& p1 = ks.PointBuf[1];
                const auto& pn = ks.PointBuf[n];
                ks.WcsOrgX = p1.V1, ks.WcsOrgY = p1.V2, ks.WcsOrgZ = p1.V3;
                float xl = pn.V1 - p1.V1, xm = pn.V2 - p1.V2, xn = pn.V3 - p1.V3;
                kernel::NormalizeVec(xl, xm, xn);
                ks.WcsXL = xl, ks.WcsXM = xm, ks.WcsXN = xn;
                kernel::MachToWorkBufPts(ks);

                const double dn = n;
                const double Su = kernel::SumPointMoments(ks, 1);
                const double Sv = kernel::SumPointMoments(ks, 2);
                const double Sw = kernel::SumPointMoments(ks, 3);
                const double Suv = kernel::SumPointMoments(ks, 4);
                const double Su2 = kernel::SumPointMoments(ks, 5);
                const double Svw = kernel::SumPointMoments(ks, 6);
                const double Sv2 = kernel::SumPointMoments(ks, 7);
                const double Suw = kernel::SumPointMoments(ks, 8);
                const double Sw2 = kernel::SumPointMoments(ks, 9);
                const double Dx = dn * Su2 - Su * Su;
                const double Dy = dn * Sv2 - Sv * Sv;
                const double Dz = dn * Sw2 - Sw * Sw;
                bool onChord = false;
                if (Dx != 0 && Dy != 0) {
                    const double k1 = (Su * Sv - dn * Suv) / Dx;
                    const double k2 = (Sw * Sv - dn * Svw) / Dy;
                    const double h = 1 / std::sqrt(k1 * k1 + 1 + (k2 * k1) * (k2 * k1));
                    L = static_cast<float>(h), M = static_cast<float>(-k1 * h),
                    N = static_cast<float>(k1 * h * k2);
                } else if (Dz != 0) {
                    const double k1 = (Su * Sw - dn * Suw) / Dz;
                    const double k2 = (Sv * Sw - dn * Svw) / Dz;
                    const double h = 1 / std::sqrt(k1 * k1 + k2 * k2 + 1);
                    L = static_cast<float>(-k1 * h), M = static_cast<float>(-k2 * h),
                    N = static_cast<float>(h);
                } else {
                    // The points lie on their chord.
                    onChord = true;
                    const auto& q1 = ks.PointBuf[1];
                    const auto& qn = ks.PointBuf[n];
                    L = qn.V1 - q1.V1, M = qn.V2 - q1.V2, N = qn.V3 - q1.V3;
                    Px = q1.V1, Py = q1.V2, Pz = q1.V3;
                    double far = 0;
                    for (int i = 2; i <= n; ++i) {
                        const auto& q = ks.PointBuf[i];
                        const double du = static_cast<double>(q.V1) - q1.V1;
                        const double dv = static_cast<double>(q.V2) - q1.V2;
                        const double dw = static_cast<double>(q.V3) - q1.V3;
                        far = std::max(far, std::sqrt(du * du + dv * dv + dw * dw));
                    }
                    length = static_cast<float>(far);
                    straight = 0;
                    kernel::WorkToMachPoint(ks, Px, Py, Pz);
                    kernel::NormalizeVec(L, M, N);
                    kernel::WorkToMachDir(ks, L, M, N);
                    kernel::WorkToMachBufPts(ks);
                    putBack();
                }
                Check(Finite(L) && Finite(M) && Finite(N), "Overflow");

                if (!onChord) {
                    kernel::WorkToMachDir(ks, L, M, N);
                    kernel::NormalizeVec(L, M, N);
                    putBack();

                    // Position: every point moved along the line onto the
                    // perpendicular through point 1; P is their mean.
                    const double a0 = ks.PointBuf[1].V1, b0 = ks.PointBuf[1].V2;
                    const double lm =
                        std::sqrt(static_cast<double>(L) * L + static_cast<double>(M) * M);
                    Check(lm != 0, "Division by zero");
                    double sa = 0, sb = 0;
                    for (int i = 1; i <= n; ++i) {
                        const auto& p = ks.PointBuf[i];
                        const double t = ((a0 - p.V1) * L + (b0 - p.V2) * M) / lm;
                        sa += p.V1 + L * t;
                        sb += p.V2 + M * t;
                    }
                    Px = static_cast<float>(sa / n), Py = static_cast<float>(sb / n), Pz = 0;

                    // Straightness: widest points left and right of the line.
                    double left = -100000, right = -100000;
                    for (int i = 1; i <= n; ++i) {
                        const auto& p = ks.PointBuf[i];
                        const double da = static_cast<double>(p.V1) - Px;
                        const double db = static_cast<double>(p.V2) - Py;
                        const double t = (da * L + db * M) / lm;
                        const double ea = da - L * t, eb = db - M * t;
                        const double d = std::sqrt(ea * ea + eb * eb);
                        const double side = L * db - M * da;
                        if (side > 0 && d > left) left = d;
                        if (side < 0 && d > right) right = d;
                    }
                    if (left > 0 && right > 0)
                        straight = static_cast<float>(left + right);
                    else if (left >= 0)
                        straight = static_cast<float>(left);
                    else if (right >= 0)
                        straight = static_cast<float>(right);
                    else
                        straight = 0;

                    // Sense: from the first toward the last point.
                    const auto& q1 = ks.PointBuf[1];
                    const auto& qn = ks.PointBuf[n];
                    double ca = static_cast<double>(qn.V1) - q1.V1;
                    double cb = static_cast<double>(qn.V2) - q1.V2;
                    const double cc = static_cast<double>(qn.V3) - q1.V3;
                    const double cl = std::sqrt(ca * ca + cb * cb + cc * cc);
                    Check(cl != 0, "Division by zero");
                    ca /= cl, cb /= cl;
                    double cosine = L * ca + M * cb;
                    if (kernel::ArcCosRound(cosine) > kHalfPi) L = -L, M = -M;
                }

                // Back from working-plane to machine coordinates.
                FromPlane(plane, Px, Py, Pz);
                FromPlane(plane, L, M, N);
                for (int i = 1; i <= n; ++i) {
                    auto& p = ks.PointBuf[i];
                    FromPlane(plane, p.V1, p.V2, p.V3);
                }
                kernel::WorkToMachPoint(ks, Px, Py, Pz);
                kernel::NormalizeVec(L, M, N);
                kernel::WorkToMachDir(ks, L, M, N);
                kernel::WorkToMachBufPts(ks);
                if (!onChord) {
                    kernel::CalMaxNormalDev(ks, L, M, N, length);
                }
            }
        }
        st.CurFormErr = straight;

        if (cs.ProbeTouched) {
            c.Host().MarkProbedResult(Px, Py);
            c.WaitApproachPoint(ks.PointBuf[static_cast<size_t>(n + 1)]);
            const float r = st.ProbeDia / 2;
            kernel::MachToWorkDir(ks, L, M, N);
            kernel::MachToWorkPoint(ks, Px, Py, Pz);
            for (int i = 1; i <= n + 1; ++i) {
                auto& p = ks.PointBuf[i];
                kernel::MachToWorkPoint(ks, p.V1, p.V2, p.V3);
            }
            // First and second plane axis of P, the direction and the approach point.
            float* p = nullptr;
            float* q = nullptr;
            float* normal = nullptr;
            float alpha = 0, beta = 0, ax = 0, ay = 0;
            const auto& A = ks.PointBuf[static_cast<size_t>(n + 1)];
            if (plane == 1 || plane == 4)
                p = &Px, q = &Py, normal = &Pz, alpha = L, beta = M, ax = A.V1, ay = A.V2;
            else if (plane == 2)
                p = &Py, q = &Pz, normal = &Px, alpha = M, beta = N, ax = A.V2, ay = A.V3;
            else if (plane == 3)
                p = &Pz, q = &Px, normal = &Py, alpha = N, beta = L, ax = A.V3, ay = A.V1;
            if (p) {
                float c1p, c1q, c2p, c2q;
                if (beta == 0) {
                    c1p = *p, c1q = *q - r, c2p = *p, c2q = *q + r;
                } else if (alpha == 0) {
                    c1p = *p + r, c1q = *q, c2p = *p - r, c2q = *q;
                } else {
                    const double h = std::sqrt(static_cast<double>(alpha) * alpha +
                                               static_cast<double>(beta) * beta);
                    const double sigma = (alpha > 0) == (beta > 0) ? 1 : -1;
                    const float d1 = static_cast<float>(sigma * r * std::fabs(beta) / h);
                    const float d2 = static_cast<float>(r * std::fabs(alpha) / h);
                    c1p = *p + d1, c1q = *q - d2, c2p = *p - d1, c2q = *q + d2;
                }
                const double e1 =
                    std::hypot(static_cast<double>(ax) - c1p, static_cast<double>(ay) - c1q);
                const double e2 =
                    std::hypot(static_cast<double>(ax) - c2p, static_cast<double>(ay) - c2q);
                // The surface lies on the side away from the approach point.
                if (e1 > e2)
                    *p = c1p, *q = c1q;
                else
                    *p = c2p, *q = c2q;
                *normal = 0;
            }
            kernel::WorkToMachDir(ks, L, M, N);
            kernel::WorkToMachBufPts(ks);
            kernel::WorkToMachPoint(ks, Px, Py, Pz);
        }

        kernel::NormalizeVec(L, M, N);
        Check(Finite(Px) && Finite(Py) && Finite(Pz) && Finite(L) && Finite(M) && Finite(N) &&
                  Finite(length) && Finite(straight),
              "Overflow");
        ks.CurDirL = L, ks.CurDirM = M, ks.CurDirN = N;
        if (ks.AutoRecogOn == -1) {
            auto& rec = st.AutoRecogRec;
            rec.Type = "LI";
            rec.V1 = Px, rec.V2 = Py, rec.V3 = Pz, rec.V4 = L, rec.V5 = M, rec.V6 = N;
            rec.V7 = length, rec.V8 = straight;
            return;
        }
        kernel::ElemRecord& rec = PushNew(c);
        rec.Type = "LI";
        rec.V1 = Px, rec.V2 = Py, rec.V3 = Pz, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        rec.V7 = length, rec.V8 = straight;
        c.Host().RecordLearnStep();
    } catch (const std::exception& e) {
        int number = 0;
        if (auto* rt = dynamic_cast<const b::RuntimeError*>(&e))
            number = rt->Number();
        else if (dynamic_cast<const kernel::FloatError*>(&e))
            number = 11;
        else if (dynamic_cast<const kernel::SubscriptError*>(&e))
            number = 9;
        flag = -1;
        c.Counters().prompt.Beep();
        if (ks.AutoRecogOn == -1) return;
        const std::string text =
            c.Msg(372) + "\r\nERROR CODE IS " + std::to_string(number) + "\r\n\"" + e.what() + "\"";
        c.Counters().prompt.MsgBox(text, platform::vbInformation, c.Counters().appTitle);
        if (pointsSaved) putBack();
    }
}

} // namespace commands
