// A probe diameter no tip has, in the settings and in the tip table an older
// start seeded from them: the start lists the setting, loading the tip tells
// the tip and its file, the operator types the tip's diameter, and after the
// settings are mended the next start loads the tip without a word.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ProgramFixture.h"
#include "WindowHand.h"
#include "coordsys/TipTable.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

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
        application->CreateMainWindow(1, 0);
        application->MeasuringWindow()->SetPolling(false);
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
    QLabel* DiameterPanel() {
        return application->MeasuringWindow()->findChild<QLabel*>("pnlProbeDimeter");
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
    application->Cycle().State().ProbeDia = 0;
    ChooseTip(1);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_EQ(box.rfind(shell::GetMsgText(1612, &ui), 0), 0u) << box;
    EXPECT_NE(box.find(TipFile().string() + ", tip 1: D = "), std::string::npos) << box;
    EXPECT_EQ(box.find(shell::GetMsgText(603, &ui)), std::string::npos) << box;
    EXPECT_EQ(application->Cycle().State().ProbeDia, 0);

    // The operator types tip 1's diameter on the diameter panel's keypad.
    ui.shown.clear();
    WhenModal("Form4", [](QWidget& w) {
        auto* text = w.findChild<QLineEdit*>("Text1");
        text->clear();
        QTest::keyClicks(text, "2");
        QTest::mouseClick(w.findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(application->MeasuringWindow()->findChild<QWidget*>("Panel3D26"),
                      Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(1)->D, 2);

    // The settings mended, the next start loads tip 1 without a box.
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter", "2", "Tav25D.INI"));
    Restart();
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ChooseTip(1);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_FLOAT_EQ(application->Cycle().State().ProbeDia, 2);
    EXPECT_EQ(DiameterPanel()->text(), "2.000");
    EXPECT_EQ(application->MainWindow()->Get_StatusBar("Tip_V"), "1");
}

// A new tip table is seeded only with a diameter a tip can have: with the
// setting refused its tips start without one, and each loads.
TEST_F(ProbeTipRow, ANewTipTableIsNotSeededWithARefusedDiameter) {
    application.reset();
    std::filesystem::remove(TipFile());
    Restart();
    const size_t atStart = ui.shown.size(); // the start's list
    ChooseTip(1);
    EXPECT_EQ(ui.shown.size(), atStart);
    EXPECT_EQ(coordsys::TipTable(TipFile(), 0).Row(1)->D, 0);
    EXPECT_EQ(application->MainWindow()->Get_StatusBar("Tip_V"), "1");
}
