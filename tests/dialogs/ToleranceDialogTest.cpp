// The tolerance dialog: judgement edges on the typed boxes, the one-sided
// items, ignore and the close box, the keypad, the taught tolerance line and
// the texts that would break it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "RecordingPrompt.h"
#include "dialogs/frmVETOLIN.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "programlines/ProgramLines.h"

namespace {

std::string Msg(int16_t n) {
    switch (n) {
    case 585:
        return "P pos";
    case 1093:
        return "NN dist";
    default:
        return "m" + std::to_string(n);
    }
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return f;
}

struct Tol {
    platform::RecordingPrompt prompt;
    bool teaching = false;
    std::vector<std::string> taught;
    std::string tag;
    kernel::TolDialogState st;
    kernel::ToleranceSettings settings;
    dialogs::TolDialogHooks Hooks() {
        dialogs::TolDialogHooks h;
        h.msg = Msg;
        h.prompt = &prompt;
        h.teaching = [this] { return teaching; };
        h.appendTaught = [this](const std::string& l) { taught.push_back(l); };
        h.tolCompTag = &tag;
        return h;
    }
};

} // namespace

// Judged on whole units of 0.0001, both limits inside; one-sided items judge
// against the nominal only; an empty box judges nothing.
TEST(ToleranceDialog, JudgementEdges) {
    struct Case {
        const char* name;
        const char* measured;
        const char* nominal;
        const char* upper; // nullptr: one-sided, the dialog fills the marker
        const char* lower;
        const char* word; // "" : no judgement, five empty fields
    } cases[] = {
        {"X ", "10.00009", "10", "0", "0", "OK"},
        {"X ", "9.99991", "10", "0", "0", "NG"},
        {"X ", "10.01", "10", "0.01", "-0.01", "OK"}, // on the upper limit
        {"X ", "9.99", "10", "0.01", "-0.01", "OK"},  // on the lower limit
        {"X ", "10.0101", "10", "0.01", "-0.01", "NG"},
        {"X ", "9.9899", "10", "0.01", "-0.01", "NG"},
        {"P pos", "0.05", "0.05", nullptr, nullptr, "OK"},
        {"P pos", "0.0501", "0.05", nullptr, nullptr, "NG"},
        {"F flat", "0.2", "0.1", nullptr, nullptr, "NG"},
        {"X ", "10", "", "0.01", "-0.01", ""},
        {"NN dist", "3", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Tol t;
        t.st.pnl3dMeasuName = c.name;
        t.st.txtMeasuValue = c.measured;
        dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
        const bool oneSided = c.upper == nullptr;
        EXPECT_EQ(dlg.UpperTol->isHidden(), oneSided) << c.name;
        EXPECT_EQ(dlg.Panel3D3->text().toStdString(), Msg(oneSided ? 1094 : 331));
        if (oneSided) {
            EXPECT_EQ(dlg.UpperTol->text().toStdString(), kernel::kOneSidedMarker);
        }
        QTest::keyClicks(dlg.txtNominal, c.nominal);
        if (!oneSided) {
            dlg.UpperTol->setText(c.upper);
            dlg.LowerTol->setText(c.lower);
        }
        dlg.Command1->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.measured;
        const auto f = Fields(t.st.txtTolJudgeResult);
        ASSERT_EQ(f.size(), 6u) << t.st.txtTolJudgeResult;
        if (*c.word) {
            EXPECT_EQ(f[5], std::string(c.word) + "\r\n") << c.name << " " << c.measured;
        } else {
            for (int i = 1; i < 5; ++i)
                EXPECT_EQ(f[static_cast<size_t>(i)], " ");
            EXPECT_EQ(f[5], " \r\n");
        }
    }
}

// Ignore and the frame's close box: the measured value with three decimals
// and five empty fields; the typed boxes emptied, nothing taught.
TEST(ToleranceDialog, IgnoreAndCloseBoxHandBackTheValueUnjudged) {
    for (bool closeBox : {false, true}) {
        Tol t;
        t.teaching = true;
        t.st.pnl3dMeasuName = "D ";
        t.st.txtMeasuValue = "  20.00420   ";
        dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
        dlg.show();
        dlg.txtNominal->setText("20");
        dlg.UpperTol->setText("0.01");
        dlg.LowerTol->setText("-0.01");
        if (closeBox)
            dlg.close();
        else
            dlg.Command2->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(t.st.txtTolJudgeResult, "  20.004  \t \t \t \t \t \r\n");
        EXPECT_EQ(t.st.txtNominal, "");
        EXPECT_EQ(t.st.UpperTol, "");
        EXPECT_TRUE(t.taught.empty());
    }
}

// Teaching: one line per judged item, tagged by the caption or by the
// direction component's tag (then emptied); unjudged items teach nothing.
TEST(ToleranceDialog, TaughtLines) {
    Tol t;
    t.teaching = true;
    auto judge = [&](const char* name, const char* nominal, const char* up, const char* lo) {
        t.st.pnl3dMeasuName = name;
        t.st.txtMeasuValue = " 1.5";
        dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
        dlg.txtNominal->setText(nominal);
        if (dlg.UpperTol->isVisibleTo(&dlg)) {
            dlg.UpperTol->setText(up);
            dlg.LowerTol->setText(lo);
        }
        dlg.Command1->click();
    };
    t.tag = "J ";
    judge("YJ direction", "1.5", "0.1", "-0.1");
    EXPECT_EQ(t.tag, "");
    judge("D1", "20", "0.02", "0");
    judge("P pos", "0.03", "", "");
    judge("X ", "", "0.1", "-0.1"); // empty nominal: nothing taught
    EXPECT_EQ(t.taught, (std::vector<std::string>{"*J   1.5;0.1;-0.1*", "*D1  20;0.02;0*",
                                                  "*P   0.03;  -----   ;  -----   *"}));
    t.teaching = false;
    judge("X ", "1", "0.1", "-0.1");
    EXPECT_EQ(t.taught.size(), 3u);
}

// The working-plane differences are captioned by their axis (XD, YD, ZD) and
// handed over with their own tag: the taught line names the item the replay
// ticks again, whatever the caption.
TEST(ToleranceDialog, PlaneDifferencesAreTaughtUnderTheirOwnItem) {
    const struct {
        const char* tag;
        int box;
    } cases[] = {{"ID", kernel::item::ID}, {"JD", kernel::item::JD}, {"KD", kernel::item::KD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Tol t;
        t.teaching = true;
        t.tag = c.tag;
        t.st.pnl3dMeasuName = "XD  "; // the X difference's caption
        t.st.txtMeasuValue = " 6";
        dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
        dlg.txtNominal->setText("6");
        dlg.UpperTol->setText("0.1");
        dlg.LowerTol->setText("-0.1");
        dlg.Command1->click();
        ASSERT_EQ(t.taught.size(), 1u);
        EXPECT_EQ(t.taught[0], std::string("*") + c.tag + "  6;0.1;-0.1*");
        EXPECT_EQ(t.tag, "");
        const auto code =
            partprogram::ToleranceItemCode(partprogram::ReadToleranceLine(t.taught[0]).label);
        ASSERT_TRUE(code.has_value());
        kernel::KernelState ks;
        kernel::MeasuPanelState panel;
        kernel::ParseMeasuSetting(ks, panel, *code, nullptr);
        for (int i = 1; i <= 49; ++i)
            EXPECT_EQ(panel.Check3D(i), i == c.box) << i;
    }
}

// The report names its items by catalogue texts that need not begin with
// the item's tag: each shipped name gives a tag the replay knows.
TEST(ToleranceDialog, TaughtTagsOfTheShippedItemNames) {
    std::vector<std::string> lines;
    {
        std::ifstream in(std::string(TAV_DATA_DIR) + "/VEMOE.MSG", std::ios::binary);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    }
    auto shipped = [&](int16_t n) {
        return n >= 1 && static_cast<size_t>(n) <= lines.size() ? lines[n - 1] : std::string();
    };
    const std::pair<int16_t, const char*> names[] = {
        {489, "X "}, {454, "D "}, {456, "D2"}, {509, "R "}, {513, "T "}, {503, "L "},
        {517, "XD"}, {523, "AD"}, {533, "LC"}, {545, "CA"}, {593, "PA"}, {1093, "NN"}};
    for (const auto& [n, tag] : names) {
        SCOPED_TRACE(shipped(n));
        EXPECT_EQ(dialogs::TolItemTag(shipped(n), shipped), tag);
        EXPECT_TRUE(partprogram::ToleranceItemCode(tag).has_value());
    }
    // A form item's caption begins with its tag.
    EXPECT_EQ(dialogs::TolItemTag("F Roundness", shipped), "F ");
}

// A box holding a separator of the taught line or a line break is refused
// with the number message; the dialog stays open and judges nothing.
TEST(ToleranceDialog, SeparatorsAreRefused) {
    for (const char* bad : {"1;2", "1*", "1\n2"}) {
        Tol t;
        t.teaching = true;
        t.st.pnl3dMeasuName = "X ";
        t.st.txtMeasuValue = " 1";
        dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
        dlg.show();
        dlg.txtNominal->setText("1");
        dlg.UpperTol->setText("0.1");
        dlg.LowerTol->setText(bad);
        dlg.Command1->click();
        EXPECT_TRUE(dlg.isVisible()) << bad;
        ASSERT_EQ(t.prompt.shown.size(), 1u);
        EXPECT_EQ(t.prompt.shown[0].text, "m364");
        EXPECT_EQ(t.prompt.shown[0].title, "m362");
        EXPECT_EQ(t.st.txtTolJudgeResult, "");
        EXPECT_TRUE(t.taught.empty());
        dlg.LowerTol->setText("-0.1");
        dlg.Command1->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(t.taught.size(), 1u);
    }
}

// The keypad types into the box last clicked (the nominal at first); the
// minus key appends like a digit; the point key types the decimal mark.
TEST(ToleranceDialog, KeypadFollowsTheClickedBox) {
    Tol t;
    t.settings.DecimalMark = ',';
    t.st.pnl3dMeasuName = "X ";
    t.st.txtMeasuValue = "10,02";
    dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
    dlg.show();
    for (int k : {8, 10}) // "2", "0"
        dlg.Command3D[static_cast<size_t>(k)]->click();
    EXPECT_EQ(dlg.txtNominal->text(), "20");
    dlg.Command3D[12]->click();
    for (int k : {10, 11, 7}) // "0", ",", "1"
        dlg.Command3D[static_cast<size_t>(k)]->click();
    EXPECT_EQ(dlg.txtNominal->text(), "0,1");
    QTest::mouseClick(dlg.UpperTol, Qt::LeftButton);
    for (int k : {10, 11, 10, 9, 13}) // "0,03-"
        dlg.Command3D[static_cast<size_t>(k)]->click();
    EXPECT_EQ(dlg.UpperTol->text(), "0,03-");
    QTest::mouseClick(dlg.LowerTol, Qt::LeftButton);
    for (int k : {13, 10, 11, 10, 9}) // "-0,03"
        dlg.Command3D[static_cast<size_t>(k)]->click();
    dlg.txtNominal->setText("10");
    dlg.Command1->click();
    // 10.02 within 10 + 0.03 (the trailing minus is no part of the number).
    EXPECT_EQ(Fields(t.st.txtTolJudgeResult).back(), "OK\r\n") << t.st.txtTolJudgeResult;
}

// Each opening starts with empty boxes; under SetABS the value shown is
// absolute.
TEST(ToleranceDialog, OpeningEmptiesTheBoxes) {
    Tol t;
    t.settings.SetABS = true;
    t.st = {"X ", "-12.5", "1", "2", "3", "old"};
    dialogs::frmVETOLIN dlg(t.st, t.settings, t.Hooks());
    EXPECT_EQ(dlg.txtNominal->text(), "");
    EXPECT_EQ(dlg.LowerTol->text(), "");
    EXPECT_EQ(t.st.txtTolJudgeResult, "");
    EXPECT_EQ(dlg.txtMeasuValue->text(), " 12.5");
}
