#include "app/ProgramLink.h"
#include "app/CncLink.h"
#include "app/RecallEditLink.h"
#include "partprogram/lines/CommandCodes.h"

#include "app/ReportLink.h"

#include "shell/MDIFormType.h"
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <algorithm>

#include "app/AppParts.h"
#include "app/AutoToolsLink.h"
#include "app/CoordLink.h"
#include "app/DxfLink.h"
#include "app/KeyinLink.h"
#include "app/LightsLink.h"
#include "app/MainWindowLink.h"
#include "app/MeasuringLink.h"
#include "app/MotionLink.h"
#include "app/OpticsLink.h"
#include "app/ProbeHeadLink.h"
#include "app/View3DLink.h"
#include "app/ZoomRequest.h"
#include "commands/Arming.h"
#include "constructions/Constructions.h"
#include "coordsys/CoordCommands.h"
#include "coordsys/CoordSystem.h"
#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "dialogs/StepValueDialogs.h"
#include "dialogs/frmVETOLIN.h"
#include "image/frmIMAGE.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Recall.h"
#include "kernel/Transforms.h"
#include "keyin/ImageElements.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "partprogram/ProgramWindows.h"
#include "partprogram/Recorder.h"
#include "partprogram/frmVELNDATA.h"
#include "partprogram/lines/DeviceLines.h"
#include "partprogram/lines/ProgramFile.h"
#include "partprogram/lines/ProgramLines.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MainWindowHost.h"
#include "shell/StatusStore.h"
#include <QPushButton>
#include <QScopeGuard>
#include <cmath>

namespace codes = partprogram::codes;

namespace app {
namespace b = platform::basic;
using shell::RunMode;

namespace {
constexpr int16_t kMsgBusy = 374;
constexpr int16_t kMsgAskSave = 1434;
constexpr int16_t kMsgSaved = 1435;
constexpr int16_t kMsgRunning = 388;
constexpr int16_t kMsgRunAgain = 941;
constexpr int16_t kMsgCannotOpen = 379;
constexpr int16_t kMsgSelectLens = 1470;
constexpr int16_t kMsgStepFailed = 1592;

bool Begins(const std::string& line, std::string_view start) {
    return line.compare(0, start.size(), start) == 0;
}
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
// Codes whose start takes no quiet flag of 1: the origin commands would
// recall from the stack or show their dialog with it.
int16_t QuietFlag(const std::string& code) {
    if (code == codes::kArcAsCircle) return 10;
    if (code == codes::kOrgSet || code == codes::kArbitraryOrgSet) return 0;
    return 1;
}
// Codes that arm nothing on replay: the step passes over.
bool ArmsNothing(const std::string& code) {
    static const char* const codes[] = {"124", "411", "421", "592", "621", "622", "661"};
    for (const char* c : codes)
        if (code == c) return true;
    // A code the program's command set does not know arms nothing either.
    const double v = b::Val(code);
    return !(v >= 111 && v <= 189) && !(v >= 199 && v <= 299) && !(v >= 411 && v <= 431) &&
           !(v >= 511 && v <= 562) && code != codes::kRestart && code != codes::kAskRunAgain &&
           code != codes::kNewDrawing && code != codes::kIdle;
}
} // namespace

ProgramLink::ProgramLink(AppParts& parts, MainWindowLink& windows, MeasuringLink& measuring)
    : p_(parts), windows_(windows), measuring_(measuring) {
    connect(&tick_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

ProgramLink::~ProgramLink() {
    if (recall_) delete recall_.data();
}

int16_t ProgramLink::ManualMoveState() const {
    return motion_ ? motion_->State().ManualMoveState : 0;
}

int16_t& ProgramLink::RepeatLineNo() {
    return p_.repeatLineNo;
}

std::string ProgramLink::Msg(int16_t n) const {
    return p_.msg(n);
}

bool ProgramLink::Teaching() const {
    return p_.statusBar.GetRunMode() == RunMode::Teaching;
}

void ProgramLink::SetRunMode(int mode) {
    const auto m = static_cast<RunMode>(mode);
    p_.statusBar.SetRunMode(m, Msg(shell::RunModeMessage(m)));
    p_.cycle->Model().RunMode = m;
    p_.cycle->Changed();
}

// --- teaching -------------------------------------------------------------------

void ProgramLink::learn_Click() {
    const RunMode mode = p_.statusBar.GetRunMode();
    if (!shell::IsNormalRunMode(mode)) {
        if (mode != RunMode::Teaching) {
            p_.ui.MsgBox(Msg(kMsgBusy), platform::vbExclamation, p_.state.AppTitle);
            return;
        }
        // Teaching ends: the waiting lines go to the program.
        program_.FlushPending();
        if (p_.w.vemm) p_.w.vemm->Timer1->start();
        if (p_.ui.MsgBox(Msg(kMsgAskSave), platform::vbYesNo, p_.state.AppTitle) ==
            platform::vbYes) {
            SaveLearn();
        } else {
            SetRunMode(static_cast<int>(RunMode::Ended));
        }
        if (p_.dxf && p_.statusBar.GetRunMode() != RunMode::Teaching)
            p_.dxf->TeachingSwitched(false);
        return;
    }
    program_.Clear();
    SetRunMode(static_cast<int>(RunMode::Teaching));
    if (p_.dxf) p_.dxf->TeachingSwitched(true);
}

bool ProgramLink::SaveLearn() {
    QFileDialog dialog(p_.w.main, "Save Repeat File",
                       QString::fromStdString(platform::files::ProgramFolder().string()),
                       "Repeat File (*.REP *.rep)");
    dialog.setObjectName("CMDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix("REP");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false; // teaching goes on with the program as it is
    const std::filesystem::path path = dialog.selectedFiles().front().toStdString();
    std::string why;
    if (!partprogram::SaveProgram(path, program_.Lines(), &why)) {
        p_.ui.MsgBox(why, platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    SetRunMode(static_cast<int>(RunMode::Ended));
    p_.ui.MsgBox(Msg(kMsgSaved), platform::vbInformation, p_.state.AppTitle);
    return true;
}

void ProgramLink::TeachPanel_Click() {
    const RunMode mode = p_.statusBar.GetRunMode();
    if (shell::IsNormalRunMode(mode)) {
        program_.Clear();
        SetRunMode(static_cast<int>(RunMode::Teaching));
        if (p_.dxf) p_.dxf->TeachingSwitched(true);
        return;
    }
    if (mode != RunMode::Teaching) {
        p_.ui.MsgBox(Msg(kMsgBusy), platform::vbExclamation, p_.state.AppTitle);
        return;
    }
    program_.FlushPending();
    partprogram::RepeatSaveWindow window(
        platform::files::ProgramFolder(), p_.msg, [this] { return program_.Lines(); },
        [this](const std::string& text) {
            p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
        },
        p_.w.main);
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    using Outcome = partprogram::frmVEREPSV::Outcome;
    const Outcome o = window.State().Result();
    if (o == Outcome::Saved || o == Outcome::NotSaved) SetRunMode(static_cast<int>(RunMode::Ended));
    if (p_.dxf && p_.statusBar.GetRunMode() != RunMode::Teaching) p_.dxf->TeachingSwitched(false);
}

void ProgramLink::RecordLearnStep() {
    auto& c = *p_.cycle;
    const std::string code = c.State().CurMeasuCode;
    auto header = partprogram::LearnStepHeader(c.Kernel(), c.State().Panel, code,
                                               c.Shell().FixedPointCount, Teaching());
    if (!header) return;
    std::vector<std::string> params =
        coordsys::CoordStepLines(code, p_.coord, c.Kernel().WorkPlane);
    if (code == codes::kTipSelect) {
        // A probe-tip change names the tip after ".".
        const auto tip = partprogram::ReadTipNumber("#512." + p_.coord.TipText);
        if (!tip) return;
        *header = "#512." + std::to_string(*tip);
        params.clear();
    } else if (code == codes::kRotate) {
        params = {p_.coord.RotateAngle};
    } else if (code == codes::kStepLine) {
        params = dialogs::StepLineParameterLines(measuring_.StepValues);
    }
    program_.RecordStep(*header, params);
}

void ProgramLink::AutoStoreElem() {
    if (!p_.w.vemm || p_.w.vemm->Settings().AdMEMO != 1) return;
    auto& c = *p_.cycle;
    c.State().MeasuRingNo = measuring::CommandCycle::RingSlot(c.Get_MeasuNo());
    p_.w.vemm->txtMNo->setText(QString::number(c.State().MeasuRingNo));
    const std::string log = c.Model().Text1;
    if (measuring_.StoreElemToMemo(1) && c.State().RepeatActive)
        runElements_.stored.insert(c.State().MeasuRingNo);
    c.Model().Text1 = log;
    c.Changed();
}

void ProgramLink::ClearTempList() {
    program_.ClearPending(p_.counters.State().LinearCard == "O");
}

// --- the list window -------------------------------------------------------------

void ProgramLink::ShowTaughtSteps() {
    if (!p_.w.steps) {
        partprogram::TaughtStepsHooks hooks;
        hooks.msg = p_.msg;
        hooks.prompt = &p_.ui;
        hooks.appTitle = p_.state.AppTitle;
        hooks.Stop = [this] { Command3D5_Click(); };
        p_.w.steps = new partprogram::frmVELNDATA(program_, std::move(hooks));
        p_.w.ShowChild(p_.w.steps, QRect(p_.w.rightColumn, 430, 320, 360));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(p_.w.steps->parentWidget())) {
        sub->show();
        sub->raise();
        p_.w.steps->Form_Activate();
    }
}

void ProgramLink::Command3D5_Click() {
    if (p_.w.image) {
        p_.w.image->ClearTools(0);
        if (RepeatLineNo() < program_.Count())
            p_.w.image->RepeatStopFlag = p_.w.image->num_group_SP == 0 ? 1 : 2;
    }
    RunRepeatLine("G04");
    RunRepeatLine("#999");
    RepeatLineNo() = static_cast<int16_t>(std::min(program_.Count(), 32767));
    run_.RepeatChunkStart = 0;
    run_.StepDone = -1;
    p_.cycle->State().StepReady = -1;
    if (Teaching()) SetRunMode(static_cast<int>(RunMode::Ended));
    if (p_.cnc) p_.cnc->TeachingEnds();
}

// --- recall ------------------------------------------------------------------------

keyin::frmVERECALL& ProgramLink::RecallDialog() {
    if (!recall_) {
        keyin::frmVERECALL::Hooks hooks;
        hooks.msg = p_.msg;
        hooks.Lookup = [this](int16_t no) -> std::optional<kernel::ElemMemoRecord> {
            kernel::ElementMemory* memo = measuring_.Memory();
            if (!memo) return std::nullopt;
            try {
                return memo->Read(no);
            } catch (const std::exception&) {
                return std::nullopt; // an unreadable row shows nothing
            }
        };
        hooks.Format = [this] {
            return keyin::RecallFormat{p_.counters.State().DecimalFmt,
                                       p_.counters.Context().decimalMark};
        };
        hooks.Remaining = [this] { return static_cast<int16_t>(p_.cycle->Model().pnlPointCount); };
        hooks.SetRemaining = [this](int16_t count) {
            p_.cycle->SetRemainingPoints(count);
            p_.cycle->SetPointCountLabel(count);
        };
        hooks.ClearProbeTouched = [this] { p_.cycle->Counters().cs.ProbeTouched = false; };
        hooks.ReDraw = [this] { p_.cycle->Host().ReDrawDx7(); };
        hooks.Teaching = [this] { return Teaching(); };
        hooks.SelectGraph = [this](int16_t no) {
            if (p_.view) p_.view->SelectGraph(no);
        };
        recall_ = new keyin::frmVERECALL(p_.kernel, std::move(hooks), p_.w.main);
    }
    return *recall_;
}

void ProgramLink::UnloadRecallDialog() {
    if (recall_) recall_->hide();
}

void ProgramLink::ShowRecallDialog(bool withButtons) {
    keyin::frmVERECALL& d = RecallDialog();
    d.SetRecallButtons(withButtons);
    d.show();
    d.raise();
}

void ProgramLink::RecallElement(int16_t mode) {
    kernel::RecallElement(p_.kernel, RecallDialog(), mode);
}

bool ProgramLink::RecallNumber(int number) {
    keyin::frmVERECALL& d = RecallDialog();
    d.Option3D1->setChecked(true);
    d.Text1->clear(); // the same number again is a new lookup
    d.Text1->setText(QString::fromStdString(partprogram::SignedText(number)));
    if (d.Text3->text().isEmpty()) return false; // nothing stored under it
    RecallElement(1);
    return true;
}

// --- replay -------------------------------------------------------------------------

void ProgramLink::SetHandTicks(bool on) {
    handTicks_ = on;
    if (on) tick_.stop();
}

void ProgramLink::SetTickInterval(int ms) {
    tickInterval_ = ms;
    if (ms == 0 || handTicks_) {
        tick_.stop();
        return;
    }
    tick_.start(ms);
}

void ProgramLink::StartRun() {
    auto& st = p_.cycle->State();
    SetRunMode(static_cast<int>(RunMode::Replaying));
    st.RepeatActive = true;
    run_.StepDone = -1;
    RepeatLineNo() = 0;
    st.StepReady = -1;
    run_.RepeatAutoStep = 0;
    lastMove_ = LastMove::None;
    runElements_ = {p_.cycle->Get_MeasuNo(), {}};
    SetTickInterval(std::max<int>(1, p_.counters.State().TimeInterval));
    if (p_.w.vemm) p_.w.vemm->Panel3D29->setText(QString::fromStdString(Msg(kMsgRunning)));
    p_.state.FixedPointCount = true;
    // The serial CNC box takes its moves from the program now.
    if (p_.cnc) p_.cnc->RunStarts();
}

void ProgramLink::OpenRepeat() {
    if (p_.w.image) p_.w.image->ClearTools(0);
    program_.Clear();
    run_.RepeatChunkStart = 0;
    if (p_.w.vemm) p_.w.vemm->RepeatLoaded = -1;
    QFileDialog dialog(p_.w.main, "Open Repeat File",
                       QString::fromStdString(platform::files::ProgramFolder().string()),
                       "Repeat File (*.REP *.rep *.Rep)");
    dialog.setObjectName("CMDialog1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    p_.statusBar.Set_StatusBar("Cross_L", "Cross");
    run_.RepeatFilePath = dialog.selectedFiles().front().toStdString();
    PrepareController();
    OpenRepeatFile();
}

void ProgramLink::PrepareController() {
    MotionLink* m = Controller();
    if (!m || p_.counters.State().GalilDMC != 1) return;
    if (!repeatAskRead_) {
        // Read once: a later change takes effect with the next start of the program.
        repeatAskRead_ = true;
        repeatAsk_ = b::ValOr(platform::profile::GetPrivateProfileString("SYSTEM", "RepeatAsk", "0",
                                                                         256, p_.state.IniFileName),
                              0) == 1;
    }
    if (repeatAsk_) p_.ui.MsgBox("Start Running Repeat ?", platform::vbOKOnly, p_.state.AppTitle);
    motion::MotionState& ms = m->State();
    motion::MotionContext& mc = m->Context();
    motion::SendGalilCmd(mc, "ST");
    if (ms.MotorType == 1) {
        // The stage holds where it stands.
        motion::SendGalilCmd(mc, "M1=_TPX;M2=_TPY;M3=_TPZ");
        motion::SendGalilCmd(mc, "XQ#AAA");
    }
    ms.ManualMoveState = 1;
    motion::SendGalilCmd(mc, "AC" + motion::CmdInt(ms.MoveACX) + "," + motion::CmdInt(ms.MoveACY) +
                                 "," + motion::CmdInt(ms.MoveACZ));
    motion::SendGalilCmd(mc, "DC" + motion::CmdInt(ms.MoveDCX) + "," + motion::CmdInt(ms.MoveDCY) +
                                 "," + motion::CmdInt(ms.MoveDCZ));
    motion::SendGalilCmd(mc, "SP" + motion::CmdInt(ms.MoveSPX) + "," + motion::CmdInt(ms.MoveSPY) +
                                 "," + motion::CmdInt(ms.MoveSPZ));
    // The idle routine watches the probe, so that a first step probed by
    // the operator takes its touches.
    motion::SendGalilCmd(mc, "XQ#BBB");
}

bool ProgramLink::OpenRepeatFile() {
    return LoadRepeatChunk(false);
}

bool ProgramLink::LoadRepeatChunk(bool boundary) {
    std::string why;
    std::optional<std::string> bytes = platform::files::ReadWholeFile(run_.RepeatFilePath, &why);
    if (!bytes) {
        p_.ui.MsgBox("error " + why, platform::vbOKOnly, p_.state.AppTitle);
        p_.ui.MsgBox(std::to_string(program_.Count()), platform::vbOKOnly, p_.state.AppTitle);
        return false;
    }
    std::vector<std::string> lines = program_.Lines();
    run_.RepeatChunkStart =
        partprogram::LoadChunk(partprogram::SplitLines(*bytes), run_.RepeatChunkStart, lines);
    program_.Replace(std::move(lines));
    if (boundary) {
        // The run goes on where it stands: a step still waiting for its
        // points is waited for across the boundary.
        SetTickInterval(std::max<int>(1, p_.counters.State().TimeInterval));
        return true;
    }
    chunkCarry_ = 0;
    StartRun();
    return true;
}

bool ProgramLink::ChunkGoesOn() const {
    return run_.RepeatChunkStart != 0 &&
           program_.Count() == partprogram::kChunkLines + static_cast<int64_t>(chunkCarry_);
}

bool ProgramLink::CarryStepAcrossChunk() {
    const int count = program_.Count();
    const int16_t no = p_.repeatLineNo;
    if (!ChunkGoesOn() || no >= count || !Begins(program_.Line(no), "#")) return false;
    // A step whose lines reach the chunk's end may have more of them in the
    // next chunk: it moves there whole and runs from its first line.
    constexpr int kMostStepLines = 100;
    if (count - no > kMostStepLines) return false;
    for (int i = no + 1; i < count; ++i)
        if (partprogram::RunsOnItsOwn(program_.Line(i))) return false;
    std::vector<std::string> carried;
    for (int i = no; i < count; ++i)
        carried.push_back(program_.Line(i));
    SetTickInterval(0);
    chunkCarry_ = static_cast<int>(carried.size());
    program_.Replace(std::move(carried));
    p_.repeatLineNo = 0;
    if (!LoadRepeatChunk(true)) {
        EndRepeatRun();
        return true;
    }
    return true;
}

void ProgramLink::StartClear() {
    const std::string clear = platform::profile::GetPrivateProfileString(
        "SYSTEM", "ProgStartClear", "0", 256, p_.state.IniFileName);
    if (b::ValOr(clear, 0) != 1) return;
    windows_.StartNewDrawing();
    if (p_.w.image) p_.w.image->CrossAngle = 0;
}

void ProgramLink::ShowRepeatWindow() {
    // A run that starts with a new drawing numbers its elements from 1, as
    // the teaching did from a new drawing.
    StartClear();
    partprogram::RepeatOpenWindow window(platform::files::ProgramFolder(), p_.msg, p_.w.main);
    window.setWindowModality(Qt::ApplicationModal);
    if (window.exec() != QDialog::Accepted || window.Chosen().empty()) {
        SetTickInterval(0);
        return;
    }
    OpenSelectedRepeat(window.Chosen());
}

bool ProgramLink::OpenSelectedRepeat(const std::filesystem::path& path) {
    if (p_.w.image) p_.w.image->ClearTools(0);
    program_.Clear();
    run_.RepeatChunkStart = 0;
    std::string why;
    auto lines = partprogram::LoadWholeProgram(path, &why);
    if (!lines) {
        p_.ui.Beep();
        RepeatLineNo() = 0;
        p_.ui.MsgBox(Msg(kMsgCannotOpen) + "\r\n" + why, platform::vbInformation,
                     p_.state.AppTitle);
        return false;
    }
    program_.Replace(std::move(*lines));
    StartRun();
    return true;
}

bool ProgramLink::RunButtonRepeat(const std::filesystem::path& path) {
    if (!OpenSelectedRepeat(path)) return false;
    StartClear();
    return true;
}

void ProgramLink::EndRepeatRun() {
    auto& st = p_.cycle->State();
    if (p_.w.vemm) p_.w.vemm->Panel3D29->clear();
    st.RepeatActive = false;
    RepeatLineNo() = 0;
    toolWait_.on = false;
    SetRunMode(static_cast<int>(RunMode::Ended));
    p_.statusBar.Set_StatusBar("Cross_L", "Cross");
    if (MotionLink* m = Controller(); m && p_.counters.State().GalilDMC == 1) {
        // A move under way ends; the controller goes back to watching the probe.
        motion::MotionState& ms = m->State();
        ms.MotionAbort = -1;
        ms.ManualMoveState = 0;
        motion::SendGalilCmd(m->Context(), "ST");
        motion::SendGalilCmd(m->Context(), "XQ#BBB");
        m->SetTimers(true);
        ms.QAP_Speed = 1;
        m->SetSpeedHigh();
    }
    // No command is left armed with nothing to take.
    commands::EndMeasuCmd(*p_.cycle);
    SetTickInterval(0);
    st.StepReady = -1;
    // The serial CNC box is handed back to its keypad.
    if (p_.cnc) p_.cnc->RunEnds();
}

void ProgramLink::RefuseLine(const std::string& line, const std::string& why) {
    p_.ui.Beep();
    const bool running = p_.cycle->State().RepeatActive;
    if (running) EndRepeatRun();
    p_.ui.MsgBox(Msg(partprogram::kMsgBadLine) + "\r\n\"" + line + "\"" +
                     (why.empty() ? std::string() : ": " + why),
                 platform::vbInformation, p_.state.AppTitle);
}

void ProgramLink::Timer1_Timer() {
    auto& st = p_.cycle->State();
    if (p_.w.vemm) p_.w.vemm->RepeatLoaded = 0;
    // A tool run's message box lets the timer in: the step is judged once
    // the run is over, never half-way through it.
    if (p_.autoTools && p_.autoTools->Busy()) return;
    if (HoldForTool()) return;
    if (!(st.StepReady == -1 || run_.RepeatAutoStep == -1)) return;
    // A probing step on the serial CNC box holds the run until the box has
    // done its moves and the touches it expects have become points.
    if (p_.cnc && p_.cnc->Active() && (p_.cnc->Driver().TouchPts > 0 || p_.cnc->Driver().RepCMDNow))
        return;
    // A move under way: its wait runs this tick too, and hands over nothing.
    if (motion_ && motion_->State().MotionBusy == -1) return;
    if (CarryStepAcrossChunk()) return;
    const int count = program_.Count();
    int16_t& no = RepeatLineNo();
    if (p_.w.steps && count > 0)
        p_.w.steps->SelectLine(no > count ? count - 1 : (no >= 1 ? no - 1 : 0));
    const std::string line = program_.Line(no);
    const bool passes =
        no < count && partprogram::RunPassesOver(line, static_cast<int>(b::Val(st.CurMeasuCode)));
    if (passes) {
        ++no;
    } else if (partprogram::RunsOnItsOwn(line)) {
        if (line[0] == '#') st.LastStepLineNo = no;
        RunRepeatLine(line);
        if (st.RepeatActive) {
            const std::string prev = program_.Line(no - 1), next = program_.Line(no);
            const char a = prev.empty() ? ' ' : prev[0], z = next.empty() ? ' ' : next[0];
            static const char* const pairs[] = {"#G", "#R", "#[", "RG", "RR", "R[", "G["};
            for (const char* pr : pairs)
                if (a == pr[0] && z == pr[1]) run_.RepeatAutoStep = -1;
        }
    } else if (no < count) {
        RefuseLine(line, "this line cannot be run");
        return;
    }
    if (!st.RepeatActive) return;
    if (run_.RepeatChunkStart != 0) {
        if (ChunkGoesOn() && no >= program_.Count()) {
            SetTickInterval(0);
            no = 0;
            program_.Clear();
            chunkCarry_ = 0;
            if (!LoadRepeatChunk(true)) EndRepeatRun();
        }
        return;
    }
    if (no >= program_.Count() && run_.StepDone == -1 && st.StepReady == -1) {
        EndRepeatRun();
        return;
    }
    if (no > program_.Count() + 1) EndRepeatRun();
}

void ProgramLink::RunRepeatLine(const std::string& given) {
    auto& st = p_.cycle->State();
    st.StepReady = 0;
    const std::string line = b::LTrim(given);
    if (line.empty()) return;
    try {
        const char first = line[0];
        if (first == '#') {
            RunHeader(Upper(line));
        } else if (first == 'G' || first == 'g') {
            RunMotionLine(Upper(line));
        } else if (first == 'R' || first == 'r') {
            RunRelativeLine(Upper(line));
        } else if (first == '[') {
            RunToolRecord(line);
        } else if (Begins(line, "MEMO")) {
            RunMemoLine(line);
        } else if (first == '*') {
            RunToleranceLine(line);
        } else {
            RefuseLine(line, "no line kind the run executes");
        }
    } catch (const std::exception& e) {
        RefuseLine(line, e.what());
    }
}

void ProgramLink::WatchProbeAfterMove(MotionLink& m) {
    // The move routine ends on arrival; the idle routine watches the probe,
    // so that the step after the move takes the operator's touches.
    if (m.State().MotionAbort != -1) motion::SendGalilCmd(m.Context(), "XQ#BBB");
}

MotionLink* ProgramLink::Controller() const {
    return motion_ && motion_->ControllerOpen() ? motion_ : nullptr;
}

bool ProgramLink::LineToStage(float& x, float& y, float& z, bool viaCounts) {
    if (p_.w.image && p_.w.image->ToolRecInWCS == 0) return true;
    try {
        kernel::WorkToMachPoint(p_.kernel, x, y, z);
    } catch (const std::exception&) {
        return false;
    }
    if (viaCounts)
        motion::PosToCounts(p_.counters.Context(), x, y, z);
    else
        motion::MachToStagePoint(p_.counters.Context(), x, y, z);
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void ProgramLink::RunMotionLine(const std::string& line) {
    auto& st = p_.cycle->State();
    const bool running = st.RepeatActive;
    const counters::CounterState& cs = p_.counters.State();
    int16_t& no = RepeatLineNo();
    const std::string code = line.substr(0, 3);
    auto clearTools = [this] {
        if (p_.w.image) p_.w.image->ClearTools(0);
    };
    // The line is done: the run goes on after it (when it still runs).
    auto passed = [&] {
        if (!running || st.RepeatActive) ++no;
    };
    // While a drawing stands in for the machine, a move goes to the view
    // and no axis moves; a touch is skipped.
    if (p_.dxf && p_.dxf->DxfSimulate() && p_.dxf->ReplayMoveLine(line, code)) {
        run_.RepeatAutoStep = -1;
        passed();
        return;
    }

    if (cs.LinearCard == "W" && (code == "G01" || code == "G03" || code == "G09")) {
        RunCncLine(line, code);
        return;
    }
    if (code == "G04") {
        // The pending image tool is calculated.
        run_.RepeatAutoStep = 0;
        if (p_.autoTools && p_.autoTools->Engine()) {
            const int32_t kind = p_.autoTools->AutoToolKind();
            if (kind == 3 || kind == 6)
                p_.autoTools->Engine()->AutoToolsCAL(static_cast<int16_t>(kind));
        }
        passed();
        return;
    }
    if (code == "G01") {
        const int16_t at = no;
        // Which move the records after it follow, once the line has passed.
        const auto noteMove = qScopeGuard([&] {
            if (no != at)
                lastMove_ = line.find('Z') == std::string::npos ? LastMove::XY : LastMove::XYZ;
        });
        if (cs.LinearCard == "O") {
            MotionLink* m = Controller();
            if (!m && cs.GalilDMC != 1) {
                RunBoxMove(line);
                return;
            }
            if (!m) {
                RefuseLine(line, "the motion controller is not open");
                return;
            }
            run_.RepeatAutoStep = 0;
            clearTools();
            if (p_.autoTools && p_.autoTools->Engine() &&
                p_.autoTools->Engine()->State().ToolFocusDone) {
                // The tool before focused by itself: the move comes at the next tick.
                p_.autoTools->Engine()->State().ToolFocusDone = 0;
                run_.RepeatAutoStep = -1;
                return;
            }
            auto to = partprogram::ReadControllerMove(line);
            if (!to || !LineToStage(to->x, to->y, to->z, true)) {
                RefuseLine(line, "a coordinate is no number");
                return;
            }
            motion::MotionState& ms = m->State();
            motion::SendGalilCmd(m->Context(), "SP" + motion::CmdInt(ms.MoveSPX) + "," +
                                                   motion::CmdInt(ms.MoveSPY) + "," +
                                                   motion::CmdInt(ms.MoveSPZ));
            motion::MoveXYZProbePair(m->Context(), to->x, to->y, to->z, ms.DMC_SPEED,
                                     motion::kPlainMove);
            WatchProbeAfterMove(*m);
            if (p_.w.image) p_.w.image->R01_Start = -1;
            passed();
            return;
        }
        if (cs.LinearCard == "E") {
            clearTools();
            run_.RepeatAutoStep = 0;
            if (line.find('Z') != std::string::npos && p_.autoTools && p_.autoTools->Engine() &&
                p_.autoTools->Engine()->State().ToolFocusDone) {
                p_.autoTools->Engine()->State().ToolFocusDone = 0;
                run_.RepeatAutoStep = -1;
            } else {
                // The stage of this interface moves by itself: a short pause.
                const double t0 = p_.counters.Context().Monotonic();
                while (p_.counters.Context().Monotonic() - t0 < 0.1)
                    QCoreApplication::processEvents();
            }
            passed();
            return;
        }
        // A stage moved by hand: the line waits until the operator has
        // brought the stage there. The tick runs it again until then, and
        // the run goes on at once after it, whatever line follows (a step
        // header after a move would otherwise wait for nothing).
        run_.RepeatAutoStep = -1;
        const auto to = partprogram::ReadMoveXY(line);
        if (!to) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        // The reading as the taught lines take it: the scales less the
        // image offset, in work coordinates when tools are recorded so.
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(p_.counters.Context(), x, y, z, 0, 0);
        x -= cs.PosiOffsetX, y -= cs.PosiOffsetY, z -= cs.PosiOffsetZ;
        if (!p_.w.image || p_.w.image->ToolRecInWCS != 0)
            kernel::MachToWorkPoint(p_.kernel, x, y, z);
        if (std::fabs(to->y - y) + std::fabs(to->x - x) < 0.1) passed();
        return;
    }
    if (code == "G13") {
        MotionLink* m = Controller();
        if (!m) {
            RefuseLine(line, "probe moves need the motion controller");
            return;
        }
        run_.RepeatAutoStep = 0;
        clearTools();
        auto to = partprogram::ReadPointXYZ(line);
        if (!to || !LineToStage(to->x, to->y, to->z, true)) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        motion::MoveXYZProbePair(m->Context(), to->x, to->y, to->z, m->State().DMC_SPEED,
                                 motion::kPlainMove);
        WatchProbeAfterMove(*m);
        passed();
        return;
    }
    if (code == "G03") {
        MotionLink* m = Controller();
        if (!m) {
            RefuseLine(line, "probe touches need the motion controller");
            return;
        }
        run_.RepeatAutoStep = 0;
        auto probe = partprogram::ReadProbeMove(line);
        if (!probe ||
            !LineToStage(probe->approach.x, probe->approach.y, probe->approach.z, false) ||
            !LineToStage(probe->end.x, probe->end.y, probe->end.z, false)) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        motion::MotionState& ms = m->State();
        int32_t speed = 0;
        if (!motion::ParseSpeed(ms.MeasureSpeedText, speed)) {
            RefuseLine(line, "the measuring speed is no whole number");
            return;
        }
        const double goHead = b::ValOr(platform::profile::GetPrivateProfileString(
                                           "SYSTEM", "goHead", "10", 19, p_.state.IniFileName),
                                       10, b::kCoordinateRange);
        const partprogram::LinePoint target =
            partprogram::ProbeTarget(probe->approach, probe->end, goHead);
        motion::MotionContext& mc = m->Context();
        ms.G03return = 0;
        ms.ReturnPointX = ms.ReturnPointY = ms.ReturnPointZ = 0;
        motion::SendGalilCmd(mc, "ST;WT50");
        motion::SendGalilCmd(mc, "XQ#AAA");
        motion::SendGalilCmd(mc, "WT50");
        auto pause = [&] {
            const double t0 = m->Monotonic();
            while (m->Monotonic() - t0 < 0.05) {
            }
        };
        pause();
        const partprogram::LinePoint& a = probe->approach;
        motion::MoveXYZProbePair(mc, a.x, a.y, a.z, ms.DMC_SPEED, motion::kPlainMove);
        if (ms.MotionAbort == -1) {
            passed();
            return;
        }
        ms.ReturnPointX = a.x, ms.ReturnPointY = a.y, ms.ReturnPointZ = a.z;
        pause();
        motion::MoveXYZProbePair(mc, target.x, target.y, target.z, speed, motion::kProbingMove);
        passed();
        return;
    }
    if (code == "G02") {
        // The focus record: with the motion controller its sweep settings
        // first, then the focus window replayed as a tool, which focuses.
        AutoToolsLink* tools = p_.autoTools;
        if (!tools || !tools->Engine()) {
            RefuseLine(line, "no image window");
            return;
        }
        if (cs.LinearCard == "O") {
            std::vector<std::string> f;
            for (size_t at = 0;;) {
                const size_t blank = line.find(' ', at);
                f.push_back(line.substr(at, blank == std::string::npos ? blank : blank - at));
                if (blank == std::string::npos) break;
                at = blank + 1;
            }
            f.resize(std::max<size_t>(f.size(), 10));
            auto whole = [](const std::string& t) {
                const auto v = b::ValChecked(t);
                return v ? b::CheckedInt16(*v) : std::nullopt;
            };
            const auto method = whole(f[5]), speed = whole(f[6]), fine = whole(f[7]);
            const auto dist = b::ValCheckedFloat(f[8], b::kCoordinateRange);
            const auto fineDist = b::ValCheckedFloat(f[9], b::kCoordinateRange);
            if (!method || !speed || !fine || !dist || !fineDist) {
                RefuseLine(line, "a focus setting is out of range");
                return;
            }
            tools->SetFocusSweep(*method, *speed, *fine, *dist, *fineDist);
        }
        const std::string record = "[FO " + (line.size() > 4 ? line.substr(4) : "") + "]";
        if (!tools->AutoToolsReplay(record, 0)) {
            RefuseLine(line, "the focus record cannot be read");
            return;
        }
        passed();
        return;
    }
    if (code == "G10" && p_.probeHead && p_.probeHead->Fitted()) {
        // The run waits for the head's reply unless the head stands there
        // already; a refused line is told and the run goes on.
        run_.RepeatAutoStep = 0;
        std::string refused;
        if (p_.probeHead->ReplayG10(line, refused)) return;
        if (!refused.empty()) p_.ui.MsgBox(refused, platform::vbInformation, p_.state.AppTitle);
        ++RepeatLineNo();
        run_.RepeatAutoStep = -1;
        return;
    }
    if (code == "G05") {
        // The zoom of the line's request; the run goes on whatever it gave.
        run_.RepeatAutoStep = 0;
        RequestZoom(p_, motion_, optics_, quickpanel::ZoomLineIndex(line));
        ++RepeatLineNo();
        run_.RepeatAutoStep = -1;
        return;
    }
    const char* why = "no such motion line";
    if (code == "G09") why = "home searches run on the serial CNC box only";
    if (code == "G10") why = "no motorised probe head is fitted";
    RefuseLine(line, why);
}

void ProgramLink::RunCncLine(const std::string& line, const std::string& code) {
    auto& st = p_.cycle->State();
    const bool running = st.RepeatActive;
    int16_t& no = RepeatLineNo();
    CncLink* cnc = p_.cnc;
    if (!cnc || !cnc->Active()) {
        RefuseLine(line, "the serial CNC box is not open");
        return;
    }
    partprogram::LinePoint g1{}, g3{};
    if (code == "G01") {
        const auto to = partprogram::ReadControllerMove(line);
        if (!to) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        g1 = *to;
    } else if (code == "G03") {
        const auto probe = partprogram::ReadProbeMove(line);
        if (!probe) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        g1 = probe->approach, g3 = probe->end;
    }
    if (!LineToStage(g1.x, g1.y, g1.z, false) || !LineToStage(g3.x, g3.y, g3.z, false)) {
        RefuseLine(line, "a coordinate is no number");
        return;
    }
    run_.RepeatAutoStep = 0;
    switch (cnc->RunLine(code, g1.x, g1.y, g1.z, g3.x, g3.y, g3.z)) {
    case CncLink::LineStart::Later:
        // Touches still expected or the box busy: the line is tried again.
        run_.RepeatAutoStep = -1;
        return;
    case CncLink::LineStart::Refused:
        // A probing line without a direction is left out; the run goes on.
        p_.ui.Beep();
        p_.ui.MsgBox(Msg(1833) + "\r\n\"" + line + "\"", platform::vbExclamation,
                     p_.state.AppTitle);
        run_.RepeatAutoStep = -1;
        break;
    case CncLink::LineStart::Started:
        break; // the box's queue says when the step is done
    }
    if (!running || st.RepeatActive) ++no;
}

void ProgramLink::RunBoxMove(const std::string& line) {
    auto& st = p_.cycle->State();
    const bool running = st.RepeatActive;
    int16_t& no = RepeatLineNo();
    if (!motion_ || !p_.counters.State().Comm1.PortOpen) {
        RefuseLine(line, "the serial motion box is not open");
        return;
    }
    run_.RepeatAutoStep = 0;
    if (p_.w.image) p_.w.image->ClearTools(0);
    if (p_.autoTools && p_.autoTools->Engine() && p_.autoTools->Engine()->State().ToolFocusDone) {
        // The tool before focused by itself: the move comes at the next tick.
        p_.autoTools->Engine()->State().ToolFocusDone = 0;
        run_.RepeatAutoStep = -1;
        return;
    }
    const bool withZ = line.find('Z') != std::string::npos;
    auto to = withZ ? partprogram::ReadControllerMove(line) : partprogram::ReadMoveXY(line);
    if (!to || !LineToStage(to->x, to->y, to->z, true)) {
        RefuseLine(line, "a coordinate is no number");
        return;
    }
    motion::MotionState& ms = motion_->State();
    motion_->MoveXY(to->x, to->y);
    if (withZ && ms.MotionAbort != -1) motion_->MoveXYZ(to->x, to->y, to->z);
    if (ms.MotionAbort == -1) {
        // Stopped or never arrived (the wait has said so): the stage is not
        // where the lines after it expect it, so nothing more is measured.
        p_.ui.Beep();
        if (running && st.RepeatActive) EndRepeatRun();
        return;
    }
    if (p_.w.image) p_.w.image->R01_Start = -1;
    if (!running || st.RepeatActive) ++no;
}

void ProgramLink::RunRelativeLine(const std::string& line) {
    int16_t& no = RepeatLineNo();
    const std::string code = line.substr(0, 3);
    if (code == "R01") {
        run_.RepeatAutoStep = 0;
        lastMove_ = LastMove::None; // the records after it follow this reference
        const auto r = partprogram::ReadRelativeLine(line);
        if (!p_.w.image) {
            RefuseLine(line, "no image window");
            return;
        }
        if (!r) {
            RefuseLine(line, "a coordinate is no number");
            return;
        }
        float x = r->x, y = r->y, z = 0;
        p_.w.image->R01_R = r->r;
        if (p_.w.image->ToolRecInWCS != 0) kernel::WorkToMachPoint(p_.kernel, x, y, z);
        p_.w.image->R01_X = x;
        p_.w.image->R01_Y = y;
        p_.w.image->R01_Z = z;
        p_.w.image->R01_Start = -1;
        ++no;
        return;
    }
    if (code == "R02") {
        run_.RepeatAutoStep = 0;
        // Only with the controller on; otherwise the levels stay as they are.
        if (p_.w.vemm && p_.w.vemm->Settings().UseLightControl == 1 && p_.lights) {
            const std::string why = p_.lights->Replay(line);
            if (!why.empty()) {
                RefuseLine(line, why);
                return;
            }
        }
        ++no;
        run_.RepeatAutoStep = -1; // the step is done: the next line follows
        return;
    }
    if (code == "R03") {
        // The auto focus on the focus window; a failure has said why, and the
        // run goes on as after any focus.
        run_.RepeatAutoStep = 0;
        if (p_.autoTools) p_.autoTools->AutoFocus();
        ++no;
        return;
    }
    RefuseLine(line, "no such relative line");
}

void ProgramLink::SwitchTolerance(bool tolLines) {
    auto& c = *p_.cycle;
    if (!tolLines && c.Get_TOL() == 1) {
        c.Set_TOL(0);
        windows_.ShowResultLayout(1);
    } else if (tolLines && c.Get_TOL() == 0) {
        c.Set_TOL(1);
        windows_.ShowResultLayout(3);
    }
}

void ProgramLink::RunToolRecord(const std::string& line) {
    auto& c = *p_.cycle;
    auto& st = c.State();
    const bool running = st.RepeatActive;
    int16_t& no = RepeatLineNo();
    image::frmIMAGE* w = p_.w.image;
    AutoToolsLink* tools = p_.autoTools;
    if (!w || !tools || !tools->Engine()) {
        RefuseLine(line, "no image window");
        return;
    }
    // The record's step is judged when tolerance lines follow the record or
    // the move line after it.
    if (running)
        SwitchTolerance(Begins(program_.Line(no + 1), "*") || Begins(program_.Line(no + 2), "*"));
    const bool point = line.size() >= 3 && line.compare(1, 2, "PT") == 0;
    // Placed at its work position and calculated at once: the tool must
    // give the armed command its points (or its pass) there and then.
    auto calculate = [&](int16_t calType) {
        const int32_t measuNo = c.Get_MeasuNo();
        const double remaining = c.RemainingPoints();
        const int16_t groups = tools->GroupCount();
        if (!tools->AutoToolsReplay(line, calType)) {
            RefuseLine(line, "the tool record cannot be read");
            return;
        }
        const bool took = st.StepReady == -1 || c.Get_MeasuNo() != measuNo ||
                          c.RemainingPoints() != remaining || tools->GroupCount() != groups;
        if (!took) {
            // The tool has said why; the step would be missing from the run.
            if (running && st.RepeatActive)
                StepFailed(line);
            else
                RefuseLine(line, "the tool took no points");
            return;
        }
        if (!running || st.RepeatActive) {
            ++no;
            run_.RepeatAutoStep = -1;
        }
    };
    // A record nothing places: the run goes on past it.
    auto pass = [&] {
        ++no;
        run_.RepeatAutoStep = -1;
    };
    // Left to the operator: the run holds on the record.
    auto place = [&](int16_t calType) {
        if (!tools->AutoToolsReplay(line, calType)) {
            RefuseLine(line, "the tool record cannot be read");
            return;
        }
        if (!running) return;
        run_.RepeatAutoStep = 0;
        toolWait_.on = true;
        toolWait_.follows = calType != 0;
        toolWait_.line = no;
        toolWait_.groups = tools->GroupCount();
        toolWait_.measuNo = c.Get_MeasuNo();
        toolWait_.remaining = c.RemainingPoints();
        toolWait_.passes = tools->Engine()->State().ToolPassesAsked;
        toolWait_.calculations = tools->Engine()->State().ToolCalculationsAsked;
        if (toolWait_.follows) {
            // Offered for its run once the stage is seen standing where it
            // was placed.
            float x = 0, y = 0, z = 0;
            tools->StagePosition(x, y, z);
            toolWait_.follow.Placed(x, y);
            OfferNoToolRun();
        }
    };
    if (w->RepeatMode != 0) {
        if (w->RepeatAuto == 1) {
            // The record's "G01" line has brought the stage there: a point
            // waits for its click; a tool after a move without Z was taught
            // about its centre and is placed about where the stage now
            // stands, one after a move with Z holds work positions.
            if (point)
                place(0);
            else if (lastMove_ == LastMove::XY)
                calculate(autotools::AutoTools::kPlaceAboutStage);
            else
                calculate(0);
        } else if (w->R01_Start == 0) {
            pass(); // no reference position yet
        } else {
            tools->SetReplayReference(w->R01_X, w->R01_Y, w->R01_Z, w->R01_R);
            place(1);
        }
        return;
    }
    if (point) {
        if (w->R01_Start == 0) {
            pass();
            return;
        }
        p_.statusBar.Set_StatusBar("Cross_L", "Circle-1");
        place(0);
        return;
    }
    calculate(0);
}

bool ProgramLink::HoldForTool() {
    if (!toolWait_.on) return false;
    auto& c = *p_.cycle;
    int16_t& no = RepeatLineNo();
    if (!c.State().RepeatActive || no != toolWait_.line) {
        toolWait_.on = false;
        return false;
    }
    autotools::AutoTools* engine = p_.autoTools ? p_.autoTools->Engine() : nullptr;
    // The step finished, or the tool gave it points of its own.
    const bool finished = c.State().StepReady == -1 || c.Get_MeasuNo() != toolWait_.measuNo ||
                          c.RemainingPoints() != toolWait_.remaining;
    // Only a pass adds to the step by a group of its own: a calculation that
    // scanned too few edge points for its fit leaves them as a group, and has
    // taken nothing.
    const bool passed = engine && engine->State().ToolPassesAsked != toolWait_.passes;
    const bool grouped = passed && p_.autoTools->GroupCount() != toolWait_.groups;
    // A calculation that finished nothing, or a pass that added no group,
    // took nothing from the tool: the tool has said why.
    const bool failed =
        !finished && engine &&
        (engine->State().ToolCalculationsAsked != toolWait_.calculations || (passed && !grouped));
    if (failed) {
        toolWait_.on = false;
        StepFailed(program_.Line(no));
        return true;
    }
    if (finished || grouped) {
        // The pass is taken or the step finished: on past the record.
        toolWait_.on = false;
        ++no;
        run_.RepeatAutoStep = -1;
        return false;
    }
    if (toolWait_.follows) FollowStage();
    return true;
}

void ProgramLink::FollowStage() {
    AutoToolsLink* tools = p_.autoTools;
    if (!tools || !tools->Engine()) return;
    float x = 0, y = 0, z = 0;
    tools->StagePosition(x, y, z);
    const partprogram::StageFollow::Act act = toolWait_.follow.Look(x, y);
    if (act == partprogram::StageFollow::Act::Keep) return;
    // Placed about the reference seen from where the stage now stands: in
    // view where it lies, out of view with the direction to go.
    if (!tools->AutoToolsReplay(b::LTrim(program_.Line(toolWait_.line)), 1)) {
        RefuseLine(program_.Line(toolWait_.line), "the tool record cannot be read");
        return;
    }
    if (act == partprogram::StageFollow::Act::PlaceMoving) OfferNoToolRun();
}

void ProgramLink::OfferNoToolRun() {
    if (!p_.autoTools) return;
    for (int i : {36, 37, 28, 29})
        p_.autoTools->EnableQuickButton(i, false);
}

void ProgramLink::StepFailed(const std::string& line) {
    auto& st = p_.cycle->State();
    // The retry panel measures this step again, not the one finished before it.
    st.RetryLineNo = st.LastStepLineNo;
    st.RetryCollectCount = st.CollectCount;
    p_.ui.Beep();
    const int answer =
        p_.ui.MsgBox(Msg(kMsgStepFailed) + "\r\n\"" + line + "\"",
                     platform::vbAbortRetryIgnore + platform::vbExclamation, p_.state.AppTitle);
    if (!st.RepeatActive) return; // ended meanwhile
    toolWait_.on = false;
    run_.RepeatAutoStep = 0;
    if (answer == platform::vbRetry) {
        // The step from its header again: the command armed anew, its tool
        // placed again.
        RepeatLineNo() = st.LastStepLineNo;
        st.CollectCount = st.RetryCollectCount;
        st.StepReady = -1;
        return;
    }
    if (answer == platform::vbIgnore) {
        const int next = partprogram::NextStepLine(program_.Lines(), RepeatLineNo());
        LeaveSkippedElementsEmpty(st.LastStepLineNo, next);
        if (p_.w.image) p_.w.image->ClearTools(0);
        commands::EndMeasuCmd(*p_.cycle);
        RepeatLineNo() = static_cast<int16_t>(std::min(next, 32767));
        st.StepReady = -1;
        return;
    }
    EndRepeatRun();
}

bool ProgramLink::MeasuredInRun(int no) const {
    // Without automatic storing the numbers are the program's own choice.
    if (!p_.w.vemm || p_.w.vemm->Settings().AdMEMO != 1) return true;
    if (runElements_.stored.count(no)) return true;
    // The run's own numbers are those its steps give, from its first on;
    // the others were stored before the run started, and the program may
    // name them.
    int steps = 0;
    for (const std::string& line : program_.Lines())
        if (!line.empty() && line[0] == '#' && partprogram::StepMakesElement(line)) ++steps;
    const int first = measuring::CommandCycle::RingSlot(runElements_.first);
    return no < first || no >= first + steps;
}

void ProgramLink::LeaveSkippedElementsEmpty(int header, int next) {
    kernel::ElementMemory* memo = measuring_.Memory();
    auto empty = [&](int no) {
        if (!memo || no < 1 || no > 1000) return;
        try {
            memo->Write({static_cast<int16_t>(no), "", "", {}});
        } catch (const std::exception&) {
            // An unwritable row keeps what it held; the reference then takes it.
        }
    };
    if (partprogram::StepMakesElement(program_.Line(header))) {
        // The step's measure number passes, so that the later steps keep the
        // numbers they were taught with.
        auto& c = *p_.cycle;
        const int32_t measuNo = c.Get_MeasuNo();
        if (p_.w.vemm && p_.w.vemm->Settings().AdMEMO == 1)
            empty(measuring::CommandCycle::RingSlot(measuNo));
        c.Set_MeasuNo(measuNo + 1);
    }
    for (int i = header + 1; i < next; ++i)
        if (Begins(program_.Line(i), "MEMO"))
            if (const auto n = partprogram::ReadMemoLine(program_.Line(i))) empty(*n);
}

void ProgramLink::RunHeader(std::string line) {
    auto& c = *p_.cycle;
    auto& st = c.State();
    auto& ks = c.Kernel();
    const bool running = st.RepeatActive;
    int16_t& no = RepeatLineNo();
    run_.RepeatAutoStep = 0;
    c.Shell().FixedPointCount = commands::FixedCountFromLimitPoint(c.Counters().iniFile);
    // Tolerance on exactly when the step has tolerance lines.
    if (running) SwitchTolerance(Begins(program_.Line(no + 1), "*"));
    run_.StepDone = 0;
    const partprogram::StepHeader h = partprogram::ParseStepHeader(line);
    const std::string& code = h.code;
    st.AutoToolCalType = 0;
    // A count no number holds refuses the line before anything is armed.
    if (h.count && !b::ValChecked(*h.count)) {
        RefuseLine(line, "the point count is too large");
        return;
    }

    if (code == codes::kRestart) {
        no = 0;
        st.StepReady = -1;
        return;
    }
    if (code == codes::kAskRunAgain) {
        if (p_.ui.MsgBox(Msg(kMsgRunAgain), platform::vbYesNo, p_.state.AppTitle) ==
            platform::vbYes) {
            no = 0;
            st.StepReady = -1;
        } else {
            ++no;
            EndRepeatRun();
        }
        return;
    }
    if (code == codes::kIdle) {
        EndRepeatRun();
        return;
    }
    if (code == codes::kTipSelect) {
        // A probe-tip change: the tip named after ".", then on at once.
        const auto tip = partprogram::ReadTipNumber(line);
        if (!tip) {
            RefuseLine(line, "the probe tip is no whole number");
            return;
        }
        if (!p_.coordLink || !p_.coordLink->LoadTip(std::to_string(*tip))) {
            // The tip table has said why; the run cannot go on with another tip.
            p_.ui.Beep();
            if (running) EndRepeatRun();
            return;
        }
        ++no;
        st.StepReady = -1;
        return;
    }
    if ((code == codes::kWorkPlane || code == codes::kRotate || code == codes::kRotateAbout) &&
        p_.coordLink) {
        // The working plane and the rotation take their choices from the
        // parameter lines and finish at once.
        if (code == codes::kWorkPlane)
            p_.coordLink->SelWorkPlane(1);
        else
            coordsys::StartCoordRotate(c);
        if (running) {
            ++no;
            ReplayStepParams(code);
        }
        if (!st.RepeatActive && running) return;
        st.StepReady = -1;
        return;
    }
    if (code == codes::kEdgeOffsetCal) {
        // A lens check taught on the drawing: the operator selects the lens
        // it names in the lens list (which edits nothing here). It arms
        // nothing.
        if (line.size() > 5 && line[5] == 'S') {
            p_.ui.MsgBox(Msg(kMsgSelectLens) + line.substr(6), platform::vbOKOnly,
                         p_.state.AppTitle);
            if (optics_) optics_->ShowLensList(false, false);
        }
        if (running) {
            ++no;
            ReplayStepParams(code);
        }
        st.StepReady = -1;
        return;
    }
    if (code == codes::kNewDrawing) {
        windows_.StartNewDrawing();
        // The run's numbers start again with the drawing.
        if (running) runElements_ = {c.Get_MeasuNo(), {}};
        ++no;
        st.StepReady = -1;
        return;
    }
    if ((code == codes::kMachineCoordSys || code == codes::kDisplaySwitch) && p_.coordLink) {
        // The reset and the display switch finish at once; the switch keeps
        // the display as the operator has it.
        if (code == codes::kMachineCoordSys)
            p_.coordLink->ResetCoordSys();
        else
            p_.coordLink->SwitchMcsWcs();
        if (running) {
            ++no;
            ReplayStepParams(code);
        }
        st.StepReady = -1;
        return;
    }
    if (ArmsNothing(code)) {
        // Nothing armed: the step passes over, leaving the command that is
        // armed as it is.
        if (running) {
            ++no;
            ReplayStepParams(code);
        }
        st.StepReady = -1;
        return;
    }
    if (code == "199" && p_.recallEdit) {
        // An element re-edit: its values are on the line after the header.
        const std::string params = program_.Line(no + 1);
        std::string why;
        const keyin::ReEditResult r = p_.recallEdit->ReplayStep(params, why);
        if (r == keyin::ReEditResult::BadLine) {
            RefuseLine(params, "a re-edit line holds twelve values and an element number "
                               "1 to 1000, thirteen numbers in all");
            return;
        }
        if (r == keyin::ReEditResult::Failed) {
            RefuseLine(params, why);
            return;
        }
        // An element number without a stored element wrote nothing; the run goes on.
        if (running) {
            no = static_cast<int16_t>(std::min<int>(no + 2, 32767));
            ReplayStepParams(code);
        }
        st.StepReady = -1;
        return;
    }
    if (p_.keyin && keyin::IsKeyinCode(code)) {
        // A typed element: its values are on the parameter line.
        const std::string params = program_.Line(no + 1);
        const keyin::ReplayResult r = p_.keyin->ReplayStep(code, params);
        if (r != keyin::ReplayResult::Done) {
            RefuseLine(params, r == keyin::ReplayResult::BadLine
                                   ? "more than twelve values, or a value out of range"
                                   : "the work axes cannot be inverted");
            return;
        }
        if (running) {
            // Past the value line the key-in took.
            no = static_cast<int16_t>(std::min<int>(no + 2, 32767));
            ReplayStepParams(code);
        }
        return;
    }
    // The start, quiet.
    int16_t flag = QuietFlag(code);
    bool started = false;
    if (constructions::HasStart(code))
        started = constructions::StartByCode(c, code, flag);
    else if (commands::HasStart(code))
        started = commands::StartByCode(c, code, flag);
    else if (coordsys::HasCoordStart(code))
        started = coordsys::StartCoordCommand(c, code, flag);
    else if (p_.coordLink && (code == codes::kProbeCal || code == codes::kCrossLineAlign ||
                              code == codes::kOrgBallCal))
        started = p_.coordLink->StartProbeStep(code);
    else if (code == codes::kImageLineTool || code == codes::kImageArcTool) {
        // The image elements of the double rectangle and the field tool.
        if (code == codes::kImageLineTool)
            keyin::StartImgLineMeasu(c, flag);
        else
            keyin::StartImgArcMeasu(c, flag);
        started = true;
    }
    if (!started) {
        RefuseLine(line, "the command " + code + " is not part of this program yet");
        return;
    }
    if (st.CurMeasuCode != code) return; // a finish was still running: refused with a beep
    // The origin and axis choices are set before the references complete
    // the command, whose finish reads them; the step's lines are then done.
    int afterChoice = -1;
    if (running && (code == codes::kArbitraryOrgSet || code == codes::kArbitraryAxisAlign ||
                    code == codes::kArbitraryAxisAlign2)) {
        const int16_t header = no;
        ++no;
        ReplayStepParams(code);
        afterChoice = no;
        no = header;
    }

    // The count.
    if (h.count) {
        int most = commands::MostPointCount(code);
        if (most <= 0) most = kernel::kPointBufLast - 1;
        if (b::ValChecked(*h.count).value_or(1e300) > most) {
            c.ShowMessage(372, platform::vbCritical);
            return;
        }
    }
    const int n = partprogram::PointCountFromHeader(
        h.count, ks.MinPointCount, std::max<int>(commands::MostPointCount(code), ks.MinPointCount));
    ks.MeasuPtCount = static_cast<int16_t>(n);
    st.Panel.Panel3D1 = b::CStr(n);
    c.Model().pnlPointCount = n;
    c.Changed();
    c.SetPointCountLabel(n);
    // The output items.
    if (h.items)
        kernel::ParseMeasuSetting(ks, st.Panel, *h.items, &c);
    else
        kernel::ClearMeasuChecks(ks, st.Panel);
    c.Changed();
    // The references.
    const partprogram::References& r = h.references;
    if (r.message != 0) {
        p_.ui.Beep();
        p_.ui.MsgBox(Msg(static_cast<int16_t>(r.message)) + "\r\n\"" + line + "\"",
                     platform::vbInformation, p_.state.AppTitle);
        // The run cannot go on past a step it cannot arm.
        if (running) EndRepeatRun();
        return;
    }
    if (r.present) {
        if (r.numbers.empty()) {
            RecallElement(3);
        } else {
            for (int e : r.numbers) {
                if (running && !MeasuredInRun(e)) {
                    if (recall_) recall_->hide();
                    RefuseLine(line,
                               "element " + std::to_string(e) + " was not measured in this run");
                    return;
                }
                if (!RecallNumber(e)) {
                    if (recall_) recall_->hide();
                    RefuseLine(line, "element " + std::to_string(e) + " is not stored");
                    return;
                }
            }
        }
        if (recall_) recall_->hide();
    }
    if (running) {
        if (afterChoice >= 0) {
            no = static_cast<int16_t>(afterChoice);
        } else {
            ++no;
            ReplayStepParams(code);
        }
    }
}

void ProgramLink::ReplayStepParams(const std::string& code) {
    auto& c = *p_.cycle;
    auto& st = c.State();
    int16_t& no = RepeatLineNo();
    int n = 0;
    std::string local = code; // "000" once a point key-in stored its point
    std::vector<std::string> stepHeights;
    auto& coord = p_.coord;
    auto done = [&] {
        if (local == codes::kStepLine && !stepHeights.empty())
            dialogs::ReplayStepLine(measuring_.StepValues, stepHeights);
    };
    while (no <= program_.Count()) {
        const std::string stored = program_.Line(no);
        if ((!stored.empty() &&
             (stored[0] == 'R' || stored[0] == 'G' || stored[0] == '*' || stored[0] == '#')) ||
            Begins(stored, "MEMO")) {
            done();
            return;
        }
        const std::string text = b::LTrim(stored);
        ++n;
        if (local == codes::kWorkPlane && p_.coordLink) {
            if (const auto plane = partprogram::ReadWorkPlane(text)) {
                coord.PlaneOption = static_cast<int16_t>(*plane);
                coordsys::SetWorkPlane(c, coord, *p_.coordLink);
            } else {
                // Another text: the operator chooses in the plane dialog.
                p_.coordLink->SelWorkPlane(0);
            }
            run_.StepDone = -1;
            st.StepReady = -1;
        } else if (local == codes::kProbeDiameter) {
            if (!coordsys::ReplayProbeDia(c, text)) {
                RefuseLine(stored, "no probe diameter");
                return;
            }
            if (p_.w.vemm)
                p_.w.vemm->pnlProbeDimeter->setText(QString::fromStdString(b::Trim(text)));
            st.StepReady = -1;
        } else if (local == codes::kProbeTip) {
            const auto tip = partprogram::ReadTipNumber("#512." + text);
            if (!tip) {
                RefuseLine(stored, "the probe tip is no whole number");
                return;
            }
            if (!p_.coordLink || !p_.coordLink->LoadTip(std::to_string(*tip))) {
                p_.ui.Beep();
                if (st.RepeatActive) EndRepeatRun();
                return;
            }
            st.StepReady = -1;
        } else if (local == codes::kArbitraryOrgSet) {
            static const char* const options[] = {"1", "2", "3", "4", "5"};
            for (int16_t i = 0; i < 5; ++i)
                if (text == options[i]) coord.OriginOption = static_cast<int16_t>(i + 1);
        } else if (local == codes::kArbitraryAxisAlign || local == codes::kArbitraryAxisAlign2) {
            const std::string axis = Upper(text);
            if (axis == "X") coord.AxisOption = coordsys::AxisChoice::X;
            if (axis == "Y") coord.AxisOption = coordsys::AxisChoice::Y;
            if (axis == "Z") coord.AxisOption = coordsys::AxisChoice::Z;
        } else if ((local == codes::kRotate || (local == codes::kRotateAbout && n == 2)) &&
                   p_.coordLink) {
            if (local == codes::kRotate) coord.RotateOption = coordsys::Axis::Z;
            const auto degrees = b::ValChecked(text, b::kCoordinateRange);
            if (!degrees) {
                RefuseLine(stored, "the angle is no number a turn can be");
                return;
            }
            coord.RotateAngle = partprogram::PlainText(*degrees);
            coordsys::ApplyCoordRotate(c, coord, *p_.coordLink, 1);
            st.StepReady = -1;
            run_.StepDone = -1;
        } else if (local == codes::kRotateAbout && n == 1) {
            if (text == "1") coord.RotateOption = coordsys::Axis::X;
            if (text == "2") coord.RotateOption = coordsys::Axis::Y;
            if (text == "3") coord.RotateOption = coordsys::Axis::Z;
        } else if (local == codes::kStepLine && n <= 2) {
            if (!b::ValChecked(text, b::kCoordinateRange)) {
                RefuseLine(stored, "a height beyond the stage's reach");
                return;
            }
            stepHeights.push_back(text);
        } else if (local == codes::kPointKeyin && p_.keyin) {
            // A further typed point of the step.
            const auto v = partprogram::SplitPointKeyIn(text, keyinPoint_);
            if (!v) {
                RefuseLine(stored, "more than three values, or one beyond reach");
                return;
            }
            keyinPoint_ = *v;
            const std::string values = partprogram::PlainText((*v)[0]) + "," +
                                       partprogram::PlainText((*v)[1]) + "," +
                                       partprogram::PlainText((*v)[2]);
            if (p_.keyin->ReplayStep("119", values) != keyin::ReplayResult::Done) {
                RefuseLine(stored, "a value out of range");
                return;
            }
            local = "000";
            st.StepReady = -1;
        }
        if (Begins(text, "RECALL")) {
            const std::string number = text.size() > 7 ? text.substr(7) : std::string();
            const auto value = partprogram::ReadMemoLine("MEMO " + number);
            if (!number.empty() && !value) {
                RefuseLine(stored, "no element number");
                return;
            }
            if (!value || *value == 0) {
                RecallElement(3);
            } else if (!RecallNumber(*value)) {
                RefuseLine(stored, "element " + std::to_string(*value) + " is not stored");
                return;
            }
            if (recall_) recall_->hide();
            run_.StepDone = -1;
        }
        ++no;
    }
    done();
}

void ProgramLink::RunMemoLine(const std::string& line) {
    const auto number = partprogram::ReadMemoLine(line);
    if (!number || *number < 1 || *number > 1000) {
        RefuseLine(line, "no element number 1 to 1000");
        return;
    }
    if (p_.w.vemm)
        p_.w.vemm->txtMNo->setText(QString::fromStdString(partprogram::SignedText(*number)));
    if (measuring_.StoreElemToMemo(0) && p_.cycle->State().RepeatActive)
        runElements_.stored.insert(*number);
    ++RepeatLineNo();
    p_.cycle->State().StepReady = -1;
}

void ProgramLink::RunToleranceLine(const std::string& line) {
    auto& st = p_.cycle->State();
    if (b::Val(st.CurMeasuCode) >= 299) {
        // No measurement to judge: the line passes.
        ++RepeatLineNo();
        st.StepReady = -1;
        return;
    }
    int16_t& no = RepeatLineNo();
    const partprogram::ToleranceLine t = partprogram::ReadToleranceLine(line);
    // The values are read as the tolerance dialog reads typed ones.
    for (const std::string* value : {&t.nominal, &t.upper, &t.lower})
        if (!dialogs::ToleranceValueReads(*value, '.')) {
            RefuseLine(line, "a value beyond every length");
            return;
        }
    if (t.label == "M ") {
        // Material-condition judgement needs a dialog this program does not have.
        RefuseLine(line, "no material-condition judgement");
        return;
    }
    if (const auto code = partprogram::ToleranceItemCode(t.label)) run_.TolItemCode = *code;
    if (run_.TolItemCode.empty()) {
        RefuseLine(line, "no output item");
        return;
    }
    // Without a current step the line stands alone: first and last.
    const bool inList = program_.Line(no) == line;
    const bool first = !inList || !Begins(program_.Line(no - 1), "*");
    const bool last = !inList || !Begins(program_.Line(no + 1), "*");
    p_.report->ReplayTolerance(run_.TolItemCode, t.nominal, t.upper, t.lower, first, last);
    ++no;
    st.StepReady = -1;
}

} // namespace app
