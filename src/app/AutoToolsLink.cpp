/*
 * Joins the automatic image tools' engine to the rest of the program, in both directions. Commands
 * from keys, menus, the trigger and replayed records enter the engine through AutoToolsSub or
 * AutoToolsReplay, which afterwards bring the image window's mouse mode into line. Going the other
 * way, the engine calls back here for calibration, settings, frames, the stage position, messages
 * and key states, which are taken from the shared parts at the time of the call. Create makes the
 * engine and needs the command cycle first; until then the entry points that use the engine return
 * without effect, or answer zero or false.
 */
#include "app/AutoToolsLink.h"
#include "programlines/CommandCodes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/AppParts.h"
#include "autotools/FocusSweep.h"
#include "autotools/FrameSnapshot.h"
#include "commands/Arming.h"
#include "counters/PositionReader.h"
#include "focus/FocusArea.h"
#include "focus/FocusLimits.h"
#include "focus/FrameRating.h"
#include "kernel/Transforms.h"
#include "keyin/ImageElements.h"
#include "marks/GaugeDialogs.h"
#include "marks/frmAFSelCalType.h"
#include "marks/frmShowProjectile.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "motion/serialbox/BoxFrames.h"
#include "optics/LensTable.h"
#include "optics/ScaleCalibration.h"
#include "optics/ScaleCheck.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace codes = partprogram::codes;

namespace app {

namespace {
// Counts a running tool command for as long as it runs.
struct BusyScope {
    // A count rather than a flag lets scopes nest: a preview opened inside a running command takes
    // it from 1 to 2 and back to 1, so Busy() stays true until the outermost scope ends, also when
    // that scope is left by an exception.
    explicit BusyScope(int& n) : n_(n) { ++n_; }
    ~BusyScope() { --n_; }
    // A copy would decrement on destruction without having incremented, leaving the count too low.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    int& n_;
};
} // namespace

AutoToolsLink::AutoToolsLink(AppParts& parts, ImageSeam& image, OpticsSeam& optics,
                             MotionSeam& motion, LightsSeam& lights, View3DSeam& view3d)
    : p_(parts), image_(image), optics_(optics), motion_(motion), lights_(lights), view3d_(view3d) {
    // The interval is only set here, five ticks a second; the timer starts when SetTimeTools(true)
    // is called.
    timeTools_.setInterval(200);
    QObject::connect(&timeTools_, &QTimer::timeout, [this] {
        if (tools_) tools_->TimeTools_Timer();
    });
}

// The listener captures this object, so it has to leave the cycle before the object is gone.
AutoToolsLink::~AutoToolsLink() {
    if (screenCheckWatch_ && p_.cycle) p_.cycle->RemoveChangeListener(*screenCheckWatch_);
}

// A second call changes nothing, and without a command cycle no engine is made, so the call has to
// be repeated once the cycle exists. The engine and its hooks keep this object's address.
void AutoToolsLink::Create() {
    if (!p_.cycle || tools_) return;
    tools_ = std::make_unique<autotools::AutoTools>(*this, *p_.cycle);
    p_.cycle->SetToolHandOver(this);
    autotools::GaugeHooks hooks;
    hooks.Magnifications = [this] { return static_cast<int16_t>(MagnificationNames().size()); };
    hooks.ShowScaleDialog = [this] { ShowScaleConcentric(); };
    hooks.ReloadLens = [this] {
        // The magnification in use again, as the gauge dialog loads one.
        const marks::ScaleValues v = marks::ReadScaleValues(
            p_.optics.Lens.ScaleNo, p_.state.IniFileName, p_.state.DecimalMark);
        optics_.SetLensScale(v.ScaleLength, v.ScaleLengthX, v.ScaleLengthY, v.ScaleAngle);
    };
    // Puts `arg` in place of "%1" in the numbered message. Without a message table the bare number
    // is shown, so the warning still appears.
    hooks.Warn = [this](int16_t number, const std::string& arg) {
        const std::string text = p_.msg ? p_.msg(number) : std::to_string(number);
        p_.ui.MsgBox(platform::basic::Replace(text, "%1", arg), platform::vbExclamation,
                     p_.state.AppTitle);
    };
    tools_->SetGauge(gauge_, std::move(hooks));
}

void AutoToolsLink::WireMenus(shell::MDIFormType& main) {
    // The auto focus: refused with its reason where there is no motorised Z.
    main.WireItem("mnuAutoFocus", [&main] { main.RunAutoFocus(); });
    main.WireItem("mnuGuageConcircle", [this] { mnuGuageConcircle_Click(); });
    main.WireItem("mnuImageScreenCalibration", [this] { StartScreenCalibration(); });
}

void AutoToolsLink::StartScreenCalibration() {
    // The run and calculate keys wait for the check's first circle and its
    // eighth. However the check is left (its calculation, Quit, another
    // command), a key that was available before it is available again; a
    // check started again keeps what the first start found.
    if (!p_.cycle) return;
    // A watch that is still set means the check is started again while the keys are held. Reading
    // the keys now would record them in their held state, so only the old listener goes and
    // heldKeys_ stays. The exchange empties the member before the removal runs, so the same
    // listener is not removed twice.
    if (screenCheckWatch_)
        p_.cycle->RemoveChangeListener(*std::exchange(screenCheckWatch_, {}));
    else
        heldKeys_ = {QuickEnabled(36), QuickEnabled(37)};
    // Both keys go off before the command is sent, so a key the tools enable while they handle it
    // stays enabled.
    EnableQuickButton(36, false);
    EnableQuickButton(37, false);
    AutoToolsSub(22);
    // Added after the command, so that changes made during the arming do not already count as
    // leaving the check.
    screenCheckWatch_ = p_.cycle->AddChangeListener([this] { GiveBackQuickKeys(); });
    // Called once directly: if the command did not bring the cycle to the scale check, the keys
    // come back at once instead of waiting for the next change.
    GiveBackQuickKeys();
}

// Runs at the cycle's changes and does nothing while the scale check is the current command. Once
// it is not, the watch ends and a key that was enabled before is enabled again; a key that was
// disabled before is left as it stands, not switched off.
void AutoToolsLink::GiveBackQuickKeys() {
    if (!screenCheckWatch_ || p_.cycle->State().CurMeasuCode == codes::kScaleCheck) return;
    p_.cycle->RemoveChangeListener(*std::exchange(screenCheckWatch_, {}));
    if (heldKeys_.first) EnableQuickButton(36, true);
    if (heldKeys_.second) EnableQuickButton(37, true);
}

// Lets the engine handle the command first and then matches the mouse to it, because the mode
// copied below is the one the engine has just set.
void AutoToolsLink::AutoToolsSub(int16_t command) {
    if (!tools_) return;
    {
        const BusyScope busy(busy_);
        tools_->AutoToolsSub(command);
    }
    image::frmIMAGE* w = p_.w.image;
    // 6 runs a pass and 7 calculates. Neither chooses a new kind of tool, so the kind armed in the
    // window stays.
    if (!w || command == 6 || command == 7) return;
    // The image window arms the kind for drawing with the mouse; the box of
    // the silhouette kinds and the element search take the mode the tools
    // set.
    if (command == 15 || command == 42 || command == 421) {
        w->SetMeasureMode(tools_->State().MeasyType);
        w->update();
    } else {
        // 1021 is armed in the window as 21; the other commands that get here keep their number.
        w->ArmTool(command == 1021 ? int16_t{21} : command);
    }
}

void AutoToolsLink::RunButton(bool groupCheck) {
    if (!tools_) return;
    p_.ui.Beep();
    AutoToolsSub(6);
    // The count is read after the pass, so the pass that brings the groups to 1000 also starts the
    // calculation, while 999 does not. During an active repeat the calculation is not started from
    // here. The cycle is used without a check because Create makes the engine only when there is
    // one.
    if (groupCheck && GroupCount() >= 1000 && !p_.cycle->State().RepeatActive) {
        ShowMessage(1457, true);
        AutoToolsSub(7);
    }
}

void AutoToolsLink::ClearAutoTools() {
    if (tools_) tools_->ClearAutoTools();
}

void AutoToolsLink::ClearfrmVELNTempList() {
    if (tools_) tools_->ClearfrmVELNTempList();
}

int16_t AutoToolsLink::GroupCount() const {
    return tools_ ? tools_->State().Buffer.num_group_SP : 0;
}

// A missing panel or button counts as disabled, so a trigger then starts nothing in
// PassTriggerToTool.
bool AutoToolsLink::QuickEnabled(int index) const {
    if (quickpanel::frmVEQUICK* q = p_.w.quick)
        if (QPushButton* b = q->cmdRepeat(index)) return b->isEnabled();
    return false;
}

int32_t AutoToolsLink::AutoToolKind() const {
    return p_.state.AutoToolKind;
}

bool AutoToolsLink::ToolCalculationPending() const {
    return tools_ && tools_->ToolCalculationPending();
}

// The enabled state of the keys decides what the trigger does. Key 36 is asked first: with both
// enabled the tool runs, and it is calculated only when 36 is disabled and 37 is enabled.
void AutoToolsLink::PassTriggerToTool() {
    // Straight into the tools: the dispatcher has finished the element when
    // the trigger's tick goes on.
    if (QuickEnabled(36))
        AutoToolsSub(6);
    else if (QuickEnabled(37))
        AutoToolsSub(7);
}

void AutoToolsLink::ShowMessage(int16_t number, bool info) {
    const std::string text = p_.msg ? p_.msg(number) : std::to_string(number);
    if (info)
        p_.ui.MsgBox(text, platform::vbInformation, p_.state.AppTitle);
    else
        p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
}

void AutoToolsLink::StartCommand(const std::string& code) {
    if (!p_.cycle) return;
    // The outline tools' image commands keep their own starts.
    if (code == codes::kImageLineTool)
        keyin::StartImgLineMeasu(*p_.cycle, 1);
    else if (code == codes::kImageArcTool)
        keyin::StartImgArcMeasu(*p_.cycle, 1);
    else
        commands::StartByCode(*p_.cycle, code, 1);
}

void AutoToolsLink::EndMeasuCmd() {
    if (p_.cycle) commands::EndMeasuCmd(*p_.cycle);
}

void AutoToolsLink::SetFixedPointCount(bool fixed) {
    p_.state.FixedPointCount = fixed;
}

void AutoToolsLink::StagePosition(float& x, float& y, float& z) {
    // Zeroed first, so that a reading that throws before it writes anything leaves the origin
    // rather than the caller's old values.
    x = y = z = 0;
    try {
        counters::GetScalePosi(p_.counters.Context(), x, y, z, 0, 0);
    } catch (const std::exception&) {
        return;
    }
    const counters::CounterState& cs = p_.counters.State();
    // The offsets come off only after a successful reading: 12.5 read with an offset of 2.5 gives
    // 10.
    x -= cs.PosiOffsetX, y -= cs.PosiOffsetY, z -= cs.PosiOffsetZ;
}

autotools::RunState AutoToolsLink::RunMode() {
    switch (p_.statusBar.GetRunMode()) {
    case shell::RunMode::Teaching:
        return autotools::RunState::Teaching;
    case shell::RunMode::SimLearn:
        return autotools::RunState::SimLearn;
    case shell::RunMode::Replaying:
        return autotools::RunState::Replaying;
    // Any mode other than the three above counts as normal running.
    default:
        return autotools::RunState::Normal;
    }
}

// teach_ gets its target from Bind, not from the constructor, so Bind has to come before the first
// taught line.
void AutoToolsLink::AppendTaught(const std::string& line) {
    teach_->AppendHeld(line);
}

std::vector<std::string> AutoToolsLink::TaughtLightSteps(bool anyOn) {
    return lights_.TaughtLightSteps(anyOn);
}

void AutoToolsLink::ResetToolButtons() {
    if (p_.w.quick) p_.w.quick->ShowToolActive(-1);
}

std::string AutoToolsLink::PendingZoomLine() {
    // The zoom line is kept after it was recorded: every tool taught after
    // the change records it again.
    if (p_.counters.State().GalilDMC != 1 || !p_.w.quick) return {};
    return p_.w.quick->ZoomRepStep;
}

void AutoToolsLink::ClearTaught() {
    teach_->AbandonHeld();
}

// The lens calibration cannot be used; the setting follows.
constexpr int16_t kMsgLensUnusable = 1959;

autotools::ImageCalibration AutoToolsLink::Calibration() {
    // The program's one lens calibration (pixel units while "116" is armed).
    autotools::ImageCalibration c;
    const optics::LensCalibration& l = p_.optics.Lens;
    c.ScaleLength = l.ScaleLength, c.ScaleLengthX = l.ScaleLengthX, c.ScaleLengthY = l.ScaleLengthY;
    // The lens keeps pixels per mm; the tools add pixel distances to the
    // stage reading, which is in inches while the work unit is inch.
    if (p_.kernel.WorkUnitIsInch()) {
        using platform::basic::kMmPerInch;
        // 100 pixels per mm become 2540 pixels per inch, so a distance of 254 pixels adds 0.1 inch
        // to the stage reading. The angle is the same in both units and is copied unchanged.
        c.ScaleLength *= kMmPerInch, c.ScaleLengthX *= kMmPerInch, c.ScaleLengthY *= kMmPerInch;
    }
    c.ScaleAngle = l.ScaleAngle;
    // An empty reason means the calibration can be used; otherwise the general message comes first
    // and the lens's own reason on the line below.
    if (!l.Unusable.empty()) c.Unusable = p_.msg(kMsgLensUnusable) + "\n" + l.Unusable;
    // The cross-line point: X of the vertical line, Y of the horizontal one.
    if (image::frmIMAGE* w = p_.w.image) {
        const QPointF cross = w->CrossPoint();
        c.CrossX = static_cast<float>(cross.x()), c.CrossY = static_cast<float>(cross.y());
    }
    return c;
}

int16_t AutoToolsLink::ScaleNo() {
    return p_.optics.Lens.ScaleNo;
}

autotools::ToolSettings AutoToolsLink::Settings() {
    autotools::ToolSettings t;
    image::frmIMAGE* w = p_.w.image;
    // Without the image window the defaults go back as they are, including the focus and motion
    // values further down, although those do not come from the window.
    if (!w) return t;
    const image::ImageSettings& s = w->CurrentSettings();
    t.RT_SP_num = s.RT_SP_num, t.CI_SP_num = s.CI_SP_num, t.AR_SP_num = s.AR_SP_num;
    t.RT_Trim_mod_ave = s.RT_Trim_mod_ave, t.CI_Trim_mod_ave = s.CI_Trim_mod_ave;
    t.AR_Trim_mod_ave = s.AR_Trim_mod_ave;
    t.RT_Result = s.RT_Result, t.CI_Result = s.CI_Result, t.AR_Result = s.AR_Result;
    t.LI_para_mod_ave = s.LI_para_mod_ave, t.RT_para_mod_ave = s.RT_para_mod_ave;
    t.CI_para_mod_ave = s.CI_para_mod_ave, t.AR_para_mod_ave = s.AR_para_mod_ave;
    t.RepeatMode = s.RepeatMode;
    t.RepeatAuto = w->Repeat().autoPlace;
    t.Edge_Num = s.EdgeNum;
    t.Point_para_mod_ave = s.Point_para_mod_ave;
    t.motionController = p_.counters.State().LinearCard == "O";
    t.AFCalType = afCalType_;
    {
        // The focus speeds come from the motion side and the distances from the image settings,
        // while the method is the one kept in afCalType_.
        t.FocusSpeed = motion_.State().FocusSpeed;
        t.FocusSpeedFinesearch = motion_.State().FocusSpeedFinesearch;
    }
    t.AutoFocusDist = s.AutoFocusDist, t.AutoFocusDistFinesearch = s.AutoFocusDistFinesearch;
    return t;
}

// Picks the frame by capture source: 1 takes the card's frame, any other the window's gray
// picture. Without a window a source that reads 0 at every pixel is returned, so the engine gets
// an object and not null.
std::unique_ptr<imagetools::GraySource> AutoToolsLink::GrabFrame() {
    image::frmIMAGE* w = p_.w.image;
    if (w && w->CaptureSource() == 1)
        return autotools::FrameSnapshot::FromIv4(image_.Iv4(), w->CardFrame());
    if (w) return autotools::FrameSnapshot::FromSource(w->Gray());
    struct Black : imagetools::GraySource {
        double colorY(int16_t, int16_t) override { return 0; }
    };
    return std::make_unique<Black>();
}

int16_t AutoToolsLink::GrabCard() {
    return p_.w.image ? p_.w.image->CaptureSource() : 0;
}

imagetools::ToolSet& AutoToolsLink::Tools() {
    return p_.w.image ? p_.w.image->OverlayTools() : noTools_;
}

imagetools::DrawSurface& AutoToolsLink::Surface() {
    return p_.w.image ? p_.w.image->DrawSurface() : noSurface_;
}

void AutoToolsLink::Repaint() {
    if (p_.w.image) p_.w.image->update();
}

std::string AutoToolsLink::IniFile() {
    return p_.state.IniFileName;
}

char AutoToolsLink::DecimalMark() {
    return p_.state.DecimalMark;
}

// Handed out by reference, so that the engine can clear the same flag that SetRepeatStop sets.
int16_t& AutoToolsLink::RepeatStopFlag() {
    return repeatStop_;
}

void AutoToolsLink::MachToWork(float& x, float& y, float& z) {
    kernel::MachToWorkPoint(p_.kernel, x, y, z);
}

void AutoToolsLink::SetAutoToolKind(int32_t kind) {
    p_.state.AutoToolKind = kind;
}

void AutoToolsLink::ShowError(const std::string& description) {
    p_.ui.MsgBox(description, platform::vbOKOnly, p_.state.AppTitle);
}

void AutoToolsLink::Beep() {
    p_.ui.Beep();
}

void AutoToolsLink::EnableQuickButton(int index, bool enabled) {
    if (quickpanel::frmVEQUICK* q = p_.w.quick)
        if (QPushButton* b = q->cmdRepeat(index)) b->setEnabled(enabled);
}

// Enabling while the timer already runs starts the 200 ms afresh, so the next tick comes later.
void AutoToolsLink::SetTimeTools(bool enabled) {
    if (enabled)
        timeTools_.start();
    else
        timeTools_.stop();
}

// An exception from the engine does not reach the replaying code: it becomes a message with the
// record and the reason, and the result is false.
bool AutoToolsLink::AutoToolsReplay(const std::string& line, int16_t calType) {
    if (!tools_) return false;
    bool read = true;
    // Declared outside the try, so that the error message is also covered and a timer tick during
    // it still finds the tools busy.
    const BusyScope busy(busy_);
    try {
        tools_->SaveToAutoTools(line, calType, 0);
    } catch (const std::exception& e) {
        ShowError(line + ": " + e.what());
        read = false;
    }
    // The mouse follows the mode the record left: a point record arms the
    // point search of the next click.
    if (image::frmIMAGE* w = p_.w.image) w->SetMeasureMode(tools_->State().MeasyType);
    return read;
}

void AutoToolsLink::SetReplayReference(float x, float y, float z, float r) {
    if (tools_) tools_->SetReplayReference(x, y, z, r);
}

// Shows arrow 1 to 8 over the image; any other index hides it. The label is made once and only its
// picture changes afterwards.
void AutoToolsLink::ShowDirection(int index) {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    if (index < 1 || index > 8) {
        if (direction_) direction_->hide();
        return;
    }
    if (!direction_) {
        // The window owns the label. When the window is destroyed, direction_ turns null and the
        // next call makes a new label.
        direction_ = new QLabel(w);
        direction_->setObjectName("ImgDirection");
        // Clicks pass through the arrow to the image below it.
        direction_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centred on the window's size at creation: in a 640 by 480 window the corner is at 296,
        // 216. Later calls do not move it.
        direction_->setGeometry(w->width() / 2 - 24, w->height() / 2 - 24, 48, 48);
    }
    // A yellow arrow on a dark square; arrow 1 points up-right, the others
    // follow clockwise by 45 degrees.
    QPixmap pic(48, 48);
    pic.fill(QColor(40, 40, 40));
    QPainter painter(&pic);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(24, 24);
    // With the origin in the middle and y pointing down, a positive angle turns clockwise. The
    // arrow is drawn pointing up, so index 2 (90 degrees) points right and index 8 (360 degrees)
    // points up again.
    painter.rotate(45.0 * index);
    QPainterPath arrow;
    // The tip, 20 from the centre, is the farthest point of the shape and lies within the half
    // width of 24, so no rotation cuts the arrow off.
    arrow.moveTo(0, -20);
    arrow.lineTo(12, -4);
    arrow.lineTo(5, -4);
    arrow.lineTo(5, 18);
    arrow.lineTo(-5, 18);
    arrow.lineTo(-5, -4);
    arrow.lineTo(-12, -4);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(255, 255, 0));
    // Ended here so that no painter is still active on the pixmap when the label takes it.
    painter.end();
    direction_->setPixmap(pic);
    direction_->setProperty("arrow", index);
    direction_->show();
    // Brings the arrow above sibling widgets that were put over it since the last call.
    direction_->raise();
}

void AutoToolsLink::SetStatus(const std::string& key, const std::string& text) {
    p_.statusBar.Set_StatusBar(key, text);
}

void AutoToolsLink::AutoFocusCal() {
    AutoFocus();
}

void AutoToolsLink::StartArcCircleVariant() {
    // The variant's row arms the arc with the variant's flag.
    if (p_.cycle) commands::StartByCode(*p_.cycle, std::string(codes::kArcAsCircle), 1);
}

void AutoToolsLink::ChangeToPick() {
    view3d_.ChangeToPick();
}

void AutoToolsLink::ShowCrossLines() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    w->ShowCrossLines();
    w->setCursor(Qt::ArrowCursor);
}

void AutoToolsLink::ClearTools() {
    if (p_.w.image) p_.w.image->ClearTools(0);
}

bool AutoToolsLink::AskSilhouetteThreshold(imagetools::Silhouette& region, bool& white) {
    // Made at the first question and then kept, with the main window as parent; should that window
    // destroy it, the pointer turns null and a new one is made.
    if (!preview_) preview_ = new marks::frmShowProjectile(p_.msg, p_.w.main);
    // Open, the preview holds the part program's run: its tick waits for
    // the count, whoever started it.
    const BusyScope busy(busy_);
    return preview_->Ask(region, white);
}

} // namespace app
