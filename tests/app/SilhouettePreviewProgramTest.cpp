// The silhouette count's threshold preview in the running program: with
// [frmShowProjectile] FormShow 1 the quick panel's Count shows the box's
// region in two levels, the scroll bar redraws it at once, and OK counts
// the pane's true number of objects with the chosen colour and threshold;
// Cancel counts nothing and says so.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "ImageProgram.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "marks/ThresholdPreview.h"
#include "marks/frmShowProjectile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct SilhouettePreview : ImageProgramFixture {
    const platform::sim::BackLitPane& Pane() {
        return *Machine().Workpiece().PaneNamed("blobsWhite");
    }
    // The stage over the pane of white blobs in a black mask; the quick
    // panel's Count armed and its box laid 1 mm inside the pane.
    void ArmCountOverThePane() { ArmCountOver(Pane()); }
    // Clicks in the scroll bar's trough near its right end: a page up each.
    static void PagesUp(QScrollBar* bar, int pages) {
        for (int i = 0; i < pages; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              QPoint(bar->width() - 24, bar->height() / 2));
    }
    int Counted() { return application->AutoTools().Engine()->SilhouetteCount(); }
    int Objects() { return static_cast<int>(Pane().blobs.size()); }
    // Shares of the preview's region pixels that are white.
    static double WhiteShare(const QImage& p) {
        int white = 0, region = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const QRgb c = p.pixel(x, y);
                if (c == marks::kPreviewBackground) continue;
                ++region;
                white += c == qRgb(255, 255, 255);
            }
        return region ? double(white) / region : 0;
    }
};

} // namespace

TEST_F(SilhouettePreview, ScrollBarRedrawsAtOnceAndOkCountsThePanesObjects) {
    StartCalibrated("[frmShowProjectile]\nFormShow=1\n");
    ArmCountOverThePane();
    bool seen = false;
    WhenModal("frmShowProjectile", [&](QWidget& w) {
        auto& d = static_cast<marks::frmShowProjectile&>(w);
        seen = true;
        EXPECT_TRUE(d.Option_b_in_w->isChecked()); // at first
        // The picture shows the region; the mask dark, the blobs bright.
        EXPECT_EQ(d.Picture1->size(), d.Preview().size());
        EXPECT_GT(d.Preview().width(), 200);
        const double atProposal = WhiteShare(d.Preview());
        EXPECT_GT(atProposal, 0.02);
        EXPECT_LT(atProposal, 0.5);
        // The scroll bar to its start: every pixel brighter than 0 white, at once.
        d.HScroll1->setFocus();
        QTest::keyClick(d.HScroll1, Qt::Key_Home);
        EXPECT_EQ(d.HScroll1->value(), 0);
        EXPECT_GT(WhiteShare(d.Preview()), 0.95);
        // Fifteen pages up: 127.5, between the mask and the blobs.
        PagesUp(d.HScroll1, 15);
        EXPECT_EQ(d.HScroll1->value(), 1275);
        EXPECT_NEAR(WhiteShare(d.Preview()), atProposal, 0.01);
        Click(d.Option_w_in_b);
        Click(d.cmdOK);
    });
    QuickClick(37);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(Counted(), Objects());
    EXPECT_FLOAT_EQ(application->AutoTools().Engine()->State().colorY_threshold, 127.5f);
    EXPECT_TRUE(application->AutoTools().Engine()->State().SilhouetteWhite);

    // Cancel: nothing counted, and said.
    ArmCountOverThePane();
    WhenModal("frmShowProjectile", [&](QWidget& w) {
        auto& d = static_cast<marks::frmShowProjectile&>(w);
        EXPECT_TRUE(d.Option_w_in_b->isChecked()); // the colour chosen last
        Click(d.cmdCancel);
    });
    QuickClick(37);
    EXPECT_EQ(Counted(), 0);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, shell::GetMsgText(1954));
}
