// The number keypad: the measurement number (mode 1) and the element-memory
// number (mode 4), with the limits at which OK keeps the dialog open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "RecordingPrompt.h"
#include "dialogs/Form10.h"
#include "kernel/ElementMemory.h"
#include "measuring/frmVEMM.h"
#include "shell/MDIFormType.h"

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
                 {"12.5", true, 12},   {"13.5", true, 14}, {"7 apples", true, 7},
                 {"-3", false, 0},     {"1E999", false, 0}};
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
            EXPECT_EQ(k.prompt.shown[0].text, c.text[0] == '-' ? "m365" : "m936");
            EXPECT_EQ(k.prompt.shown[0].title, "m362");
            EXPECT_EQ(dialog.Text1->text(), ""); // emptied, still open
        }
        EXPECT_TRUE(k.mno.empty()); // mode 1 leaves the element number alone
    }
}

// Element memory holds the whole numbers 1 to 1000: anything else is
// refused with the range message before the store, and the dialog stays open
// with an empty text.
TEST(NumberKeypad, ElementMemoryTakesWholeNumbers1To1000) {
    for (const char* bad : {"", "0", "-4", "12.5", "1001", "1500", "2000", "x"}) {
        Keypad k;
        dialogs::Form10 dialog(4, k.Hooks());
        dialog.Text1->setText(bad);
        dialog.Command1->click();
        EXPECT_EQ(k.saves, 0) << bad;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << bad;
        ASSERT_EQ(k.prompt.shown.size(), 1u) << bad;
        EXPECT_EQ(k.prompt.shown[0].text, "m365");
        EXPECT_EQ(dialog.Text1->text(), "");
        EXPECT_EQ(k.mno.empty() ? "" : k.mno.back(), ""); // the window's box follows
    }
    Keypad k;
    dialogs::Form10 dialog(4, k.Hooks());
    for (int key : {1, 0, 0, 0})
        dialog.cm3DNum[static_cast<size_t>(key)]->click();
    EXPECT_EQ(k.mno.back(), "1000");
    dialog.Command1->click();
    EXPECT_EQ(k.saves, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(k.graphIdx, std::vector<int16_t>{1000});
}

// The modeless memory keypad: stores at every OK and stays open; past 1000
// the digit keys are dead until the clear key, also after Cancel and
// reopening; a number out of range is refused.
TEST(NumberKeypad, MemoryKeypadStaysOpen) {
    Keypad k;
    dialogs::Form15 pad(k.Hooks());
    pad.show();
    EXPECT_EQ(pad.windowTitle(), "m29");
    for (int key : {7, 10}) // "1", "0"
        pad.Command3D[static_cast<size_t>(key)]->click();
    EXPECT_EQ(k.mno.back(), "10");
    pad.Command1->click();
    pad.Command1->click();
    EXPECT_EQ(k.saves, 2);
    EXPECT_TRUE(pad.isVisible());
    for (int key : {10, 10}) // "1000", then "10000"
        pad.Command3D[static_cast<size_t>(key)]->click();
    EXPECT_EQ(pad.Text1->text(), "1000");
    EXPECT_TRUE(pad.Command3D[10]->isEnabled());
    pad.Command3D[7]->click(); // "10001": the keys go dead
    EXPECT_FALSE(pad.Command3D[7]->isEnabled());
    pad.Command1->click();
    EXPECT_EQ(k.saves, 2);
    ASSERT_EQ(k.prompt.shown.size(), 1u);
    EXPECT_EQ(k.prompt.shown[0].text, "m365");
    pad.Command2->click();
    EXPECT_FALSE(pad.isVisible());
    pad.show();
    EXPECT_EQ(pad.Text1->text(), "");
    EXPECT_FALSE(pad.Command3D[7]->isEnabled());
    pad.Command3D[12]->click();
    EXPECT_TRUE(pad.Command3D[7]->isEnabled());
}

} // namespace

namespace {
struct MemoryKeypadProgram : ProgramFixture {};
} // namespace

// The memory key of the measuring window opens the keypad beside it; the
// newest element (a probed point) goes into element memory under the typed
// number, in machine coordinates.
TEST_F(MemoryKeypadProgram, StoresTheNewestElement) {
    auto* main = application->MainWindow();
    auto* bar = main->findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(main->ToolbarButton("Point")), Qt::LeftButton);
    Touch({120, 100, 10}, {0, 0, -1});
    const kernel::ElemRecord point = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(point.Type, "PT");
    auto* key = MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D3");
    ASSERT_TRUE(key->isEnabled());
    QTest::mouseClick(key, Qt::LeftButton);
    auto* pad = main->findChild<dialogs::Form15*>("Form15");
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    QTest::mouseClick(pad->Command3D[7], Qt::LeftButton); // "1"
    QTest::mouseClick(pad->Command3D[5], Qt::LeftButton); // "5"
    EXPECT_EQ(MeasuringWindowOf(*application)->findChild<QLineEdit*>("txtMNo")->text(), "15");
    QTest::mouseClick(pad->Command1, Qt::LeftButton);
    EXPECT_TRUE(pad->isVisible());
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
    kernel::ElementMemory memory;
    const auto row = memory.Read(15);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Symbol, "PT");
    EXPECT_FLOAT_EQ(row->D[0], point.V1);
    EXPECT_FLOAT_EQ(row->D[1], point.V2);
    // The stored point is where the probe touched: the part's top at 120, 100.
    EXPECT_NEAR(row->D[0], 120 - zero.x, 0.01);
    EXPECT_NEAR(row->D[1], 100 - zero.y, 0.01);
}
