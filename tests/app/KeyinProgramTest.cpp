// Typed elements in the running program, driven as an operator drives them:
// teaching on from its item, a circle typed from the element menu (a refused
// OK first), a point from the measuring window's key-in button, both on the
// stack in machine coordinates, reported, stored and taught; both recalled by
// number into the midpoint from the recall dialog; teaching ended and the
// program replayed, each typed element coming back as it was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "AppReach.h"
#include "ImageOriginDialog.h"
#include "KeyinHand.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "SpreadsheetBookReach.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "WorkbookReader.h"
#include "app/ProgramLink.h"
#include "counters/frmCounter.h"
#include "dialogs/frmExcelSet.h"
#include "kernel/ElementMemory.h"
#include "keyin/dialogs/frmRecallCircle.h"
#include "keyin/dialogs/frmVEKEYIN.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringSettings.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "report/SpreadsheetBook.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"
#include <QLabel>
#include <QTreeWidget>
#include <numbers>

namespace {

struct TypedElements : ProgramFixture {
    void SetUp() override {
        CopyShippedSettings();
        ProgramFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        // The work system: origin (10, 20, 0), X axis turned 30 degrees.
        auto& ks = AppReach::Kernel(*application);
        ks.WcsOrgX = 10, ks.WcsOrgY = 20, ks.WcsOrgZ = 0;
        ks.WcsXL = static_cast<float>(std::cos(std::numbers::pi / 6));
        ks.WcsXM = static_cast<float>(std::sin(std::numbers::pi / 6));
        // The programs run in that system: no new drawing comes with them.
        platform::profile::WritePrivateProfileString("SYSTEM", "ProgStartClear", "0",
                                                     application->State().IniFileName);
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    static std::array<double, 2> Mach(double x, double y) {
        return {10 + x * std::cos(std::numbers::pi / 6) - y * std::sin(std::numbers::pi / 6),
                20 + x * std::sin(std::numbers::pi / 6) + y * std::cos(std::numbers::pi / 6)};
    }
    // Types the texts into the key-in dialog's fields in order and presses OK.
    static void Fill(std::vector<const char*> texts) { FillKeyin(texts); }
    // The key-in started by `start`, answered by `answer` from inside its dialog.
    void KeyIn(std::function<void()> start, std::function<void(OperatorSteps&)> answer) {
        OperatorSteps steps;
        answer(steps);
        QTimer::singleShot(0, start);
        ASSERT_TRUE(steps.Run([] { return !Shown("frmVEKEYIN"); })) << steps.Waiting();
    }
    // The taught lines, closed by "#999", run as a program by ticks.
    void Replay(std::vector<std::string> lines) {
        lines.push_back("#999");
        const auto file = platform::files::ProgramFolder() / "TYPED.REP";
        ASSERT_TRUE(partprogram::SaveProgram(file, lines));
        ASSERT_TRUE(Program().OpenSelectedRepeat(file));
        for (int tick = 0; tick < 20 && AppReach::Cycle(*application).State().RepeatActive; ++tick)
            Program().Timer1_Timer();
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
    }
    // A circle typed from the element menu while teaching, then replayed:
    // the typed record, its taught lines and the replayed record.
    void TypeCircleAndReplay(std::vector<const char*> typed, kernel::ElemRecord* circle,
                             std::vector<std::string>* lines, kernel::ElemRecord* replayed) {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG149")); },
              [&typed](OperatorSteps& s) {
                  s.Then(
                      "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                      [&typed] { Fill(typed); });
              });
        *circle = Ks().ElemStack[1];
        ASSERT_EQ(circle->Type, "CI");
        ui.answers.push_back(platform::vbNo);
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        // Teaching began in a work system stored under no address, which the
        // operator was told; then the question to save the program.
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[0].text, Message(1597));
        ui.shown.clear();
        *lines = Program().Program().Lines();
        Replay(*lines);
        *replayed = Ks().ElemStack[1];
    }
    // Probes a bore of the simulated part with the circle from the element
    // menu: touches on its wall, the probe then backed off into its middle
    // in the wait window. The circle's record.
    kernel::ElemRecord ProbeBore(const platform::sim::VCylinder& bore) {
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
        QTimer hand;
        hand.setInterval(1);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            if (QWidget* w = Shown("frmVEDUMMY")) {
                Machine().SetPosition({bore.cx, bore.cy, -5});
                w->findChild<QPushButton*>("Command3D2")->click();
            }
        });
        hand.start();
        const int points =
            VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text().toInt();
        EXPECT_GE(points, 3);
        static const Vec3 dirs[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
        for (int i = 0; i < points; ++i)
            Touch({bore.cx, bore.cy, -5}, dirs[i % 4]);
        hand.stop();
        EXPECT_EQ(Ks().ElemStack[1].Type, "CI");
        return Ks().ElemStack[1];
    }
    const resultdoc::ResultRecord* RecordNamed(const std::string& part) {
        const auto& doc = AppReach::Reports(*application).Document();
        for (const auto& r : doc.ResultRecords)
            if (r.Name.find(part) != std::string::npos) return &r;
        return nullptr;
    }
};

} // namespace

TEST_F(TypedElements, TypedTaughtReportedRecalledAndReplayed) {
    auto& cycle = AppReach::Cycle(*application);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    // The work system is stored under no address: the operator is told.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Message(1597));
    ui.shown.clear();

    // A circle from the element menu; OK with its diameter empty is refused.
    const kernel::ElemRecord newest = Ks().ElemStack[1];
    KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG149")); },
          [this, &newest](OperatorSteps& s) {
              s.Then(
                  "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                  [this, &newest] {
                      Fill({"10", "5", "0", "0", "0", "1"});
                      ASSERT_EQ(ui.shown.size(), 1u)
                          << ui.shown.front().text << " | " << ui.shown.back().text;
                      // The box names the empty field, which is then current.
                      EXPECT_EQ(ui.shown[0].text, Message(984) + "\r\n" + Message(1043));
                      EXPECT_EQ(Ks().ElemStack[1], newest);             // nothing pushed
                      EXPECT_TRUE(Program().Program().Lines().empty()); // nothing taught
                      auto* d = qobject_cast<keyin::frmVEKEYIN*>(Shown("frmVEKEYIN"));
                      ASSERT_NE(d, nullptr);
                      EXPECT_EQ(d->KeyinCurField, 7);
                      QTest::keyClicks(d->Fields[6], "8");
                      Click(d->Command1);
                  });
          });
    const kernel::ElemRecord circle = Ks().ElemStack[1];
    ASSERT_EQ(circle.Type, "CI");
    const auto c = Mach(10, 5);
    EXPECT_NEAR(circle.V1, c[0], 1e-4);
    EXPECT_NEAR(circle.V2, c[1], 1e-4);
    EXPECT_NEAR(circle.V6, 1, 1e-6);
    EXPECT_FLOAT_EQ(circle.V7, 8);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_NE(cycle.Model().Text1.find(Message(848) + "\r\nX = 10     Y = 5     Z = 0"),
              std::string::npos);
    EXPECT_NE(RecordNamed(Message(848)), nullptr) << "reported";
    const int16_t circleNo = circle.RingNo;
    {
        kernel::ElementMemory memo;
        const auto row = memo.Read(circleNo);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Symbol, "CI"); // stored automatically under its ring slot
        EXPECT_NEAR(row->D[0], c[0], 1e-4);
    }
    ASSERT_EQ(Program().Program().Lines(),
              (std::vector<std::string>{"#149", "10,5,0,0,0,1,8,0,0,0,0,0"}));

    // A point from the measuring window's key-in button.
    KeyIn([this] { Click(MeasuringWindowOf(*application)->findChild<QWidget*>("Picture7")); },
          [](OperatorSteps& s) {
              s.Then(
                  "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                  [] {
                      Fill({"20", "5", "0"});
                  });
          });
    const kernel::ElemRecord point = Ks().ElemStack[1];
    ASSERT_EQ(point.Type, "PT");
    const int16_t pointNo = point.RingNo;
    EXPECT_NE(RecordNamed(Message(845)), nullptr);

    // Both recalled by number into the midpoint.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    EXPECT_FALSE(recall->Option3D2->isEnabled()); // no stack positions while teaching
    for (int16_t no : {circleNo, pointNo}) {
        QTest::keyClicks(recall->Text1, QString::number(no));
        ASSERT_FALSE(recall->Text3->text().isEmpty()) << no;
        Click(recall->Command1);
    }
    EXPECT_FALSE(recall->isVisible());
    const kernel::ElemRecord mid = Ks().ElemStack[1];
    const auto p = Mach(20, 5);
    EXPECT_EQ(mid.Type, "PT");
    EXPECT_NEAR(mid.V1, (c[0] + p[0]) / 2, 1e-4);
    EXPECT_NEAR(mid.V2, (c[1] + p[1]) / 2, 1e-4);

    // Teaching ends unsaved; the taught lines are run as a program.
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    std::vector<std::string> lines = Program().Program().Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "#119");
    EXPECT_EQ(lines[3], "20,5,0");
    EXPECT_EQ(lines[4].rfind("#221R", 0), 0u) << lines[4];
    lines.push_back("#999");
    const auto file = platform::files::ProgramFolder() / "TYPED.REP";
    ASSERT_TRUE(partprogram::SaveProgram(file, lines));
    ui.shown.clear();
    const size_t logBefore = cycle.Model().Text1.size();
    ASSERT_TRUE(Program().OpenSelectedRepeat(file));
    const int32_t before = cycle.Get_MeasuNo();
    for (int tick = 0; tick < 20 && cycle.State().RepeatActive; ++tick)
        Program().Timer1_Timer();
    EXPECT_FALSE(cycle.State().RepeatActive);
    EXPECT_EQ(cycle.Get_MeasuNo(), before + 3);
    // The replayed point logs its position as the typed one did, and its
    // block opens with it.
    const std::string position = "X = 20     Y = 5     Z = 0";
    EXPECT_NE(cycle.Model().Text1.find(Message(845) + "\r\n" + position, logBefore),
              std::string::npos)
        << cycle.Model().Text1.substr(std::min(logBefore, cycle.Model().Text1.size()));
    const auto& records = AppReach::Reports(*application).Document().ResultRecords;
    const auto replayed = std::find_if(records.rbegin(), records.rend(), [this](const auto& r) {
        return r.Name.find(Message(845)) != std::string::npos;
    });
    ASSERT_NE(replayed, records.rend());
    ASSERT_GE(replayed->LineCount, 2);
    EXPECT_EQ(replayed->Lines[1], Message(845));
    EXPECT_EQ(replayed->Lines[2], "X =20     Y = 5     Z = 0");
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    // Newest first: the midpoint, the point, the circle, each as typed.
    EXPECT_EQ(Ks().ElemStack[1].Type, "PT");
    EXPECT_NEAR(Ks().ElemStack[1].V1, mid.V1, 1e-4);
    for (auto [index, typed] : {std::pair{2, point}, std::pair{3, circle}}) {
        const kernel::ElemRecord& r = Ks().ElemStack[static_cast<size_t>(index)];
        EXPECT_EQ(r.Type, typed.Type);
        for (int i = 1; i <= 11; ++i)
            EXPECT_NEAR(r.V(i), typed.V(i), 1e-4) << typed.Type << " V" << i;
    }
}

TEST_F(TypedElements, ACommaDecimalMarkIsTaughtAsAPoint) {
    application->State().DecimalMark = ',';
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG169")); },
          [](OperatorSteps& s) {
              s.Then(
                  "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                  [] {
                      Fill({"1,5", "0", "0", "12.5"});
                  });
          });
    EXPECT_EQ(Ks().ElemStack[1].Type, "SP");
    EXPECT_FLOAT_EQ(Ks().ElemStack[1].V4, 12.5f);
    ASSERT_EQ(Program().Program().Lines().size(), 2u);
    EXPECT_EQ(Program().Program().Lines()[1], "1.5,0,0,12.5,0,0,0,0,0,0,0,0");
}

// Cancel names no key-in as done and leaves nothing armed, whichever kind;
// a refused OK names the first field that holds no number.
TEST_F(TypedElements, CancelLeavesNoTitleAndTheRefusalNamesTheField) {
    auto& cycle = AppReach::Cycle(*application);
    struct Case {
        const char* item;
        std::vector<const char*> typed; // then OK, refused
        int16_t named;                  // the field's tool-tip message
        int field;                      // the field then current (1..11)
    };
    const Case cases[] = {{"mPRG149", {"1", "2", "3", "0", "x"}, 1032, 5},
                          {"mPRG119", {"1", "", "3"}, 1029, 2},
                          {"mPRG169", {"1", "2", "3"}, 1043, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        ui.shown.clear();
        KeyIn([this, &k] { ChooseMenuItem(*Main(), Main()->MenuItem(k.item)); },
              [this, &k](OperatorSteps& s) {
                  s.Then(
                      "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                      [this, &k] {
                          Fill(k.typed);
                          ASSERT_EQ(ui.shown.size(), 1u);
                          EXPECT_EQ(ui.shown[0].text, Message(984) + "\r\n" + Message(k.named));
                          auto* d = qobject_cast<keyin::frmVEKEYIN*>(Shown("frmVEKEYIN"));
                          ASSERT_NE(d, nullptr);
                          EXPECT_EQ(d->KeyinCurField, k.field);
                          Click(d->Command2);
                      });
              });
        EXPECT_EQ(cycle.State().CurMeasuCode, "999");
        EXPECT_EQ(MeasuringWindowOf(*application)->findChild<QLabel*>("Panel3D12")->text(), "");
        // A later count write arms no stale key-in: nothing is reported.
        const int32_t measureNo = cycle.Get_MeasuNo();
        cycle.SetPointCountLabel(0);
        EXPECT_EQ(cycle.Get_MeasuNo(), measureNo);
    }
}

// The recall dialog offers what holds when the operator comes to it: without
// a command waiting it says so and offers no OK and Cancel; a miss disables OK;
// teaching switched on while it stands open takes the stack option away; its
// OK selects the element in the 3-D view. A double click on a block of the
// result document's outline hands that element to the armed command.
TEST_F(TypedElements, RecallDialogOffersWhatHoldsAndOutlineBlocksAreRecalled) {
    auto& cycle = AppReach::Cycle(*application);
    std::vector<int16_t> circles;
    for (const char* x : {"10", "30"}) {
        KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG149")); },
              [x](OperatorSteps& s) {
                  s.Then(
                      "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                      [x] {
                          Fill({x, "0", "0", "0", "0", "1", "6"});
                      });
              });
        ASSERT_EQ(Ks().ElemStack[1].Type, "CI");
        circles.push_back(Ks().ElemStack[1].RingNo);
    }
    const auto a = Mach(10, 0), b = Mach(30, 0);

    // No command waits: no OK, no Cancel, no stack key, and a line says why.
    ASSERT_EQ(cycle.Model().pnlPointCount, 0);
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    EXPECT_FALSE(recall->Command1->isVisible());
    EXPECT_FALSE(recall->Command2->isVisible());
    EXPECT_FALSE(recall->Command3D[11]->isEnabled());
    ASSERT_TRUE(recall->lblWaiting->isVisible());
    EXPECT_EQ(recall->lblWaiting->text().toStdString().rfind(Message(1540), 0), 0u);
    recall->hide();

    // The midpoint waits for two elements.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    ASSERT_TRUE(recall->isVisible());
    EXPECT_TRUE(recall->Command1->isVisible());
    EXPECT_EQ(recall->lblWaiting->text().toStdString().find(Message(1540)), std::string::npos);
    EXPECT_TRUE(recall->Command3D[11]->isEnabled());
    QTest::keyClicks(recall->Text1, QString::number(circles[0]));
    EXPECT_TRUE(recall->Command1->isEnabled());
    // The captions say what their boxes hold: the element's number, its type.
    EXPECT_EQ(recall->Text2->text(), QString::number(circles[0]));
    EXPECT_EQ(recall->findChild<QLabel*>("Panel3D2")->text(), "No.");
    EXPECT_EQ(recall->Text3->text(), "CI");
    EXPECT_EQ(recall->findChild<QLabel*>("Panel3D3")->text(), "Element");
    QTest::keyClicks(recall->Text1, "7"); // a number nothing is stored under
    EXPECT_EQ(recall->Text3->text(), "");
    EXPECT_FALSE(recall->Command1->isEnabled());

    // Teaching switched on while the dialog stands open with the stack chosen.
    QTest::mouseClick(recall->Option3D2, Qt::LeftButton, {},
                      QPoint(8, recall->Option3D2->height() / 2));
    ASSERT_TRUE(recall->Option3D2->isChecked());
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    recall->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(recall));
    EXPECT_FALSE(recall->Option3D2->isEnabled());
    EXPECT_TRUE(recall->Option3D1->isChecked());

    // OK selects the element in the 3-D view.
    QTest::keyClicks(recall->Text1, QString::number(circles[0]));
    Click(recall->Command1);
    EXPECT_EQ(application->Parts().graph.store.SelGraphIdx, circles[0]);
    recall->hide();
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn")); // teaching ends unsaved
    ui.shown.clear();

    // The midpoint again, its two elements from the outline's blocks.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.Model().pnlPointCount, 2);
    resultdoc::frmEdit* edit = ResultDocumentOf(*application);
    ASSERT_NE(edit, nullptr);
    const auto& doc = AppReach::Reports(*application).Document();
    for (int16_t no : circles) {
        const int32_t node = edit->FindNodeOfRecord(doc.ResultTextNos[static_cast<size_t>(no)]);
        ASSERT_GT(node, 0) << no;
        QTreeWidgetItem* item = edit->tvOutLine->topLevelItem(node - 1);
        const QRect at = edit->tvOutLine->visualItemRect(item);
        QTest::mouseClick(edit->tvOutLine->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(edit->tvOutLine->viewport(), Qt::LeftButton, {}, at.center());
    }
    const kernel::ElemRecord mid = Ks().ElemStack[1];
    EXPECT_EQ(mid.Type, "PT");
    EXPECT_NEAR(mid.V1, (a[0] + b[0]) / 2, 1e-4);
    EXPECT_NEAR(mid.V2, (a[1] + b[1]) / 2, 1e-4);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// The typed circle replays to the same record also with "," as the decimal
// mark, and in inches on the motorised stage ("O"), where the typed inches
// are taught as millimetres with a point.
TEST_F(TypedElements, TypedCircleReplaysAsTypedWithACommaAndInInchesOnTheMotorisedStage) {
    struct Case {
        const char* name;
        char mark;
        bool inchOnO;
        std::vector<const char*> typed;
        const char* taught;
        double x, y, d; // the work centre and diameter in millimetres
    };
    const Case cases[] = {
        {"comma",
         ',',
         false,
         {"10,5", "5,25", "0", "0", "0", "1", "8,5"},
         "10.5,5.25,0,0,0,1,8.5,0,0,0,0,0",
         10.5,
         5.25,
         8.5},
        {"inch on O",
         '.',
         true,
         {"1", "0.5", "0", "0", "0", "1", "0.25"},
         "25.4,12.7,0,0,0,1,6.35,0,0,0,0,0",
         25.4,
         12.7,
         6.35},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        application->State().DecimalMark = k.mark;
        if (k.inchOnO) {
            Ks().LinearCard = "O";
            counters::frmCounter* counter = application->CounterWindow();
            QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                              QPoint(8, counter->OptINCH->height() / 2));
            ASSERT_EQ(VemmPanel(MeasuringWindowOf(*application), "Unit")->text(), "INCH");
            // The work origin (10, 20) held in inches as the display holds it.
            ASSERT_NEAR(Ks().WcsOrgX, 10 / 25.4, 1e-4);
            Ks().WcsOrgX = 10, Ks().WcsOrgY = 20; // the motorised stage holds mm
        }
        kernel::ElemRecord circle, replayed;
        std::vector<std::string> lines;
        TypeCircleAndReplay(k.typed, &circle, &lines, &replayed);
        const auto c = Mach(k.x, k.y);
        EXPECT_NEAR(circle.V1, c[0], 1e-4);
        EXPECT_NEAR(circle.V2, c[1], 1e-4);
        EXPECT_NEAR(circle.V7, k.d, 1e-4);
        EXPECT_EQ(lines, (std::vector<std::string>{"#149", k.taught}));
        EXPECT_EQ(replayed.Type, "CI");
        for (int i = 1; i <= 11; ++i)
            EXPECT_NEAR(replayed.V(i), circle.V(i), 1e-4) << " V" << i;
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        ui.shown.clear();
    }
}

// Two probed bores recalled into the midpoint, by the stack key and by their
// numbers; the dialog shows each in the turned work system and the display
// unit; the image-origin command's dialog shows both circle centres.
TEST_F(TypedElements, ProbedBoresRecalledByTheStackKeyAndByNumber) {
    auto& cycle = AppReach::Cycle(*application);
    const auto& part = Machine().Workpiece();
    const platform::sim::VCylinder& b1 = *truth::Bore(part, "bore1");
    const platform::sim::VCylinder& b2 = *truth::Bore(part, "bore2");
    const kernel::ElemRecord c1 = ProbeBore(b1), c2 = ProbeBore(b2);
    ASSERT_NE(c1.RingNo, c2.RingNo);
    // The true centres on the zeroed scales, and in the work system.
    const double m1[] = {b1.cx - zero.x, b1.cy - zero.y}, m2[] = {b2.cx - zero.x, b2.cy - zero.y};
    auto work = [](const double* m) {
        const double dx = m[0] - 10, dy = m[1] - 20;
        return std::array<double, 2>{
            dx * std::cos(std::numbers::pi / 6) + dy * std::sin(std::numbers::pi / 6),
            -dx * std::sin(std::numbers::pi / 6) + dy * std::cos(std::numbers::pi / 6)};
    };
    auto expectMidpoint = [&] {
        const kernel::ElemRecord& mid = Ks().ElemStack[1];
        EXPECT_EQ(mid.Type, "PT");
        EXPECT_NEAR(mid.V1, (m1[0] + m2[0]) / 2, 3e-3);
        EXPECT_NEAR(mid.V2, (m1[1] + m2[1]) / 2, 3e-3);
    };

    // By the stack key: the two newest elements.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    Click(recall->Command3D[11]);
    EXPECT_FALSE(recall->isVisible());
    expectMidpoint();

    // By number, each shown in the work system: in millimetres, then with
    // the display in inches.
    auto shown = [&](int i) {
        return std::stod(recall->DD[static_cast<size_t>(i)]->text().toStdString());
    };
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    ASSERT_TRUE(recall->isVisible());
    for (const auto& [no, m, d] :
         {std::tuple{c1.RingNo, m1, b1.diameter}, std::tuple{c2.RingNo, m2, b2.diameter}}) {
        QTest::keyClicks(recall->Text1, QString::number(no));
        ASSERT_EQ(recall->Text3->text(), "CI") << no;
        const auto w = work(m);
        EXPECT_NEAR(shown(0), w[0], 3e-3) << no;
        EXPECT_NEAR(shown(1), w[1], 3e-3) << no;
        EXPECT_NEAR(shown(6), d, 3e-3) << no;
        Click(recall->Command1);
    }
    EXPECT_FALSE(recall->isVisible());
    expectMidpoint();

    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_EQ(VemmPanel(MeasuringWindowOf(*application), "Unit")->text(), "INCH");
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    QTest::keyClicks(recall->Text1, QString::number(c2.RingNo));
    const auto w2 = work(m2);
    EXPECT_NEAR(shown(0), w2[0] / 25.4, 2e-4);
    EXPECT_NEAR(shown(1), w2[1] / 25.4, 2e-4);
    EXPECT_NEAR(shown(6), b2.diameter / 25.4, 2e-4);
    Click(recall->Command2);
    QTest::mouseClick(counter->OptMM, Qt::LeftButton, {}, QPoint(8, counter->OptMM->height() / 2));

    // The image-origin command's dialog: both circles' centres and diameters
    // in the work system.
    OperatorSteps org;
    ImageOriginSteps(org, *Main(), c1.RingNo, c2.RingNo, [&](keyin::frmRecallCircle& d) {
        const auto w1 = work(m1);
        for (const auto& [side, w, dia] :
             {std::tuple{0, w1, b1.diameter}, std::tuple{1, w2, b2.diameter}}) {
            const auto i = static_cast<size_t>(side);
            EXPECT_NEAR(d.txtX[i]->text().toDouble(), w[0], 3e-3) << side;
            EXPECT_NEAR(d.txtY[i]->text().toDouble(), w[1], 3e-3) << side;
            EXPECT_NEAR(d.txtD[i]->text().toDouble(), dia, 3e-3) << side;
        }
        Click(d.scmdCancel);
    });
    ASSERT_TRUE(org.Run([] { return !Shown("frmRecallCircle"); })) << org.Waiting();
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// The tip-number panel of the measuring window: with a motorised probe head
// only tip 30 is taken; the status bar then names it.
TEST_F(TypedElements, TheMotorisedHeadTakesOnlyTip30) {
    platform::profile::WritePrivateProfileString("Probe", "ProbeType", "1",
                                                 application->State().IniFileName);
    const std::string before = AppReach::StatusBar(*application).Get_StatusBar("Tip_V");
    Click(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D27"));
    auto* tip = qobject_cast<keyin::frmVEPBNO*>(Shown("frmVEPBNO"));
    ASSERT_NE(tip, nullptr);
    for (int k : {2, 9}) // "29"
        Click(tip->SSCommand[static_cast<size_t>(k)]);
    Click(tip->scmdOK);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Tip No. must be 30");
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), before);
    Click(tip->SSCommand[12]);
    for (int k : {3, 10}) // "30"
        Click(tip->SSCommand[static_cast<size_t>(k)]);
    Click(tip->scmdOK);
    EXPECT_FALSE(Shown("frmVEPBNO"));
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "30");
    // A new machine's camera row: no image origin set has written it yet.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, std::string(measuring::kTipHoldsNoCalibrationText) + " 30");
}

// The recall dialog's line for "no command waits" is in every shipped
// catalogue, not only the English one.
TEST_F(TypedElements, EveryCatalogueSaysWhyTheRecallTakesNothing) {
    const std::string english = Message(1540);
    ASSERT_FALSE(english.empty());
    for (int16_t language : {1, 3}) {
        std::string error;
        ASSERT_TRUE(shell::BuildMessageCatalogue(language, &error)) << error;
        // Others is the English text; Traditional Chinese its own.
        if (language == 3)
            EXPECT_EQ(Message(1540), english);
        else
            EXPECT_FALSE(Message(1540).empty()) << shell::MessageSourceName(language);
    }
}

// A typed value out of range is refused where it enters, the box naming the
// field, and nothing of the typed element is kept: not on the stack, not in
// element memory, the result document, the log or the workbook. One circle
// in range first gives the workbook a row of numbers to stay as it is.
TEST_F(TypedElements, OutOfRangeValuesAreRefusedAndNothingIsStored) {
    auto& cycle = AppReach::Cycle(*application);
    Main()->Toolbar1_ButtonClick("Excel");
    auto* orientation = Main()->findChild<dialogs::frmExcelSet*>("frmExcelSet");
    ASSERT_NE(orientation, nullptr);
    Click(orientation->Command1);
    report::SpreadsheetBook* book = application->Parts().book.get();
    ASSERT_NE(book, nullptr);
    auto typeCircle = [this](std::vector<const char*> typed, std::function<void()> then) {
        KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG149")); },
              [typed, then](OperatorSteps& s) {
                  s.Then(
                      "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                      [typed, then] {
                          Fill(typed);
                          then();
                      });
              });
    };
    // Typed on the keyboard and taken with Return.
    KeyIn([this] { ChooseMenuItem(*Main(), Main()->MenuItem("mPRG149")); },
          [](OperatorSteps& s) {
              s.Then(
                  "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
                  [] {
                      auto* d = qobject_cast<keyin::frmVEKEYIN*>(Shown("frmVEKEYIN"));
                      ASSERT_NE(d, nullptr);
                      const char* typed[] = {"10", "5", "0", "0", "0", "1", "8"};
                      for (size_t i = 0; i < std::size(typed); ++i)
                          QTest::keyClicks(d->Fields[i], typed[i]);
                      QTest::keyClick(d->Fields[6], Qt::Key_Return);
                  });
          });
    ASSERT_EQ(Ks().ElemStack[1].Type, "CI");
    ASSERT_TRUE(ui.shown.empty());
    const Workbook first = ReadWorkbook(SpreadsheetBookReach::Path(*book));
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_FALSE(first.cells.empty());
    for (const auto& [rc, cell] : first.cells)
        EXPECT_TRUE(cell.number) << DumpCells(first);

    auto stack = [this] {
        return std::vector<kernel::ElemRecord>(Ks().ElemStack.begin(), Ks().ElemStack.begin() + 4);
    };
    const auto stackBefore = stack();
    const std::string logBefore = cycle.Model().Text1;
    const int32_t measureNo = cycle.Get_MeasuNo();
    const size_t records = AppReach::Reports(*application).Document().ResultRecords.size();
    const auto cellsBefore = SpreadsheetBookReach::Sheet(*book).Cells();
    auto reach = [this](int n) { return platform::basic::Replace(Message(n), "%1", "2000"); };
    struct Case {
        const char* name;
        std::vector<const char*> typed; // X Y Z L M N D
        std::string refusal;            // the box's first line
        int16_t named;                  // the field's tool tip
    };
    const Case cases[] = {
        {"Y far off the stage", {"10", "1e30", "0", "0", "0", "1", "8"}, reach(1613), 1029},
        {"X just beyond the reach", {"2000.5", "5", "0", "0", "0", "1", "8"}, reach(1613), 1028},
        {"negative diameter", {"10", "5", "0", "0", "0", "1", "-5"}, reach(1614), 1043},
        {"zero diameter", {"10", "5", "0", "0", "0", "1", "0"}, reach(1614), 1043},
        {"diameter of the whole reach", {"10", "5", "0", "0", "0", "1", "2000"}, reach(1614), 1043},
        {"direction too long to square",
         {"10", "5", "0", "0", "0", "1e30", "8"},
         reach(1613),
         1033},
        {"Y not a number", {"10", "nan", "0", "0", "0", "1", "8"}, Message(984), 1029},
        {"diameter empty", {"10", "5", "0", "0", "0", "1", ""}, Message(984), 1043},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui.shown.clear();
        typeCircle(k.typed, [this, &k] {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, k.refusal + "\r\n" + Message(k.named));
            auto* d = qobject_cast<keyin::frmVEKEYIN*>(Shown("frmVEKEYIN"));
            ASSERT_NE(d, nullptr); // still open for the operator to put it right
            Click(d->Command2);
        });
        EXPECT_EQ(stack(), stackBefore);
        EXPECT_EQ(cycle.Model().Text1, logBefore);
        EXPECT_EQ(cycle.Get_MeasuNo(), measureNo);
        EXPECT_EQ(AppReach::Reports(*application).Document().ResultRecords.size(), records);
        EXPECT_EQ(SpreadsheetBookReach::Sheet(*book).Cells(), cellsBefore);
        kernel::ElementMemory memo;
        const auto row = memo.Read(measuring::CommandCycle::RingSlot(measureNo));
        EXPECT_TRUE(!row || row->Symbol.empty()) << row->Symbol;
    }
    const Workbook last = ReadWorkbook(SpreadsheetBookReach::Path(*book));
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(DumpCells(last), DumpCells(first));
}

// Two bores probed from the element menu, whose circle command opens the
// output-item panel (Return presses its OK), then the toolbar's distance key
// on the two newest elements: the report gives the bores' true distance, the
// measuring window's printout holds every value the run reported, and the
// workbook holds them as numbers.
TEST_F(TypedElements, DistanceKeyReportsTheBoresDistanceIntoThePrintoutAndTheWorkbook) {
    Main()->Toolbar1_ButtonClick("Excel");
    auto* orientation = Main()->findChild<dialogs::frmExcelSet*>("frmExcelSet");
    ASSERT_NE(orientation, nullptr);
    Click(orientation->Command1);
    const auto& part = Machine().Workpiece();
    const platform::sim::VCylinder& b1 = *truth::Bore(part, "bore1");
    const platform::sim::VCylinder& b2 = *truth::Bore(part, "bore2");
    ProbeBore(b1);
    QWidget* panel = Shown("frmVEMEASU");
    ASSERT_NE(panel, nullptr) << "the circle from the menu shows its output items";
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(Shown("frmVEMEASU"), nullptr);
    ProbeBore(b2);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    QAction* dist = Main()->ToolbarButton("Dist");
    UserClick(Main()->findChild<QToolBar*>("Toolbar1")->widgetForAction(dist));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    // The two newest elements typed on the keyboard, each taken with Return
    // (the dialog closes after each element; the recall key brings it back).
    for (const char* position : {"2", "1"}) {
        Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
        auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
        ASSERT_NE(recall, nullptr);
        if (!recall->Option3D2->isChecked()) Click(recall->Option3D2);
        QTest::keyClicks(recall->Text1, position);
        ASSERT_EQ(recall->Text3->text(), "CI") << position;
        QTest::keyClick(recall->Text1, Qt::Key_Return);
        EXPECT_FALSE(recall->isVisible());
    }
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    // The distance record: its item lines, the centre distance the truth's
    // (each centre within 3 um).
    const double truth = std::hypot(b2.cx - b1.cx, b2.cy - b1.cy);
    const resultdoc::ResultRecord* rec = RecordNamed(Message(718));
    ASSERT_NE(rec, nullptr);
    const report::ReportValues& v = AppReach::Reports(*application).State().Values;
    EXPECT_NEAR(v.RptValLC, truth, 6e-3);
    // XD and YD in the turned work system: together the same distance.
    EXPECT_NEAR(std::hypot(v.RptValXD, v.RptValYD), truth, 6e-3);
    std::vector<std::string> lines;
    for (const std::string& rep : {RecordNamed(Message(561))->DetailText, rec->DetailText}) {
        std::istringstream in(rep);
        for (std::string line; std::getline(in, line);)
            if (!platform::basic::Trim(line).empty()) lines.push_back(platform::basic::Trim(line));
    }
    ASSERT_GE(lines.size(), 3u);
    // The distance is written in the record, not only held.
    bool written = false;
    std::istringstream words(rec->DetailText);
    for (std::string w; words >> w;) {
        char* end = nullptr;
        const double x = std::strtod(w.c_str(), &end);
        if (end != w.c_str() && *end == 0 && std::fabs(x - truth) < 6e-3) written = true;
    }
    EXPECT_TRUE(written) << rec->DetailText;

    // Print after the run: every reported line in the PDF.
    auto* vemm = MeasuringWindowOf(*application);
    ASSERT_TRUE(VemmButton(vemm, "Command3D13")->isEnabled());
    const auto pdf = home.file("run.pdf");
    ASSERT_TRUE(vemm->Command3D13_Click(pdf.string()));
    std::string printed = PdfText(pdf);
    auto squeeze = [](std::string s) {
        std::string out;
        for (char ch : s)
            if (ch != ' ' && ch != '\r' && ch != '\n' && ch != '\f') out += ch;
        return out;
    };
    printed = squeeze(printed);
    for (const std::string& line : lines)
        EXPECT_NE(printed.find(squeeze(line)), std::string::npos) << line;
    EXPECT_NE(printed.find(squeeze(rec->Name)), std::string::npos) << rec->Name;

    // The workbook: a row per report, every cell a number.
    const Workbook book = ReadWorkbook(SpreadsheetBookReach::Path(*application->Parts().book));
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_FALSE(book.cells.empty());
    bool distance = false;
    for (const auto& [rc, cell] : book.cells) {
        EXPECT_TRUE(cell.number) << DumpCells(book);
        if (cell.number && std::fabs(cell.value - truth) < 6e-3) distance = true;
    }
    EXPECT_TRUE(distance) << DumpCells(book);
}
