// The measuring window's command entry on the motorised stage: a typed
// part-program line runs as the replay runs it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MotorisedStage.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"

namespace {

struct CommandEntryOnController : MotorisedStageFixture {
    void BeforeStart() override { QuickController(); }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    }
    void Enter(const std::string& line) {
        QLineEdit* entry = VemmEntry(MeasuringWindowOf(*application));
        entry->setFocus();
        entry->clear();
        QTest::keyClicks(entry, QString::fromStdString(line));
        QTest::keyClick(entry, Qt::Key_Return);
    }
};

std::string Four(double v) {
    return platform::basic::Format(v, "0000.000", '.');
}

} // namespace

TEST_F(CommandEntryOnController, TypedMoveLineDrivesTheStageThere) {
    const Vec3 from = Machine().Position();
    // 12 mm right and 7.5 mm on at the height the stage stands, typed in the
    // coordinates the counters show.
    counters::frmCounter* counter = application->CounterWindow();
    AppReach::PollOnce(*application);
    const double x = counter->DispX_Axis->text().toDouble() + 12;
    const double y = counter->DispY_Axis->text().toDouble() + 7.5;
    const double z = counter->DispZ_Axis->text().toDouble();
    const Vec3 to{from.x + 12, from.y + 7.5, from.z};
    Enter("G01 X" + Four(x) + " Y" + Four(y) + " Z" + Four(z));
    EXPECT_TRUE(VemmEntry(MeasuringWindowOf(*application))->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::PollOnce(*application);
            const Vec3 p = Machine().Position();
            return std::hypot(p.x - to.x, p.y - to.y, p.z - to.z) < 0.002 && !Machine().Moving();
        },
        60000))
        << Machine().Position().x << " " << Machine().Position().y << " " << Machine().Position().z;
    // The counters read what was typed.
    EXPECT_NEAR(counter->DispX_Axis->text().toDouble(), x, 0.002);
    EXPECT_NEAR(counter->DispY_Axis->text().toDouble(), y, 0.002);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    // Text that is no part-program line is said and kept for mending; the
    // stage stays.
    Enter("go home");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("go home"), std::string::npos);
    EXPECT_EQ(VemmEntry(MeasuringWindowOf(*application))->text(), "go home");
    EXPECT_FALSE(Machine().Moving());
}
