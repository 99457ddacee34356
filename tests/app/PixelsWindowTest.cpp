#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>
#include <cmath>
#include <fstream>

#include "CameraTruth.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "PixelsReach.h"
#include "shell/MDIFormType.h"

namespace {

// The program on a 1X lens of the test's own.
struct PixelsProgram : ImageProgramFixture {
    void Start() {
        ImageProgramFixture::Start("[SCALE]\nScaleNo=1\nScaleLength1=8\nScaleLengthX1=8\n"
                                   "ScaleLengthY1=-8\nScaleName1=1X\n");
    }
};

} // namespace

TEST_F(PixelsProgram, ProfileAlongTheLineToolShowsThePlateEdgeWhereTheCameraPutsIt) {
    Start();
    // The camera's blur of one pixel, as the finder's accuracy is stated for.
    Camera().blur = 1.0;
    Camera().Changed();
    auto* main = application->MainWindow();
    QAction* item = main->MenuItem("mnuTestPixels");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&P Test_Pixels");
    // The shipped program keeps the test menu hidden; a service build shows it.
    main->MenuItem("mnuTest")->setVisible(true);
    item->setVisible(true);
    EXPECT_TRUE(item->isEnabled());
    main->show();

    // The plate's left side a little off the picture's centre column.
    const double edgeX = truth::BlockNamed(Machine().Workpiece(), "plate")->min.x;
    const double u0 = truth::PixelOf(Camera(), edgeX, 100, {edgeX, 100, 30}).u;
    Machine().SetPosition({edgeX + (u0 - 317.3) / truth::CurrentStep(Camera()).scaleX, 100, 30});
    const double truth = truth::PixelOf(Camera(), edgeX, 100, Machine().Position()).u;
    ASSERT_NEAR(truth, 317.3, 0.01);

    // A line tool from the background across the edge onto the plate, as
    // drawing and committing it leaves it: present, selected and drawn.
    imagetools::ToolSet& t = Window().Tools;
    t.LineToolX1 = 280, t.LineToolY1 = 200, t.LineToolX2 = 360, t.LineToolY2 = 200;
    t.CurToolKind = 1;
    Window().DelToolElem(1, 0);
    ASSERT_EQ(t.LineToolState, 0);

    ChooseMenuItem(*main, item);
    auto* w = main->findChild<optics::frmPixels*>("frmPixels");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(w->Refresh->Fire());

    // 81 samples from x 280 to 360, dark then bright.
    ASSERT_EQ(PixelsReach::Count(*w), 81);
    const auto& v = PixelsReach::Values(*w);
    EXPECT_NEAR(v[1], Camera().Dark(), 3);
    EXPECT_NEAR(v[81], Camera().Bright(), 3);
    // The edge of the profile's own search, against the camera's truth.
    const imagetools::EdgeFinder& e = Window().Edge();
    ASSERT_EQ(e.EdgeFoundFlag, 1);
    // One edge at one sub-pixel phase: the finder's error there stays within
    // 0.15 px (its RMS over all phases is a third of that).
    EXPECT_NEAR(e.EdgePtX, truth, 0.15);
    EXPECT_NEAR(e.EdgePtY, 200, 1e-9);
    // Where the profile crosses half way between its levels, in samples.
    const double half = (Camera().Dark() + Camera().Bright()) / 2;
    int k = 1;
    while (k < 81 && v[k + 1] < half)
        ++k;
    const double crossing = 280 + (k - 1) + (half - v[k]) / (v[k + 1] - v[k]);
    EXPECT_NEAR(crossing, truth, 0.15); // a sample is its pixel's centre
    // The plot draws those samples, one unit each, and the tool is still there.
    const optics::PixelPlot& p = PixelsReach::Plot(*w);
    ASSERT_TRUE(p.shown);
    ASSERT_EQ(p.curve.size(), 81u);
    EXPECT_NEAR(p.bottom - p.curve[40].y(), v[41] / 256 * p.H, 1e-3);
    EXPECT_EQ(t.LineToolState, 0);
    // On the screen: the blue marker at the first sample and the red curve.
    const QImage shot = w->grab().toImage();
    int blue = 0, red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (c == qRgb(0, 0, 255) && std::abs(x - (p.left + 1)) <= 1) ++blue;
            if (c == qRgb(255, 0, 0)) ++red;
        }
    EXPECT_GE(blue, static_cast<int>(p.H) - 2);
    EXPECT_GE(red, 81);

    // Without the line tool the window goes blank at its next pass.
    Window().ClearTools(0);
    ASSERT_TRUE(w->Refresh->Fire());
    EXPECT_FALSE(PixelsReach::Plot(*w).shown);
}
