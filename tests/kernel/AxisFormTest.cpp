// Cylinders and cones of real parts: points with the form error of a turned
// or bored part (scatter, three lobes, taper) in the layouts an operator
// probes. Nearly every one is fitted and reported with its form (a few
// sets of six meet a cylinder lying across the part more closely than the
// part, which is then never the result: they are refused). The diameter
// stays within three times the form of the truth, and the cylinder's form
// error is the largest minus the smallest distance of its points from the
// fitted axis, worked out here.
//
// Layouts the points determine are fitted even when not taken on sections
// (twelve points scattered on a bore, against a least-squares fit of this
// test's own); points that do not determine the shape are refused as such,
// never fitted wrong: a cone's section of five points and two more pins the
// tilt of its axis only at second order, and two squares at the same angles
// on a tapered bore lie exactly on two cylinders across the part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "FitTruth.h"
#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using namespace truth;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kUm = 0.001;

// The form of a part: radial deviation of a point at angle a (radians) and
// height t (mm from the part's axis point).
enum class Form { Scatter, Lobes, Taper };

struct Part {
    Axis ax;
    double r0 = 0, k = 0; // radius at ax.c, growth per mm (a cone's tan of its half angle)
    Form form = Form::Scatter;
    double size = 0; // scatter (sd), lobe amplitude, or radius change per mm
    double RadiusAt(double t) const { return r0 + k * t; }
};

// A point of the part at angle a (degrees) and height t, with its form.
Vec3D Touch(const Part& p, double aDeg, double t, std::mt19937& rng) {
    Vec3D e1, e2;
    Basis(p.ax.d, e1, e2);
    const double a = aDeg * kDeg;
    double r = p.RadiusAt(t);
    switch (p.form) {
    case Form::Scatter:
        r += std::normal_distribution<double>(0, p.size)(rng);
        break;
    case Form::Lobes:
        r += p.size * std::cos(3 * a);
        break;
    case Form::Taper:
        r += p.size * t;
        break;
    }
    return Add(p.ax.c,
               Add(Mul(p.ax.d, t), Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a)))));
}

// How points are taken: sections of `per` points at heights `gap` apart
// (each section's angles jittered a little, the same on every section when
// `sameAngles`), then `extra` points anywhere between the first and the
// last section. Points that pin the shape only through its second order
// (`open`: a cone's section of five points and two more) may leave it open
// within their scatter: such sets are refused as not determining it, never
// fitted wrong.
struct Layout {
    const char* name;
    std::vector<int> sections; // points per section
    int extra;
    bool sameAngles;
    bool open = false;
};

FitPoints Take(const Part& p, const Layout& l, double gap, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    FitPoints pts;
    const double start = 360 * u(rng);
    for (size_t s = 0; s < l.sections.size(); ++s) {
        const int per = l.sections[s];
        for (int i = 0; i < per; ++i) {
            const double jitter = l.sameAngles ? 0 : 20 * (u(rng) - 0.5);
            pts.Push(Touch(p, start + i * 360.0 / per + jitter, gap * static_cast<double>(s), rng));
        }
    }
    const double span = gap * static_cast<double>(l.sections.size() - 1);
    for (int i = 0; i < l.extra; ++i)
        pts.Push(Touch(p, 360 * u(rng), span * u(rng), rng));
    return pts;
}

// The largest minus the smallest distance of points 1..n from the line
// through `at` along `d`.
double FormAbout(const FitPoints& pts, Vec3D at, Vec3D d) {
    double lo = 1e300, hi = 0;
    for (int i = 1; i <= pts.n; ++i) {
        const double r = LineDist(pts.At(i), {at, d});
        lo = std::fmin(lo, r), hi = std::fmax(hi, r);
    }
    return hi - lo;
}

// A tilted axis somewhere on the table.
Axis RandomAxis(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1, 1);
    const Vec3D c{150 * u(rng), 150 * u(rng), 40 * u(rng)};
    const Vec3D d = Unit({0.4 * u(rng), 0.4 * u(rng), 1});
    return {c, d};
}

// The form rows: kind and size (mm).
struct FormRow {
    Form form;
    double size;
    const char* name;
};
const FormRow kForms[] = {
    {Form::Scatter, 4 * kUm, "scatter 4 um"}, {Form::Scatter, 6 * kUm, "scatter 6 um"},
    {Form::Scatter, 8 * kUm, "scatter 8 um"}, {Form::Scatter, 10 * kUm, "scatter 10 um"},
    {Form::Lobes, 10 * kUm, "3 lobes 10 um"}, {Form::Taper, 1 * kUm, "taper 20 um / 10 mm"},
};

// How far the form takes a point off the true surface over a height span.
double FormSize(const FormRow& f, double span) {
    return f.form == Form::Taper ? f.size * span / 2 : f.size;
}

class AxisForm : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    TempHome home;
};

TEST_F(AxisForm, CylindersOfRealPartsAreFittedWithTheirForm) {
    const Layout layouts[] = {
        {"3+3", {3, 3}, 0, false},   {"3+3+2", {3, 3}, 2, false},
        {"3+3+6", {3, 3}, 6, false}, {"2x4 same angles", {4, 4}, 0, true},
        {"2x6", {6, 6}, 0, false},
    };
    unsigned seed = 1;
    for (const Layout& l : layouts)
        for (const FormRow& f : kForms) {
            int refused = 0, cases = 0;
            double worstDia = 0;
            for (int i = 0; i < 40; ++i, ++seed) {
                std::mt19937 rng(seed);
                std::uniform_real_distribution<double> u(0, 1);
                Part p{RandomAxis(rng), 5 + 15 * u(rng), 0, f.form, f.size};
                const double gap = 5 + 15 * u(rng);
                const FitPoints pts = Take(p, l, gap, rng);
                const std::string name =
                    std::string(l.name) + ", " + f.name + ", seed " + std::to_string(seed);
                ++cases;
                kernel::CylinderState st;
                try {
                    kernel::FitCylinder(st, pts.x, pts.y, pts.z, pts.n);
                } catch (const kernel::IllConditionedFit&) {
                    // Two squares at the same angles of a tapered bore lie
                    // exactly on two cylinders across it: neither is the part.
                    // Of a bore with scatter, a cylinder across it may meet
                    // them more closely than the part (which is then never
                    // the result) while the sections as taken name the
                    // part: refused.
                    ++refused;
                    continue;
                } catch (const kernel::FloatError& e) {
                    ++refused;
                    ADD_FAILURE() << name << ": refused (" << e.what() << ")";
                    continue;
                }
                // The truth's diameter at the middle of the points.
                const double truth = 2 * (p.r0 + (f.form == Form::Taper ? f.size * gap / 2 : 0));
                const double off = std::fabs(st.CylOutDia - truth);
                worstDia = std::fmax(worstDia, off / FormSize(f, gap));
                EXPECT_LE(off, 3 * FormSize(f, gap) * 2) << name;

                const Vec3D at{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
                const Vec3D d{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
                EXPECT_NEAR(st.CylOutForm, FormAbout(pts, at, d), 1e-9) << name;
            }
            if (!l.sameAngles) {
                EXPECT_LE(refused, cases / 10) << l.name << ", " << f.name;
            }
            std::printf("[axis form] cylinder %-16s %-20s %2d of %2d refused, diameter off by "
                        "up to %.2f forms\n",
                        l.name, f.name, refused, cases, worstDia);
        }
}

TEST_F(AxisForm, ConesOfRealPartsAreFittedWithTheirForm) {
    const Layout layouts[] = {{"2x6", {6, 6}, 0, false}, {"5+2", {5, 2}, 0, false, true}};
    // And exact points: every layout determines its cone from them.
    std::vector<FormRow> forms(std::begin(kForms), std::end(kForms));
    forms.push_back({Form::Scatter, 0, "exact"});
    unsigned seed = 500;
    for (const Layout& l : layouts)
        for (const FormRow& f : forms) {
            if (f.form == Form::Taper) continue; // a cone's taper is its shape
            int refused = 0, cases = 0;
            double worstDia = 0;
            for (int i = 0; i < 40; ++i, ++seed) {
                std::mt19937 rng(seed);
                std::uniform_real_distribution<double> u(0, 1);
                const double half = (5 + 15 * u(rng)) * kDeg;
                Part p{RandomAxis(rng), 5 + 10 * u(rng), std::tan(half), f.form, f.size};
                const double gap = 5 + 15 * u(rng);
                const FitPoints pts = Take(p, l, gap, rng);
                const std::string name =
                    std::string(l.name) + ", " + f.name + ", seed " + std::to_string(seed);
                ++cases;
                kernel::ConeState st;
                try {
                    kernel::FitCone(st, pts.x, pts.y, pts.z, pts.n);
                } catch (const kernel::IllConditionedFit&) {
                    ++refused;
                    if (!l.open) ADD_FAILURE() << name << ": refused as open";
                    continue;
                } catch (const kernel::FloatError& e) {
                    ++refused;
                    ADD_FAILURE() << name << ": refused (" << e.what() << ")";
                    continue;
                }
                // Point 1's own distance from the true axis: the fit's axis
                // may move it by the form only.
                const double truth = 2 * LineDist(pts.At(1), p.ax);
                const double off = std::fabs(st.ConeDia1 - truth);
                const double inc =
                    std::min<double>(st.ConeAngle, 2 * std::numbers::pi - st.ConeAngle);
                if (f.size == 0) {
                    // Exact points: the true cone within 0.1 um over the
                    // points' span.
                    worstDia = std::fmax(worstDia, off);
                    EXPECT_LE(off, 0.1 * kUm) << name;
                    const Vec3D at{st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
                    EXPECT_LE(LineDist(at, p.ax), 0.1 * kUm) << name;
                    const Vec3D d{st.ConeDirL, st.ConeDirM, st.ConeDirN};
                    EXPECT_LE(LineAngle(d, p.ax.d) * gap, 0.1 * kUm) << name;
                    EXPECT_LE(std::fabs(inc / 2 - half) * gap, 0.1 * kUm) << name;
                    continue;
                }
                worstDia = std::fmax(worstDia, off / f.size);
                EXPECT_LE(off, 3 * f.size * 2) << name;
                EXPECT_NEAR(inc / 2, half, (l.open ? 0.5 : 1) * kDeg) << name;
            }
            std::printf("[axis form] cone     %-16s %-20s %2d of %2d fitted, %2d refused, diameter "
                        "off by up to %.2g %s\n",
                        l.name, f.name, cases - refused, cases, refused, worstDia,
                        f.size == 0 ? "mm" : "forms");
        }
}

// Twelve points scattered over a bore, each coordinate off by up to 1 um:
// the fit is the least-squares cylinder, as a plain fit of this test's own
// (Levenberg-Marquardt on the orthogonal distances, started at the truth)
// finds it.
TEST_F(AxisForm, TwelveScatteredBorePointsGiveTheLeastSquaresCylinder) {
    int fitted = 0;
    for (unsigned seed = 900; seed < 940; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0, 1), e(-kUm, kUm);
        const Part p{RandomAxis(rng), 5 + 15 * u(rng), 0, Form::Scatter, 0};
        const double len = 10 + 10 * u(rng);
        FitPoints pts;
        for (int i = 0; i < 12; ++i) {
            const Vec3D q = Touch(p, 360 * u(rng), len * u(rng), rng);
            pts.Push(Add(q, {e(rng), e(rng), e(rng)}));
        }
        std::vector<Vec3D> v;
        for (int i = 1; i <= pts.n; ++i)
            v.push_back(pts.At(i));
        const Cylinder ref = CylinderRef(v, {p.ax, p.r0});
        const std::string name = "seed " + std::to_string(seed);
        kernel::CylinderState st;
        try {
            kernel::FitCylinder(st, pts.x, pts.y, pts.z, pts.n);
        } catch (const kernel::FloatError& ex) {
            ADD_FAILURE() << name << ": refused (" << ex.what() << ")";
            continue;
        }
        ++fitted;
        const Vec3D at{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
        const Vec3D d{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
        EXPECT_LE(LineDist(at, ref.ax), 1e-4) << name;
        // The axis within 0.1 um over the length of the bore.
        EXPECT_LE(LineAngle(d, ref.ax.d) * len, 1e-4) << name;
        // Largest plus smallest distance: within the points' own spread of
        // the least-squares diameter.
        double lo = 1e300, hi = 0;
        for (const Vec3D& q : v) {
            const double r = LineDist(q, ref.ax);
            lo = std::fmin(lo, r), hi = std::fmax(hi, r);
        }
        EXPECT_NEAR(st.CylOutDia, lo + hi, 1e-4) << name;
    }
    std::printf("[axis form] twelve scattered bore points: %d of 40 fitted\n", fitted);
}

} // namespace
