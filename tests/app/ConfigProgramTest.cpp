// The configuration and system-settings dialogs driven through the main
// window's System menu as an operator does: the access codes, a new serial
// line for the "D" box (also when its first line is held by another
// program), the reticle cross point, the compensation tables and the
// display unit, each checked against the simulated machine and across a
// restart.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <map>
#include <thread>

#include "AppReach.h"
#include "CounterCardsReach.h"
#include "FileFaults.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "PtyReads.h"
#include "SerialBoxSimReach.h"
#include "config/frmVECONFIG.h"
#include "config/frmVESYSST.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "platform/serial/Pty.h"
#include "platform/serial/SerialPort.h"
#include "platform/simdevices/SerialBoxSim.h"

namespace {

std::string Setting(const char* key) {
    return platform::profile::GetPrivateProfileString("SYSTEM", key, "<none>", 256, "Tav25D.INI");
}
void Set(const char* key, const char* value) {
    platform::profile::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI");
}
std::string ProgramFile(const char* name) {
    return platform::files::ReadWholeFile(platform::files::ProgramFolder() / name).value_or("");
}

struct ConfigProgram : ProgramFixture {
    // The settings of the machine before the program starts.
    std::vector<std::pair<const char*, const char*>> settings{{"LinearCard", "B"}};
    void BeforeStart() override {
        for (const auto& [key, value] : settings)
            Set(key, value);
    }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    counters::CounterState& Counters() { return AppReach::Counters(*application).State(); }
    config::frmVECONFIG* Config() { return Main().findChild<config::frmVECONFIG*>(); }

    // System > CONFIG and the access code typed with Enter.
    config::frmVECONFIG* OpenConfig(const char* code) {
        ShowFrame();
        ChooseMenuItem(Main(), Main().MenuItem("mnuSYS_SETUP"));
        config::frmVECONFIG* d = Config();
        if (!d) return nullptr;
        EXPECT_TRUE(d->txtPassword->isVisible());
        EXPECT_FALSE(d->pnlConfig->isVisible());
        QTest::keyClicks(d->txtPassword, code);
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        return d;
    }
    static void Type(QLineEdit* box, const char* text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void Type(QComboBox* box, const char* text) { Type(box->lineEdit(), text); }
    // Picks entry `index` of a list with the keyboard, as an operator does.
    static void Pick(QComboBox* box, int index) {
        box->setFocus();
        for (int i = 0; i < box->count(); ++i)
            QTest::keyClick(box, Qt::Key_Up);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index);
    }
    // Types `text` into a cell of the table editor and ends it with Enter.
    static void TypeCell(config::frmVECONFIG& d, int row, int col, const std::string& text) {
        QTableWidget* g = d.grdComp;
        g->scrollTo(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, col)).center());
        ASSERT_EQ(g->currentRow(), row);
        ASSERT_EQ(g->currentColumn(), col);
        QTest::keyClicks(g, QString::fromStdString(text.substr(0, 1)));
        ASSERT_TRUE(d.mskComp->isVisible());
        QTest::keyClicks(d.mskComp, QString::fromStdString(text.substr(1)));
        QTest::keyClick(d.mskComp, Qt::Key_Return);
    }
    static std::string Cell(config::frmVECONFIG& d, int row, int col) {
        const QTableWidgetItem* i = d.grdComp->item(row, col);
        return i ? i->text().toStdString() : std::string();
    }
    // Ticks until the counters read the stage where it stands.
    void Follow() {
        for (int i = 0; i < 40; ++i) {
            AppReach::PollOnce(*application);
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Restart() {
        application.reset();
        ui.shown.clear();
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
    }
};

} // namespace

TEST_F(ConfigProgram, AccessCodesOpenTheirLevels) {
    config::frmVECONFIG* d = OpenConfig("plux");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->pnlConfig->isVisible());
    EXPECT_FALSE(d->txtPassword->isVisible());
    EXPECT_FALSE(d->cboLinearCard->isVisible());
    QTest::mouseClick(d->Command3D2, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());

    d = OpenConfig("ZEBO");
    EXPECT_TRUE(d->pnlConfig->isVisible());
    EXPECT_TRUE(d->cboLinearCard->isVisible());
    EXPECT_EQ(d->cboLinearCard->currentText(), "B");
    EXPECT_EQ(d->cboB_Type_ADDRESS->count(), 64);
    // Each showing locks the dialog again.
    QTest::mouseClick(d->Command3D2, Qt::LeftButton);
    ui.shown.clear();
    d = OpenConfig("zebo ");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(361));
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->pnlConfig->isVisible());
}

// The code prompt has a way out of its own: Cancel puts the dialog away
// without a box, so it no longer stands over the measuring window; the next
// opening asks again, and past the code the button goes with the prompt.
TEST_F(ConfigProgram, CodePromptCancelledPutsTheDialogAway) {
    ShowFrame();
    ChooseMenuItem(Main(), Main().MenuItem("mnuSYS_SETUP"));
    config::frmVECONFIG* d = Config();
    ASSERT_TRUE(d && d->isVisible());
    ASSERT_TRUE(d->cmdPasswordCancel->isVisible());
    QTest::keyClicks(d->txtPassword, "pl");
    QTest::mouseClick(d->cmdPasswordCancel, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(ui.shown.empty());
    d = OpenConfig("plux");
    EXPECT_TRUE(d->pnlConfig->isVisible());
    EXPECT_FALSE(d->cmdPasswordCancel->isVisible());
}

TEST_F(ConfigProgram, BoxThatDoesNotConvertIsNamedAndNothingIsWritten) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Type(d->txtXOffset, "abc");
    Type(d->txtCroseLineXPosi, "300");
    ui.shown.clear();
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1664) + "\r\n" + shell::GetMsgText(269));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Setting("CroseLineXPosi"), "<none>");
    EXPECT_EQ(Setting("Xoffset"), "<none>");
    EXPECT_EQ(ImageWindowOf(*application)->Reticle.Line2.X1, 320);
}

struct ConfigOnBoxD : ConfigProgram {
    // The box sends a record of fixed columns at each touch.
    ConfigOnBoxD() {
        settings = {{"LinearCard", "D"},     {"BaudRate", "9600"}, {"PortNo", "2"},
                    {"ComInStriLeng", "41"}, {"XStPosi", "2"},     {"YStPosi", "14"},
                    {"ZStPosi", "26"},       {"XLeng", "10"},      {"YLeng", "10"},
                    {"ZLeng", "10"}};
    }
    // A point from the menu touched on the part: the box's record of the
    // touch gives it, at the scales' position less the software zero.
    void ExpectTouchedPoint() {
        application->MainWindow()->MenuItem("mPRG111")->trigger();
        Touch({120, 100, 10}, {0, 0, -1});
        Follow();
        const Vec3 at = Machine().LatchedPosition();
        const auto& cs = Counters();
        const auto& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, "PT");
        EXPECT_NEAR(r.V1, at.x - cs.PosiOffsetX, 2e-3);
        EXPECT_NEAR(r.V2, at.y - cs.PosiOffsetY, 2e-3);
        EXPECT_NEAR(r.V3, at.z - cs.PosiOffsetZ, 2e-3);
        EXPECT_NEAR(cs.CurPosiX - cs.PosiOffsetX, at.x - cs.PosiOffsetX, 2e-3);
    }
};

TEST_F(ConfigOnBoxD, NewLineAndCrossPointApplyAndSurviveARestart) {
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    // The box's simulator goes on on its pseudo-terminal, which the port
    // opens again with the new line settings.
    auto expectLine = [this] {
        const counters::CommPort& c1 = Counters().Comm1;
        EXPECT_TRUE(c1.PortOpen);
        EXPECT_EQ(c1.PortNumber, 3);
        EXPECT_EQ(c1.Settings.rfind("19200,", 0), 0u) << c1.Settings;
        ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
        ASSERT_TRUE(c1.Line);
        EXPECT_EQ(
            c1.Line->DeviceName(),
            counters::CounterRuntimeReach::Box(AppReach::Counters(*application))->MainDevice());
    };
    const platform::simdevices::SerialBoxSim* box =
        counters::CounterRuntimeReach::Box(AppReach::Counters(*application));
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->cboBaudRate->isVisible());
    EXPECT_FALSE(d->cboXADDRESS->isVisible());
    Type(d->cboBaudRate, "19200");
    Pick(d->cboComPortNo, 2);
    Type(d->txtCroseLineXPosi, "300");
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Setting("BaudRate"), "19200");
    EXPECT_EQ(Setting("PortNo"), "3");
    EXPECT_EQ(ImageWindowOf(*application)->Reticle.Line2.X1, 300);
    EXPECT_FALSE(MeasuringWindowOf(*application)->PollingOn()); // as it was found
    EXPECT_EQ(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), box);
    {
        SCOPED_TRACE("new line");
        expectLine();
        ExpectTouchedPoint();
    }
    Restart();
    ShowFrame();
    {
        SCOPED_TRACE("restarted");
        expectLine();
        ExpectTouchedPoint();
    }
    // The reticle stands where the measuring window's activation lays it out.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return ImageWindowOf(*application)->Reticle.Line2.X1 == 300; }, 60000));
}

// The record layout panel stores only a layout whose three fields lie
// inside the record: a field at column 0 or one that runs past the record's
// end is refused, naming the field, and the layout in use stays.
TEST_F(ConfigOnBoxD, RecordLayoutOutsideTheRecordIsRefused) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->cmd3dStriSet->isVisible());
    QTest::mouseClick(d->cmd3dStriSet, Qt::LeftButton);
    ASSERT_TRUE(d->pnl3dStriSet->isVisible());
    EXPECT_EQ(d->txtXStPosi->text(), "2");
    struct Case {
        QLineEdit* box;
        const char* text;
        int16_t field; // caption of the refused field
    };
    for (const Case& c : {Case{d->txtXStPosi, "0", 662}, Case{d->txtYLeng, "30", 663}}) {
        SCOPED_TRACE(c.text);
        const QString before = c.box->text();
        Type(c.box, c.text);
        ui.shown.clear();
        QTest::mouseClick(d->cmd3dStriSetOK, Qt::LeftButton);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1665) + "\r\n" + shell::GetMsgText(c.field));
        EXPECT_TRUE(d->pnl3dStriSet->isVisible());
        EXPECT_EQ(Setting("XStPosi"), "2");
        EXPECT_EQ(Setting("YLeng"), "10");
        EXPECT_EQ(Counters().XStPosi, 2);
        EXPECT_EQ(Counters().YLeng, 10);
        Type(c.box, before.toStdString().c_str());
    }
    // A wider Z field: stored and in use at once, on the box as well.
    Type(d->txtZLeng, "12");
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dStriSetOK, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_FALSE(d->pnl3dStriSet->isVisible());
    EXPECT_EQ(Setting("ZLeng"), "12");
    EXPECT_EQ(Counters().ZLeng, 12);
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    EXPECT_EQ(platform::simdevices::SerialBoxSimReach::Options(
                  *counters::CounterRuntimeReach::Box(AppReach::Counters(*application)))
                  .layout.zLen,
              12);
    QTest::mouseClick(d->Command3D2, Qt::LeftButton);
    ExpectTouchedPoint();
}

struct ConfigTables : ConfigProgram {
    ConfigTables() { settings = {{"LinearCard", "B"}, {"CompSetCols", "5"}, {"CoorComp", "1"}}; }
    // The box of a table not used for `reason`, up to the file it names.
    static std::string TableNotUsed(int16_t reason) {
        return shell::GetMsgText(1879) + " " + shell::GetMsgText(reason) + "\r\n";
    }
    // A COMP.SET of 99 lines in the program folder, blank but for `rows`
    // (line number, text).
    static void WriteCompSet(const std::map<int, std::string>& rows) {
        std::string text;
        for (int r = 1; r <= 99; ++r) {
            const auto it = rows.find(r);
            text += (it == rows.end() ? std::string() : it->second) + "\r\n";
        }
        ASSERT_TRUE(
            platform::files::ReplaceFile(platform::files::ProgramFolder() / "COMP.SET", text));
    }
};

TEST_F(ConfigTables, PerAxisTableSavedAndAppliedToTheNextReading) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->cboComp->count(), 4);
    // Each kind is named as the button it shows: the per-axis table, the
    // coordinate tables.
    auto named = [](const QString& entry, const QPushButton* b) {
        return b->text().contains(entry, Qt::CaseInsensitive);
    };
    Pick(d->cboComp, 2);
    EXPECT_TRUE(d->cmd3DCoordComp->isVisible());
    EXPECT_TRUE(named(d->cboComp->itemText(2), d->cmd3DCoordComp))
        << d->cboComp->itemText(2).toStdString();
    Pick(d->cboComp, 1);
    EXPECT_TRUE(d->cmd3dCompSet->isVisible());
    EXPECT_TRUE(named(d->cboComp->itemText(1), d->cmd3dCompSet))
        << d->cboComp->itemText(1).toStdString();
    EXPECT_FALSE(d->txtXOffset->isVisible());
    QTest::mouseClick(d->cmd3dCompSet, Qt::LeftButton);
    ASSERT_TRUE(d->pnl3dComp->isVisible());
    EXPECT_EQ(d->grdComp->columnCount(), 6);
    EXPECT_EQ(d->grdComp->rowCount(), 100);
    // The columns pair each corrected value with the scale's reading.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Cell(*d, 0, k), shell::GetMsgText(static_cast<int16_t>(818 + k)));
    for (int k : {1, 3, 5})
        EXPECT_NE(Cell(*d, 0, k).find("reading"), std::string::npos) << Cell(*d, 0, k);
    // X: reading 100 is 100.02 on the stage's true scale.
    TypeCell(*d, 1, 0, "0");
    TypeCell(*d, 1, 1, "0");
    TypeCell(*d, 2, 0, "100.02");
    TypeCell(*d, 2, 1, "100");
    // Out of order: refused with the system's text, the cell unchanged.
    ui.shown.clear();
    TypeCell(*d, 3, 1, "50");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Please input in the increasing order.");
    QTest::keyClick(d->mskComp, Qt::Key_Escape);
    EXPECT_EQ(Cell(*d, 3, 1), "");
    EXPECT_EQ(Cell(*d, 2, 0), "100.02");
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    EXPECT_FALSE(d->pnl3dComp->isVisible());
    const std::string file = ProgramFile("COMP.SET");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 99);
    EXPECT_EQ(file.substr(79, 26), "000100.02000,000100.00000,");
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_EQ(Setting("CompType"), "2");
    EXPECT_EQ(Counters().CompType, '2');
    // The stage 50 mm along X from where the scales were zeroed reads
    // 50 * 100.02 / 100 after the table.
    Machine().SetPosition({zero.x + 50, zero.y + 20, zero.z});
    Follow();
    EXPECT_NEAR(Counters().CurPosiX, 50.01, 2e-4);
    EXPECT_NEAR(Counters().CurPosiY, 20, 2e-4); // no Y pairs: unchanged
}

// Rows that would read a 10 mm move as 9000: the OK is refused as a load of
// the file would refuse it, naming the line and the value; nothing is
// written or put in use, and the rows stay in the editor.
TEST_F(ConfigTables, PerAxisTableBeyondAScaleErrorIsNotSaved) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComp, 1);
    QTest::mouseClick(d->cmd3dCompSet, Qt::LeftButton);
    ASSERT_TRUE(d->pnl3dComp->isVisible());
    TypeCell(*d, 1, 0, "-90000");
    TypeCell(*d, 1, 1, "-10");
    TypeCell(*d, 2, 0, "90000");
    TypeCell(*d, 2, 1, "10");
    const std::string before = ProgramFile("COMP.SET");
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, TableNotUsed(1880) +
                                    (platform::files::ProgramFolder() / "COMP.SET").string() +
                                    ", line 1, field 1: \"-90000\"");
    EXPECT_TRUE(d->pnl3dComp->isVisible());
    EXPECT_EQ(Cell(*d, 2, 0), "90000");
    EXPECT_EQ(ProgramFile("COMP.SET"), before);
    EXPECT_EQ(AppReach::Counters(*application).Context().comp.CompTable[1][1], 0);
}

TEST_F(ConfigTables, CoordinateTableTakesItsColumnCountAndTheGridShowsItsNodes) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComp, 2);
    QTest::mouseClick(d->cmd3DCoordComp, Qt::LeftButton);
    ASSERT_TRUE(d->pnl3dComp->isVisible());
    EXPECT_EQ(d->grdComp->columnCount(), 5);
    EXPECT_EQ(Cell(*d, 1, 0), "X");
    TypeCell(*d, 1, 1, "10");
    TypeCell(*d, 1, 2, "20");
    TypeCell(*d, 2, 0, "100");
    TypeCell(*d, 2, 1, "100.01");
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    const std::string file = ProgramFile("COMP2.SET");
    EXPECT_EQ(file.substr(0, file.find('\r')), ",000010.00000,000020.00000, , ");
    EXPECT_FLOAT_EQ(AppReach::Counters(*application).Context().comp.CompGridX[2][2], 100.01f);

    Pick(d->cboComp, 3);
    QTest::mouseClick(d->cmd3DCoordCompXY, Qt::LeftButton);
    EXPECT_EQ(d->grdComp->rowCount(), 1230);
    EXPECT_EQ(Cell(*d, 0, 4), "X Calibrate");
    const counters::KorrNode& n = AppReach::Counters(*application).Context().comp.KorrErrGrid[36];
    EXPECT_EQ(Cell(*d, 36, 2), platform::basic::CStr(n.X));
    EXPECT_EQ(Cell(*d, 36, 4), platform::basic::CStr(n.X + n.DX));
    // Read-only: typing changes nothing.
    d->grdComp->setCurrentCell(36, 2);
    QTest::keyClicks(d->grdComp, "5");
    QTest::keyClick(d->grdComp, Qt::Key_Delete);
    EXPECT_FALSE(d->mskComp->isVisible());
    EXPECT_EQ(Cell(*d, 36, 2), platform::basic::CStr(n.X));
}

// The X table opened by its button after the Y table was shown: its OK
// writes the X table's file and leaves the Y table's alone.
TEST_F(ConfigTables, XTableOpenedAfterTheYTableIsSavedAsTheXTable) {
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComp, 2);
    QTest::mouseClick(d->cmd3DCoordCompY, Qt::LeftButton);
    ASSERT_EQ(Cell(*d, 1, 0), "Y");
    QTest::mouseClick(d->cmd3dCompQuit, Qt::LeftButton);
    const std::string yFile = ProgramFile("COMP3.SET");
    QTest::mouseClick(d->cmd3DCoordComp, Qt::LeftButton);
    ASSERT_TRUE(d->pnl3dComp->isVisible());
    EXPECT_EQ(Cell(*d, 1, 0), "X");
    EXPECT_EQ(d->grdComp->columnCount(), 5);
    EXPECT_EQ(d->grdComp->currentRow(), 1);
    EXPECT_EQ(d->grdComp->currentColumn(), 1);
    TypeCell(*d, 1, 1, "30");
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    EXPECT_FALSE(d->pnl3dComp->isVisible());
    const std::string xFile = ProgramFile("COMP2.SET");
    EXPECT_EQ(xFile.substr(0, 14), ",000030.00000,");
    EXPECT_EQ(ProgramFile("COMP3.SET"), yFile);
}

// A table file whose numbers a scale error cannot make is refused when the
// editor opens it, as at start, but its rows stay in the editor to mend:
// the value named is changed, and the table saved and put in use.
TEST_F(ConfigTables, TableBeyondAScaleErrorOpensWithItsRowsToMend) {
    WriteCompSet({{1, "-900000.0000,-01000.00000,-00000.00000,-00000.00000,-00000.00000,"
                      "-00000.00000"},
                  {2, "900000.00000,001000.00000,-00000.00000,-00000.00000,-00000.00000,"
                      "-00000.00000"}});
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComp, 1);
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dCompSet, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, TableNotUsed(1880) +
                                    (platform::files::ProgramFolder() / "COMP.SET").string() +
                                    ", line 1, field 1: \"-900000.0000\"");
    auto& comp = AppReach::Counters(*application).Context().comp;
    EXPECT_EQ(comp.CompTable[1][1], 0);
    ASSERT_TRUE(d->pnl3dComp->isVisible());
    // The cells show the values, not the fields' text.
    EXPECT_EQ(Cell(*d, 1, 0), "-900000");
    EXPECT_EQ(Cell(*d, 2, 1), "1000");
    // Corrections of 10 um at both ends: taken.
    ui.shown.clear();
    TypeCell(*d, 1, 0, "-1000");
    TypeCell(*d, 1, 1, "-1000.01");
    TypeCell(*d, 2, 0, "1000.01");
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_FALSE(d->pnl3dComp->isVisible());
    EXPECT_FLOAT_EQ(comp.CompTable[1][1], -1000);
    EXPECT_FLOAT_EQ(comp.CompTable[2][1], 1000.01f);
}

TEST_F(ConfigTables, DamagedTableRefusedAndFailedSaveKeepsFileAndTable) {
    auto& comp = AppReach::Counters(*application).Context().comp;
    comp.CompTable[2][1] = 7;
    WriteCompSet({{5, "000001.00000,abc         ,000000.00000,000000.00000,000000.00000,"
                      "000000.00000"}});
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComp, 1);
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dCompSet, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string file = (platform::files::ProgramFolder() / "COMP.SET").string();
    EXPECT_EQ(ui.shown[0].text, TableNotUsed(1881) + file + ", line 5, field 2: \"abc\"");
    EXPECT_EQ(comp.CompTable[2][1], 7);
    // A file cut midway is refused at its last line.
    ASSERT_TRUE(platform::files::ReplaceFile(platform::files::ProgramFolder() / "COMP.SET",
                                             "\r\n\r\n\r\n\r\n000001.00000,000002.0"));
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dCompSet, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, TableNotUsed(1884) + file + ", line 5, field 2: \"000002.0\"");
    EXPECT_EQ(comp.CompTable[2][1], 7);

    // A save that cannot be written keeps the file and the table in use.
    TypeCell(*d, 1, 0, "1");
    const std::string before = ProgramFile("COMP.SET");
    filefaults::FailWritesUnder(platform::files::ProgramFolder());
    ui.shown.clear();
    QTest::mouseClick(d->cmd3dCompOK, Qt::LeftButton);
    filefaults::Clear();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind("ERROR CODE IS 75\r\n", 0), 0u) << ui.shown[0].text;
    EXPECT_TRUE(d->pnl3dComp->isVisible());
    EXPECT_EQ(ProgramFile("COMP.SET"), before);
    EXPECT_EQ(comp.CompTable[2][1], 7);
    EXPECT_EQ(comp.CompTable[1][1], 0);
}

TEST_F(ConfigProgram, InchFromTheSystemSettingsSwitchesBothWindowsAndSurvivesARestart) {
    ShowFrame();
    ChooseMenuItem(Main(), Main().MenuItem("SYS_SET"));
    auto* s = Main().findChild<config::frmVESYSST*>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isVisible());
    EXPECT_TRUE(s->Option1->isChecked());
    QTest::mouseClick(s->Option2, Qt::LeftButton);
    counters::frmCounter* counter = application->CounterWindow();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->OptINCH->isChecked());
    EXPECT_EQ(AppReach::Counters(*application).Context().ks.Unit, "INCH");
    auto unitShown = [this] {
        return std::make_pair(
            Main().findChild<QLabel*>("UnitPanel")->text().toStdString(),
            VemmPanel(MeasuringWindowOf(*application), "Unit")->text().toStdString());
    };
    EXPECT_EQ(unitShown(), std::make_pair(std::string("INCH"), std::string("INCH")));
    Machine().SetPosition({zero.x + 25.4, zero.y + 50.8, zero.z});
    Follow();
    EXPECT_NEAR(Counters().CurPosiX, 1.0, 1e-4);
    EXPECT_NEAR(Counters().CurPosiY, 2.0, 1e-4);
    QTest::mouseClick(s->Command4, Qt::LeftButton);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(Setting("Unit"), "1");
    EXPECT_EQ(Setting("Xoffset"), "1"); // millimetres whatever the unit
    // After a restart in inch the same move reads the same.
    Restart();
    zero = Machine().Position();
    EXPECT_EQ(AppReach::Counters(*application).Context().ks.Unit, "INCH");
    EXPECT_EQ(unitShown(), std::make_pair(std::string("INCH"), std::string("INCH")));
    Machine().SetPosition({zero.x + 25.4, zero.y + 50.8, zero.z});
    Follow();
    EXPECT_NEAR(Counters().CurPosiX, 1.0, 1e-4);
    EXPECT_NEAR(Counters().CurPosiY, 2.0, 1e-4);
    // And back to millimetres from the counter window.
    ShowFrame();
    QTest::mouseClick(application->CounterWindow()->OptMM, Qt::LeftButton);
    EXPECT_EQ(unitShown(), std::make_pair(std::string("mm"), std::string("mm")));
}

// The direction options turn an axis at once, before OK: X reversed counts
// a move of the stage to +X down, and X positive again counts it up; OK
// stores the directions, the factors with their signs and the decimals.
TEST_F(ConfigProgram, DirectionOptionsTurnTheAxisAtOnceAndOkStoresThem) {
    ShowFrame();
    ChooseMenuItem(Main(), Main().MenuItem("SYS_SET"));
    auto* s = Main().findChild<config::frmVESYSST*>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Option8->isChecked());
    struct Step {
        QRadioButton* option;
        double sign;
    };
    for (const Step& step : {Step{s->Option9, -1}, Step{s->Option8, 1}, Step{s->Option9, -1}}) {
        QTest::mouseClick(step.option, Qt::LeftButton);
        ASSERT_TRUE(step.option->isChecked());
        EXPECT_FLOAT_EQ(Counters().Xoffset, static_cast<float>(step.sign));
        Machine().SetPosition(zero);
        Follow();
        const double from = Counters().CurPosiX;
        Machine().SetPosition({zero.x + 3, zero.y, zero.z});
        Follow();
        EXPECT_NEAR(Counters().CurPosiX - from, 3 * step.sign, 1e-4);
    }
    QTest::mouseClick(s->Option5, Qt::LeftButton);
    QTest::mouseClick(s->Command4, Qt::LeftButton);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(Setting("AxisX"), "1");
    EXPECT_EQ(Setting("Xoffset"), "-1");
    EXPECT_EQ(Setting("AxisY"), "0");
    EXPECT_EQ(Setting("Decimals"), "5");
    EXPECT_EQ(Counters().DecimalFmt, "   0.00000  ");
}

struct ConfigKeeps : ConfigProgram {
    ConfigKeeps() { settings = {{"LinearCard", "B"}, {"AdMEMO", "OFF"}}; }
};

// OK stores what the boxes show and puts back what it found: the memo
// switch as stored, the polling timer's state, and factors typed in
// millimetres while the display is in inch.
TEST_F(ConfigKeeps, OkKeepsTheMemoSwitchThePollingAndMillimetreFactors) {
    ShowFrame();
    QTest::mouseClick(application->CounterWindow()->OptINCH, Qt::LeftButton);
    ASSERT_EQ(AppReach::Counters(*application).Context().ks.Unit, "INCH");
    MeasuringWindowOf(*application)->SetPolling(true);
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cboMemoAD->currentText(), "OFF");
    Type(d->txtXOffset, "2");
    Pick(d->cboSetABS, 1);
    ASSERT_EQ(MeasuringWindowOf(*application)->Settings().CurveType, 1); // load's default
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Setting("AdMEMO"), "OFF");
    EXPECT_EQ(Setting("Xoffset"), "2");
    EXPECT_EQ(Setting("CurveType"), "0");
    EXPECT_EQ(Setting("CroseHairType"), "1");
    // The display switches are in force at once, not only after a restart.
    const auto& shownSettings = MeasuringWindowOf(*application)->Settings();
    EXPECT_EQ(shownSettings.AdMEMO, 0);
    EXPECT_EQ(shownSettings.CurveType, 0);
    EXPECT_FALSE(shownSettings.SetABS);
    EXPECT_EQ(Setting("SetABS"), "False");
    EXPECT_NEAR(Counters().Xoffset, 2 / 25.4, 1e-6);
    EXPECT_TRUE(MeasuringWindowOf(*application)->PollingOn());
    MeasuringWindowOf(*application)->SetPolling(false);
}

struct ConfigOnMotorisedStage : ConfigProgram {
    ConfigOnMotorisedStage() {
        settings = {{"LinearCard", "O"}, {"GalilDMC", "1"}, {"Zoffset", "-0.5"}};
    }
};

// On the motorised stage no factor may reverse its axis: a stored negative
// factor is told at the showing and shown positive, a typed one as soon as
// it reads negative ("-2" of "-2.5"); -0 is no negative number.
TEST_F(ConfigOnMotorisedStage, NegativeFactorsAreToldAndMadePositive) {
    ASSERT_EQ(Counters().LinearCard, "O");
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1409));
    EXPECT_EQ(d->txtZOffset->text(), "0.5");
    ui.shown.clear();
    Type(d->txtXOffset, "-2.5");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1409));
    EXPECT_EQ(d->txtXOffset->text(), "2.5");
    ui.shown.clear();
    Type(d->txtYOffset, "-0");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(d->txtYOffset->text(), "-0");
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_EQ(Setting("Xoffset"), "2.5");
    EXPECT_EQ(Setting("Zoffset"), "0.5");
}

struct ConfigOnBoxH : ConfigProgram {
    // The box answers each request with the scales' positions.
    ConfigOnBoxH() { settings = {{"LinearCard", "H"}}; }
};

// The counters show the stage wherever it goes: the box's readings less
// the software zero move with the stage.
TEST_F(ConfigOnBoxH, CountersFollowTheStage) {
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    ShowFrame();
    auto shown = [this] {
        const auto& cs = Counters();
        return Vec3{cs.CurPosiX - cs.PosiOffsetX, cs.CurPosiY - cs.PosiOffsetY,
                    cs.CurPosiZ - cs.PosiOffsetZ};
    };
    Follow();
    const Vec3 start = shown();
    for (const Vec3 d : {Vec3{12.5, -7.25, 3}, Vec3{-40.125, 22.5, -6.5}}) {
        Machine().SetPosition({zero.x + d.x, zero.y + d.y, zero.z + d.z});
        Follow();
        EXPECT_NEAR(shown().x - start.x, d.x, 2e-3);
        EXPECT_NEAR(shown().y - start.y, d.y, 2e-3);
        EXPECT_NEAR(shown().z - start.z, d.z, 2e-3);
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
}

struct ConfigOnBoxHWrongLength : ConfigProgram {
    // The "H" box sends 37-character records; the settings say 41.
    ConfigOnBoxHWrongLength() { settings = {{"LinearCard", "H"}, {"ComInStriLeng", "41"}}; }
};

// A record length that is not the box's drops every record: the counters
// cannot follow, and the operator is told so once, naming the length.
TEST_F(ConfigOnBoxHWrongLength, RecordsThatDoNotMatchAreReportedOnce) {
    ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    ShowFrame();
    const float before = Counters().CurPosiX;
    Machine().SetPosition({zero.x + 12.5, zero.y, zero.z});
    Follow();
    Follow();
    EXPECT_EQ(Counters().CurPosiX, before);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1667) + "\r\n" + shell::GetMsgText(1668) + " 41");
}

namespace {

// The "D" box on port 1, whose line another program holds when this one
// starts; port 2 is free.
struct ConfigOnHeldLine : ConfigProgram {
    platform::serial::PtyPair held, free;
    platform::serial::SerialPort holder;
    ConfigOnHeldLine() {
        settings = {{"LinearCard", "D"}, {"PortNo", "1"}, {"ComInStriLeng", "41"}};
    }
    void BeforeStart() override {
        ConfigProgram::BeforeStart();
        using platform::profile::WritePrivateProfileString;
        WritePrivateProfileString("SERIAL", "SimulatedBox", "0", "Tav25D.INI");
        WritePrivateProfileString("SERIAL", "COM1", held.SlaveName(), "Tav25D.INI");
        WritePrivateProfileString("SERIAL", "COM2", free.SlaveName(), "Tav25D.INI");
        holder.SetDeviceOverride(held.SlaveName());
        holder.binaryInput = true;
        holder.SetPortOpen(true);
    }
};

} // namespace

// The operator is told once which line is held, the holder keeps it, and
// the program goes on: the configuration moves the box to a free port.
TEST_F(ConfigOnHeldLine, TheHeldLineIsSaidOnceAndAnotherPortCanBeChosen) {
    ShowFrame();
    Follow();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1835) + "\r\nCOM1: " + held.SlaveName());
    EXPECT_FALSE(Counters().Comm1.PortOpen);
    EXPECT_EQ(ReadAtLeast(held, 1, 200), "");
    held.Write("1234\r\n");
    ASSERT_TRUE(holder.WaitForInput(6, 2000));
    EXPECT_EQ(holder.Input(), "1234\r\n");

    ui.shown.clear();
    config::frmVECONFIG* d = OpenConfig("ZEBO");
    ASSERT_NE(d, nullptr);
    Pick(d->cboComPortNo, 1);
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_EQ(Setting("PortNo"), "2");
    const counters::CommPort& c1 = Counters().Comm1;
    ASSERT_TRUE(c1.PortOpen);
    ASSERT_TRUE(c1.Line);
    EXPECT_EQ(c1.Line->DeviceName(), free.SlaveName());
    EXPECT_TRUE(holder.PortOpen());
}
