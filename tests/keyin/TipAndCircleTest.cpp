// The probe-tip number dialog's pad and rules, and the circle recall dialog
// of the image-origin command.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

#include "RecordingPrompt.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmRecallCircle.h"
#include "keyin/dialogs/frmVEPBNO.h"

namespace {

// Message n reads as "m" plus its number, so an expected "m378" shows that message 378 was asked
// for without needing the real message texts.
std::string Msg(int16_t n) {
    return "m" + std::to_string(n);
}

// The hooks capture the fixture and read probeType and loads when they are called, so a test can
// change either after SetUp has built the dialog. LoadTip records the text before it answers, so a
// refused load is listed in loaded as well.
struct TipDialog : ::testing::Test {
    platform::RecordingPrompt prompt;
    int16_t probeType = 0;
    bool loads = true;
    std::vector<std::string> loaded;
    std::unique_ptr<keyin::frmVEPBNO> d;
    void SetUp() override {
        keyin::frmVEPBNO::Hooks h;
        h.msg = Msg;
        h.prompt = &prompt;
        h.ProbeType = [this] { return probeType; };
        h.LoadTip = [this](const std::string& t) {
            loaded.push_back(t);
            return loads;
        };
        d = std::make_unique<keyin::frmVEPBNO>(std::move(h));
        d->show();
    }
    // n is the index into SSCommand, not always the digit typed: 1 to 9 type themselves, 10 types
    // "0" and 12 empties the field.
    void Press(int n) { QTest::mouseClick(d->SSCommand[static_cast<size_t>(n)], Qt::LeftButton); }
};

// A zero is dropped only while the field is empty; after "1" the same key gives "10". Going past
// 30 disables the field for direct typing but not the pad, and only clearing enables it again.
TEST_F(TipDialog, ThePadNeverStartsWithZeroAndGreysTheFieldAbove30) {
    Press(10);
    EXPECT_TRUE(d->Text1->text().isEmpty());
    Press(1), Press(10);
    EXPECT_EQ(d->Text1->text(), "10");
    Press(12);
    Press(3), Press(1);
    EXPECT_EQ(d->Text1->text(), "31");
    EXPECT_FALSE(d->Text1->isEnabled());
    Press(2); // the keys still append
    EXPECT_EQ(d->Text1->text(), "312");
    Press(12);
    EXPECT_TRUE(d->Text1->isEnabled());
    // Shown again: empty.
    Press(5);
    d->hide();
    d->show();
    EXPECT_TRUE(d->Text1->text().isEmpty());
}

// setText bypasses the pad, which is how letters, a fraction and trailing text reach the OK check.
// "31" loads here: greying above 30 is the pad's doing, not a limit that OK applies. With
// probeType 1 only "30" passes, and that refusal is a fixed text instead of a numbered message.
TEST_F(TipDialog, OkLoadsOnlyAWholeNumberAndTheMotorisedHeadOnlyTip30) {
    struct Case {
        const char* text;
        int16_t probeType;
        const char* message; // nullptr: loaded
    } cases[] = {
        {"", 0, "m378"},
        {"abc", 0, "m378"},
        {"2.5", 0, "m378"},
        {"7 OR 1=1", 0, "m378"},
        {"31", 0, nullptr},
        {"3", 0, nullptr},
        {"29", 1, "Tip No. must be 30"},
        {"30", 1, nullptr},
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        loaded.clear();
        probeType = c.probeType;
        // A successful load hides the dialog, so each case shows it again. The text has to be set
        // after this, because showing empties the field.
        d->show();
        d->Text1->setText(c.text);
        QTest::mouseClick(d->scmdOK, Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(prompt.shown.size(), 1u) << c.text;
            EXPECT_EQ(prompt.shown[0].text, c.message) << c.text;
            EXPECT_TRUE(loaded.empty()) << c.text;
            EXPECT_TRUE(d->isVisible()) << c.text;
        } else {
            EXPECT_EQ(loaded, std::vector<std::string>{c.text});
            EXPECT_FALSE(d->isVisible()) << c.text;
        }
    }
    // A tip that does not load leaves the dialog open.
    loads = false;
    // The last case left probeType at 1, where "5" would be refused before LoadTip is reached and
    // the failed load would go untested.
    probeType = 0;
    d->show();
    d->Text1->setText("5");
    QTest::mouseClick(d->scmdOK, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    // Cancel loads nothing.
    loaded.clear();
    QTest::mouseClick(d->scmdCancel, Qt::LeftButton);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(d->isVisible());
}

// The dialog keeps working from ks, so the changes a test makes to the unit or origin affect later
// look-ups. ks, prompt and table are declared before d and so outlive it.
struct CircleDialog : ::testing::Test {
    kernel::KernelState ks;
    platform::RecordingPrompt prompt;
    std::map<int16_t, kernel::ElemMemoRecord> table;
    std::unique_ptr<keyin::frmRecallCircle> d;
    void SetUp() override {
        ks.WcsOrgX = 100; // the work origin at machine X 100
        kernel::ElemMemoRecord c;
        c.Symbol = "CI";
        // D[0] and D[1] are the centre in machine coordinates and D[6] is the diameter, in
        // millimetres. Row 12 differs from row 1 only in its X of 120.
        c.D = {110, 5, 0, 0, 0, 1, 25.4f};
        table[1] = c;
        table[12] = c;
        table[12].D[0] = 120;
        kernel::ElemMemoRecord l;
        l.Symbol = "LI";
        table[2] = l;
        keyin::frmRecallCircle::Hooks h;
        h.msg = Msg;
        h.prompt = &prompt;
        h.Lookup = [this](int16_t n) -> std::optional<kernel::ElemMemoRecord> {
            auto it = table.find(n);
            if (it == table.end()) return std::nullopt;
            return it->second;
        };
        d = std::make_unique<keyin::frmRecallCircle>(ks, std::move(h));
        d->show();
    }
    // Strips the blanks around a shown number. For a text of blanks only, the first erase removes
    // everything and the second starts at npos + 1, which is 0, so the result is empty.
    static std::string T(const QLineEdit* e) {
        std::string s = e->text().toStdString();
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

TEST_F(CircleDialog, EachSideShowsItsCircleInWorkCoordinatesAndRefusesOthers) {
    // The keys arrive one at a time, so the box holds "1" before "12". Row 1 is a circle too,
    // which keeps the prompt empty on the way. X is then 120 - 100 = 20.
    QTest::keyClicks(d->txtNo[0], "12");
    EXPECT_EQ(T(d->txtX[0]), "20.0000");
    EXPECT_EQ(T(d->txtY[0]), "5.0000");
    EXPECT_EQ(T(d->txtD[0]), "25.4000");
    EXPECT_TRUE(prompt.shown.empty());
    // A line on the image side: that side emptied, message 1476, the probe side kept.
    QTest::keyClicks(d->txtNo[1], "2");
    EXPECT_TRUE(d->txtNo[1]->text().isEmpty());
    EXPECT_TRUE(d->txtX[1]->text().isEmpty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "m1476");
    EXPECT_EQ(T(d->txtX[0]), "20.0000");
    // In inches centre and diameter in inches.
    ks.Unit = "INCH";
    // The origin is held in the current unit while the table stays in millimetres: 110 / 25.4 -
    // 100 / 25.4 = 0.3937, and the diameter is 25.4 / 25.4 = 1.
    ks.WcsOrgX = static_cast<float>(100 / 25.4);
    d->txtNo[1]->setText("1");
    EXPECT_EQ(T(d->txtX[1]), "0.3937");
    EXPECT_EQ(T(d->txtD[1]), "1.0000");
}

TEST_F(CircleDialog, OkNeedsTwoNumbersInRange) {
    d->txtNo[0]->setText("1001");
    EXPECT_FALSE(d->scmdOK->isEnabled());
    d->txtNo[0]->setText("100"); // no row: as for a non-circle
    EXPECT_TRUE(d->scmdOK->isEnabled());
    EXPECT_TRUE(d->txtNo[0]->text().isEmpty());
    // Drops what the look-up of 100 reported, so that the next check sees only the effect of "-3".
    prompt.shown.clear();
    d->txtNo[0]->setText("-3"); // looks nothing up
    EXPECT_TRUE(prompt.shown.empty());
    // Calls the handler directly, so the refusal comes from its own check and does not depend on
    // whether the button is enabled.
    d->scmdOK_Click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "m1476");
    EXPECT_FALSE(d->OkCancel);
    d->txtNo[0]->setText("1");
    d->txtNo[1]->setText("12");
    d->scmdOK_Click();
    EXPECT_TRUE(d->OkCancel);
    EXPECT_FALSE(d->isVisible());
    // Cancel, or the frame's close box, is false whatever was looked up.
    d->show();
    // OkCancel is still true from the OK above, so the false that follows proves it was reset and
    // not merely left untouched.
    d->close();
    EXPECT_FALSE(d->OkCancel);
}

} // namespace
