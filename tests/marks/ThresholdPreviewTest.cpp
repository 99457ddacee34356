// The silhouette preview: the threshold of the scroll bar, the region in two
// levels (the middle gray on the threshold, the background outside the
// region's corners), the dialog's sizes, and its OK and Cancel.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "OperatorSteps.h"
#include "marks/ThresholdPreview.h"
#include "marks/frmShowProjectile.h"

namespace {

// Grays rising by one a column: gray(x, y) = x - 101, so that the columns
// 101 .. 356 hold every gray 0 .. 255 once.
class Ramp : public imagetools::GraySource {
public:
    double colorY(int16_t x, int16_t) override { return std::clamp(x - 101, 0, 255); }
};

// The region of an axis-parallel box from (100, 50) to (x2, y2): the box's
// inside, its border left out. The preview's column of gray g is g + 1.
imagetools::Silhouette& Region(int x2 = 357, int y2 = 59) {
    static imagetools::Silhouette s;
    Ramp ramp;
    const float a = 100, b = 50, c = static_cast<float>(x2), d = static_cast<float>(y2);
    EXPECT_TRUE(s.CalProjectileRegion(ramp, a, b, a, d, c, d, c, b, false));
    return s;
}

QRgb Level(int v) {
    return qRgb(v, v, v);
}

} // namespace

TEST(ThresholdPreview, ScrollPositionsAndLevels) {
    EXPECT_DOUBLE_EQ(marks::ThresholdOfScroll(1275), 127.5);
    EXPECT_DOUBLE_EQ(marks::ThresholdOfScroll(0), 0);
    EXPECT_DOUBLE_EQ(marks::ThresholdOfScroll(2550), 255);
    EXPECT_EQ(marks::ScrollOfThreshold(127.5), 1275);
    EXPECT_EQ(marks::ScrollOfThreshold(300), 2550);
    EXPECT_EQ(marks::ScrollOfThreshold(-3), 0);
    imagetools::Silhouette& s = Region();
    struct Case {
        int scroll;
        int grayAt[4]; // the preview's level at grays 0, 127, 128, 255
    };
    const Case cases[] = {
        {1275, {0, 0, 255, 255}},   // 127.5: below black, above white
        {0, {128, 255, 255, 255}},  // 0: gray 0 the middle gray
        {2550, {0, 0, 0, 128}},     // 255: gray 255 the middle gray
        {1270, {0, 128, 255, 255}}, // 127: on the threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        QImage p = marks::EmptyPreview(s);
        marks::DrawPreview(s, marks::ThresholdOfScroll(c.scroll), p);
        const int grays[4] = {0, 127, 128, 255};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.pixel(grays[i] + 1, 5), Level(c.grayAt[i])) << grays[i];
        EXPECT_EQ(p.pixel(0, 5), marks::kPreviewBackground); // the border
        EXPECT_EQ(p.pixel(10, 0), marks::kPreviewBackground);
    }
}

TEST(ThresholdPreview, PixelsOutsideTheCornersKeepTheBackground) {
    // A diamond in the box 100 .. 200 x 50 .. 150: its corners stay
    // background, its middle row is drawn.
    static imagetools::Silhouette s;
    Ramp ramp;
    ASSERT_TRUE(s.CalProjectileRegion(ramp, 150, 50, 100, 100, 150, 150, 200, 100, false));
    QImage p = marks::EmptyPreview(s);
    ASSERT_EQ(p.size(), QSize(101, 101));
    marks::DrawPreview(s, 50, p);
    EXPECT_EQ(p.pixel(0, 0), marks::kPreviewBackground);
    EXPECT_EQ(p.pixel(100, 100), marks::kPreviewBackground);
    EXPECT_EQ(p.pixel(10, 50), Level(0));   // gray 9
    EXPECT_EQ(p.pixel(51, 50), Level(128)); // gray 50
    EXPECT_EQ(p.pixel(90, 50), Level(255)); // gray 89
}

TEST(ThresholdPreview, LayoutFollowsTheBox) {
    struct Case {
        int x2, y2;
        QRect scroll;
        QRect picture;
        QSize window;
    };
    const Case cases[] = {
        // x 100 .. 299, y 50 .. 149: 200 x 100, 5 below the scroll bar; the
        // scroll bar is wider.
        {299, 149, {8, 52, 320, 18}, {8, 75, 200, 100}, {320 + 16 + 5, 75 + 100 + 40}},
        // a box wider than the scroll bar
        {599, 59, {8, 52, 320, 18}, {8, 75, 500, 10}, {500 + 16 + 5, 75 + 10 + 40}},
        // the largest box the tables hold
        {1000, 1000, {8, 52, 320, 18}, {8, 75, 901, 951}, {901 + 21, 75 + 951 + 40}},
    };
    for (const Case& c : cases) {
        const marks::PreviewLayout l = marks::LayOutPreview(Region(c.x2, c.y2), c.scroll);
        EXPECT_EQ(l.picture, c.picture) << c.x2;
        EXPECT_EQ(l.window, c.window) << c.x2;
    }
}

// The dialog: "Black" chosen at first, the scroll bar at the proposed
// threshold; moving it redraws at once; OK hands back the threshold and the
// colour, Cancel the proposal and the colour as they were.
TEST(ThresholdPreview, DialogRedrawsAtOnceAndHandsBackTheChoice) {
    imagetools::Silhouette& s = Region();
    marks::frmShowProjectile d([](int16_t n) { return n == 11 ? "Cancel" : "?"; });
    EXPECT_TRUE(d.Option_b_in_w->isChecked());
    s.colorY_threshold = 127.5;
    bool white = false;
    OperatorSteps steps;
    steps.Then(
        "the preview", [&] { return d.isVisible(); },
        [&] {
            EXPECT_EQ(d.HScroll1->value(), 1275);
            EXPECT_EQ(d.Picture1->size(), QSize(258, 10));
            EXPECT_EQ(d.Picture1->pixmap().toImage().pixel(200, 3), Level(255));
            d.HScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd); // 136
            EXPECT_EQ(d.HScroll1->value(), 1360);
            EXPECT_EQ(d.Picture1->pixmap().toImage().pixel(137, 3), Level(128));
            EXPECT_EQ(d.Picture1->pixmap().toImage().pixel(131, 3), Level(0));
            QTest::mouseClick(d.Option_w_in_b, Qt::LeftButton);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    bool ok = false;
    QTimer::singleShot(0, [&] { ok = d.Ask(s, white); });
    ASSERT_TRUE(steps.Run([&] { return !d.isVisible() && ok; })) << steps.Waiting();
    EXPECT_DOUBLE_EQ(s.colorY_threshold, 136);
    EXPECT_TRUE(white);

    // The next count's proposal preselects the scroll bar; Cancel keeps it.
    s.colorY_threshold = 20;
    OperatorSteps cancel;
    cancel.Then(
        "the preview again", [&] { return d.isVisible(); },
        [&] {
            EXPECT_EQ(d.HScroll1->value(), 200);
            EXPECT_TRUE(d.Option_w_in_b->isChecked());
            d.HScroll1->setValue(2000);
            QTest::mouseClick(d.Option_b_in_w, Qt::LeftButton);
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
    bool asked = false;
    ok = true;
    QTimer::singleShot(0, [&] { ok = d.Ask(s, white), asked = true; });
    ASSERT_TRUE(cancel.Run([&] { return asked; })) << cancel.Waiting();
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(s.colorY_threshold, 20);
    EXPECT_TRUE(white);
}
