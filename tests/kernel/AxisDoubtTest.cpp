// Point sets a cylinder or cone fit once handed on as another shape
// (data/axis-doubt.txt), each with the shape it was taken on: six careless
// touches of the simulated bores and cone, sections a fraction of a
// millimetre apart, a short cone. Each gives its truth (the axis within
// 3 x the points' scatter + 1 um over the points' span, the diameter within
// twice that, the direction and a cone's half angle within 0.05 deg) or is
// refused as points that do not determine the shape.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "AxisReference.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using namespace axisref;

namespace {

struct DoubtSet {
    std::string label;
    bool cone = false;
    Shape truth;
    double scatter = 0; // mm
    Pts p;
};

// The numbers of a text in order, brackets and commas aside.
std::vector<double> NumbersIn(std::string text) {
    for (char& c : text)
        if (c == '(' || c == ')' || c == ',') c = ' ';
    std::istringstream in(text);
    std::vector<double> out;
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == 0 && end != word.c_str()) out.push_back(v);
    }
    return out;
}

// A truth line: "axis through (x, y) along Z, D d" or "..., included angle
// a deg" (an upright part; a cone narrowing upwards from D 20 at Z 0, as
// the tip centres of D 2 see it); or "axis point (x, y, z), direction (l,
// m, n), D d, scatter s um", or for a cone "..., radius there r, half-angle
// slope k k ..., scatter s um".
Shape TruthOf(const std::string& line, bool& cone, double& scatter) {
    const std::vector<double> v = NumbersIn(line);
    Shape s;
    cone = line.find("angle") != std::string::npos;
    scatter = 0;
    if (line.find("along Z") != std::string::npos) {
        s.c = {v.at(0), v.at(1), 0};
        s.d = {0, 0, 1};
        if (cone) {
            const double half = v.at(2) / 2 * kDeg;
            s.r0 = 10 + 1 / std::cos(half), s.k = -std::tan(half);
        } else {
            s.r0 = v.at(2) / 2;
        }
        return s;
    }
    s.c = {v.at(0), v.at(1), v.at(2)};
    s.d = Unit({v.at(3), v.at(4), v.at(5)});
    if (cone) {
        s.r0 = v.at(6), s.k = v.at(7);
        scatter = v.at(8) * kUm;
    } else {
        s.r0 = v.at(6) / 2;
        scatter = v.at(7) * kUm;
    }
    return s;
}

std::vector<DoubtSet> ReadSets(const char* path) {
    std::ifstream in(path);
    std::vector<DoubtSet> out;
    std::string line, truth;
    while (std::getline(in, line)) {
        if (line.rfind("# truth:", 0) == 0) {
            truth = line;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        DoubtSet set;
        int n = 0;
        words >> set.label >> n;
        for (int i = 0; i < n; ++i) {
            Vec3D q;
            words >> q.x >> q.y >> q.z;
            set.p.push_back(q);
        }
        EXPECT_TRUE(words && !truth.empty()) << set.label;
        set.truth = TruthOf(truth, set.cone, set.scatter);
        out.push_back(set);
        truth.clear();
    }
    return out;
}

} // namespace

TEST(AxisDoubt, EverySetGivesItsTruthOrIsRefused) {
    const std::vector<DoubtSet> sets = ReadSets(TAV_KERNEL_DATA "/axis-doubt.txt");
    ASSERT_EQ(sets.size(), 12u);
    for (const DoubtSet& set : sets) {
        FitPoints f;
        for (const Vec3D& q : set.p)
            f.Push(q);
        Vec3D at, d;
        double dia = 0, half = 0;
        try {
            if (set.cone) {
                kernel::ConeState st;
                kernel::FitCone(st, f.x, f.y, f.z, f.n);
                at = {st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
                d = {st.ConeDirL, st.ConeDirM, st.ConeDirN};
                half = std::min<double>(st.ConeAngle, 2 * std::numbers::pi - st.ConeAngle) / 2;
            } else {
                kernel::CylinderState st;
                kernel::FitCylinder(st, f.x, f.y, f.z, f.n);
                at = {st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
                d = {st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
                dia = st.CylOutDia;
            }
        } catch (const kernel::IllConditionedFit&) {
            std::printf("[axis doubt] %-26s refused\n", set.label.c_str());
            continue;
        } catch (const kernel::FloatError& e) {
            ADD_FAILURE() << set.label << ": refused as no shape (" << e.what() << ")";
            continue;
        }
        const double bound = 3 * set.scatter + kUm;
        const Shape line{at, Unit(d)};
        double lo = 1e300, hi = -1e300;
        for (const Vec3D& q : set.p)
            lo = std::min(lo, set.truth.Height(q)), hi = std::max(hi, set.truth.Height(q));
        double pos = 0;
        for (const double t : {lo, hi})
            pos = std::max(pos, line.Dist(Add(set.truth.c, Mul(set.truth.d, t))));
        const double dir = LineAngle(d, set.truth.d);
        EXPECT_LE(pos, bound) << set.label << ": axis off by " << pos / kUm << " um";
        EXPECT_LE(dir, 0.05 * kDeg) << set.label << ": axis off by " << dir / kDeg << " deg";
        if (set.cone)
            EXPECT_LE(std::fabs(half - std::atan(std::fabs(set.truth.k))), 0.05 * kDeg)
                << set.label << ": half angle " << half / kDeg << " deg";
        else
            EXPECT_LE(std::fabs(dia - 2 * set.truth.r0), 2 * bound) << set.label << ": D " << dia;
        std::printf("[axis doubt] %-26s fitted, axis %.2f um, %.4f deg off\n", set.label.c_str(),
                    pos / kUm, dir / kDeg);
    }
}
