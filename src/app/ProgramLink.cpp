#include "app/ProgramLink.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include "shell/MDIFormType.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <algorithm>
#include <cassert>

#include "app/AppParts.h"
#include "app/ProgramFileDialog.h"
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
#include "measuring/MeasuringHost.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "partprogram/ProgramWindows.h"
#include "partprogram/Recorder.h"
#include "partprogram/frmVELNDATA.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/DeviceLines.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/ReplayHold.h"
#include "programlines/StepParameters.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/ErrorReports.h"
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
constexpr int16_t kMsgCannotOpen = 379;
constexpr int16_t kMsgUnstoredWorkSystem = 1597;
// The runtime's number for a folder that cannot be read.
constexpr int16_t kErrFolderAccess = 76;

} // namespace

ProgramLink::ProgramLink(AppParts& parts)
    : p_(parts), replay_(*this, program_, parts.repeatLineNo) {
    connect(&tick_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void ProgramLink::Bind(const Seams& seams) {
    assert(!s_);
    s_.emplace(seams);
}

const ProgramLink::Seams& ProgramLink::S() const {
    assert(s_);
    return *s_;
}

ProgramLink::~ProgramLink() {
    if (recallWatch_ && p_.cycle) p_.cycle->RemoveChangeListener(*recallWatch_);
    if (recall_) delete recall_.data();
}

int16_t ProgramLink::ManualMoveState() const {
    return s_ ? s_->motion.State().ManualMoveState : 0;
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

void ProgramLink::SetRunMode(RunMode m) {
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
        if (p_.w.vemm) p_.w.vemm->SetPolling(true);
        if (p_.ui.MsgBox(Msg(kMsgAskSave), platform::vbYesNo, p_.state.AppTitle) ==
            platform::vbYes) {
            SaveLearn();
        } else {
            SetRunMode(RunMode::Ended);
        }
        if (p_.statusBar.GetRunMode() != RunMode::Teaching) S().dxf.TeachingSwitched(false);
        return;
    }
    StartTeaching();
}

void ProgramLink::StartTeaching() {
    program_.Clear();
    taughtRows_.clear();
    SetRunMode(RunMode::Teaching);
    S().dxf.TeachingSwitched(true);
    if (S().coord.WorkSystemIsMachine()) return;
    const std::string address = S().coord.StoredAddressOfWorkSystem();
    if (!address.empty()) {
        // The program replays in the system it is taught in: its first
        // step recalls it.
        RecordAddressStep(std::string(codes::kCoordSysRecall), address);
        return;
    }
    p_.ui.MsgBox(Msg(kMsgUnstoredWorkSystem), platform::vbExclamation, p_.state.AppTitle);
}

bool ProgramLink::SaveLearn() {
    const std::filesystem::path path =
        ChooseProgramFile(p_.w.main, FileChoice::Save, "CMDialog1", "Save Repeat File",
                          "Repeat File (*.REP *.rep)", "REP");
    if (path.empty()) return false; // teaching goes on with the program as it is
    std::string why;
    if (!partprogram::SaveProgram(path, program_.Lines(), &why)) {
        p_.ui.MsgBox(why, platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    SetRunMode(RunMode::Ended);
    p_.ui.MsgBox(Msg(kMsgSaved), platform::vbInformation, p_.state.AppTitle);
    return true;
}

void ProgramLink::TeachPanel_Click() {
    const RunMode mode = p_.statusBar.GetRunMode();
    if (shell::IsNormalRunMode(mode)) {
        StartTeaching();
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
        [this](const std::string& why) {
            shell::ShowErrReport(kErrFolderAccess, why, p_.ui, p_.msg, p_.state.AppTitle);
        },
        p_.w.main);
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    using Outcome = partprogram::frmVEREPSV::Outcome;
    const Outcome o = window.State().Result();
    if (o == Outcome::Saved || o == Outcome::NotSaved) SetRunMode(RunMode::Ended);
    if (p_.statusBar.GetRunMode() != RunMode::Teaching) S().dxf.TeachingSwitched(false);
}

void ProgramLink::RecordLearnStep() {
    RecordLearnStepAs(p_.cycle->State().CurMeasuCode);
}

void ProgramLink::RecordLearnStepAs(const std::string& code) {
    // Only a step the command table says the teaching writes, which its
    // replay then runs (arms its command or passes over).
    const partprogram::CommandEntry* entry = partprogram::FindCommand(code);
    if (!entry || !entry->taught) return;
    auto& c = *p_.cycle;
    if (code == codes::kTipSelect) {
        // A probe-tip change names the tip after "."; it takes no points,
        // so a command waiting for its points keeps its count.
        if (!Teaching()) return;
        const std::string tipHeader = "#" + std::string(codes::kTipSelect) + ".";
        const auto tip = partprogram::ReadTipNumber(tipHeader + p_.coord.TipText);
        if (tip) program_.RecordStep(tipHeader + std::to_string(*tip), {});
        return;
    }
    auto header = partprogram::LearnStepHeader(
        c.Kernel(), c.State().Panel, code, c.Shell().FixedPointCount, Teaching(), [this](int no) {
            const auto step = taughtRows_.find(no);
            return step == taughtRows_.end() ? no : step->second;
        });
    if (!header) return;
    // The step's parameter lines as its description gives them: a step
    // line's heights from its dialog, the rest from the coordinate dialogs.
    const auto text = [&](partprogram::ParamLine kind, int n) -> std::optional<std::string> {
        if (kind == partprogram::ParamLine::Height) {
            const auto heights = dialogs::StepLineParameterLines(S().measuring.StepLineValues());
            return heights.at(static_cast<size_t>(n - 1));
        }
        return coordsys::CoordParameterText(kind, p_.coord, c.Kernel().WorkPlane);
    };
    program_.RecordStep(*header, partprogram::TaughtParameterLines(code, text));
}

void ProgramLink::RecordAddressStep(const std::string& code, const std::string& address) {
    if (!Teaching()) return;
    program_.RecordStep("#" + code + "/",
                        partprogram::TaughtParameterLines(
                            code, [&](partprogram::ParamLine, int) { return address; }));
}

void ProgramLink::AutoStoreElem() {
    if (!p_.w.vemm || p_.w.vemm->Settings().AdMEMO != 1) return;
    auto& c = *p_.cycle;
    c.State().MeasuRingNo = measuring::CommandCycle::RingSlot(c.Get_MeasuNo());
    p_.w.vemm->ShowMeasureNumber(std::to_string(c.State().MeasuRingNo));
    const std::string log = c.Model().Text1;
    const bool stored = S().measuring.StoreElemToMemo(1);
    if (stored && c.State().RepeatActive) replay_.NoteStored(c.State().MeasuRingNo);
    if (stored && Teaching()) {
        // The step just recorded is the program's last; a later recall of
        // this row is written with the step's place among the element steps.
        const auto& lines = program_.Lines();
        int steps = 0, last = -1;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] == '#') {
                last = static_cast<int>(i);
                if (partprogram::StepMakesElement(lines[i])) ++steps;
            }
        if (last >= 0 && partprogram::StepMakesElement(lines[static_cast<size_t>(last)]))
            taughtRows_[c.State().MeasuRingNo] = steps;
    }
    c.Model().Text1 = log;
    c.Changed();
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
    // Its buttons stay in reach: the frame may be lower than the window's
    // place wants (the simulator's strip docked below it, a small screen),
    // or have become so since it was last shown.
    p_.w.KeepInFrame(p_.w.steps);
}

void ProgramLink::Command3D5_Click() {
    if (p_.w.image) {
        p_.w.image->ClearTools(0);
        if (RepeatLineNo() < program_.Count())
            S().autoTools.SetRepeatStop(S().autoTools.GroupCount() == 0 ? 1 : 2);
    }
    RunRepeatLine("G04");
    RunRepeatLine(std::string(partprogram::kEndLine));
    RepeatLineNo() = static_cast<int16_t>(std::min(program_.Count(), 32767));
    replay_.Run().RepeatChunkStart = 0;
    replay_.Run().StepDone = -1;
    p_.cycle->State().StepReady = -1;
    if (Teaching()) SetRunMode(RunMode::Ended);
    S().cnc.TeachingEnds();
}

// --- recall ------------------------------------------------------------------------

keyin::frmVERECALL& ProgramLink::RecallDialog() {
    if (!recall_) {
        keyin::frmVERECALL::Hooks hooks;
        hooks.msg = p_.msg;
        hooks.Lookup = [this](int16_t no) -> std::optional<kernel::ElemMemoRecord> {
            kernel::ElementMemory* memo = S().measuring.Memory();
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
        hooks.SelectGraph = [this](int16_t no) { S().view3d.SelectGraph(no); };
        hooks.StackEmpty = [this] { coordsys::TellStackShort(*p_.cycle); };
        hooks.Words = [this] {
            return coordsys::WaitingWords(*p_.cycle) + "\n" + coordsys::StackWords(*p_.cycle);
        };
        recall_ = new keyin::frmVERECALL(p_.kernel, std::move(hooks), p_.w.main);
        // A command armed or ended, an element measured while the window
        // stands open: it says what now holds.
        recallWatch_ = p_.cycle->AddChangeListener([this] {
            if (recall_ && recall_->isVisible()) recall_->Refresh();
        });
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
    if (kernel::RecallElement(p_.kernel, RecallDialog(), mode) == kernel::RecallEnd::StackEmpty)
        coordsys::TellStackShort(*p_.cycle);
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

void ProgramLink::SetTickInterval(int ms) {
    if (ms == 0) {
        tick_.stop();
        return;
    }
    tick_.start(ms);
}

void ProgramLink::OpenRepeat() {
    if (p_.w.image) p_.w.image->ClearTools(0);
    program_.Clear();
    replay_.Run().RepeatChunkStart = 0;
    const std::filesystem::path path =
        ChooseProgramFile(p_.w.main, FileChoice::Open, "CMDialog1", "Open Repeat File",
                          "Repeat File (*.REP *.rep *.Rep)");
    if (path.empty()) return;
    // Read whole and checked before anything of the run happens; the
    // chunks are loaded as the run goes.
    if (!CheckedProgram(path)) return;
    StartClear();
    p_.statusBar.Set_StatusBar("Cross_L", "Cross");
    replay_.Run().RepeatFilePath = path;
    PrepareController();
    // The press that follows the opening is kept from the measuring window
    // until the run's first tick; a choice cancelled or refused started no
    // run and keeps back no press.
    if (OpenRepeatFile() && p_.w.vemm) p_.w.vemm->SetRepeatLoaded(-1);
}

std::optional<std::vector<std::string>>
ProgramLink::CheckedProgram(const std::filesystem::path& path) {
    partprogram::ProgramFault fault;
    // What element memory holds before the run: rows a program may name
    // beyond its own element steps.
    kernel::ElementMemory* memory = Memory();
    const auto stored = [memory](int row) -> std::optional<std::string> {
        if (!memory || row < kernel::kElemMemoFirst || row > kernel::kElemMemoLast)
            return std::nullopt;
        try {
            const auto rec = memory->Read(static_cast<int16_t>(row));
            if (!rec || b::Trim(rec->Symbol).empty()) return std::nullopt;
            return rec->Symbol;
        } catch (const std::exception&) {
            return std::nullopt; // an unreadable row holds nothing the run could recall
        }
    };
    const auto storedAddress = [this](int address) { return S().coord.AddressStored(address); };
    auto lines = partprogram::ReadCheckedProgram(path, fault, stored, storedAddress, Rules());
    if (lines) return lines;
    // Refused before the run: the drawing, the results and the measure
    // number stay as they are.
    p_.ui.Beep();
    RepeatLineNo() = 0;
    const auto text = [this](int n) { return Msg(static_cast<int16_t>(n)); };
    p_.ui.MsgBox(Msg(kMsgCannotOpen) + "\r\n" + partprogram::DescribeFault(path, fault, text),
                 platform::vbExclamation, p_.state.AppTitle);
    return std::nullopt;
}

void ProgramLink::StartLoaded(std::vector<std::string> lines, const std::filesystem::path& path) {
    if (p_.w.image) p_.w.image->ClearTools(0);
    program_.Clear();
    replay_.Run().RepeatChunkStart = 0;
    // Named when the run cannot go on.
    replay_.Run().RepeatFilePath = path;
    program_.Replace(std::move(lines));
    replay_.StartRun();
}

void ProgramLink::StartClear() {
    const std::string clear = platform::profile::GetPrivateProfileString(
        "SYSTEM", "ProgStartClear", "0", 256, p_.state.IniFileName);
    if (b::ValOr(clear, 0) != 1) return;
    S().main.StartNewDrawing();
    if (p_.w.image) p_.w.image->ResetCrossAngle();
}

void ProgramLink::ShowRepeatWindow() {
    partprogram::RepeatOpenWindow window(
        repeatFolder_.empty() ? platform::files::ProgramFolder() : repeatFolder_, p_.msg,
        [this](const std::string& why) {
            shell::ShowErrReport(kErrFolderAccess, why, p_.ui, p_.msg, p_.state.AppTitle);
        },
        p_.w.main);
    window.setWindowModality(Qt::ApplicationModal);
    const int answer = window.exec();
    repeatFolder_ = window.Folder();
    if (answer != QDialog::Accepted || window.Chosen().empty()) {
        SetTickInterval(0);
        return;
    }
    OpenSelectedRepeat(window.Chosen());
}

bool ProgramLink::OpenSelectedRepeat(const std::filesystem::path& path) {
    auto lines = CheckedProgram(path);
    if (!lines) return false;
    // A run that starts with a new drawing numbers its elements from 1, as
    // the teaching did from a new drawing; only once its file is found sound.
    StartClear();
    StartLoaded(std::move(*lines), path);
    return true;
}

bool ProgramLink::RunButtonRepeat(const std::filesystem::path& path) {
    return OpenSelectedRepeat(path);
}

} // namespace app
