// The keypads of the probe tip's diameter (the diameter panel) and of the
// reference sphere's (the probe menu) at their bounds, in millimetres and in
// inches: a diameter at a bound as the keypad's unit shows it is taken, one
// beyond it or below 0 is refused with the range in that unit, and the
// figure a keypad shows is one it takes back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <string>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "coordsys/TipTable.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

enum class Keypad { Tip, Sphere };

struct BallKeypads : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    // The measuring window's unit label clicked until it reads `unit`.
    void SetUnit(const char* unit) {
        QLabel* label = VemmPanel(Vemm(), "Unit");
        ASSERT_NE(label, nullptr);
        if (label->text() != unit) QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_EQ(label->text(), unit);
    }
    void ChooseTip1() {
        WhenModal("frmVEPBNO", [](QWidget& w) {
            auto& d = static_cast<keyin::frmVEPBNO&>(w);
            QTest::mouseClick(d.SSCommand[1], Qt::LeftButton);
            QTest::mouseClick(d.scmdOK, Qt::LeftButton);
        });
        application->MainWindow()->StatusBar1_PanelClick("Tip");
    }
    // The keypad opened, `typed` typed over what it shows (nullptr: left as
    // shown) and OK pressed; a keypad left standing is cancelled. What it
    // showed.
    std::string Enter(Keypad keypad, const char* typed) {
        std::string shown;
        WhenModal("Form4", [&shown, typed](QWidget& w) {
            auto* text = w.findChild<QLineEdit*>("Text1");
            shown = text->text().toStdString();
            if (typed) {
                text->clear();
                QTest::keyClicks(text, typed);
            }
            QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
            if (w.isVisible())
                QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
        });
        if (keypad == Keypad::Tip)
            QTest::mouseClick(Vemm()->findChild<QWidget*>("Panel3D26"), Qt::LeftButton);
        else
            ChooseMenuItem(*application->MainWindow(),
                           application->MainWindow()->MenuItem("OrgDimeter"));
        return shown;
    }
    // The diameter the keypad's entry went to, in millimetres.
    double Stored(Keypad keypad) {
        if (keypad == Keypad::Tip)
            return coordsys::TipTable(platform::files::ProgramFolder() / "TIPDATA.db", 0)
                .Row(1)
                .value_or(coordsys::TipRow{0, 0, 0, -1})
                .D;
        return platform::basic::Val(platform::profile::GetPrivateProfileString(
            "SYSTEM", "OrgProbeDimeter", "", 32, "Tav25D.INI"));
    }
    // The refusal of a diameter out of range, with the bounds as shown.
    std::string Range(Keypad keypad, const char* lo, const char* hi) {
        std::string text = shell::GetMsgText(keypad == Keypad::Tip ? 1612 : 1882, &ui);
        text = platform::basic::Replace(text, "%1", lo);
        return platform::basic::Replace(text, "%2", hi);
    }
};

} // namespace

TEST_F(BallKeypads, TakeTheirBoundsInTheUnitShownAndTellTheRangeInIt) {
    ShowFrame();
    ChooseTip1();
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    // No number at all is refused by the keypad itself.
    const std::string noNumber = shell::GetMsgText(364, &ui);
    const std::string tipMm = Range(Keypad::Tip, "0.010 mm", "20.000 mm");
    const std::string tipInch = Range(Keypad::Tip, "0.0004 inch", "0.7874 inch");
    const std::string sphereMm = Range(Keypad::Sphere, "0.010 mm", "1000.000 mm");
    const std::string sphereInch = Range(Keypad::Sphere, "0.0004 inch", "39.3700 inch");
    const struct {
        Keypad keypad;
        const char* unit;
        const char* typed;
        const std::string* refusal; // nullptr: taken
        double mm;                  // the diameter stored when taken
    } cases[] = {
        {Keypad::Tip, "mm", "0.01", nullptr, 0.01},
        {Keypad::Tip, "mm", "0.0099", &tipMm, 0},
        {Keypad::Tip, "mm", "0.0001", &tipMm, 0},
        {Keypad::Tip, "mm", "20", nullptr, 20},
        {Keypad::Tip, "mm", "20.001", &tipMm, 0},
        {Keypad::Tip, "mm", "-1", &tipMm, 0},
        {Keypad::Tip, "mm", "0", &tipMm, 0},
        {Keypad::Tip, "mm", "1E999", &tipMm, 0},
        {Keypad::Tip, "mm", "abc", &noNumber, 0},
        {Keypad::Tip, "INCH", "0.0004", nullptr, 0.0004 * 25.4},
        {Keypad::Tip, "INCH", "0.0003", &tipInch, 0},
        {Keypad::Tip, "INCH", "0.7874", nullptr, 0.7874 * 25.4},
        {Keypad::Tip, "INCH", "0.7875", &tipInch, 0},
        {Keypad::Tip, "INCH", "-1", &tipInch, 0},
        {Keypad::Sphere, "mm", "0.01", nullptr, 0.01},
        {Keypad::Sphere, "mm", "0.009", &sphereMm, 0},
        {Keypad::Sphere, "mm", "1000", nullptr, 1000},
        {Keypad::Sphere, "mm", "1000.001", &sphereMm, 0},
        {Keypad::Sphere, "mm", "-1", &sphereMm, 0},
        {Keypad::Sphere, "INCH", "0.0004", nullptr, 0.0004 * 25.4},
        {Keypad::Sphere, "INCH", "0.0003", &sphereInch, 0},
        {Keypad::Sphere, "INCH", "39.37", nullptr, 39.37 * 25.4},
        {Keypad::Sphere, "INCH", "39.371", &sphereInch, 0},
        {Keypad::Sphere, "INCH", "-1", &sphereInch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keypad == Keypad::Tip ? "tip " : "sphere ") + c.unit + " " +
                     c.typed);
        SetUnit(c.unit);
        const double before = Stored(c.keypad);
        ui.shown.clear();
        Enter(c.keypad, c.typed);
        if (!c.refusal) {
            EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            EXPECT_NEAR(Stored(c.keypad), c.mm, 1e-6);
            continue;
        }
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, *c.refusal);
        EXPECT_EQ(Stored(c.keypad), before);
    }

    // The largest diameter, shown in inch by the keypad, is taken back as it
    // is: it stays the largest.
    for (Keypad keypad : {Keypad::Tip, Keypad::Sphere}) {
        const double top = keypad == Keypad::Tip ? 20 : 1000;
        SetUnit("mm");
        Enter(keypad, keypad == Keypad::Tip ? "20" : "1000");
        SetUnit("INCH");
        ui.shown.clear();
        const std::string shown = Enter(keypad, nullptr);
        SCOPED_TRACE(shown);
        EXPECT_NEAR(platform::basic::Val(shown), top / 25.4, 1e-5);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        EXPECT_NEAR(Stored(keypad), top, 1e-4);
        EXPECT_LE(Stored(keypad), top);
    }
}
