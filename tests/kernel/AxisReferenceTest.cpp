// Cylinders and cones against the test's own least-squares reference
// (AxisReference.h), over every layout an operator probes: hand sections,
// the same sections probed in turn, points anywhere on full, half and
// quarter turns, short and thin shapes; exact, 2 um and 10 um of scatter.
//
// Each set is fitted in five orders (as drawn and four shuffles). A set
// the points determine gives one answer in every order. A success lies
// within 3 x scatter + 1 um (and 0.05 degree) of the minimum the truth
// leads to (or, when the reference finds a second shape within the
// scatter, of one of the shapes within it: which of them the sections name
// may depend on the order the points were taken in); a refusal is allowed
// only where the reference finds a second shape within the scatter, where
// the points do not settle the best shape (its standard errors beyond the
// bound that tells shapes apart), or where a cone's angle it cannot tell
// from zero. A cone probed as sections keeps its included
// angle (it widens from point 1's section on).
//
// CI runs a fixed seed. tests/kernel/axis_reference_check runs the same
// check on fresh seeds (TAV_AXIS_SEED, TAV_AXIS_SETS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AxisReference.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using namespace axisref;

namespace {

// What a fit reported: its axis line, a cylinder's diameter (largest plus
// smallest distance of the points from the axis), a cone's included angle
// and diameter at point 1; or the kind of its refusal.
struct Outcome {
    enum Kind { Fitted, Open, Failed } kind = Fitted;
    Vec3D at, d;
    double dia = 0, angle = 0, dia1 = 0;
    double Half() const { return std::min(angle, 2 * std::numbers::pi - angle) / 2; }
};

Outcome Fit(const Pts& p, bool cone) {
    FitPoints f;
    for (const Vec3D& q : p)
        f.Push(q);
    Outcome o;
    try {
        if (cone) {
            kernel::ConeState st;
            kernel::FitCone(st, f.x, f.y, f.z, f.n);
            o.at = {st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
            o.d = {st.ConeDirL, st.ConeDirM, st.ConeDirN};
            o.angle = st.ConeAngle;
            o.dia1 = st.ConeDia1;
        } else {
            kernel::CylinderState st;
            kernel::FitCylinder(st, f.x, f.y, f.z, f.n);
            o.at = {st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
            o.d = {st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
            o.dia = st.CylOutDia;
        }
    } catch (const kernel::IllConditionedFit&) {
        o.kind = Outcome::Open;
    } catch (const kernel::FloatError&) {
        o.kind = Outcome::Failed;
    }
    return o;
}

// How far a reported shape stands from `ref` over the points: the axis at
// the ends of their span along ref, the diameter (cylinder: against ref's
// largest plus smallest distance; cone: at point 1), mm; the direction and
// the half angle, radians.
struct Off {
    double pos = 0, dia = 0, dir = 0, half = 0;
};

Off Compare(const Outcome& o, const Shape& ref, const Pts& p, bool cone) {
    Off a;
    a.dir = LineAngle(o.d, ref.d);
    const Shape line{o.at, Unit(o.d)};
    double lo = 1e300, hi = -1e300, dlo = 1e300, dhi = 0;
    for (const Vec3D& q : p) {
        lo = std::min(lo, ref.Height(q)), hi = std::max(hi, ref.Height(q));
        dlo = std::min(dlo, ref.Dist(q)), dhi = std::max(dhi, ref.Dist(q));
    }
    for (double t : {lo, hi})
        a.pos = std::max(a.pos, line.Dist(Add(ref.c, Mul(ref.d, t))));
    if (cone) {
        a.dia = std::fabs(o.dia1 - 2 * ref.Dist(p[0]));
        a.half = std::fabs(o.Half() - std::fabs(std::atan(ref.k)));
    } else {
        a.dia = std::fabs(o.dia - (dlo + dhi));
    }
    return a;
}

// The same answer in two orders.
bool SameAnswer(const Outcome& a, const Outcome& b, bool cone) {
    if (a.kind != b.kind) return false;
    if (a.kind != Outcome::Fitted) return true;
    const Shape line{a.at, Unit(a.d)};
    return LineAngle(a.d, b.d) <= 1e-7 && line.Dist(b.at) <= 1e-5 &&
           (cone ? std::fabs(a.Half() - b.Half()) <= 1e-6 : std::fabs(a.dia - b.dia) <= 1e-5);
}

// What the reference says of a set: its best shape, the shapes within the
// scatter (it starts from the truth, from what the fit reported and from
// the shapes its search met, so a minimum the fit found is one of its own), whether a second
// distinct one meets the points within it (with a margin, so that a set on the border may go either
// way), and the scatter.
struct Verdict {
    std::vector<Shape> within;
    Shape truth; // the minimum the truth leads to
    bool second = false;
    bool coneFlat = false; // a cone's angle within three errors of zero
    // The points do not settle the best shape: its standard errors at their
    // scatter (never below the counters' rounding) pass two thirds of the
    // bound that tells shapes apart, or of 0.05 deg per micrometre of
    // scatter in direction (at least 0.05 deg).
    bool unsettled = false;
    double sigma = 0;
    double bestRms = 0; // of the least-squares shape
};

// The shape a fit reported, as a start for the reference: its axis, and
// the radius (cone: and the growth) that fits the points best along it.
Shape Reported(const Outcome& o, const Pts& p, bool cone) {
    Shape s{o.at, Unit(o.d)};
    double n = 0, st = 0, sr = 0, stt = 0, str = 0;
    for (const Vec3D& q : p) {
        const double t = s.Height(q), r = s.Dist(q);
        n += 1, st += t, sr += r, stt += t * t, str += t * r;
    }
    s.r0 = sr / n;
    const double den = n * stt - st * st;
    if (cone && den > 0) s.k = (n * str - st * sr) / den, s.r0 = (sr - s.k * st) / n;
    return s;
}

Verdict Judge(const Set& s, const std::vector<Outcome>& reported, std::mt19937& rng) {
    const int n = static_cast<int>(s.p.size()), np = s.cone ? 6 : 5;
    std::vector<Shape> from{s.truth};
    for (const Outcome& o : reported)
        if (o.kind == Outcome::Fitted) from.push_back(Reported(o, s.p, s.cone));
    // The shapes the fit's search met, as further starts: the reference
    // refines each itself.
    FitPoints fp;
    for (const Vec3D& q : s.p)
        fp.Push(q);
    for (const kernel::AxisShape& a : kernel::SearchAxisShapes(fp.x, fp.y, fp.z, fp.n, s.cone))
        from.push_back({a.c, a.d, a.r0, a.k});
    const std::vector<Shape> minima = Minima(s.p, from, s.cone, rng);
    Verdict v;
    const Shape& best = minima.front();
    const double rms = Rms(s.p, best);
    v.bestRms = rms;
    v.sigma = std::max(rms * std::sqrt(static_cast<double>(n) / std::max(1, n - np)), 1e-6);
    const double bound = std::max(0.010, 3 * v.sigma + kUm);
    // Generous: 1.5 times the scatter, and shapes two thirds of the bound
    // apart count as a second shape.
    const double sig = 1.5 * v.sigma;
    const double allow = std::max(0.0, n * sig * sig - n * rms * rms);
    v.within.push_back(best);
    v.truth = Reference(s.p, s.truth, s.cone);
    v.second = Reach(s.p, best, s.cone, allow) > bound / 1.5;
    // Elsewhere: minima within the largest scatter the points are
    // consistent with (95 %), which few degrees of freedom leave wide, or
    // within the 10 um of a finished part's form.
    const int dof = n - np;
    const double chi2 = dof == 1    ? 0.00393
                        : dof == 2  ? 0.103
                        : dof == 3  ? 0.352
                        : dof == 4  ? 0.711
                        : dof == 5  ? 1.145
                        : dof == 6  ? 1.635
                        : dof == 7  ? 2.167
                        : dof == 8  ? 2.733
                        : dof == 9  ? 3.325
                        : dof >= 10 ? dof - 1.645 * std::sqrt(2.0 * dof)
                                    : 0;
    const double allowed =
        dof > 0 ? std::max(1.5 * v.sigma * std::sqrt(dof / chi2), 0.015) : INFINITY;
    for (size_t i = 1; i < minima.size(); ++i)
        if (Rms(s.p, minima[i]) <= allowed) {
            v.within.push_back(minima[i]);
            v.second = v.second || Apart(s.p, best, minima[i]) > bound / 1.5;
        }
    {
        const double at = std::max(v.sigma, 1e-3 / std::sqrt(12.0));
        const Errors e = ErrorsAt(s.p, best, s.cone, at);
        v.unsettled = e.pos > std::max(0.010, 3 * at + kUm) / 1.5 ||
                      e.dir > 0.05 * kDeg * std::max(1.0, at / kUm) / 1.5;
    }
    if (s.cone) {
        const Vec3D m = Centroid(s.p);
        const auto A = NormalMatrix(s.p, Moved(best, {}, m), 6, m);
        std::array<double, 6> e{0, 0, 0, 0, 0, 1};
        const double se = Solve(A, e, 6) ? std::sqrt(std::max(0.0, e[5])) * v.sigma : INFINITY;
        v.coneFlat = std::fabs(std::atan(best.k)) <= 3 * se;
    }
    return v;
}

unsigned EnvOr(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

// Whether the sections of a set stand apart along the true axis: the
// heights of each lie apart from every other's.
bool SectionsApart(const Set& s) {
    std::vector<double> lo, hi;
    for (size_t i = 0; i < s.p.size(); ++i) {
        const auto j = static_cast<size_t>(s.section[i]);
        if (j >= lo.size()) lo.resize(j + 1, INFINITY), hi.resize(j + 1, -INFINITY);
        const double t = s.truth.Height(s.p[i]);
        lo[j] = std::min(lo[j], t), hi[j] = std::max(hi[j], t);
    }
    for (size_t a = 0; a < lo.size(); ++a)
        for (size_t b = a + 1; b < lo.size(); ++b)
            if (!(hi[a] < lo[b] || hi[b] < lo[a])) return false;
    return true;
}

// The points as taken, to 17 digits, for a failure to be fitted again.
std::string PointsText(const Pts& p) {
    std::string text = "points";
    char buf[80];
    for (const Vec3D& q : p) {
        std::snprintf(buf, sizeof buf, " %.17g %.17g %.17g", q.x, q.y, q.z);
        text += buf;
    }
    return text;
}

TEST(AxisReference, EveryLayoutGivesTheLeastSquaresShapeInEveryOrder) {
    const unsigned seed = EnvOr("TAV_AXIS_SEED", 20261216);
    const unsigned sets = EnvOr("TAV_AXIS_SETS", 3);
    std::printf("[axis reference] seed %u, %u sets per family\n", seed, sets);
    int total = 0, fittedAll = 0, refusedAll = 0;
    // TAV_AXIS_ONLY: only the families whose name holds it.
    const char* only = std::getenv("TAV_AXIS_ONLY");
    for (const Family& f : Families()) {
        if (only && f.Name().find(only) == std::string::npos) continue;
        std::mt19937 rng(seed ^ static_cast<unsigned>(std::hash<std::string>{}(f.Name())));
        int fitted = 0, refused = 0;
        double worstPos = 0, worstDir = 0;
        for (unsigned i = 0; i < sets; ++i) {
            const Set s = Draw(f, rng);
            const std::string name = s.name + ", set " + std::to_string(i);
            // The drawn order and four shuffles.
            std::vector<Pts> orders{s.p};
            for (int k = 0; k < 4; ++k) {
                orders.push_back(orders.back());
                std::shuffle(orders.back().begin(), orders.back().end(), rng);
            }
            std::vector<Outcome> outcomes;
            for (const Pts& o : orders)
                outcomes.push_back(Fit(o, s.cone));
            const Outcome& first = outcomes.front();
            const Verdict v = Judge(s, outcomes, rng);
            for (size_t k = 0; k < outcomes.size(); ++k) {
                const Outcome& o = outcomes[k];
                const std::string at = name + (k ? ", order " + std::to_string(k) : "");
                SCOPED_TRACE(PointsText(orders[k]) + " truth " + std::to_string(s.truth.d.x) + " " +
                             std::to_string(s.truth.d.y) + " " + std::to_string(s.truth.d.z));
                // A set the points determine gives one answer in every order.
                if (!v.second) {
                    EXPECT_TRUE(SameAnswer(first, o, s.cone)) << at << ": another answer";
                }
                if (o.kind != Outcome::Fitted) {
                    if (k == 0) ++refused;
                    EXPECT_TRUE(v.second || v.unsettled ||
                                (o.kind == Outcome::Failed && v.coneFlat))
                        << at << ": refused, but the reference finds one shape within the scatter"
                        << " that the points settle";
                    continue;
                }
                if (k == 0) ++fitted;
                // Nothing meets the points less closely than about as
                // closely as the least-squares shape: twice its RMS and the
                // counters' rounding (the reported axis with the radius
                // that fits the points best along it; 1 nm for the
                // arithmetic).
                const double rms = Rms(orders[k], Reported(o, orders[k], s.cone));
                EXPECT_LE(rms, 2 * v.bestRms + kUm / std::sqrt(12.0) + 1e-6)
                    << at << ": meets the points at " << rms / kUm << " um RMS, the least-squares"
                    << " shape at " << v.bestRms / kUm << " um";
                // Six careless touches of a part of the workpiece, in the
                // order a hand takes them: the part or a refusal, never
                // another shape.
                if (f.layout == Layout::Careless && k == 0) {
                    const double dirOff = LineAngle(o.d, s.truth.d) / kDeg;
                    const double off =
                        s.cone ? std::max(dirOff, std::fabs(o.Half() / kDeg - 20))
                               : std::max(dirOff / 0.05, std::fabs(o.dia - 2 * s.truth.r0) / 4e-3);
                    EXPECT_LE(off, 1) << at << ": another shape (" << dirOff << " deg, D " << o.dia
                                      << ", half angle " << o.Half() / kDeg << " deg)";
                }
                const double bound = 3 * v.sigma + kUm;
                Off nearest;
                const Shape* nearestShape = nullptr;
                double worst = INFINITY;
                // The truth's own minimum, or where a second shape meets
                // the points within the scatter, any of those.
                const std::vector<Shape> near = v.second ? v.within : std::vector{v.truth};
                for (const Shape& ref : near) {
                    const Off a = Compare(o, ref, orders[k], s.cone);
                    const double w = std::max({a.pos / bound, a.dia / 2 / bound,
                                               a.dir / (0.05 * kDeg), a.half / (0.05 * kDeg)});
                    if (w < worst) worst = w, nearest = a, nearestShape = &ref;
                }
                EXPECT_LE(worst, 1)
                    << at << ": " << nearest.pos / kUm << " um, " << nearest.dia / 2 / kUm
                    << " um in radius, " << nearest.dir / kDeg << " deg, " << nearest.half / kDeg
                    << " deg in half angle from the reference (bound " << bound / kUm << " um)";
                worstPos = std::max(worstPos, nearest.pos);
                worstDir = std::max(worstDir, nearest.dir);
                // Sections give the axis its way: from point 1's section
                // towards the others (sections probed in turn, unevenly or
                // close together only where they stand apart: else no order
                // names them). The included angle then opens as the cone
                // the points meet does: the truth's way where its angle
                // stands clear of the points' scatter, else the way the
                // scatter turned it.
                if (k == 0 && s.cone &&
                    ((f.layout == Layout::Sections && !*f.hand.name) ||
                     ((f.layout == Layout::Sections || f.layout == Layout::InTurn ||
                       f.layout == Layout::Careless) &&
                      SectionsApart(s))) &&
                    LineAngle(o.d, s.truth.d) < 5 * kDeg) {
                    EXPECT_GT(Dot(o.d, s.truth.d), 0) << at << ": the axis runs towards point 1";
                    if (nearestShape && std::fabs(std::atan(nearestShape->k)) > 0.05 * kDeg) {
                        const Vec3D widens = o.angle < std::numbers::pi ? o.d : Mul(o.d, -1);
                        EXPECT_GT(Dot(widens, nearestShape->d) * nearestShape->k, 0)
                            << at << ": the complement of the angle";
                    }
                }
            }
        }
        total += static_cast<int>(sets), fittedAll += fitted, refusedAll += refused;
        std::printf("[axis reference] %-40s %3d fitted, %3d refused; worst %.3g um, %.3g deg\n",
                    f.Name().c_str(), fitted, refused, worstPos / kUm, worstDir / kDeg);
    }
    std::printf("[axis reference] %d sets: %d fitted, %d refused\n", total, fittedAll, refusedAll);
}

} // namespace

// Sets the search once answered wrongly, each fitted by the search as the
// shape that meets its points: exact thin cylinders (D 1.2 and 4.6, each
// axis in a valley of the score a degree or two wide, off the points'
// principal axis by more than the lattice of directions resolves), an
// exact cone over a quarter turn (its refinements from another valley
// creep for hundreds of steps before they reach the same cone), and six
// ball centres of a bore (D 10 at the centres) probed in turn by hand,
// each on the counters' 1 um steps (a second cylinder meets them within
// 10 um and shows sections about as square: the six meet this one within
// the resolution). The cones over a quarter and half a turn are exact, but
// the counters' rounding alone moves them by more than tells two shapes
// apart: the fit refuses them as points that do not settle the shape.
TEST(AxisReference, SetsOnceAnsweredWronglyGiveTheShapeTheirPointsMeet) {
    struct Case {
        const char* name;
        bool cone;
        double rms; // of the shape the points meet, mm
        std::vector<Vec3D> p;
        // The quick search finds it (else only the wide one, before a refusal).
        bool quick = true;
        // The points settle it (else the fit refuses them).
        bool settled = true;
    };
    const Case cases[] = {
        {"thin cylinder",
         false,
         1e-9,
         {{-19.638141442792399, 248.28628285599214, -74.370559665432282},
          {-25.913846848402684, 253.42357728844487, -82.162827451027141},
          {-37.297771993828121, 262.40955106335872, -93.53833169974439},
          {-21.254084965685255, 249.80793724777814, -76.239800043232862},
          {-18.982298175593456, 247.64987415695347, -73.608971783279102},
          {-15.360661318934268, 245.04658809357301, -70.905768013451194},
          {-40.133218186793222, 265.0738190842963, -95.172669513792826}}},
        {"thin cylinder of eight points",
         false,
         1e-9,
         {{221.9604458381763, 138.8538932151084, -17.192693306165491},
          {227.2087990610807, 105.63585979244658, -72.88019189581955},
          {226.27548598871903, 106.63067691654864, -70.601443040081605},
          {221.7389016735512, 135.70683010757284, -23.982353189759298},
          {223.92459157558915, 112.86821449064909, -67.374763756040309},
          {224.36746340693026, 134.22962544996415, -23.836220049747531},
          {226.92908495636033, 116.49183066969965, -55.261856893330943},
          {225.76878105974748, 115.71286159048422, -64.194677667552554}}},
        {"cone over a quarter turn",
         true,
         1e-9,
         {{78.973585067111614, -48.92765375942021, -25.627373171524127},
          {70.01795617716536, -39.1365436427795, -32.464598037763352},
          {87.990088311435144, -50.679004696996763, -10.813855290969446},
          {87.589028297518979, -44.850117687574162, -9.6228155899134009},
          {73.806226603821472, -41.572604478310453, -27.739867518808492},
          {86.165409721784485, -57.879011520200237, -24.077492074853431},
          {87.28601503234799, -59.416590584918211, -25.75344051780764}},
         true,
         false},
        {"bore in turn on 1 um counters",
         false,
         0.5e-3,
         {{25.006000518798828, -30.243000030517578, -34.206001281738281},
          {28.266000747680664, -34.689998626708984, -45.932998657226562},
          {30.049999237060547, -35, -34.069000244140625},
          {34.997001647949219, -29.819000244140625, -45.994998931884766},
          {32.916000366210938, -25.938999176025391, -33.738998413085938},
          {30.066999435424805, -25, -45.992000579833984}}},
        {"cone of 4 + 4 points in turn at 10 um, steep",
         true,
         4e-3,
         {{-31.36243189402553, -37.785268059175692, -0.34704321146934852},
          {24.086524360312836, -32.308966937820095, 45.17541791497667},
          {-35.146372263046885, -45.238465364055109, 0.82080363879794915},
          {-39.144551225761539, 17.829503080826626, 19.829597079913217},
          {-28.918190827757279, -45.781733338926358, 1.2267826717385886},
          {-86.369620827459713, -26.810935363304633, 20.091782249779399},
          {-27.171133803016829, -42.286053178470013, 0.6544125467837616},
          {-23.01492831851202, -91.206984001249722, 48.783088273204555}}},
        {"short cone",
         true,
         1e-9,
         {{170.31842488182824, 122.13992653322261, -18.391185394127366},
          {132.968589698675, 89.43375928787431, -2.1480933921121199},
          {118.32773005032945, 133.91176218550092, 50.740941649476852},
          {144.88194142467367, 162.0525661979139, 42.838342750600447},
          {151.83252932331612, 164.04489073642043, 43.860673284718942},
          {147.87600695932542, 101.8338901086574, -15.415484032932827},
          {129.31982975092211, 149.01233832367669, 51.755474749612382},
          {142.55313957066434, 100.24002578432309, -12.905141568992986}}},
        {"cylinder of 3 + 3 points in turn",
         false,
         1e-9,
         {{33.349982141925025, 222.12195184229898, -98.596062307262358},
          {3.1642036538160525, 234.18033765884275, -59.289833850557926},
          {13.869043919897683, 225.09198095141824, -59.825492400846855},
          {17.655865222544495, 278.58920722541541, -76.901665229553515},
          {38.305368520899307, 269.12432028219075, -99.45635348003988},
          {35.920586634356354, 262.62131859570076, -106.50708264574953}}},
        {"cone of 6 + 6 points in turn",
         true,
         1e-9,
         {{212.4009942190286, 54.928933194186904, -71.771976192245674},
          {218.5491178638114, 49.855860904234213, -107.54417385881943},
          {205.91355395380785, 52.145202073542826, -71.495808476641585},
          {210.97104110654271, 40.45159393078233, -106.4241655143088},
          {201.97248729913105, 54.558748787189806, -72.262214412950399},
          {203.4021069294227, 42.64656409750485, -107.34729403227603},
          {201.56322279706063, 61.168059966780753, -73.516219468076073},
          {200.5989041706103, 48.095498427816956, -108.54249226930618},
          {206.65129671319792, 64.358924430829148, -74.230998719649079},
          {207.36028726647774, 57.794443133513361, -110.15020597936063},
          {213.40787125956786, 58.742211022052402, -72.693807621944345},
          {214.93876268992969, 56.393330243303339, -109.60926795800908}}},
        // Touched in turn round a boss: a cylinder tilted 52 deg meets the
        // points within 1 um, its sections the runs 1-3 and 4-6. The
        // sections in turn name the boss, the runs the other: refused.
        {"boss touched in turn",
         false,
         1e-9,
         {{158.45723358707318, 133.07818128993102, 8},
          {151.56283359900237, 138.86326977710988, 2.2},
          {143.1056000119292, 135.78508848717885, 8.3},
          {141.54276641292682, 126.92181871006898, 1.8},
          {146.92181871006898, 121.54276641292682, 7.8},
          {156.8943999880708, 124.21491151282115, 2}},
         true,
         false},
        // Touched in turn round a bore, as the counters give the places: a
        // second cylinder meets them within a few um, no runs across it.
        {"bore touched in turn",
         false,
         1e-5,
         {{108.81076049804688, 81.835884094238281, -5.055821418762207},
          {99.595664978027344, 88.990913391113281, -14.882693290710449},
          {99.229568481445312, 88.966964721679688, -4.7344527244567871},
          {92.101593017578125, 75.685470581054688, -15.254668235778809},
          {98.402420043945312, 71.142929077148438, -4.7238268852233887},
          {100.02916717529297, 71.000045776367188, -14.812610626220703}}},
        // Sections 0.6 mm apart: a refinement stopped 2 um short of the
        // exact cone meets the points within the rounding too; no sections
        // name one beyond doubt.
        {"cone of 3 + 3 points in turn, sections close",
         true,
         1e-9,
         {{173.53656422048655, -50.990350055940816, -36.994128180586664},
          {170.04700621626489, 11.172897813130067, -42.940832535305582},
          {173.22891789205173, -51.135439380645145, -37.604652846533639},
          {166.87889134778828, 10.392414896989898, -49.454491921961356},
          {159.31713413152426, -26.366474386248964, -73.955127065595093},
          {159.09055001018589, -23.098537686521272, -74.338931415646115}},
         true,
         false},
        // Six exact points on two sections 0.6 mm apart meet two cones
        // exactly; a refinement stopped 0.2 um off them, 76 um from either,
        // once had the squarer sections.
        {"cone of 3 + 3 points by sections, close, two cones exact",
         true,
         1e-9,
         {{-73.59554394563952, 256.4168795409887, 25.346632301886398},
          {-71.499180238370712, 257.52919274163997, 35.128050330914697},
          {-32.221385848009845, 233.07084705282335, -6.5182656341141438},
          {-15.604165223288248, 237.26607279278295, 20.117595793862982},
          {-65.980314082470613, 241.69387598610973, -6.7167310812158298},
          {-15.590804417600207, 237.43215778354565, 20.605434834830586}},
         true,
         false},
        // No lattice direction near its axis is a minimum of the score.
        {"cone over half a turn",
         true,
         1e-9,
         {{-44.201901993963638, 157.15975103110515, 49.357926447370978},
          {-33.814314486178446, 146.12498717896619, 49.718150452428048},
          {-44.460983785508525, 184.36086552073976, -26.08953171189059},
          {-43.171343568241461, 186.40360500935103, -29.72826236669038},
          {-6.136640168764627, 140.48030828609646, 80.692251430840599},
          {-15.312189623053348, 124.57328720710052, 33.766285917742444},
          {-34.698709476557191, 141.75305858111278, 7.4434307543455827},
          {-11.650616749570958, 141.00114392281722, 75.634628422616686}},
         false,
         false},
    };
    for (const Case& c : cases) {
        FitPoints fp;
        for (const Vec3D& q : c.p)
            fp.Push(q);
        if (c.quick) {
            const std::vector<kernel::AxisShape> all =
                kernel::SearchAxisShapes(fp.x, fp.y, fp.z, fp.n, c.cone);
            ASSERT_FALSE(all.empty()) << c.name;
            EXPECT_LE(all[0].rms, c.rms) << c.name;
        }
        if (!c.settled) {
            EXPECT_EQ(kernel::ChooseAxisFit(fp.x, fp.y, fp.z, fp.n, c.cone).refusal,
                      kernel::AxisRefusal::Undetermined)
                << c.name;
            continue;
        }
        const kernel::AxisFitChoice k = kernel::ChooseAxisFit(fp.x, fp.y, fp.z, fp.n, c.cone);
        EXPECT_EQ(k.refusal, kernel::AxisRefusal::None) << c.name << ": refused";
        if (k.refusal == kernel::AxisRefusal::None) {
            EXPECT_LE(k.shape.rms, c.rms) << c.name;
        }
    }
}

// Seven points of a thin cone at 10 um: the points leave a second shape
// open (one degree of freedom), the search before a refusal finds no lower
// minimum, and the refusal stands; its further shapes (a cone of half
// angle 89 deg across which the points lie as groups) are no sections the
// operator probed.
TEST(AxisReference, WideSearchWithoutALowerMinimumLeavesTheRefusal) {
    const std::vector<Vec3D> p{{160.35439766348591, 284.59024128767413, -27.717788007587352},
                               {184.54408379509167, 264.87367303114263, -29.070034013063918},
                               {148.94899233421125, 294.46062277640749, -27.390351000162607},
                               {142.26714925452285, 299.83565885459461, -28.528622842458603},
                               {199.95999362755143, 251.24948539035393, -28.651083642342655},
                               {200.97780146371767, 250.60934871098723, -27.605348864153786},
                               {145.70338601065197, 296.92776849261639, -27.780126869608811}};
    FitPoints fp;
    for (const Vec3D& q : p)
        fp.Push(q);
    EXPECT_EQ(kernel::ChooseAxisFit(fp.x, fp.y, fp.z, fp.n, true).refusal,
              kernel::AxisRefusal::Undetermined);
}

// Seven points of a thin cone at 10 um leave one degree of freedom: a
// refinement from a far direction creeps on towards a cone of half angle
// 90 deg, within their wide scatter, and across its axis they lie as two
// groups of heights. It keeps the set open, but it is no shape: the fit
// once returned it as the sections' shape, 0.18 deg off the least-squares
// cone and short of where its valley leads.
TEST(AxisReference, SectionsNeverNameARefinementStoppedOnItsWay) {
    const std::vector<Vec3D> p{{273.33074731876667, -18.338443755061018, -76.80274560593746},
                               {358.87456197132934, -32.023766216239743, -71.968500709887891},
                               {354.56499209754958, -31.491890429515401, -71.696379233367793},
                               {268.78047183288078, -17.552988670909414, -77.46646578383104},
                               {268.18451048345503, -17.427548645203636, -76.935015878225116},
                               {283.73858327799348, -19.817018009378447, -75.549687360307402},
                               {375.88334908734817, -33.177667296900751, -67.9938427199438}};
    FitPoints fp;
    for (const Vec3D& q : p)
        fp.Push(q);
    const auto shapes = kernel::SearchAxisShapes(fp.x, fp.y, fp.z, fp.n, true);
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_FALSE(shapes[1].converged) << "the fixture no longer meets a valley left on its way";
    EXPECT_GT(std::fabs(shapes[1].k), 10.0);
    EXPECT_EQ(kernel::ChooseAxisFit(fp.x, fp.y, fp.z, fp.n, true).refusal,
              kernel::AxisRefusal::Undetermined);
}

// Cones whose sections stand apart along the axis while their tilted
// planes reach into each other's heights, probed in turn (section after
// section around the part) or section by section: each widens from point
// 1's section (the first of its truth) on, so the included angle is kept,
// not its complement. Exact, and 2 um off: with steep sections or sections
// a fraction of a millimetre apart, the axis the points settle leans on
// the sections' planes by a degree or two, and the touches' heights along
// it mix across the sections; their planes do not.
TEST(AxisReference, ConesWithSectionsOverlappingInHeightWidenFromPointOnesSection) {
    struct Case {
        const char* name;
        Vec3D widening; // the true axis, from point 1's section on
        std::vector<Vec3D> p;
    };
    const Case cases[] = {
        {"3+3+2 in turn",
         {0.164355, 0.515641, -0.840894},
         {{-19.195617168722958, 210.42791096501441, 26.40841923725306},
          {2.4269619014783155, 145.69525698176145, -9.7639209458495131},
          {1.907414149020541, 145.87158540759933, -13.631715757439803},
          {17.024845225882981, 150.17020986869915, 4.0154293334987727},
          {-42.847465146305638, 183.83965353246464, 3.5239647046804778},
          {-6.327544409988878, 216.31812966290613, 27.142541435718719},
          {-29.176015709754004, 155.83689523503188, -4.8322856765742053},
          {27.284716577673933, 195.19717121718068, 25.947769727839667}}},
        {"4+4 in turn",
         {0.841618, 0.515698, -0.160419},
         {{116.19110627723387, -3.0420173223803353, -36.862287538746486},
          {149.01285562081551, -55.142966965765275, -61.206405907748277},
          {137.19803576989068, -41.531812795770946, -46.52263876767276},
          {124.91520330895804, -33.021766672579517, -126.7939897730154},
          {121.61431638981989, -41.748403808223429, -105.91661029557582},
          {98.463045272019741, 17.633731133658451, -64.867173886591047},
          {100.42244646902427, -7.7997827514548188, -107.02757473967577},
          {131.50976093148893, -24.256350550167564, -33.886335034572163}}},
        {"6+6 in turn",
         {0.596842, -0.774973, -0.207838},
         {{167.84321564000246, 46.373833872746076, -44.238269239237724},
          {198.01961745009214, 66.771898345494563, -40.438399830737353},
          {151.95617813245715, 47.953639810952154, -86.232930751689338},
          {161.48453005619919, 41.251425183220015, -52.489066179051406},
          {162.53977123688122, 63.675489250895026, -103.70548604088535},
          {155.06974623266007, 44.455843894512981, -89.353154324186235},
          {198.65695931087842, 90.751205576640075, -90.542168894389107},
          {165.93154490212646, 56.716882230588922, -105.49358012670845},
          {204.7790521225715, 81.815750812443866, -51.617541798676072},
          {197.62366325520941, 80.453317777161971, -101.6635573676114},
          {192.88658340335041, 66.752451455145788, -38.624293738742594},
          {211.53169899845119, 82.813901465225626, -63.648777285528162}}},
        {"3+3+2 by sections",
         {-0.827865, -0.429101, 0.361265},
         {{82.007874159339053, 237.59154854070522, -49.267442933761679},
          {81.115440614197055, 216.78847477530761, -86.406417631305175},
          {109.52694947280855, 197.59357802906032, -34.993624844267231},
          {103.95559059625243, 181.74616668476543, -68.141428098379677},
          {103.88686051655895, 212.88210619303754, -29.56563379439082},
          {75.476195861574112, 236.90047432519262, -56.988509049574759},
          {73.120807344611706, 233.59051768244959, -67.579554832258879},
          {105.94269085587514, 189.07041690795546, -35.509135703325853}}},
        {"6+6 by sections, 2 um off",
         {-0.799508, 0.086262, 0.594429},
         {{165.73574314645748, 186.80176772121635, -5.6062209949348851},
          {147.51837951401072, 169.90601036716009, -29.762319836792003},
          {153.39671433800561, 119.9153679154314, -22.294925636328081},
          {167.3971613616703, 111.85197511434193, -1.7891182515853865},
          {185.10280996469825, 130.90948430677503, 22.248448649888061},
          {183.92523476092219, 172.03242538730353, 20.048992364941856},
          {180.12780120397849, 119.07966689606404, 26.643821261446142},
          {187.80007550514162, 153.61085148728466, 36.275425508582536},
          {169.15972424296729, 191.73717910400467, 5.9507291874067327},
          {142.58120175611455, 173.35189811440091, -30.555210650855411},
          {142.57038500725778, 121.77817108258485, -27.780726570475188},
          {155.86558017564661, 106.52110417027285, -7.7649373376281758}}},
        {"4+4 by sections 0.3-1 mm apart, 2 um off",
         {-0.891197, 0.260475, -0.371377},
         {{246.21453951130928, 151.62996523422981, -98.515981037443822},
          {223.19701879225124, 124.30534885191304, -63.083923274319268},
          {220.64878520674819, 166.70265707596229, -27.379381216344573},
          {245.64323363702243, 198.32976358110125, -64.861813250688144},
          {217.11862161260572, 131.82788359582156, -44.179170564121108},
          {217.68583362057734, 155.56194859162179, -28.50519121623023},
          {241.68973274731442, 198.85937515483718, -55.590439743444932},
          {241.51207028027551, 141.19674847078477, -96.123065675934839}}},
        {"4+4 in turn 0.3-1 mm apart, 2 um off",
         {-0.586857, -0.093289, -0.804298},
         {{174.32398270664211, 176.94876434724893, -5.2358166653670155},
          {160.32569873521814, 214.57020771930161, -0.077937311740782209},
          {159.49264172788088, 207.49042812850496, 1.7326010764247661},
          {194.11118813651373, 230.51838576799989, -26.796532707895693},
          {182.57302966796024, 234.15773123550017, -18.566776636154952},
          {208.40093983787798, 204.71477019732598, -34.43601790431071},
          {207.30700217415111, 190.77819075574834, -30.799324756864891},
          {193.07469137286014, 174.80057998009156, -19.639692463655404}}},
    };
    for (const Case& c : cases) {
        FitPoints fp;
        for (const Vec3D& q : c.p)
            fp.Push(q);
        const kernel::AxisFitChoice k = kernel::ChooseAxisFit(fp.x, fp.y, fp.z, fp.n, true);
        if (k.refusal == kernel::AxisRefusal::None) {
            const double along = k.shape.d.x * c.widening.x + k.shape.d.y * c.widening.y +
                                 k.shape.d.z * c.widening.z;
            EXPECT_GT(along, 0.99) << c.name << ": runs the other way";
            EXPECT_GT(k.shape.k, 0) << c.name << ": narrows from point 1's section";
        } else {
            // Sections a fraction of a millimetre apart whose direction the
            // points do not settle at their scatter may be refused as
            // undetermined.
            EXPECT_EQ(k.refusal, kernel::AxisRefusal::Undetermined) << c.name;
            EXPECT_NE(std::string(c.name).find("0.3-1 mm"), std::string::npos)
                << c.name << ": refused";
        }
    }
}

namespace {

// How unevenly a hand takes its six touches: each within `jitter` mm of its
// section's height, the section's plane tiltMin..tiltMax degrees off square.
struct Unevenness {
    double jitter = 0, tiltMin = 0, tiltMax = 0;
};

// Six touches by hand on two sections of an upright part, three round each
// at irregular angles, each on the counters' 1 um steps; taken section by
// section or in turn.
Pts HandSix(const Shape& truth, bool inTurn, Unevenness uneven, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Pts> rings(2);
    const double heights[2] = {7.5, 2.5};
    for (size_t j = 0; j < 2; ++j) {
        const double tilt = (uneven.tiltMin + (uneven.tiltMax - uneven.tiltMin) * u(rng)) * kDeg;
        const double tiltAt = 2 * std::numbers::pi * u(rng);
        const double start = 2 * std::numbers::pi * u(rng);
        for (int i = 0; i < 3; ++i) {
            const double a = start + 2 * std::numbers::pi * (i + 0.6 * (u(rng) - 0.5)) / 3;
            const double r = truth.r0 + truth.k * heights[j];
            const double off =
                2 * uneven.jitter * (u(rng) - 0.5) + r * std::tan(tilt) * std::cos(a - tiltAt);
            const double t = std::clamp(heights[j] + off, 0.3, 9.7);
            Vec3D q = OnSurface(truth, t, a, 0, rng);
            q = {std::round(q.x * 1000) / 1000, std::round(q.y * 1000) / 1000,
                 std::round(q.z * 1000) / 1000};
            rings[j].push_back(q);
        }
    }
    Pts p;
    for (size_t i = 0; i < 3 && inTurn; ++i)
        for (size_t j = 0; j < 2; ++j)
            p.push_back(rings[j][i]);
    for (size_t j = 0; j < 2 && !inTurn; ++j)
        p.insert(p.end(), rings[j].begin(), rings[j].end());
    return p;
}

} // namespace

// Six touches by hand on an upright boss of D 16, a bore of D 12 and a
// cone of half angle 20 deg: the fit gives the part (as closely as the
// counters' rounding lets six touches tell it) or refuses, never a shape
// lying across it or beside it. Cylinders touched unevenly are refused in
// at most one layout of a hundred; six touches of a cone at two heights,
// section by section or in turn, are refused in at most one of five
// (another cone meets them as exactly, and the sections as they may have
// been taken in name it as well as the part, or name neither).
TEST(AxisReference, SixHandTouchesGiveThePartOrARefusal) {
    struct Part {
        const char* name;
        Shape truth;
        Unevenness uneven;
        int refusals; // the most of 200 layouts refused, each order
    };
    const Shape cone{{-60, 45, 0}, {0, 0, 1}, 9.0901, -std::tan(20 * kDeg)};
    const Part parts[] = {
        {"boss D 16", {{120, 80, 0}, {0, 0, 1}, 8, 0}, {1.5, 10, 15}, 2},
        {"bore D 12", {{40, -30, 0}, {0, 0, 1}, 6, 0}, {1.5, 10, 15}, 2},
        {"cone", cone, {}, 40},
        {"cone +-0.5 mm", cone, {0.5, 0, 3}, 40},
    };
    std::mt19937 rng(20261217);
    for (const Part& part : parts)
        for (const bool inTurn : {false, true}) {
            const bool cone = part.truth.k != 0;
            const std::string name = std::string(part.name) + (inTurn ? " in turn" : " in runs");
            int refused = 0, fitted = 0;
            double worst = 0;
            for (int i = 0; i < 200; ++i) {
                const Pts p = HandSix(part.truth, inTurn, part.uneven, rng);
                const Outcome o = Fit(p, cone);
                if (o.kind != Outcome::Fitted) {
                    ++refused;
                    continue;
                }
                ++fitted;
                const Off a = Compare(o, part.truth, p, cone);
                worst = std::max(worst, a.pos);
                EXPECT_TRUE(a.pos <= 0.010 && a.dia / 2 <= 0.003 && a.dir <= 0.1 * kDeg &&
                            a.half <= 0.1 * kDeg)
                    << name << ", layout " << i << ": " << a.pos / kUm << " um, " << a.dia / kUm
                    << " um in diameter, " << a.dir / kDeg << " deg off " << PointsText(p);
            }
            EXPECT_LE(refused, part.refusals) << name;
            std::printf(
                "[axis hand six] %-18s %3d fitted, %3d refused, axis off by up to %.3g um\n",
                name.c_str(), fitted, refused, worst / kUm);
        }
}
