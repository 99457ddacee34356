// The running program on the simulated machine: an element command chosen
// from the menu or the toolbar, points touched with the probe, the element
// on the stack.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "SpreadsheetBookReach.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "WorkbookReader.h"
#include "dialogs/Form10.h"
#include "dialogs/frmExcelSet.h"
#include "kernel/ElementMemory.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct RunningProgram : ProgramFixture {};

// Runs `during`, cancelling every modal dialog it opens; gives back the
// dialogs' names in the order they came.
std::vector<std::string> CancellingDialogs(const std::function<void()>& during) {
    std::vector<std::string> cancelled;
    QTimer hand;
    hand.setInterval(5);
    QObject::connect(&hand, &QTimer::timeout, [&cancelled] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        cancelled.push_back(d->objectName().toStdString());
        d->reject();
    });
    hand.start();
    during();
    return cancelled;
}

} // namespace

TEST_F(RunningProgram, PointFromTheMenuTouchedOnce) {
    auto& cs = AppReach::Counters(*application).State();
    cs.PosiOffsetX = 10, cs.PosiOffsetY = 20, cs.PosiOffsetZ = 1;
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    auto& cycle = AppReach::Cycle(*application);
    EXPECT_EQ(cycle.State().CurMeasuCode, "111");
    EXPECT_EQ(
        MeasuringWindowOf(*application)->findChild<QLabel*>("Panel3D12")->text().toStdString(),
        shell::GetMsgText(461));
    Touch({120, 100, 10}, {0, 0, -1});
    const Vec3 at = Machine().LatchedPosition();
    const auto& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "PT");
    EXPECT_NEAR(r.V1, at.x - zero.x - 10, 1e-3);
    EXPECT_NEAR(r.V2, at.y - zero.y - 20, 1e-3);
    EXPECT_NEAR(r.V3, at.z - zero.z - 1, 1e-3);
    EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "1");
    // Reported: measure number 1 (the new drawing) in ring slot 1, with the
    // touched point in its block, and the next measurement numbered 2.
    EXPECT_EQ(r.RingNo, 1);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 2);
    const auto& doc = AppReach::Reports(*application).Document();
    const int16_t block = doc.ResultTextNos[1];
    ASSERT_GE(block, 1);
    const auto& rec = doc.ResultRecords[static_cast<size_t>(block)];
    EXPECT_EQ(rec.PtCount, 1);
    EXPECT_NEAR(rec.Pts[1].X, r.V1, 1e-6);
    EXPECT_EQ(rec.Name.rfind("No. 1", 0), 0u) << rec.Name;
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

TEST_F(RunningProgram, LineFromTheToolbarAlongThePlateEdge) {
    AppReach::Cycle(*application).State().ProbeDia = 2;
    application->MainWindow()->Toolbar1_ButtonClick("Line");
    auto& cycle = AppReach::Cycle(*application);
    ASSERT_EQ(cycle.State().CurMeasuCode, "121");
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 2);
    // The wait window: the probe backed off the face, its position taken.
    const auto operatorHand = AnswerWaitWindow({200, 35, -10});
    Touch({80, 35, -10}, {0, 1, 0});
    Touch({200, 35, -10}, {0, 1, 0});
    EXPECT_EQ(waitsAnswered, 1);
    const auto& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "LI");
    EXPECT_NEAR(r.V4, 1, 1e-6);
    EXPECT_NEAR(r.V5, 0, 1e-5);
    EXPECT_NEAR(r.V2, 40 - zero.y, 2e-3); // the true face, the probe radius taken off
    EXPECT_NEAR(r.V8, 0, 1e-6);
    EXPECT_NEAR(r.V7, 120, 2e-3);
    // The block of a probed line keeps its position before compensation.
    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[r.RingNo])];
    EXPECT_EQ(rec.ProbeFlag, -1);
    ASSERT_EQ(rec.RefValues.size(), 3u);
    EXPECT_NEAR(rec.RefValues[2], 39 - zero.y, 2e-3);
}

// One point of a line touched, then the mode left with Quit: Delete Last
// has nothing to give back, so it is greyed, and the idle count stays 0.
TEST_F(RunningProgram, QuitLeavesNothingForDeleteLast) {
    const auto operatorHand = TouchOnePointOfALine();
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    ASSERT_TRUE(VemmButton(vemm, "Command3D4")->isEnabled());
    QTest::mouseClick(vemm->findChild<QPushButton*>("cmdQuit"), Qt::LeftButton);
    EXPECT_FALSE(VemmButton(vemm, "Command3D4")->isEnabled());
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 0);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
}

// With ProgStartClear the new drawing comes with a chosen program: opening
// the program window and cancelling, from the toolbar or the measuring
// window, leaves the measured point, its block and the measure number.
TEST_F(RunningProgram, ProgramChoiceCancelledKeepsTheMeasurement) {
    platform::profile::WritePrivateProfileString("SYSTEM", "ProgStartClear", "1", "Tav25D.INI");
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    QTest::mouseClick(vemm->findChild<QPushButton*>("cmdQuit"), Qt::LeftButton);
    auto& cycle = AppReach::Cycle(*application);
    ASSERT_EQ(cycle.Get_MeasuNo(), 2);
    const auto* outline = ResultDocumentOf(*application)->tvOutLine;
    const int nodes = outline->topLevelItemCount();
    ASSERT_GE(nodes, 1);
    const std::vector<std::string> cancelled = CancellingDialogs([&] {
        application->MainWindow()->ToolbarButton("Repeat")->trigger();
        QTest::mouseClick(vemm->findChild<QPushButton*>("Command3D8"), Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, (std::vector<std::string>{"CMDialog1", "frmVEREPEAT"}));
    EXPECT_EQ(cycle.Get_MeasuNo(), 2);
    EXPECT_EQ(outline->topLevelItemCount(), nodes);
    // A program chosen starts on the new drawing.
    ASSERT_TRUE(
        partprogram::SaveProgram(platform::files::ProgramFolder() / "ONE.REP", {"#111", "#999"}));
    OpenFromRunButton(vemm, "one.rep");
    EXPECT_EQ(cycle.Get_MeasuNo(), 1);
    EXPECT_EQ(outline->topLevelItemCount(), 0);
}

// Take Point with a point command armed and the stage resting on a spot of
// the part records the point there at the first press: after the result
// display window was opened from the window menu, and after the choice of a
// program file was cancelled (no program was opened, so no press is kept
// back for one).
TEST_F(RunningProgram, FirstTakePointRecordsThePoint) {
    ShowFrame();
    shell::MDIFormType* main = application->MainWindow();
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    const struct {
        const char* before;
        std::function<void()> open;
    } cases[] = {
        {"the result display window",
         [&] {
             ChooseMenuItem(*main, main->MenuItem("mnuResultShow"));
             ASSERT_NE(Shown("frmRESULT"), nullptr);
         }},
        {"a cancelled program choice",
         [&] {
             EXPECT_EQ(CancellingDialogs([&] { main->ToolbarButton("Repeat")->trigger(); }),
                       std::vector<std::string>{"CMDialog1"});
         }},
    };
    double x = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_NO_FATAL_FAILURE(c.open());
        Click(VemmPicture(vemm, 2)); // Point
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "111");
        x += 5;
        Machine().SetPosition({x, 90, 10});
        AppReach::PollOnce(*application);
        const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
        UserClick(VemmButton(vemm, "cmdPointInput"));
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo + 1);
        const auto& r = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(r.Type, "PT");
        EXPECT_NEAR(r.V1, x - zero.x, 1e-3);
        EXPECT_NEAR(r.V2, 90 - zero.y, 1e-3);
        EXPECT_NEAR(r.V3, 10 - zero.z, 1e-3);
        Click(VemmButton(vemm, "cmdQuit"));
    }
}

namespace {

// The measuring window's periphery in the running program: three points
// typed as step lines and touched, their X, Y, Z in three rows of the
// workbook from the chosen start cell; the result log printed to PDF; the
// display unit switched to inches and back.
TEST_F(RunningProgram, SpreadsheetRowsPrintoutAndUnitSwitch) {
    auto* vemm = MeasuringWindowOf(*application);
    auto* main = application->MainWindow();
    main->Toolbar1_ButtonClick("Excel");
    ASSERT_TRUE(application->State().ExcelLinkOn);
    auto* orientation = main->findChild<dialogs::frmExcelSet*>("frmExcelSet");
    ASSERT_NE(orientation, nullptr);
    orientation->optExcelColumn->setChecked(true); // a measurement fills a row
    orientation->Command1->click();
    report::SpreadsheetBook* book = application->Parts().book.get();
    ASSERT_NE(book, nullptr);
    SpreadsheetBookReach::Sheet(*book).Activate(5, 3); // the operator picks C5 in the sheet window

    const Vec3 places[] = {{120, 100, 10}, {135, 100, 10}, {150, 110, 10}};
    std::vector<Vec3> touched;
    for (const Vec3& at : places) {
        VemmEntry(vemm)->setText("#111/XYZ");
        QTest::keyClick(VemmEntry(vemm), Qt::Key_Return);
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "111");
        Touch(at, {0, 0, -1});
        const Vec3 p = Machine().LatchedPosition();
        touched.push_back({p.x - zero.x, p.y - zero.y, p.z - zero.z});
    }
    const Workbook saved = ReadWorkbook(SpreadsheetBookReach::Path(*book));
    ASSERT_TRUE(saved.ok) << saved.error;
    for (int i = 0; i < 3; ++i) {
        // Reported as absolute values ([SYSTEM] SetABS 1 by default).
        const double expected[] = {std::fabs(touched[i].x), std::fabs(touched[i].y),
                                   std::fabs(touched[i].z)};
        for (int c = 0; c < 3; ++c) {
            auto cell = saved.cells.find({5 + i, 3 + c});
            ASSERT_NE(cell, saved.cells.end()) << "row " << 5 + i << " col " << 3 + c;
            ASSERT_TRUE(cell->second.number);
            EXPECT_NEAR(cell->second.value, expected[c], 1e-3);
        }
    }
    EXPECT_EQ(saved.cells.size(), 9u) << DumpCells(saved);

    // Tolerance mode on puts its heading on the result log; the log's
    // printout reads back.
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D24"), Qt::LeftButton);
    const std::string log = AppReach::Cycle(*application).Model().Text1;
    ASSERT_EQ(log.rfind(shell::GetMsgText(391) + "\r\n---", 0), 0u) << log;
    ASSERT_TRUE(VemmButton(vemm, "Command3D13")->isEnabled());
    const auto pdf = home.file("log.pdf");
    ASSERT_TRUE(vemm->Command3D13_Click(pdf.string()));
    const std::string printed = PdfText(pdf);
    EXPECT_NE(printed.find("Page: 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find(shell::GetMsgText(391)), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::string(76, '-')), std::string::npos) << printed;

    // Inches and back: the stack, the axis factors and the display follow.
    auto& cs = AppReach::Counters(*application).State();
    const float xFactor = cs.Xoffset;
    const float x = AppReach::Kernel(*application).ElemStack[1].V1;
    QTest::mouseClick(VemmPanel(vemm, "Unit"), Qt::LeftButton);
    EXPECT_EQ(VemmPanel(vemm, "Unit")->text(), "INCH");
    EXPECT_EQ(main->findChild<QLabel*>("UnitPanel")->text(), "INCH");
    EXPECT_FLOAT_EQ(cs.Xoffset, static_cast<float>(xFactor / 25.4));
    EXPECT_NEAR(AppReach::Kernel(*application).ElemStack[1].V1, x / 25.4, 1e-5);
    EXPECT_EQ(cs.DecimalFmt, "   0.00000  ");
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D21"), Qt::LeftButton);
    EXPECT_EQ(VemmPanel(vemm, "Unit")->text(), "mm");
    EXPECT_EQ(main->findChild<QLabel*>("UnitPanel")->text(), "mm");
    EXPECT_FLOAT_EQ(cs.Xoffset, xFactor);
    EXPECT_NEAR(AppReach::Kernel(*application).ElemStack[1].V1, x, 1e-4);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// The counter window and the measuring window switch one unit: whichever is
// used, every length is converted once and both windows show the new unit.
TEST_F(RunningProgram, BothUnitSwitchesConvertOnceAndAgree) {
    auto* vemm = MeasuringWindowOf(*application);
    auto* counter = application->CounterWindow();
    auto& cs = AppReach::Counters(*application).State();
    auto& probe = AppReach::Cycle(*application).State().ProbeDia;
    probe = 2;
    ASSERT_TRUE(vemm->SetOrgProbeDimeter(25, false));
    vemm->Redraw();
    const float xFactor = cs.Xoffset;

    counter->OptINCH->click();
    EXPECT_EQ(VemmPanel(vemm, "Unit")->text(), "INCH");
    EXPECT_FLOAT_EQ(probe, static_cast<float>(2 / 25.4));
    EXPECT_FLOAT_EQ(vemm->OrgProbeDimeter(), static_cast<float>(25 / 25.4));
    EXPECT_FLOAT_EQ(cs.Xoffset, static_cast<float>(xFactor / 25.4));
    EXPECT_EQ(vemm->findChild<QLabel*>("pnlProbeDimeter")->text(), "0.0787");

    QTest::mouseClick(VemmPanel(vemm, "Unit"),
                      Qt::LeftButton); // back to mm from the measuring window
    EXPECT_TRUE(counter->OptMM->isChecked());
    EXPECT_EQ(counter->SPlmmX->text(), "mm");
    EXPECT_NEAR(probe, 2, 1e-6);
    EXPECT_NEAR(vemm->OrgProbeDimeter(), 25, 1e-5);
    EXPECT_FLOAT_EQ(cs.Xoffset, xFactor);
    EXPECT_EQ(vemm->findChild<QLabel*>("pnlProbeDimeter")->text(), "2.000");
}

// The reference sphere's diameter on its keypad, typed in the unit shown: a
// diameter no sphere has is refused with the range, the keypad stays and
// nothing is stored; a good one goes into the settings in millimetres and is
// held in the unit of the stored lengths.
TEST_F(RunningProgram, TheSphereKeypadTakesOnlyASpheresDiameter) {
    auto* vemm = MeasuringWindowOf(*application);
    ASSERT_TRUE(vemm->SetOrgProbeDimeter(25, false));
    ShowFrame();
    // The entries typed one after the other until the keypad closes (the
    // last one left standing is cancelled); what the keypad showed first.
    auto keypad = [&](const std::vector<const char*>& entries) {
        QString shown;
        WhenModal("Form4", [&](QWidget& w) {
            auto* text = w.findChild<QLineEdit*>("Text1");
            shown = text->text();
            for (const char* e : entries) {
                text->clear();
                QTest::keyClicks(text, e);
                QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
                if (!w.isVisible()) return;
            }
            QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
        });
        ChooseMenuItem(*application->MainWindow(),
                       application->MainWindow()->MenuItem("OrgDimeter"));
        return shown.toDouble();
    };
    auto ini = [] {
        return platform::profile::GetPrivateProfileString("SYSTEM", "OrgProbeDimeter", "", 32,
                                                          "Tav25D.INI");
    };
    // The refusal with the bounds in the unit shown.
    auto range = [this](const char* lo, const char* hi) {
        return platform::basic::Replace(
            platform::basic::Replace(shell::GetMsgText(1882, &ui), "%1", lo), "%2", hi);
    };
    const std::string before = ini();
    EXPECT_DOUBLE_EQ(keypad({"0", "-1", "40000", "1E999", "abc"}), 25);
    ASSERT_EQ(ui.shown.size(), 5u);
    for (const auto& box : ui.shown)
        EXPECT_EQ(box.text, range("0.010 mm", "1000.000 mm"));
    EXPECT_EQ(vemm->OrgProbeDimeter(), 25);
    EXPECT_EQ(ini(), before);
    ui.shown.clear();
    keypad({"30"});
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(vemm->OrgProbeDimeter(), 30);
    EXPECT_EQ(ini(), "30");

    // In inches the keypad shows and takes inches; the window holds them.
    QTest::mouseClick(VemmPanel(vemm, "Unit"), Qt::LeftButton);
    ASSERT_EQ(VemmPanel(vemm, "Unit")->text(), "INCH");
    EXPECT_NEAR(keypad({"2000", "1"}), 30 / 25.4, 1e-5);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, range("0.0004 inch", "39.3700 inch"));
    EXPECT_FLOAT_EQ(vemm->OrgProbeDimeter(), 1);
    EXPECT_EQ(ini(), "25.4");
    QTest::mouseClick(VemmPanel(vemm, "Unit"), Qt::LeftButton);
    EXPECT_NEAR(vemm->OrgProbeDimeter(), 25.4, 1e-5);
}

// The memo button stores the newest element under the number typed on the
// keypad, in the element database of the program folder.
TEST_F(RunningProgram, MemoButtonStoresTheNewestElement) {
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    int keypads = 0;
    const auto operatorHand = AnswerShown<dialogs::Form10>([&](dialogs::Form10& keypad) {
        ++keypads;
        keypad.cm3DNum[1]->click();
        keypad.cm3DNum[2]->click();
        keypad.Command1->click();
    });
    VemmButton(MeasuringWindowOf(*application), "cmdMemo")->click();
    operatorHand->stop();
    EXPECT_EQ(keypads, 1);
    EXPECT_EQ(MeasuringWindowOf(*application)->findChild<QLineEdit*>("txtMNo")->text(), "12");
    // The result log names the store in the catalogue's words: "Memory No. 12".
    const std::string log = VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString();
    EXPECT_NE(log.find(shell::GetMsgText(352) + " 12"), std::string::npos) << log;
    EXPECT_EQ(log.find('?'), std::string::npos) << log;
    kernel::ElementMemory memo;
    const auto row = memo.Read(12);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Symbol, "PT");
    EXPECT_NEAR(row->D[0], AppReach::Kernel(*application).ElemStack[1].V1, 1e-4);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// A row the database has lost since it was opened: the store shows the
// database's refusal once (message 366, its code and text), writes no log
// line and leaves the file as it was.
TEST_F(RunningProgram, MemoStoreTheDatabaseRefusesIsToldOnce) {
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    auto storeUnder = [&](std::vector<int> digits) {
        const auto operatorHand = AnswerShown<dialogs::Form10>([&](dialogs::Form10& keypad) {
            for (int d : digits)
                keypad.cm3DNum[static_cast<size_t>(d)]->click();
            keypad.Command1->click();
        });
        VemmButton(MeasuringWindowOf(*application), "cmdMemo")->click();
        operatorHand->stop();
    };
    storeUnder({1, 1}); // opens the program's element memory
    ASSERT_TRUE(ui.shown.empty());
    {
        kernel::ElementMemory memo;
        memo.db().Prepare("DELETE FROM ELEMMEMO WHERE ADDRESSNO = 12").Run();
    }
    const std::string logBefore =
        VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString();
    storeUnder({1, 2});
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(366) + "12 is:\"", 0), 0u)
        << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find("element number 12"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString(), logBefore);
    kernel::ElementMemory memo;
    ASSERT_TRUE(memo.Read(11).has_value());
    EXPECT_EQ(memo.Read(11)->Symbol, "PT");
}

} // namespace
