/*
 * Grows a table of edge points by stepping at its last row; reversing the table brings the other
 * end into that place, so one step routine serves both ends. Run alternates the ends and decides
 * between line and curve, and LineLoop takes over for good once a line is chosen. Both carry a
 * phase that becomes 1 when one end has stopped, after which the next failed step ends the trace.
 * The fits and the current circle are shared state that must be up to date before a step measures
 * against them.
 */
#include "imagetools/ContourTrace.h"

#include <cmath>

namespace imagetools {

namespace {

float Dist2(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

} // namespace

// FromLine reads the latest line fit and FromCircle reads ccx_, ccy_ and cr_, so the caller
// refreshes these first. The table changes only when the result is Added.
ContourTracer::Step ContourTracer::TraceStep(float px, float py, float cx, float cy,
                                             Deviation dev) {
    ++steps_;
    const float s = std::hypot(cx - px, cy - py);
    if (s == 0) return Step::Zero;
    // Q lies test_length beyond C in the direction from P. With P (0, 0), C (3, 4) and a length of
    // 10, Q is (9, 12).
    const float qx = cx + (cx - px) * p_.test_length / s;
    const float qy = cy + (cy - py) * p_.test_length / s;
    // The scan line through Q across the step.
    const float ux = qx - cx, uy = qy - cy;
    float dx, dy;
    // Dividing by the larger component keeps k within -1 to 1 and avoids a zero divisor. For the
    // step (6, 8) and R 10, k is -0.75, dx 8 and dy -6, which is square to the step and 10 long.
    if (std::fabs(uy) >= std::fabs(ux)) {
        const float k = -ux / uy;
        dx = p_.R / std::sqrt(k * k + 1);
        dy = k * dx;
    } else {
        const float k = -uy / ux;
        dy = p_.R / std::sqrt(k * k + 1);
        dx = k * dy;
    }
    const float s1x = qx - dx, s1y = qy - dy, s2x = qx + dx, s2y = qy + dy;
    if (s1x < 0 || s2x > p_.W || s1y < 0 || s2y > p_.H) return Step::Failed;
    const int16_t x1 = Pixel16(s1x), y1 = Pixel16(s1y), x2 = Pixel16(s2x), y2 = Pixel16(s2y);
    if (p_.T > get_mod_ave_max(gray_, f_.GrayProfile, 3, 5, x1, y1, x2, y2)) return Step::Failed;
    // Every scan starts on the side the scan of the last point started from.
    f_.EdgeAtEndAllowed = 1;
    const TraceRow& last = t_[t_.Count()];
    // The end nearer the last row's reference point starts the scan, and s2 does on a tie. That
    // end is stored with the new point, which hands the side on to the next step.
    const bool forward = Dist2(s2x, s2y, last.rx, last.ry) > Dist2(s1x, s1y, last.rx, last.ry);
    if (forward)
        f_.FindEdgeOnScanLine(x1, y1, x2, y2);
    else
        f_.FindEdgeOnScanLine(x2, y2, x1, y1);
    // A line on which the finder placed nothing ends this direction; its
    // last position belongs to an earlier line.
    if (f_.EdgeFoundFlag == -1) return Step::Failed;
    const auto ex = static_cast<float>(f_.EdgePtX), ey = static_cast<float>(f_.EdgePtY);
    float deviation = 0;
    switch (dev) {
    case Deviation::FromLine: {
        PerpFoot foot;
        PerpFootOnSlopeLine(foot, ex, ey, fit_.LineFitOrient, static_cast<float>(fit_.Slope()),
                            static_cast<float>(fit_.Offset()));
        deviation = std::hypot(ex - foot.PerpFootX, ey - foot.PerpFootY);
        break;
    }
    case Deviation::FromPrediction:
        deviation = std::hypot(ex - qx, ey - qy);
        break;
    case Deviation::FromCircle:
        deviation = std::fabs(std::hypot(ex - ccx_, ey - ccy_) - cr_);
        break;
    }
    // With the default R of 10 and scan_rel of 0.5, a point exactly 5 pixels off is still kept.
    if (p_.R * p_.scan_rel < deviation) return Step::Failed;
    t_.Push({ex, ey, forward ? s1x : s2x, forward ? s1y : s2y});
    return Step::Added;
}

// Extends one end until it fails, then reverses once and extends the other. The line is refitted
// to the whole table before each step, and the step runs between the feet of the last two points
// on it, so the scatter of single points does not steer the direction.
TraceOutcome ContourTracer::LineLoop(int16_t& phase) {
    for (;;) {
        const int pos = t_.Count();
        FitTraceLine(fit_, t_, pos);
        const auto m = static_cast<float>(fit_.Slope()), q = static_cast<float>(fit_.Offset());
        PerpFoot P, C;
        PerpFootOnSlopeLine(P, t_[pos - 1].x, t_[pos - 1].y, fit_.LineFitOrient, m, q);
        PerpFootOnSlopeLine(C, t_[pos].x, t_[pos].y, fit_.LineFitOrient, m, q);
        const Step s =
            TraceStep(P.PerpFootX, P.PerpFootY, C.PerpFootX, C.PerpFootY, Deviation::FromLine);
        if (s == Step::Zero) return {TraceEnd::ZeroStep};
        if (s == Step::Added) continue;
        if (phase == 1) return {TraceEnd::LineLoop};
        phase = 1;
        t_.Reverse();
    }
}

TraceOutcome ContourTracer::Run() {
    steps_ = 0;
    int16_t phase = 0, mode = 0, confirmed = 0;
    float turn = 0;
    if (p_.type == 1) return LineLoop(phase);
    auto circumcentre = [&](float& x, float& y) {
        const int pos = t_.Count();
        // Halves round up: 3 rows give row 2 and 4 rows give row 3. The three rows differ from 3
        // rows on.
        const int mid = static_cast<int>(std::floor((pos + 1) / 2.0 + 0.5));
        CircleThrough(t_[1].x, t_[1].y, t_[mid].x, t_[mid].y, t_[pos].x, t_[pos].y, x, y);
    };
    float startX = 0, startY = 0; // the start centre of this step's circle fit
    for (;;) {
        // G1: the bend and the circle.
        int pos = t_.Count();
        if (pos > 2) {
            if (mode == 0) {
                // The bend between the first and last segments. It is no longer updated once mode
                // is 1, so the tests further down then see the value that passed A.
                turn = cross_angle_4p(t_[1].x, t_[1].y, t_[2].x, t_[2].y, t_[pos - 1].x,
                                      t_[pos - 1].y, t_[pos].x, t_[pos].y);
                if (turn > p_.A) {
                    circumcentre(ccx_, ccy_);
                    mode = 1;
                }
            }
            if (mode == 1) {
                // The previous centre starts the new fit; it is kept because the trial circle fit
                // below starts from it too.
                startX = ccx_, startY = ccy_;
                FitTraceCircle(fit_, t_, pos, startX, startY);
                ccx_ = static_cast<float>(fit_.CirFitCX);
                ccy_ = static_cast<float>(fit_.CirFitCY);
                cr_ = static_cast<float>(fit_.CirFitR);
            }
        }
        // G2, G3: one step at the last end.
        const Step s = TraceStep(t_[pos - 1].x, t_[pos - 1].y, t_[pos].x, t_[pos].y,
                                 mode == 0 ? Deviation::FromPrediction : Deviation::FromCircle);
        if (s == Step::Zero) return {TraceEnd::ZeroStep};
        if (s == Step::Failed) {
            if (phase == 1) return {TraceEnd::GeneralLoop, mode, ccx_, ccy_, cr_};
            // The failed end is left for good: the table turns to the other end and, with phase 1,
            // is not reversed again.
            phase = 1;
            t_.Reverse();
            continue;
        }
        pos = t_.Count();
        // G4.1: closed once the angle seen from the centre passes a full turn.
        if (mode == 1) {
            float sum = 0;
            // Points 10 apart on a circle of radius 50 add about 0.2 radians each, so the 32nd
            // segment takes the sum past 6.283.
            for (int l = 1; l < pos; ++l)
                sum += cross_angle_4p(ccx_, ccy_, t_[l].x, t_[l].y, ccx_, ccy_, t_[l + 1].x,
                                      t_[l + 1].y);
            if (sum > static_cast<float>(kTwoPi)) {
                // A search for an arc keeps mode 1 even after a full turn.
                if (p_.type != 3) mode = 2;
                return {TraceEnd::GeneralLoop, mode, ccx_, ccy_, cr_};
            }
        }
        // G4.2, G4.3: an any-element search decides between line and curve.
        if (p_.type == 0 && confirmed == 0) {
            float len = 0;
            for (int l = 1; l < pos; ++l)
                len += std::hypot(t_[l + 1].x - t_[l].x, t_[l + 1].y - t_[l].y);
            if (len > p_.line_lenMin) {
                FitTraceLine(fit_, t_, pos);
                const double lineRms = fit_.LineFitRms;
                // A bend under 20 degrees is a line without trying a circle. From there up to A
                // the smaller RMS decides, and a win for the circle is tested again after the next
                // added point; above A it is final.
                if (kPi / 9 > turn) return LineLoop(phase);
                float cx = startX, cy = startY;
                // With no bend past A yet there is no earlier centre to start from.
                if (mode == 0) circumcentre(cx, cy);
                FitTraceCircle(fit_, t_, pos, cx, cy);
                if (lineRms < fit_.CirFitRms) return LineLoop(phase);
                if (turn > p_.A) confirmed = 1;
            }
        }
        // G4.4: while both ends live they grow in turn.
        if (phase != 1) t_.Reverse();
    }
}

} // namespace imagetools
