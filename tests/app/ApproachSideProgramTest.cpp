// The probe side of a probed circle on a part with form, in the running
// program: four touches round a bore and round a boss with 0.1 to 0.2 mm of
// form, the probe lifted straight off the last touch, then backed off
// towards the side it came from. Lifted, it stands among the touches and
// tells no side: the circle keeps its touches and waits for another
// approach point, saying so on the wait window and on the simulator's
// strip; backed off, it tells the side: the bore grows by the tip, the boss
// shrinks. Never the other side.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "counters/frmSimulator.h"
#include "measuring/MeasuringHost.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

struct ApproachSide : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(platform::profile::WritePrivateProfileString("SETMEASU", "141", "4/XYDF",
                                                                 "Tav25D.INI"));
        // The bore and the boss with form stand where the true ones stood.
        auto& part = Machine().Workpiece();
        std::erase_if(part.bores, [](const auto& c) { return c.name == "bore1"; });
        std::erase_if(part.bosses, [](const auto& c) { return c.name == "boss1"; });
    }
    // A bore 20 mm across about (100, 80), through the plate, of `form`: a
    // slot as much longer than wide as twice the form, its axis turned by
    // `turn` degrees.
    void FormBore(double form, double turn) {
        auto& cut = Machine().Workpiece().cutSlots;
        std::erase_if(cut, [](const auto& s) { return s.name == "formBore"; });
        cut.push_back({"formBore", kBore.x, kBore.y, 2 * form, 20, turn});
    }
    // A boss 16 mm across about (150, 130), 10 mm high, of `form`: an
    // ellipse whose minor axis is twice the form shorter, turned by `turn`.
    void FormBoss(double form, double turn) {
        auto& bosses = Machine().Workpiece().ellipticBosses;
        std::erase_if(bosses, [](const auto& e) { return e.name == "formBoss"; });
        bosses.push_back({"formBoss", kBoss.x, kBoss.y, 8, 8 - form, turn, 0, 10});
    }
    // Four touches some 90 degrees apart, each up to 30 degrees off, at a
    // height within the feature: from the bore's axis outwards, or from
    // 15 mm out towards the boss's axis.
    std::vector<std::pair<Vec3, Vec3>> FourTouches(bool bore, std::mt19937& rng) {
        std::uniform_real_distribution<double> u(-1, 1);
        const double start = 180 * (u(rng) + 1);
        const double z = bore ? -5.5 + 2.5 * u(rng) : 5 + 2 * u(rng);
        std::vector<std::pair<Vec3, Vec3>> t;
        for (int i = 0; i < 4; ++i) {
            const double a = (start + 90 * i + 30 * u(rng)) * kDeg;
            const double c = std::cos(a), s = std::sin(a);
            if (bore)
                t.push_back({{kBore.x, kBore.y, z}, {c, s, 0}});
            else
                t.push_back({{kBoss.x + 15 * c, kBoss.y + 15 * s, z}, {-c, -s, 0}});
        }
        return t;
    }
    static constexpr Vec3 kBore{100, 80, 0}, kBoss{150, 130, 0};
};

} // namespace

TEST_F(ApproachSide, FourTouchesOnFormLiftedStraightOffThenBackedOffKeepTheirSide) {
    std::mt19937 rng(1131);
    std::uniform_real_distribution<double> u(0, 1);
    int right = 0, waiting = 0;
    for (int layout = 0; layout < 200; ++layout) {
        const bool bore = layout % 2 == 0;
        const double form = 0.1 + 0.1 * u(rng), turn = 180 * u(rng);
        const double lift = 0.6 + 2.4 * u(rng), back = 0.5 + u(rng);
        const std::string name = std::string(bore ? "bore" : "boss") + " of form " +
                                 std::to_string(form) + ", layout " + std::to_string(layout);
        if (bore)
            FormBore(form, turn);
        else
            FormBoss(form, turn);
        const auto touches = FourTouches(bore, rng);
        const Vec3 dir = touches.back().second;
        Vec3 lifted{};
        const int before = AppReach::Cycle(*application).Get_MeasuNo();
        const size_t boxes = ui.shown.size();
        ProbeFromMenuInTurn("mPRG141", touches, [&](int i) -> std::optional<Vec3> {
            if (i == 0) {
                // Straight up off the last touch.
                const Vec3 at = Machine().Position();
                lifted = {at.x, at.y, at.z + lift};
                return lifted;
            }
            if (i == 1) // back towards the side it came from
                return Vec3{lifted.x - back * dir.x, lifted.y - back * dir.y, lifted.z};
            return std::nullopt; // still waiting: the operator gives up
        });
        for (size_t k = boxes; k < ui.shown.size(); ++k)
            ADD_FAILURE() << name << ": box " << ui.shown[k].text;
        // The lifted probe told no side: the circle waited, saying so.
        ASSERT_GE(waitPrompts.size(), 2u) << name;
        EXPECT_EQ(waitPrompts[1], measuring::kApproachTellsNoSide) << name;
        if (waitPrompts.size() > 2 || AppReach::Cycle(*application).Get_MeasuNo() == before) {
            ++waiting;
            continue;
        }
        const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, "CI") << name;
        // The truth: a bore between its width and its length, a boss between
        // its axes; the other side lies a tip diameter (2 mm) beyond.
        const double small = bore ? 20 : 16 - 2 * form, large = bore ? 20 + 2 * form : 16;
        EXPECT_GT(r.V7, small - 0.25) << name;
        EXPECT_LT(r.V7, large + 0.25) << name;
        right += r.V7 > small - 0.25 && r.V7 < large + 0.25;
    }
    // Backed off at least half a millimetre, every probe told its side.
    EXPECT_EQ(right, 200) << waiting << " still waiting";
}

// What the operator is told: the wait window's prompt and the simulator
// strip's hint say to back the probe off towards the side it came from,
// the second time that the lifted probe told no side.
TEST_F(ApproachSide, TheWaitSaysToBackTheProbeOffTowardsItsSide) {
    ShowFrame();
    application->ShowSimulatorWindow();
    auto* strip = application->MainWindow()->findChild<counters::frmSimulator*>();
    ASSERT_NE(strip, nullptr);
    auto* hint = strip->findChild<QLabel*>("Hint");
    ASSERT_NE(hint, nullptr);
    FormBore(0.15, 30);
    std::mt19937 rng(1132);
    const auto touches = FourTouches(true, rng);
    std::vector<std::string> hints;
    Vec3 lifted{};
    ProbeFromMenuInTurn("mPRG141", touches, [&](int i) -> std::optional<Vec3> {
        hints.push_back(hint->isVisible() ? hint->text().toStdString() : "");
        const Vec3 at = Machine().Position();
        if (i == 0) return lifted = {at.x, at.y, at.z + 2};
        const Vec3 dir = touches.back().second;
        return Vec3{at.x - dir.x, at.y - dir.y, at.z};
    });
    ASSERT_EQ(waitPrompts.size(), 2u);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(waitPrompts[1], measuring::kApproachTellsNoSide);
    for (const std::string& h : hints)
        EXPECT_NE(h.find("back the probe off the last touch towards the side it came from"),
                  std::string::npos)
            << h;
    EXPECT_NE(hints[0].find("more than 0.5 mm"), std::string::npos) << hints[0];
    EXPECT_NE(hints[1].find("told no side"), std::string::npos) << hints[1];
    EXPECT_NE(hints[1].find("more than 0.5 mm from where it stands"), std::string::npos)
        << hints[1];
    // Once the wait is over the strip says nothing more.
    EXPECT_FALSE(hint->isVisible());
    const kernel::ElemRecord& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "CI");
    EXPECT_NEAR(r.V7, 20.15, 0.25);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
