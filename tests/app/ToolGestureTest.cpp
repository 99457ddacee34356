// Tools drawn on the camera image as an operator lays them on a feature: a
// box dragged along a straight edge, a circle dragged round a bore. The
// calculate button measures them, against the part's truth.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>

#include "AppReach.h"
#include "CameraTruth.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125; // mm per pixel of the first zoom step, about

struct ToolGesture : ProgramFixture {
    // The settings a new machine starts with: the shipped lens calibration.
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    void Show() {
        shell::MDIFormType* main = application->MainWindow();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void Click(int index) {
        auto* b = application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
        ASSERT_NE(b, nullptr) << index;
        ASSERT_TRUE(b->isEnabled()) << index;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QPoint Pixel(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(&Window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&Window(), from + (to - from) * i / 4);
        QTest::mouseRelease(&Window(), Qt::LeftButton, {}, to);
    }
    const kernel::ElemRecord& Newest() { return AppReach::Kernel(*application).ElemStack[1]; }
    // What the shipped calibration may be off from the camera's truth over
    // `pixels` from the centre of the picture.
    double CalibrationBound(double pixels) {
        const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
        return pixels * (std::abs(1 / 8.0 - 1 / std::abs(z.scaleX)) + std::abs(z.rotation) / 8) +
               std::hypot(z.shiftX, z.shiftY) / 8;
    }
};

} // namespace

// Along the plate's left edge, from one point of the edge to another a few
// pixels aside, and across it corner to corner: each box measures the edge.
TEST_F(ToolGesture, BoxDraggedAlongAnEdgeMeasuresIt) {
    Show();
    Machine().SetPosition({50.3, 100, 30});
    const QPoint top = Pixel(50, 90), bottom = Pixel(50, 110);
    struct Case {
        const char* what;
        QPoint from, to;
    };
    const Case cases[] = {
        {"straight along", top, bottom},
        {"two pixels aside", top, bottom + QPoint(2, 0)},
        {"corner to corner", top - QPoint(40, 0), bottom + QPoint(40, 0)},
    };
    for (const Case& c : cases) {
        Click(20); // the box tool
        Drag(c.from, c.to);
        ASSERT_EQ(Window().Tools.BoxToolState, 0) << c.what;
        Click(37);
        ASSERT_TRUE(ui.shown.empty()) << c.what << ": " << ui.shown.front().text;
        ASSERT_EQ(Newest().Type, "LI") << c.what;
        EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx + CalibrationBound(30)) << c.what;
        EXPECT_NEAR(std::fabs(Newest().V5), 1, 1e-4) << c.what;
    }
}

// Round bore 1, the drag a little wider than the bore in either direction:
// the drawn circle is the tool's outer ring, its inner ring half as wide, so
// the rim lies between them; the circle is the bore, its centre and diameter.
TEST_F(ToolGesture, CircleDrawnRoundTheBoreMeasuresIt) {
    Show();
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx + 0.3, bore.cy - 0.2, 30});
    const double r = bore.diameter / 2;
    struct Case {
        const char* what;
        QPoint from, to;
    };
    const Case cases[] = {
        {"a tenth wider", Pixel(bore.cx - 1.1 * r, bore.cy), Pixel(bore.cx + 1.1 * r, bore.cy)},
        {"a tenth wider, upwards", Pixel(bore.cx, bore.cy + 1.1 * r),
         Pixel(bore.cx, bore.cy - 1.1 * r)},
        {"around the bore", Pixel(bore.cx - 1.25 * r, bore.cy), Pixel(bore.cx + 1.25 * r, bore.cy)},
        {"half as wide again", Pixel(bore.cx - 1.5 * r, bore.cy + 0.5 * r),
         Pixel(bore.cx + 1.5 * r, bore.cy - 0.5 * r)},
    };
    for (const Case& c : cases) {
        Click(22); // the circle tool
        Drag(c.from, c.to);
        ASSERT_EQ(Window().Tools.CircleToolState, 0) << c.what;
        const QPoint d = c.to - c.from;
        EXPECT_NEAR(Window().Tools.CircleToolR2, std::hypot(d.x(), d.y()) / 2, 1e-3) << c.what;
        EXPECT_NEAR(Window().Tools.CircleToolR1, Window().Tools.CircleToolR2 / 2, 1e-3) << c.what;
        Click(37);
        ASSERT_TRUE(ui.shown.empty()) << c.what << ": " << ui.shown.front().text;
        ASSERT_EQ(Newest().Type, "CI") << c.what;
        const double tol = 0.1 * kPx + CalibrationBound(10);
        EXPECT_NEAR(Newest().V1, bore.cx - zero.x, tol) << c.what;
        EXPECT_NEAR(Newest().V2, bore.cy - zero.y, tol) << c.what;
        EXPECT_NEAR(Newest().V7, bore.diameter, 0.3 * kPx + 2 * CalibrationBound(80)) << c.what;
    }
}
