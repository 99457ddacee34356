/*
 * Turns the measured values of one or two elements into flat red lines, arrowheads and texts
 * appended to a render list. A run first converts both elements into the displayed frame, then
 * goes through the output flags in a fixed order. The figures compute in element units and pass
 * their points to small primitives that scale, project and round them. A point that is not finite,
 * a zero scale length or a missing intersection throws EndDrawing, which the entry function turns
 * into false; what was appended before that stays in the list.
 */
#include "view3d/DimFigures.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Pi.h"

#include <algorithm>
#include <cmath>

#include "kernel/Solver.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Vec2.h"

namespace view3d {

namespace b = platform::basic;

namespace {

using platform::basic::DegToRad;
using platform::basic::kHalfPi;
using platform::basic::RadToDeg;

using V2 = b::Vec2;

double Len(V2 a) {
    return std::hypot(a.x, a.y);
}
// A zero vector stays zero.
V2 Unit(V2 a) {
    const double l = Len(a);
    return l == 0 ? a : V2{a.x / l, a.y / l};
}
double Ang(V2 a) {
    return CalPolarAngleV(a.x, a.y);
}
// With Y upwards a positive t turns clockwise: (1, 0) turned by a quarter turn gives (0, -1). The
// arrowheads on arcs depend on this sense.
V2 Turn(V2 v, double t) {
    return {v.x * std::cos(t) + v.y * std::sin(t), -v.x * std::sin(t) + v.y * std::cos(t)};
}
V2 Mid(V2 p, V2 q) {
    return 0.5 * (p + q);
}
// The point where p + s d meets q + t e; false when the lines do not meet.
bool Meet(V2 p, V2 d, V2 q, V2 e, V2& at) {
    // s d - t e = q - p, two equations solved with a pivot search.
    double m[2][3] = {{d.x, -e.x, q.x - p.x}, {d.y, -e.y, q.y - p.y}};
    // The larger first coefficient becomes the pivot, so a zero left after the swap means that d
    // itself is the zero vector.
    if (std::fabs(m[1][0]) > std::fabs(m[0][0])) std::swap(m[0], m[1]);
    if (m[0][0] == 0) return false;
    const double k = m[1][0] / m[0][0];
    for (int c = 0; c < 3; ++c)
        m[1][c] -= k * m[0][c];
    // Only an exact zero counts as parallel; nearly parallel lines still meet, possibly very far
    // away. Example: p (0, 0), d (1, 0), q (2, 1), e (0, -1) gives t = 1, s = 2 and the point (2,
    // 0).
    if (m[1][1] == 0) return false;
    const double t = m[1][2] / m[1][1];
    const double s = (m[0][2] - m[0][1] * t) / m[0][0];
    at = p + s * d;
    return std::isfinite(at.x) && std::isfinite(at.y);
}

// A coordinate of the X and Y text: at most two decimals, and a whole value
// without a dangling decimal point ("50", not "50.").
std::string XYText(float v) {
    std::string t = b::Format(v, "###0.##");
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// The drawing ends here (an unsolvable system, a figure point that is not a
// number); no step after it runs.
struct EndDrawing {};

// One drawing. The input, view and list are held by reference and must outlive the object; the
// members from f_ to gA_ hold usable values only after Prepare.
class Figures {
public:
    Figures(const DimInput& in, const ViewState& view, RenderList& out)
        : in_(in), view_(view), out_(out), W_(view.SurfaceWidth) {}

    // False when the drawing ended before its last figure.
    bool Run();

private:
    // Canvas pixel of a display point (already in drawing units), rounded.
    V2 Project(V2 p) const {
        // Tested before and after the projection, because a finite double can still become
        // infinite when narrowed to float or projected. Y changes sign on the way to the view.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw EndDrawing{};
        float x = static_cast<float>(p.x), y = static_cast<float>(-p.y), z = 0;
        view_.ProjectPtToCanvas(x, y, z);
        if (!std::isfinite(x) || !std::isfinite(y)) throw EndDrawing{};
        return {std::round(x), std::round(y)};
    }
    void RawLine(V2 p, V2 q, int16_t style = kSolid) {
        const V2 a = Project(p), c = Project(q);
        // The list's sceneLines count is left alone, so lines appended behind the scene lines are
        // painted as flat overlay, without depth.
        out_.lines.push_back({static_cast<float>(a.x), static_cast<float>(a.y),
                              static_cast<float>(c.x), static_cast<float>(c.y), kDimRed, 1, style});
    }
    // The primitives take points in element units and draw them times f.
    void Line(V2 p, V2 q, int16_t style = kSolid) { RawLine(f_ * p, f_ * q, style); }
    // w leads from the tip back along the shaft. It is added after the scaling by f_, so an
    // arrowhead has the same size for inch and millimetre input.
    void Barbs(V2 tip, V2 w) {
        const V2 t = f_ * tip;
        for (double deg : {30.0, -30.0})
            RawLine(t, t + Turn(w, DegToRad(deg)));
    }
    // d points from the tip into the line, not the way the arrow points. The head shrinks as
    // ScaleLength grows: with a surface 1000 wide and a unit d it is 0.6 long at 30 and 0.3 at 60.
    void Arrow(V2 tip, V2 d) {
        if (!(in_.ScaleLength != 0)) throw EndDrawing{};
        Barbs(tip, (0.0006 * W_ / (in_.ScaleLength / 30.0)) * d);
    }
    // For the end of an arc: d is the radial direction, and the quarter turn lays the barbs along
    // the arc. An outward d suits the end of a counter-clockwise sweep, an inward d its start.
    // ScaleLength has no part in this size.
    void ArrowTurned(V2 tip, V2 d) { Barbs(tip, (0.0006 * W_) * Turn(d, 1.57)); }
    // Sweeps counter-clockwise from a1 to a2 in 40 chords and adds both radii. A start beyond the
    // end goes through zero: 270 to 90 degrees becomes 270 to 450, with chords of 4.5 degrees.
    // Equal angles give no sweep.
    void Arc(V2 c, double r, double a1, double a2) {
        a1 = std::fabs(a1);
        a2 = std::fabs(a2);
        if (a1 > a2) a2 += platform::basic::kTwoPi;
        auto at = [&](double a) { return c + r * V2{std::cos(a), std::sin(a)}; };
        for (int k = 0; k < 40; ++k)
            Line(at(a1 + (a2 - a1) * k / 40), at(a1 + (a2 - a1) * (k + 1) / 40));
        Line(c, at(a1));
        Line(c, at(a2));
    }
    void Text(V2 p, const std::string& text) {
        const V2 px = Project(f_ * p);
        out_.texts.push_back({static_cast<float>(px.x), static_cast<float>(px.y),
                              DimText(text, in_.Text.DecimalFmt), kDimRed});
    }
    void Length(V2 p, float value) { Text(p, b::Str(value)); }
    void Angle(V2 p, float value) { Text(p, kernel::FormatAngleText(value, in_.Text)); }

    void Prepare();
    bool Lines2() const { return kindA_ == "LI" && kindB_ == "LI"; }
    bool AnyLine() const { return kindA_ == "LI" || kindB_ == "LI"; }
    static bool Round(const std::string& k) { return k == "CI" || k == "AR"; }
    // Radius of a circle or an arc.
    static double Rho(const kernel::ElemRecord& e) { return e.Type == "CI" ? e.V7 / 2 : e.V10 / 2; }
    // Foot point, its distance, direction and angle of the perpendicular from
    // the origin on line K.
    void LineFoot(V2 p, V2 d, V2& foot, double& e, V2& u, double& alpha);
    bool Lc();
    void Ld();
    // The distance between two elements as seen from the origin: the arc at
    // the larger of their distances e1, e2 (directions a1, a2), and the
    // length l from o along u, outwards when the first lies farther, with an
    // arrow at either end towards the other.
    void RadialLength(double e1, double a1, double e2, double a2, V2 o, V2 u, double l);
    void LsLl();
    void Ca();

    const DimInput& in_;
    const ViewState& view_;
    RenderList& out_;
    const double W_;
    double f_ = 1;
    std::string kindA_, kindB_;
    V2 pA_, pB_, dA_, dB_;
    double uA3_[3]{}, uB3_[3]{}; // directions as converted, in 3-D
    V2 gA_;                      // an arc's or ellipse's direction V7..V9, converted
};

// Must run before any figure. Element values stay in their own unit here; f_ brings them to
// drawing units later, in the primitives.
void Figures::Prepare() {
    f_ = in_.Inch ? 25.4f : 1.0f;
    WorkFrame frame = in_.Wcs;
    // The origin is brought to inches before points are converted, since it is combined with inch
    // coordinates: 50.8 becomes 2. The change is made on a copy, so the caller's frame is
    // untouched.
    if (in_.Inch && in_.LinearCardO) {
        frame.OrgX /= 25.4f;
        frame.OrgY /= 25.4f;
        frame.OrgZ /= 25.4f;
    }
    auto take = [&](const kernel::ElemRecord& e, V2& p, V2& d, double u3[3]) {
        float x = e.V1, y = e.V2, z = e.V3, l = e.V4, m = e.V5, n = e.V6;
        if (!in_.McsDisplay) {
            frame.PointToWork(x, y, z);
            frame.DirToWork(l, m, n);
        }
        // The figures are flat, so Z is dropped here; only u3 keeps all three components, which Ca
        // needs to normalize a direction before flattening it.
        p = {x, y};
        d = {l, m};
        u3[0] = l, u3[1] = m, u3[2] = n;
    };
    kindB_ = in_.B.Type;
    take(in_.B, pB_, dB_, uB3_);
    kindA_ = in_.A.Type;
    take(in_.A, pA_, dA_, uA3_);
    // Converted for every kind, but read only for arcs and ellipses; for circles and lines V7 is
    // used as a length instead.
    float gx = in_.A.V7, gy = in_.A.V8, gz = in_.A.V9;
    if (!in_.McsDisplay) frame.DirToWork(gx, gy, gz);
    gA_ = {gx, gy};
}

void Figures::LineFoot(V2 p, V2 d, V2& foot, double& e, V2& u, double& alpha) {
    const V2 n = Unit(Turn(d, 1.57));
    // A line lying on the X axis passes through the origin, so its foot is the origin and the
    // perpendicular stands in for the direction.
    if (d.y == 0 && p.y == 0) {
        foot = {}, e = 0, u = n, alpha = 1.57;
        return;
    }
    if (!Meet(p, d, {0, 0}, n, foot)) throw EndDrawing{};
    e = Len(foot);
    // A foot on the origin has no direction of its own, so the normal is used. Otherwise u points
    // from the origin to the line: for the line through (3, 1) along X, foot and u are both about
    // (0, 1).
    u = e == 0 ? n : Unit(foot);
    alpha = Ang(u);
}

// The result tells Run whether to go on. A pair of lines gives false even after its figure was
// drawn, so LC is then the last figure.
bool Figures::Lc() {
    const double l = in_.Values.LC;
    if (Lines2()) {
        if (in_.LinePairDistKind == 0) return false;
        const V2 m1 = Turn(dA_, kHalfPi), m2 = -m1;
        // Of the two normals, the one whose end lands nearer to A's point leads from B to A. Both
        // ends have the same offset along line A, so comparing with one point of that line is
        // enough. With A on the X axis, B at (0, 5) and l = 5, (0, -1) wins.
        const V2 n = Len(pA_ - (pB_ + l * m1)) < Len(pA_ - (pB_ + l * m2)) ? m1 : m2;
        V2 s;
        // The kind chooses where on line B the dimension starts: at its point, a full V7 along it,
        // or halfway.
        switch (in_.LinePairDistKind) {
        case 1:
            s = pB_;
            break;
        case 2:
            s = pB_ + static_cast<double>(in_.B.V7) * dB_;
            break;
        case 3:
            s = pB_ + (in_.B.V7 / 2.0) * dB_;
            break;
        default:
            return false;
        }
        const V2 foot = s + l * n;
        Line(foot, s);
        Arrow(foot, -n);
        Length(Mid(foot, s), in_.Values.LC);
        return false;
    }
    if (AnyLine()) {
        const bool aIsLine = kindA_ == "LI";
        const V2 pk = aIsLine ? pA_ : pB_, dk = aIsLine ? dA_ : dB_, q = aIsLine ? pB_ : pA_;
        const V2 m1 = Turn(dk, kHalfPi), m2 = -m1;
        const V2 n = Len(pk - (q + l * m1)) < Len(pk - (q + l * m2)) ? m1 : m2;
        const V2 foot = q + l * n;
        Line(foot, q);
        Line(foot, q, kDashDot);
        Arrow(foot, -n);
        Length(Mid(foot, q), in_.Values.LC);
        return true;
    }
    // Without a line the two reference points are joined directly. If they coincide, Unit gives
    // zero and the arrowhead collapses to a point.
    Line(pB_, pA_);
    Arrow(pA_, Unit(pB_ - pA_));
    Length(Mid(pA_, pB_), in_.Values.LC);
    return true;
}

// Compares how far the elements lie from the origin, taking a line by its foot point and anything
// else by its own point. B is passed first and A second, so the length starts at A.
void Figures::Ld() {
    const double l = in_.Values.LD;
    if (Lines2()) {
        V2 fB, fA, uB, uA;
        double eB, eA, aB, aA;
        LineFoot(pB_, dB_, fB, eB, uB, aB);
        LineFoot(pA_, dA_, fA, eA, uA, aA);
        RadialLength(eB, aB, eA, aA, fA, uA, l);
    } else if (AnyLine()) {
        const bool aIsLine = kindA_ == "LI";
        const V2 pk = aIsLine ? pA_ : pB_, dk = aIsLine ? dA_ : dB_, q = aIsLine ? pB_ : pA_;
        V2 fK, uK;
        double eK, aK;
        LineFoot(pk, dk, fK, eK, uK, aK);
        RadialLength(eK, aK, Len(q), Ang(q), q, Unit(q), l);
    } else {
        // A point on the origin gets the X direction, so that the length drawn from it still has a
        // way to run.
        auto radial = [](V2 p, V2& u, double& e) {
            if (p.x == 0 && p.y == 0)
                u = {1, 0}, e = 0;
            else
                u = Unit(p), e = Len(p);
        };
        V2 uB, uA;
        double eB, eA;
        radial(pB_, uB, eB);
        radial(pA_, uA, eA);
        RadialLength(eB, Ang(uB), eA, Ang(uA), pA_, uA, l);
    }
}

void Figures::RadialLength(double e1, double a1, double e2, double a2, V2 o, V2 u, double l) {
    const double r = std::max(e1, e2);
    if (r > 0.00001) Arc({}, r, a1, a2);
    // o belongs to the second element. With e1 = 5, e2 = 3, o = (3, 0), u = (1, 0) and l = 2 the
    // end is (5, 0); with the distances exchanged and o = (5, 0) it is (3, 0).
    const V2 t = e1 > e2 ? o + l * u : o - l * u;
    Line(o, t);
    const V2 w = Unit(t - o);
    Arrow(o, w);
    Arrow(t, -w);
    Length(Mid(o, t), in_.Values.LD);
}

// Shortest and longest distance. Where a branch draws a single length, LS wins when both flags are
// set; pairs with a point and a round element, or two round ones, can show both. Pairs of lines
// and pairs with an ellipse match no branch and draw nothing.
void Figures::LsLl() {
    const bool ls = in_.Flags.OutFlagLS != 0, ll = in_.Flags.OutFlagLL != 0;
    const float s = ls ? in_.Values.LS : in_.Values.LL;
    const std::string& ka = kindA_;
    const std::string& kb = kindB_;
    if (ka == "PT" && kb == "PT") {
        Line(pB_, pA_);
        Arrow(pA_, Unit(pB_ - pA_));
        Length(Mid(pA_, pB_), s);
    } else if ((ka == "PT" && kb == "LI") || (ka == "LI" && kb == "PT")) {
        const bool aIsLine = ka == "LI";
        const V2 pk = aIsLine ? pA_ : pB_, dk = aIsLine ? dA_ : dB_, q = aIsLine ? pB_ : pA_;
        const V2 m1 = Turn(dk, 1.57), m2 = -m1;
        // The perpendicular that points from the line towards the point.
        const V2 rel = q - pk;
        // With the line on the X axis and the point at (3, 4), m1 is about (0, -1) and the product
        // negative, so m2 is taken; s = 4 then puts the foot near (3, 0).
        const V2 n = rel.x * m1.x + rel.y * m1.y >= 0 ? m1 : m2;
        const V2 foot = q - static_cast<double>(s) * n;
        Line(foot, q);
        Arrow(foot, n);
        Length(Mid(foot, q), s);
    } else if ((Round(ka) && kb == "LI") || (ka == "LI" && Round(kb))) {
        const bool aIsLine = ka == "LI";
        const kernel::ElemRecord& round = aIsLine ? in_.B : in_.A;
        const V2 pk = aIsLine ? pA_ : pB_, dk = aIsLine ? dA_ : dB_, c = aIsLine ? pB_ : pA_;
        const double rho = Rho(round);
        const V2 m1 = Turn(dk, 1.57), m2 = -m1;
        V2 n, kp;
        // The candidates are the rim points on the perpendicular through the centre: LS takes the
        // one nearer to the line, LL the farther. For the X axis through (0, 0), centre (0, 5) and
        // radius 2 these are about (0, 3) and (0, 7).
        if (ls) {
            const V2 k1 = c + rho * m1, k2 = c + rho * m2;
            const bool first = Len(k1 - pk) < Len(k2 - pk);
            n = first ? m1 : m2, kp = first ? k1 : k2;
        } else {
            const V2 k1 = c - rho * m1, k2 = c - rho * m2;
            const bool first = Len(k1 - pk) > Len(k2 - pk);
            n = first ? m1 : m2, kp = first ? k1 : k2;
        }
        V2 foot;
        if (!Meet(pk, dk, kp, n, foot)) throw EndDrawing{};
        Line(foot, kp);
        Arrow(foot, Unit(kp - foot));
        Length(Mid(foot, kp), s);
    } else if ((ka == "PT" && Round(kb)) || (Round(ka) && kb == "PT")) {
        const bool aIsPoint = ka == "PT";
        const kernel::ElemRecord& round = aIsPoint ? in_.B : in_.A;
        const V2 c = aIsPoint ? pB_ : pA_, q = aIsPoint ? pA_ : pB_;
        const double rho = Rho(round);
        // From the point towards the centre, so subtracting the radius gives the near rim and
        // adding it the far one: point (0, 0), centre (10, 0) and radius 3 give (7, 0) and (13,
        // 0).
        const V2 u = Unit(c - q);
        if (ls) {
            const V2 kn = c - rho * u;
            Line(kn, q);
            Arrow(q, Unit(kn - q));
            Length(Mid(kn, pA_), in_.Values.LS);
        }
        if (ll) {
            const V2 kf = c + rho * u;
            Line(kf, q);
            Arrow(q, Unit(kf - q));
            Length(Mid(kf, pA_), in_.Values.LL);
        }
    } else if (Round(ka) && Round(kb)) {
        // Circle with arc: the circle first.
        const bool swap = ka == "CI" && kb == "AR";
        // The second element's rim carries the arrowhead: the arc in a mixed pair, element A when
        // both are of one kind.
        const kernel::ElemRecord& e1 = swap ? in_.A : in_.B;
        const kernel::ElemRecord& e2 = swap ? in_.B : in_.A;
        const V2 c1 = swap ? pA_ : pB_, c2 = swap ? pB_ : pA_;
        const double r1 = Rho(e1), r2 = Rho(e2);
        const V2 u = Unit(c1 - c2);
        // A zero LS leaves the whole step, so LL is not drawn either.
        if (ls && in_.Values.LS == 0) return;
        if (ls) {
            // The rim points that face each other; LL below takes the outer ones. Centres (10, 0)
            // and (0, 0) with radii 3 and 2 give 7 to 2 here, a length of 5, and 13 to -2 there, a
            // length of 15.
            const V2 k1 = c1 - r1 * u, k2 = c2 + r2 * u;
            Line(k1, k2);
            Arrow(k2, Unit(k1 - k2));
            Length(Mid(k1, k2), in_.Values.LS);
        }
        if (ll) {
            const V2 k1 = c1 + r1 * u, k2 = c2 - r2 * u;
            Line(k1, k2);
            Arrow(k2, Unit(k1 - k2));
            Length(Mid(k1, k2), in_.Values.LL);
        }
    }
}

void Figures::Ca() {
    const bool ca2 = in_.Flags.OutFlagCA2 != 0;
    // Normalized in 3-D first, so a tilted direction comes out shorter than 1 in the plane.
    auto unit3 = [](const double u[3]) {
        double x = u[0], y = u[1], z = u[2];
        kernel::NormalizeVecD(x, y, z);
        return V2{x, y};
    };
    V2 uB = unit3(uB3_), uA = unit3(uA3_);
    V2 at;
    if (!Meet(pB_, uB, pA_, uA, at)) throw EndDrawing{};
    const double r = in_.A.V7 / 2.0;
    if (ca2) {
        // For CA2 each direction is taken anew from the meeting point to the middle of its line,
        // so the angle opens on the side where the lines really lie.
        uB = Unit(pB_ + (in_.B.V7 / 2.0) * uB - at);
        uA = Unit(pA_ + (in_.A.V7 / 2.0) * uA - at);
        // Keeps A counter-clockwise from B, because theta is added to B's angle. With uB (0, 1)
        // and uA (1, 0) the value is -1, so they are exchanged and the sweep runs from 0 to 90
        // degrees.
        if (uA.y * uB.x - uA.x * uB.y < 0) std::swap(uA, uB);
    }
    const double alpha = Ang(uB);
    double theta;
    if (ca2) {
        double dot = uA.x * uB.x + uA.y * uB.y;
        theta = kernel::ArcCosRound(dot);
    } else {
        theta = DegToRad(in_.Values.CA);
    }
    const double beta = alpha + theta;
    V2 c = at;
    const double delta = RadToDeg(std::fabs(alpha - beta));
    // Nearly parallel lines may meet far from both elements, so the figure is then centred on B's
    // point; at 3 degrees, for instance, it moves there.
    if (delta < 5 || (delta > 175 && delta < 185) || RadToDeg(alpha - beta) > 355) c = pB_;
    if (r > 0.00001) Arc(c, r, alpha, beta);
    Angle(c, in_.Values.CA);
    ArrowTurned(c + r * uB, -uB);
}

bool Figures::Run() {
    // An empty type counts as a finished drawing: the result is true and nothing is appended.
    if (in_.A.Type.empty()) return true; // no report since the drawing began
    Prepare();
    const kernel::OutputFlags& fl = in_.Flags;
    const DimValues& v = in_.Values;
    const bool aLine = kindA_ == "LI";
    const V2 o{};

    // X and Y: the values at the element, only when that lies on the canvas.
    if (fl.OutFlagX || (fl.OutFlagY && !aLine)) {
        const V2 p = Project(f_ * pA_);
        if (p.x >= 0 && p.y >= 0 && p.x <= view_.SurfaceWidth && p.y <= view_.SurfaceHeight) {
            std::string text;
            if (fl.OutFlagX && fl.OutFlagY)
                text = XYText(v.X) + "," + XYText(v.Y);
            else
                text = XYText(fl.OutFlagX ? v.X : v.Y);
            // Appended directly instead of through Text, since XYText has already formatted the
            // numbers and the place is already a canvas pixel.
            out_.texts.push_back({static_cast<float>(p.x), static_cast<float>(p.y), text, kDimRed});
        }
    }
    if (fl.OutFlagA && !aLine) {
        double r = Len(pA_), e = Ang(pA_);
        // An element on the origin has neither radius nor direction, so a quarter of the surface
        // width and angle 0 stand in.
        if (r == 0) r = W_ / 4, e = 0;
        if (r > 0.00001) Arc(o, r, 0, e);
        Angle((r / 2) * Unit(pA_), v.A);
        ArrowTurned(r * Unit(pA_), Unit(pA_));
    }
    // The arc runs around the line's own point from the X direction to the line, with half the
    // line's length as radius.
    if (fl.OutFlagC && aLine) {
        const double r = in_.A.V7 / 2.0;
        const V2 w = Unit(dA_);
        if (r > 0.00001) Arc(pA_, r, 0, Ang(w));
        Angle(pA_ + (r / 2) * w, v.C);
        ArrowTurned(pA_ + r * w, w);
    }
    auto radial = [](V2 p, V2& u, double& e) {
        if (p.x == 0 && p.y == 0)
            u = {1, 0}, e = 0;
        else
            u = Unit(p), e = Len(p);
    };
    if (fl.OutFlagAD && !AnyLine()) {
        V2 uB, uA;
        double eB, eA;
        radial(pB_, uB, eB);
        radial(pA_, uA, eA);
        // Both ends lie on the larger of the two distances, so the arc reaches the farther
        // element. The sweep goes from B to A; BD below goes from A to B and covers the rest of
        // the turn.
        const double r = std::max(eB, eA);
        if (r > 0.00001) Arc(o, r, Ang(uB), Ang(uA));
        Angle((r / 2) * uA, v.AD);
        ArrowTurned(r * uA, uA);
    }
    if (fl.OutFlagB && !aLine) {
        const double r = Len(pA_);
        // The counterpart of figure A: from the element on to the X axis. At 90 degrees the end 0
        // is raised to 360, so the arc covers 270 degrees.
        if (r > 0.00001) Arc(o, r, Ang(pA_), 0);
        Angle((r / 2) * Unit(pA_), v.B);
        ArrowTurned(pA_, -Unit(pA_));
    }
    if (fl.OutFlagBD && !AnyLine()) {
        V2 uB;
        double eB;
        radial(pB_, uB, eB);
        const V2 uA = Unit(pA_);
        const double eA = Len(pA_);
        const double r = std::max(eB, eA);
        if (r > 0.00001) Arc(o, r, Ang(uA), Ang(uB));
        Angle((r / 2) * uA, v.BD);
        ArrowTurned(r * uA, -uA);
    }
    const double xa = pA_.x, ya = pA_.y, xb = pB_.x, yb = pB_.y;
    // Equal coordinates give 0, which makes the arrowheads vanish instead of choosing a side.
    auto sign = [](double d) { return d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0; };
    if (fl.OutFlagXD) {
        // The path goes from B vertically to A's height, then across to A. For A (1, 1) and B (4,
        // 3) the corner is (4, 1) and the text stands at (2.5, 1).
        Line({xb, yb}, {xb, ya});
        Line({xb, ya}, {xa, ya});
        const double s = sign(xb - xa);
        Arrow({xa, ya}, {s, 0});
        Arrow({xb, ya}, {-s, 0});
        Length({xa + (xb - xa) / 2, ya}, v.XD);
    }
    if (fl.OutFlagYD) {
        // Here the corner is on A's side: for the same points it is (1, 3), with the text at (1,
        // 2).
        Line({xb, yb}, {xa, yb});
        Line({xa, yb}, {xa, ya});
        const double s = sign(yb - ya);
        Arrow({xa, ya}, {0, s});
        Arrow({xa, yb}, {0, -s});
        Length({xa, ya + (yb - ya) / 2}, v.YD);
    }
    if (fl.OutFlagL) {
        if (!aLine) {
            Line(o, pA_);
            Arrow(pA_, Unit(-pA_));
            Length(0.5 * pA_, v.L);
        } else {
            // The normal from the origin towards the line is the one whose end lies nearer to A's
            // point. For pA (3, 4), a direction along X and l = 4, m2 is chosen and the foot is
            // about (0, 4).
            const V2 m1 = Turn(dA_, 1.57), m2 = -m1;
            const double l = v.L;
            const V2 n = Len(pA_ - l * m1) < Len(pA_ - l * m2) ? m1 : m2;
            const V2 foot = l * n;
            Line(foot, o);
            Arrow(foot, -n);
            Length(0.5 * foot, v.L);
        }
    }
    const bool rim = kindA_ == "CI" || kindA_ == "AR" || kindA_ == "EL";
    if (fl.OutFlagD1 && rim) {
        if (kindA_ == "CI") {
            const double r = in_.A.V7 / 2.0;
            Line(pA_ - V2{r, 0}, pA_ + V2{r, 0});
            Arrow(pA_ - V2{r, 0}, {1, 0});
            Arrow(pA_ + V2{r, 0}, {-1, 0});
            // The text goes halfway between centre and rim, which leaves the centre free for the
            // radius text.
            Length(pA_ - V2{r / 2, 0}, v.D1);
        } else {
            const double r = in_.A.V10 / 2.0;
            const V2 g = gA_;
            Line(pA_ - r * g, pA_ + r * g);
            Arrow(pA_ - r * g, g);
            Arrow(pA_ + r * g, -g);
            Length(pA_ - (r / 2) * g, v.D1);
            // The second diameter of an ellipse has no flag of its own here; it comes with D1, at
            // right angles to the first.
            if (kindA_ == "EL") {
                const double r2 = in_.A.V11 / 2.0;
                const V2 h = Turn(g, kHalfPi);
                Line(pA_ - r2 * h, pA_ + r2 * h);
                Arrow(pA_ - r2 * h, h);
                Arrow(pA_ + r2 * h, -h);
                Length(pA_ - (r2 / 2) * h, v.D2);
            }
        }
    }
    if (fl.OutFlagR && rim) {
        if (kindA_ == "CI") {
            const double r = in_.A.V7 / 2.0;
            Line(pA_, pA_ + V2{r, 0});
            Arrow(pA_ + V2{r, 0}, {-1, 0});
        } else {
            const double r = in_.A.V10 / 2.0;
            Line(pA_, pA_ + r * gA_);
            Arrow(pA_ + r * gA_, -gA_);
        }
        Length(pA_, v.R);
    }
    // Lc must stay ahead of the three steps below, because its false result skips them.
    if (fl.OutFlagLC && !Lc()) return false;
    if (fl.OutFlagLD) Ld();
    if (fl.OutFlagLS || fl.OutFlagLL) LsLl();
    if (Lines2() && (fl.OutFlagCA || fl.OutFlagCA2)) Ca();
    return true;
}

} // namespace

// Text that does not parse as a number comes back trimmed but otherwise unchanged, so formatted
// angle texts can pass through here too. A number without a decimal point is formatted whole; one
// with a point takes decimalFmt.
std::string DimText(const std::string& text, const std::string& decimalFmt) {
    const std::string t = b::Trim(text);
    const bool plain = t.find('.') == std::string::npos || t == "X" || t == "Y";
    const auto v = b::NumberChecked(t);
    if (!v) return t;
    return b::Format(*v, plain ? "###" : decimalFmt);
}

// False also covers a drawing that Lc ended, so it does not mean that nothing was appended to out.
bool DrawElementsWithDims(const DimInput& in, const ViewState& view, RenderList& out) {
    try {
        return Figures(in, view, out).Run();
    } catch (const EndDrawing&) {
        return false;
    }
}

} // namespace view3d
