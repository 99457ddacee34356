#include "app/Application.h"

#include <QComboBox>

#include "commands/Refit.h"

#include "platform/files/Files.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "commands/Arming.h"
#include "commands/StepLine.h"
#include "config/frmVECONFIG.h"
#include "config/frmVESYSST.h"
#include "counters/PositionReader.h"
#include "counters/frmUset.h"
#include "dialogs/Form10.h"
#include "dialogs/frmExcelSet.h"
#include "image/frmIMAGE.h"
#include "kernel/Transforms.h"
#include "lights/frmPHD10.h"
#include "measuring/StartupTexts.h"
#include "measuring/frmVEDUMMY.h"
#include "measuring/frmVEMM.h"
#include "motion/frmEdgeIndex.h"
#include "optics/frmConfigScale.h"
#include "optics/frmSet.h"
#include "partprogram/frmVELNDATA.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "quickpanel/frmVEQUICK.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/NumberText.h"
#include "shell/ShellSettings.h"
#include "view3d/Dx7Canvas.h"

namespace app {

Application::Application(platform::UserPrompt& ui)
    : ui_(ui), msg_(shell::CatalogueTexts(&ui)),
      counters_(kernel_, ui, shell::kIniFileName, shell::MakeAppTitle()) {
    state_.AppTitle = shell::MakeAppTitle();
    kernel_.Prompt = &ui;
    counters_.Context().msgText = msg_;
    cycle_ =
        std::make_unique<measuring::CommandCycle>(counters_.Context(), state_, statusBar_, *this);
    cycle_->SetFinishTable(&finishTable_);
    report_ = std::make_unique<ReportLink>(*cycle_, ui, msg_, state_.AppTitle);
}

Application::~Application() {
    // The frame owns the child windows; take it down before the state it refers to.
    main_.reset();
    simulator_.reset();
}

void Application::ShowSimulatorWindow() {
    if (!simulator_) {
        simulator_ = std::make_unique<counters::frmSimulator>(counters_.Machine());
        // Out of the way of the menus and the position display: lower left.
        simulator_->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            simulator_->move(area.left(), area.bottom() - simulator_->height() - 40);
        }
    }
    simulator_->show();
    simulator_->raise();
}

shell::MDIFormType& Application::CreateMainWindow(int versionMajor, int versionMinor) {
    main_ = std::make_unique<shell::MDIFormType>(state_, statusBar_, *this, ui_, msg_);
    main_->SetCommandStarts(this);
    main_->SetTeachCommands(this);
    WireMeasuringPeriphery();
    main_->resize(1280, 900);
    main_->MDIForm_Load(versionMajor, versionMinor);
    return *main_;
}

void Application::OfferIndexSearch() {
    if (!vemm_) return;
    const counters::CounterState& cs = counters_.State();
    shell::OfferIndexSearch(cs.LinearCard, vemm_->InitialGoHome(), cs.GalilDMC, *this, ui_, msg_,
                            state_.AppTitle);
}

void Application::ShowChild(QWidget* w, const QRect& geometry) {
    QMdiSubWindow* sub = main_->MdiArea()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setGeometry(geometry);
    sub->show();
}

void Application::UnloadChild(QWidget* w) {
    if (!w) return;
    // Unloading is immediate: the window is gone when the next step runs.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->close();
        delete sub;
    } else {
        w->close();
        delete w;
    }
}

// --- command cycle -------------------------------------------------------------

void Application::ZoomAll() {
    if (canvas_) canvas_->update();
}

void Application::WaitApproachPoint(kernel::ElemRecord&) {
    // The wait stores the approach point after the command's points itself.
    counters::PointWaitOptions options;
    options.autoDummy = cycle_->State().AutoDummy;
    options.autoDummyLength = cycle_->State().AutoDummyLength;
    if (kernel_.IsInchDisplay()) options.autoDummyLength /= 25.4f;
    measuring::frmVEDUMMY wait(counters_.Context(), options, counters_.State().TimeInterval,
                               main_.get());
    // The polling loop stays quiet while the window waits.
    const bool polling = vemm_ && vemm_->Timer1->isActive();
    if (polling) vemm_->Timer1->stop();
    wait.Run();
    if (polling && vemm_) vemm_->Timer1->start(counters_.State().TimeInterval);
}

void Application::ReportMeasuResult(int16_t) {
    report_->Report();
}

void Application::OpenResultBlock(int16_t ringNo, int32_t measureNo, const std::string& code) {
    report_->OpenResultBlock(ringNo, measureNo, code);
}

void Application::MarkProbedResult(float x, float y) {
    report_->MarkProbed(x, y);
}

void Application::EndMeasuringMode() {
    // Whatever a half-finished command or image tool left goes back to idle.
    commands::EndMeasuCmd(*cycle_);
    cycle_->Model().pnlNonLimitPointCount = 0;
    state_.AutoToolKind = 0;
    cycle_->State().AutoToolCalType = 0;
    if (image_) image_->MeasyType = 0;
    // The quick panel's tool buttons are available again.
    if (quick_)
        for (int index : {25, 27, 42, 43})
            if (QPushButton* b = quick_->cmdRepeat(index)) b->setEnabled(true);
    cycle_->Changed();
}

void Application::AutoRecognize() {
    commands::AutoRecognize(*cycle_, autoRecog_);
}

void Application::MarkResultProbed() {
    report_->MarkProbedBlock();
}

void Application::SetResultExtraValues(const std::vector<float>& values) {
    report_->SetExtraValues(values);
}

// --- teaching ------------------------------------------------------------------

void Application::MotionPosition(float& x, float& y, float& z) {
    auto& ctx = counters_.Context();
    counters::GetScalePosi(ctx, x, y, z, 0, -1);
    if (ctx.cs.LinearCard == "O") {
        // The controller's raw counts: sign and length per count of each axis.
        const float f[3] = {ctx.cs.Xoffset, ctx.cs.Yoffset, ctx.cs.Zoffset};
        float* v[3] = {&x, &y, &z};
        for (int i = 0; i < 3; ++i) {
            if (f[i] < 0) *v[i] = -*v[i];
            if (f[i] != 0) *v[i] /= std::fabs(f[i]);
        }
    }
    kernel::MachToWorkPoint(kernel_, x, y, z);
}

std::string Application::ArcPositionText(float x, float y, float z) {
    std::string text;
    counters::FormatPosText(text, "0000.000", x, y, z);
    return text;
}

int32_t Application::RemainingPoints() {
    return cycle_->Model().pnlPointCount;
}

int16_t Application::MeasuPtCount() {
    return kernel_.MeasuPtCount;
}

std::string Application::CurMeasuCode() {
    return cycle_->State().CurMeasuCode;
}

void Application::AppendTaught(const std::string& line) {
    if (!steps_) ShowTaughtSteps();
    steps_->lstRepeatItem->addItem(QString::fromStdString(line));
}

std::vector<std::string> Application::HeldLines() {
    std::vector<std::string> lines;
    if (steps_)
        for (int i = 0; i < steps_->lstRepeatTemp->count(); ++i)
            lines.push_back(steps_->lstRepeatTemp->item(i)->text().toStdString());
    return lines;
}

void Application::AppendHeld(const std::string& line) {
    if (!steps_) ShowTaughtSteps();
    steps_->lstRepeatTemp->addItem(QString::fromStdString(line));
}

void Application::RemoveLastHeld() {
    if (steps_ && steps_->lstRepeatTemp->count() > 0)
        delete steps_->lstRepeatTemp->takeItem(steps_->lstRepeatTemp->count() - 1);
}

void Application::ClearHeld() {
    if (steps_) steps_->lstRepeatTemp->clear();
}

void Application::NewGraph() {
    StartNewDrawing();
}

bool Application::StartCommand(const std::string& code, int16_t hidePanel) {
    return commands::StartByCode(*cycle_, code, hidePanel);
}

// --- load step ---------------------------------------------------------------

void Application::CreateImageWindow() {
    image_ = new image::frmIMAGE;
}

void Application::ShowImageWindow() {
    if (image_) ShowChild(image_, QRect(0, 0, 660, 520));
}

void Application::ShowMeasuPanel() {
    ShowMeasuPanelAs(Qt::NonModal);
}

void Application::ShowMeasuPanelAs(Qt::WindowModality modality) {
    if (!measu_) {
        measu_ = new dialogs::frmVEMEASU(cycle_->State().Panel, main_.get());
        measu_->setWindowFlag(Qt::Tool);
    }
    measu_->Load();
    if (measu_->windowModality() != modality) {
        measu_->hide(); // modality changes take effect at the next show
        measu_->setWindowModality(modality);
    }
    measu_->show();
}

void Application::ShowQuickPanel() {
    quick_ = new quickpanel::frmVEQUICK;
    ShowChild(quick_, QRect(660, 0, 380, 110));
}

void Application::ShowMeasuringWindow() {
    vemm_ = new measuring::frmVEMM(statusBar_, state_.IniFileName);
    vemm_->AttachCycle(*cycle_);
    vemm_->StartCommand = [this](const std::string& code, int16_t hide) {
        StartCommand(code, hide);
    };
    vemm_->PointInput = [this] { commands::TakeStagePoint(*cycle_); };
    vemm_->EndCommand = [this] { EndMeasuringMode(); };
    // The operator's pick of another element kind refits the last automatic
    // measurement (the report setting the combo's text is no pick).
    QObject::connect(vemm_->cboEleType, &QComboBox::activated, vemm_, [this](int index) {
        if (!vemm_) return;
        commands::RefitAutoElement(*cycle_, autoRecog_,
                                   vemm_->cboEleType->itemText(index).toStdString());
    });
    vemm_->UnitHooks = &counterHooks_;
    vemm_->LineRunner = lineRunner_.get();
    vemm_->PrintPdfFile = (platform::files::ProgramFolder() / "ResultLog.pdf").string();
    WireMeasuringButtons();
    vemm_->Form_Load();
    // Its load also captions the main window's menus and hides what this
    // machine does not offer.
    if (main_) {
        for (const auto& m : measuring::MenuCaptions(msg_))
            if (QAction* a = main_->MenuItem(m.item)) a->setText(QString::fromStdString(m.caption));
        for (const char* item : measuring::HiddenMenuItems())
            if (QAction* a = main_->MenuItem(item)) a->setVisible(false);
        // Panels 13 and 14 (counted from 1): the probe tip's label and value.
        for (int index : {12, 13})
            if (QLabel* l = main_->StatusPanelLabel(index)) l->hide();
    }
    // The measuring window's load opens the counter interface; its first
    // timer is the polling loop.
    counters_.Context().decimalMark = state_.DecimalMark;
    counters_.Load();
    QObject::connect(vemm_->Timer1, &QTimer::timeout, vemm_, [this] { PollOnce(); });
    vemm_->Timer1->setInterval(counters_.State().Timer1Interval);
    vemm_->Timer1->start();
    ShowChild(vemm_, QRect(660, 110, 380, 620));
}

void Application::PollOnce() {
    counters::RunPollingTick(counters_.Context(), *cycle_, counter_.data());
}

void Application::ShowCounterWindow() {
    counter_ = new counters::frmCounter(counters_.Context(), counterHooks_);
    counter_->setObjectName("frmCounter");
    counter_->Form_Load();
    const QSize size = counter_->sizeHint().expandedTo(QSize(420, 260));
    ShowChild(counter_, QRect(QPoint(1040, 370), size));
}

void Application::HideResultWindow() {
    result_ = new resultdoc::frmRESULT(main_.get());
    result_->hide();
}

void Application::ShowResultDocument() {
    edit_ = new resultdoc::frmEdit(report_->Document());
    report_->SetWindow(edit_, vemm_);
    ShowChild(edit_, QRect(0, 520, 660, 260));
}

void Application::ShowEdgeOffsetFrame(bool visible) {
    // Touching the frame loads the dialog without showing it.
    if (!edgeSet_) edgeSet_ = new optics::frmSet(main_.get());
    edgeSet_->fraOffset->setVisible(visible);
}

std::string Application::StartDir() {
    return vemm_ ? vemm_->StartDir() : QDir::currentPath().toStdString();
}

void Application::SetFolderPanels(const std::string& appPath, const std::string& appPathNoDrive) {
    if (!vemm_) return;
    vemm_->Panel3D29->setText(QString::fromStdString(appPath));
    vemm_->Panel3D37->setText(QString::fromStdString(appPathNoDrive));
}

void Application::StartNewDrawing() {
    if (!canvas_) {
        canvas_ = new view3d::Dx7Canvas;
        ShowChild(canvas_, QRect(1040, 0, 420, 370));
    }
    canvas_->NewGraph();
    // A new drawing numbers its measurements from 1.
    cycle_->Set_MeasuNo(1);
}

void Application::GreetProbeHead() {
    // The probe head's port opens with the probe-head window; until that
    // subsystem is in, the port is never open and nothing is sent.
}

int16_t Application::UCardType() {
    return counters_.State().UCardType;
}

void Application::SwitchOffPassedZeroClear() {
    if (platform::devices::Ca220Lib* card = counters_.Context().libs.capciisa) {
        card->CASetXPassedZeroClear(0, 0);
        card->CASetYPassedZeroClear(0, 0);
    }
    counters_.State().CA220ZeroPendingX = 0;
}

void Application::ShowConfig() {
    if (!config_) config_ = new config::frmVECONFIG(main_.get());
    config_->show();
    config_->raise();
}

void Application::ShowSystemSettings() {
    if (!sysSettings_) sysSettings_ = new config::frmVESYSST(main_.get());
    sysSettings_->show();
    sysSettings_->raise();
}

void Application::ShowExcelOrientation() {
    // Built afresh at every opening from the two flags; closing unloads it.
    if (excelSet_) excelSet_->close();
    excelSet_ = new dialogs::frmExcelSet(state_.ExcelByRow, state_.ExcelByColumn, main_.get());
    excelSet_->setAttribute(Qt::WA_DeleteOnClose);
    excelSet_->show();
}

// --- exit steps ------------------------------------------------------------

std::string Application::RunMode() {
    return statusBar_.Get_StatusBar("RUN_V");
}
std::string Application::LinearCard() {
    return counters_.State().LinearCard;
}
int16_t Application::BCardType() {
    return counters_.State().BCardType;
}
int16_t Application::GalilDMC() {
    return counters_.State().GalilDMC;
}

bool Application::IsCommOpen(int port) {
    const counters::CounterState& cs = counters_.State();
    return port == 1 ? cs.Comm1.PortOpen : port == 2 ? cs.Comm2.PortOpen : false;
}

void Application::CloseComm(int port) {
    counters::CounterState& cs = counters_.State();
    if (port == 1) cs.Comm1.PortOpen = false;
    if (port == 2) cs.Comm2.PortOpen = false;
}

void Application::SendGalilCmd(const std::string& command) {
    // The motion controller is opened by its own subsystem; through the
    // counter side's link when it is there.
    std::string reply;
    counters_.Context().Neighbours().GalilCommand(command, reply);
}

void Application::CloseLsiCard() {
    if (platform::devices::Lsi3113Lib* card = counters_.Context().libs.lsi3113)
        card->lsi3113_close(counters_.State().LsiHandle);
}

void Application::UnloadResultDocument() {
    UnloadChild(edit_);
}
void Application::UnloadImageWindow() {
    UnloadChild(image_);
}
void Application::UnloadCounterWindow() {
    UnloadChild(counter_);
}
void Application::UnloadView3D() {
    UnloadChild(canvas_);
}

void Application::UnloadMeasuringWindow() {
    if (vemm_) vemm_->Form_Unload();
    UnloadChild(vemm_);
}

void Application::UnloadQuickPanel() {
    UnloadChild(quick_);
}

void Application::RestoreStartFolder() {
    if (!state_.StartDir.empty()) QDir::setCurrent(QString::fromStdString(state_.StartDir));
}

void Application::EndProgram() {
    ended_ = true;
    QCoreApplication::exit(0);
}

// --- status panels -----------------------------------------------------------

int16_t Application::ProbeType() {
    return shell::TextToInt16(platform::profile::GetPrivateProfileString("Probe", "ProbeType", "0",
                                                                         10, state_.IniFileName));
}

void Application::SelProbeTip(int16_t) {
    // The probe-tip dialog comes with the coordinate-system commands.
}

void Application::ShowProbeHeadWindow() {
    lights::frmPHD10 dialog(main_.get());
    dialog.exec();
}

int16_t Application::AutoZoom() {
    return shell::ReadSystemInt("AutoZoom", "0", 10, state_.IniFileName);
}

void Application::ShowLensList() {
    optics::frmConfigScale dialog(main_.get());
    dialog.exec();
}

void Application::ShowMeasuNoKeypad() {
    ShowNumberKeypad(1);
}

void Application::SelWorkPlane(int16_t) {
    // The working-plane dialog comes with the coordinate-system commands.
}

int16_t Application::Get_TOL() {
    return cycle_->Get_TOL();
}

void Application::Set_TOL(int16_t value) {
    cycle_->Set_TOL(value);
}

void Application::ShowResultLayout(int16_t resultViewType) {
    if (!edit_) return;
    edit_->ResultViewType = resultViewType;
    if (resultViewType == 1)
        edit_->ChangeINTolOFF();
    else
        edit_->ChangeInTolON();
}

int32_t Application::TaughtLineCount() {
    return steps_ ? steps_->lstRepeatItem->count() : 0;
}
int16_t Application::EdgeGroupCount() {
    return image_ ? image_->num_group_SP : 0;
}
int16_t Application::RepeatLineNo() {
    return repeatLineNo_;
}

void Application::SetRepeatStopFlag(int16_t value) {
    if (image_) image_->RepeatStopFlag = value;
}

void Application::RunRepeatLine(const std::string& line) {
    if (auto why = commands::RunStepLine(*cycle_, line))
        ui_.MsgBox(*why, platform::vbExclamation, state_.AppTitle);
}

void Application::EndTeachAndReplay() {
    repeatLineNo_ = 0;
}

void Application::ShowTaughtSteps() {
    if (!steps_) {
        steps_ = new partprogram::frmVELNDATA;
        ShowChild(steps_, QRect(1040, 430, 300, 300));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(steps_->parentWidget())) {
        sub->show();
        sub->raise();
    }
}

void Application::SetCircleReticle(int16_t diameter) {
    if (image_) image_->SetCircleReticle(diameter);
}

void Application::SetImageMeasyType(int16_t type) {
    if (image_) image_->MeasyType = type;
}

void Application::ShowCrossLines() {
    if (image_) image_->ShowCrossLines();
}

void Application::PlaceCrossLines(int16_t x, int16_t y) {
    if (image_) image_->PlaceCrossLines(x, y);
}

void Application::SetArrowPointer() {
    QApplication::restoreOverrideCursor();
}

void Application::EnableQuickButton37(bool enabled) {
    if (quick_) {
        if (QPushButton* b = quick_->cmdRepeat(37)) b->setEnabled(enabled);
    }
}

// --- index search ----------------------------------------------------------

void Application::RunHomeSearch() {
    // The home search runs with the motion controller's subsystem; its window
    // is shown so the operator sees where the search would run.
    auto* w = new motion::frmEdgeIndex(main_.get());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void Application::EnableMeasuringTimers() {
    if (!vemm_) return;
    vemm_->Timer1->start();
    vemm_->Timer2->start();
}

void Application::WaitForHome() {
    // Without a motion controller no index position can arrive.
}

// --- measuring window periphery and spreadsheet link -------------------------

namespace {
// The command entry's lines go to the part-program replay.
class ApplicationLineRunner : public measuring::RepeatLineRunner {
public:
    ApplicationLineRunner(Application& app, int16_t& lineNo) : app_(app), lineNo_(lineNo) {}
    void RunRepeatLine(const std::string& line) override { app_.RunRepeatLine(line); }
    int16_t RepeatLineNo() override { return lineNo_; }
    void SetRepeatLineNo(int16_t no) override { lineNo_ = no; }

private:
    Application& app_;
    int16_t& lineNo_;
};
} // namespace

void Application::WireMeasuringPeriphery() {
    if (!lineRunner_) lineRunner_ = std::make_unique<ApplicationLineRunner>(*this, repeatLineNo_);
    if (!book_)
        book_ = std::make_unique<report::SpreadsheetBook>(
            (platform::files::ProgramFolder() / "Results.xlsx").string());
    main_->SetSpreadsheet(book_.get());
    report_->ExcelOutput = [this](const report::ReportValues& values) {
        report::SpreadsheetSettings set;
        set.ExcelMode = state_.ExcelMode;
        set.ExcelByRow = state_.ExcelByRow;
        set.DecimalFmt = counters_.State().DecimalFmt;
        set.DecimalSeparator = counters_.Context().decimalMark;
        book_->Output(values, report_->Panel(), set, state_.ExcelLinkOn,
                      [this](const std::string& why) {
                          ui_.MsgBox("Spreadsheet output stopped: " + why, platform::vbExclamation,
                                     state_.AppTitle);
                      });
    };
}

// --- measuring window buttons and element memory ---------------------------

namespace {
// What the element store needs of the windows around it.
class AppElemMemoHost : public kernel::ElemMemoHost {
public:
    AppElemMemoHost(std::function<measuring::frmVEMM*()> vemm, measuring::CommandCycle& cycle,
                    shell::StatusBarModel& bar, shell::MessageText msg,
                    std::function<partprogram::frmVELNDATA*()> steps)
        : vemm_(std::move(vemm)), cycle_(cycle), bar_(bar), msg_(std::move(msg)),
          steps_(std::move(steps)) {}
    std::string MNoText() override {
        measuring::frmVEMM* w = vemm_();
        return w ? w->txtMNo->text().toStdString() : std::string();
    }
    void SetMNoText(const std::string& text) override {
        if (measuring::frmVEMM* w = vemm_()) w->txtMNo->setText(QString::fromStdString(text));
    }
    bool Teaching() override { return bar_.Get_StatusBar("RUN_V") == msg_(384); }
    void AddTeachStep(const std::string& line) override {
        if (partprogram::frmVELNDATA* s = steps_())
            s->lstRepeatItem->addItem(QString::fromStdString(line));
    }
    // The 3-D view builds its meshes itself when it draws the stored elements.
    void DrawElemByKind(const std::string&, int16_t, const std::array<float, 12>&) override {}
    void AppendResultLog(const std::string& text) override {
        cycle_.Model().Text1 += text;
        if (measuring::frmVEMM* w = vemm_()) w->Text1_Change();
    }
    void AfterCoordSaved(bool) override {}

private:
    std::function<measuring::frmVEMM*()> vemm_;
    measuring::CommandCycle& cycle_;
    shell::StatusBarModel& bar_;
    shell::MessageText msg_;
    std::function<partprogram::frmVELNDATA*()> steps_;
};
} // namespace

bool Application::SaveElemToMemo() {
    try {
        if (!memo_) memo_ = std::make_unique<kernel::ElementMemory>();
    } catch (const std::exception& e) {
        ui_.MsgBox(std::string("Element memory cannot be opened: ") + e.what(),
                   platform::vbExclamation, state_.AppTitle);
        return false;
    }
    if (!memoHost_)
        memoHost_ =
            std::make_unique<AppElemMemoHost>([this] { return vemm_.data(); }, *cycle_, statusBar_,
                                              msg_, [this] { return steps_.data(); });
    return kernel::SaveElemToMemo(kernel_, *memo_, *memoHost_, 0);
}

void Application::ShowNumberKeypad(int16_t noInputMode) {
    dialogs::Form10Hooks hooks;
    hooks.msg = msg_;
    hooks.prompt = &ui_;
    hooks.SetMeasuNo = [this](int32_t n) { cycle_->Set_MeasuNo(n); };
    hooks.SetMNoText = [this](const std::string& text) {
        if (vemm_) vemm_->txtMNo->setText(QString::fromStdString(text));
    };
    hooks.SaveElemToMemo = [this] { return SaveElemToMemo(); };
    dialogs::Form10 keypad(noInputMode, hooks, main_.get());
    keypad.exec();
}

void Application::ShowFunctionPlot(double startSeconds) {
    auto* plot = new counters::frmFunctionPlot(
        startSeconds, [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; },
        [this] {
            if (vemm_) vemm_->Timer1->stop();
        });
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->show();
}

namespace {
// The display unit shown in a panel of its own at the right of the main
// window's status bar.
class StatusUnitHost : public measuring::UnitSwitchHost {
public:
    explicit StatusUnitHost(QMainWindow* main) {
        if (!main) return;
        label_ = new QLabel("mm", main);
        label_->setObjectName("UnitPanel");
        label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        main->statusBar()->addPermanentWidget(label_);
    }
    void SetStatusUnit(const std::string& unit) override {
        if (label_) label_->setText(QString::fromStdString(unit));
    }

private:
    QPointer<QLabel> label_;
};
} // namespace

void Application::WireMeasuringButtons() {
    if (!unitHost_) unitHost_ = std::make_unique<StatusUnitHost>(main_.get());
    vemm_->UnitHost = unitHost_.get();
    measuring::WindowServices s;
    s.ShowNumberKeypad = [this](int16_t mode) { ShowNumberKeypad(mode); };
    s.ShowTaughtSteps = [this] { ShowTaughtSteps(); };
    s.ShowMeasuPanelModal = [this] { ShowMeasuPanelAs(Qt::ApplicationModal); };
    s.ShowFunctionPlot = [this](double start) { ShowFunctionPlot(start); };
    s.DrawImgCrossLine = [this](int16_t x, int16_t y, float) { PlaceCrossLines(x, y); };
    vemm_->SetServices(std::move(s));
    // Activating the measuring window puts the cross hair where the settings say.
    if (QMdiArea* area = main_ ? main_->findChild<QMdiArea*>() : nullptr)
        QObject::connect(area, &QMdiArea::subWindowActivated, vemm_, [this](QMdiSubWindow* sub) {
            if (vemm_ && sub && sub->widget() == vemm_) vemm_->Form_Activate();
        });
}

// --- counter window hooks ---------------------------------------------------

void AppCounterHooks::SelectSystemUnitOption(bool inch) {
    if (app_.counter_) app_.counter_->ShowUnitOption(inch);
    if (app_.vemm_) app_.vemm_->Redraw(); // unit and probe diameter as converted
}

void AppCounterHooks::SelectSystemAngleOption(bool dms) {
    app_.counters_.State().OptDMS = dms;
    if (app_.counter_) app_.counter_->ShowAngleOption(dms);
    if (app_.vemm_)
        if (auto* p36 = app_.vemm_->findChild<QLabel*>("Panel3D36"))
            p36->setText(QString::fromStdString(app_.msg_(dms ? 399 : 400)));
}

int16_t AppCounterHooks::Decimals() const {
    return app_.vemm_ ? app_.vemm_->Settings().Decimals : 4;
}

float* AppCounterHooks::ProbeDia() {
    return &app_.cycle_->State().ProbeDia;
}

float* AppCounterHooks::OrgProbeDimeter() {
    return app_.vemm_ ? &app_.vemm_->OrgProbeDimeter() : nullptr;
}

void AppCounterHooks::ClearCommandPanels() {
    app_.cycle_->Model().pnlPointCount = 0;
    app_.cycle_->Model().Panel3D12 = {};
    app_.cycle_->Changed();
}

} // namespace app
