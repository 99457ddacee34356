// The step-value dialogs: which box the keys type into and which the clear
// key empties, the sign keys, the step line's negating OK and its Cancel,
// the step plane's Cancel as OK; the step line's taught and replayed lines;
// and the step line from the menu in the running program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ProgramFixture.h"
#include "dialogs/StepValueDialogs.h"
#include "shell/MDIFormType.h"

namespace {

using Kind = dialogs::StepValueDialog::Kind;

struct Step {
    commands::StepValueTexts values;
    int ended = 0;
    std::unique_ptr<dialogs::StepValueDialog> dlg;
    explicit Step(Kind kind) {
        dialogs::StepValueDialog::Hooks h;
        h.msg = [](int16_t n) { return "m" + std::to_string(n); };
        h.endPointTaking = [this] { ++ended; };
        dlg = std::make_unique<dialogs::StepValueDialog>(kind, values, h);
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    void Keys(std::initializer_list<int> keys) {
        for (int k : keys)
            QTest::mouseClick(dlg->Command3D[static_cast<size_t>(k)], Qt::LeftButton);
    }
    std::string Text(int box) { return dlg->Box(box)->text().toStdString(); }
};

// Key numbers: 7 "1", 8 "2", 9 "3", 4 "4", 5 "5", 10 "0", 11 ".", 12 clear,
// 13 minus, 14 plus.

} // namespace

TEST(StepValueDialog, StepLineKeysAndOk) {
    Step s(Kind::StepLine);
    EXPECT_EQ(s.dlg->windowTitle(), "m38");
    EXPECT_EQ(s.dlg->SelBox, 1);
    EXPECT_EQ(s.dlg->FocusBox, 1);
    s.Keys({5, 13, 14}); // "5", minus appends, plus does nothing
    EXPECT_EQ(s.Text(1), "5-");
    // The h2 panel empties box 2 and puts the caret there; the keys still
    // type into box 1; the clear key empties the box with the caret.
    s.dlg->Box(2)->setText("9");
    QTest::mouseClick(s.dlg->findChild<QPushButton*>("Panel3D9"), Qt::LeftButton);
    EXPECT_EQ(s.Text(2), "");
    EXPECT_EQ(s.dlg->FocusBox, 2);
    s.Keys({7});
    EXPECT_EQ(s.Text(1), "5-1");
    s.dlg->Box(2)->setText("7");
    s.dlg->Box(2)->setFocus();
    s.Keys({12});
    EXPECT_EQ(s.Text(2), "");
    EXPECT_EQ(s.Text(1), "5-1");
    s.dlg->Box(1)->setText("   2.5"); // leading blanks go
    EXPECT_EQ(s.Text(1), "2.5");
    QTest::mouseClick(s.dlg->Box(2), Qt::LeftButton);
    s.Keys({13, 7}); // "-1"
    s.dlg->Command1->click();
    EXPECT_FALSE(s.dlg->isVisible());
    EXPECT_EQ(s.values.txth1Value, "-2.5");
    EXPECT_EQ(s.values.txth2Value, "1");
    EXPECT_EQ(s.ended, 0);
    EXPECT_EQ(dialogs::StepLineParameterLines(s.values), (std::vector<std::string>{" 2.5", "-1"}));
    // Shown again: empty boxes.
    s.dlg->show();
    EXPECT_EQ(s.Text(1), "");
    s.dlg->Command1->click();
    EXPECT_EQ(s.values.txth1Value, "0");
    EXPECT_EQ(s.values.txth2Value, "0");
}

TEST(StepValueDialog, StepLineCancelAndCloseEndThePoints) {
    for (bool closeBox : {false, true}) {
        Step s(Kind::StepLine);
        s.Keys({5});
        if (closeBox)
            s.dlg->close();
        else
            s.dlg->Command2->click();
        EXPECT_EQ(s.ended, 1);
        EXPECT_EQ(s.values.txth1Value, "5"); // as typed, not negated
    }
}

TEST(StepValueDialog, StepPlaneSignsAndClear) {
    Step s(Kind::StepPlane);
    EXPECT_EQ(s.dlg->windowTitle(), " ");
    // The caret starts in h3, the keys type into h1.
    EXPECT_EQ(s.dlg->FocusBox, 3);
    s.dlg->Box(3)->setText("8");
    s.Keys({12});
    EXPECT_EQ(s.Text(3), "");
    s.Keys({8, 13, 13}); // "2", then two minus signs in front
    EXPECT_EQ(s.Text(1), "--2");
    QTest::mouseClick(s.dlg->findChild<QPushButton*>("Panel3D9"), Qt::LeftButton); // selects h2
    s.Keys({8, 14});
    EXPECT_EQ(s.Text(2), "+2");
    s.dlg->Command2->click(); // Cancel is OK here
    EXPECT_EQ(s.ended, 0);
    EXPECT_EQ(s.values.PlaneOffset, (std::array<std::string, 3>{"--2", "+2", ""}));
}

TEST(StepValueDialog, ReplayPutsTheNegatedLinesBack) {
    commands::StepValueTexts v;
    dialogs::ReplayStepLine(v, {" 2.5", "-1", "7"});
    EXPECT_EQ(v.txth1Value, "-2.5");
    EXPECT_EQ(v.txth2Value, "1");
    dialogs::ReplayStepLine(v, {"x"});
    EXPECT_EQ(v.txth1Value, "0");
    EXPECT_EQ(v.txth2Value, "0");
}

namespace {
struct StepLineProgram : ProgramFixture {};
} // namespace

// The step line from the element menu asks its values before any point;
// Cancel leaves the command taking no points.
TEST_F(StepLineProgram, MenuAsksTheStepValues) {
    int opened = 0;
    bool cancel = false;
    QTimer hand;
    hand.setInterval(1);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<dialogs::StepValueDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        ++opened;
        if (cancel) {
            dlg->Command2->click();
            return;
        }
        QTest::keyClicks(dlg->Box(1), "2.5");
        QTest::mouseClick(dlg->Box(2), Qt::LeftButton);
        QTest::mouseClick(dlg->Command3D[13], Qt::LeftButton);
        QTest::mouseClick(dlg->Command3D[7], Qt::LeftButton);
        QTest::mouseClick(dlg->Command1, Qt::LeftButton);
    });
    hand.start();
    application->MainWindow()->MenuItem("mPRG123")->trigger();
    auto& model = AppReach::Cycle(*application).Model();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "123");
    EXPECT_EQ(model.pnlPointCount, 2);
    cancel = true;
    application->MainWindow()->MenuItem("mPRG123")->trigger();
    hand.stop();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(model.pnlPointCount, 0);
}
