// The ellipse command in the running program, probed on the simulated
// part's elliptic boss: the stored axes against the boss's truth and a form
// error near zero for the perfect part, with 8 and with 16 touches.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawnText.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "kernel/KernelState.h"
#include "platform/basic/Pi.h"
#include "platform/profile/Profile.h"

namespace {
using platform::basic::kPi;

struct EllipseProgram : ProgramFixture {};

} // namespace

TEST_F(EllipseProgram, ProbedBossHasItsTrueAxesAndNoFormError) {
    const auto* e = truth::EllipticBossNamed(Machine().Workpiece(), "ellipse1");
    ASSERT_NE(e, nullptr);
    // The wait window's fixed text is drawn: no glyph of it is missing.
    int waitTextsMissing = -1;
    const auto look = AnswerShown<measuring::frmVEDUMMY>([&](measuring::frmVEDUMMY& w) {
        waitTextsMissing = Draw(w.Panel3D1->text(), w.Panel3D1->font()).missing;
    });
    for (int touches : {8, 16}) {
        SCOPED_TRACE(testing::Message() << touches << " touches");
        ASSERT_TRUE(platform::profile::WritePrivateProfileString(
            "SETMEASU", "151", std::to_string(touches), "Tav25D.INI"));
        // Rays from the boss's axis at even steps from its major axis, each
        // touch from 6 mm outside towards the axis at mid-height.
        std::vector<std::pair<Vec3, Vec3>> rays;
        for (int k = 0; k < touches; ++k) {
            const double a = (e->angleDeg + 360.0 * k / touches + 10) * kPi / 180;
            const double c = std::cos(a), s = std::sin(a), far = e->semiMajor + 6;
            rays.push_back(
                {{e->cx + far * c, e->cy + far * s, (e->zBottom + e->zTop) / 2}, {-c, -s, 0}});
        }
        ProbeFromMenu("mPRG151", rays);
        const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, "EL");
        EXPECT_NEAR(r.V1, e->cx - zero.x, 3e-3);
        EXPECT_NEAR(r.V2, e->cy - zero.y, 3e-3);
        // The tip centres lie on the curve parallel to the boss at the tip
        // radius, which is not itself an ellipse: for these semi-axes and a
        // 1 mm tip it departs from the ellipse of semi-axes 13 and 8 mm by up
        // to 0.036 mm between the vertices. The ellipse fitted to the
        // centres, less the tip diameter, keeps each full axis within twice
        // that.
        constexpr double kAxisTol = 0.072;
        EXPECT_NEAR(r.V10, 2 * e->semiMajor, kAxisTol);
        EXPECT_NEAR(r.V11, 2 * e->semiMinor, kAxisTol);
        // A perfect boss: only the scales' 1 um steps show.
        EXPECT_GE(r.V12, 0);
        EXPECT_LT(r.V12, 0.005);
    }
    EXPECT_EQ(waitTextsMissing, 0);
}
