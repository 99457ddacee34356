// The output-item panel in the running program: help from its items and its
// HELP button in the program's own viewer, the count keypad's limit, and the
// arc's circle variant stored under its own key.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <map>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/frmVEMEASU.h"
#include "measuring/frmVEMM.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

namespace it = kernel::item;

// The help text shows the anchor `name` at the top of its view, or in its
// view where the text ends before the anchor could reach the top.
bool ShowsAnchor(QTextBrowser* text, const QString& name) {
    QTextDocument* doc = text->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isAnchor() || !f.anchorNames().contains(name)) continue;
            QTextCursor at(doc);
            at.setPosition(it.fragment().position());
            const QRect place = text->cursorRect(at);
            const QScrollBar* bar = text->verticalScrollBar();
            if (bar->value() == bar->maximum())
                return text->viewport()->rect().contains(place.topLeft());
            return std::abs(place.top()) <= 1; // the scroll rounds to whole pixels
        }
    return false;
}

struct PanelHelp : ProgramFixture {
    dialogs::frmVEMEASU* Panel() { return MeasuPanelOf(*application); }
    void Arm(const char* menuItem) {
        application->MainWindow()->MenuItem(menuItem)->trigger();
        QCoreApplication::processEvents();
    }
    dialogs::HelpViewer* Viewer() { return Panel()->findChild<dialogs::HelpViewer*>("HelpViewer"); }
    std::string Stored(const char* key) {
        return platform::profile::GetPrivateProfileString(
            "SETMEASU", key, "<none>", 256, AppReach::Cycle(*application).Counters().iniFile);
    }
};

} // namespace

// F1 on an item opens the shipped help at the item's caption; H, MMC and CA2
// have no help; HELP opens the contents. Links stay in the viewer.
TEST_F(PanelHelp, F1OnAnItemOpensItsHelp) {
    Arm("mPRG141");
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_TRUE(Panel()->Command2->isEnabled());
    for (int box : {it::H, it::MMC, it::CA2}) {
        Panel()->Check3D(box)->setFocus();
        QTest::keyClick(Panel()->Check3D(box), Qt::Key_F1);
        EXPECT_EQ(Viewer(), nullptr) << box;
    }
    for (int box : {it::D1, it::LC, it::X}) {
        QTest::keyClick(Panel()->Check3D(box), Qt::Key_F1);
        ASSERT_NE(Viewer(), nullptr);
        EXPECT_TRUE(Viewer()->isVisible());
        QTextBrowser* text = Viewer()->findChild<QTextBrowser*>("HelpText");
        // The text runs past its view, so that where it stands tells.
        ASSERT_GT(text->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(ShowsAnchor(text, Panel()->Check3D(box)->text())) << box;
        EXPECT_TRUE(
            Viewer()->findChild<QTextBrowser*>("HelpText")->toPlainText().contains("Output items"));
    }
    EXPECT_FALSE(Viewer()->findChild<QTextBrowser*>("HelpText")->openExternalLinks());
    QTest::mouseClick(Panel()->Command2, Qt::LeftButton);
    // The contents: the text from its start.
    EXPECT_EQ(Viewer()->findChild<QTextBrowser*>("HelpText")->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Panel()->findChildren<dialogs::HelpViewer*>().size(), 1);
    EXPECT_TRUE(ui.shown.empty());
}

// A help file that is not there is reported and opens no viewer.
TEST_F(PanelHelp, MissingHelpFileIsReported) {
    Arm("mPRG141");
    Panel()->SetHelpFile("nothere.chm");
    QTest::mouseClick(Panel()->Command2, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("nothere.chm"), std::string::npos);
    EXPECT_EQ(Viewer(), nullptr);
}

// The keypad takes no digit that would make the count pass 1000.
TEST_F(PanelHelp, KeypadStopsAt1000) {
    Arm("mPRG141");
    const int beeps = ui.beeps;
    QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton);
    for (int key : {7, 10, 10, 10, 7, 10}) // "1", "0", "0", "0", then "1" and "0" refused
        QTest::mouseClick(Panel()->Command3D[static_cast<size_t>(key)], Qt::LeftButton);
    EXPECT_EQ(Panel()->Panel3D1->text(), "1000");
    EXPECT_EQ(ui.beeps - beeps, 2);
}

// H stands for the six axis items: ticking it unticks and locks X, Y, Z, I,
// J and K; unticking it frees them again without ticking them. A value
// item's box shows with its tick and keeps its text while hidden.
TEST_F(PanelHelp, HLocksTheAxisItemsAndValueBoxesFollowTheirTicks) {
    Arm("mPRG141");
    ASSERT_TRUE(Panel()->isVisible());
    for (int box = 1; box <= 49; ++box)
        Panel()->Check3D(box)->setChecked(box == it::X || box == it::Z);
    const int axes[] = {it::X, it::Y, it::Z, it::I, it::J, it::K};
    for (bool h : {true, false}) {
        Panel()->Check3D(it::H)->click();
        ASSERT_EQ(Panel()->Check3D(it::H)->isChecked(), h);
        for (int box : axes) {
            EXPECT_FALSE(Panel()->Check3D(box)->isChecked()) << box << " with H " << h;
            EXPECT_EQ(Panel()->Check3D(box)->isEnabled(), !h) << box;
        }
    }
    Panel()->Check3D(it::X)->click();
    EXPECT_TRUE(Panel()->Check3D(it::X)->isChecked());

    // N is the circle's value item (P is not offered for it).
    auto* value = Panel()->findChild<QLineEdit*>("TxtN");
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(Panel()->Check3D(it::N)->isEnabled());
    EXPECT_FALSE(value->isVisible());
    Panel()->Check3D(it::N)->click();
    ASSERT_TRUE(value->isVisible());
    QTest::keyClicks(value, "12.5");
    Panel()->Check3D(it::N)->click();
    EXPECT_FALSE(value->isVisible());
    EXPECT_EQ(value->text(), "12.5");
    Panel()->Check3D(it::N)->click();
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->text(), "12.5");
}

// The arc as its circle variant keeps its choice under "146"; with no entry
// yet the restore writes it back empty (never as a count of 145 points).
TEST_F(PanelHelp, ArcCircleVariantKeepsItsOwnKey) {
    ASSERT_EQ(Stored("146"), "<none>");
    ASSERT_TRUE(AppReach::StartCommand(*application, "145", 10));
    application->MainWindow()->ToolbarButton("XYZ")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->SettingsKey(), "146");
    // The key the file lacks is kept as the shipped setting the variant
    // armed with, so that the restore does not leave it empty (which arms
    // nothing).
    EXPECT_EQ(AppReach::Cycle(*application).Shell().PendingMeasuSet, "146/XYD");
    const std::string arc = Stored("145");
    Panel()->Check3D(it::X)->setChecked(true);
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton);
    EXPECT_EQ(Stored("146").substr(0, 2), "/X");
    EXPECT_EQ(Stored("145"), arc);
    application->MainWindow()->ToolbarButton("Line")->trigger();
    EXPECT_EQ(Stored("146"), "/XYD");
}

// What OK stores for the circle (least count 3) with X, Y and D1 ticked, by
// the count typed on the keypad: a count at the least is not written, a
// smaller or empty one is raised to it, the open count 500 stores the least;
// no tick at all stores the empty entry. Without an armed command the key
// is "999".
TEST_F(PanelHelp, CountRuleOfTheStoredEntry) {
    struct Case {
        const char* keys; // keypad digits typed after clearing
        const char* stored;
        int count; // the count then in force
    };
    const Case cases[] = {
        {"3", "/XYD", 3}, {"5", "5/XYD", 5},     {"2", "/XYD", 3},
        {"", "/XYD", 3},  {"500", "3/XYD", 500},
    };
    static const std::map<char, size_t> key = {{'7', 1}, {'8', 2}, {'9', 3}, {'4', 4}, {'5', 5},
                                               {'6', 6}, {'1', 7}, {'2', 8}, {'3', 9}, {'0', 10}};
    AppReach::Cycle(*application).Shell().FixedPointCount = false; // the open count is allowed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Arm("mPRG141");
        ASSERT_TRUE(Panel()->isVisible());
        for (int box = 1; box <= 49; ++box)
            Panel()->Check3D(box)->setChecked(box == it::X || box == it::Y || box == it::D1);
        QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton);
        for (const char* k = c.keys; *k; ++k)
            QTest::mouseClick(Panel()->Command3D[key.at(*k)], Qt::LeftButton);
        QTest::mouseClick(Panel()->Command35, Qt::LeftButton);
        EXPECT_FALSE(Panel()->isVisible());
        EXPECT_EQ(Stored("141"), c.stored);
        EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, c.count);
    }
    Arm("mPRG141");
    for (int box = 1; box <= 49; ++box)
        Panel()->Check3D(box)->setChecked(false);
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton);
    EXPECT_EQ(Stored("141"), "");

    QTest::mouseClick(VemmButton(MeasuringWindowOf(*application), "cmdQuit"), Qt::LeftButton);
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
    application->MainWindow()->ToolbarButton("XYZ")->trigger(); // nothing armed
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel()->isVisible());
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton);
    EXPECT_NE(Stored("999"), "<none>");
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
}
