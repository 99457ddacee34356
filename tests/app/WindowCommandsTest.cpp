// The main window's keys, buttons and menus in the running program: what
// the program has is enabled and does its work, the rest is greyed; the
// result document opened again; the counter card's Abort ending the program;
// item H judged in its position-tolerance dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "AppReach.h"
#include "CounterCardsReach.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "SpreadsheetBookReach.h"
#include "WorkbookReader.h"
#include "counters/PositionReader.h"
#include "dialogs/frmExcelSet.h"
#include "dialogs/newMeasu.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

using counters::CounterRuntimeReach;

namespace {

struct WindowCommands : ProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    QWidget* KeyButton(const std::string& key) {
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        return bar->widgetForAction(Main()->ToolbarButton(key));
    }
    std::string Armed() { return AppReach::Cycle(*application).State().CurMeasuCode; }
};

} // namespace

TEST_F(WindowCommands, KeysAndItemsOfMissingSubsystemsAreGreyed) {
    const char* keys[] = {"Point", "Line",  "Circle", "Arc",   "Curve", "XYZ",    "AB",
                          "Dist",  "Angle", "IR",     "RA",    "org",   "Axis",   "PlanALN",
                          "Probe", "auto",  "FREEZ",  "Light", "Excel", "Repeat", "Exit"};
    std::vector<std::string> greyed, hidden;
    for (const char* key : keys) {
        QAction* a = Main()->ToolbarButton(key);
        ASSERT_NE(a, nullptr) << key;
        if (!a->isEnabled()) greyed.push_back(key);
        if (!a->isVisible()) hidden.push_back(key);
    }
    // The scanner key only shows for a still picture.
    EXPECT_EQ(greyed, (std::vector<std::string>{"FREEZ"}));
    EXPECT_EQ(hidden, (std::vector<std::string>{"FREEZ"}));
    // Element items follow their command; the rest follow what they start.
    const std::pair<const char*, bool> items[] = {
        {"mPRG111", true},      {"mPRG141", true},        {"mPRG181", true},
        {"mnuPrg145", true},    {"mPRG118", true},        {"mPRG149", true},
        {"mPrg291", true},      {"BISECTION", true},      {"mnuStartDrawing", true},
        {"mnuGraphfile", true}, {"mnuImageSet", true},    {"mnuMachineSetting", false},
        {"repeat", true},       {"SYS_SET", true},        {"mnuResultShow", true},
        {"OVER", true},         {"mnuSTORG", true},       {"mnuPRG514", true},
        {"mnuPrg415", true},    {"mnuImageOrgSet", true}, {"learn", true},
        {"mPRG222", true}};
    for (const auto& [name, enabled] : items)
        EXPECT_EQ(Main()->MenuItem(name)->isEnabled(), enabled) << name;
    // A greyed key takes no click.
    QTest::mouseClick(KeyButton("FREEZ"), Qt::LeftButton);
    EXPECT_EQ(Armed(), "999");
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(WindowCommands, AutoKeyAutoButtonAndOutputItemsKey) {
    auto& state = application->State();
    state.FixedPointCount = true;
    // The toolbar key: the recognition with the open count, no panel.
    QTest::mouseClick(KeyButton("auto"), Qt::LeftButton);
    EXPECT_EQ(Armed(), "998");
    EXPECT_FALSE(state.FixedPointCount);
    EXPECT_TRUE(MeasuPanelOf(*application) == nullptr || !MeasuPanelOf(*application)->isVisible());
    EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "500");

    // The AUTO button: left as the key, right arms and shows the panel.
    VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    ASSERT_EQ(Armed(), "999");
    auto* autoButton = Main()->findChild<QToolButton*>("cmdAUTO");
    ASSERT_NE(autoButton, nullptr);
    QTest::mouseClick(autoButton, Qt::LeftButton);
    EXPECT_EQ(Armed(), "998");
    EXPECT_TRUE(MeasuPanelOf(*application) == nullptr || !MeasuPanelOf(*application)->isVisible());
    VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    QTest::mouseClick(autoButton, Qt::RightButton);
    EXPECT_EQ(Armed(), "998");
    ASSERT_NE(MeasuPanelOf(*application), nullptr);
    EXPECT_TRUE(MeasuPanelOf(*application)->isVisible());
    EXPECT_EQ(MeasuPanelOf(*application)->windowModality(), Qt::NonModal);
    MeasuPanelOf(*application)->hide();

    // "XYZ": the output-item panel, modal.
    QTest::mouseClick(KeyButton("XYZ"), Qt::LeftButton);
    EXPECT_TRUE(MeasuPanelOf(*application)->isVisible());
    EXPECT_EQ(MeasuPanelOf(*application)->windowModality(), Qt::ApplicationModal);
    MeasuPanelOf(*application)->hide();
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

TEST_F(WindowCommands, ResultDocumentOpensAgainWithElementIcons) {
    Main()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");

    auto* sub = qobject_cast<QMdiSubWindow*>(ResultDocumentOf(*application)->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ResultDocumentOf(*application), nullptr);

    QAction* show = Main()->MenuItem("mnuEditShow");
    ASSERT_TRUE(Main()->MenuItem("mnuWindowShow")->isVisible());
    ASSERT_TRUE(show->isVisible());
    show->trigger();
    resultdoc::frmEdit* edit = ResultDocumentOf(*application);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisibleTo(Main()));
    ASSERT_EQ(edit->tvOutLine->topLevelItemCount(), 1);
    QTreeWidgetItem* node = edit->tvOutLine->topLevelItem(0);
    EXPECT_EQ(node->text(0).toStdString().rfind("No. 1", 0), 0u);
    EXPECT_FALSE(node->icon(0).isNull());

    // A line measured into the reopened window: its own icon (kind 2). The
    // probe backs off towards where it came from when the line asks.
    Main()->MenuItem("mPRG121")->trigger();
    const auto hand = AnswerWaitWindowAtBackOff();
    Touch({80, 35, -10}, {0, 1, 0});
    Touch({200, 35, -10}, {0, 1, 0});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
    ASSERT_EQ(edit->tvOutLine->topLevelItemCount(), 2);
    const auto& doc = AppReach::Reports(*application).Document();
    const auto& point = doc.ResultRecords[static_cast<size_t>(doc.DocOrder.at(0))];
    const auto& line = doc.ResultRecords[static_cast<size_t>(doc.DocOrder.at(1))];
    EXPECT_EQ(edit->IconsOf(point), std::make_pair(11, 1));
    EXPECT_EQ(edit->IconsOf(line), std::make_pair(12, 2));
    EXPECT_FALSE(edit->tvOutLine->topLevelItem(1)->icon(0).isNull());
}

// The word card reports an error while its message is on: Abort ends the
// program (start folder restored, light levels kept) once the reading has
// returned, not from inside the polling tick.
TEST_F(WindowCommands, CounterCardAbortEndsTheProgram) {
    AppReach::Counters(*application).State().DispLinearErr = true;
    CounterRuntimeReach::SimLibs(AppReach::Counters(*application)).cardio.wordError = true;
    ui.answers.push_back(platform::vbAbort);
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(AppReach::Counters(*application).Context(), x, y, z, 0, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(549));
    EXPECT_FALSE(application->ProgramEnded()); // not from inside the reading
    EXPECT_FALSE(MeasuringWindowOf(*application)->PollingOn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return application->ProgramEnded(); }, 60000));
}

// Item H ticked: the position-tolerance dialog opens over the measured
// point with its position proposed as nominal; the typed tolerance judges it.
// OK writes the H lines, the close box none; the spreadsheet gets X and the
// seven H cells of each point.
TEST_F(WindowCommands, ItemHJudgedInItsDialog) {
    Main()->Toolbar1_ButtonClick("Excel");
    auto* orientation = Main()->findChild<dialogs::frmExcelSet*>("frmExcelSet");
    ASSERT_NE(orientation, nullptr);
    orientation->optExcelColumn->setChecked(true);
    orientation->Command1->click();
    SpreadsheetBookReach::Sheet(*application->Parts().book).Activate(1, 1);

    std::vector<std::string> judged;
    bool closeIt = false;
    const auto operatorHand = AnswerShown<dialogs::newMeasu>([&](dialogs::newMeasu& dlg) {
        dlg.UpperTol->clear();
        QTest::keyClicks(dlg.UpperTol, "0.5");
        judged.push_back(dlg.txtResult->text().toStdString());
        if (closeIt)
            dlg.close();
        else
            QTest::mouseClick(dlg.Command1, Qt::LeftButton);
    });
    for (int round = 0; round < 2; ++round) {
        closeIt = round == 1;
        QTest::mouseClick(KeyButton("Point"), Qt::LeftButton);
        auto& panel = AppReach::Cycle(*application).State().Panel;
        for (int i = 1; i < 50; ++i)
            panel.Check3D(i) = false;
        panel.Check3D(kernel::item::X) = true;
        panel.Check3D(kernel::item::H) = true;
        Touch({120.0 + 10 * round, 100, 10}, {0, 0, -1});
    }
    operatorHand->stop();
    // The nominal proposed to 0.1: the point lies within 0.15 of it.
    EXPECT_EQ(judged, (std::vector<std::string>{"OK", "OK"}));
    EXPECT_TRUE(ui.shown.empty());
    const auto& doc = AppReach::Reports(*application).Document();
    const std::string judgement = shell::GetMsgText(899);
    for (int16_t ring : {1, 2}) {
        const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[ring])];
        EXPECT_EQ(rec.DetailText.find(judgement) != std::string::npos, ring == 1) << rec.DetailText;
    }
    const Workbook saved = ReadWorkbook(SpreadsheetBookReach::Path(*application->Parts().book));
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.cells.size(), 16u) << DumpCells(saved);
}

// At start the simulated machine stands in a strip below the child windows,
// which stay whole in the frame; the output-item panel opens over the frame,
// below the menus and the toolbar, with a title bar.
TEST_F(WindowCommands, WindowsAtStartStandApart) {
    Main()->resize(1280, 900);
    Main()->show();
    application->ShowSimulatorWindow();
    QCoreApplication::processEvents();
    auto* dock = Main()->findChild<QDockWidget*>("SimulatorDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isAncestorOf(SimulatorWindowOf(*application)));
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(Main()->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    // Above the strip: no child window reaches below the frame's bottom.
    const int bottom = Main()->MdiArea()->height();
    for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList()) {
        EXPECT_LT(sub->geometry().bottom(), bottom) << sub->widget()->objectName().toStdString();
        EXPECT_GE(sub->geometry().top(), 0) << sub->widget()->objectName().toStdString();
    }
    // The window menu brings the strip back once closed.
    dock->close();
    QAction* toggle = dock->toggleViewAction();
    EXPECT_TRUE(Main()->MenuItem("mnuWindowShow")->menu()->actions().contains(toggle));
    toggle->trigger();
    EXPECT_TRUE(dock->isVisible());

    QTest::mouseClick(KeyButton("XYZ"), Qt::LeftButton);
    QWidget* panel = MeasuPanelOf(*application);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_GE(panel->pos().y(), Main()->MdiArea()->mapToGlobal(QPoint(0, 0)).y());
    panel->close();
}

// The result display window from the window menu: what the operator types
// there is the measuring window's result log, and the log's print button
// follows it.
TEST_F(WindowCommands, ResultWindowFeedsTheResultLog) {
    auto* vemm = MeasuringWindowOf(*application);
    ASSERT_FALSE(VemmButton(vemm, "Command3D13")->isEnabled());
    Main()->MenuItem("mnuResultShow")->trigger();
    auto* result = Main()->findChild<resultdoc::frmRESULT*>("frmRESULT");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->windowTitle().toStdString(), shell::GetMsgText(777));
    QTest::keyClicks(result->Text1, "Bore A");
    QTest::keyClick(result->Text1, Qt::Key_Return);
    QTest::keyClicks(result->Text1, "ok");
    EXPECT_EQ(AppReach::Cycle(*application).Model().Text1, "Bore A\r\nok");
    EXPECT_EQ(VemmLog(vemm)->toPlainText(), "Bore A\nok");
    EXPECT_TRUE(VemmButton(vemm, "Command3D13")->isEnabled());
    result->Text1->clear();
    EXPECT_FALSE(VemmButton(vemm, "Command3D13")->isEnabled());
    result->close();
}
