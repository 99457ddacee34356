// The key-in dialog's own behaviour: its layout per kind, the keypad writing
// into the current field, the labels that select and clear, OK's decimal
// mark, and Cancel however the dialog is closed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "keyin/dialogs/frmVEKEYIN.h"

namespace {

// Builds the dialog with hooks that record its calls. The dialog is declared last and is therefore
// destroyed first, while the state and the members its hooks refer to still exist.
struct KeyinDialog : ::testing::Test {
    keyin::KeyinState s;
    char mark = ',';
    std::vector<std::array<std::string, 11>> oks;
    // False makes the ok hook refuse the texts, which must keep the dialog open.
    bool accept = false;
    int cancels = 0;
    std::unique_ptr<keyin::frmVEKEYIN> d;
    void SetUp() override {
        keyin::frmVEKEYIN::Hooks h;
        // Message texts are replaced by their number, so 1031 reads "m1031" and the tests can
        // check which message was used without a language file.
        h.msg = [](int16_t n) { return "m" + std::to_string(n); };
        h.decimalMark = [this] { return mark; };
        h.ok = [this](const std::array<std::string, 11>& t) {
            oks.push_back(t);
            return accept;
        };
        h.cancel = [this] { ++cancels; };
        d = std::make_unique<keyin::frmVEKEYIN>(s, std::move(h));
    }
    // The kind must be in the state before the layout call, which gets no argument. The code has
    // to be a known one, as the result of KindOfCode is used unchecked. Showing the window is
    // needed too, because isVisible is false for every field of a hidden one.
    void Open(const char* code) {
        s.KeyinElemType = keyin::KindOfCode(code)->typeWord;
        d->LayoutKeyinDialog();
        d->Form_Activate(code);
        d->show();
    }
    void Press(int n) { QTest::mouseClick(d->Command3D[static_cast<size_t>(n)], Qt::LeftButton); }
    // Begins at index 3, past the three position fields, and gives each visible field as caption
    // and tip, such as "L:m1031".
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (int i = 3; i < 11; ++i)
            if (d->Fields[static_cast<size_t>(i)]->isVisible())
                out.push_back(d->Captions[static_cast<size_t>(i)]->text().toStdString() + ":" +
                              d->Captions[static_cast<size_t>(i)]->toolTip().toStdString());
        return out;
    }
};

TEST_F(KeyinDialog, EachKindShowsItsValueFieldsWithCaptionsAndTips) {
    Open("139");
    EXPECT_EQ(Visible().size(), 8u);
    // The same dialog is laid out again, so the fields of the plane that a line does not use must
    // disappear.
    Open("129"); // after a plane: the line's four, all fields empty
    EXPECT_EQ(Visible(), (std::vector<std::string>{"L:m1031", "M:m1032", "N:m1033", "H:m1040"}));
    Open("189");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"L:m1031", "M:m1032", "N:m1033", "D1:m1044",
                                                   "T:m1046", "H:m1040"}));
    // The ellipse and the cone differ in the middle part of the heading, m809 against m808, and
    // going back to the cone must restore its own.
    Open("159");
    EXPECT_EQ(Visible().back(), "D2:m1045");
    EXPECT_EQ(d->Panel3D4->text().toStdString(), "m1025 m809 m1026");
    Open("189");
    EXPECT_EQ(d->Panel3D4->text().toStdString(), "m1025 m808 m1026");
    Open("119");
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(d->Captions[1]->toolTip().toStdString(), "m1029");
    EXPECT_EQ(d->windowTitle().toStdString(), "m1024");
}

TEST_F(KeyinDialog, TheKeypadAppendsToTheCurrentField) {
    Open("149");
    d->Fields[4]->setText("old");
    // A click on a caption selects its field and also empties it, unlike the click into a box
    // further down.
    QTest::mouseClick(d->Captions[1], Qt::LeftButton); // Y, cleared
    Press(7), Press(11), Press(5);                     // "1", the mark, "5"
    EXPECT_EQ(d->txtYaxisValue->text(), "1,5");
    Press(13); // "-" goes after the digits
    EXPECT_EQ(d->txtYaxisValue->text(), "1,5-");
    QTest::mouseClick(d->Fields[4], Qt::LeftButton); // a click into a box keeps its text
    // Current fields are numbered from 1, so index 4 is field 5.
    EXPECT_EQ(d->KeyinCurField, 5);
    EXPECT_EQ(d->Fields[4]->text(), "old");
    Press(10);
    EXPECT_EQ(d->Fields[4]->text(), "old0");
    d->Fields[10]->setText("hidden");
    Press(12); // AC empties every field, hidden ones too, and keeps the current one
    for (QLineEdit* f : d->Fields)
        EXPECT_TRUE(f->text().isEmpty());
    // Typing without another click shows that AC has left the selection where it was.
    Press(8);
    EXPECT_EQ(d->Fields[4]->text(), "2");
}

TEST_F(KeyinDialog, OkHandsOverTheTextsWithTheMarkAndStaysOpenWhenRefused) {
    Open("149");
    QTest::keyClicks(d->txtXaxisValue, "2.5");
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(oks.size(), 1u);
    EXPECT_EQ(oks[0][0], "2,5");
    EXPECT_EQ(d->txtXaxisValue->text(), "2,5");
    EXPECT_TRUE(d->isVisible());
    // Set by pressing OK, even though the hook refused the texts.
    EXPECT_EQ(s.KeyinOK, 1);
    accept = true;
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(KeyinDialog, ClosingByTheFrameOrEscapeIsCancel) {
    for (int how = 0; how < 3; ++how) {
        Open("149");
        // Starting from 1 makes the 0 below a result of the cancel and not a leftover initial
        // value.
        s.KeyinOK = 1; // left from an earlier OK
        if (how == 0) d->close();
        if (how == 1) QTest::keyClick(d.get(), Qt::Key_Escape);
        if (how == 2) QTest::mouseClick(d->Command2, Qt::LeftButton);
        EXPECT_EQ(s.KeyinOK, 0) << how;
        EXPECT_FALSE(d->isVisible()) << how;
    }
    // One call per closing: three ways of closing must add up to three cancels.
    EXPECT_EQ(cancels, 3);
}

} // namespace
