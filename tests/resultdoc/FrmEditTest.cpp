// The result window under the offscreen platform: measured elements as
// outline nodes, a click bringing a block to the top, the view types, the NG
// colour, the ring-wrap removal and a screenshot's stable features.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include <QClipboard>
#include <QMouseEvent>
#include <csignal>

#include "../support/FileFaults.h"
#include "../support/TempHome.h"
#include "RecordingPrompt.h"
#include "ResultDocReach.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "resultdoc/ResultFile.h"
#include "resultdoc/ResultText.h"
#include "resultdoc/frmEdit.h"
#include "shell/messages/Messages.h"

using namespace resultdoc;
using resultdoc::TextDecaler::AddResultText;
using resultdoc::TextDecaler::AllocResultTextNo;

namespace {

const std::string kCircleTable = "D = 24.003\t24.000\t0.010\t-0.010\t0.003\tOK\r\n"
                                 "X = 10.020\t10.000\t0.010\t-0.010\t0.020\tNG\r\n";
const std::string kPointItems = "X = 10.000\r\nY = 20.000\r\nZ = 0.000\r\n";
const std::string kLineItems = "ANGLE = 30.000\r\nSTR = 0.002\r\n";

class ResultWindow : public ::testing::Test {
protected:
    void SetUp() override {
        win = std::make_unique<frmEdit>(doc);
        win->resize(900, 420);
    }

    // What a measurement store and its report do for measurement `m`.
    int16_t Measure(int32_t m, int16_t kind, const std::string& name, const std::string& detail,
                    int16_t detailKind = 1) {
        const auto slot = static_cast<int16_t>(m % kRingSize == 0 ? kRingSize : m % kRingSize);
        if (m > kRingSize) {
            int32_t first = 1;
            win->RmvNodeFirst(first);
        }
        AllocResultTextNo(doc, slot);
        doc.CurResultTextNo = doc.ResultTextNos[static_cast<size_t>(slot)];
        const int16_t no = doc.CurResultTextNo;
        ResultRecord& rec = doc.Record(no);
        rec.OwnerSlot = slot;
        rec.Name = name;
        rec.ElemKind = kind;
        win->AddMeasuDataN(no, 0);
        doc.Record(no).DetailKind = detailKind;
        AddResultText(doc, win.get(), no, "MEASURED " + name, 0);
        doc.Record(no).DetailText = detail;
        AddResultText(doc, win.get(), no, "###", 1);
        return no;
    }

    void MeasureThree() {
        Measure(1, 1, "No. 1 POINT", kPointItems);
        Measure(2, 2, "No. 2 LINE", kLineItems);
        Measure(3, 4, "No. 3 CIRCLE", kCircleTable, 2);
    }

    void ClickNode(QTreeWidgetItem* item) {
        if (!win->isVisible()) {
            win->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        }
        QTreeWidget* tree = win->tvOutLine;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }

    std::string FirstTitle() const {
        for (const DrawOp& op : ResultDocReach::LastPage(*win).ops)
            if (op.kind == DrawOp::Kind::Text && op.color == 3) return op.text;
        return {};
    }

    // Pixels of `region` of `image` whose colour passes `test`.
    template <class Test>
    static int CountPixels(const QImage& image, const QRect& region, Test test) {
        int n = 0;
        const QRect r = region.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    static bool Reddish(const QColor& c) {
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }

    TempHome home;
    ResultDocState doc;
    std::unique_ptr<frmEdit> win;
};

} // namespace

TEST_F(ResultWindow, OpensWithTheDefaultsOfAnEmptySettingsFile) {
    EXPECT_EQ(win->windowTitle(), "Result and Edit");
    EXPECT_EQ(win->hColor,
              (std::array<uint32_t, 7>{0, 16777215, 4227072, 4227072, 4227327, 8388672, 255}));
    for (size_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(win->ftSize[n], 10.0f);
        EXPECT_EQ(win->hFont[n].pixelSize(), 13); // 10 pt x 20 twips / 15 twips per pixel
        EXPECT_FALSE(win->hFont[n].bold());
    }
    EXPECT_EQ(win->cmbViewType->count(), 3);
    EXPECT_EQ(win->cmbViewType->itemText(2), "Tolerance On");
    EXPECT_EQ(win->ResultViewType, 1);
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), 0);
    EXPECT_EQ(ResultDocReach::Surface(*win).pixelColor(5, 5), QColor(255, 255, 255));
}

TEST_F(ResultWindow, OpensAtItsStoredPlace) {
    frmEdit fresh(doc);
    // Top 7230, Left 15, Height 2640, Width 4245 twips at 15 twips per pixel.
    EXPECT_EQ(fresh.geometry(), QRect(1, 482, 283, 176));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("SYSTEM", "EditPosiTop", "1500",
                                                             doc.IniFileName));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("SYSTEM", "EditPosiWidth", "9000",
                                                             doc.IniFileName));
    frmEdit placed(doc);
    EXPECT_EQ(placed.geometry(), QRect(1, 100, 600, 176));
}

TEST_F(ResultWindow, WindowOpenedAgainShowsTheDocument) {
    MeasureThree();
    win.reset();
    frmEdit again(doc);
    EXPECT_EQ(doc.DocOrder.size(), 3u);
    ASSERT_EQ(again.tvOutLine->topLevelItemCount(), 3);
    EXPECT_EQ(again.tvOutLine->topLevelItem(2)->childCount(), 2);
    EXPECT_EQ(ResultDocReach::LastPage(again).LineCount(), doc.ResultLineTotals[0]);
}

TEST_F(ResultWindow, ScrollBarMovesThroughTheDocumentLines) {
    MeasureThree();
    // Line 4 of "Tolerance OFF": record 1 has title, one line and two grid rows.
    win->vscEdit->setValue(4);
    EXPECT_EQ(ResultDocReach::LastPage(*win).topRecord, 1);
    EXPECT_EQ(ResultDocReach::LastPage(*win).topLine, 4);
    EXPECT_EQ(doc.ResultLineTotals[3], 1);
    EXPECT_EQ(doc.ResultLineTotals[4], 4);
    // One line further is the title of the next block.
    win->vscEdit->setValue(5);
    EXPECT_EQ(doc.ResultLineTotals[3], 2);
    EXPECT_EQ(doc.ResultLineTotals[4], 1);
    EXPECT_EQ(FirstTitle(), "No. 2 LINE");
    EXPECT_EQ(win->vscEdit->maximum(), doc.ResultLineTotals[0]);
    // A view switch keeps the top block and shows it from its title.
    win->cmbViewType->setCurrentIndex(2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).topRecord, 2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).topLine, 1);
    EXPECT_EQ(win->vscEdit->value(), doc.ResultLinePos[1][3] + 1);
}

TEST_F(ResultWindow, ColoursAndFontsComeFromTheSettings) {
    const std::string ini = doc.IniFileName;
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("VEMOEditor/Color", "hColor(1)",
                                                             "12632256", ini));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("VEMOEditor/Color", "hColor(6)",
                                                             "not a colour", ini));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("VEMOEditor/Font/Print", "ftSize(2)",
                                                             "12", ini));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("VEMOEditor/Font/Print", "ftBold(1)",
                                                             "True", ini));
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("VEMOEditor/Font/Print", "ftItalic(3)",
                                                             "-1", ini));
    frmEdit configured(doc);
    EXPECT_EQ(configured.hColor[1], 12632256u);
    EXPECT_EQ(configured.hColor[6], 255u); // unreadable: the default stays
    EXPECT_EQ(configured.hFont[2].pixelSize(), 16);
    EXPECT_TRUE(configured.hFont[1].bold());
    EXPECT_TRUE(configured.hFont[3].italic());
    EXPECT_EQ(ResultDocReach::Surface(configured).pixelColor(5, 5), QColor(192, 192, 192));
}

TEST_F(ResultWindow, ThreeMeasuredElementsAreThreeOutlineNodes) {
    MeasureThree();
    QTreeWidget* tree = win->tvOutLine;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const int images[] = {11, 12, 13};
    const int selected[] = {1, 2, 3};
    const int children[] = {3, 2, 2};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        EXPECT_EQ(node->data(0, Qt::UserRole).toString(), QString("D%1").arg(i + 1));
        EXPECT_EQ(node->data(0, Qt::UserRole + 1).toInt(), images[i]);
        EXPECT_EQ(node->data(0, Qt::UserRole + 2).toInt(), selected[i]);
        EXPECT_FALSE(node->icon(0).isNull());
        EXPECT_EQ(node->childCount(), children[i]);
        EXPECT_TRUE(node->isExpanded());
    }
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "No. 1 POINT");
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Y = 20.000");
    // The failed tolerance line is red, the passed one is not.
    QTreeWidgetItem* circle = tree->topLevelItem(2);
    EXPECT_EQ(circle->child(1)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_NE(circle->child(0)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(tree->currentItem(), circle);
    // The page shows all three blocks and the document is modified.
    const auto& lines = ResultDocReach::LastPage(*win).lineRecords;
    for (int16_t no : {int16_t{1}, int16_t{2}, int16_t{3}})
        EXPECT_NE(std::find(lines.begin(), lines.end(), no), lines.end()) << no;
    EXPECT_EQ(doc.plModified, -1);
    EXPECT_EQ(ResultDocReach::LastPage(*win).LineCount(), doc.ResultLineTotals[0]);
}

TEST_F(ResultWindow, ArcBlocksAndUnknownKinds) {
    Measure(1, 10, "No. 1 ARC", kPointItems);
    Measure(2, 0, "No. 2 ???", kPointItems);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 32);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 31);
    EXPECT_TRUE(win->tvOutLine->topLevelItem(1)->icon(0).isNull());
}

TEST_F(ResultWindow, ArcOfTheCircleCommandShowsTheCircleIcons) {
    bool asCircle = true;
    win->ArcAsCircle = [&] { return asCircle; };
    Measure(1, 10, "No. 1 ARC", kPointItems);
    asCircle = false;
    Measure(2, 10, "No. 2 ARC", kPointItems);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 13);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 3);
    EXPECT_EQ(win->tvOutLine->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt(), 32);
}

TEST_F(ResultWindow, ClickBringsTheBlockToTheTop) {
    MeasureThree();
    QTreeWidget* tree = win->tvOutLine;
    ClickNode(tree->topLevelItem(1));
    EXPECT_EQ(ResultDocReach::LastPage(*win).topRecord, 2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).lineRecords[1], 2);
    EXPECT_EQ(FirstTitle(), "No. 2 LINE");
    EXPECT_EQ(doc.ResultLineTotals[3], 2);
    EXPECT_EQ(doc.ResultLineTotals[4], 1);

    // A result line under a block selects the block and shows it from its title.
    ClickNode(tree->topLevelItem(2)->child(0));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
    EXPECT_EQ(FirstTitle(), "No. 3 CIRCLE");
    EXPECT_EQ(win->OutlineSelRecord, 3);
    EXPECT_EQ(win->vscEdit->value(), doc.ResultLinePos[2][1] + 1);

    // A double click hands the element of the clicked block to the measuring command.
    std::vector<int16_t> recalled;
    win->RecallElement = [&](int16_t slot) { recalled.push_back(slot); };
    win->tvOutLine_DblClick();
    EXPECT_EQ(recalled, std::vector<int16_t>{3});
    EXPECT_EQ(win->OutlineSelNode, 0);
    win->tvOutLine_DblClick(); // no click before it: nothing recalled
    EXPECT_EQ(recalled.size(), 1u);
}

TEST_F(ResultWindow, OutlineKeysNameRecordsAfterATextOnlyBlock) {
    AddResultText(doc, win.get(), 0, "WORK PLANE XY", 0);
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), 0);
    EXPECT_EQ(FirstTitle(), ""); // the text-only block shows with an empty title
    const int16_t no = Measure(1, 4, "No. 1 CIRCLE", kCircleTable, 2);
    ASSERT_EQ(no, 2);
    ASSERT_EQ(win->tvOutLine->topLevelItemCount(), 1);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole).toString(), "D2");
    ClickNode(win->tvOutLine->topLevelItem(0));
    EXPECT_EQ(ResultDocReach::LastPage(*win).topRecord, 2);
    EXPECT_EQ(FirstTitle(), "No. 1 CIRCLE");
}

TEST_F(ResultWindow, SwitchingTheViewTypeRedrawsTheText) {
    MeasureThree();
    const QImage tolOff = ResultDocReach::Surface(*win).copy();
    const int32_t offLines = ResultDocReach::LastPage(*win).LineCount();

    win->cmbViewType->setCurrentIndex(1);
    EXPECT_EQ(win->ResultViewType, 2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).viewType, 2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).LineCount(), doc.ResultLineTotals[1]);
    EXPECT_LT(ResultDocReach::LastPage(*win).LineCount(), offLines);
    EXPECT_NE(ResultDocReach::Surface(*win), tolOff);

    win->cmbViewType->setCurrentIndex(2);
    EXPECT_EQ(ResultDocReach::LastPage(*win).viewType, 3);
    EXPECT_EQ(ResultDocReach::LastPage(*win).LineCount(), doc.ResultLineTotals[2]);

    // The status bar's switch does not move the list; choosing the entry
    // last acted on then changes nothing.
    win->ResultViewType = 1; // as the main window's status bar switches it
    win->ChangeINTolOFF();
    EXPECT_EQ(win->ResultViewType, 1);
    EXPECT_EQ(win->cmbViewType->currentIndex(), 2);
    win->cmbViewType_Click();
    EXPECT_EQ(win->ResultViewType, 1);
    EXPECT_EQ(ResultDocReach::Surface(*win), tolOff);
}

TEST_F(ResultWindow, NgLineShowsInTheNgColourInToleranceOn) {
    MeasureThree();
    EXPECT_EQ(
        CountPixels(ResultDocReach::Surface(*win), ResultDocReach::Surface(*win).rect(), Reddish),
        0);

    win->cmbViewType->setCurrentIndex(2);
    const DrawOp* ng = nullptr;
    for (const DrawOp& op : ResultDocReach::LastPage(*win).ops)
        if (op.kind == DrawOp::Kind::Text && op.text == "NG") ng = &op;
    ASSERT_NE(ng, nullptr);
    EXPECT_EQ(ng->color, 6);
    const QRect cell(ng->x1, ng->y1, 30, 20);
    EXPECT_GT(CountPixels(ResultDocReach::Surface(*win), cell, Reddish), 3);
    // The OK judgement above it is drawn in the table colour.
    EXPECT_EQ(
        CountPixels(ResultDocReach::Surface(*win),
                    cell.translated(0, -(ng->y1 - ResultDocReach::LastPage(*win).DrawnLineYs[5])),
                    Reddish),
        0);
}

TEST_F(ResultWindow, ScreenshotShowsOutlineAndText) {
    MeasureThree();
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->cmbViewType->setCurrentIndex(2);
    QApplication::processEvents();
    const QImage shot = win->grab().toImage();
    const QRect textRect(win->picText->mapTo(win.get(), QPoint(0, 0)), win->picText->size());
    const QRect treeRect(win->tvOutLine->mapTo(win.get(), QPoint(0, 0)), win->tvOutLine->size());
    ASSERT_FALSE(textRect.intersects(treeRect));
    // Titles in the heading colour (green 0, 128, 64) and the NG judgement in red on the text
    // panel.
    auto heading = [](const QColor& c) {
        return c.green() > c.red() + 40 && c.green() > c.blue() && c.red() < 120;
    };
    EXPECT_GT(CountPixels(shot, textRect, heading), 20);
    EXPECT_GT(CountPixels(shot, textRect, Reddish), 3);
    // The element icons (dark blue on the unselected nodes) in the outline.
    auto iconBlue = [](const QColor& c) {
        return c.blue() > 100 && c.red() < 60 && c.green() < 60;
    };
    EXPECT_GT(CountPixels(shot, treeRect, iconBlue), 10);

    win->cmbViewType->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage off = win->grab().toImage();
    EXPECT_EQ(CountPixels(off, textRect, Reddish), 0);
    EXPECT_GT(CountPixels(off, textRect, heading), 20);
}

TEST_F(ResultWindow, RingWrapRemovesTheOldestBlock) {
    MeasureThree();
    int32_t node = 1;
    win->RmvNodeFirst(node);
    EXPECT_EQ(node, 1);
    ASSERT_EQ(win->tvOutLine->topLevelItemCount(), 2);
    EXPECT_EQ(win->tvOutLine->topLevelItem(0)->data(0, Qt::UserRole).toString(), "D2");
    EXPECT_FALSE(doc.Record(1).Live());
    EXPECT_EQ(doc.ResultTextNos[1], 0);
    EXPECT_EQ(doc.ResultRingLast, 1);

    // The freed number serves the next measurement, whose block now comes last.
    EXPECT_EQ(Measure(4, 5, "No. 4 SPHERE", kPointItems), 1);
    ASSERT_EQ(win->tvOutLine->topLevelItemCount(), 3);
    EXPECT_EQ(win->tvOutLine->topLevelItem(2)->data(0, Qt::UserRole).toString(), "D1");
    EXPECT_EQ(win->tvOutLine->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt(), 16);
    EXPECT_EQ(doc.DocOrder, (std::vector<int16_t>{2, 3, 1}));
    const auto& lines = ResultDocReach::LastPage(*win).lineRecords;
    EXPECT_EQ(lines.back(), 1);

    // With no nodes left the removal is an error for the caller to report.
    for (int i = 0; i < 3; ++i) {
        int32_t first = 1;
        win->RmvNodeFirst(first);
    }
    int32_t none = 1;
    EXPECT_THROW(win->RmvNodeFirst(none), platform::basic::RuntimeError);
}

TEST_F(ResultWindow, NewDocumentEmptiesOutlineAndText) {
    platform::RecordingPrompt prompt;
    win->Prompt = &prompt;
    MeasureThree();
    win->cmbViewType->setCurrentIndex(2);
    // Unsaved results are offered for saving first; Cancel keeps them.
    prompt.answers = {platform::vbCancel, platform::vbNo};
    win->Toolbar1_ButtonClick("tlbtnNew");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, shell::GetMsgText(1496) + "\r\n");
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), 3);
    EXPECT_EQ(doc.plModified, -1);
    // No: they are given up.
    win->Toolbar1_ButtonClick("tlbtnNew");
    EXPECT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), 0);
    EXPECT_EQ(win->cmbViewType->currentIndex(), 0);
    EXPECT_EQ(win->ResultViewType, 1);
    EXPECT_EQ(ResultDocReach::LastPage(*win).LineCount(), 0);
    EXPECT_EQ(doc.plModified, 0);
    EXPECT_EQ(CountPixels(ResultDocReach::Surface(*win), QRect(0, 0, 400, 200),
                          [](const QColor& c) { return c != Qt::white; }),
              0);
    // Nothing unsaved: no question.
    win->Toolbar1_ButtonClick("tlbtnNew");
    EXPECT_EQ(prompt.shown.size(), 2u);
}

// Saves and opens that fail: the old file and the open document stay.
TEST_F(ResultWindow, FailedReadsAndWritesKeepFileAndDocument) {
    platform::RecordingPrompt prompt;
    win->Prompt = &prompt;
    MeasureThree();
    const std::filesystem::path file = home.file("doc.tav");
    ASSERT_TRUE(win->WriteResultFile(file));
    EXPECT_EQ(doc.plModified, 0);
    const std::string saved = ResultFileText(doc);

    Measure(4, 1, "No. 4 POINT", kPointItems);
    EXPECT_EQ(doc.plModified, -1);
    // A read failing half way: refused, the four blocks stay.
    filefaults::FailReadsAfter(file, 40);
    EXPECT_FALSE(win->OpenResultFile(file));
    filefaults::Clear();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find(file.string()), std::string::npos);
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), 4);
    EXPECT_EQ(doc.plModified, -1);

    // A save into a folder that does not exist is reported; still unsaved.
    EXPECT_FALSE(win->WriteResultFile(home.file("none") / "x.tav"));
    EXPECT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(doc.plModified, -1);

    // Killed right after the rename: the old file or the whole new one.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            filefaults::KillAfterRenameOnto(file);
            win->WriteResultFile(file);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const auto bytes = platform::files::ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(*bytes == saved || *bytes == ResultFileText(doc));

    // Read back whole, it replaces the document.
    ASSERT_TRUE(win->OpenResultFile(file));
    EXPECT_EQ(win->tvOutLine->topLevelItemCount(), static_cast<int>(doc.DocOrder.size()));
    EXPECT_EQ(ResultFileText(doc), *bytes);
}

// The text panel: a drag selects lines, inverts their band and Copy puts
// them on the clipboard; the horizontal bar moves a wide table.
TEST_F(ResultWindow, DragSelectsCopiesAndScrollsSideways) {
    MeasureThree();
    win->resize(420, 420);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->cmbViewType->setCurrentIndex(2); // "Tolerance On": the circle's table is wide
    QWidget* panel = win->picText;
    const auto& ys = ResultDocReach::LastPage(*win).DrawnLineYs;
    ASSERT_GT(ys.size(), 6u);
    const QColor before = ResultDocReach::Surface(*win).pixelColor(2, ys[2] + 1);
    // Press on row 1, drag to row 4: lines 2..4 selected (boundaries 2 and 5).
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, ys[1] - 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, ys[4] - 1),
                     panel->mapToGlobal(QPointF(5, ys[4] - 1)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, ys[4] - 1));
    EXPECT_EQ(win->SelStartLine, 2);
    EXPECT_EQ(win->SelEndLine, 5);
    const QColor inverted = ResultDocReach::Surface(*win).pixelColor(2, ys[2] + 1);
    EXPECT_EQ(inverted.red(), before.red() ^ 250);
    win->Toolbar1_ButtonClick("tlbtnCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              SelectionText(doc, ViewTolOn, 2, 5));
    // The same lines dragged upwards copy alike.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, ys[4] - 1));
    QMouseEvent up(QEvent::MouseMove, QPointF(5, ys[1] - 1),
                   panel->mapToGlobal(QPointF(5, ys[1] - 1)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
    QApplication::sendEvent(panel, &up);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, ys[1] - 1));
    win->Toolbar1_ButtonClick("tlbtnCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              SelectionText(doc, ViewTolOn, 2, 5));

    ASSERT_GT(win->hscEdit->maximum(), 0);
    const QImage shown = panel->grab().toImage();
    win->hscEdit->setValue(win->hscEdit->maximum());
    EXPECT_NE(panel->grab().toImage(), shown);
}
