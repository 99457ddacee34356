/*
 * Connects the quick panel's signals to the rest of the program. Attach wires each signal to a
 * handler, which reads the panel's widgets, the motion state or the settings file and passes the
 * request on to the motion, program, tool, probe head or zoom code. The panel is looked up through
 * p_.w.quick at each event, and the handlers that touch its widgets return when it is null. The
 * test loop is shared between StartTest and TestTick by way of testRunning_ and the panel's
 * Timer1.
 */
#include "app/QuickPanelLink.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "app/AppParts.h"
#include "app/ZoomRequest.h"
#include "counters/PositionReader.h"
#include "image/frmIMAGE.h"
#include "measuring/CommandCycle.h"
#include "measuring/frmVEMM.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "motion/serialbox/BoxFrames.h"
#include "partprogram/frmButtonSet.h"
#include "quickpanel/frmVEQUICK.h"
#include "quickpanel/logic/ButtonKeys.h"
#include "quickpanel/logic/MoveCommands.h"
#include "shell/MDIFormType.h"
#include "shell/StatusStore.h"

namespace app {

namespace {
constexpr int16_t kMsgPanel = 774, kMsgNoProgram = 1390, kMsgNotNow = 373;

// The move page's moves on the machine.
class PanelMoves : public quickpanel::MovePort {
public:
    // Keeps references only, so a port must not outlive the parts and the seam; cmdMove_Click
    // makes one on the stack for each click.
    PanelMoves(AppParts& p, MotionSeam& m) : p_(p), m_(m) {}
    void Send(const std::string& command) override {
        // With the controller closed the command is dropped without a message, and the caller is
        // not told.
        if (m_.ControllerOpen()) motion::SendGalilCmd(m_.Context(), command);
    }
    void SetTimers(bool enabled) override { m_.SetTimers(enabled); }
    void StopMotion() override { motion::StopMotion(m_.Context()); }
    void SetManualMoveState(int16_t value) override { m_.State().ManualMoveState = value; }
    std::array<float, 2> StagePosition() override {
        // The scale reading delivers three axes; z is read along with the others and left out of
        // the result.
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(p_.counters.Context(), x, y, z);
        return {x, y};
    }
    void ToStage(float& x, float& y, float& z) override {
        motion::PosToCounts(p_.counters.Context(), x, y, z);
    }
    void MoveXY(float x, float y) override {
        int16_t waitAfter = -1;
        motion::MoveXY(m_.Context(), x, y, waitAfter);
    }
    void MoveXYCorrected(float x, float y) override {
        motion::MoveXYZCorrected(m_.Context(), x, y);
    }

private:
    AppParts& p_;
    MotionSeam& m_;
};
} // namespace

// Stores references to everything but owns none of it, so the arguments must live as long as this
// link.
QuickPanelLink::QuickPanelLink(AppParts& parts, ProgramSeam& program, MotionSeam& motion,
                               OpticsSeam& optics, AutoToolsSeam& autoTools,
                               ProbeHeadSeam& probeHead, const optics::VideoFreeze& freeze)
    : p_(parts), program_(program), motion_(motion), optics_(optics), autoTools_(autoTools),
      probeHead_(probeHead), freeze_(freeze) {}

std::string QuickPanelLink::Msg(int16_t n) const {
    return p_.msg(n);
}

// Call once per panel: a second call would connect every signal twice and each click would act
// twice. The connections end with the panel, not with this link, and their lambdas hold `this`, so
// the link must outlive the panel's signals.
void QuickPanelLink::Attach(quickpanel::frmVEQUICK& quick) {
    using Q = quickpanel::frmVEQUICK;
    // Loads the panel found in p_.w.quick, not the argument, so that pointer must be set before
    // Attach. At this first load nothing is connected yet, so signals sent while the widgets are
    // filled reach no handler here.
    Reload();
    quick.clickGate = [this](int index) { return ClickAllowed(index); };
    QObject::connect(&quick, &Q::ProgramButtonClicked, &quick,
                     [this](int index) { ProgramButton_Click(index); });
    QObject::connect(&quick, &Q::ProgramButtonRightReleased, &quick,
                     [this](int index) { EditProgramButton(index); });
    QObject::connect(&quick, &Q::TabRightClicked, &quick, [this](int tab) { RenameTab(tab); });
    QObject::connect(&quick, &Q::MoveClicked, &quick, [this](int index) { cmdMove_Click(index); });
    QObject::connect(&quick, &Q::MovePressed, &quick,
                     [this](int index, bool down) { cmdMove_Press(index, down); });
    QObject::connect(&quick, &Q::ZoomClicked, &quick, [this](int index) { cmdZoom_Click(index); });
    QObject::connect(&quick, &Q::ZoomHome, &quick, [this] {
        if (quickpanel::frmVEQUICK* q = p_.w.quick) {
            const int16_t no = q->PreZoomNo;
            // Takes the marking off the zoom button used last. The range check protects the index
            // into cmdZoom, and the slider's number is passed over. With PreZoomNo at 3,
            // cmdZoom[3] loses its style; with -1 nothing is cleared.
            if (no >= 0 && no < 15 && no != quickpanel::kZoomSlider)
                q->cmdZoom[static_cast<size_t>(no)]->setStyleSheet(QString());
            q->PreZoomNo = quickpanel::kZoomHome;
        }
        cmdZoom_Click(quickpanel::kZoomHome);
    });
    // The slider's value is not passed on; the request carries just the slider's number.
    QObject::connect(&quick, &Q::ZoomSlider, &quick,
                     [this](int) { cmdZoom_Click(quickpanel::kZoomSlider); });
    QObject::connect(quick.Option1, &QRadioButton::clicked, &quick, [this] {
        if (p_.w.quick) p_.w.quick->Option1_Click(motion_.ControllerOpen(), p_.state.DecimalMark);
    });
    QObject::connect(quick.Option2, &QRadioButton::clicked, &quick, [this] {
        if (p_.w.quick) p_.w.quick->Option2_Click(motion_.ControllerOpen());
    });
    QObject::connect(&quick, &Q::ProbeHeadClicked, &quick, [this] { probeHead_.ShowWindow(); });
    QObject::connect(&quick, &Q::StartTestClicked, &quick, [this] { StartTest(true); });
    QObject::connect(&quick, &Q::EndTestClicked, &quick, [this] { StartTest(false); });
    QObject::connect(&quick, &Q::TestTick, &quick, [this] { TestTick(); });
    // The machine settings' OK loads the panel again.
    motion_.SetQuickPanelLoad([this] { Reload(); });
    // One slider step is 1000 speed units, the same for both axes: a value of 5 sends
    // "SP5000,5000". With the controller closed the change is not sent.
    QObject::connect(&quick, &Q::SpeedSliderChanged, &quick, [this](int value) {
        const std::string s = quickpanel::WholeText(value * 1000.0);
        if (motion_.ControllerOpen()) motion::SendGalilCmd(motion_.Context(), "SP" + s + "," + s);
    });
}

// The two timers run in turn: starting the test stops the motion side's Timer1 and starts the
// panel's, ending it does the reverse. Without a panel nothing changes, testRunning_ included.
void QuickPanelLink::StartTest(bool start) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q) return;
    // While the loop runs the measuring window takes no points.
    testRunning_ = start;
    motion_.SetTimer1(!start);
    if (start)
        q->Timer1->start();
    else
        q->Timer1->stop();
}

void QuickPanelLink::TestTick() {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q || !p_.cycle) return;
    // One calculation at a time; one that gives no result (its message
    // shown once) ends the loop, so no box follows another every tick and
    // the measuring window polls again.
    q->Timer1->stop();
    // The measurement number tells whether the tool gave a result. If it is 12 before and 13
    // after, the timer starts again; if it is still 12, the loop ends.
    const int32_t before = p_.cycle->Get_MeasuNo();
    autoTools_.AutoToolsSub(7);
    // The test may have been ended while the tool ran. StartTest(false) has then already set the
    // timers, and starting Timer1 here would bring the loop back to life.
    if (!testRunning_) return;
    if (p_.cycle->Get_MeasuNo() == before)
        StartTest(false);
    else
        q->Timer1->start();
}

// Runs from Attach and again through the callback given to SetQuickPanelLoad. Form_Load must come
// before the copy of AutoZoom, or the motion state would get the value of the previous load.
void QuickPanelLink::Reload() {
    if (!p_.w.quick) return;
    p_.w.quick->Form_Load(p_.state.IniFileName, p_.msg);
    // The kind of zoom the panel has read is the machine's: the machine
    // settings show it and keep it.
    motion_.State().AutoZoom = p_.w.quick->AutoZoom;
}

// More than a question: it also unticks both mouse move boxes, even when the click is then
// refused, and the same rules hold for every index.
bool QuickPanelLink::ClickAllowed(int) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q) return false;
    q->MouseMoveCheck->setChecked(false);
    q->ImageClickMoveCheck->setChecked(false);
    // A frozen picture takes no click of the panel.
    if (freeze_.Frozen()) return false;
    // The click that follows opening a program file in the run window.
    if (measuring::frmVEMM* vemm = p_.w.vemm)
        if (vemm->RepeatLoaded() != 0 && p_.statusBar.GetRunMode() == shell::RunMode::Replaying) {
            // Clearing the mark makes it swallow a single click; the next one passes. Outside
            // replay the mark stays set and the click is let through.
            vemm->SetRepeatLoaded(0);
            return false;
        }
    // The search marker takes the size of the element search's reach.
    if (p_.w.image) p_.w.image->FitSearchMarkerToReach();
    return true;
}

// The keys are read from the settings file at each click, so an edited button takes effect at
// once. Both refusals come before any command goes to the controller.
void QuickPanelLink::ProgramButton_Click(int index) {
    const quickpanel::ButtonKeys keys = quickpanel::ReadButtonKeys(index, p_.state.IniFileName);
    if (keys.RepFile.empty()) {
        p_.ui.MsgBox(Msg(kMsgNoProgram), platform::vbInformation);
        return;
    }
    // Neither teaching nor replaying: the panel shows the normal mode (at
    // load, or after a run has ended).
    if (!shell::IsNormalRunMode(p_.statusBar.GetRunMode())) {
        p_.ui.MsgBox(Msg(kMsgNotNow), platform::vbExclamation, p_.state.AppTitle);
        return;
    }
    // Without an open controller this preparation is skipped, yet the program still starts below.
    if (p_.counters.State().GalilDMC == 1 && motion_.ControllerOpen()) {
        motion::MotionState& ms = motion_.State();
        ms.ManualMoveState = 1;
        for (const std::string& c : quickpanel::ProgramStartCommands(
                 ms.MotorType, {double(ms.MoveACX), double(ms.MoveACY), ms.MoveACZ},
                 {double(ms.MoveDCX), double(ms.MoveDCY), ms.MoveDCZ},
                 {double(ms.MoveSPX), double(ms.MoveSPY), double(ms.MoveSPZ)}))
            motion::SendGalilCmd(motion_.Context(), c);
    }
    autoTools_.ClearAutoTools();
    program_.RunButtonRepeat(keys.RepFile);
}

// The index is checked first because it picks both the button and the keys that are written back
// at the end.
void QuickPanelLink::EditProgramButton(int index) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q || !quickpanel::IsProgramButton(index)) return;
    const quickpanel::ButtonKeys keys = quickpanel::ReadButtonKeys(index, p_.state.IniFileName);
    partprogram::frmButtonSet dialog(p_.state.IniFileName, p_.msg, p_.w.main);
    dialog.Fill({keys.RepFile, keys.Icon, keys.ItemName, keys.Text});
    dialog.exec();
    // Whichever way the window was left, the button takes what it holds.
    const partprogram::ButtonSetFields& f = dialog.Fields();
    QPushButton* b = q->cmdRepeat(index);
    b->setText(QString::fromStdString(quickpanel::OneLine(f.Text)));
    // A button without a program file shows no picture, even if an icon is named.
    if (f.RepFile.empty() || f.Icon.empty()) {
        b->setIcon(QIcon());
    } else {
        // A bitmap that cannot be loaded leaves the picture as it was.
        QPixmap pixmap(QString::fromStdString(f.Icon));
        if (!pixmap.isNull()) b->setIcon(QIcon(pixmap));
    }
    b->setToolTip(QString::fromStdString(quickpanel::OneLine(f.ItemName)));
    // The fields are handed over as the dialog holds them; OneLine is applied just to what the
    // button shows.
    quickpanel::WriteButtonKeys(index, {f.RepFile, f.Icon, f.ItemName, f.Text},
                                p_.state.IniFileName);
}

// The last two tabs keep their names: with five tabs, 0 to 2 can be renamed. The prompt counts
// from one, so tab 0 asks for "Title1".
void QuickPanelLink::RenameTab(int tab) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q) return;
    // Tabs past the move page are not renamed.
    if (tab >= 0 && tab < q->SSTab1->count() - 2) {
        const std::string entry = quickpanel::OneLine(
            p_.ui.InputBox("Input Title" + std::to_string(tab + 1) + " Name : ", Msg(kMsgPanel),
                           q->SSTab1->tabText(tab).toStdString()));
        // An empty entry leaves both the shown and the stored name as they were.
        if (!entry.empty()) {
            quickpanel::WriteTabName(tab, entry, p_.state.IniFileName);
            q->SSTab1->setTabText(tab, QString::fromStdString(entry));
        }
    }
    q->MouseMoveCheck->setChecked(false);
    q->ImageClickMoveCheck->setChecked(false);
}

// Gathers the motion state and the panel's choices into one MoveSettings and leaves the decision
// to ClickMove, which acts on the machine through the port.
void QuickPanelLink::cmdMove_Click(int index) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q) return;
    const motion::MotionState& ms = motion_.State();
    quickpanel::MoveSettings s;
    s.controller = p_.counters.State().GalilDMC == 1 && motion_.ControllerOpen();
    s.motorType = ms.MotorType;
    s.xDirection = ms.Xdirection;
    s.yDirection = ms.Ydirection;
    // Without an image window this is false.
    s.toolRecInWCS = p_.w.image && p_.w.image->ToolsInWorkSystem();
    s.decimalMark = p_.state.DecimalMark;
    s.speeds = {double(ms.MoveSPX), double(ms.MoveSPY), double(ms.MoveSPZ)};
    PanelMoves port(p_, motion_);
    // The pitch goes over as typed; the decimal mark needed to read it travels in the settings.
    quickpanel::ClickMove(port, s, q->Option2->isChecked(), index,
                          q->txtPitch->text().toStdString());
}

// Press and release matter only when GalilDMC is not 1. Button 4 stops the motion on the press and
// ignores the release. The others jog while held, if Option2 is chosen: button 2 sends (2, -1)
// when pressed and (2, 0) when let go.
void QuickPanelLink::cmdMove_Press(int index, bool down) {
    quickpanel::frmVEQUICK* q = p_.w.quick;
    if (!q || p_.counters.State().GalilDMC == 1) return;
    if (index == 4) {
        if (down) motion::StopMotion(motion_.Context());
        return;
    }
    if (q->Option2->isChecked())
        motion::SendBoxJog(motion_.Context(), int16_t(index), down ? int16_t(-1) : int16_t(0));
}

// Shared end of the zoom buttons, the home button and the slider, told apart by the index alone.
void QuickPanelLink::cmdZoom_Click(int index) {
    RequestZoom(p_, &motion_, &optics_, index);
}

} // namespace app
