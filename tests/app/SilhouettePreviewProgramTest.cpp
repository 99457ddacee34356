// The silhouette count's threshold preview in the running program: with
// [frmShowProjectile] FormShow 1 the quick panel's Count shows the box's
// region in two levels, the scroll bar redraws it at once, and OK counts
// the pane's true number of objects with the chosen colour and threshold;
// Cancel counts nothing and says so. Taught, the count's record keeps the
// chosen colour and threshold: replayed without the operator (RepeatMode 0)
// it counts with them and shows no preview; replayed with RepeatMode 1 on
// the box the preview opens inside the run's tick, which holds the run
// until it closes.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "AppReach.h"
#include "AutoToolsReach.h"
#include "CounterCardsReach.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ReplayRun.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/ProgramLink.h"
#include "marks/ThresholdPreview.h"
#include "marks/frmShowProjectile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct SilhouettePreview : ImageProgramFixture {
    const platform::sim::BackLitPane& Pane() {
        return *truth::PaneNamed(Machine().Workpiece(), "blobsWhite");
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
    // Teaches the count over the pane with the preview: the scroll bar to
    // `pages` pages from its start, "White", OK; ends teaching unsaved and
    // hands back the program.
    std::vector<std::string> TeachCount(int pages) {
        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        ArmCountOverThePane();
        // The counters read where the stage now stands.
        AppReach::PollOnce(*application);
        AppReach::PollOnce(*application);
        WhenModal("frmShowProjectile", [pages](QWidget& w) {
            auto& d = static_cast<marks::frmShowProjectile&>(w);
            d.HScroll1->setFocus();
            QTest::keyClick(d.HScroll1, Qt::Key_Home);
            PagesUp(d.HScroll1, pages);
            Click(d.Option_w_in_b);
            Click(d.cmdOK);
        });
        QuickClick(37);
        EXPECT_EQ(Counted(), Objects());
        ui.answers.push_back(platform::vbNo);
        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        TakeBoxes(ui);
        return AppReach::Program(*application).Program().Lines();
    }
    // The taught count's record: the box record after the count's command.
    static std::string CountRecord(const std::vector<std::string>& lines) {
        for (const std::string& l : lines)
            if (l.rfind("[BX ", 0) == 0) return l;
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        ADD_FAILURE() << "no box record in\n" << all;
        return {};
    }
    // The engine's colour and threshold reset, so that a replay has only
    // the record to go by.
    void ForgetTheCount() {
        autotools::AutoToolState& st = AppReach::AutoTools(*application).Engine()->State();
        st.SilhouetteWhite = false;
        st.colorY_threshold = 0;
    }
    int Counted() {
        return AutoToolsReach::SilhouetteCount(*AppReach::AutoTools(*application).Engine());
    }
    double Threshold() {
        return AppReach::AutoTools(*application).Engine()->State().colorY_threshold;
    }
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

// Counts the showings of the top-level windows of one name.
struct ShowCounter : QObject {
    explicit ShowCounter(const char* name) : name_(name) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == name_) ++shown;
        return false;
    }
    int shown = 0;

private:
    QString name_;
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
        EXPECT_EQ(d.Picture1->size(), d.Picture1->pixmap().toImage().size());
        EXPECT_GT(d.Picture1->pixmap().toImage().width(), 200);
        const double atProposal = WhiteShare(d.Picture1->pixmap().toImage());
        EXPECT_GT(atProposal, 0.02);
        EXPECT_LT(atProposal, 0.5);
        // The scroll bar to its start: every pixel brighter than 0 white, at once.
        d.HScroll1->setFocus();
        QTest::keyClick(d.HScroll1, Qt::Key_Home);
        EXPECT_EQ(d.HScroll1->value(), 0);
        EXPECT_GT(WhiteShare(d.Picture1->pixmap().toImage()), 0.95);
        // Fifteen pages up: 127.5, between the mask and the blobs.
        PagesUp(d.HScroll1, 15);
        EXPECT_EQ(d.HScroll1->value(), 1275);
        EXPECT_NEAR(WhiteShare(d.Picture1->pixmap().toImage()), atProposal, 0.01);
        Click(d.Option_w_in_b);
        Click(d.cmdOK);
    });
    QuickClick(37);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(Counted(), Objects());
    EXPECT_FLOAT_EQ(AppReach::AutoTools(*application).Engine()->State().colorY_threshold, 127.5f);
    EXPECT_TRUE(AppReach::AutoTools(*application).Engine()->State().SilhouetteWhite);

    // Cancel: nothing counted (no point taken), and said.
    autotools::AutoToolState& st = AppReach::AutoTools(*application).Engine()->State();
    st.Results.ImgPtX = st.Results.ImgPtY = -1;
    ArmCountOverThePane();
    WhenModal("frmShowProjectile", [&](QWidget& w) {
        auto& d = static_cast<marks::frmShowProjectile&>(w);
        EXPECT_TRUE(d.Option_w_in_b->isChecked()); // the colour chosen last
        Click(d.cmdCancel);
    });
    QuickClick(37);
    EXPECT_EQ(st.Results.ImgPtX, -1);
    EXPECT_EQ(st.Results.ImgPtY, -1);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, shell::GetMsgText(1954));
}

// Taught with the preview at 85.0 (ten pages from the start, away from the
// middle a new region proposes) and "White" on the white blobs: the record
// holds both, and replayed without the operator the count takes them
// from it, opens no preview and finds the pane's blobs.
TEST_F(SilhouettePreview, TaughtCountReplaysWithItsColourAndThresholdWithoutThePreview) {
    StartCalibrated("[frmShowProjectile]\nFormShow=1\n[SYSTEM]\nRepeatMode=0\n");
    AppReach::SetHandTicks(AppReach::Program(*application));
    const std::vector<std::string> lines = TeachCount(10);
    const std::string record = CountRecord(lines);
    EXPECT_TRUE(record.ends_with(" 1 85.000]")) << record;

    ForgetTheCount();
    ShowCounter previews("frmShowProjectile");
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    OpenSaved(*application, lines, "COUNT.REP");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickToEnd(*application, 40));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(previews.shown, 0);
    // Counted anew: the largest blob's point is the run's one element.
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    EXPECT_EQ(Counted(), Objects());
    EXPECT_DOUBLE_EQ(Threshold(), 85.0);
    EXPECT_TRUE(AppReach::AutoTools(*application).Engine()->State().SilhouetteWhite);
}

// On the serial box with its defaults (RepeatMode 1, RepeatAuto 1) the
// count is taught re-centred after its move; replayed, the box brings the
// stage there and the record is counted inside the run's tick, which shows
// the preview on the taught threshold and colour. Ticks that come while
// it is open run no further step and open no second preview; its OK
// counts the pane's blobs and the run goes on to its end.
TEST_F(SilhouettePreview, PreviewInsideAReplayTickHoldsTheRunUntilItCloses) {
    StartCalibrated("[SYSTEM]\nLinearCard=O\nGalilDMC=0\nNumAxis=3\nSaveSpeed=10\n"
                    "[frmShowProjectile]\nFormShow=1\n");
    AppReach::SetHandTicks(AppReach::Program(*application));
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    ASSERT_EQ(Window().Repeat().mode, 1);
    ASSERT_EQ(Window().Repeat().autoPlace, 1);
    zero = {0, 0, 0};
    const std::vector<std::string> lines = TeachCount(10);
    const std::string record = CountRecord(lines);
    EXPECT_TRUE(record.ends_with(" 1 85.000]")) << record;

    ForgetTheCount();
    Machine().SetPosition({240, 20, 30});
    ShowCounter previews("frmShowProjectile");
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    OpenSaved(*application, lines, "COUNT.REP");
    ASSERT_FALSE(HasFatalFailure());
    bool seen = false;
    WhenModal("frmShowProjectile", [&](QWidget& w) {
        auto& d = static_cast<marks::frmShowProjectile&>(w);
        seen = true;
        EXPECT_EQ(d.HScroll1->value(), 850);
        EXPECT_TRUE(d.Option_w_in_b->isChecked());
        app::ProgramLink& p = AppReach::Program(*application);
        const int16_t at = p.RepeatLineNo();
        for (int i = 0; i < 3; ++i)
            p.Timer1_Timer();
        EXPECT_EQ(p.RepeatLineNo(), at);
        EXPECT_TRUE(Replaying(*application));
        EXPECT_EQ(previews.shown, 1);
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before);
        Click(d.cmdOK);
    });
    EXPECT_TRUE(TickToEnd(*application, 200));
    EXPECT_TRUE(seen);
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(previews.shown, 1);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    EXPECT_EQ(Counted(), Objects());
    EXPECT_DOUBLE_EQ(Threshold(), 85.0);
}
