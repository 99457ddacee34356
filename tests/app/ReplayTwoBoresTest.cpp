// A program of the first hour, on the shipped settings: the two bores found
// by the circle search, their distance and their midpoint from the elements
// recalled by number, taught after a new drawing and replayed after the part
// was laid down again a few hundredths away from where it lay. On the
// hand-moved stage the run shows the way to each bore, places the circle
// tool once the stage rests there and waits for Calculate; on the motion
// controller's stage the program's moves take the stage there and the run
// needs nobody. Every replayed value is checked against the part's truth,
// within what the circle tool reaches at 1X with the shipped calibration.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageOriginDialog.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "PartTruth.h"
#include "ReplayRun.h"
#include "SimulatorHand.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "app/ReportLink.h"
#include "coordsys/CoordAddressDialog.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "kernel/ElementMemory.h"
#include "kernel/Transforms.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "platform/sim/SimCamera.h"
#include "programlines/ProgramFile.h"
#include "programlines/ReplayHold.h"
#include "programlines/StepChecks.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

namespace {

using Vec3 = platform::sim::Vec3;
// Every replayed value within 10 um of the truth (a twelfth of a pixel at
// 1X): the circle tools' centres and diameters, the distance and the
// midpoint.
constexpr double kTol = 0.010, kDistTol = kTol;

// The part's two bores where they lie; the part moved between teaching and
// replay by a different few hundredths at each bore.
struct Bores {
    double x1, y1, x2, y2;
    double Distance() const { return std::hypot(x2 - x1, y2 - y1); }
};

struct ReplayTwoBores : MotorisedStageFixture {
    bool motorised = false;
    // The tools taught with the stage's moves ("G01"), not re-centred on a
    // reference ("R01", the shipped form).
    bool recordsMoves = false;
    std::unique_ptr<SimulatorHand> hand;

    void BeforeStart() override {
        CopyShippedSettings();
        if (motorised) QuickController();
        // A machine that drives its stage records each tool with its move.
        if (recordsMoves) Set("SYSTEM", "RepeatMode", "0");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        hand = ShowWithSimulatorHand(*application);
        ASSERT_NE(hand, nullptr);
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    image::frmIMAGE& Image() { return *ImageWindowOf(*application); }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    platform::sim::VCylinder& Bore(const char* name) {
        for (auto& b : Machine().Workpiece().bores)
            if (b.name == name) return b;
        ADD_FAILURE() << name;
        return Machine().Workpiece().bores.front();
    }
    // The bores in the coordinates the program reads: the hand-moved stage's
    // scales were zeroed where the program started, the controller reads the
    // stage's own positions.
    Bores Truth() {
        const auto &a = Bore("bore1"), &b = Bore("bore2");
        const double ox = motorised ? 0 : zero.x, oy = motorised ? 0 : zero.y;
        return {a.cx - ox, a.cy - oy, b.cx - ox, b.cy - oy};
    }
    // A click on the quick panel's button `i`, which must be enabled. (Where
    // the windows first open, the measuring window lies over the panel.)
    void Quick(int i) { Click(QuickButton(i)); }
    QPushButton* QuickButton(int i) {
        return Main()->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(i));
    }
    // The direction the navigator shows, 0 when it shows none.
    int Arrow() {
        auto* a = Image().findChild<QLabel*>("ImgDirection");
        return a && a->isVisible() ? a->property("arrow").toInt() : 0;
    }
    // The stage to (x, y) over the part by the simulator window, the camera
    // at its working height.
    void StageTo(double x, double y) { hand->SetPosition({x, y, 30}); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }

    // The circle search on the bore under the camera: a click 3 px inside
    // its rim, then Calculate.
    void FindCircle(const char* name, int search = 33) {
        const auto& bore = Bore(name);
        Quick(search);
        const double mmPerPx = 1 / std::fabs(truth::CurrentStep(Camera()).scaleX);
        const auto p = truth::PixelOf(Camera(), bore.cx, bore.cy - bore.diameter / 2 + 3 * mmPerPx,
                                      Machine().Position());
        QTest::mouseClick(
            &Image(), Qt::LeftButton, {},
            QPoint(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))));
        Quick(37);
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI")
            << name << " " << AppReach::Cycle(*application).State().CurMeasuCode << " "
            << TakeBoxes(ui);
    }
    // Elements `first` and `first` + 1 recalled by number in the recall dialog.
    void RecallOneAndTwo(int first = 1) {
        Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
        auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
        ASSERT_NE(recall, nullptr);
        Click(recall->Option3D1);
        const QSize opened = recall->size();
        for (const std::string& number : {std::to_string(first), std::to_string(first + 1)}) {
            Type(recall->Text1, QString::fromStdString(number));
            ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << "element " << number;
            // The dialog as it opened holds the element's values.
            recall->layout()->activate();
            EXPECT_GE(opened.height(), recall->minimumSizeHint().height());
            EXPECT_GE(opened.width(), recall->minimumSizeHint().width());
            Click(recall->Command1);
        }
    }
    struct Taught {
        kernel::ElemRecord c1, c2, mid;
        double dist = 0;
        std::vector<std::string> lines;
        // The taught line that begins with `start`.
        std::string Line(const char* start) const {
            for (const std::string& l : lines)
                if (l.rfind(start, 0) == 0) return l;
            return {};
        }
    };
    // The work system stored under 5 recalled through its window (the
    // keypad's "5", OK).
    void RecallSystemFive() {
        Click(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D10"));
        coordsys::CoordAddressDialog* d = nullptr;
        for (auto* w : Main()->findChildren<coordsys::CoordAddressDialog*>())
            if (w->isVisible()) d = w;
        ASSERT_NE(d, nullptr);
        Click(d->Digit[4]); // "5"
        Click(d->Command1);
        EXPECT_FALSE(d->isVisible());
    }
    // From a new drawing (or numbering on, from the measure number as it
    // stands): bore 1 and bore 2, the toolbar's distance between them, their
    // midpoint from the construction menu with X and Y ticked; with
    // `recallStep` the stored system 5 recalled as a step before the distance.
    Taught Teach(bool newDrawing = true, bool recallStep = false) {
        Taught t;
        // Unsaved results are not kept.
        if (newDrawing) {
            if (ResultDocumentOf(*application)->Document().plModified == -1)
                ui.answers.push_back(platform::vbNo);
            ChooseMenuItem(*Main(), Main()->MenuItem("mnuStartDrawing"));
        }
        const int first = AppReach::Cycle(*application).Get_MeasuNo();
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        const auto& stack = AppReach::Kernel(*application).ElemStack;
        StageTo(Bore("bore1").cx + 0.3, Bore("bore1").cy - 0.2);
        FindCircle("bore1");
        t.c1 = stack[1];
        StageTo(Bore("bore2").cx - 0.2, Bore("bore2").cy + 0.3);
        FindCircle("bore2");
        t.c2 = stack[1];
        if (recallStep) RecallSystemFive();
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        UserClick(bar->widgetForAction(Main()->ToolbarButton("Dist")));
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
        RecallOneAndTwo(first);
        t.dist = AppReach::Reports(*application).State().LastMeasuDist;
        ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "221");
        for (const char* box : {"Check3D1", "Check3D4"}) {
            auto* check = MeasuPanelOf(*application)->findChild<QCheckBox*>(box);
            if (check && !check->isChecked()) Click(check);
        }
        RecallOneAndTwo(first);
        t.mid = stack[1];
        ui.answers.push_back(platform::vbNo); // kept in the list, not saved
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ui.shown.clear();
        t.lines = Program().Program().Lines();
        return t;
    }
    // The part laid down again: bore 1 and bore 2 each a few hundredths away.
    void MovePart() {
        Bore("bore1").cx += 0.08, Bore("bore1").cy -= 0.04;
        Bore("bore2").cx -= 0.02, Bore("bore2").cy -= 0.06;
    }
    void Tick() { Program().Timer1_Timer(); }
    // Ticks until the run holds on a tool record (or ends).
    bool TickToToolRecord() {
        auto onRecord = [&] {
            return Program().Program().Line(Program().RepeatLineNo()).rfind("[", 0) == 0;
        };
        for (int i = 0; i < 30 && Replaying(*application); ++i) {
            Tick();
            if (onRecord()) {
                Tick();
                return onRecord();
            }
        }
        return false;
    }
    // Ticks until the run holds on a circle record (or ends).
    bool TickToTool() {
        return TickToCircleRecord(*application) && Image().Tools.CircleToolState == 0;
    }
    // The program replayed from (x, y): bore 1 measured where the navigator
    // led, the run holding on the next circle record.
    void ReplayPastBore1(const Taught& taught, double x, double y) {
        StageTo(x, y);
        OpenSaved(*application, taught.lines, "BORES.REP");
        ASSERT_TRUE(TickToTool());
        BringStageTo(Bore("bore1").cx, Bore("bore1").cy);
        Quick(37);
        ASSERT_TRUE(TickToTool());
    }
    // Ticks until the run has reported measurement `no` - 1; its distance.
    double TickPast(int32_t no) {
        for (int i = 0; i < 200 && AppReach::Cycle(*application).Get_MeasuNo() < no; ++i)
            Tick();
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), no);
        return AppReach::Reports(*application).State().LastMeasuDist;
    }
    // Brought to the bore as the navigator asks: the tool is placed and its
    // Calculate offered only on the second look at the stage at rest.
    void BringStageTo(double x, double y) {
        StageTo(x, y);
        Tick();
        EXPECT_FALSE(QuickButton(37)->isEnabled()) << "offered while the stage moved";
        Tick();
        ASSERT_TRUE(QuickButton(37)->isEnabled());
        EXPECT_EQ(Arrow(), 0);
    }

    // What the windows show of the command and of the run: the measuring
    // window's command name, point count, point input, run mode and running
    // label, and which keys of the measuring window, the quick panel and the
    // main window's menus and toolbar take a click.
    using WindowState = std::map<std::string, std::string>;
    WindowState StateShown() {
        WindowState s;
        QWidget* vemm = MeasuringWindowOf(*application);
        for (const char* panel :
             {"Panel3D12", "pnlPointCount", "Panel3D17", "Panel3D2", "Panel3D29"})
            s[panel] = VemmPanel(vemm, panel)->text().toStdString();
        auto on = [](const QWidget* w) { return w->isEnabled() ? "on" : "off"; };
        for (const QPushButton* key : vemm->findChildren<QPushButton*>())
            s["key " + key->objectName().toStdString()] = on(key);
        for (const QPushButton* key : Main()->findChildren<QPushButton*>())
            if (key->objectName().startsWith("cmdRepeat_"))
                s["quick " + key->objectName().toStdString()] = on(key);
        for (const QAction* item : Main()->findChildren<QAction*>())
            if (!item->objectName().isEmpty())
                s["item " + item->objectName().toStdString()] = item->isEnabled() ? "on" : "off";
        return s;
    }
    // The taught program replayed to its end; the windows then.
    WindowState AfterNormalEnd(const Taught& taught) {
        StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
        OpenSaved(*application, taught.lines, "BORES.REP");
        EXPECT_TRUE(TickToTool());
        BringStageTo(Bore("bore1").cx, Bore("bore1").cy);
        Quick(37);
        EXPECT_TRUE(TickToTool());
        BringStageTo(Bore("bore2").cx, Bore("bore2").cy);
        Quick(37);
        EXPECT_TRUE(TickToEnd(*application, 30));
        EXPECT_EQ(TakeBoxes(ui), "");
        const WindowState normal = StateShown();
        // Nothing armed, the run's end shown.
        EXPECT_EQ(normal.at("Panel3D12"), "");
        EXPECT_EQ(normal.at("pnlPointCount"), "0");
        EXPECT_EQ(normal.at("Panel3D2"), Message(396));
        EXPECT_EQ(normal.at("Panel3D29"), "");
        EXPECT_EQ(normal.at("quick cmdRepeat_37"), "on");
        return normal;
    }
    // The windows show what they show after the normal end, and go on
    // showing it when a replay tick comes after the end.
    void ExpectAsAfterNormalEnd(const WindowState& normal) {
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        for (const char* when : {"at the end", "a tick later"}) {
            if (std::string(when) != "at the end") Tick();
            const WindowState now = StateShown();
            for (const auto& [what, shown] : normal) {
                // The deviation curve is offered for the newest element,
                // which an early end leaves another than the program's end.
                if (what == "item mnuDevCurve") continue;
                const auto it = now.find(what);
                ASSERT_NE(it, now.end()) << what << " " << when;
                EXPECT_EQ(it->second, shown) << what << " " << when;
            }
            EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999") << when;
        }
    }
};

struct MotorisedReplayTwoBores : ReplayTwoBores {
    MotorisedReplayTwoBores() { motorised = recordsMoves = true; }
};

void ExpectNear(const char* what, double got, double truth, double taught, double tol = kTol) {
    EXPECT_NEAR(got, truth, tol) << what;
    // The replay measured the part where it now lies, not a copy of the
    // values taught: the part moved 20 um or more for every value.
    EXPECT_GT(std::fabs(got - taught), 0.005) << what << " is the taught value";
}

void ExpectReplayed(const kernel::ElemRecord& c1, const kernel::ElemRecord& c2,
                    const kernel::ElemRecord& mid, double dist, const Bores& truth,
                    const ReplayTwoBores::Taught& taught) {
    ASSERT_EQ(c1.Type, "CI");
    ASSERT_EQ(c2.Type, "CI");
    ASSERT_EQ(mid.Type, "PT");
    ExpectNear("bore 1 X", c1.V1, truth.x1, taught.c1.V1);
    ExpectNear("bore 1 Y", c1.V2, truth.y1, taught.c1.V2);
    ExpectNear("bore 2 X", c2.V1, truth.x2, taught.c2.V1);
    ExpectNear("bore 2 Y", c2.V2, truth.y2, taught.c2.V2);
    EXPECT_NEAR(c1.V7, 20, kTol);
    EXPECT_NEAR(c2.V7, 12, kTol);
    ExpectNear("distance", dist, truth.Distance(), taught.dist, kDistTol);
    ExpectNear("midpoint X", mid.V1, (truth.x1 + truth.x2) / 2, taught.mid.V1);
    ExpectNear("midpoint Y", mid.V2, (truth.y1 + truth.y2) / 2, taught.mid.V2);
    // From the circles of this run, not from those taught.
    EXPECT_NEAR(mid.V1, (c1.V1 + c2.V1) / 2, 1e-4);
    EXPECT_NEAR(mid.V2, (c1.V2 + c2.V2) / 2, 1e-4);
}

} // namespace

// The references are taught with their numbers, the run starts on a new
// drawing as the teaching did, so "R1- 2" names this run's two circles.
TEST_F(ReplayTwoBores, HandStageReplayShowsTheWayAndMeasuresThePartWhereItLies) {
    const Taught taught = Teach();
    // Recalled by number, taught with the numbers.
    EXPECT_EQ(taught.Line("#215").rfind("#215R1- 2", 0), 0u) << taught.Line("#215");
    EXPECT_EQ(taught.Line("#221").rfind("#221R1- 2/", 0), 0u) << taught.Line("#221");
    MovePart();
    const Bores truth = Truth();

    // From 50 mm beside bore 1: the tool waits, the navigator points left.
    StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
    OpenSaved(*application, taught.lines, "BORES.REP");
    ASSERT_TRUE(TickToTool());
    EXPECT_EQ(Arrow(), 6);
    EXPECT_FALSE(QuickButton(37)->isEnabled());
    // The arrow follows the stage: from 45 mm in front of the bore it points
    // back along Y.
    StageTo(Bore("bore1").cx, Bore("bore1").cy - 45);
    Tick();
    const int back = Arrow();
    EXPECT_NE(back, 0);
    EXPECT_NE(back, 6);
    // On the way, 25 mm off the bore: in view, but not offered while moving.
    StageTo(Bore("bore1").cx + 25, Bore("bore1").cy);
    Tick();
    EXPECT_FALSE(QuickButton(37)->isEnabled());
    BringStageTo(Bore("bore1").cx - 0.2, Bore("bore1").cy + 0.25);
    Quick(37);
    const kernel::ElemRecord c1 = AppReach::Kernel(*application).ElemStack[1];

    ASSERT_TRUE(TickToTool());
    EXPECT_NE(Arrow(), 0);
    BringStageTo(Bore("bore2").cx + 0.25, Bore("bore2").cy - 0.1);
    Quick(37);
    const kernel::ElemRecord c2 = AppReach::Kernel(*application).ElemStack[1];

    // The distance and the midpoint need nobody.
    const double dist = TickPast(4);
    ASSERT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    const auto& stack = AppReach::Kernel(*application).ElemStack;
    ExpectReplayed(c1, c2, stack[1], dist, truth, taught);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 5); // four measurements from 1
}

// The same program taught and replayed with the work unit switched to inch
// by the counter window: every value of the run is the truth / 25.4.
TEST_F(ReplayTwoBores, TaughtAndReplayedInInchMeasuresThePartInInches) {
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_TRUE(AppReach::Kernel(*application).WorkUnitIsInch());
    // A record's positions and lengths in millimetres.
    auto mm = [](kernel::ElemRecord e) {
        for (int v : {1, 2, 3, 7})
            e.V(v) *= 25.4f;
        return e;
    };
    Taught taught = Teach();
    taught.c1 = mm(taught.c1), taught.c2 = mm(taught.c2), taught.mid = mm(taught.mid);
    taught.dist *= 25.4;
    MovePart();
    const Bores truth = Truth();
    StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
    OpenSaved(*application, taught.lines, "BORES.REP");
    ASSERT_TRUE(TickToTool());
    BringStageTo(Bore("bore1").cx - 0.2, Bore("bore1").cy + 0.25);
    Quick(37);
    const kernel::ElemRecord c1 = mm(AppReach::Kernel(*application).ElemStack[1]);
    ASSERT_TRUE(TickToTool());
    BringStageTo(Bore("bore2").cx + 0.25, Bore("bore2").cy - 0.1);
    Quick(37);
    const kernel::ElemRecord c2 = mm(AppReach::Kernel(*application).ElemStack[1]);
    const double dist = TickPast(4) * 25.4;
    ASSERT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    ExpectReplayed(c1, c2, mm(AppReach::Kernel(*application).ElemStack[1]), dist, truth, taught);
}

// A run ended by the measuring window's Cancel or Quit while the replayed
// circle waits for Calculate takes its tool away: no ring is left on the
// image, Run is no longer offered, and Calculate measures nothing. After
// Cancel it says that no tool is drawn; Quit also ends the tool's kind, so
// Calculate stands as when the program starts. The windows show what they
// show after the program's normal end: no circle armed, the run's end, the
// same keys on offer, also once a replay tick has come after the end.
TEST_F(ReplayTwoBores, EndingARunWhileItsToolWaitsTakesTheToolAway) {
    const Taught taught = Teach();
    const WindowState normal = AfterNormalEnd(taught);
    const struct {
        const char* button;
        int calculateSays; // the message Calculate shows, 0 none
    } ends[] = {{"cmdCancel", 1506}, {"cmdQuit", 0}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.button);
        StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
        OpenSaved(*application, taught.lines, "BORES.REP");
        ASSERT_TRUE(TickToTool());
        BringStageTo(Bore("bore1").cx, Bore("bore1").cy);
        ASSERT_EQ(Image().Tools.CircleToolState, 0);
        const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
        Click(MeasuringWindowOf(*application)->findChild<QPushButton*>(end.button));
        // With no point to give back the run ends at its first step, and says so.
        const std::string ended = TakeBoxes(ui);
        EXPECT_NE(ended.find(Message(1389)), std::string::npos) << ended;
        EXPECT_NE(ended.find("step 1, line 1: \"#141"), std::string::npos) << ended;
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        EXPECT_NE(Image().Tools.CircleToolState, 0) << "the ring stays on the image";
        EXPECT_FALSE(QuickButton(36)->isEnabled());
        EXPECT_EQ(Arrow(), 0);
        ExpectAsAfterNormalEnd(normal);
        EXPECT_EQ(TakeBoxes(ui), "");
        if (QuickButton(37)->isEnabled()) {
            Quick(37);
            const std::string said = TakeBoxes(ui);
            if (end.calculateSays)
                EXPECT_NE(said.find(Message(end.calculateSays)), std::string::npos) << said;
            else
                EXPECT_EQ(said, "");
            EXPECT_NE(Image().Tools.CircleToolState, 0);
        }
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo);
    }
}

// Quit while the second circle's tool waits ends the run there: the box
// names step 2 and its line, and bore 1, measured by the first step, keeps
// its result in the document and stays the newest element.
TEST_F(ReplayTwoBores, QuitAtTheSecondToolStepNamesItAndKeepsTheFirstResult) {
    const Taught taught = Teach();
    StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
    OpenSaved(*application, taught.lines, "BORES.REP");
    const auto& doc = ResultDocumentOf(*application)->Document();
    // The shipped settings start the run on a new drawing and document.
    const size_t before = doc.DocOrder.size();
    ASSERT_TRUE(TickToTool());
    BringStageTo(Bore("bore1").cx, Bore("bore1").cy);
    Quick(37);
    const kernel::ElemRecord first = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(first.Type, "CI");
    ASSERT_EQ(doc.DocOrder.size(), before + 1);
    ASSERT_TRUE(TickToTool());
    ASSERT_EQ(TakeBoxes(ui), "");
    int second = 0; // the second step header's line
    for (int i = 0, steps = 0; i < static_cast<int>(taught.lines.size()) && !second; ++i)
        if (taught.lines[static_cast<size_t>(i)][0] == '#' && ++steps == 2) second = i + 1;
    Click(VemmButton(MeasuringWindowOf(*application), "cmdQuit"));
    EXPECT_FALSE(Replaying(*application));
    const std::string said = TakeBoxes(ui);
    EXPECT_NE(said.find(Message(1389)), std::string::npos) << said;
    EXPECT_NE(said.find("step 2, line " + std::to_string(second) + ": \"" +
                        taught.lines[static_cast<size_t>(second - 1)] + "\""),
              std::string::npos)
        << said;
    EXPECT_EQ(doc.DocOrder.size(), before + 1);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V1, first.V1);
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V7, first.V7);
    EXPECT_NEAR(first.V7, 20, kTol); // bore 1 where it lies
    Tick();
    EXPECT_EQ(TakeBoxes(ui), "");
}

// Bore 2 gone from the part: its Calculate finds no edge, and the run asks
// how to go on. Retry measures the step again (the bore is back meanwhile);
// Ignore skips it and the distance, which names the skipped circle, ends the
// run naming its line; Abort ends the run. Each way leaves the program idle
// with its commands free.
TEST_F(ReplayTwoBores, FailedStepOffersRetrySkipAndStop) {
    const Taught taught = Teach();
    ASSERT_FALSE(taught.Line("#215").empty());
    auto& bores = Machine().Workpiece().bores;
    const platform::sim::VCylinder bore2 = Bore("bore2");
    const struct {
        const char* what;
        int answer;
    } cases[] = {
        {"retry", platform::vbRetry}, {"skip", platform::vbIgnore}, {"stop", platform::vbAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(ReplayPastBore1(taught, bore2.cx + 50, bore2.cy));
        for (size_t i = 0; i < bores.size(); ++i)
            if (bores[i].name == "bore2") bores.erase(bores.begin() + static_cast<long>(i));
        BringStageTo(bore2.cx, bore2.cy);
        Quick(37);
        ASSERT_FALSE(ui.shown.empty()); // the tool says why
        ui.shown.clear();
        ui.answers.push_back(c.answer);
        Tick();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text.rfind(Message(1592), 0), 0u) << ui.shown[0].text;
        EXPECT_NE(ui.shown[0].text.find("[CI"), std::string::npos) << ui.shown[0].text;
        EXPECT_EQ(ui.shown[0].style & 7, platform::vbAbortRetryIgnore);
        ui.shown.clear();
        if (c.answer == platform::vbRetry) {
            // The step from its header: the circle armed and its tool placed
            // again; the bore is back and the run goes on to its end.
            bores.push_back(bore2);
            ASSERT_TRUE(TickToTool());
            Tick();
            Tick();
            Quick(37);
            const double dist = TickPast(4);
            ASSERT_TRUE(TickToEnd(*application, 30));
            EXPECT_EQ(TakeBoxes(ui), "");
            EXPECT_NEAR(dist, Truth().Distance(), kDistTol);
        } else if (c.answer == platform::vbIgnore) {
            // No circle 2 in this run: the distance's reference to it ends
            // the run, naming the line, instead of taking the taught circle.
            ASSERT_TRUE(TickToEnd(*application, 30));
            const std::string boxes = TakeBoxes(ui);
            EXPECT_EQ(boxes.rfind(Message(1389), 0), 0u) << boxes;
            EXPECT_NE(boxes.find(taught.Line("#215")), std::string::npos) << boxes;
            bores.push_back(bore2);
        } else {
            EXPECT_FALSE(Replaying(*application));
            bores.push_back(bore2);
        }
        EXPECT_FALSE(Replaying(*application));
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        EXPECT_EQ(AppReach::TickInterval(Program()), 0);
        EXPECT_EQ(MeasuringWindowOf(*application)->findChild<QLabel*>("Panel3D29")->text(), "");
        EXPECT_EQ(Arrow(), 0);
        // The program measures again: the circle search takes a click.
        EXPECT_TRUE(QuickButton(33)->isEnabled());
    }
}

// Bore 2 gone and pin holes under the ring where it was: the circle finds
// one or two edge points, too few for a circle. The step fails as one that
// finds none: the run asks how to go on, and nothing after it is reported
// from the circle 2 measured while teaching, which still lies in the memory.
TEST_F(ReplayTwoBores, TooFewEdgePointsFailTheStepAndNothingStaleIsReported) {
    const Taught taught = Teach();
    ASSERT_FALSE(taught.Line("#215").empty());
    auto& bores = Machine().Workpiece().bores;
    const platform::sim::VCylinder bore2 = Bore("bore2");
    const struct {
        const char* what;
        int holes, answer;
    } cases[] = {{"one point, skip", 1, platform::vbIgnore},
                 {"two points, stop", 2, platform::vbAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(ReplayPastBore1(taught, bore2.cx + 50, bore2.cy));
        BringStageTo(bore2.cx, bore2.cy);
        // Pin holes of 0.6 mm across the ring's middle, under its first scan
        // line and the one opposite; no other scan line comes near them.
        constexpr double kPin = 0.6;
        const auto& t = Image().Tools;
        const int lines = static_cast<int>(Image().Settings.CI_SP_num);
        const double rIn = std::min(std::fabs(t.CircleToolR1), std::fabs(t.CircleToolR2));
        const double rMid = (std::fabs(t.CircleToolR1) + std::fabs(t.CircleToolR2)) / 2;
        ASSERT_EQ(lines % 2, 0);
        ASSERT_GT(2 * M_PI * rIn / lines,
                  1.5 * kPin * std::fabs(truth::CurrentStep(Camera()).scaleX));
        const Vec3 stage = Machine().Position();
        const auto o = truth::PixelOf(Camera(), bore2.cx, bore2.cy, stage);
        const auto ex = truth::PixelOf(Camera(), bore2.cx + 1, bore2.cy, stage);
        const auto ey = truth::PixelOf(Camera(), bore2.cx, bore2.cy + 1, stage);
        // Pixels to the part's millimetres about bore 2.
        const double a = ex.u - o.u, b = ey.u - o.u, cc = ex.v - o.v, d = ey.v - o.v;
        const double det = a * d - b * cc;
        auto at = [&](double u, double v) {
            const double du = u - o.u, dv = v - o.v;
            return std::pair{bore2.cx + (d * du - b * dv) / det,
                             bore2.cy + (a * dv - cc * du) / det};
        };
        for (size_t i = 0; i < bores.size(); ++i)
            if (bores[i].name == "bore2") bores.erase(bores.begin() + static_cast<long>(i));
        for (int h = 0; h < c.holes; ++h) {
            const auto [x, y] = at(t.CircleToolCX + (h == 0 ? rMid : -rMid), t.CircleToolCY);
            bores.push_back({"pin", x, y, kPin, bore2.zBottom, bore2.zTop});
        }
        ui.shown.clear();
        Quick(37);
        // The tool found an edge point at each pin and says why it stops:
        // too few edge points for a circle.
        EXPECT_EQ(AppReach::AutoTools(*application).Engine()->State().Buffer.EdgePoints.size(),
                  static_cast<size_t>(c.holes));
        EXPECT_NE(TakeBoxes(ui).find(Message(1521)), std::string::npos);
        EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
        ui.answers.push_back(c.answer);
        Tick();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text.rfind(Message(1592), 0), 0u) << ui.shown[0].text;
        EXPECT_EQ(ui.shown[0].style & 7, platform::vbAbortRetryIgnore);
        ui.shown.clear();
        if (c.answer == platform::vbIgnore) {
            // The distance names the circle this run did not measure: it ends
            // the run naming its line rather than report the taught circle.
            ASSERT_TRUE(TickToEnd(*application, 30));
            const std::string boxes = TakeBoxes(ui);
            EXPECT_EQ(boxes.rfind(Message(1389), 0), 0u) << boxes;
            EXPECT_NE(boxes.find(taught.Line("#215")), std::string::npos) << boxes;
        }
        EXPECT_FALSE(Replaying(*application));
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        // Nothing was measured after the failed circle.
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(),
                  c.answer == platform::vbIgnore ? 3 : 2);
        std::erase_if(bores, [](const auto& b) { return b.name == "pin"; });
        bores.push_back(bore2);
        EXPECT_TRUE(QuickButton(33)->isEnabled());
    }
}

// The program without its second circle: the distance still names
// element 2, which the program no longer gives, while the memory holds the
// circle 2 of the whole program's run before it. The program is refused
// before its run, naming the distance's line, instead of reporting a
// distance to that circle; nothing of a run happens.
TEST_F(ReplayTwoBores, ReferenceToAnElementTheProgramDoesNotGiveIsRefusedBeforeTheRun) {
    const Taught taught = Teach();
    const WindowState normal = AfterNormalEnd(taught);
    std::vector<std::string> lines = taught.lines;
    int circles = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<size_t>(i)].rfind("[CI", 0) != 0 || ++circles < 2) continue;
        // The step of the second circle record: from its header to the next.
        int header = i;
        while (header > 0 && lines[static_cast<size_t>(header)][0] != '#')
            --header;
        const int next = partprogram::NextStepLine(lines, header);
        lines.erase(lines.begin() + header, lines.begin() + next);
        break;
    }
    ASSERT_EQ(circles, 2);
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(memo->Read(2) && memo->Read(2)->Symbol == "CI"); // from the whole program
    const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();

    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "BORES1.REP", lines));
    OpenFromRunButton(MeasuringWindowOf(*application), "bores1.rep");
    EXPECT_FALSE(Replaying(*application));
    const std::string boxes = TakeBoxes(ui);
    EXPECT_EQ(boxes.rfind(Message(379), 0), 0u) << boxes;
    EXPECT_NE(boxes.find("BORES1.REP"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(taught.Line("#215")), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(Message(partprogram::kMsgElementNotGiven) + " 2"), std::string::npos)
        << boxes;
    ExpectAsAfterNormalEnd(normal);
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo);
}

// Copies of the taught program, each with one change a run cannot carry
// out, are refused before the run: the box names the file, the line and
// why; no run starts, and the document, the measure number and the newest
// element stay as they were.
TEST_F(ReplayTwoBores, DamagedCopiesAreRefusedBeforeTheRunNamingFileAndLine) {
    const Taught taught = Teach();
    const std::vector<std::string>& t = taught.lines;
    std::vector<size_t> headers; // the taught steps' header lines
    for (size_t i = 0; i < t.size(); ++i)
        if (!t[i].empty() && t[i][0] == '#') headers.push_back(i);
    // The two circles, the distance and the midpoint.
    ASSERT_EQ(headers.size(), 4u) << ::testing::PrintToString(t);
    const size_t c2 = headers[1], dist = headers[2], mid = headers[3];
    ASSERT_EQ(t[c2 + 1].rfind("R01", 0), 0u) << t[c2 + 1];
    ASSERT_EQ(t[dist].rfind("#215R1- 2", 0), 0u) << t[dist];
    using Lines = std::vector<std::string>;
    auto with = [&t](const std::function<void(Lines&)>& change) {
        Lines l = t;
        change(l);
        return l;
    };
    auto distance = [&](const std::string& head) {
        return with([&](Lines& l) { l[dist] = head + l[dist].substr(9); });
    };
    struct Case {
        const char* what;
        Lines lines;
        size_t at; // the line named, from 0
        int message;
        std::string detail;
    };
    using namespace partprogram;
    const Case cases[] = {
        {"a reference line before its step header",
         with([&](Lines& l) { std::swap(l[c2], l[c2 + 1]); }), c2, kMsgReferencePlacesNoTool, ""},
        {"the end line before the last step",
         with([&](Lines& l) { l.insert(l.begin() + static_cast<long>(mid), "#999"); }), mid + 1,
         kMsgStepAfterEnd, ""},
        {"an unknown code", distance("#777R1- 2"), dist, kMsgNoCommand, "\"777\""},
        {"the code 000", distance("#000R1- 2"), dist, kMsgNoCommand, "\"000\""},
        {"a distance ahead of the circle it uses", with([&](Lines& l) {
             Lines step(l.begin() + static_cast<long>(dist), l.begin() + static_cast<long>(mid));
             l.erase(l.begin() + static_cast<long>(dist), l.begin() + static_cast<long>(mid));
             l.insert(l.begin() + static_cast<long>(c2), step.begin(), step.end());
         }),
         c2, kMsgElementNotGiven, "2"},
        {"steps the program does not have", distance("#215R8- 9"), dist, kMsgElementNotGiven, "8"},
        {"a third element after two circles", distance("#215R1, 3"), dist, kMsgElementNotGiven,
         "3"},
    };
    const auto& doc = ResultDocumentOf(*application)->Document();
    const size_t blocks = doc.DocOrder.size();
    ASSERT_GT(blocks, 0u);
    const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
    const kernel::ElemRecord newest = AppReach::Kernel(*application).ElemStack[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            partprogram::SaveProgram(platform::files::ProgramFolder() / "DAMAGED.REP", c.lines));
        OpenFromRunButton(MeasuringWindowOf(*application), "damaged.rep");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(Replaying(*application));
        EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
        const std::string box = TakeBoxes(ui);
        EXPECT_EQ(box.rfind(Message(379), 0), 0u) << box;
        EXPECT_NE(box.find("DAMAGED.REP"), std::string::npos) << box;
        const std::string line = "line " + std::to_string(c.at + 1) + ": \"" +
                                 partprogram::PrintableLine(c.lines[c.at]) + "\"";
        EXPECT_NE(box.find(line), std::string::npos) << line << "\n" << box;
        const std::string why = Message(c.message) + (c.detail.empty() ? "" : " " + c.detail);
        EXPECT_NE(box.find(why), std::string::npos) << why << "\n" << box;
        EXPECT_EQ(doc.DocOrder.size(), blocks);
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo);
        EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, newest.Type);
        EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V1, newest.V1);
    }
}

// Bore 1 measured by the arc search's circle variant and by the circle
// search, the image origin set from those two, then bore 2: the program
// replays to its end without a word. Its first step arms the arc as its
// circle variant and stores a circle; the image origin set passes over (the
// camera stays in the frame it was given); every element comes out as it
// was taught, the part lying where it lay.
TEST_F(ReplayTwoBores, ArcCircleVariantAndImageOriginSetReplayToTheirEnd) {
    const auto& stack = AppReach::Kernel(*application).ElemStack;
    if (ResultDocumentOf(*application)->Document().plModified == -1)
        ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuStartDrawing"));
    const int32_t first = AppReach::Cycle(*application).Get_MeasuNo();
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    std::vector<kernel::ElemRecord> taught;
    StageTo(Bore("bore1").cx + 0.3, Bore("bore1").cy - 0.2);
    FindCircle("bore1", 40); // the arc search, circle variant
    taught.push_back(stack[1]);
    FindCircle("bore1");
    taught.push_back(stack[1]);
    OperatorSteps org;
    ImageOriginSteps(org, *Main(), first, first + 1, [](keyin::frmRecallCircle& d) {
        QTest::mouseClick(d.scmdOK, Qt::LeftButton);
    });
    ASSERT_TRUE(org.Run([&] {
        return AppReach::StatusBar(*application).Get_StatusBar("Tip_V") == "30";
    })) << org.Waiting()
        << TakeBoxes(ui);
    ASSERT_EQ(TakeBoxes(ui), "");
    StageTo(Bore("bore2").cx - 0.2, Bore("bore2").cy + 0.3);
    FindCircle("bore2");
    taught.push_back(stack[1]);
    ui.answers.push_back(platform::vbNo); // kept in the list, not saved
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ui.shown.clear();
    Taught program;
    program.lines = Program().Program().Lines();
    ASSERT_FALSE(program.Line("#146").empty()) << ::testing::PrintToString(program.lines);
    ASSERT_FALSE(program.Line("#417").empty()) << ::testing::PrintToString(program.lines);

    StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
    OpenSaved(*application, program.lines, "VARIANT.REP");
    const double at[][2] = {{Bore("bore1").cx, Bore("bore1").cy},
                            {Bore("bore1").cx, Bore("bore1").cy},
                            {Bore("bore2").cx, Bore("bore2").cy}};
    for (size_t i = 0; i < taught.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TickToToolRecord()) << TakeBoxes(ui);
        // Brought to the bore: the circle's tool offers Calculate, the arc's
        // its pass, once the stage rests there.
        StageTo(at[i][0], at[i][1]);
        Tick();
        Tick();
        const bool calculate = QuickButton(37)->isEnabled(), pass = QuickButton(36)->isEnabled();
        ASSERT_TRUE(calculate || pass);
        Quick(calculate ? 37 : 36);
        // The arc's pass is calculated by the line after its record.
        const int32_t measured = first + static_cast<int32_t>(i) + 1;
        for (int k = 0; k < 5 && AppReach::Cycle(*application).Get_MeasuNo() < measured; ++k)
            Tick();
        ASSERT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured) << TakeBoxes(ui);
        const kernel::ElemRecord& got = stack[1];
        ASSERT_EQ(got.Type, "CI");
        EXPECT_NEAR(got.V1, taught[i].V1, kTol);
        EXPECT_NEAR(got.V2, taught[i].V2, kTol);
        EXPECT_NEAR(got.V7, taught[i].V7, kTol);
    }
    EXPECT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), first + 3);
}

// On the motion controller's stage the same program moves the stage itself:
// started 50 mm away, it runs to its end without a word, on the part where
// it now lies.
TEST_F(MotorisedReplayTwoBores, ReplaysUnattendedOnThePartWhereItLies) {
    ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    const Taught taught = Teach();
    ASSERT_GE(taught.lines.size(), 2u);
    EXPECT_EQ(taught.lines[1].rfind("G01 X", 0), 0u) << taught.lines[1];
    EXPECT_EQ(taught.Line("#221").rfind("#221R1- 2/", 0), 0u) << taught.Line("#221");
    MovePart();
    const Bores truth = Truth();
    Machine().SetPosition({Bore("bore1").cx + 50, Bore("bore1").cy, 30});
    OpenSaved(*application, taught.lines, "BORES.REP");
    const double dist = TickPast(4);
    ASSERT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    const auto e1 = memo->Read(1), e2 = memo->Read(2);
    ASSERT_TRUE(e1 && e2);
    kernel::ElemRecord c1, c2;
    c1.Type = e1->Symbol, c2.Type = e2->Symbol;
    for (int i = 0; i < 12; ++i)
        c1.V(i + 1) = e1->D[static_cast<size_t>(i)], c2.V(i + 1) = e2->D[static_cast<size_t>(i)];
    ExpectReplayed(c1, c2, AppReach::Kernel(*application).ElemStack[1], dist, truth, taught);
}

namespace {

// Every replayed value within 5 um of the part's truth.
constexpr double kWorkTol = 0.005;

// The normal day: the part aligned on the plate's probed front edge, its
// origin on bore 1 found by the camera, the system stored under 5 (Return
// in the number box presses OK), then the program taught in that system and
// replayed from elsewhere on the stage, the part where it lay.
struct TeachInWorkSystem : ReplayTwoBores {
    Vec3 start; // the stage where the replay starts
    void AlignAndStore() {
        const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
        ProbeFromMenu("mPRG121", {{{70, plate.min.y - 5, -5}, {0, 1, 0}},
                                  {{220, plate.min.y - 5, -5}, {0, 1, 0}}});
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
        Click(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D7"));
        // The probe up off the plate's face, then over bore 1.
        const Vec3 now = Machine().Position();
        Machine().SetPosition({now.x, now.y, 30});
        AppReach::PollOnce(*application);
        StageTo(Bore("bore1").cx + 0.2, Bore("bore1").cy + 0.1);
        AppReach::PollOnce(*application);
        FindCircle("bore1");
        Click(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D6"));
        Click(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D9"));
        coordsys::CoordAddressDialog* d = nullptr;
        for (auto* w : Main()->findChildren<coordsys::CoordAddressDialog*>())
            if (w->isVisible()) d = w;
        ASSERT_NE(d, nullptr);
        Click(d->Digit[4]); // "5", which leaves the focus on its key
        QTest::keyClick(d->Text1, Qt::Key_Return);
        EXPECT_EQ(d->Text1->text(), "5");
        EXPECT_FALSE(d->isVisible());
        // The measuring log names the store where it happened: after the
        // lines of the alignment and the origin before it, as its last line.
        const QString log = VemmLog(MeasuringWindowOf(*application))->toPlainText().trimmed();
        const QString store = QString::fromStdString(Message(19) + " 5");
        EXPECT_TRUE(log.endsWith(store)) << log.toStdString();
        EXPECT_GT(log.size(), store.size()) << "the lines before the store are kept";
        ui.shown.clear();
    }
    // A point of the part (stage coordinates) in the work system.
    Vec3 Work(double x, double y, double z = 0) {
        float wx = static_cast<float>(x), wy = static_cast<float>(y), wz = static_cast<float>(z);
        kernel::MachToWorkPoint(AppReach::Kernel(*application), wx, wy, wz);
        return {wx, wy, wz};
    }
    void ExpectTaughtInTheSystem(const Taught& taught) {
        // The program opens with the recall of the system it is taught in,
        // and the operator's recall is a step with its address.
        ASSERT_GE(taught.lines.size(), 2u);
        EXPECT_EQ(taught.lines[0], "#562/");
        EXPECT_EQ(taught.lines[1], "5");
        int recalls = 0;
        for (const auto& l : taught.lines)
            recalls += l == "#562/";
        EXPECT_EQ(recalls, 2);
        // Each tool's reference is the centre of the circle it measured, in
        // the work system (not where the search placed the tool, nor the
        // centre of the circle measured before it): every "R01" line, in
        // the order taught. Its X and Y within the camera's noise of the
        // circle (a pixel at 1X is 125 um).
        std::vector<std::string> r01;
        for (const auto& l : taught.lines)
            if (l.rfind("R01", 0) == 0) r01.push_back(l);
        // A stage that the program drives records moves instead ("G01").
        ASSERT_EQ(r01.size(), recordsMoves ? 0u : 2u);
        const kernel::ElemRecord* circles[] = {&taught.c1, &taught.c2};
        for (size_t i = 0; i < r01.size(); ++i) {
            const std::string& l = r01[i];
            ASSERT_EQ(l.rfind("R01 X", 0), 0u) << l;
            const Vec3 c = Work(circles[i]->V1, circles[i]->V2, circles[i]->V3);
            EXPECT_NEAR(std::stod(l.substr(l.find('X') + 1)), c.x, kWorkTol) << l;
            EXPECT_NEAR(std::stod(l.substr(l.find('Y') + 1)), c.y, kWorkTol) << l;
        }
        // The recalled elements are named by their steps.
        EXPECT_EQ(taught.Line("#215").rfind("#215R1- 2", 0), 0u) << taught.Line("#215");
        EXPECT_EQ(taught.Line("#221").rfind("#221R1- 2/", 0), 0u) << taught.Line("#221");
    }
    // `line` (a work system stored or recalled) stands in the result
    // document as a block of its own, in no measurement's block; `count`
    // such blocks.
    void ExpectOwnBlocks(const std::string& line, size_t count) {
        const resultdoc::ResultDocState& doc = ResultDocumentOf(*application)->Document();
        size_t own = 0;
        for (const int16_t no : doc.DocOrder) {
            const resultdoc::ResultRecord& r = doc.Record(no);
            for (int i = 1; i <= r.LineCount; ++i) {
                if (r.Lines[static_cast<size_t>(i)] != line) continue;
                EXPECT_EQ(r.OwnerSlot, resultdoc::kTextOnlyOwner) << line << " in " << r.Name;
                EXPECT_EQ(i, 1) << line << " opens its block";
                ++own;
            }
        }
        EXPECT_EQ(own, count) << line;
    }
    // The replayed values against the part's truth, in machine and in work
    // coordinates (bore 1 is the origin).
    void ExpectOnTheTruth(const kernel::ElemRecord& c1, const kernel::ElemRecord& c2,
                          const kernel::ElemRecord& mid, double dist) {
        const Bores truth = Truth();
        ASSERT_EQ(c1.Type, "CI");
        ASSERT_EQ(c2.Type, "CI");
        ASSERT_EQ(mid.Type, "PT");
        EXPECT_NEAR(c1.V1, truth.x1, kWorkTol);
        EXPECT_NEAR(c1.V2, truth.y1, kWorkTol);
        EXPECT_NEAR(c2.V1, truth.x2, kWorkTol);
        EXPECT_NEAR(c2.V2, truth.y2, kWorkTol);
        EXPECT_NEAR(c1.V7, 20, kWorkTol);
        EXPECT_NEAR(c2.V7, 12, kWorkTol);
        EXPECT_NEAR(dist, truth.Distance(), kWorkTol);
        EXPECT_NEAR(mid.V1, (truth.x1 + truth.x2) / 2, kWorkTol);
        EXPECT_NEAR(mid.V2, (truth.y1 + truth.y2) / 2, kWorkTol);
        const Vec3 o = Work(c1.V1, c1.V2, c1.V3);
        EXPECT_NEAR(o.x, 0, kWorkTol);
        EXPECT_NEAR(o.y, 0, kWorkTol);
        const Vec3 w2 = Work(truth.x2, truth.y2), r2 = Work(c2.V1, c2.V2, c2.V3);
        EXPECT_NEAR(r2.x, w2.x, kWorkTol);
        EXPECT_NEAR(r2.y, w2.y, kWorkTol);
    }
    // Taught from measure number `from` (0: as the numbering stands).
    void TeachAndReplayByHand(int from) {
        ASSERT_NO_FATAL_FAILURE(AlignAndStore());
        // The address after a blank.
        const std::string stored = Message(19) + " 5", recalled = Message(67) + " 5";
        ExpectOwnBlocks(stored, 1);
        if (from > 0) AppReach::Cycle(*application).Set_MeasuNo(from);
        const Taught taught = Teach(false, true);
        EXPECT_EQ(TakeBoxes(ui), "");
        ExpectTaughtInTheSystem(taught);
        // The recall taught after the second circle: not in its block.
        ExpectOwnBlocks(recalled, 1);
        // Another system in use when the run starts: the program recalls its own.
        ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
        ui.shown.clear();
        StageTo(Bore("bore1").cx + 50, Bore("bore1").cy);
        OpenSaved(*application, taught.lines, "INWORK.REP");
        ASSERT_TRUE(TickToTool());
        EXPECT_EQ(Arrow(), 6); // bore 1 lies to the left
        BringStageTo(Bore("bore1").cx - 0.2, Bore("bore1").cy + 0.25);
        Quick(37);
        const kernel::ElemRecord c1 = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_TRUE(TickToTool());
        StageTo(Bore("bore2").cx + 50, Bore("bore2").cy);
        Tick();
        EXPECT_EQ(Arrow(), 6); // bore 2 lies to the left
        // From beyond it along Y and from before it: the arrow turns round.
        StageTo(Bore("bore2").cx, Bore("bore2").cy + 45);
        Tick();
        const int beyond = Arrow();
        StageTo(Bore("bore2").cx, Bore("bore2").cy - 45);
        Tick();
        EXPECT_EQ(std::set<int>({beyond, Arrow()}), std::set<int>({4, 8}));
        BringStageTo(Bore("bore2").cx + 0.25, Bore("bore2").cy - 0.1);
        Quick(37);
        const kernel::ElemRecord c2 = AppReach::Kernel(*application).ElemStack[1];
        const int32_t from1 = AppReach::Cycle(*application).Get_MeasuNo();
        const double dist = TickPast(from1 + 1);
        ASSERT_TRUE(TickToEnd(*application, 30));
        EXPECT_EQ(TakeBoxes(ui), "");
        // The arrow goes with the run.
        EXPECT_EQ(Arrow(), 0);
        ExpectOnTheTruth(c1, c2, AppReach::Kernel(*application).ElemStack[1], dist);
    }
};

struct MotorisedTeachInWorkSystem : TeachInWorkSystem {
    MotorisedTeachInWorkSystem() { motorised = recordsMoves = true; }
};

// The motion controller on the shipped settings: the tools are taught
// re-centred on their references, as on the hand-moved stage.
struct MotorisedRecentredTeachInWorkSystem : MotorisedTeachInWorkSystem {
    MotorisedRecentredTeachInWorkSystem() { recordsMoves = false; }
};

} // namespace

// The taught program with its first two step lines swapped (the recall of
// the system and the first circle) is refused before its run, naming the
// file and the line the circle's step cannot take: the result document,
// the drawing and the measure number stay as they were, though the shipped
// settings start each run on a new drawing.
TEST_F(TeachInWorkSystem, SwappedStepLinesAreRefusedBeforeTheRun) {
    ASSERT_NO_FATAL_FAILURE(AlignAndStore());
    Taught taught = Teach(false, true);
    ASSERT_EQ(taught.lines[0], "#562/");
    ASSERT_EQ(taught.lines[2].rfind("#141", 0), 0u) << taught.lines[2];
    std::swap(taught.lines[0], taught.lines[2]);
    const auto& doc = ResultDocumentOf(*application)->Document();
    const size_t blocks = doc.DocOrder.size();
    ASSERT_GT(blocks, 0u);
    auto& store = AppReach::View3D(*application).Window().Scene().store;
    const int drawn = store.GraphedCount();
    ASSERT_GT(drawn, 0);
    const int32_t measuNo = AppReach::Cycle(*application).Get_MeasuNo();
    const kernel::ElemRecord newest = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_TRUE(
        partprogram::SaveProgram(platform::files::ProgramFolder() / "SWAP.REP", taught.lines));
    OpenFromRunButton(MeasuringWindowOf(*application), "swap.rep");
    EXPECT_FALSE(Replaying(*application));
    EXPECT_FALSE(AppReach::Cycle(*application).State().RepeatActive);
    const std::string said = TakeBoxes(ui);
    EXPECT_EQ(said.rfind(Message(379), 0), 0u) << said;
    EXPECT_NE(said.find("SWAP.REP"), std::string::npos) << said;
    EXPECT_NE(said.find("line 2: \"5\""), std::string::npos) << said;
    EXPECT_EQ(doc.DocOrder.size(), blocks);
    EXPECT_EQ(store.GraphedCount(), drawn);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measuNo);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, newest.Type);
    EXPECT_FLOAT_EQ(AppReach::Kernel(*application).ElemStack[1].V1, newest.V1);
}

TEST_F(TeachInWorkSystem, ReplaysInTheSystemItWasTaughtIn) {
    TeachAndReplayByHand(0);
}

TEST_F(TeachInWorkSystem, ReplaysInTheSystemItWasTaughtInFromMeasureNumberNine) {
    TeachAndReplayByHand(9);
}

TEST_F(MotorisedTeachInWorkSystem, ReplaysUnattendedInTheSystemItWasTaughtIn) {
    ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    ASSERT_NO_FATAL_FAILURE(AlignAndStore());
    AppReach::Cycle(*application).Set_MeasuNo(9);
    const Taught taught = Teach(false, true);
    EXPECT_EQ(TakeBoxes(ui), "");
    ExpectTaughtInTheSystem(taught);
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    ui.shown.clear();
    Machine().SetPosition({Bore("bore1").cx + 50, Bore("bore1").cy, 30});
    OpenSaved(*application, taught.lines, "INWORK.REP");
    const int32_t first = AppReach::Cycle(*application).Get_MeasuNo();
    const double dist = TickPast(first + 3);
    ASSERT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    const auto e1 = memo->Read(static_cast<int16_t>(first)),
               e2 = memo->Read(static_cast<int16_t>(first + 1));
    ASSERT_TRUE(e1 && e2);
    kernel::ElemRecord c1, c2;
    c1.Type = e1->Symbol, c2.Type = e2->Symbol;
    for (int i = 0; i < 12; ++i)
        c1.V(i + 1) = e1->D[static_cast<size_t>(i)], c2.V(i + 1) = e2->D[static_cast<size_t>(i)];
    ExpectOnTheTruth(c1, c2, AppReach::Kernel(*application).ElemStack[1], dist);
}

TEST_F(MotorisedRecentredTeachInWorkSystem, TaughtReferencesAreTheMeasuredCentres) {
    ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    ASSERT_NO_FATAL_FAILURE(AlignAndStore());
    const Taught taught = Teach(false, true);
    EXPECT_EQ(TakeBoxes(ui), "");
    ExpectTaughtInTheSystem(taught);
}
