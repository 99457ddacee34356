// The deviation-curve window on elements made up as the program stores
// them: the painter surface's picture semantics, the load's messages, the
// point and ellipse drawings, the magnification dialog's refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "RecordingPrompt.h"
#include "calc/DevSource.h"
#include "preview/devcurve/frmDevCu.h"

using namespace preview;

namespace {

// QImage::pixel returns the alpha in the top byte; masking it off allows a comparison with plain
// 0xRRGGBB values.
QRgb At(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

// The members outlive the windows that use them, and dc keeps its state from one Open to the next
// within a test. Message texts are just m and the number, so the prompt's record shows which
// message was asked for. The caller deletes the window.
struct DevWindow : ::testing::Test {
    FakeDevSource src;
    DevCurve dc;
    DevTitleBlock title;
    platform::RecordingPrompt prompt;
    frmDevCu* Open() {
        DevCurveHooks hooks;
        hooks.msg = [](int16_t n) { return "m" + std::to_string(n); };
        hooks.prompt = &prompt;
        hooks.appTitle = "Tav25D";
        hooks.programFolder = ".";
        auto* w = new frmDevCu(dc, title, src, hooks);
        // Form_Load may close the window itself, as it does without a measurement. Deletion on
        // close is off so that the returned pointer stays valid for the checks and the caller's
        // delete.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->Form_Load();
        return w;
    }
};

} // namespace

TEST(DevPainterSurface, UserScaleYUpAspectAndDots) {
    QImage img(100, 100, QImage::Format_RGB32);
    PainterSurface s(SurfaceKind::Picture, &img);
    s.Cls();
    // The corners are left, top, right, bottom, which makes one unit one pixel here: x maps to 50
    // + x and y to 50 - y. The line below thus ends at pixel (90, 50).
    s.Scale(-50, 50, 50, -50);
    s.Line(0, 0, 40, 0, kDevRed);
    EXPECT_EQ(At(img, 80, 50), 0xFF0000u);
    // Line leaves the current position at its end point.
    EXPECT_EQ(s.CurrentX, 40);
    s.DrawWidth = 6;
    s.PSet(0, 40, kDevDarkBlue); // y grows upwards
    EXPECT_EQ(At(img, 50, 10), 0x000080u);
    EXPECT_EQ(s.Point(0, 40), kDevDarkBlue);
    s.DrawWidth = 1;
    s.Circle(0, 0, 40, kDevPurple, {}, {}, 0.5); // 40 across, 20 up
    // The right edge falls at 50 + 40 = 90 and the top at 50 - 20 = 30; a neighbouring pixel is
    // accepted as well because of rounding.
    EXPECT_EQ(At(img, 89, 50) == 0x800080u || At(img, 90, 50) == 0x800080u, true);
    EXPECT_TRUE(At(img, 50, 30) == 0x800080u || At(img, 50, 29) == 0x800080u);
    EXPECT_NE(At(img, 50, 12), 0x800080u);
    // A quarter arc counter-clockwise from +x: the upper right only.
    s.Cls();
    s.Circle(0, 0, 30, kDevDarkBlue, 0.0, 3.14159265358979 / 2);
    EXPECT_TRUE(At(img, 50, 20) == 0x000080u || At(img, 50, 21) == 0x000080u);
    // The bottom of a full circle would lie at 50 + 30 = 80; the quarter arc must leave it blank.
    EXPECT_NE(At(img, 50, 80), 0x000080u);
    EXPECT_THROW(s.PaintPicture("/no/such/logo.bmp", 0, 0), DevPictureError);
}

TEST_F(DevWindow, LoadMessagesAndClosing) {
    // No measurement: message 1179 and the window closes.
    frmDevCu* w = Open();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "m1179");
    EXPECT_FALSE(w->isVisible());
    delete w;
    // No points: message 1503, the window stays empty.
    src.Measured(4, {0, 0, 0, 0, 0, 1, 10}, {});
    // The prompt goes on recording across windows, so the earlier message is dropped before the
    // next count.
    prompt.shown.clear();
    w = Open();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "m1503");
    EXPECT_TRUE(w->isVisible());
    delete w;
}

TEST_F(DevWindow, EveryToolbarKeyShownHasACommand) {
    src.Measured(1, {12.5f, -3, 0}, {{12.6f, -3, 0}, {12.5f, -2.8f, 0}, {12.3f, -3.1f, 0}});
    frmDevCu* w = Open();
    int shown = 0;
    for (QAction* a : w->DevToolbar->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        ++shown;
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The count keeps the test from passing when the loop finds no key at all.
    EXPECT_EQ(shown, 7);
    delete w;
}

TEST_F(DevWindow, PointAndEllipseDrawingsAndTheMagnificationDialog) {
    src.Measured(1, {12.5f, -3, 0}, {{12.6f, -3, 0}, {12.5f, -2.8f, 0}, {12.3f, -3.1f, 0}});
    frmDevCu* w = Open();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(w->Panel[1]->text(), "X:12.500");
    EXPECT_EQ(w->Panel[2]->text(), "Y:-3.000");
    EXPECT_EQ(w->Panel[4]->text(), "");
    // The farthest point at 375 units at magnification 1: the scale.
    EXPECT_NEAR(dc.DevScale, 375 / 0.2, 0.01);
    EXPECT_FALSE(w->DevHScroll->isVisible());
    delete w;

    // The 20 and 10 are full diameters. At a scale of 40 the half axes 10 and 5 become 400 and 200
    // units.
    src.Measured(8, {0, 0, 0, 0, 0, 1, 1, 0, 0, 20, 10, 0.01f},
                 {{10.02f, 0.01f, 0}, {0.01f, 5.01f, 0}, {-10, 0.02f, 0}, {0.02f, -4.99f, 0}});
    w = Open();
    ASSERT_EQ(dc.DevElemKind, "EL");
    EXPECT_FLOAT_EQ(dc.DevScale, 40);
    // The nominal ellipse: 400 units across, 200 up.
    const QImage& img = w->DevPicture->Image;
    // Looks for the nominal colour in the 5 by 5 pixels around a point given in drawing units,
    // which allows for rounding and line width. The rectangle test keeps the reads inside the
    // image.
    auto blueNear = [&](double x, double y) {
        const QPointF d = w->DevPicture->Surface.Device(x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (img.rect().contains(int(d.x()) + dx, int(d.y()) + dy) &&
                    At(img, int(d.x()) + dx, int(d.y()) + dy) == 0x000080u)
                    return true;
        return false;
    };
    EXPECT_TRUE(blueNear(-400, 0));
    EXPECT_TRUE(blueNear(0, -200));
    EXPECT_EQ(w->Panel[10]->text(), "D1:20.000");

    // The dialog refuses what is not a magnification above 0 and stays.
    QAction* mag = w->DevToolbar->findChild<QAction*>("MagTools");
    // The click has to return with the dialog still open, since the test goes on to type into it.
    QTest::mouseClick(w->DevToolbar->widgetForAction(mag), Qt::LeftButton);
    ASSERT_TRUE(w->Mag);
    for (const char* typed : {"", "abc", "0", "-1"}) {
        prompt.shown.clear();
        w->Mag->DevText->setText(typed);
        QTest::mouseClick(w->Mag->CmOk, Qt::LeftButton);
        ASSERT_EQ(prompt.shown.size(), 1u) << typed;
        EXPECT_EQ(prompt.shown[0].text, "m1468");
        // A refused entry leaves the magnification at 5, the value in force before the dialog
        // opened.
        EXPECT_EQ(dc.Magni, 5);
        EXPECT_TRUE(w->Mag && w->Mag->isVisible());
    }
    // The leading number counts and the trailing x is ignored, so this entry is accepted, unlike
    // abc, which has no number to read.
    w->Mag->DevText->setText("0.5x");
    QTest::mouseClick(w->Mag->CmOk, Qt::LeftButton);
    EXPECT_EQ(dc.Magni, 0.5f);
    delete w;
}
