// The editor of stored elements over a kernel state and a real element table
// in a scratch folder: what the number box looks up, the fields in the work
// system and the display unit with their captions, the reverse key, OK and
// Apply writing the table, the 3-D record and the stack (or refusing and
// writing nothing), and the re-edit step's value line and its replay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "TempHome.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "keyin/RecallEdit.h"
#include "keyin/dialogs/frmVERECALLedit.h"

namespace {

using Values = std::array<float, 12>;

struct FakeHost : keyin::ElementEditHost {
    kernel::ElementMemory* memo = nullptr;
    struct Graph {
        int16_t no;
        std::string type;
        Values d;
        bool inPlace;
    };
    std::vector<Graph> graphs;
    int redraws = 0;
    std::vector<std::string> steps;

    kernel::ElementMemory* Memory() override { return memo; }
    void UpdateGraph(int16_t no, const std::string& type, const Values& d, bool inPlace) override {
        graphs.push_back({no, type, d, inPlace});
    }
    void ReDrawDx7() override { ++redraws; }
    int16_t TakeRingSlot() override { return 42; }
    void RecordStep(const std::string& header, const std::vector<std::string>& lines) override {
        std::string step = header;
        for (const std::string& line : lines)
            step += "|" + line;
        steps.push_back(step);
    }
};

struct RecallEdit : ::testing::Test {
    TempHome home;
    kernel::ElementMemory memo{home.file("Elemmemo.db")};
    kernel::KernelState ks;
    FakeHost host;
    std::vector<int16_t> looked;
    std::vector<std::string> refused;
    char mark = '.';
    int16_t editIdx = 7;
    int beeps = 0;
    std::unique_ptr<keyin::frmVERECALLedit> dialog;

    // Element 7: a circle at (10.5, -3, 0), normal along Z, diameter 12.02,
    // form 0.003. Element 8: a sphere; 9: a line; 10: a plane; 11: an arc;
    // 12: an ellipse. Element 20 holds nothing.
    void SetUp() override {
        host.memo = &memo;
        Store(7, "CI", {10.5f, -3, 0, 0, 0, 1, 12.02f, 0.003f});
        Store(8, "SP", {1, 2, 3, 20, 0.01f});
        Store(9, "LI", {0, 0, 0, 0.5f, 0, 0.8660254f, 30, 0.002f});
        Store(10, "PL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 40, 30, 0.01f});
        Store(11, "AR", {5, 5, 0, 0, 0, 1, 1, 0, 0, 8, 90, 0.004f});
        Store(12, "EL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 20, 10, 0.01f});
        keyin::frmVERECALLedit::Hooks h;
        h.msg = [](int16_t n) { return "m" + std::to_string(n); };
        h.Lookup = [this](int16_t n) {
            looked.push_back(n);
            return memo.Read(n);
        };
        h.DecimalMark = [this] { return mark; };
        h.EditElemIdx = [this] { return editIdx; };
        h.Refuse = [this](const std::string& text) { refused.push_back(text); };
        h.Beep = [this] { ++beeps; };
        dialog = std::make_unique<keyin::frmVERECALLedit>(ks, host, std::move(h));
    }
    void Store(int16_t no, const char* type, Values d) {
        ASSERT_TRUE(memo.Write({no, "", type, d}));
    }
    Values Row(int16_t no) { return memo.Read(no)->D; }
    void Open() {
        dialog->show();
        dialog->Form_Activate();
    }
    void Type(QLineEdit* box, const std::string& text) {
        box->clear();
        QTest::keyClicks(box, QString::fromStdString(text));
    }
    std::string Field(int k) {
        return dialog->DD[static_cast<size_t>(k - 1)]->text().toStdString();
    }
    void SetField(int k, const std::string& text) {
        Type(dialog->DD[static_cast<size_t>(k - 1)], text);
    }
};

} // namespace

TEST_F(RecallEdit, OpeningShowsThePickedElementInWorkCoordinates) {
    // Work origin (10, 20, 0): the circle's centre shows at (0.5, -23, 0).
    ks.WcsOrgX = 10, ks.WcsOrgY = 20;
    Open();
    EXPECT_EQ(dialog->Text1->text(), "7");
    EXPECT_EQ(dialog->Text2->text(), "7");
    EXPECT_EQ(dialog->Text3->text(), "CI");
    EXPECT_EQ(dialog->SearchCondition, "ADDRESSNO =7");
    EXPECT_EQ(dialog->ElementName->text(), "m405");
    const char* want[] = {"0.5", "-23", "0", "0", "0", "1", "12.02", "0.003"};
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(Field(k), want[k - 1]) << k;
    // A picked element number beyond the stack's 100 records still opens.
    editIdx = 1500;
    dialog->Form_Activate();
    EXPECT_EQ(dialog->Text1->text(), "1500");
    EXPECT_EQ(dialog->lblStatus->text(), "m1638");
}

// The number box reaches the lookup only as a whole number in the mode's
// range, bound to the query; anything else looks nothing up and says so.
TEST_F(RecallEdit, NumberBoxLooksUpOnlyWholeNumbersInRange) {
    const struct {
        const char* text;
        bool stack;
        int looked; // 0: nothing looked up
        bool locked;
        const char* status;
    } cases[] = {
        {"7", false, 7, false, ""},
        {" 7 ", false, 7, false, ""},
        {"7 OR 1=1", false, 0, false, "m1638"},
        {"1001", false, 0, true, "m1638"},
        {"abc", false, 0, false, "m1638"},
        {"20", false, 20, false, "m1640"},
        {"101", true, 0, true, "m1639"},
        {"-1", true, 0, false, "m1639"},
    };
    for (const auto& c : cases) {
        Open();
        if (c.stack) QTest::mouseClick(dialog->Option3D2, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_EQ(dialog->Option3D2->isChecked(), c.stack) << c.text;
        dialog->Text1->clear();
        looked.clear();
        dialog->Text1->setText(c.text); // the whole text at once, as pasted
        const std::vector<int16_t> want = c.looked
                                              ? std::vector<int16_t>{static_cast<int16_t>(c.looked)}
                                              : std::vector<int16_t>{};
        EXPECT_EQ(looked, want) << c.text;
        EXPECT_EQ(dialog->lblStatus->text().toStdString(), c.status) << c.text;
        EXPECT_EQ(!dialog->Command3D[1]->isEnabled(), c.locked) << c.text;
        QTest::mouseClick(dialog->Command3D[12], Qt::LeftButton);
        EXPECT_TRUE(dialog->Command3D[1]->isEnabled()) << c.text;
        QTest::mouseClick(dialog->Option3D1, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // Stack 101 hides every field; the keypad appends to the shown number.
    QTest::mouseClick(dialog->Option3D2, Qt::LeftButton, {}, QPoint(4, 4));
    Type(dialog->Text1, "101");
    EXPECT_TRUE(dialog->Text3->text().isEmpty());
    for (QLineEdit* f : dialog->DD)
        EXPECT_TRUE(f->isHidden());
}

// The number box and the buttons sound as in the recall window.
TEST_F(RecallEdit, KeysBeepInTheNumberBoxAndOnTheButtons) {
    Open();
    QTest::keyClick(dialog->Text1, Qt::Key_7);
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(dialog->Text1, Qt::Key_X);
    EXPECT_EQ(beeps, 3);
    QTest::keyClick(dialog->Command2, Qt::Key_Period);
    EXPECT_EQ(beeps, 4);
}

// Inches: the stored millimetres divided for the display, the edit
// multiplied back, on the motorised stage (work origin in millimetres) and
// on the others (work origin in inches).
TEST_F(RecallEdit, InchesShowAndStoreMillimetres) {
    for (const char* card : {"O", "B"}) {
        ks.Unit = "INCH";
        ks.LinearCard = card;
        const bool motorised = std::string(card) == "O";
        ks.WcsOrgX = motorised ? 25.4f : 1; // one inch either way
        Store(7, "CI", {50.8f, 0, 0, 0, 0, 1, 10, 0.003f});
        Open();
        EXPECT_EQ(Field(1), "1") << card;
        EXPECT_EQ(Field(7), "0.393700787401575") << card;
        SetField(1, "2");
        SetField(7, "1");
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        ASSERT_TRUE(refused.empty()) << refused.front();
        const Values row = Row(7);
        EXPECT_NEAR(row[0], 76.2, 1e-4) << card;
        EXPECT_NEAR(row[6], 25.4, 1e-5) << card;
        EXPECT_FLOAT_EQ(row[5], 1) << card; // the normal turned, not scaled
        // The stack holds the working unit: inches except on the motorised stage.
        EXPECT_NEAR(ks.ElemStack[1].V7, motorised ? 25.4 : 1, 1e-5) << card;
        // Taught in millimetres.
        EXPECT_EQ(host.steps.back(), "#199|50.8,0,0,0,0,1,25.4,0.003,0,0,0,0,7 ") << card;
    }
}

TEST_F(RecallEdit, CaptionsFollowTheType) {
    const struct {
        int16_t no;
        const char* name;
        std::vector<const char*> captions;
    } cases[] = {
        {7, "m405", {"X", "Y", "Z", "L", "M", "N", "D", "F"}},
        {8, "m406", {"X", "Y", "Z", "D", "F"}},
        {10, "m404", {"X", "Y", "Z", "L1", "M1", "N1", "L2", "M2", "N2", "H1", "H2", "F"}},
        {11, "m621", {"X", "Y", "Z", "L", "M", "N", "L2", "M2", "N2", "D", "A", "F"}},
        {20, "", {}},
    };
    for (const auto& c : cases) {
        editIdx = c.no;
        Open();
        EXPECT_EQ(dialog->ElementName->text().toStdString(), c.name) << c.no;
        for (size_t k = 0; k < 12; ++k) {
            const bool shown = k < c.captions.size();
            EXPECT_EQ(dialog->TD[k]->isVisible(), shown) << c.no << " field " << k + 1;
            EXPECT_EQ(dialog->DD[k]->isVisible(), shown) << c.no << " field " << k + 1;
            if (shown) {
                EXPECT_EQ(dialog->TD[k]->text().toStdString(), c.captions[k]);
            }
        }
        EXPECT_TRUE(dialog->Command3D[11]->isVisible()) << c.no;
    }
}

// An arc's own length fields (its diameter and form) follow the unit; an
// ellipse's sizes stay in millimetres.
TEST_F(RecallEdit, ArcAndEllipseUnitSteps) {
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    editIdx = 11;
    Open();
    EXPECT_EQ(Field(7), "1"); // a direction component
    EXPECT_EQ(Field(10), "0.31496062992126");
    EXPECT_EQ(Field(11), "90"); // the angle span
    editIdx = 12;
    dialog->Form_Activate();
    EXPECT_EQ(Field(10), "20");
    QTest::mouseClick(dialog->Command4, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Row(12)[9], 20);
    editIdx = 11;
    dialog->Form_Activate();
    QTest::mouseClick(dialog->Command4, Qt::LeftButton);
    EXPECT_NEAR(Row(11)[9], 8, 1e-5);
    EXPECT_FLOAT_EQ(Row(11)[10], 90);
}

TEST_F(RecallEdit, ReverseTurnsOnlyTheFirstSignOfDirections) {
    editIdx = 9; // the line
    Open();
    EXPECT_EQ(Field(4), "0.5");
    QTest::mouseClick(dialog->Command3D[11], Qt::LeftButton);
    EXPECT_EQ(Field(4), "-0.5");
    EXPECT_EQ(Field(5), "-0");
    QTest::mouseClick(dialog->Command3D[11], Qt::LeftButton);
    EXPECT_EQ(Field(4), "0.5");
    EXPECT_EQ(keyin::ReverseSignText(" -0.5"), "--0.5"); // a blank first: taken as positive
    editIdx = 8;                                         // the sphere: D and F stay
    dialog->Form_Activate();
    QTest::mouseClick(dialog->Command3D[11], Qt::LeftButton);
    EXPECT_EQ(Field(4), "20");
    EXPECT_EQ(Field(5), "0.01");
}

TEST_F(RecallEdit, OkAndApplyWriteTheirShares) {
    ks.ElemStack[1].Type = "PT";
    ks.ElemStack[1].V1 = 99;
    Open();
    SetField(7, "12.5");
    QTest::mouseClick(dialog->Command4, Qt::LeftButton); // Apply
    EXPECT_FLOAT_EQ(Row(7)[6], 12.5f);
    EXPECT_EQ(ks.ElemStack[1].Type, "PT"); // the stack stays as it was
    EXPECT_EQ(ks.ElemStack[1].V1, 99);
    ASSERT_EQ(host.graphs.size(), 1u);
    EXPECT_EQ(host.graphs[0].no, 7);
    EXPECT_FALSE(host.graphs[0].inPlace);
    EXPECT_FLOAT_EQ(host.graphs[0].d[6], 12.5f);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->D[6]->text(), "12.5");
    // A second Apply writes the same values again.
    QTest::mouseClick(dialog->Command4, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Row(7)[6], 12.5f);
    EXPECT_EQ(host.graphs.size(), 2u);

    SetField(7, "13");
    QTest::mouseClick(dialog->Command1, Qt::LeftButton); // OK
    EXPECT_FLOAT_EQ(Row(7)[6], 13);
    EXPECT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V1, 10.5f);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V7, 13);
    EXPECT_EQ(ks.ElemStack[1].RingNo, 42);
    ASSERT_EQ(host.graphs.size(), 3u);
    EXPECT_TRUE(host.graphs[2].inPlace);
    EXPECT_EQ(host.redraws, 2);
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0], "#199|10.5,-3,0,0,0,1,13,0.003,0,0,0,0,7 ");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(refused.empty());
}

// Each refusal says why and writes nothing: not the row, the view or the stack.
TEST_F(RecallEdit, RefusalsWriteNothing) {
    const struct {
        const char* what;
        std::function<void(RecallEdit&)> set;
        const char* says;
    } cases[] = {
        {"stack mode",
         [](RecallEdit& t) {
             QTest::mouseClick(t.dialog->Option3D2, Qt::LeftButton, {}, QPoint(4, 4));
             t.Type(t.dialog->Text1, "1");
         },
         "m1641"},
        {"nothing stored", [](RecallEdit& t) { t.Type(t.dialog->Text1, "20"); }, "m1640"},
        {"a field without a number", [](RecallEdit& t) { t.SetField(7, "1.2.3"); }, "m1642 D"},
        {"the database refuses",
         [](RecallEdit& t) {
             t.memo.db().ExecFixed("CREATE TRIGGER refuse BEFORE UPDATE ON ELEMMEMO "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
         },
         "m1643 disk full"},
    };
    ks.ElemStack[1].Type = "CI";
    ks.ElemStack[1].V7 = 5;
    ks.ElemStack[1].V1 = 1;
    for (const auto& c : cases) {
        Open();
        c.set(*this);
        for (QPushButton* button : {dialog->Command1, dialog->Command4}) {
            refused.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(refused.size(), 1u) << c.what;
            EXPECT_EQ(refused[0].rfind(c.says, 0), 0u) << c.what << ": " << refused[0];
            EXPECT_TRUE(dialog->isVisible()) << c.what;
        }
        EXPECT_FLOAT_EQ(Row(7)[6], 12.02f) << c.what;
        EXPECT_FLOAT_EQ(Row(1)[0], 0) << c.what;
        EXPECT_TRUE(host.graphs.empty()) << c.what;
        EXPECT_EQ(host.redraws, 0) << c.what;
        EXPECT_TRUE(host.steps.empty()) << c.what;
        EXPECT_FLOAT_EQ(ks.ElemStack[1].V7, 5) << c.what;
        QTest::mouseClick(dialog->Option3D1, Qt::LeftButton, {}, QPoint(4, 4));
    }
}

// Fields show the system's decimal mark and take either mark back.
TEST_F(RecallEdit, OneNumberFormatForShowingAndReading) {
    mark = ',';
    Open();
    EXPECT_EQ(Field(1), "10,5");
    EXPECT_EQ(Field(7), "12,02");
    QTest::mouseClick(dialog->Command4, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Row(7)[0], 10.5f);
    EXPECT_FLOAT_EQ(Row(7)[6], 12.02f);
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"10,5", 10.5},          {" 10.5 ", 10.5},      {"-0,25", -0.25},
                 {"", std::nullopt},      {"abc", std::nullopt}, {"1,2.3", std::nullopt},
                 {"12abc", std::nullopt}, {"&H10", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(keyin::ReadEditNumber(c.text), c.value) << c.text;
}

// The re-edit step's value line, read with either separator and written to
// the row it names; lines with another count, or naming no element, write
// nothing.
TEST_F(RecallEdit, ReEditLinesReplay) {
    const std::string recorded =
        partprogram::ReEditLineText({{10.5, -3, 0, 0, 0, 1, 12.02, 0.003, 0, 0, 0, 0}, 7});
    EXPECT_EQ(recorded, "10.5,-3,0,0,0,1,12.02,0.003,0,0,0,0,7 ");
    const struct {
        std::string line;
        keyin::ReEditResult result;
    } cases[] = {
        {recorded, keyin::ReEditResult::Done},
        {"10.5, -3, 0, 0, 0, 1, 12.02, 0.003, 0, 0, 0, 0, 7 ", keyin::ReEditResult::Done},
        {"10.5  -3  0  0  0  1  12.02  0.003  0  0  0  0  7", keyin::ReEditResult::Done},
        {"10.5,-3,0,0,0,1,12.02,0.003,0,0,0,7 ", keyin::ReEditResult::BadLine},
        {"10.5,-3,0,0,0,1,12.02,0.003,0,0,0,0,0,7 ", keyin::ReEditResult::BadLine},
        {"10.5,-3,0,0,0,1,12.02,0.003,0,0,0,0,7.5 ", keyin::ReEditResult::BadLine},
        {"10.5,-3,x,0,0,1,12.02,0.003,0,0,0,0,7 ", keyin::ReEditResult::BadLine},
        {"10.5,-3,0,0,0,1,12.02,0.003,0,0,0,0,20 ", keyin::ReEditResult::NotStored},
    };
    for (const auto& c : cases) {
        Store(7, "CI", {1, 1, 1, 0, 0, 1, 5});
        host.graphs.clear();
        std::string why;
        EXPECT_EQ(keyin::ReEditKeyin(ks, host, c.line, why), c.result) << c.line << why;
        const Values row = Row(7);
        if (c.result == keyin::ReEditResult::Done) {
            const Values want{10.5f, -3, 0, 0, 0, 1, 12.02f, 0.003f};
            EXPECT_EQ(row, want) << c.line;
            ASSERT_EQ(host.graphs.size(), 1u);
            EXPECT_EQ(host.graphs[0].no, 7);
        } else {
            EXPECT_FLOAT_EQ(row[6], 5) << c.line;
            EXPECT_TRUE(host.graphs.empty()) << c.line;
        }
    }
    // A direction is normalised, a sphere's diameter and form are not.
    std::string why;
    ASSERT_EQ(keyin::ReEditKeyin(ks, host, "0,0,0,0,0,2,30,0,0,0,0,0,9 ", why),
              keyin::ReEditResult::Done);
    EXPECT_FLOAT_EQ(Row(9)[5], 1);
    ASSERT_EQ(keyin::ReEditKeyin(ks, host, "1,2,3,25,0.02,0,0,0,0,0,0,0,8 ", why),
              keyin::ReEditResult::Done);
    EXPECT_FLOAT_EQ(Row(8)[3], 25);
    EXPECT_FLOAT_EQ(Row(8)[4], 0.02f);
    EXPECT_EQ(ks.ElemStack[1].Type, ""); // the replay leaves the stack alone
}

// The keypad appends to the number; the table's row steps move the element
// shown, and the number box follows them only once the keypad was used. OK
// and Apply write the element shown.
TEST_F(RecallEdit, KeypadAndRowStepsChooseTheElementShown) {
    Open();
    QTest::mouseClick(dialog->Data1Next, Qt::LeftButton);
    EXPECT_EQ(dialog->Text2->text(), "8");
    EXPECT_EQ(dialog->Text3->text(), "SP");
    EXPECT_EQ(dialog->Text1->text(), "7"); // the element chosen in the view
    SetField(4, "22");
    QTest::mouseClick(dialog->Command4, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Row(8)[3], 22);
    EXPECT_FLOAT_EQ(Row(7)[6], 12.02f);
    ASSERT_EQ(host.graphs.size(), 1u);
    EXPECT_EQ(host.graphs[0].no, 8);

    QTest::mouseClick(dialog->Command3D[12], Qt::LeftButton);
    looked.clear();
    QTest::mouseClick(dialog->Command3D[7], Qt::LeftButton); // "1"
    QTest::mouseClick(dialog->Command3D[8], Qt::LeftButton); // "2"
    EXPECT_EQ(looked, (std::vector<int16_t>{1, 12}));
    EXPECT_EQ(dialog->Text3->text(), "EL");
    EXPECT_TRUE(dialog->KeypadUsed);
    QTest::mouseClick(dialog->Data1Prev, Qt::LeftButton);
    EXPECT_EQ(dialog->Text1->text(), "11");
    EXPECT_EQ(dialog->Text3->text(), "AR");
}
