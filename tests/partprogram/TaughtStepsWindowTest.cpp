// The taught-steps window over the program list: clicks, typing and the
// buttons on the real controls.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "RecordingPrompt.h"
#include "partprogram/ProgramList.h"
#include "partprogram/frmVELNDATA.h"

using partprogram::frmVELNDATA;
using partprogram::ProgramList;

namespace {

// The window works on program and ui by reference, so w is declared last: members are destroyed in
// reverse order and the window goes first.
struct TaughtStepsWindow : ::testing::Test {
    ProgramList program;
    platform::RecordingPrompt ui;
    int stops = 0;
    std::unique_ptr<frmVELNDATA> w;

    void SetUp() override {
        partprogram::TaughtStepsHooks hooks;
        hooks.msg = [](int16_t n) { return "message " + std::to_string(n); };
        hooks.prompt = &ui;
        hooks.appTitle = "VEMO";
        hooks.Stop = [this] { ++stops; };
        w = std::make_unique<frmVELNDATA>(program, hooks);
        w->show();
        // Clicks are aimed at screen rectangles, so the window must be shown first. A failed
        // assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void ClickLine(int i) {
        // visualRect answers in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the list view.
        const QRect at = w->lstRepeatItem->visualRect(program.index(i));
        QTest::mouseClick(w->lstRepeatItem->viewport(), Qt::LeftButton, {}, at.center());
    }
};

} // namespace

TEST_F(TaughtStepsWindow, ClickedLinesAreStoredInCapitalsAndEditedInPlace) {
    program.Append("#141/XYD");
    program.Append("memo 12"); // typed into a file by hand
    ClickLine(1);
    // Row 1 is the second line: Text1 and Text2 count from 1, the model from 0.
    EXPECT_EQ(w->Text1->text(), "2");
    EXPECT_EQ(w->Text2->text(), "2");
    EXPECT_EQ(program.Line(1), "MEMO 12");
    // The key lands after the text the click loaded, "MEMO 12", and the stored line changes at
    // once, with no button pressed.
    QTest::keyClicks(w->Text3, "3");
    EXPECT_EQ(program.Line(1), "MEMO 123");
    EXPECT_EQ(program.Line(0), "#141/XYD");
}

TEST_F(TaughtStepsWindow, AddAppendsAtTheEndAndWaitsForText) {
    program.Append("#141/XYD");
    program.Append("#999");
    ClickLine(0);
    QTest::mouseClick(w->Command3D2, Qt::LeftButton);
    ASSERT_EQ(program.Count(), 3);
    EXPECT_EQ(w->Text2->text(), "3");
    // A second add is blocked while the new line is empty; the typing below enables the button
    // again.
    EXPECT_FALSE(w->Command3D2->isEnabled());
    QTest::keyClicks(w->Text3, "#221r1- 2/x");
    EXPECT_EQ(program.Line(2), "#221R1- 2/X");
    EXPECT_EQ(program.Line(0), "#141/XYD");
    EXPECT_TRUE(w->Command3D2->isEnabled());
}

TEST_F(TaughtStepsWindow, DeleteEditAndStop) {
    // No line selected: delete warns (message 368), edit beeps, typing is ignored.
    program.Append("#141/XYD");
    QTest::mouseClick(w->Command3D3, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    // The text comes from the msg hook set in SetUp, so it shows which message number the window
    // asked for.
    EXPECT_EQ(ui.shown[0].text, "message 368");
    EXPECT_EQ(ui.shown[0].style, platform::vbExclamation);
    QTest::mouseClick(w->Command3D4, Qt::LeftButton);
    EXPECT_EQ(ui.beeps, 1);
    QTest::keyClicks(w->Text3, "X");
    EXPECT_EQ(program.Count(), 1);
    EXPECT_EQ(program.Line(0), "#141/XYD");
    // The last line deleted: an empty program.
    ClickLine(0);
    QTest::mouseClick(w->Command3D3, Qt::LeftButton);
    EXPECT_EQ(program.Count(), 0);
    EXPECT_EQ(w->Text2->text(), "0");
    // Stop runs the program's stop and hides the window; the list stays.
    program.Append("#999");
    QTest::mouseClick(w->Command3D5, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(program.Count(), 1);
}
