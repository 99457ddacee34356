// The print preview in the running program with the shipped settings and
// catalogue: bores probed with tolerance on, the result window's Print, the
// print dialog's Preview; pages, zoom and scrolling through the preview's
// own controls; Print from the preview to PDF.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <regex>

#include "AppReach.h"
#include "PdfText.h"
#include "PreviewReach.h"
#include "PreviewTitles.h"
#include "ProgramFixture.h"
#include "ResultToolHand.h"
#include "app/ReportLink.h"
#include "dialogs/frmVETOLIN.h"
#include "platform/basic/Basic.h"
#include "preview/report/frmPrintPreview.h"
#include "resultdoc/EditDialogs.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace {

// The page the window says it shows ("CurrentPage :  2").
int ShownPage(const preview::report::frmPrintPreview& w) {
    return w.Panel2->text().section(':', 1).trimmed().toInt();
}

using preview::report::frmPrintPreview;
using preview::report::Placed;

struct Bore {
    double x, y, z, d;
};
// Two bores of the simulated part and their true diameters.
const Bore kBores[] = {{100, 80, -5, 20}, {180, 70, -5, 12}};

struct PrintPreviewProgram : ProgramFixture {
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    resultdoc::frmEdit& Edit() { return *ResultDocumentOf(*application); }
    resultdoc::ResultDocState& Doc() { return AppReach::Reports(*application).Document(); }
    std::string Msg(int16_t n) { return shell::GetMsgText(n); }

    void ClickStatus(const char* key) {
        QLabel* panel = application->MainWindow()->StatusPanelLabel(
            AppReach::StatusBar(*application).IndexOf(key));
        ASSERT_NE(panel, nullptr) << key;
        QTest::mouseClick(panel, Qt::LeftButton);
    }
    // The tolerance dialog answered for every judged item: the bore's true
    // diameter for D, 0 for the rest, 0.01 either side.
    double nominalD = 0;
    QTimer tolHand;
    void AnswerTolerances() {
        tolHand.setInterval(1);
        QObject::connect(&tolHand, &QTimer::timeout, [this] {
            auto* tol = qobject_cast<dialogs::frmVETOLIN*>(QApplication::activeModalWidget());
            if (!tol || !tol->isVisible()) return;
            const bool d = tol->pnl3dMeasuName->text().toStdString() == Msg(454);
            tol->txtNominal->clear();
            QTest::keyClicks(tol->txtNominal, d ? QString::number(nominalD) : QString("0"));
            tol->UpperTol->clear();
            QTest::keyClicks(tol->UpperTol, "0.01");
            tol->LowerTol->clear();
            QTest::keyClicks(tol->LowerTol, "-0.01");
            QTest::mouseClick(tol->Command1, Qt::LeftButton);
        });
        tolHand.start();
    }
    void ProbeBore(const Bore& b) {
        nominalD = b.d;
        const ProgramFixture::Vec3 c{b.x, b.y, b.z};
        ProbeFromMenu("mPRG141",
                      {{c, {1, 0, 0}}, {c, {0, 1, 0}}, {c, {-1, 0, 0}}, {c, {0, -1, 0}}});
    }
    void Tool(const char* key) { ClickResultTool(Edit(), key); }
    // An item of the zoom list chosen with the mouse from its open list.
    void ChooseZoom(frmPrintPreview& w, int index) {
        w.Combo1->showPopup();
        QAbstractItemView* view = w.Combo1->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect r = view->visualRect(w.Combo1->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(w.Combo1->currentIndex(), index);
    }
    // A click in a scroll bar's track just before its far end: one step on.
    void StepOn(QScrollBar* bar) {
        const QPoint at = bar->orientation() == Qt::Vertical
                              ? QPoint(bar->width() / 2, bar->height() - bar->width() - 3)
                              : QPoint(bar->width() - bar->height() - 3, bar->height() / 2);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    }
};

std::string OneBlank(std::string s) {
    return std::regex_replace(platform::basic::Trim(s), std::regex("\\s+"), " ");
}

} // namespace

TEST_F(PrintPreviewProgram, ThirtyBoresPreviewedPagedZoomedAndPrinted) {
    ShowFrame();
    ClickStatus("TOL");
    ASSERT_EQ(Doc().ResultViewType, resultdoc::ViewTolOn);
    AnswerTolerances();
    for (int i = 0; i < 30; ++i)
        ProbeBore(kBores[i % 2]);
    tolHand.stop();
    ASSERT_EQ(Doc().DocOrder.size(), 30u);

    Tool("tlbtnPrint");
    resultdoc::frmPrint* dialog = Edit().PrintSetup;
    ASSERT_TRUE(dialog && dialog->isVisible());
    dialog->NameText->clear();
    QTest::keyClicks(dialog->NameText, "Ann");
    QTest::keyClicks(dialog->NotesText, "Batch 7");
    ASSERT_TRUE(dialog->cmdPreview->isEnabled());
    QTest::mouseClick(dialog->cmdPreview, Qt::LeftButton);
    auto* w = dialog->findChild<frmPrintPreview*>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->isModal());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const preview::report::PreviewComposer& c = *PreviewReach::Composer(*w);
    ASSERT_GE(PreviewReach::PageCount(*w), 3);
    EXPECT_EQ(w->Panel1->text().toStdString(),
              "Pages :  " + std::to_string(PreviewReach::PageCount(*w)));

    // Page 1: the header box with date, time, user and notes, the graph
    // picture, then records with their measured values.
    auto onPage1 = [&c](const std::string& text) {
        for (const Placed& p : PreviewReach::Log(c))
            if (p.page == 1 && p.kind == Placed::Kind::Text && p.text == text) return true;
        return false;
    };
    using platform::basic::Trim;
    EXPECT_TRUE(onPage1(Trim(Msg(1131)) + "Ann"));
    EXPECT_TRUE(onPage1("Batch 7"));
    EXPECT_TRUE(onPage1(Msg(1132)));
    bool dated = false, timed = false, picture = false;
    for (const Placed& p : PreviewReach::Log(c)) {
        if (p.page != 1) continue;
        dated |= p.text.rfind(Trim(Msg(1106)), 0) == 0 && p.text.size() > Trim(Msg(1106)).size();
        timed |= p.text.rfind(Trim(Msg(1107)), 0) == 0 && p.text.size() > Trim(Msg(1107)).size();
        picture |= p.kind == Placed::Kind::Picture;
    }
    EXPECT_TRUE(dated && timed && picture);
    const std::vector<Placed> titles = Titles(c);
    ASSERT_EQ(titles.size(), 30u);
    EXPECT_EQ(titles.front().page, 1);
    // Each record's D row shows the measured diameter, within 5 um of the
    // bore's true size, under the record's title (the first on page 1).
    std::vector<std::string> measuredD;
    for (size_t i = 0; i < titles.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(Doc().Record(titles[i].record).DetailText, m,
                                      std::regex(R"((?:^|\n)D\s*=?\s*(-?[0-9.]+))")));
        EXPECT_NEAR(std::stod(m[1].str()), kBores[i % 2].d, 0.005) << i;
        measuredD.push_back(m[1].str());
    }
    int checked = 0, current = -1;
    bool seen = false;
    for (const Placed& p : PreviewReach::Log(c)) {
        if (p.record != 0) {
            checked += seen ? 1 : 0;
            ++current;
            seen = false;
        } else if (current >= 0 && p.text == measuredD[static_cast<size_t>(current)]) {
            if (current == 0) {
                EXPECT_EQ(p.page, 1);
            }
            seen = true;
        }
    }
    checked += seen ? 1 : 0;
    EXPECT_EQ(checked, 30);
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), c.Pages().Page(1));

    // Next, Previous and Go, with the mouse and the keyboard.
    QTest::mouseClick(w->cmdNpg, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 2);
    EXPECT_EQ(w->Panel2->text(), "CurrentPage :  2");
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), c.Pages().Page(2));
    QTest::mouseClick(w->cmdPpg, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 1);
    EXPECT_FALSE(w->cmdPpg->isEnabled());
    QTest::mouseClick(w->txtPage, Qt::LeftButton);
    w->txtPage->selectAll();
    QTest::keyClicks(w->txtPage, "3");
    QTest::mouseClick(w->cmdGo, Qt::LeftButton);
    EXPECT_EQ(ShownPage(*w), 3);
    EXPECT_EQ(PreviewReach::Page(*w->Picture4), c.Pages().Page(3));

    // The five zooms from the list; the page keeps its number and grows or
    // shrinks by the factor; both bars move it by 400 twips a step.
    const double factors[] = {2, 1.5, 1, 0.75, 0.5};
    for (int index = 0; index < 5; ++index) {
        ChooseZoom(*w, index);
        EXPECT_DOUBLE_EQ(PreviewReach::PageWidthTwips(*w), 11895 * factors[index]) << index;
        EXPECT_EQ(ShownPage(*w), 3);
        EXPECT_EQ(w->VScroll1->value(), 1);
    }
    ChooseZoom(*w, 0);
    ASSERT_GT(w->VScroll1->maximum(), 1);
    ASSERT_GT(w->HScroll1->maximum(), 1);
    const QPoint before = w->Picture4->pos();
    StepOn(w->VScroll1);
    EXPECT_EQ(w->VScroll1->value(), 2);
    EXPECT_EQ(before.y() - w->Picture4->pos().y(), 27); // 400 twips: 720 -> 320
    StepOn(w->HScroll1);
    EXPECT_EQ(w->HScroll1->value(), 2);
    EXPECT_DOUBLE_EQ(PreviewReach::PageXTwips(*w), PreviewReach::PageLeftTwips(*w) - 400);
    EXPECT_DOUBLE_EQ(PreviewReach::PageYTwips(*w), 720 - 400);

    // Print: the preview closes and the dialog prints to PDF, whose record
    // titles are the preview's in the same order.
    std::vector<std::string> titleTexts;
    for (const Placed& p : titles)
        titleTexts.push_back(OneBlank(p.text));
    QPointer<frmPrintPreview> alive(w);
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(!Edit().PrintSetup || !Edit().PrintSetup->isVisible()); // printed and closed
    const std::string pdf = OneBlank(PdfText(resultdoc::frmEdit::PrintFile(1)));
    ASSERT_FALSE(pdf.empty());
    size_t at = 0;
    for (const std::string& t : titleTexts) {
        const size_t found = pdf.find(t, at);
        ASSERT_NE(found, std::string::npos) << t;
        at = found + t.size();
    }
}
