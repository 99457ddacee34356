// The counter status dialog and the velocity plot.
#include "CounterFixture.h"
#include "counters/frmUset.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace countertest;

TEST_F(CounterFixture, StatusDialogWaitsForEachAxisOfTheBox) {
    cs.NumAxis = 2;
    cs.LinearCard = "U"; // a serial box that has sent nothing
    cs.Comm1.PortOpen = true;
    counters::frmUset dlg(ctx, &display);
    dlg.Form_Load();
    EXPECT_FALSE(dlg.chkZ->isEnabled());
    dlg.Timer1_Timer();
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    EXPECT_EQ(dlg.DispX_Axis->text(), "M1059");
    // A source that delivers: OK follows X and Y only.
    cs.LinearCard = "D";
    cs.RecvPosiX = 1.5f, cs.RecvPosiY = -2;
    dlg.Timer1_Timer();
    EXPECT_TRUE(dlg.chkX->isChecked());
    EXPECT_TRUE(dlg.cmdOK->isEnabled());
    EXPECT_EQ(display.x, "1.5000");
    dlg.cmdAbort->click();
    EXPECT_FALSE(cs.Comm1.PortOpen);
}

TEST(VelocityPlot, ItsTimerReadsTheVelocityAndEachPaintAddsOnePoint) {
    double now = 100;
    int reads = 0;
    counters::frmFunctionPlot plot(
        90, [&] { return now; },
        [&] {
            ++reads;
            return 12.5;
        });
    plot.resize(300, 200);
    plot.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads > 0; }, 60000));
    EXPECT_EQ(plot.PlotVelocityY, 12.5);
    // 30 s across, +50 at the top to -50 at the bottom: 10 s at +20 stands
    // at (100, 60), 20 s at -20 at (200, 140).
    auto red = [](const QImage& shot, int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (shot.pixelColor(x + dx, y + dy) == QColor(Qt::red)) return true;
        return false;
    };
    plot.PlotVelocityY = 20;
    const QImage first = plot.grab().toImage();
    EXPECT_TRUE(red(first, 100, 60));
    EXPECT_FALSE(red(first, 200, 140));
    now = 110;
    plot.PlotVelocityY = -20;
    const QImage second = plot.grab().toImage();
    EXPECT_TRUE(red(second, 100, 60)); // the earlier point stays
    EXPECT_TRUE(red(second, 200, 140));
}
