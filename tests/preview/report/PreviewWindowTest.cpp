// The preview window on a composed document: loading and the invalid
// range, the page buttons and box, the zoom list and both scroll bars, the
// rulers' places, the logo box and its removal, Print.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "../../resultdoc/DocBuilder.h"
#include "../../support/TempHome.h"
#include "PreviewReach.h"
#include "RecordingPrompt.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "preview/report/frmPrintPreview.h"
#include "shell/messages/Messages.h"

using namespace preview::report;

namespace {

// The page the window says it shows ("CurrentPage :  2").
int ShownPage(const preview::report::frmPrintPreview& w) {
    // The text after the first colon is trimmed and read as a number; toInt gives 0 where there is
    // none, so 0 cannot be mistaken for a page.
    return w.Panel2->text().section(':', 1).trimmed().toInt();
}

struct PreviewWindow : ::testing::Test {
    TempHome home;
    platform::RecordingPrompt prompt;
    resultdoc::ResultDocState doc;

    // MeasuNo is taken from the document at the moment of the call, so a test that wants records
    // must call Pages() first. The default range, 1 to 999, takes in the 25 records of Pages().
    PreviewSetup WindowSetup(int32_t from = 1, int32_t to = 999) {
        PreviewSetup s;
        s.style = ReadPreviewStyle("no-such.ini", "DejaVu Sans");
        s.TopMarginPx = static_cast<float>(CmToPx(0.8));
        s.LeftMarginPx = static_cast<float>(CmToPx(0.6));
        s.BottomMarginPx = static_cast<float>(CmToPx(1.0));
        s.RangeFirst = from;
        s.RangeLast = to;
        s.MeasuNo = static_cast<int32_t>(doc.DocOrder.size()) + 1;
        s.PrintMode = 2;
        s.canvasFace = s.headerFace = "DejaVu Sans";
        return s;
    }
    // Enough records for several pages.
    void Pages() {
        std::vector<std::string> lines(12, "X = 1.000");
        for (int m = 1; m <= 25; ++m)
            resultdoc::AddMeasurement(doc, m, lines, "");
    }
    std::unique_ptr<frmPrintPreview> Open(const PreviewSetup& s) {
        auto w = std::make_unique<frmPrintPreview>(doc, s, prompt);
        // Sizes are in twips at 15 to the pixel, and the integer division drops the rest: 13000
        // becomes 866 pixels, which is 12990 twips. Tests therefore work from the window's real
        // width and height, not from 13000 and 10000.
        w->resize(13000 / 15, 10000 / 15);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
};

} // namespace

TEST_F(PreviewWindow, InvalidRangeShowsItsMessageAndNoPage) {
    auto w = Open(WindowSetup(5, 3));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, shell::GetMsgText(1509));
    EXPECT_TRUE(PreviewReach::Page(*w->Picture4).isNull());
    EXPECT_EQ(w->Combo1->count(), 0);
    EXPECT_FALSE(w->cmdNpg->isEnabled());
    // The status text is kept as found and compared after the click, so the test does not depend
    // on its wording.
    const QString status = w->Panel2->text();
    QTest::mouseClick(w->cmdGo, Qt::LeftButton); // greyed: nothing happens
    EXPECT_EQ(w->Panel2->text(), status);
    EXPECT_TRUE(PreviewReach::Page(*w->Picture4).isNull());
}

TEST_F(PreviewWindow, PagesButtonsBoxAndStatus) {
    Pages();
    auto w = Open(WindowSetup());
    const int n = PreviewReach::PageCount(*w);
    // The page count depends on the font's measures, so it is read from the window; three pages
    // are the least that the steps below need.
    ASSERT_GE(n, 3);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(w->Panel1->text().toStdString(), "Pages :  " + std::to_string(n));
    EXPECT_EQ(w->Panel2->text(), "CurrentPage :  1");
    EXPECT_FALSE(w->cmdPpg->isEnabled());
    EXPECT_TRUE(w->cmdNpg->isEnabled());
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), PreviewReach::Composer(*w)->Pages().Page(1));

    QTest::mouseClick(w->cmdNpg, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 2);
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), PreviewReach::Composer(*w)->Pages().Page(2));
    EXPECT_EQ(w->txtPage->text(), " 2");
    EXPECT_TRUE(w->cmdPpg->isEnabled());
    QTest::mouseClick(w->cmdPpg, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 1);
    EXPECT_FALSE(w->cmdPpg->isEnabled());

    // The page box: a letter is taken back, a leading zero dropped, a number
    // above the pages becomes the last page, empty becomes 1.
    w->txtPage->selectAll();
    // With the old text selected, "0" replaces it and may stand alone; the "3" then makes "03",
    // which loses its zero.
    QTest::keyClicks(w->txtPage, "03");
    EXPECT_EQ(w->txtPage->text(), "3");
    QTest::keyClicks(w->txtPage, "x");
    EXPECT_EQ(w->txtPage->text(), "3");
    QTest::mouseClick(w->cmdGo, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 3);
    EXPECT_EQ(w->Panel2->text(), "CurrentPage :  3");
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), PreviewReach::Composer(*w)->Pages().Page(3));
    w->txtPage->selectAll();
    // The limit works while typing. With 5 pages, the first 9 would already become 5, and the
    // second makes a number above 5 again, so the box ends at the last page either way.
    QTest::keyClicks(w->txtPage, "99");
    EXPECT_EQ(w->txtPage->text().toStdString(), std::to_string(n));
    QTest::mouseClick(w->cmdGo, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), n);
    EXPECT_FALSE(w->cmdNpg->isEnabled());
    w->txtPage->selectAll();
    QTest::keyClick(w->txtPage, Qt::Key_Backspace);
    EXPECT_EQ(w->txtPage->text(), "1");
}

TEST_F(PreviewWindow, ZoomsScrollAndRulersFollowThePage) {
    Pages();
    auto w = Open(WindowSetup());
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->Combo1->currentText(), "100%");
    // Distance from the page's left edge to the horizontal ruler at 100%. The 0.6 must match the
    // left margin in WindowSetup.
    const double indent = (40 + CmToPx(0.6)) * kTwipsPerPx;
    struct Case {
        int index;
        double z;
    } cases[] = {{0, 2}, {1, 1.5}, {2, 1}, {3, 0.75}, {4, 0.5}};
    for (const Case& c : cases) {
        // Clicks past the last page do nothing, so the page is read after the click instead of
        // being counted.
        QTest::mouseClick(w->cmdNpg, Qt::LeftButton); // the page stays across a zoom
        const int page = ShownPage(*w);
        w->Combo1->setCurrentIndex(c.index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the test has to
        // send it.
        emit w->Combo1->activated(c.index);
        EXPECT_DOUBLE_EQ(PreviewReach::PageWidthTwips(*w), 11895 * c.z);
        EXPECT_DOUBLE_EQ(PreviewReach::PageHeightTwips(*w), 16800 * c.z);
        EXPECT_EQ(PreviewReach::PageLeftTwips(*w), PageLeft(c.index, w->width() * 15.0, 11895));
        EXPECT_EQ(ShownPage(*w), page);
        // The previous round left the vertical bar at its maximum and perhaps the horizontal one
        // at 3, so these checks show that a zoom puts both back to 1.
        EXPECT_EQ(w->VScroll1->value(), 1);
        EXPECT_EQ(w->HScroll1->value(), 1);
        EXPECT_EQ(w->VScroll1->maximum(), VScrollMax(16800 * c.z, w->height() * 15.0 - 1100));
        EXPECT_NEAR(PreviewReach::RulerHLeftTwips(*w) - PreviewReach::PageXTwips(*w), indent * c.z,
                    1e-3);
        // Half-even rounding shows at two zooms: 150% gives 1189.5 pixels and so 1190, while 50%
        // gives 396.5 and so 396.
        EXPECT_EQ(w->Picture4->width(), platform::basic::RoundHalfEven(11895 * c.z / 15));
        // Both bars move the page by 400 twips a step; the rulers go along.
        if (w->HScroll1->maximum() >= 3) {
            // Value 1 is the unscrolled place, so 3 means two steps, or 800 twips. Where the page
            // leaves too small a range, this part is skipped.
            w->HScroll1->setValue(3);
            EXPECT_DOUBLE_EQ(PreviewReach::PageXTwips(*w), PreviewReach::PageLeftTwips(*w) - 800);
            EXPECT_NEAR(PreviewReach::RulerHLeftTwips(*w) - PreviewReach::PageXTwips(*w),
                        indent * c.z, 1e-3);
        }
        w->VScroll1->setValue(w->VScroll1->maximum());
        EXPECT_DOUBLE_EQ(PreviewReach::PageYTwips(*w), 720 - (w->VScroll1->maximum() - 1) * 400.0);
        EXPECT_NEAR(PreviewReach::RulerVTopTwips(*w) - PreviewReach::PageYTwips(*w),
                    PreviewReach::Composer(*w)->PageTopPx * kTwipsPerPx * c.z, 1e-3);
    }
    // A page change scrolls back to the top but keeps the sideways place.
    w->Combo1->setCurrentIndex(0);
    emit w->Combo1->activated(0);
    w->HScroll1->setValue(2);
    w->VScroll1->setValue(4);
    QTest::mouseClick(w->cmdPpg, Qt::LeftButton);
    EXPECT_EQ(w->VScroll1->value(), 1);
    EXPECT_EQ(w->HScroll1->value(), 2);
}

TEST_F(PreviewWindow, LogoShowsAndItsRemovalDeletesOnlyThatFile) {
    const auto logo = platform::files::ProgramFolder() / "tempLogo.bmp";
    const auto other = platform::files::ProgramFolder() / "corva.bmp";
    QImage img(60, 20, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(QString::fromStdString(logo.string()), "BMP"));
    ASSERT_TRUE(img.save(QString::fromStdString(other.string()), "BMP"));
    {
        // The inner block destroys this window before the files are looked at and before a second
        // one opens.
        auto w = Open(WindowSetup());
        EXPECT_TRUE(w->pic_Logo->isVisible());
        ASSERT_TRUE(w->cmd_RemoveLogo->isVisible());
        QTest::mouseClick(w->cmd_RemoveLogo, Qt::LeftButton);
        EXPECT_FALSE(w->pic_Logo->isVisible());
    }
    EXPECT_FALSE(std::filesystem::exists(logo));
    EXPECT_TRUE(std::filesystem::exists(other));
    // The prompt keeps its messages for the whole test, so it must be empty here for the count of
    // one below to belong to the damaged logo.
    EXPECT_TRUE(prompt.shown.empty());

    // A damaged logo: one warning, no logo, the file kept.
    ASSERT_TRUE(platform::files::ReplaceFile(logo, "BM not a picture"));
    auto w = Open(WindowSetup());
    ASSERT_EQ(prompt.shown.size(), 1u);
    // A find from position 0 that returns 0 means "starts with"; further text may follow the
    // message.
    EXPECT_EQ(prompt.shown[0].text.rfind(shell::GetMsgText(1862), 0), 0u);
    EXPECT_FALSE(w->pic_Logo->isVisible());
    EXPECT_TRUE(std::filesystem::exists(logo));
}

TEST_F(PreviewWindow, PrintClosesThePreviewThenPrints) {
    Pages();
    // WA_DeleteOnClose makes the window delete itself, so no unique_ptr may own it as in Open. The
    // QPointer turns null once it is gone.
    auto* w = new frmPrintPreview(doc, WindowSetup(), prompt);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmPrintPreview> alive(w);
    // Starts as true so that the test also fails if PrintCommand is not called at all.
    bool visibleWhenPrinted = true;
    w->PrintCommand = [&] { visibleWhenPrinted = alive && alive->isVisible(); };
    w->show();
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    EXPECT_FALSE(visibleWhenPrinted);
    // Closing only queues the deletion as a DeferredDelete event, and no event loop runs here, so
    // it is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
