/*
 * Turns taken points, or a circle or arc found by the image tool, into circle, arc and ellipse
 * records. A finish on points checks the count, takes the approach point after a probe touch,
 * fits, projects the points onto the working plane, corrects for the probe tip and converts the
 * result to machine coordinates before it stores a record. The steps share the kernel state: the
 * point buffer, which projection overwrites, the work matrix, which carries solutions between
 * calls, and the work origin. AutoRecognize runs the line, circle and arc finishes as trials,
 * restoring that state between them, to choose a command.
 */
#include "commands/CircleGroup.h"
#include "commands/ElementArming.h"
#include "commands/ElementGroups.h"
#include "commands/EllipseForm.h"
#include "commands/FinishTable.h"
#include "commands/Finishes.h"
#include "commands/GroupSteps.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Pi.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/ToolKinds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/Ellipse.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;

namespace {

using kernel::FromPlane;
using kernel::ToPlane;
using steps::Check;
using steps::Finite;
using steps::FittedOrTold;
using steps::PushNew;

// The working plane's normal in machine coordinates.
void PlaneNormal(kernel::KernelState& ks, float& L, float& M, float& N) {
    // Planes 2 and 3 have the work X and Y axis as normal, which still has to be turned into
    // machine directions. The work Z axis is already held in machine coordinates, so that branch
    // returns before the conversion, which would otherwise turn it twice.
    if (ks.WorkPlane == 2)
        L = 1, M = 0, N = 0;
    else if (ks.WorkPlane == 3)
        L = 0, M = 1, N = 0;
    else {
        L = ks.WcsZL, M = ks.WcsZM, N = ks.WcsZN;
        return;
    }
    kernel::WorkToMachDir(ks, L, M, N);
}

// Plane centre (u, v) and height h to machine coordinates.
void CentreToMach(kernel::KernelState& ks, float u, float v, float h, float& X, float& Y,
                  float& Z) {
    // FromPlane reorders the three values in place from plane order (u, v, height) to work X, Y,
    // Z; only then can they be converted as a work point.
    FromPlane(ks.WorkPlane, u, v, h);
    X = u, Y = v, Z = h;
    kernel::WorkToMachPoint(ks, X, Y, Z);
}

// Slot n + 1 must exist too, because the approach point is stored and projected there. With a last
// slot of 1000 at most 999 points pass.
void CheckCount(const kernel::KernelState& ks, int least) {
    const int n = ks.MeasuPtCount;
    if (n < least || n + 1 > kernel::kPointBufLast)
        throw platform::basic::RuntimeError(9, "Subscript out of range");
}

// Step F3: the approach point after a probe touch, in the slot after the
// last point. ProbeTouched stays set for the compensation.
void TakeApproachPoint(CommandCycle& c) {
    auto& cs = c.Counters().cs;
    if (!cs.ProbeTouched) return;
    auto& ks = c.Kernel();
    c.WaitApproachPoint(ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount + 1)]);
    // Set again after the wait, so the compensation sees the touch whatever the wait did to the
    // flag.
    cs.ProbeTouched = true;
}

// The frame of a finish from at least `least` taken points: the count
// checked, the approach point taken, then `fit` on the n points.
template <class Fit>
void FromPoints(CommandCycle& c, int16_t& flag, std::string_view code, int least, Fit&& fit) {
    steps::RunFinish(c, flag, code, true, [&] {
        auto& ks = c.Kernel();
        // The count is checked before the approach point is taken, since that writes to slot n +
        // 1.
        CheckCount(ks, least);
        const int n = ks.MeasuPtCount;
        TakeApproachPoint(c);
        fit(n, ks, c.State());
    });
}

// Moves the work origin for a fit and puts it back on every exit.
class MovedOrigin {
public:
    // Only records the origin; nothing moves until MoveTo. The copy in ks is written as well, but
    // Restore relies on the members here, so a change to the kernel's saved origin during a fit
    // does not affect it.
    explicit MovedOrigin(kernel::KernelState& ks) : ks_(ks) {
        ks.SavedOrgX = ks.WcsOrgX, ks.SavedOrgY = ks.WcsOrgY, ks.SavedOrgZ = ks.WcsOrgZ;
        x_ = ks.WcsOrgX, y_ = ks.WcsOrgY, z_ = ks.WcsOrgZ;
    }
    void MoveTo(float x, float y, float z) {
        ks_.WcsOrgX = x, ks_.WcsOrgY = y, ks_.WcsOrgZ = z;
        moved_ = true;
    }
    void Restore() {
        // Makes a second call harmless: FitCircleAt restores early on success, and the destructor
        // then finds nothing to do.
        if (!moved_) return;
        ks_.WcsOrgX = x_, ks_.WcsOrgY = y_, ks_.WcsOrgZ = z_;
        moved_ = false;
    }
    ~MovedOrigin() { Restore(); }

private:
    kernel::KernelState& ks_;
    float x_, y_, z_;
    bool moved_ = false;
};

// Least-squares circle with the origin at `org` (machine coordinates):
// centre in work coordinates of the real origin and the diameter. False
// when the fit failed (origin already back).
bool FitCircleAt(kernel::KernelState& ks, float ox, float oy, float oz, float& X, float& Y,
                 float& Z, double& D) {
    MovedOrigin origin(ks);
    // ox, oy and oz are passed by value, so a caller may hand in the same variables for the origin
    // and for the resulting centre, as CalSpaceCircleMeasu does.
    origin.MoveTo(ox, oy, oz);
    int16_t fflag = 0;
    kernel::FitCircle(ks, X, Y, Z, fflag);
    if (fflag == -1) return false;
    // The fitted centre is relative to the moved origin, so it goes to machine coordinates while
    // that origin is in force, and back to work coordinates only after Restore. Swapping these
    // steps would shift the centre by the distance between the two origins.
    kernel::WorkToMachPoint(ks, X, Y, Z);
    origin.Restore();
    kernel::MachToWorkPoint(ks, X, Y, Z);
    // The fit's solution is read from column 4 as the coefficients of x^2 + y^2 + a x + bb y + cc
    // = 0, so WorkMatrix must not be reused before this. A circle of radius 5 about the origin has
    // 0, 0 and -25, hence d2 = 100 and a diameter of 10.
    const double a = ks.WorkMatrix[1][4], bb = ks.WorkMatrix[2][4], cc = ks.WorkMatrix[3][4];
    const double d2 = a * a + bb * bb - 4 * cc;
    Check(d2 >= 0, "Invalid procedure call");
    D = std::sqrt(d2);
    return true;
}

// Least-squares circle about point 1, then the points (and the approach
// point) onto the working plane: the centre in plane coordinates and the
// diameter. False when the fit failed.
bool PlaneCircleAboutFirst(kernel::KernelState& ks, int n, float& uc, float& vc, double& D) {
    float X = 0, Y = 0, Z = 0;
    const auto& p1 = ks.PointBuf[1];
    if (!FitCircleAt(ks, p1.V1, p1.V2, p1.V3, X, Y, Z, D)) return false;
    // Done after the fit, because it overwrites the buffered points with plane coordinates. The
    // count n + 1 takes the approach point along, so that its distance from the centre can be
    // compared with those of the touches.
    kernel::ProjectBufPtsOnPlane(ks, n + 1);
    ToPlane(ks.WorkPlane, X, Y, Z);
    uc = X, vc = Y;
    return true;
}

// Circle through three plane points by the solver: centre and diameter.
bool SolveThreePoints(kernel::KernelState& ks, float& uc, float& vc, double& D) {
    // Expects points already projected, with V1 and V2 as plane coordinates. Each row states a u +
    // bb v + cc = -(u^2 + v^2). The points (1, 0), (0, 1) and (-1, 0) give 0, 0 and -1, that is
    // centre (0, 0) and diameter 2.
    auto& w = ks.WorkMatrix;
    for (int i = 1; i <= 3; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        w[i][1] = p.V1, w[i][2] = p.V2, w[i][3] = 1;
        w[i][4] = -(p.V1 * p.V1 + p.V2 * p.V2);
    }
    // Three points on one line leave the system without a solution; the caller then reports the
    // failure and uc, vc and D stay as they were.
    if (!kernel::SolveLinearSysQuiet(ks, 3)) return false;
    const double a = w[1][4], bb = w[2][4], cc = w[3][4];
    uc = static_cast<float>(-a / 2), vc = static_cast<float>(-bb / 2);
    const double d2 = a * a + bb * bb - 4 * cc;
    Check(d2 >= 0, "Invalid procedure call");
    D = std::sqrt(d2);
    return true;
}

// The distances of points 1..n from (uc, vc).
steps::TouchBand PlaneTouches(const kernel::KernelState& ks, float uc, float vc) {
    steps::TouchBand band;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        // Widened before subtracting, so the small differences between the distances are not lost
        // to float rounding.
        band.Add(std::hypot(static_cast<double>(p.V1) - uc, static_cast<double>(p.V2) - vc));
    }
    return band;
}

// Largest minus smallest distance of points 1..n from (uc, vc).
float Roundness(const kernel::KernelState& ks, float uc, float vc) {
    const steps::TouchBand band = PlaneTouches(ks, uc, vc);
    return static_cast<float>(std::max(0.0, band.farthest) - std::min(band.nearest, 999999999.0));
}

// Valid only once slot n + 1 has been filled and projected like the touches.
float ApproachDistance(const kernel::KernelState& ks, float uc, float vc) {
    const auto& a = ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount + 1)];
    return static_cast<float>(
        std::hypot(static_cast<double>(a.V1) - uc, static_cast<double>(a.V2) - vc));
}

// After a probe touch the diameter grows by the tip when the approach point
// stands inside the touches (a bore), else it shrinks by the tip (a boss);
// the touch is used up.
void CompensateDiameter(CommandCycle& c, float uc, float vc, double& D) {
    auto& cs = c.Counters().cs;
    if (!cs.ProbeTouched) return;
    const auto& ks = c.Kernel();
    // The tip centre stands off the surface by a tip radius on both sides, so the whole tip
    // diameter applies. With a tip of 2, a fitted 20 becomes 22 for a bore and 18 for a boss.
    if (steps::ApproachInside(c, PlaneTouches(ks, uc, vc), ApproachDistance(ks, uc, vc)))
        D += c.State().ProbeDia;
    else
        D -= c.State().ProbeDia;
    cs.ProbeTouched = false;
}

// The image tool's circle, in stage coordinates: no points, no approach
// point, the work Z axis straight up.
void ToolCircleFinish(CommandCycle& c, const measuring::ToolCircle& tool, int16_t& flag) {
    auto& ks = c.Kernel();
    steps::RunFinish(c, flag, codes::kCircle, true, [&] {
        const float X = tool.CX, Y = tool.CY, dia = 2 * tool.R;
        const float form = std::fabs(tool.Form);
        // Checked after narrowing to float, where a large double can become infinite, and before
        // PushNew, so a refused result leaves no half-filled record behind.
        Check(Finite({X, Y, dia, form}), "Overflow");
        ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
        c.State().CurFormErr = form;
        kernel::ElemRecord& rec = PushNew(c);
        rec.Type = "CI";
        rec.V1 = X, rec.V2 = Y, rec.V3 = 0, rec.V4 = 0, rec.V5 = 0, rec.V6 = 1;
        rec.V7 = dia, rec.V8 = form;
        c.Host().RecordLearnStep();
    });
}

// The image tool's arc, in stage coordinates; the arc armed as its circle
// variant stores it as a circle.
void ToolArcFinish(CommandCycle& c, const measuring::ToolArc& tool, int16_t& flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    const bool variant = c.ArcArmedAsCircle();
    steps::RunFinish(c, flag, codes::kArc, true, [&] {
        const float X = tool.CX, Y = tool.CY, dia = 2 * tool.R;
        const float form = std::fabs(tool.Form), W = tool.Sweep;
        Check(Finite({X, Y, dia, form, W, tool.StartAng, tool.EndAng}), "Overflow");
        ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
        st.CurFormErr = form;
        // The reference is the angle from which a counter-clockwise
        // sweep of W reaches the other one.
        const double d = static_cast<double>(tool.StartAng) - tool.EndAng;
        // For d > 0 the counter-clockwise sweep from the end angle to the start angle is d, and
        // the opposite one is 2 pi - d; for d <= 0 the roles change. The sweep nearer to W wins.
        // Start 3.0, end 1.0 and W = 2.0 give d = 2.0, an exact match, so the end angle becomes
        // the reference. A tie keeps the start angle.
        bool useEnd = false;
        if (d > 0)
            useEnd = std::fabs(d - W) < std::fabs(kernel::kTwoPi - d - W);
        else
            useEnd = std::fabs(-d - W) > std::fabs(kernel::kTwoPi + d - W);
        const double a = useEnd ? tool.EndAng : tool.StartAng;
        kernel::ElemRecord& rec = PushNew(c);
        rec.V1 = X, rec.V2 = Y, rec.V3 = 0, rec.V4 = 0, rec.V5 = 0, rec.V6 = 1;
        if (variant) {
            rec.Type = "CI";
            // A circle keeps its diameter in V7 and its form error in V8, where an arc has its
            // reference direction; the slots only an arc uses are set to zero.
            rec.V7 = dia, rec.V8 = form, rec.V9 = 0, rec.V10 = 0, rec.V11 = 0, rec.V12 = 0;
            c.Host().RecordLearnStepAs(std::string(codes::kArcAsCircle));
        } else {
            rec.Type = "AR";
            // The reference is stored as a unit vector, not as an angle, in the same slots the arc
            // finish from points uses.
            rec.V7 = static_cast<float>(std::cos(a)), rec.V8 = static_cast<float>(std::sin(a));
            rec.V9 = 0, rec.V10 = dia, rec.V11 = W, rec.V12 = form;
            c.Host().RecordLearnStep();
        }
    });
}

// The tool's element is taken by the command it belongs to, outside the
// recognition's trials.
bool TakesTool(CommandCycle& c, std::string_view code, bool toolGave) {
    // A tool result of the wrong kind, or one present while another command is armed, is passed
    // over and the command finishes from its points. Trials are excluded because the tool finishes
    // push a record and learn a step, which a trial must not do.
    return toolGave && c.State().CurMeasuCode == code && c.Kernel().AutoRecogOn != -1;
}

} // namespace

void CalCircleMeasu(CommandCycle& c, const measuring::Measurement& m, int16_t& flag) {
    if (TakesTool(c, codes::kCircle, m.tool.IsCircle()))
        ToolCircleFinish(c, m.tool.circle, flag);
    else
        CalCircleMeasu(c, flag);
}

void CalArcMeasu(CommandCycle& c, const measuring::Measurement& m, int16_t& flag) {
    if (TakesTool(c, codes::kArc, m.tool.IsArc()))
        ToolArcFinish(c, m.tool.arc, flag);
    else
        CalArcMeasu(c, flag);
}

void CalCircleMeasu(CommandCycle& c, int16_t& flag) {
    auto& cs = c.Counters().cs;
    FromPoints(c, flag, codes::kCircle, 3, [&](const int n, auto& ks, auto& st) {
        // In a trial the result goes to AutoRecogRec and the finish ends without pushing a record
        // or learning a step.
        const bool trial = ks.AutoRecogOn == -1;
        float uc = 0, vc = 0;
        double D = 0;
        float form = 0;
        if (n == 3) {
            kernel::ProjectBufPtsOnPlane(ks, n + 1);
            const auto& p1 = ks.PointBuf[1];
            const auto& p2 = ks.PointBuf[2];
            const auto& p3 = ks.PointBuf[3];
            const float x1 = p1.V1, y1 = p1.V2, x2 = p2.V1, y2 = p2.V2, x3 = p3.V1, y3 = p3.V2;
            // Squared distances from the plane origin. Subtracting the circle equations of two
            // points removes the constant term, leaving two linear equations for Dc and Ec.
            const float s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
            float Dc = 0, Ec = 0;
            bool none = false;
            // With equal abscissas the first difference holds Ec alone and the general formula
            // would divide by zero. There is no circle if points 1 and 2 coincide or all three
            // share the abscissa.
            if (x2 - x1 == 0) {
                if (y2 - y1 == 0 || x3 - x2 == 0)
                    none = true;
                else {
                    Ec = (y1 * y1 - y2 * y2) / (y2 - y1);
                    Dc = -((s3 - s2) + Ec * (y3 - y2)) / (x3 - x2);
                }
            } else {
                // Zero when the three points lie on one line: (0, 0), (1, 1) and (2, 2) give -1 *
                // 1 / 1 + 1 = 0.
                const float Nn = (y1 - y2) * (x3 - x2) / (x2 - x1) + (y3 - y2);
                if (Nn == 0)
                    none = true;
                else {
                    Ec = -((s1 - s2) * (x3 - x2) / (x2 - x1) + (s3 - s2)) / Nn;
                    Dc = ((y1 - y2) * Ec + (s1 - s2)) / (x2 - x1);
                }
            }
            if (none) {
                flag = -1;
                c.Counters().prompt.MsgBox(c.Msg(1409), platform::vbInformation);
                return;
            }
            // The constant term follows from putting point 1 into the circle equation.
            const float Fc = -(s1 + Dc * x1 + Ec * y1);
            uc = -Dc / 2, vc = -Ec / 2;
            const float r2 = (Dc / 2) * (Dc / 2) + (Ec / 2) * (Ec / 2) - Fc;
            Check(r2 >= 0, "Invalid procedure call");
            const float r = std::sqrt(r2);
            D = 2.0 * r;
            if (trial && r > kTrialCircleLimit) flag = -1;
        } else {
            if (!FittedOrTold(c, PlaneCircleAboutFirst(ks, n, uc, vc, D))) {
                flag = -1;
                return;
            }
            if (trial && D > kTrialCircleLimit) flag = -1;
        }
        // Must come before the compensation: it passes on the diameter as touched, and
        // CompensateDiameter clears ProbeTouched.
        if (cs.ProbeTouched) c.Host().MarkProbedResult(static_cast<float>(D), 0);
        CompensateDiameter(c, uc, vc, D);
        // Three points lie on their circle exactly, so the form error stays 0. For more, the tip
        // needs no correction here, because an equal offset in all distances cancels in their
        // difference.
        if (n > 3) form = Roundness(ks, uc, vc);

        float X = 0, Y = 0, Z = 0, L = 0, M = 0, N = 0;
        CentreToMach(ks, uc, vc, 0, X, Y, Z);
        PlaneNormal(ks, L, M, N);
        const float dia = static_cast<float>(D);
        Check(Finite({X, Y, Z, L, M, N, dia, form}), "Overflow");
        st.CurFormErr = form;
        // PushNew is evaluated only outside a trial, so a trial adds no element.
        kernel::ElemRecord& rec = trial ? st.AutoRecogRec : PushNew(c);
        rec.Type = "CI";
        rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        rec.V7 = dia, rec.V8 = form;
        if (trial) return;
        c.Host().RecordLearnStep();
    });
}

void CalSpaceCircleMeasu(CommandCycle& c, int16_t& flag) {
    FromPoints(c, flag, codes::kSpaceCircle, 3, [&](const int n, auto& ks, auto& st) {
        float uc = 0, vc = 0, h = 0, form = 0;
        double D = 0;
        if (n == 3) {
            // Unlike the plain circle, this one keeps the height returned by the projection and
            // places the centre there instead of at height 0.
            h = kernel::ProjectBufPtsOnPlane(ks, n + 1);
            if (!FittedOrTold(c, SolveThreePoints(ks, uc, vc, D))) {
                flag = -1;
                return;
            }
        } else {
            // First centre from the work origin, then refitted about it.
            float X = 0, Y = 0, Z = 0;
            int16_t fflag = 0;
            kernel::FitCircle(ks, X, Y, Z, fflag);
            if (!FittedOrTold(c, fflag != -1)) {
                flag = -1;
                return;
            }
            // FitCircleAt takes its origin in machine coordinates, while the first fit delivers
            // the centre in work coordinates.
            kernel::WorkToMachPoint(ks, X, Y, Z);
            if (!FittedOrTold(c, FitCircleAt(ks, X, Y, Z, X, Y, Z, D))) {
                flag = -1;
                return;
            }
            // Both fits need the points as taken, so the projection waits until they are done. The
            // fitted height is dropped in favour of h; only the two plane coordinates of the
            // centre are used.
            h = kernel::ProjectBufPtsOnPlane(ks, n + 1);
            ToPlane(ks.WorkPlane, X, Y, Z);
            uc = X, vc = Y;
            form = Roundness(ks, uc, vc);
        }
        CompensateDiameter(c, uc, vc, D);
        float X = 0, Y = 0, Z = 0, L = 0, M = 0, N = 0;
        CentreToMach(ks, uc, vc, h, X, Y, Z);
        PlaneNormal(ks, L, M, N);
        const float dia = static_cast<float>(D);
        Check(Finite({X, Y, Z, L, M, N, dia, form}), "Overflow");
        st.CurFormErr = form;
        kernel::ElemRecord& rec = PushNew(c);
        rec.Type = "CI";
        rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        rec.V7 = dia, rec.V8 = form;
        c.Host().RecordLearnStep();
    });
}

void ArcExtent(float a1, float am, float a2, bool& startAtLast, float& W) {
    // The middle angle lying outside the range between the ends means the arc runs through the
    // zero direction. A middle angle equal to an end counts as no crossing.
    const bool crossing = (a1 < am && a2 < am) || (a1 > am && a2 > am);
    if (crossing) {
        // The start is the end from which the arc runs counter-clockwise. In degrees, 350, 10 and
        // 30 cross zero: the start stays at the first point and the sweep is 360 - 320 = 40.
        // Without a crossing, 90, 60 and 30 start at the last point with a sweep of 60.
        startAtLast = a2 >= a1;
        W = static_cast<float>(kernel::kTwoPi - (std::max(a1, a2) - std::min(a1, a2)));
    } else {
        startAtLast = a2 < a1;
        W = std::fabs(a1 - a2);
    }
}

void CalArcMeasu(CommandCycle& c, int16_t& flag) {
    FromPoints(c, flag, codes::kArc, 3, [&](const int n, auto& ks, auto& st) {
        const bool trial = ks.AutoRecogOn == -1;
        const bool variant = c.ArcArmedAsCircle();
        float uc = 0, vc = 0, form = 0;
        double D = 0;
        if (n == 3) {
            kernel::ProjectBufPtsOnPlane(ks, n + 1);
            if (!FittedOrTold(c, SolveThreePoints(ks, uc, vc, D))) {
                flag = -1;
                return;
            }
        } else {
            if (!FittedOrTold(c, PlaneCircleAboutFirst(ks, n, uc, vc, D))) {
                flag = -1;
                return;
            }
            // Measured only for more than three points, which a circle need not meet exactly.
            form = Roundness(ks, uc, vc);
        }
        CompensateDiameter(c, uc, vc, D);

        // Angles of the first, middle and last point about the centre.
        auto angle = [&](int i, float& du, float& dv) {
            const auto& p = ks.PointBuf[static_cast<size_t>(i)];
            // Directions are taken about the fitted centre in plane coordinates, so the points
            // must be projected by now, as both branches above ensure.
            du = p.V1 - uc, dv = p.V2 - vc;
            float dz = 0;
            kernel::NormalizeVec(du, dv, dz);
            return kernel::CalVecAngle(du, dv);
        };
        float u1, v1, um, vm, u2, v2;
        const float a1 = angle(1, u1, v1);
        // The middle reference point: point 2 for three points, else n \ 2.
        const float am = angle(std::max(2, n / 2), um, vm);
        const float a2 = angle(n, u2, v2);
        bool startAtLast = false;
        float W = 0;
        // Relies on the points being taken in order along the arc: the middle one alone decides
        // between the two arcs that join the ends.
        ArcExtent(a1, am, a2, startAtLast, W);
        float Su = startAtLast ? u2 : u1, Sv = startAtLast ? v2 : v1, Sw = 0;
        kernel::NormalizeVec(Su, Sv, Sw);
        // The start is a direction, not a point, so it is turned by WorkToMachDir and the work
        // origin plays no part.
        FromPlane(ks.WorkPlane, Su, Sv, Sw);
        kernel::WorkToMachDir(ks, Su, Sv, Sw);

        float X = 0, Y = 0, Z = 0, L = 0, M = 0, N = 0;
        CentreToMach(ks, uc, vc, 0, X, Y, Z);
        PlaneNormal(ks, L, M, N);
        const float dia = static_cast<float>(D);
        Check(Finite({X, Y, Z, L, M, N, dia, form, Su, Sv, Sw, W}), "Overflow");
        st.CurFormErr = form;
        kernel::ElemRecord& rec = trial ? st.AutoRecogRec : PushNew(c);
        rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        if (variant) {
            rec.Type = "CI";
            rec.V7 = dia, rec.V8 = form, rec.V9 = 0, rec.V10 = 0, rec.V11 = 0, rec.V12 = 0;
        } else {
            rec.Type = "AR";
            // V11 is where AutoRecognize reads the sweep of its arc trial.
            rec.V7 = Su, rec.V8 = Sv, rec.V9 = Sw, rec.V10 = dia, rec.V11 = W, rec.V12 = form;
        }
        if (trial) return;
        if (variant) {
            // The taught step carries the variant's own code.
            c.Host().RecordLearnStepAs(std::string(codes::kArcAsCircle));
        } else {
            c.Host().RecordLearnStep();
        }
    });
}

void CalEllipseMeasu(CommandCycle& c, int16_t& flag) {
    auto& cs = c.Counters().cs;
    FromPoints(c, flag, codes::kEllipse, 5, [&](const int n, auto& ks, auto& st) {
        float uc = 0, vc = 0, A = 0, B = 0, Su = 1, Sv = 0;
        if (n == 5) {
            kernel::ProjectBufPtsOnPlane(ks, n + 1);
            // Conic p u^2 + u v + q v^2 + r u + s v + t = 0, the u v term fixed at 1.
            auto& w = ks.WorkMatrix;
            for (int i = 1; i <= 5; ++i) {
                const auto& p = ks.PointBuf[static_cast<size_t>(i)];
                // The columns hold the unknowns in the order p, r, q, s, t; the fixed u v term
                // goes to the right-hand side. The solution is read back in the same order.
                w[i][1] = p.V1 * p.V1, w[i][2] = p.V1, w[i][3] = p.V2 * p.V2, w[i][4] = p.V2;
                w[i][5] = 1, w[i][6] = -p.V1 * p.V2;
            }
            if (!FittedOrTold(c, kernel::SolveLinearSysQuiet(ks, 5))) {
                flag = -1;
                return;
            }
            // Copied out first, because the system for the centre reuses the same matrix.
            const float P = w[1][6], R = w[2][6], Q = w[3][6], S = w[4][6], T = w[5][6];
            // Centre: where the conic's gradient vanishes.
            w[1][1] = -2 * P, w[1][2] = -1, w[1][3] = R;
            w[2][1] = -1, w[2][2] = -2 * Q, w[2][3] = S;
            if (!FittedOrTold(c, kernel::SolveLinearSysQuiet(ks, 2))) {
                flag = -1;
                return;
            }
            uc = w[1][3], vc = w[2][3];
            // About its centre the conic reads P u^2 + u v + Q v^2 = e - T. Multiplying by k makes
            // the right side 1; e equal to T leaves no curve to scale.
            const float e = P * uc * uc + Q * vc * vc + uc * vc;
            Check(e - T != 0, "Division by zero");
            const float k = 1 / (e - T);
            const double p2 = static_cast<double>(k) * P, q2 = static_cast<double>(k) * Q;
            const double m = p2 + q2;
            // Discriminant for the eigenvalues of the scaled quadratic form, whose matrix has p2
            // and q2 on the diagonal and k / 2 beside it. The eigenvectors are the directions of
            // the axes.
            const double d = m * m - 4 * (p2 * q2 - static_cast<double>(k) * k / 4);
            Check(d >= 0, "Invalid procedure call");
            const double l1 = (m + std::sqrt(d)) / 2, l2 = (m - std::sqrt(d)) / 2;
            Check(l1 != 0 && l2 != 0, "Division by zero");
            // Full axis lengths: eigenvalues 0.04 and 0.25 give 2 / 0.2 = 10 and 2 / 0.5 = 4.
            const double L1 = 2 / std::sqrt(std::fabs(l1)), L2 = 2 / std::sqrt(std::fabs(l2));
            const double l = L1 > L2 ? l1 : l2;
            // Eigenvector of the longer axis. Its first component cannot vanish while k is not 0,
            // so there is a direction to normalize.
            Su = static_cast<float>(k / 2.0), Sv = static_cast<float>(l - p2);
            float z = 0;
            kernel::NormalizeVec(Su, Sv, z);
            A = static_cast<float>(std::max(L1, L2)), B = static_cast<float>(std::min(L1, L2));
        } else {
            float X = 0, Y = 0, Z = 0;
            int16_t fflag = 0;
            kernel::FitEllipse(ks, X, Y, Z, A, B, Su, Sv, fflag);
            if (!FittedOrTold(c, fflag != -1)) {
                flag = -1;
                return;
            }
            if (B > A) {
                // The major axis is the one across the first.
                std::swap(A, B);
                // Su is overwritten first, so its old value is held for Sv; (1, 0) turns into (0,
                // 1).
                const float u = Su;
                Su = -Sv, Sv = u;
            }
            ToPlane(ks.WorkPlane, X, Y, Z);
            uc = X, vc = Y;
            // Follows the fit, which uses the points as taken; the approach side and the form
            // error below need them in the plane.
            kernel::ProjectBufPtsOnPlane(ks, n + 1);
        }
        // Approach side: inside when the centre lies back from the last point.
        const auto& a = ks.PointBuf[static_cast<size_t>(n + 1)];
        const auto& last = ks.PointBuf[static_cast<size_t>(n)];
        // A negative product means that centre and last touch lie on opposite sides of the
        // approach point. With the centre at (0, 0) and the last touch at (10, 0), an approach at
        // (8, 0) gives -8 * 2 = -16, inside; one at (12, 0) gives -12 * -2 = 24, outside.
        const double g = (static_cast<double>(uc) - a.V1) * (static_cast<double>(last.V1) - a.V1) +
                         (static_cast<double>(vc) - a.V2) * (static_cast<double>(last.V2) - a.V2);
        // Remembered because the flag is cleared with the compensation, while the form error below
        // still depends on it.
        const bool probed = cs.ProbeTouched;
        if (probed) {
            c.Host().MarkProbedResult(A, B);
            if (g < 0)
                A += st.ProbeDia, B += st.ProbeDia;
            else
                A -= st.ProbeDia, B -= st.ProbeDia;
            cs.ProbeTouched = false;
        }
        const double ha = A / 2.0, hb = B / 2.0;
        Check(ha != 0 && hb != 0, "Division by zero");
        float form = 0;
        // Shrinking by a tip larger than an axis makes that half axis negative; the radial form
        // error below is then used.
        if (probed && ha > 0 && hb > 0) {
            // The tip touched along the surface normal: each tip centre's
            // distance from the surface along that normal, less the tip
            // radius.
            std::vector<std::pair<double, double>> tips;
            for (int i = 1; i <= n; ++i) {
                const auto& p = ks.PointBuf[static_cast<size_t>(i)];
                tips.emplace_back(p.V1, p.V2);
            }
            // g >= 0 passes on that the touches came from outside, the same test that shrank the
            // axes above.
            form = static_cast<float>(
                ProbedEllipseForm({uc, vc, ha, hb, Su, Sv}, tips, st.ProbeDia / 2.0, g >= 0));
        } else {
            // Radial deviation from the ellipse in the direction of each
            // point, that direction taken relative to the major axis.
            double hi = -1e300, lo = 1e300;
            for (int i = 1; i <= n; ++i) {
                const auto& p = ks.PointBuf[static_cast<size_t>(i)];
                const double du = static_cast<double>(p.V1) - uc,
                             dv = static_cast<double>(p.V2) - vc;
                const double rho = std::hypot(du, dv);
                // A point on the centre has no direction in which to measure the ellipse.
                if (rho == 0) throw kernel::FloatError("Division by zero");
                // Components of the unit direction along the major and the minor axis; R is the
                // ellipse's radius in that direction. With half axes 5 and 2, a point 5.1 out
                // along the major axis deviates by 0.1.
                const double cu = (du * Su + dv * Sv) / rho, cv = (-du * Sv + dv * Su) / rho;
                const double R = 1 / std::sqrt(cu * cu / (ha * ha) + cv * cv / (hb * hb));
                hi = std::max(hi, rho - R), lo = std::min(lo, rho - R);
            }
            form = static_cast<float>(hi - lo);
        }

        float X = 0, Y = 0, Z = 0, L = 0, M = 0, N = 0, Sw = 0;
        CentreToMach(ks, uc, vc, 0, X, Y, Z);
        FromPlane(ks.WorkPlane, Su, Sv, Sw);
        kernel::WorkToMachDir(ks, Su, Sv, Sw);
        PlaneNormal(ks, L, M, N);
        Check(Finite({X, Y, Z, L, M, N, Su, Sv, Sw, A, B, form}), "Overflow");
        st.CurFormErr = form;
        // A trial hands on just the type and the form error, and neither pushes a record nor
        // learns a step.
        if (ks.AutoRecogOn == -1) {
            st.AutoRecogRec.Type = "EL";
            st.AutoRecogRec.V12 = form;
            return;
        }
        kernel::ElemRecord& rec = PushNew(c);
        rec.Type = "EL";
        rec.V1 = X, rec.V2 = Y, rec.V3 = Z, rec.V4 = L, rec.V5 = M, rec.V6 = N;
        rec.V7 = Su, rec.V8 = Sv, rec.V9 = Sw, rec.V10 = A, rec.V11 = B, rec.V12 = form;
        c.Host().RecordLearnStep();
    });
}

void AutoRecognize(CommandCycle& c, AutoRecogState& saved) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    // Limits the copy to the 500 points handled here; the approach point after them is saved
    // separately.
    const int n = std::clamp<int>(ks.MeasuPtCount, 0, 500);
    saved.AutoPointCount = ks.MeasuPtCount;
    saved.AutoSavMeasuNo = c.Get_MeasuNo();
    saved.AutoSavWcs = steps::SaveWorkSystem(ks);
    for (int i = 1; i <= n; ++i)
        saved.AutoSavPoints[static_cast<size_t>(i)] = ks.PointBuf[static_cast<size_t>(i)];
    auto& touched = c.Counters().cs.ProbeTouched;
    saved.AutoSavApproach = ks.PointBuf[static_cast<size_t>(n + 1)];
    // The finishes take a new approach point, project the buffer and clear the touch, so all of
    // this must be put back for the next trial to start from the same input.
    saved.AutoSavProbeTouched = touched;
    auto restore = [&] {
        ks.PointBuf[static_cast<size_t>(n + 1)] = saved.AutoSavApproach;
        touched = saved.AutoSavProbeTouched;
        steps::PutWorkSystem(ks, saved.AutoSavWcs);
        for (int i = 1; i <= n; ++i)
            ks.PointBuf[static_cast<size_t>(i)] = saved.AutoSavPoints[static_cast<size_t>(i)];
    };

    // Switches the finishes to trial mode; it must be set before the first of them is called.
    ks.AutoRecogOn = -1;
    // One or two points leave no choice, so no trial is run.
    if (ks.MeasuPtCount == 1) {
        st.CurMeasuCode = codes::kPoint, saved.AutoElemType = "PT";
    } else if (ks.MeasuPtCount == 2) {
        st.CurMeasuCode = codes::kLine, saved.AutoElemType = "LI";
    } else {
        // Each trial starts from a blank record, so nothing of an earlier
        // trial can stand in for a failed one.
        int16_t lineFlag = 0, circleFlag = 0, arcFlag = 0;
        st.AutoRecogRec = {};
        st.CurMeasuCode = codes::kLine;
        CalLineMeasu(c, lineFlag);
        restore();
        st.AutoRecogRec = {};
        st.CurMeasuCode = codes::kCircle;
        CalCircleMeasu(c, circleFlag);
        restore();
        st.AutoRecogRec = {};
        st.CurMeasuCode = codes::kArc;
        CalArcMeasu(c, arcFlag);
        // Read at once from the arc's record; it counts only where arcFlag shows that the trial
        // succeeded.
        const float angle = st.AutoRecogRec.V11;
        const float lineLimit = static_cast<float>(platform::basic::DegToRad(15));
        const float arcLimit = static_cast<float>(platform::basic::DegToRad(190));
        // With a successful arc trial, a sweep of 10 degrees is taken as a line, 120 as an arc and
        // 250 as a circle. If both round trials fail, the line remains.
        if ((circleFlag == -1 && arcFlag == -1) || (arcFlag != -1 && angle < lineLimit)) {
            st.CurMeasuCode = codes::kLine, saved.AutoElemType = "LI";
        } else if (arcFlag != -1 && angle < arcLimit) {
            st.CurMeasuCode = codes::kArc, saved.AutoElemType = "AR";
        } else {
            // A full circle, or a circle whose arc trial gave no angle.
            st.CurMeasuCode = codes::kCircle, saved.AutoElemType = "CI";
        }
    }
    // Leaves the points, work system and touch as they were found, with CurMeasuCode set to the
    // chosen command, so that it can be finished from the original input.
    restore();
    ks.AutoRecogOn = 0;
}

bool StartCircleGroup(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    const partprogram::CommandEntry* e = partprogram::FindCommand(code);
    // False lets StartByCode go on to the surface group.
    if (!e || e->arms != partprogram::Arms::CircleGroup) return false;
    // A variant arms the command it is one of with its own flag (the arc
    // stored as a circle; replayed steps carry the variant's code).
    int16_t flag = e->ArmedCode() == e->code ? HidePanel : e->replayFlag;
    // A command armed under its own code passes HidePanel on; a variant passes its replay flag and
    // ignores HidePanel.
    return ArmElementCommand(c, std::string(e->ArmedCode()), flag);
}

void RegisterCircleGroup(CommandFinishTable& table) {
    // Circle and arc are registered with the measurement, since either may come from the image
    // tool; the space circle and the ellipse are built from points alone.
    table.RegisterMeasured(codes::kCircle, [](CommandCycle& c, const measuring::Measurement& m,
                                              int16_t& f) { CalCircleMeasu(c, m, f); });
    table.Register(codes::kSpaceCircle,
                   [](CommandCycle& c, int16_t& f) { CalSpaceCircleMeasu(c, f); });
    table.RegisterMeasured(codes::kArc, [](CommandCycle& c, const measuring::Measurement& m,
                                           int16_t& f) { CalArcMeasu(c, m, f); });
    table.Register(codes::kEllipse, [](CommandCycle& c, int16_t& f) { CalEllipseMeasu(c, f); });
}

} // namespace commands
