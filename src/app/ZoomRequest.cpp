/*
 * Carries out one zoom request by copying the quick panel's zoom state and the machine's settings
 * into plain structs, handing them to the quickpanel zoom logic and storing the changed state back
 * in the panel. The logic reaches the hardware only through a port, which turns its calls into
 * controller commands, lens changes and panel updates. The panel must exist, while motion and
 * optics may each be null.
 */
#include "app/ZoomRequest.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "app/AppParts.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/OpticsSeam.h"
#include "motion/controller/Moves.h"
#include "motion/windows/SwitchStatus.h"
#include "motion/windows/frmEdgeIndex.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"

namespace app {

namespace {

namespace b = platform::basic;

// The longest wait for the zoom axis's switch or latch.
constexpr double kZoomWait = 10.0; // s

// Borrows everything it works on and lives for one request, so the panel and both seams must
// outlast that call.
class MachineZoom : public quickpanel::ZoomPort {
public:
    MachineZoom(AppParts& p, MotionSeam* m, OpticsSeam* o, quickpanel::frmVEQUICK& q)
        : p_(p), m_(m), o_(o), q_(q) {}
    bool Open() const { return m_ && m_->ControllerOpen(); }
    void Send(const std::string& command) override {
        if (Open()) motion::SendGalilCmd(m_->Context(), command);
    }
    // The reply is picked up from the shared motion state straight after the send, so nothing may
    // send another command in between.
    std::string Ask(const std::string& command) override {
        if (!Open()) return {};
        motion::SendGalilCmd(m_->Context(), command);
        return m_->State().GalilReply;
    }
    // A closed controller counts as arrived, so a wait on this has nothing to wait for. Otherwise
    // the tick comes first to refresh the switches, and a 0 in either one means reached.
    bool HomeOrLimit() override {
        if (!Open()) return true;
        motion::SwitchStatusTick(m_->Context());
        const motion::MotionState& ms = m_->State();
        return ms.WLimitSwitch == 0 || ms.WHomeSwitch == 0;
    }
    // Pending window events run here in the middle of a request, so panel and motion state can
    // change between two steps of the logic.
    void Idle() override {
        QCoreApplication::processEvents();
        if (m_) m_->JoystickTick();
    }
    bool Aborted() override { return m_ && m_->State().MotionAbort == -1; }
    void ClearAbort() override {
        if (m_) m_->State().MotionAbort = 0;
    }
    double Now() override { return m_ ? m_->Monotonic() : 0; }
    bool MoveZoomAxis(double target) override {
        return Open() && motion::MoveZoomAxis(m_->Context(), static_cast<float>(target));
    }
    void SetHomeSpeedW() override {
        if (Open()) m_->HomeWindow().SlidSpeedW_Change();
    }
    void SetMeasuringTimer(bool on) override {
        if (m_) m_->SetTimer1(on);
    }
    void SetFramesEnabled(bool on) override {
        for (QGroupBox* f : q_.Frame1)
            f->setEnabled(on);
    }
    void SetManualMoveState(int16_t v) override {
        if (m_) m_->State().ManualMoveState = v;
    }
    // Button captions sit nine places above the scale number: scale 1 takes its status bar text
    // from cmdZoom[10]. The caller must keep n + 9 inside that array.
    void SelectScale(int n) override {
        const std::string& ini = p_.state.IniFileName;
        p_.optics.Lens.ScaleNo = static_cast<int16_t>(n);
        p_.statusBar.Set_StatusBar("Mag_V",
                                   q_.cmdZoom[static_cast<size_t>(n + 9)]->text().toStdString());
        if (o_) {
            o_->TakeLensScale(static_cast<int16_t>(n));
            o_->LoadRescaleTable(static_cast<int16_t>(n));
        }
        platform::profile::WritePrivateProfileString("SCALE", "ScaleNo", std::to_string(n), ini);
    }
    // An index outside the buttons is ignored; the empty style sheet gives a button its normal
    // look back.
    void MarkButton(int index, bool current) override {
        if (index < 0 || index >= static_cast<int>(q_.cmdZoom.size())) return;
        q_.cmdZoom[static_cast<size_t>(index)]->setStyleSheet(
            current ? QStringLiteral("background-color: white") : QString());
    }
    void Inform(int16_t message) override {
        p_.ui.MsgBox(p_.msg(message), platform::vbOKOnly, p_.state.AppTitle);
    }
    int LensNow() override { return o_ ? o_->LensNow() : 0; }
    void SelectLens(int n) override {
        if (o_) o_->ChangeLens(static_cast<int16_t>(n));
    }

private:
    AppParts& p_;
    MotionSeam* m_;
    OpticsSeam* o_;
    quickpanel::frmVEQUICK& q_;
};

} // namespace

quickpanel::ZoomOutcome RequestZoom(AppParts& p, MotionSeam* motion, OpticsSeam* optics,
                                    int index) {
    quickpanel::frmVEQUICK* q = p.w.quick;
    if (!q) return quickpanel::ZoomOutcome::Nothing;
    MachineZoom port(p, motion, optics, *q);
    quickpanel::ZoomSettings s;
    s.autoZoom = q->AutoZoom;
    const counters::CounterState& cs = p.counters.State();
    // Open is true only with a motion seam, so a set controller flag also guarantees that motion
    // is not null.
    s.controller = cs.LinearCard == "O" && cs.GalilDMC == 1 && port.Open();
    s.teaching = p.statusBar.GetRunMode() == shell::RunMode::Teaching;
    s.replaying = p.statusBar.GetRunMode() == shell::RunMode::Replaying;
    s.waitSeconds = kZoomWait;
    if (motion && s.controller && s.autoZoom < 10) {
        // The home search's settings: the W axis's home direction.
        motion->HomeWindow().Form_Load();
        // Read after Form_Load, which brings the settings in. Index 3 is W, as the axes run X, Y,
        // Z, W.
        const motion::MotionState& ms = motion->State();
        s.homeDirectionW = ms.HomeDirection[3];
        s.speeds = {double(ms.MoveSPX), double(ms.MoveSPY), double(ms.MoveSPZ), double(ms.MoveSPW)};
    }
    quickpanel::ZoomState z;
    z.PreZoomNo = q->PreZoomNo;
    z.PreZoomStep = q->PreZoomStep;
    z.ZoomPos = q->ZoomPos;
    z.sliderValue = q->ZoomMagnificationSlider->value();
    z.ZoomRepStep = q->ZoomRepStep;
    const quickpanel::ZoomOutcome out = quickpanel::RequestZoom(port, s, z, index);
    // ZoomPos and the slider value are inputs only and are not copied back.
    q->PreZoomNo = z.PreZoomNo;
    q->PreZoomStep = z.PreZoomStep;
    q->ZoomRepStep = z.ZoomRepStep;
    return out;
}

} // namespace app
