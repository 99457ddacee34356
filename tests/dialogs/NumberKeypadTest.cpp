// The number keypad: the measurement number (mode 1) and the element-memory
// number (mode 4), with the limits at which OK keeps the dialog open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "dialogs/Form10.h"
#include "platform/prompt/UserPrompt.h"

namespace {

struct Keypad {
    platform::RecordingPrompt prompt;
    std::vector<int32_t> measuNo;
    std::vector<std::string> mno;
    int saves = 0;
    std::vector<int16_t> graphIdx;
    dialogs::Form10Hooks Hooks() {
        dialogs::Form10Hooks h;
        h.msg = [](int16_t n) { return "m" + std::to_string(n); };
        h.prompt = &prompt;
        h.SetMeasuNo = [this](int32_t n) { measuNo.push_back(n); };
        h.SetMNoText = [this](const std::string& t) { mno.push_back(t); };
        h.SaveElemToMemo = [this] { return ++saves, true; };
        h.SetPrevSelGraphIdx = [this](int16_t n) { graphIdx.push_back(n); };
        return h;
    }
};

TEST(NumberKeypad, MeasurementNumberUpTo2000RoundedHalfToEven) {
    struct Case {
        const char* text;
        bool accepted;
        int32_t number;
    } cases[] = {{"2000", true, 2000}, {"2001", false, 0}, {"", true, 0},
                 {"12.5", true, 12},   {"13.5", true, 14}, {"7 apples", true, 7}};
    for (const Case& c : cases) {
        Keypad k;
        dialogs::Form10 dialog(1, k.Hooks());
        EXPECT_EQ(dialog.windowTitle().toStdString(), "m124");
        dialog.Text1->setText(c.text);
        dialog.Command1->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(k.measuNo, std::vector<int32_t>{c.number}) << c.text;
        } else {
            EXPECT_TRUE(k.measuNo.empty());
            ASSERT_EQ(k.prompt.shown.size(), 1u);
            EXPECT_EQ(k.prompt.shown[0].text, "m936");
            EXPECT_EQ(k.prompt.shown[0].title, "m362");
            EXPECT_EQ(dialog.Text1->text(), ""); // emptied, still open
        }
        EXPECT_TRUE(k.mno.empty()); // mode 1 leaves the element number alone
    }
}

TEST(NumberKeypad, ElementMemoryStoresFirstAndClosesBelow2000) {
    Keypad k;
    dialogs::Form10 dialog(4, k.Hooks());
    dialog.Command1->click(); // nothing typed: the store warns, the dialog stays
    EXPECT_EQ(k.saves, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    for (int key : {2, 0, 0, 0})
        dialog.cm3DNum[static_cast<size_t>(key)]->click();
    EXPECT_EQ(k.mno.back(), "2000"); // the measuring window's box follows the text
    dialog.Command1->click();
    EXPECT_EQ(k.saves, 2);
    EXPECT_EQ(dialog.Text1->text(), "");
    EXPECT_EQ(k.mno.back(), "");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.Text1->setText("1500"); // refused by the store, but the dialog closes
    dialog.Command1->click();
    EXPECT_EQ(k.saves, 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(k.graphIdx, std::vector<int16_t>{1500});
}

} // namespace
