#include "commands/Finishes.h"
#include "commands/GroupSteps.h"
#include "platform/basic/Pi.h"
#include "programlines/CommandCodes.h"
#include "programlines/ToolKinds.h"

#include <cmath>
#include <string>
#include <vector>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;

namespace {

using steps::Check;
using steps::PushNew;

void PointFinish(CommandCycle& c, std::string_view code) {
    auto& ks = c.Kernel();
    if (c.State().CurMeasuCode != code) return;
    const int n = ks.MeasuPtCount;
    if (n < 1 || n > kernel::kPointBufLast)
        throw platform::basic::RuntimeError(9, "Subscript out of range");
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
    c.ArmAgain(); // for the next point of the same kind
}

bool Finite(double v) {
    return std::isfinite(v);
}

using kernel::FromPlane;

// The line a finish makes: a point on it, its unit direction, its length
// and straightness.
struct LineResult {
    float Px = 0, Py = 0, Pz = 0;
    float L = 0, M = 0, N = 0;
    float length = 0, straight = 0;
};

// The taken points and the work system, kept while the fit works in the
// chord system of the points (the copy has slots 0..500).
class ChordCopy {
public:
    ChordCopy(CommandCycle& c, int n)
        : ks_(c.Kernel()), st_(c.State()), n_(n), wcs_(steps::SaveWorkSystem(ks_)) {}
    void Save() {
        for (int i = 1; i <= n_; ++i)
            st_.FitSavPoints[i] = ks_.PointBuf[i];
        wcs_ = steps::SaveWorkSystem(ks_);
        saved_ = true;
    }
    void PutBack() {
        for (int i = 1; i <= n_; ++i)
            ks_.PointBuf[i] = st_.FitSavPoints[i];
        steps::PutWorkSystem(ks_, wcs_);
    }
    bool Saved() const { return saved_; }

private:
    kernel::KernelState& ks_;
    measuring::CommandState& st_;
    int n_;
    steps::WorkSystem wcs_;
    bool saved_ = false;
};

// The two-point line, worked in the work axes from the points projected
// onto the working plane.
void TwoPointLine(kernel::KernelState& ks, int16_t plane, LineResult& r) {
    for (int i = 1; i <= 2; ++i) {
        auto& p = ks.PointBuf[i];
        FromPlane(plane, p.V1, p.V2, p.V3);
    }
    const auto& p1 = ks.PointBuf[1];
    const auto& p2 = ks.PointBuf[2];
    steps::UnitDirection(p1, p2, r.L, r.M, r.N);
    kernel::WorkToMachDir(ks, r.L, r.M, r.N);
    kernel::WorkToMachBufPts(ks);
    r.Px = p1.V1, r.Py = p1.V2, r.Pz = p1.V3;
    const double mx = static_cast<double>(p2.V1) - p1.V1;
    const double my = static_cast<double>(p2.V2) - p1.V2;
    const double mz = static_cast<double>(p2.V3) - p1.V3;
    r.length = static_cast<float>(std::sqrt(mx * mx + my * my + mz * mz));
    r.straight = 0;
}

// Points that lie on their chord: the chord is the line, from point 1 to the
// farthest point. Leaves the points and the work system as taken.
void LineOnChord(kernel::KernelState& ks, int n, ChordCopy& copy, LineResult& r) {
    const auto& q1 = ks.PointBuf[1];
    const auto& qn = ks.PointBuf[n];
    r.L = qn.V1 - q1.V1, r.M = qn.V2 - q1.V2, r.N = qn.V3 - q1.V3;
    r.Px = q1.V1, r.Py = q1.V2, r.Pz = q1.V3;
    double far = 0;
    for (int i = 2; i <= n; ++i) {
        const auto& q = ks.PointBuf[i];
        const double du = static_cast<double>(q.V1) - q1.V1;
        const double dv = static_cast<double>(q.V2) - q1.V2;
        const double dw = static_cast<double>(q.V3) - q1.V3;
        far = std::max(far, std::sqrt(du * du + dv * dv + dw * dw));
    }
    r.length = static_cast<float>(far);
    r.straight = 0;
    kernel::WorkToMachPoint(ks, r.Px, r.Py, r.Pz);
    kernel::NormalizeVec(r.L, r.M, r.N);
    kernel::WorkToMachDir(ks, r.L, r.M, r.N);
    kernel::WorkToMachBufPts(ks);
    copy.PutBack();
}

// Least-squares direction of points 1..n in the chord system (origin point
// 1, X axis towards point n). False when the points lie on their chord.
bool ChordDirection(kernel::KernelState& ks, int n, LineResult& r) {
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
    if (Dx != 0 && Dy != 0) {
        const double k1 = (Su * Sv - dn * Suv) / Dx;
        const double k2 = (Sw * Sv - dn * Svw) / Dy;
        const double h = 1 / std::sqrt(k1 * k1 + 1 + (k2 * k1) * (k2 * k1));
        r.L = static_cast<float>(h), r.M = static_cast<float>(-k1 * h),
        r.N = static_cast<float>(k1 * h * k2);
        return true;
    }
    if (Dz != 0) {
        const double k1 = (Su * Sw - dn * Suw) / Dz;
        const double k2 = (Sv * Sw - dn * Svw) / Dz;
        const double h = 1 / std::sqrt(k1 * k1 + k2 * k2 + 1);
        r.L = static_cast<float>(-k1 * h), r.M = static_cast<float>(-k2 * h),
        r.N = static_cast<float>(h);
        return true;
    }
    return false;
}

// Position, straightness and sense of the fitted direction, in the working
// plane's axes with the points as taken.
void PlaceLine(kernel::KernelState& ks, int n, LineResult& r) {
    const float L = r.L, M = r.M;
    // Position: every point moved along the line onto the perpendicular
    // through point 1; P is their mean.
    const double a0 = ks.PointBuf[1].V1, b0 = ks.PointBuf[1].V2;
    const double lm = std::sqrt(static_cast<double>(L) * L + static_cast<double>(M) * M);
    Check(lm != 0, "Division by zero");
    double sa = 0, sb = 0;
    for (int i = 1; i <= n; ++i) {
        const auto& p = ks.PointBuf[i];
        const double t = ((a0 - p.V1) * L + (b0 - p.V2) * M) / lm;
        sa += p.V1 + L * t;
        sb += p.V2 + M * t;
    }
    r.Px = static_cast<float>(sa / n), r.Py = static_cast<float>(sb / n), r.Pz = 0;

    // Straightness: widest points left and right of the line.
    double left = -100000, right = -100000;
    for (int i = 1; i <= n; ++i) {
        const auto& p = ks.PointBuf[i];
        const double da = static_cast<double>(p.V1) - r.Px;
        const double db = static_cast<double>(p.V2) - r.Py;
        const double t = (da * L + db * M) / lm;
        const double ea = da - L * t, eb = db - M * t;
        const double d = std::sqrt(ea * ea + eb * eb);
        const double side = L * db - M * da;
        if (side > 0 && d > left) left = d;
        if (side < 0 && d > right) right = d;
    }
    if (left > 0 && right > 0)
        r.straight = static_cast<float>(left + right);
    else if (left >= 0)
        r.straight = static_cast<float>(left);
    else if (right >= 0)
        r.straight = static_cast<float>(right);
    else
        r.straight = 0;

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
    if (kernel::ArcCosRound(cosine) > platform::basic::kPi / 2) r.L = -L, r.M = -M;
}

// The line of more than two points projected onto the working plane,
// fitted in their chord system; back in machine coordinates.
void FitLine(kernel::KernelState& ks, int n, int16_t plane, ChordCopy& copy, LineResult& r) {
    copy.Save();
    const auto& p1 = ks.PointBuf[1];
    const auto& pn = ks.PointBuf[n];
    ks.WcsOrgX = p1.V1, ks.WcsOrgY = p1.V2, ks.WcsOrgZ = p1.V3;
    float xl = pn.V1 - p1.V1, xm = pn.V2 - p1.V2, xn = pn.V3 - p1.V3;
    kernel::NormalizeVec(xl, xm, xn);
    ks.WcsXL = xl, ks.WcsXM = xm, ks.WcsXN = xn;
    kernel::MachToWorkBufPts(ks);

    const bool onChord = !ChordDirection(ks, n, r);
    if (onChord) LineOnChord(ks, n, copy, r);
    Check(Finite(r.L) && Finite(r.M) && Finite(r.N), "Overflow");
    if (!onChord) {
        kernel::WorkToMachDir(ks, r.L, r.M, r.N);
        kernel::NormalizeVec(r.L, r.M, r.N);
        copy.PutBack();
        PlaceLine(ks, n, r);
    }

    // Back from working-plane to machine coordinates.
    FromPlane(plane, r.Px, r.Py, r.Pz);
    FromPlane(plane, r.L, r.M, r.N);
    for (int i = 1; i <= n; ++i) {
        auto& p = ks.PointBuf[i];
        FromPlane(plane, p.V1, p.V2, p.V3);
    }
    kernel::WorkToMachPoint(ks, r.Px, r.Py, r.Pz);
    kernel::NormalizeVec(r.L, r.M, r.N);
    kernel::WorkToMachDir(ks, r.L, r.M, r.N);
    kernel::WorkToMachBufPts(ks);
    if (!onChord) kernel::CalMaxNormalDev(ks, r.L, r.M, r.N, r.length);
}

// After a probe touch the line moves by the probe radius to the side away
// from the approach point, judged against the touches (none for an image
// tool's line).
void ProbeOffsetLine(CommandCycle& c, int n, int16_t plane, bool fromTouches, LineResult& r) {
    auto& ks = c.Kernel();
    c.Host().MarkProbedResult(r.Px, r.Py);
    c.WaitApproachPoint(ks.PointBuf[static_cast<size_t>(n + 1)]);
    const float rad = c.State().ProbeDia / 2;
    kernel::MachToWorkDir(ks, r.L, r.M, r.N);
    kernel::MachToWorkPoint(ks, r.Px, r.Py, r.Pz);
    for (int i = 1; i <= n + 1; ++i) {
        auto& p = ks.PointBuf[i];
        kernel::MachToWorkPoint(ks, p.V1, p.V2, p.V3);
    }
    // First and second plane axis of P and of the direction; the plane pair
    // of a point.
    float* p = nullptr;
    float* q = nullptr;
    float* normal = nullptr;
    float alpha = 0, beta = 0;
    steps::PlanePoint (*pair)(const kernel::ElemRecord&) = nullptr;
    if (plane == 1 || plane == 4) {
        p = &r.Px, q = &r.Py, normal = &r.Pz, alpha = r.L, beta = r.M;
        pair = [](const kernel::ElemRecord& e) { return steps::PlanePoint{e.V1, e.V2}; };
    } else if (plane == 2) {
        p = &r.Py, q = &r.Pz, normal = &r.Px, alpha = r.M, beta = r.N;
        pair = [](const kernel::ElemRecord& e) { return steps::PlanePoint{e.V2, e.V3}; };
    } else if (plane == 3) {
        p = &r.Pz, q = &r.Px, normal = &r.Py, alpha = r.N, beta = r.L;
        pair = [](const kernel::ElemRecord& e) { return steps::PlanePoint{e.V3, e.V1}; };
    }
    if (p) {
        std::vector<steps::PlanePoint> touches;
        if (fromTouches)
            for (int i = 1; i <= n; ++i)
                touches.push_back(pair(ks.PointBuf[i]));
        steps::PlanePoint at{*p, *q};
        steps::MoveAcrossAwayFromApproach(c, at, alpha, beta, touches,
                                          pair(ks.PointBuf[static_cast<size_t>(n + 1)]), rad);
        *p = static_cast<float>(at.a), *q = static_cast<float>(at.b);
        *normal = 0;
    }
    kernel::WorkToMachDir(ks, r.L, r.M, r.N);
    kernel::WorkToMachBufPts(ks);
    kernel::WorkToMachPoint(ks, r.Px, r.Py, r.Pz);
}

// The line as record "LI": the recognition's trial record, or record 1 of
// the element stack with its teach step.
void StoreLine(CommandCycle& c, const LineResult& r) {
    auto& ks = c.Kernel();
    ks.CurDirL = r.L, ks.CurDirM = r.M, ks.CurDirN = r.N;
    kernel::ElemRecord& rec = ks.AutoRecogOn == -1 ? c.State().AutoRecogRec : PushNew(c);
    rec.Type = "LI";
    rec.V1 = r.Px, rec.V2 = r.Py, rec.V3 = r.Pz, rec.V4 = r.L, rec.V5 = r.M, rec.V6 = r.N;
    rec.V7 = r.length, rec.V8 = r.straight;
    if (ks.AutoRecogOn != -1) c.Host().RecordLearnStep();
}

// A line that could not be made: flag -1, beep, and (outside a trial) message
// 372 with the fault's number and text.
void LineFailure(CommandCycle& c, const std::exception& e, int16_t& flag) {
    int number = 0;
    if (auto* rt = dynamic_cast<const platform::basic::RuntimeError*>(&e))
        number = rt->Number();
    else if (dynamic_cast<const kernel::FloatError*>(&e))
        number = 11;
    else if (dynamic_cast<const kernel::SubscriptError*>(&e))
        number = 9;
    flag = -1;
    c.Counters().prompt.Beep();
    if (c.Kernel().AutoRecogOn == -1) return;
    // An approach point among the touches: its own words, or none while the
    // cycle waits for another.
    if (steps::ToldInOwnWords(c, &e)) return;
    const std::string text =
        c.Msg(372) + "\r\nERROR CODE IS " + std::to_string(number) + "\r\n\"" + e.what() + "\"";
    c.Counters().prompt.MsgBox(text, platform::vbInformation, c.Counters().appTitle);
}

} // namespace

void CalPointMeasu(CommandCycle& c) {
    PointFinish(c, codes::kPoint);
}

void CalBallEndMeasu(CommandCycle& c) {
    PointFinish(c, codes::kBallEndPoint);
}

void CalLineMeasu(CommandCycle& c, int16_t& flag) {
    CalLineMeasu(c, measuring::Measurement::TakenPoints(), flag);
}

void CalLineMeasu(CommandCycle& c, const measuring::Measurement& m, int16_t& flag) {
    flag = 0;
    auto& ks = c.Kernel();
    if (c.State().CurMeasuCode != codes::kLine) return;

    const int n = ks.MeasuPtCount;
    const int16_t plane = ks.WorkPlane;
    ChordCopy copy(c, n);
    try {
        const bool image = m.tool.IsLine();
        // The fit keeps a copy of the points (slots 0..500) and the approach
        // point follows the last one. The image line takes no points: the
        // tool may have kept more than the copy holds.
        if (n < 2 || (n > kLineFitLast && !image))
            throw platform::basic::RuntimeError(9, "Subscript out of range");
        LineResult r;
        if (image) {
            // The image line tool's line, as machine coordinates.
            const measuring::ToolLine& t = m.tool.line;
            r = {t.X, t.Y, 0, t.L, t.M, 0, t.Len, t.Straight};
        } else {
            // Onto the working plane: (u, v, 0) in the plane's axes.
            kernel::ProjectBufPtsOnPlane(ks, n);
            if (n == 2)
                TwoPointLine(ks, plane, r);
            else
                FitLine(ks, n, plane, copy, r);
        }
        c.State().CurFormErr = r.straight;
        if (c.Counters().cs.ProbeTouched) ProbeOffsetLine(c, n, plane, !image, r);

        kernel::NormalizeVec(r.L, r.M, r.N);
        Check(Finite(r.Px) && Finite(r.Py) && Finite(r.Pz) && Finite(r.L) && Finite(r.M) &&
                  Finite(r.N) && Finite(r.length) && Finite(r.straight),
              "Overflow");
        StoreLine(c, r);
    } catch (const std::exception& e) {
        LineFailure(c, e, flag);
        if (flag == -1 && ks.AutoRecogOn != -1 && copy.Saved()) copy.PutBack();
    }
}

} // namespace commands
