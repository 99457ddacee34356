// Numbers typed into the dialogs' boxes that no length can be (beyond a
// double, hundreds of digits, beyond the stage's reach): OK refuses them with
// the dialog's own message, the dialog stays with the box to mend, and
// nothing is judged, stored or handed on. A good value afterwards goes
// through.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "RecordingPrompt.h"
#include "dialogs/StepValueDialogs.h"
#include "dialogs/frmVETOLIN.h"
#include "dialogs/newMeasu.h"
#include "kernel/KernelState.h"

namespace {

// Message 364 comes back as "m364", so the text in the prompt shows which message number the
// dialog asked for.
std::string Msg(int16_t n) {
    return "m" + std::to_string(n);
}

// One dialog under test: its boxes, its OK, and what it handed on.
struct Typed {
    virtual ~Typed() = default;
    virtual QDialog& Dialog() = 0;
    virtual QLineEdit* Box(int n) = 0; // 1-based
    virtual int Boxes() = 0;
    virtual void Ok() = 0;
    virtual bool HandedOn() = 0;
    // The derived classes hand the dialog this prompt's address; as a base member it is built
    // before the dialog and outlives it.
    platform::RecordingPrompt prompt;
};

// HandedOn() reads st after the click, so the dialog has to work on this very object. Declared
// before dlg, st and settings are destroyed after it.
struct Tolerance : Typed {
    kernel::TolDialogState st;
    kernel::ToleranceSettings settings;
    std::unique_ptr<dialogs::frmVETOLIN> dlg;
    Tolerance() {
        st.pnl3dMeasuName = "X ";
        st.txtMeasuValue = " 1";
        dialogs::TolDialogHooks h;
        h.msg = Msg;
        h.prompt = &prompt;
        dlg = std::make_unique<dialogs::frmVETOLIN>(st, settings, h);
        dlg->show();
        // All boxes start with values OK accepts, so a refusal can only come from the one box the
        // test overwrites.
        dlg->txtNominal->setText("1");
        dlg->UpperTol->setText("0.1");
        dlg->LowerTol->setText("-0.1");
    }
    QDialog& Dialog() override { return *dlg; }
    QLineEdit* Box(int n) override {
        return n == 1 ? dlg->txtNominal : n == 2 ? dlg->UpperTol : dlg->LowerTol;
    }
    int Boxes() override { return 3; }
    void Ok() override { dlg->Command1->click(); }
    bool HandedOn() override { return !st.txtTolJudgeResult.empty(); }
};

struct Step : Typed {
    commands::StepValueTexts values;
    std::unique_ptr<dialogs::StepValueDialog> dlg;
    explicit Step(dialogs::StepValueDialog::Kind kind) {
        dialogs::StepValueDialog::Hooks h;
        h.msg = Msg;
        h.prompt = &prompt;
        dlg = std::make_unique<dialogs::StepValueDialog>(kind, values, h);
        dlg->show();
        // The number of boxes depends on the kind, so the dialog itself is asked for it.
        for (int n = 1; n <= dlg->BoxCount(); ++n)
            dlg->Box(n)->setText("0.5");
    }
    QDialog& Dialog() override { return *dlg; }
    QLineEdit* Box(int n) override { return dlg->Box(n); }
    int Boxes() override { return dlg->BoxCount(); }
    void Ok() override { dlg->Command1->click(); }
    bool HandedOn() override {
        // One check serves both kinds: a text in either field counts as handed on.
        return !values.txth1Value.empty() || !values.PlaneOffset[0].empty();
    }
};

struct Position : Typed {
    report::NominalPosDialog st;
    std::unique_ptr<dialogs::newMeasu> dlg;
    Position() {
        // The measured point lies 0.03 and 0.04 from the nominal, 0.05 in a straight line.
        st.txtNominali = "10", st.txtNominalj = "20";
        st.txtMeasuValuei = "10.03", st.txtMeasuValuej = "20.04";
        st.UpperTol = "0.12";
        dlg = std::make_unique<dialogs::newMeasu>(st, Msg, nullptr, &prompt);
        dlg->show();
    }
    QDialog& Dialog() override { return *dlg; }
    QLineEdit* Box(int n) override {
        QLineEdit* boxes[] = {dlg->txtNominali, dlg->txtNominalj, dlg->UpperTol};
        return boxes[n - 1];
    }
    int Boxes() override { return 3; }
    void Ok() override { dlg->Command1->click(); }
    // The flag tells that the entries were accepted, not that the position is good: with the first
    // nominal mended to 0.25 against a measured 10.03, -1 is still expected.
    bool HandedOn() override { return st.NewMeasuOK == -1; }
};

// A factory rather than a dialog, because each attempt needs an untouched one.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<Typed>()> make;
    const char* refusal; // the dialog's own message for a number it cannot take
};

} // namespace

TEST(TypedNumbers, ValuesNoLengthCanBeAreRefusedWithTheDialogsMessage) {
    using Kind = dialogs::StepValueDialog::Kind;
    const DialogCase dialogs[] = {
        {"tolerance", [] { return std::make_unique<Tolerance>(); }, "m364"},
        {"step line", [] { return std::make_unique<Step>(Kind::StepLine); }, "m365"},
        {"step plane", [] { return std::make_unique<Step>(Kind::StepPlane); }, "m365"},
        {"position tolerance", [] { return std::make_unique<Position>(); }, "m364"},
    };
    // 1E999 and the 400 nines overflow a double. 1E300 fits a double but not a float, and 1000000
    // is one above the 999999 accepted in the next test.
    const std::string bad[] = {"1E999", "-1E999", std::string(400, '9'), "1E300", "1000000"};
    for (const DialogCase& d : dialogs) {
        for (const std::string& text : bad) {
            // This dialog is built only to be asked for its number of boxes.
            const int boxes = d.make()->Boxes();
            for (int n = 1; n <= boxes; ++n) {
                SCOPED_TRACE(std::string(d.name) + " box " + std::to_string(n) + " " +
                             text.substr(0, 12));
                // A new dialog per box starts with an empty prompt, so the single message counted
                // below belongs to this click.
                const std::unique_ptr<Typed> t = d.make();
                t->Box(n)->setText(QString::fromStdString(text));
                t->Ok();
                // Must stop the test on failure, as the next lines index shown[0].
                ASSERT_EQ(t->prompt.shown.size(), 1u);
                EXPECT_EQ(t->prompt.shown[0].text, d.refusal);
                EXPECT_EQ(t->prompt.shown[0].title, "m362");
                EXPECT_TRUE(t->Dialog().isVisible());
                EXPECT_FALSE(t->HandedOn());
                EXPECT_EQ(t->Box(n)->text().toStdString(), text); // left to be mended

                // Mended, the same OK goes through.
                t->Box(n)->setText("0.25");
                t->Ok();
                // Still the one refusal from before; the second OK added no message.
                EXPECT_EQ(t->prompt.shown.size(), 1u);
                EXPECT_FALSE(t->Dialog().isVisible());
                EXPECT_TRUE(t->HandedOn());
            }
        }
    }
}

// The largest length the stage reaches is still taken.
TEST(TypedNumbers, TheStagesReachIsTaken) {
    Step s(dialogs::StepValueDialog::Kind::StepPlane);
    s.Box(1)->setText("-999999");
    // Box 2 keeps its 0.5. Boxes count from 1 and PlaneOffset from 0, so box 3 lands in
    // PlaneOffset[2], with the text as typed.
    s.Box(3)->setText("999999");
    s.Ok();
    EXPECT_TRUE(s.prompt.shown.empty());
    EXPECT_EQ(s.values.PlaneOffset[0], "-999999");
    EXPECT_EQ(s.values.PlaneOffset[2], "999999");
}
