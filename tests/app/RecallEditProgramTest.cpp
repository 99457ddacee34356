// The element editor in the running program, as an operator uses it: a bore
// probed on the simulated part (stored by automatic storing), picked and
// double-clicked in the 3-D view, its diameter typed into the editor and
// written back by OK or Apply; the edit taught and replayed; inches; and a
// database that refuses the write.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CanvasPixel.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "app/MeasuringLink.h"
#include "app/ProgramLink.h"
#include "app/RecallEditLink.h"
#include "counters/frmCounter.h"
#include "kernel/ElementMemory.h"
#include "keyin/RecallEdit.h"
#include "keyin/dialogs/frmVERECALLedit.h"
#include "measuring/frmVEMM.h"
#include "programlines/ReEditLine.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {

// Two bores of the simulated part, touched 5 mm down; the first is 20 mm
// across.
const platform::sim::Vec3 kBore1{100, 80, -5};
const platform::sim::Vec3 kBore2{180, 70, -5};
constexpr double kBore1Dia = 20;

struct RecallEditProgram : ProgramFixture {
    void SetUp() override {
        CopyShippedSettings();
        ProgramFixture::SetUp();
    }
    view3d::Dx7Canvas& View() { return AppReach::View3D(*application).Window(); }
    view3d::GraphStore& Store() { return View().Scene().store; }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    kernel::ElementMemory& Memo() { return *AppReach::Program(*application).Memory(); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }

    // A circle from the element menu, four touches on the bore's wall.
    void ProbeBore(const Vec3& bore) {
        const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
        ProbeFromMenu(
            "mPRG141",
            {{bore, {1, 0, 0}}, {bore, {0, 1, 0}}, {bore, {-1, 0, 0}}, {bore, {0, -1, 0}}}, bore);
        ASSERT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    }
    // Zoom-all from the view's toolbar, then a double click on the rim of
    // the circle numbered `no`: the editor that opens.
    keyin::frmVERECALLedit* DoubleClickCircle(int no) {
        QAction* zoom = View().Button("ZoomA");
        QTest::mouseClick(View().findChild<QToolBar*>("Toolbar1")->widgetForAction(zoom),
                          Qt::LeftButton);
        const view3d::GraphElemRecord* r = Store().Rec(no);
        if (!r) return nullptr;
        const QPoint rim = CanvasPixel(View(), r->D[0] + r->D[6] / 2, r->D[1], r->D[2]);
        // A double click: the first click picks, the second (which QTest
        // sends as the double click alone) opens the editor.
        QTest::mouseClick(View().Canvas(), Qt::LeftButton, {}, rim);
        QTest::mouseDClick(View().Canvas(), Qt::LeftButton, {}, rim);
        return application->MainWindow()->findChild<keyin::frmVERECALLedit*>();
    }
    static double Shown(const QLineEdit* field) {
        const auto v = keyin::ReadEditNumber(field->text().toStdString());
        EXPECT_TRUE(v.has_value()) << field->objectName().toStdString();
        return v.value_or(NAN);
    }
    static void Type(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    bool EditorOpen() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keyin::frmVERECALLedit* e = application->MainWindow()->findChild<keyin::frmVERECALLedit*>();
        return e && e->isVisible();
    }
};

} // namespace

TEST_F(RecallEditProgram, PickedBoreEditedByOkAndASecondByApply) {
    ProbeBore(kBore1);
    ASSERT_EQ(Memo().Read(1)->Symbol, "CI");
    keyin::frmVERECALLedit* editor = DoubleClickCircle(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(Store().EditElemIdx, 1);
    EXPECT_EQ(editor->Text1->text(), "1");
    EXPECT_EQ(editor->Text2->text(), "1");
    EXPECT_EQ(editor->ElementName->text().toStdString(), Message(405));
    // The true centre (work coordinates are the scales' zero here) and
    // diameter; the circle lies in the X-Y working plane.
    EXPECT_NEAR(Shown(editor->DD[0]), kBore1.x - zero.x, 3e-3);
    EXPECT_NEAR(Shown(editor->DD[1]), kBore1.y - zero.y, 3e-3);
    EXPECT_NEAR(Shown(editor->DD[2]), 0, 1e-4);
    EXPECT_NEAR(Shown(editor->DD[6]), kBore1Dia, 3e-3);
    EXPECT_EQ(editor->TD[6]->text(), "D");

    Type(editor->DD[6], "20.5");
    QTest::mouseClick(editor->Command1, Qt::LeftButton);
    EXPECT_FALSE(EditorOpen());
    EXPECT_FLOAT_EQ(Memo().Read(1)->D[6], 20.5f);
    const view3d::GraphElemRecord* r1 = Store().Rec(1);
    ASSERT_NE(r1, nullptr);
    EXPECT_FLOAT_EQ(r1->D[6], 20.5f);
    // The circle's vertices rebuilt in place at the new radius.
    const auto& v = Store().VertsMC[r1->FirstVertex];
    EXPECT_NEAR(std::hypot(v.X - r1->D[0], -v.Y - r1->D[1]), 10.25, 1e-3);
    const kernel::ElemRecord& top = AppReach::Kernel(*application).ElemStack[1];
    EXPECT_EQ(top.Type, "CI");
    EXPECT_FLOAT_EQ(top.V7, 20.5f);
    EXPECT_NEAR(top.V1, kBore1.x - zero.x, 3e-3);

    // Apply on the second bore: its row and view change, the stack does not.
    ProbeBore(kBore2);
    const kernel::ElemRecord measured = AppReach::Kernel(*application).ElemStack[1];
    editor = DoubleClickCircle(2);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Text2->text(), "2");
    Type(editor->DD[6], "15");
    QTest::mouseClick(editor->Command4, Qt::LeftButton);
    EXPECT_TRUE(EditorOpen());
    EXPECT_FLOAT_EQ(Memo().Read(2)->D[6], 15);
    EXPECT_FLOAT_EQ(Store().Rec(2)->D[6], 15);
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V7, measured.V7);
    EXPECT_FLOAT_EQ(Memo().Read(1)->D[6], 20.5f); // the first bore stays as edited
    QTest::mouseClick(editor->Command2, Qt::LeftButton);
    EXPECT_FALSE(EditorOpen());
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

TEST_F(RecallEditProgram, TaughtEditReplaysAndADamagedLineIsRefusedBeforeTheRun) {
    ShowFrame();
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    ProbeBore(kBore1);
    keyin::frmVERECALLedit* editor = DoubleClickCircle(1);
    ASSERT_NE(editor, nullptr);
    Type(editor->DD[6], "21");
    QTest::mouseClick(editor->Command1, Qt::LeftButton);
    ASSERT_FLOAT_EQ(Memo().Read(1)->D[6], 21);

    // Taught: the circle, then the re-edit header and its thirteen values.
    auto& program = AppReach::Program(*application).Program();
    int header = -1;
    for (int i = 0; i < program.Count(); ++i)
        if (program.Line(i) == "#199") header = i;
    ASSERT_GE(header, 1);
    ASSERT_EQ(program.Line(0).rfind("#141", 0), 0u) << program.Line(0);
    const std::string line = program.Line(header + 1);
    const auto taught = partprogram::ReadReEditLine(line);
    ASSERT_TRUE(taught) << line;
    EXPECT_EQ(taught->no, 1);
    EXPECT_NEAR(taught->mm[0], kBore1.x - zero.x, 3e-3);
    EXPECT_NEAR(taught->mm[1], kBore1.y - zero.y, 3e-3);
    EXPECT_DOUBLE_EQ(taught->mm[6], 21);
    EXPECT_EQ(line.back(), ' ');
    ui.answers.push_back(platform::vbNo); // teaching ends unsaved
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);

    // A new drawing, the bore probed again: element 1 holds the measured
    // diameter; the replay writes the taught one back.
    NewDrawing();
    ProbeBore(kBore1);
    ASSERT_NEAR(Memo().Read(1)->D[6], kBore1Dia, 3e-3);
    ui.shown.clear();
    OpenSaved(*application, {"#199", line, "#999"}, "REEDIT.REP");
    ASSERT_TRUE(TickToEnd(*application, 10));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_FLOAT_EQ(Memo().Read(1)->D[6], 21);
    EXPECT_FLOAT_EQ(Store().Rec(1)->D[6], 21);

    // One value dropped by hand (twelve numbers): the check before the run
    // refuses the file with 379, naming it and the line; nothing runs and
    // the row stays.
    std::string damaged = line.substr(line.find(',') + 1);
    ASSERT_EQ(partprogram::ReadReEditLine(damaged), std::nullopt);
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "DAMAGED.REP",
                                         {"#199", damaged, "#999"}));
    OpenFromRunButton(MeasuringWindowOf(*application), "damaged.rep");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Replaying(*application));
    const std::string boxes = TakeBoxes(ui);
    EXPECT_EQ(boxes.rfind(Message(379), 0), 0u) << boxes;
    EXPECT_NE(boxes.find("DAMAGED.REP"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("line 2: \"" + damaged.substr(0, 10)), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(Message(1405)), std::string::npos) << boxes;
    EXPECT_FLOAT_EQ(Memo().Read(1)->D[6], 21);
}

// Inches on a counter interface that rescales the work system: the edit is
// stored in millimetres; a record shown from the element stack is not
// written at all.
TEST_F(RecallEditProgram, InchEditStoresMillimetresAndStackModeRefuses) {
    ProbeBore(kBore1);
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_EQ(VemmPanel(MeasuringWindowOf(*application), "Unit")->text(), "INCH");
    ASSERT_NE(AppReach::Kernel(*application).LinearCard, "O");
    keyin::frmVERECALLedit* editor = DoubleClickCircle(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_NEAR(Shown(editor->DD[0]), (kBore1.x - zero.x) / 25.4, 2e-4);
    EXPECT_NEAR(Shown(editor->DD[6]), kBore1Dia / 25.4, 2e-4);
    Type(editor->DD[0], "1");
    QTest::mouseClick(editor->Command4, Qt::LeftButton);
    EXPECT_NEAR(Memo().Read(1)->D[0], 25.4, 1e-4);
    EXPECT_NEAR(Memo().Read(1)->D[6], kBore1Dia, 3e-3);
    EXPECT_TRUE(ui.shown.empty());

    const kernel::ElemRecord top = AppReach::Kernel(*application).ElemStack[1];
    QTest::mouseClick(editor->Option3D2, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(editor->Option3D2->isChecked());
    Type(editor->Text1, "1");
    ASSERT_EQ(editor->Text3->text(), "CI");
    Type(editor->DD[0], "2");
    for (QPushButton* button : {editor->Command1, editor->Command4}) {
        ui.shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, Message(keyin::kMsgEditStackNotWritten));
    }
    EXPECT_NEAR(Memo().Read(1)->D[0], 25.4, 1e-4);
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V1, top.V1);
    EXPECT_TRUE(EditorOpen());
}

// The element database refuses the write (as a read-only file does): the
// reason is shown, and the view and the stack keep what they had.
TEST_F(RecallEditProgram, RefusedDatabaseWriteChangesNothing) {
    ProbeBore(kBore1);
    keyin::frmVERECALLedit* editor = DoubleClickCircle(1);
    ASSERT_NE(editor, nullptr);
    const float row = Memo().Read(1)->D[6];
    const float graph = Store().Rec(1)->D[6];
    const kernel::ElemRecord top = AppReach::Kernel(*application).ElemStack[1];
    Memo().db().ExecFixed("PRAGMA query_only = ON");
    Type(editor->DD[6], "30");
    for (QPushButton* button : {editor->Command1, editor->Command4}) {
        ui.shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text.rfind(Message(keyin::kMsgEditNotWritten), 0), 0u);
        EXPECT_NE(ui.shown[0].text.find("readonly"), std::string::npos) << ui.shown[0].text;
        EXPECT_TRUE(EditorOpen());
    }
    Memo().db().ExecFixed("PRAGMA query_only = OFF");
    EXPECT_FLOAT_EQ(Memo().Read(1)->D[6], row);
    EXPECT_FLOAT_EQ(Store().Rec(1)->D[6], graph);
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V7, top.V7);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].RingNo, top.RingNo);
}
