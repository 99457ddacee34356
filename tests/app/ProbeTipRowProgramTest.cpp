// A probe diameter no tip has, in the settings and in the tip table an older
// start seeded from them: the start lists the setting, loading the tip tells
// the tip and its file, the operator types the tip's diameter, and after the
// settings are mended the next start loads the tip without a word. A tip of
// no size (0, as an older start seeded a table without the setting) is such
// a diameter, and a new table starts only with a tip's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "coordsys/TipTable.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "platform/basic/Basic.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

using namespace std::string_literals;

namespace {

struct ProbeTipRow : ProgramFixture {
    std::filesystem::path TipFile() const {
        return platform::files::ProgramFolder() / "TIPDATA.db";
    }
    void BeforeStart() override {
        CopyShippedSettings();
        ASSERT_TRUE(platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter", "1E300",
                                                                 "Tav25D.INI"));
        // The tip table as a start that took the setting made it.
        coordsys::TipTable made(TipFile(), 0);
        auto db = platform::db::Database::Open(TipFile());
        db.Prepare("UPDATE TipData SET D = 1e300 WHERE TipNo < 30").Run();
    }
    void Restart() {
        application.reset();
        ui.shown.clear();
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
    }
    // Tip `key` chosen in the tip window, which the status bar's tip panel
    // opens.
    void ChooseTip(int key) {
        WhenModal("frmVEPBNO", [key](QWidget& w) {
            auto& d = static_cast<keyin::frmVEPBNO&>(w);
            QTest::mouseClick(d.SSCommand[static_cast<size_t>(key)], Qt::LeftButton);
            QTest::mouseClick(d.scmdOK, Qt::LeftButton);
            // A tip refused leaves the window up for another choice.
            if (d.isVisible()) QTest::mouseClick(d.scmdCancel, Qt::LeftButton);
        });
        application->MainWindow()->StatusBar1_PanelClick("Tip");
    }
    // The refusal of a tip's diameter, with the range of the table's
    // millimetres.
    std::string TipRange() {
        return platform::basic::Replace(
            platform::basic::Replace(shell::GetMsgText(1612, &ui), "%1", "0.010 mm"), "%2",
            "20.000 mm");
    }
    QLabel* DiameterPanel() {
        return MeasuringWindowOf(*application)->findChild<QLabel*>("pnlProbeDimeter");
    }
    // The operator types `diameter` on the diameter panel's keypad.
    void TypeDiameter(const char* diameter) {
        WhenModal("Form4", [diameter](QWidget& w) {
            auto* text = w.findChild<QLineEdit*>("Text1");
            text->clear();
            QTest::keyClicks(text, diameter);
            QTest::mouseClick(w.findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
        });
        QTest::mouseClick(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D26"),
                          Qt::LeftButton);
    }
    // [SYSTEM] ProbeDimeter := `value`, or no such key.
    static void SetProbeDimeter(const char* value) {
        if (value) {
            ASSERT_TRUE(platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter",
                                                                     value, "Tav25D.INI"));
            return;
        }
        const auto file = platform::profile::ResolveProfilePath("Tav25D.INI");
        const auto text = platform::files::ReadWholeFile(file);
        ASSERT_TRUE(text);
        std::istringstream in(*text);
        std::string kept, line;
        while (std::getline(in, line))
            if (line.rfind("ProbeDimeter", 0) != 0) kept += line + "\n";
        ASSERT_NE(kept, *text);
        std::ofstream(file, std::ios::binary) << kept;
    }
};

} // namespace

TEST_F(ProbeTipRow, ADiameterNoTipHasIsToldByTipAndFileAndMendedInTheProgram) {
    // The start listed the setting it could not use.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(1956, &ui), 0), 0u) << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find("[SYSTEM] ProbeDimeter = \"1E300\""), std::string::npos)
        << ui.shown[0].text;

    // Tip 1: the box names the range, the file and the tip; nothing is taken.
    ui.shown.clear();
    AppReach::Cycle(*application).State().ProbeDia = 0;
    ChooseTip(1);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_EQ(box.rfind(TipRange(), 0), 0u) << box;
    EXPECT_NE(box.find(TipFile().string() + ", tip 1: D = "), std::string::npos) << box;
    EXPECT_EQ(box.find(shell::GetMsgText(603, &ui)), std::string::npos) << box;
    EXPECT_EQ(AppReach::Cycle(*application).State().ProbeDia, 0);

    // The operator types tip 1's diameter on the diameter panel's keypad.
    ui.shown.clear();
    TypeDiameter("2");
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(1)->D, 2);

    // The settings mended, the next start loads tip 1 without a box.
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter", "2", "Tav25D.INI"));
    Restart();
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ChooseTip(1);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 2);
    EXPECT_EQ(DiameterPanel()->text(), "2.000");
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1");
}

// A new tip table is seeded only with a diameter a tip can have: with the
// setting refused or missing, with the shipped diameter the setting then
// reads as, and each tip loads with it.
TEST_F(ProbeTipRow, ANewTipTableIsSeededOnlyWithATipsDiameter) {
    const struct {
        const char* setting; // nullptr: no such key
        bool listed;
    } cases[] = {{"1E300", true}, {"0", true}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(missing)");
        application.reset();
        // A new machine's: the table and the mark that the folder had one.
        std::filesystem::remove(TipFile());
        std::filesystem::remove(TipFile().string() + ".made");
        SetProbeDimeter(c.setting);
        Restart();
        const std::string listed = ui.shown.empty() ? "" : ui.shown[0].text;
        EXPECT_EQ(listed.find("[SYSTEM] ProbeDimeter = "s + "\"" + (c.setting ? c.setting : "") +
                              "\" " + shell::GetMsgText(1957, &ui) + " 2") != std::string::npos,
                  c.listed)
            << listed;
        EXPECT_EQ(ui.shown.size(), c.listed ? 1u : 0u);
        ui.shown.clear();
        AppReach::Cycle(*application).State().ProbeDia = 0;
        ChooseTip(1);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(1)->D, 2);
        EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(29)->D, 2);
        EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 2);
        EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1");
    }
}

namespace {

// The tip table as an older start made it without the setting: every tip
// of no size.
struct ProbeTipOfNoSize : ProbeTipRow {
    void BeforeStart() override {
        CopyShippedSettings();
        coordsys::TipTable made(TipFile(), 0);
    }
};

} // namespace

// Loading a tip of no size is told with the tip and the file and takes
// nothing, as any diameter no tip has; the typed diameter mends the row.
TEST_F(ProbeTipOfNoSize, IsToldByTipAndFileAndMendedInTheProgram) {
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    AppReach::Cycle(*application).State().ProbeDia = 3;
    ChooseTip(1);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string box = ui.shown[0].text;
    EXPECT_EQ(box, TipRange() + "\r\n" + TipFile().string() + ", tip 1: D = 0");
    EXPECT_EQ(AppReach::Cycle(*application).State().ProbeDia, 3);

    // Another tip of no size is told by its own row.
    ui.shown.clear();
    ChooseTip(2);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_NE(ui.shown[0].text.find(", tip 2: D = 0"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(AppReach::Cycle(*application).State().ProbeDia, 3);

    ui.shown.clear();
    TypeDiameter("1.5");
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(1)->D, 1.5);
    ChooseTip(1);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 1.5f);
    EXPECT_EQ(DiameterPanel()->text(), "1.500");
}
