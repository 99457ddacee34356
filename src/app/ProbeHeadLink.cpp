/*
 * Joins the motorised probe head's window to the program and holds a replayed run while the head
 * turns. Window() builds the simulator, the callbacks and the window on first use, and the other
 * methods go through it. ReplayG10 starts a turn and keeps its line; the window later reports
 * through TurnEnded, which moves the run on or ends it. Tip offsets pass from the window into the
 * counter state and back through StoreCalibration.
 */
#include "app/ProbeHeadLink.h"
#include "programlines/CommandCodes.h"

#include "app/AppParts.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace codes = partprogram::codes;

namespace app {

namespace b = platform::basic;

namespace {

// The orientation labels are the measuring window's: the head window writes
// them, the calibration store and the teach line read them. The head
// window's own copies and their captions go.
void UseMeasuringWindowLabels(measuring::frmVEMM* vemm, lights::frmPHD10& w) {
    if (!vemm) return;
    const char* captions[3] = {"No.", "A", "B"};
    for (size_t i = 0; i < 3; ++i) {
        QLabel* shown = vemm->ProbeHeadLabel(static_cast<int>(i));
        // A missing label stops the exchange, and the head window keeps its own labels from this
        // one on.
        if (!shown) return;
        // A reference to the head window's pointer, so the assignment at the end of the loop
        // redirects its later writes to the measuring window. The text is carried across first,
        // and the old label is only hidden because it may be needed again.
        QLabel*& own = w.lblPHD10[i];
        shown->setText(own->text());
        // Only labels directly in the same frame are searched, and only the one with this column's
        // caption is hidden.
        if (QWidget* frame = own->parentWidget())
            for (QLabel* c : frame->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (c->text() == captions[i]) c->hide();
        own->hide();
        // Should the measuring window go first, the head window writes its
        // own copy again.
        QObject::connect(shown, &QObject::destroyed, &w,
                         [&w, i, mine = own] { w.lblPHD10[i] = mine; });
        own = shown;
    }
}
// The message placed before a G10 line that cannot be parsed.
constexpr int kMsgBadG10 = 1762;
} // namespace

ProbeHeadLink::ProbeHeadLink(AppParts& p, CoordSeam& coord, DxfSeam& dxf, ProgramSeam& program)
    : p_(p), coord_(coord), dxf_(dxf), program_(program) {}

ProbeHeadLink::~ProbeHeadLink() {
    // The window's callbacks use this link and its simulator, so it has to go before them. If its
    // parent has already deleted it, the QPointer is null and the delete does nothing.
    delete window_.data();
}

void ProbeHeadLink::MakeSim() {
    if (sim_) return;
    const bool simulate = platform::profile::GetPrivateProfileString(
                              "SERIAL", "SimulatedProbeHead", "1", 10, p_.state.IniFileName) != "0";
    if (!simulate) return;
    try {
        platform::sim::SimMachine& m = p_.counters.Machine();
        sim_ = std::make_unique<platform::simdevices::ProbeHeadSim>(&m, m.GetClock());
    } catch (const std::exception&) {
        sim_.reset(); // no pseudo-terminal: the port opens what the settings name
    }
}

lights::frmPHD10& ProbeHeadLink::Window() {
    if (window_) return *window_;
    // The simulator has to come before the callbacks, because its device name is copied into them
    // below.
    MakeSim();
    lights::HeadHooks h;
    h.iniFile = p_.state.IniFileName;
    h.tableFile = platform::files::ProgramFolder() / "ph10sr.db";
    h.msg = [this](int n) { return p_.msg(static_cast<int16_t>(n)); };
    h.prompt = &p_.ui;
    h.appTitle = p_.state.AppTitle;
    const platform::sim::Clock& clock = p_.counters.Machine().GetClock();
    h.clock = [&clock] { return clock.Now(); };
    if (sim_) {
        h.device = sim_->Device();
        h.service = [this] {
            if (sim_) sim_->Service();
        };
    }
    h.probeDia = [this] { return p_.cycle ? p_.cycle->State().ProbeDia : 0.0f; };
    h.showDiameter = [this](const std::string& text) {
        if (p_.w.vemm) p_.w.vemm->ShowProbeDiameter(text);
    };
    // New tip values go to three places: the offsets to the counters, the diameter to the cycle
    // and to the measuring window's display. They are narrowed to float, the type the shared state
    // holds.
    h.takeOffsets = [this](double x, double y, double z, double d) {
        counters::CounterState& cs = p_.counters.State();
        cs.PosiOffsetX = static_cast<float>(x);
        cs.PosiOffsetY = static_cast<float>(y);
        cs.PosiOffsetZ = static_cast<float>(z);
        if (p_.cycle) p_.cycle->State().ProbeDia = static_cast<float>(d);
        if (p_.w.vemm) p_.w.vemm->ShowProbeDiameter(b::Trim(b::Str(static_cast<float>(d))));
    };
    h.teaching = [this] { return shell::IsTeaching(p_.statusBar); };
    h.appendTeachLine = [this](const std::string& line) {
        partprogram::ProgramList& list = program_.Program();
        if (list.Pending().empty())
            list.Append(line);
        else
            list.AppendPending(line);
    };
    h.turnEnded = [this](bool reached, const std::string& why) { return TurnEnded(reached, why); };
    h.setTipStatus = [this] {
        p_.statusBar.Set_StatusBar("Tip_V", "PH10");
        // The OK gives the quick panel's probe-head preset back.
        if (p_.w.quick) p_.w.quick->MouseMove[3]->setEnabled(true);
    };
    h.startProbeCal = [this] { coord_.StartProbeStep(std::string(codes::kProbeCal)); };
    // The pointer is set before Form_Load, so a call to Window() during the load finds this window
    // and does not build a second.
    window_ = new lights::frmPHD10(std::move(h), p_.w.main);
    // The labels are exchanged before the load, so what the load writes already appears in the
    // measuring window.
    UseMeasuringWindowLabels(p_.w.vemm, *window_);
    window_->Head().motionHeld = [this] { return dxf_.DxfSimulate(); };
    window_->Form_Load();
    return *window_;
}

void ProbeHeadLink::Connect() {
    shell::MDIFormType* main = p_.w.main;
    if (!main) return;
    // The condition reads the settings file each time it is evaluated, so a changed ProbeType
    // counts without a restart of this link.
    main->SetItemCondition("mnuProbeHead", [this] {
        return b::Trim(platform::profile::GetPrivateProfileString("Probe", "ProbeType", "0", 10,
                                                                  p_.state.IniFileName)) == "1";
    });
    main->WireItem("mnuProbeHead", [this] { ShowWindow(); });
}

void ProbeHeadLink::AtMeasuringLoad() {
    const std::string type = platform::profile::GetPrivateProfileString("Probe", "ProbeType", "0",
                                                                        10, p_.state.IniFileName);
    const bool fitted = b::Trim(type) == "1";
    if (p_.w.quick) p_.w.quick->MouseMove[3]->setEnabled(fitted);
    // The machine menu offers the head's window only with a head fitted.
    if (p_.w.main) p_.w.main->SetItemVisible("mnuProbeHead", fitted);
    if (!fitted) return;
    // With a head fitted the window is built here, unseen, so that its labels are in place before
    // they are shown.
    Window();
    // With a head the measuring window shows its orientation.
    if (p_.w.vemm) p_.w.vemm->ShowProbeHeadLabels();
}

void ProbeHeadLink::Greet() {
    // Tests the pointer instead of calling Window(), so a greeting never builds the window.
    if (window_ && window_->ProbeType() == 1) window_->Greet();
}

void ProbeHeadLink::ShowWindow() {
    lights::frmPHD10& w = Window();
    w.exec();
}

// Starts the turn of a replayed line. False comes with a reason in `why` when the line cannot be
// parsed, but with `why` unchanged when the head window refuses the turn.
bool ProbeHeadLink::ReplayG10(const std::string& line, std::string& why) {
    lights::frmPHD10& w = Window();
    std::string a, bText;
    if (!w.PH10ParseStringManualInput(line, a, bText)) {
        why = p_.msg(kMsgBadG10) + line;
        return false;
    }
    if (!w.PH10U(a, bText)) return false;
    // Kept only once the turn was accepted; a refused one leaves nothing waiting.
    waitingLine_ = line;
    return true;
}

bool ProbeHeadLink::TurnEnded(bool reached, const std::string& why) {
    // Only a replayed step waits for the head; other turns leave the run alone.
    if (waitingLine_.empty()) return false;
    const std::string line = waitingLine_;
    // Copied and cleared before anything else, so a second report arriving while the message box
    // is open finds no waiting line and cannot advance the run twice.
    waitingLine_.clear();
    ProgramSeam& program = program_;
    if (reached) {
        ++program.RepeatLineNo();
        program.Run().RepeatAutoStep = -1;
        return true;
    }
    // Measuring on at an orientation the head never reached would give
    // wrong results: the run ends and says why.
    p_.ui.Beep();
    // The run is ended before the message box opens, so no further step is taken while the box
    // waits for an answer.
    if (p_.cycle && p_.cycle->State().RepeatActive) program.EndRepeatRun();
    p_.ui.MsgBox(why + "\r\n\"" + line + "\"", platform::vbExclamation, p_.state.AppTitle);
    return true;
}

void ProbeHeadLink::StoreCalibration() {
    lights::frmPHD10& w = Window();
    const counters::CounterState& cs = p_.counters.State();
    const float d = p_.cycle ? p_.cycle->State().ProbeDia : 0.0f;
    // The current offsets become the reference tip's only when the window returns true; otherwise
    // the former reference stays.
    if (w.StoreCalibration(cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ, d)) {
        p_.coord.RefTipOfsX = cs.PosiOffsetX;
        p_.coord.RefTipOfsY = cs.PosiOffsetY;
        p_.coord.RefTipOfsZ = cs.PosiOffsetZ;
    }
}

} // namespace app
