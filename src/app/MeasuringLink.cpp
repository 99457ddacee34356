#include "app/MeasuringLink.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "app/AppParts.h"
#include "commands/Arming.h"
#include "commands/Refit.h"
#include "constructions/Constructions.h"
#include "coordsys/CoordCommands.h"
#include "counters/PointWait.h"
#include "counters/frmCounter.h"
#include "counters/frmSimulator.h"
#include "counters/frmUset.h"
#include "dialogs/Form10.h"
#include "measuring/frmVEDUMMY.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "shell/MDIFormType.h"
#include "shell/StatusPanelClick.h"

namespace codes = partprogram::codes;

namespace app {

namespace {
// The wait window's prompt for the approach point.
constexpr int16_t kMsgEnterApproachPoint = 1617;
// The element store's texts: a number out of range (title "Error"), a
// database failure (its code and text follow), the result log's "Memory No.",
// the coordinate system not stored.
constexpr struct {
    int16_t outOfRange = 365, title = 362, dbError = 366, memoNo = 352, coordNotStored = 603;
} kMemoMsg;

// The command entry's lines go to the part-program replay.
class LineRunner : public measuring::RepeatLineRunner {
public:
    LineRunner(shell::StatusPanelServices& panels, int16_t& lineNo)
        : panels_(panels), lineNo_(lineNo) {}
    void RunRepeatLine(const std::string& line) override { panels_.RunRepeatLine(line); }
    int16_t RepeatLineNo() override { return lineNo_; }
    void SetRepeatLineNo(int16_t no) override { lineNo_ = no; }

private:
    shell::StatusPanelServices& panels_;
    int16_t& lineNo_;
};

// The display unit shown in a panel of its own at the right of the main
// window's status bar.
class StatusUnitHost : public measuring::UnitSwitchHost {
public:
    StatusUnitHost(QMainWindow* main, AppParts& parts, View3DSeam& view3d)
        : p_(parts), view3d_(view3d) {
        if (!main) return;
        label_ = new QLabel("mm", main);
        label_->setObjectName("UnitPanel");
        label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        main->statusBar()->addPermanentWidget(label_);
    }
    void SetStatusUnit(const std::string& unit) override {
        if (label_) label_->setText(QString::fromStdString(unit));
    }
    bool DrawingOpen() override { return p_.graph.view.DrawingOpen == -1; }
    void ResetPlotAndRedraw() override { view3d_.ResetPlotAndRedraw(); }

private:
    AppParts& p_;
    View3DSeam& view3d_;
    QPointer<QLabel> label_;
};
} // namespace

MeasuringLink::MeasuringLink(AppParts& parts, shell::StatusPanelServices& panels,
                             counters::CounterWindowHooks& unitHooks,
                             kernel::ElemMemoHost& memoHost, ProgramSeam& program,
                             View3DSeam& view3d, AutoToolsSeam& autoTools, CoordSeam& coord,
                             KeyinSeam& keyin, ReportSeam& report,
                             commands::StepValueTexts& stepValues)
    : StepValues(stepValues), p_(parts), panels_(panels), unitHooks_(unitHooks), program_(program),
      view3d_(view3d), autoTools_(autoTools), coord_(coord), keyin_(keyin), report_(report),
      memoHost_(memoHost) {}

MeasuringLink::~MeasuringLink() = default;

void MeasuringLink::Attach(measuring::frmVEMM& vemm) {
    if (!lineRunner_) lineRunner_ = std::make_unique<LineRunner>(panels_, p_.repeatLineNo);
    vemm.AttachCycle(*p_.cycle);
    vemm.StartCommand = [this](const std::string& code, int16_t hide) {
        commands::StartByCode(*p_.cycle, code, hide);
    };
    vemm.PointInput = [this] { commands::TakeStagePoint(*p_.cycle); };
    vemm.EndCommand = [this] { EndMeasuringMode(); };
    vemm.EndRun = [this] {
        if (!p_.cycle->State().RepeatActive) return false;
        program_.EndAtOperatorsStop();
        return true;
    };
    vemm.EraseImageTools = [this] {
        if (p_.w.image) p_.w.image->DelToolElem(0, 0);
    };
    // The operator's pick of another element kind refits the last automatic
    // measurement (the report setting the combo's text is no pick).
    vemm.ElementKindChosen = [this](const std::string& kind) {
        commands::RefitAutoElement(*p_.cycle, autoRecog_, kind);
    };
    vemm.UnitHooks = &unitHooks_;
    vemm.LineRunner = lineRunner_.get();
    vemm.PrintPdfFile = (platform::files::ProgramFolder() / "ResultLog.pdf").string();
    WireButtons();
}

// --- command cycle -------------------------------------------------------------

void MeasuringLink::ZoomAll() {
    view3d_.ZoomAll();
}

void MeasuringLink::ReDrawDx7() {
    view3d_.ReDraw();
}

void MeasuringLink::DrawCrossLine(float x, float y, float z) {
    view3d_.DrawCrossLine(x, y, z);
}

namespace {

// The approach-point wait window over the simulated machine's strip, which
// stays in reach (the approach is touched or backed off with it); the wait
// window may lie off the screen, so the strip says what the program waits
// for. `away`: a position refused before, which the back-off leaves too.
counters::ApproachResult RunApproachWait(AppParts& p, const std::string& prompt,
                                         const kernel::ElemRecord* away) {
    counters::PointWaitOptions options;
    options.autoDummy = p.cycle->State().AutoDummy;
    options.autoDummyLength = p.cycle->State().AutoDummyLength;
    const bool inch = p.kernel.IsInchDisplay();
    if (inch) options.autoDummyLength /= 25.4f;
    if (away) options.awayFrom = std::array<float, 3>{away->V1, away->V2, away->V3};
    measuring::frmVEDUMMY wait(p.counters.Context(), options, p.counters.State().TimeInterval,
                               p.w.counter.data(), p.w.main);
    wait.Panel3D1->setWordWrap(away != nullptr);
    wait.Panel3D1->setText(QString::fromStdString(prompt));
    wait.adjustSize();
    counters::frmSimulator* strip = nullptr;
    if (p.w.main)
        if (auto* dock = p.w.main->findChild<QDockWidget*>("SimulatorDock")) {
            wait.KeepInReach({dock});
            strip = dock->findChild<counters::frmSimulator*>();
        }
    const QString side = "back the probe off the last touch towards the side it came from";
    const QString head =
        away ? "The approach point lay among the touches and told no side: " + side +
                   ", clear of every touch"
             : "Waiting for the approach point: " + side;
    if (strip)
        strip->SetHint(options.autoDummy
                           ? QString("%1, more than %2 %3%4")
                                 .arg(head)
                                 .arg(options.autoDummyLength)
                                 .arg(inch ? "inch" : "mm")
                                 .arg(away ? " from where it stands" : "")
                           : head + " and press OK" + (away ? "" : ", or touch once more"));
    // The polling loop stays quiet while the window waits.
    const bool polling = p.w.vemm && p.w.vemm->PollingOn();
    if (polling) p.w.vemm->SetPolling(false);
    const counters::ApproachResult result = wait.Run();
    if (strip) strip->SetHint({});
    if (polling && p.w.vemm) {
        p.w.vemm->SetPollingInterval(p.counters.State().TimeInterval);
        p.w.vemm->SetPolling(true);
    }
    return result;
}

} // namespace

void MeasuringLink::WaitApproachPoint(kernel::ElemRecord&) {
    // The wait stores the approach point after the command's points itself.
    RunApproachWait(p_, p_.msg(kMsgEnterApproachPoint), nullptr);
}

bool MeasuringLink::WaitApproachPointAway(kernel::ElemRecord&, const kernel::ElemRecord& refused) {
    return RunApproachWait(p_, measuring::kApproachTellsNoSide, &refused) ==
           counters::ApproachResult::Taken;
}

void MeasuringLink::ReportMeasuResult(int16_t) {
    report_.Report();
}

void MeasuringLink::OpenResultBlock(int16_t ringNo, int32_t measureNo, const std::string& code) {
    report_.OpenResultBlock(ringNo, measureNo, code);
}

void MeasuringLink::MarkProbedResult(float x, float y) {
    report_.MarkProbed(x, y);
}

void MeasuringLink::ClearAutoTools() {
    autoTools_.ClearAutoTools();
}

void MeasuringLink::EnableToolCalculate() {
    // Both calculate keys of the quick panel, its second tool page's and its
    // first's: a replayed tool takes both away while it waits for the stage.
    panels_.EnableQuickButton37(true);
    autoTools_.EnableQuickButton(29, true);
}

void MeasuringLink::EndMeasuringMode() {
    // Whatever a half-finished command or image tool left goes back to idle.
    measuring::CommandCycle& cycle = *p_.cycle;
    commands::EndMeasuCmd(cycle);
    cycle.Model().pnlNonLimitPointCount = 0;
    autoTools_.ClearfrmVELNTempList();
    p_.state.AutoToolKind = 0;
    ClearAutoTools();
    if (p_.w.image) p_.w.image->SetMeasureMode(0);
    // The quick panel's tool buttons are available again.
    if (p_.w.quick)
        for (int index : {25, 27, 42, 43})
            if (QPushButton* b = p_.w.quick->cmdRepeat(index)) b->setEnabled(true);
    cycle.Changed();
}

void MeasuringLink::AutoRecognize() {
    commands::AutoRecognize(*p_.cycle, autoRecog_);
}

void MeasuringLink::ShowMeasuPanel() {
    ShowMeasuPanelAs(Qt::NonModal);
}

namespace {
void PlaceMeasuPanel(const AppParts& p_, QWidget& panel) {
    panel.adjustSize();
    if (!p_.w.main) return;
    // Beside the measuring window, at the top of the frame: the menus, the
    // toolbar, the measuring window's counts and the simulated machine's
    // strip below the frame stay free for the touches that follow.
    const QRect frame = p_.w.main->ChildAreaOnScreen();
    int right = frame.right();
    if (p_.w.vemm)
        if (QWidget* sub = p_.w.vemm->parentWidget(); sub && sub->isVisible())
            right = std::min(right, sub->mapToGlobal(QPoint(0, 0)).x() - 1);
    // The window's own frame (its title bar and borders, known once it is
    // shown) counts too.
    const QSize extra = panel.frameGeometry().size() - panel.size();
    QRect placed(QPoint(0, 0), panel.size() + extra);
    placed.moveTopRight(QPoint(right, frame.top()));
    if (placed.left() < frame.left()) placed.moveLeft(frame.left());
    panel.move(placed.topLeft());
}
} // namespace

void MeasuringLink::ShowMeasuPanelAs(Qt::WindowModality modality) {
    if (!p_.w.measu) {
        p_.w.measu = new dialogs::frmVEMEASU(*p_.cycle, p_.w.main);
        // A dialog of its own (title bar and close box), over the frame.
        p_.w.measu->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        PlaceMeasuPanel(p_, *p_.w.measu);
        if (p_.w.vemm) p_.w.measu->SetHelpFile(p_.w.vemm->Settings().HelpFile);
    }
    dialogs::frmVEMEASU* measu = p_.w.measu;
    const bool first = !measu->testAttribute(Qt::WA_WState_Created);
    measu->Load();
    if (measu->windowModality() != modality) {
        measu->hide(); // modality changes take effect at the next show
        measu->setWindowModality(modality);
    }
    measu->show();
    // Placed again with its frame, now that the window system gave it one.
    if (first) PlaceMeasuPanel(p_, *measu);
}

// --- the measuring window's buttons -------------------------------------------

bool MeasuringLink::OpenElementMemory() {
    try {
        if (!memo_) {
            memo_ = std::make_unique<kernel::ElementMemory>();
            memoFlush_ = std::make_unique<QTimer>();
            memoFlush_->setSingleShot(true);
            memoFlush_->setInterval(0);
            QObject::connect(memoFlush_.get(), &QTimer::timeout, [this] {
                try {
                    if (memo_) memo_->Flush();
                } catch (const std::exception& e) {
                    p_.ui.MsgBox(std::string("Element memory cannot be written: ") + e.what(),
                                 platform::vbExclamation, p_.state.AppTitle);
                }
            });
            memo_->OnQueued = [this] { memoFlush_->start(); };
        }
    } catch (const std::exception& e) {
        p_.ui.MsgBox(std::string("Element memory cannot be opened: ") + e.what(),
                     platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    return true;
}

bool MeasuringLink::SaveElemToMemo() {
    return StoreElemToMemo(0);
}

bool MeasuringLink::StoreElemToMemo(int16_t noTeach) {
    if (!OpenElementMemory()) return false;
    const kernel::MemoStore store = kernel::SaveElemToMemo(p_.kernel, *memo_, memoHost_, noTeach);
    switch (store.end) {
    case kernel::MemoStore::End::BadNumber:
        p_.ui.MsgBox(p_.msg(kMemoMsg.outOfRange), platform::vbExclamation, p_.msg(kMemoMsg.title));
        break;
    case kernel::MemoStore::End::DbError:
        p_.ui.MsgBox(p_.msg(kMemoMsg.dbError) + std::to_string(store.dbCode) + " is:" + "\"" +
                         store.dbText + "\"",
                     platform::vbOKOnly);
        break;
    case kernel::MemoStore::End::Stored:
        // "Memory No. 12": the store's line in the result log.
        p_.cycle->Model().Text1 +=
            "\r\n" + p_.msg(kMemoMsg.memoNo) + " " + std::to_string(store.no) + "\r\n";
        if (p_.w.vemm) p_.w.vemm->Text1_Change();
        break;
    }
    return store.Stored();
}

kernel::ElementMemory* MeasuringLink::Memory() {
    return OpenElementMemory() ? memo_.get() : nullptr;
}

void MeasuringLink::UnloadRecallWindow() {
    program_.UnloadRecallDialog();
}

void MeasuringLink::ShowRecallDialog() {
    program_.ShowRecallDialog(true);
}

bool MeasuringLink::DrawingOpen() {
    return p_.graph.view.DrawingOpen == -1;
}

bool MeasuringLink::KeyinStoring() {
    return keyin_.State().KeyinStoring == 1;
}

// --- curves ----------------------------------------------------------------------

bool MeasuringLink::CalCurveMeasu(const std::string& what) {
    return curveCapture_->CalCurveMeasu(what);
}

void MeasuringLink::TakeBackCurvePoint() {
    curveCapture_->TakeBackCurvePoint();
}

void MeasuringLink::ShowCurvePointDialog() {
    curvePoint_->ShowCurvePointDialog();
}

void MeasuringLink::RecordLearnStep() {
    program_.RecordLearnStep();
}

void MeasuringLink::RecordLearnStepAs(const std::string& code) {
    program_.RecordLearnStepAs(code);
}

void MeasuringLink::AutoStoreElem() {
    program_.AutoStoreElem();
}

void MeasuringLink::SaveCoordToMemo(int16_t flag) {
    if (OpenElementMemory() && !kernel::SaveCoordToMemo(p_.kernel, *memo_, memoHost_, flag))
        p_.ui.MsgBox(p_.msg(kMemoMsg.coordNotStored), platform::vbInformation);
}

void MeasuringLink::ShowWorkCoordinates() {
    // Setting the option runs its click only when the display changes.
    if (p_.w.counter) p_.w.counter->OptWCS->setChecked(true);
}

void MeasuringLink::ShowNumberKeypad(int16_t noInputMode) {
    dialogs::Form10Hooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    hooks.SetMeasuNo = [this](int32_t n) { p_.cycle->Set_MeasuNo(n); };
    hooks.SetMNoText = [this](const std::string& text) {
        if (p_.w.vemm) p_.w.vemm->ShowMeasureNumber(text);
    };
    hooks.SaveElemToMemo = [this] { return SaveElemToMemo(); };
    dialogs::Form10 keypad(noInputMode, hooks, p_.w.main);
    keypad.exec();
}

void MeasuringLink::ShowElementKeypad() {
    if (!elementKeypad_) {
        dialogs::Form10Hooks hooks;
        hooks.msg = p_.msg;
        hooks.prompt = &p_.ui;
        hooks.SetMNoText = [this](const std::string& text) {
            if (p_.w.vemm) p_.w.vemm->ShowMeasureNumber(text);
        };
        hooks.SaveElemToMemo = [this] { return SaveElemToMemo(); };
        elementKeypad_ = new dialogs::Form15(hooks, p_.w.main);
    }
    elementKeypad_->show();
    elementKeypad_->raise();
    elementKeypad_->activateWindow();
}

void MeasuringLink::ShowFunctionPlot(double startSeconds) {
    auto clock = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; };
    // The stage's Y velocity, mm/s, between two of the polling tick's
    // readings (the plot reads no scale itself).
    struct Last {
        double t = -1, y = 0;
    };
    auto velocityY = [this, clock, last = Last{}]() mutable {
        const double y = p_.counters.Context().cs.CurPosiY, t = clock(), dt = t - last.t;
        const double v = last.t >= 0 && dt > 0 ? (y - last.y) / dt : 0.0;
        last = {t, y};
        return v;
    };
    auto* plot = new counters::frmFunctionPlot(startSeconds, clock, velocityY);
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->show();
}

void MeasuringLink::WireButtons() {
    measuring::frmVEMM* vemm = p_.w.vemm;
    if (!unitHost_) unitHost_ = std::make_unique<StatusUnitHost>(p_.w.main, p_, view3d_);
    vemm->UnitHost = unitHost_.get();
    measuring::WindowServices s;
    s.ShowNumberKeypad = [this](int16_t mode) { ShowNumberKeypad(mode); };
    s.ShowElementKeypad = [this] { ShowElementKeypad(); };
    s.ShowTaughtSteps = [this] { panels_.ShowTaughtSteps(); };
    s.ShowMeasuPanelModal = [this] { ShowMeasuPanelAs(Qt::ApplicationModal); };
    s.ShowFunctionPlot = [this](double start) { ShowFunctionPlot(start); };
    s.DrawImgCrossLine = [this](int16_t x, int16_t y, float) { panels_.PlaceCrossLines(x, y); };
    for (std::string_view name :
         {codes::kPlaneAlign, codes::kInclPlaneAlign, codes::kOrgSet, codes::kAxisAlign}) {
        const std::string code(name);
        s.Commands[code] = [this, code](int16_t flag) { coord_.StartElementCommand(code, flag); };
    }
    // The "Probe" button: the probe calibration on the reference sphere.
    const std::string probeCal(partprogram::codes::kProbeCal);
    s.Commands[probeCal] = [this, probeCal](int16_t) { coord_.StartProbeStep(probeCal); };
    s.Commands[std::string(codes::kCoordSysSave)] = [this](int16_t) { coord_.StartAddress(true); };
    s.Commands[std::string(codes::kCoordSysRecall)] = [this](int16_t) {
        coord_.StartAddress(false);
    };
    s.SwitchMcsWcs = [this] { coord_.SwitchMcsWcs(); };
    s.SetProbeDia = [this] { coord_.SetProbeDia(); };
    // The tip keypad empties its number when it comes up.
    s.ShowProbeTipKeypad = [this](const std::string&) { coord_.Run("mnuPrg421"); };
    s.SelWorkPlane = [this](int16_t flag) { coord_.SelWorkPlane(flag); };
    s.RecallElement = [this](int16_t mode) { coordsys::RecallFromStack(*p_.cycle, mode); };
    s.ShowRecallDialog = [this](bool withButtons) { program_.ShowRecallDialog(withButtons); };
    s.ShowRepeatWindow = [this] { program_.ShowRepeatWindow(); };
    s.StartPointKeyin = [this] { keyin_.Start(std::string(codes::kPointKeyin)); };
    s.TeachPanel = [this] { program_.TeachPanel_Click(); };
    for (std::string_view name : {codes::kIntersection, codes::kSpaceIntersection, codes::kMidPoint,
                                  codes::kSimpleCombination}) {
        const std::string code(name);
        s.Commands[code] = [this, code](int16_t flag) {
            constructions::StartByCode(*p_.cycle, code, flag);
        };
    }
    s.LayoutReticle = [this] {
        if (p_.w.image) p_.w.image->LayoutReticle();
    };
    vemm->SetServices(std::move(s));
    // Activating the measuring window puts the cross hair where the settings say.
    if (p_.w.main)
        p_.w.main->WhenChildActivated(vemm, [this](QWidget* child) {
            if (p_.w.vemm && child == p_.w.vemm) p_.w.vemm->Form_Activate();
        });
}

} // namespace app
