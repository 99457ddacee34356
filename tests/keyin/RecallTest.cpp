// The recall dialog over a kernel state and a small element table: numbers
// looked up as typed, the digit keys' lock, the display in the work system
// and the display unit, and OK and the stack key handing elements to the
// armed command as its inputs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <map>
#include <numbers>

#include "kernel/KernelState.h"
#include "keyin/RecallDisplay.h"
#include "keyin/dialogs/frmVERECALL.h"

namespace {

struct Recall : ::testing::Test {
    kernel::KernelState ks;
    std::map<int16_t, kernel::ElemMemoRecord> table;
    std::vector<int16_t> looked;
    int16_t remaining = 2;
    bool teaching = false;
    int beeps = 0;
    std::unique_ptr<keyin::frmVERECALL> dialog;

    void SetUp() override {
        // The work system: origin (10, 20, 0), X axis turned 30 degrees.
        ks.WcsOrgX = 10, ks.WcsOrgY = 20;
        ks.WcsXL = static_cast<float>(std::cos(std::numbers::pi / 6));
        ks.WcsXM = static_cast<float>(std::sin(std::numbers::pi / 6));
        ks.MeasuPtCount = 2;
        kernel::ElemMemoRecord circle;
        circle.ADDRESSNO = 7;
        circle.Symbol = "CI";
        // Centre at work (1, 2, 0), normal along Z, diameter 25.4 mm.
        circle.D = {static_cast<float>(10 + std::cos(std::numbers::pi / 6) -
                                       2 * std::sin(std::numbers::pi / 6)),
                    static_cast<float>(20 + std::sin(std::numbers::pi / 6) +
                                       2 * std::cos(std::numbers::pi / 6)),
                    0,
                    0,
                    0,
                    1,
                    25.4f};
        table[7] = circle;
        kernel::ElemMemoRecord empty;
        empty.ADDRESSNO = 8;
        table[8] = empty;
        keyin::frmVERECALL::Hooks h;
        h.msg = [](int16_t n) { return "m" + std::to_string(n); };
        h.Lookup = [this](int16_t n) -> std::optional<kernel::ElemMemoRecord> {
            looked.push_back(n);
            auto it = table.find(n);
            if (it == table.end()) return std::nullopt;
            return it->second;
        };
        h.Remaining = [this] { return remaining; };
        h.SetRemaining = [this](int16_t n) { remaining = n; };
        h.Teaching = [this] { return teaching; };
        h.Beep = [this] { ++beeps; };
        dialog = std::make_unique<keyin::frmVERECALL>(ks, std::move(h));
    }
    void Key(int n) {
        QTest::mouseClick(dialog->Command3D[static_cast<size_t>(n)], Qt::LeftButton);
    }
    // Digit keys by their captions.
    void Digits(const std::string& digits) {
        static const std::map<char, int> key = {{'7', 1}, {'8', 2}, {'9', 3}, {'4', 4}, {'5', 5},
                                                {'6', 6}, {'1', 7}, {'2', 8}, {'3', 9}, {'0', 10}};
        for (char c : digits)
            Key(key.at(c));
    }
    std::string Shown(int field) {
        return platform_trim(dialog->DD[static_cast<size_t>(field - 1)]->text().toStdString());
    }
    static std::string platform_trim(std::string s) {
        while (!s.empty() && s.front() == ' ')
            s.erase(s.begin());
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
};

// Every key going down in the number box beeps; a typed character that is no
// digit (nor backspace) beeps once more, there and on the buttons.
TEST_F(Recall, KeysBeepInTheNumberBoxAndOnTheButtons) {
    const struct {
        const char* where;
        Qt::Key key;
        char typed;
        int beeps;
    } cases[] = {
        {"box", Qt::Key_5, '5', 1},        {"box", Qt::Key_A, 'a', 2},
        {"box", Qt::Key_Backspace, 0, 1},  {"box", Qt::Key_Shift, 0, 1},
        {"ok", Qt::Key_5, '5', 0},         {"ok", Qt::Key_A, 'a', 1},
        {"cancel", Qt::Key_Minus, '-', 1}, {"cancel", Qt::Key_Shift, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + (c.typed ? std::string(1, c.typed) : "-"));
        QWidget* target = std::string(c.where) == "box"  ? static_cast<QWidget*>(dialog->Text1)
                          : std::string(c.where) == "ok" ? dialog->Command1
                                                         : dialog->Command2;
        beeps = 0;
        QTest::keyClick(target, c.key);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(Recall, EveryDigitLooksUpAndNumbersAbove1000LockTheKeys) {
    Digits("123");
    EXPECT_EQ(looked, (std::vector<int16_t>{1, 12, 123}));
    EXPECT_TRUE(dialog->Command3D[1]->isEnabled());
    Digits("4");
    EXPECT_FALSE(dialog->Command3D[1]->isEnabled()); // 1234
    dialog->Text1->clear();
    EXPECT_FALSE(dialog->Command3D[1]->isEnabled()); // only the clear key unlocks
    Key(12);
    EXPECT_TRUE(dialog->Command3D[10]->isEnabled());
    // Typed text that is no whole number looks nothing up.
    looked.clear();
    for (const char* t : {"7 OR 1=1", "7.5", "-7", "7x"}) {
        dialog->Text1->setText(t);
        EXPECT_TRUE(dialog->Text3->text().isEmpty()) << t;
        EXPECT_FALSE(dialog->Command1->isEnabled()) << t;
    }
    EXPECT_TRUE(looked.empty());
}

TEST_F(Recall, TheStackOptionShowsRecordsUpTo100) {
    ks.ElemStack[100].Type = "PT";
    QTest::mouseClick(dialog->Option3D2, Qt::LeftButton);
    ASSERT_FALSE(dialog->FromMemory());
    EXPECT_EQ(dialog->Text2->text(), "0"); // the empty number is record 0
    Digits("100");
    EXPECT_EQ(dialog->Text3->text(), "PT");
    EXPECT_TRUE(dialog->Command1->isEnabled());
    Digits("0");
    EXPECT_FALSE(dialog->Command3D[1]->isEnabled());
    EXPECT_TRUE(dialog->Text3->text().isEmpty());
    EXPECT_TRUE(dialog->Text2->text().isEmpty());
    EXPECT_FALSE(dialog->Command1->isEnabled());
}

TEST_F(Recall, AMissClearsTheElementAndOkTakesNothing) {
    Digits("7");
    ASSERT_EQ(dialog->Text3->text(), "CI");
    ASSERT_TRUE(dialog->Command1->isEnabled());
    for (const char* miss : {"8", "9", "1001"}) { // an empty row, no row, out of range
        dialog->Text1->setText(miss);
        EXPECT_TRUE(dialog->Text3->text().isEmpty()) << miss;
        EXPECT_FALSE(dialog->Command1->isEnabled()) << miss;
        EXPECT_FALSE(dialog->DD[0]->isVisible() && !dialog->DD[0]->text().isEmpty()) << miss;
    }
    dialog->Command1_Click();
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(ks.RecallCount, 0);
}

TEST_F(Recall, AStoredCircleIsShownInTheWorkSystemAndTheDisplayUnit) {
    dialog->show();
    Digits("7");
    EXPECT_EQ(dialog->ElementName->text(), "m405");
    EXPECT_EQ(dialog->TD[6]->text(), "D");
    EXPECT_TRUE(dialog->TD[7]->isVisibleTo(dialog.get()));  // F
    EXPECT_FALSE(dialog->TD[8]->isVisibleTo(dialog.get())); // nothing after F
    EXPECT_EQ(Shown(1), "1.0000");
    EXPECT_EQ(Shown(2), "2.0000");
    EXPECT_EQ(Shown(6), "1.0000");
    EXPECT_EQ(Shown(7), "25.4000");
    // In inches the lengths are divided, the normal is not.
    ks.Unit = "INCH";
    ks.WcsOrgX = static_cast<float>(10 / 25.4), ks.WcsOrgY = static_cast<float>(20 / 25.4);
    dialog->Text1->clear();
    Digits("7");
    EXPECT_EQ(Shown(1), "0.0394");
    EXPECT_EQ(Shown(7), "1.0000");
    EXPECT_EQ(Shown(6), "1.0000");
}

TEST(RecallDisplay, OnlyDirectionsAreTurnedAndTheStackInInchesIsNotDividedTwice) {
    kernel::KernelState ks;
    ks.WcsXL = 0, ks.WcsXM = 1; // work X along machine Y
    keyin::RecallFormat f;
    // A point's fourth value is its spread, not a direction.
    auto pt =
        keyin::RecallDisplayTexts(ks, keyin::RecallSource::Stack, "PT", {1, 0, 0, 0.5f, 0, 0}, f);
    EXPECT_NE(pt[3].find("0.5000"), std::string::npos);
    EXPECT_NE(pt[1].find("-1.0000"), std::string::npos); // machine X is work -Y
    auto line =
        keyin::RecallDisplayTexts(ks, keyin::RecallSource::Stack, "LI", {0, 0, 0, 1, 0, 0, 12}, f);
    EXPECT_EQ(line[4], "-1.0000");
    // A stack already held in inches (interface other than "O") is shown as held.
    ks.Unit = "INCH";
    ks.LinearCard = "D";
    line =
        keyin::RecallDisplayTexts(ks, keyin::RecallSource::Stack, "LI", {0, 0, 0, 1, 0, 0, 2}, f);
    EXPECT_NE(line[6].find("2.0000"), std::string::npos);
    // The motorised stage holds millimetres: shown in inches.
    ks.LinearCard = "O";
    line = keyin::RecallDisplayTexts(ks, keyin::RecallSource::Stack, "LI",
                                     {0, 0, 0, 1, 0, 0, 25.4f}, f);
    EXPECT_NE(line[6].find("1.0000"), std::string::npos);
    // An ellipse's diameters follow the unit.
    auto el = keyin::RecallDisplayTexts(ks, keyin::RecallSource::Memory, "EL",
                                        {0, 0, 0, 1, 0, 0, 0, 1, 0, 50.8f, 25.4f}, f);
    EXPECT_NE(el[9].find("2.0000"), std::string::npos);
    EXPECT_NE(el[10].find("1.0000"), std::string::npos);
}

TEST_F(Recall, OkFillsTheInputsOneByOneAndClosesWithTheLast) {
    dialog->show();
    Digits("7");
    dialog->Command1_Click();
    EXPECT_EQ(remaining, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Text1->text().isEmpty());
    EXPECT_FALSE(dialog->Command1->isEnabled()); // no second take without a number
    EXPECT_EQ(ks.PointBuf[1].Type, "CI");
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V7, 25.4f);
    EXPECT_EQ(ks.RecallNoList[1], 7);
    Digits("7");
    dialog->Command1_Click();
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ks.RecallCount, 2);
}

TEST_F(Recall, TheStackKeyPutsTheOlderElementFirst) {
    ks.ElemStack[1].Type = "CI";
    ks.ElemStack[1].V1 = 1;
    ks.ElemStack[2].Type = "LI";
    ks.ElemStack[2].V1 = 2;
    dialog->show();
    QTest::mouseClick(dialog->Command3D[11], Qt::LeftButton);
    EXPECT_EQ(ks.PointBuf[1].Type, "LI");
    EXPECT_EQ(ks.PointBuf[2].Type, "CI");
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Recall, WhileTeachingTheStackOptionIsNotOffered) {
    QTest::mouseClick(dialog->Option3D2, Qt::LeftButton);
    teaching = true;
    dialog->show();
    EXPECT_TRUE(dialog->FromMemory());
    EXPECT_FALSE(dialog->Option3D2->isEnabled());
    teaching = false;
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(dialog->Option3D2->isEnabled());
}

} // namespace

namespace {

// Captions and inch conversion by type: what shows and what is divided.
TEST(RecallDisplay, CaptionsAndInchFieldsByType) {
    struct Case {
        const char* type;
        std::vector<std::string> shown; // captions of the shown fields, in order
        std::array<float, 12> values;
        std::vector<std::string> texts; // the shown fields' values in inches
    };
    const Case cases[] = {
        {"PT",
         {"X", "Y", "Z", "F"},
         {25.4f, 0, 0, 2.54f},
         {"1.0000", "0.0000", "0.0000", "0.1000"}},
        // The arc's second direction is not a length; D and F are.
        {"AR",
         {"X", "Y", "Z", "L", "M", "N", "L2", "M2", "N2", "D", "A", "F"},
         {0, 25.4f, 0, 0, 0, 1, 1, 0, 0, 50.8f, 90, 0.254f},
         {"0.0000", "1.0000", "0.0000", "0.0000", "0.0000", "1.0000", "1.0000", "0.0000", "0.0000",
          "2.0000", "90.0000", "0.0100"}},
        {"CI",
         {"X", "Y", "Z", "L", "M", "N", "D", "F"},
         {0, 0, 0, 0, 0, 1, 25.4f, 0},
         {"0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "1.0000", "1.0000", "0.0000"}},
    };
    kernel::KernelState ks;
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string name;
        keyin::RecallValueLabels labels;
        ASSERT_TRUE(keyin::FillRecallValueLabels(
            c.type, [](int16_t n) { return "m" + std::to_string(n); }, name, labels));
        std::vector<std::string> shown;
        for (const auto& l : labels)
            if (l.shown) shown.push_back(l.label);
        EXPECT_EQ(shown, c.shown);
        const auto texts = keyin::RecallDisplayTexts(ks, keyin::RecallSource::Memory, c.type,
                                                     c.values, keyin::RecallFormat{});
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(Recall::platform_trim(texts[i]), c.texts[i]) << "DD" << i + 1;
        for (size_t i = c.texts.size(); i < 12; ++i)
            EXPECT_FALSE(labels[i].shown) << "TD" << i + 1;
    }
}

} // namespace
