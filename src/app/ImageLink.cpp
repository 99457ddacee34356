#include "app/ImageLink.h"
#include "imagetools/ElementSearch.h"
#include "programlines/CommandCodes.h"

#include <QAction>
#include <QPushButton>

#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include "counters/PositionReader.h"
#include "image/EdgeSensorLink.h"
#include "kernel/Transforms.h"
#include "measuring/frmVEMM.h"
#include "motion/controller/Coordinates.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace codes = partprogram::codes;

namespace app {

ImageLink::ImageLink(AppParts& parts, CncSeam& cnc, View3DSeam& view3d, MarksSeam& marks)
    : p_(parts), cnc_(cnc), view3d_(view3d), marks_(marks) {
    camera_ = std::make_unique<platform::sim::SimCamera>(p_.counters.Machine());
    iv4_ = std::make_unique<platform::devices::SimIv4>(*camera_);
    flashPoint_ = std::make_unique<platform::devices::SimFlashPoint>(*camera_);
    vcmd_ = std::make_unique<platform::devices::SimVcmd>(*camera_);
}

ImageLink::~ImageLink() = default;

void ImageLink::Create() {
    auto* w = new image::frmIMAGE;
    p_.w.image = w;
    w->SetHost(this);
    w->SetCaptureLibs({iv4_.get(), flashPoint_.get(), vcmd_.get()});
    marks_.Attach(*w);
    w->DelMarkSave = [this](std::string&) {
        marks_.DelMarkSave(); // a failure is told by the marks
        return true;
    };
    // The image-probe button of the main window, "Ima" while the probe is off,
    // at the end of the shown toolbar (the second toolbar stays hidden).
    if (p_.w.main && !probe_) {
        probe_ = new QPushButton("Ima", p_.w.main);
        probe_->setObjectName("Command3D5");
        p_.w.main->AddToolbarControl(probe_);
        QObject::connect(probe_, &QPushButton::clicked, probe_, [this] {
            if (p_.w.image && probe_)
                probe_->setText(QString::fromStdString(
                    p_.w.image->ImageProbeClick(probe_->text().toStdString())));
        });
    }
}

void ImageLink::Load() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    w->IniFileName = p_.state.IniFileName;
    w->DecimalMark = p_.state.DecimalMark;
    w->Form_Load();
    optics_->TakeImageCalibration();
    delete videoInput_.data();
    if (w->CaptureSource() == 2) {
        // The card's input and adjustments set once more through the
        // dialog's own handlers; the dialog stays hidden.
        videoInput_ = new optics::frmVideo(*flashPoint_, p_.w.main);
        try {
            videoInput_->LoadFromCard();
        } catch (const std::exception&) {
            delete videoInput_.data(); // no card library
        }
    }
}

void ImageLink::Unload() {
    if (p_.w.image) p_.w.image->Form_Unload();
}

void ImageLink::Set_StatusBar(const std::string& key, const std::string& value) {
    if (p_.w.main) p_.w.main->Set_StatusBar(key, value);
}

std::string ImageLink::GetMsgText(int16_t number) {
    return p_.msg ? p_.msg(number) : std::string();
}

void ImageLink::ShowMessage(const std::string& text) {
    p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
}

void ImageLink::SetMenuEnabled(const std::string& item, bool enabled) {
    if (p_.w.main) p_.w.main->SetItemEnabled(item, enabled);
}

void ImageLink::SetMenuVisible(const std::string& item, bool visible) {
    if (p_.w.main) p_.w.main->SetItemVisible(item, visible);
}

void ImageLink::SetToolbarButtonVisible(int index, bool visible) {
    if (!p_.w.main) return;
    // Button 15 of the image window's numbering is the scanner key; this
    // toolbar's order differs, so the key is found by its name.
    constexpr int kScannerButton = 15;
    if (index != kScannerButton) return;
    p_.w.main->SetKeyVisible("FREEZ", visible);
}

std::string ImageLink::ProbeButtonCaption() {
    return probe_ ? probe_->text().toStdString() : std::string("Ima");
}

void ImageLink::DisableProbeButton() {
    if (probe_) probe_->setEnabled(false);
}

} // namespace app

// --- the mouse on the image ------------------------------------------------------

namespace app {
namespace {

// A whole-number setting within `range` (a 16-bit switch or type unless
// said otherwise); anything else reads as the default.
int32_t ReadWhole(const std::string& section, const std::string& key, int32_t def,
                  const std::string& file,
                  platform::basic::NumberRange range = {-32768.0, 32767.0}) {
    return platform::basic::ValOrInt32(
        platform::profile::GetPrivateProfileString(section, key, std::to_string(def), 256, file),
        def, range);
}

} // namespace

void ImageLink::AttachQuickPanel(quickpanel::frmVEQUICK& quick) {
    QObject::connect(&quick, &quickpanel::frmVEQUICK::ToolCommand, &quick,
                     [this](int16_t command) { AutoToolsSub(command); });
    // 36 runs one pass of the armed tool (and calculates by itself at 1000
    // groups), 37 calculates it. 28 and 29 do the same on the first tool
    // page, 28 without the calculation at 1000.
    for (int index : {36, 28})
        if (QPushButton* run = quick.cmdRepeat(index))
            QObject::connect(run, &QPushButton::clicked, &quick,
                             [this, index] { autoTools_->RunButton(index == 36); });
    for (int index : {37, 29})
        if (QPushButton* cal = quick.cmdRepeat(index))
            QObject::connect(cal, &QPushButton::clicked, &quick, [this] { AutoToolsSub(7); });
    // 38 puts the focus window back on its settings' place for editing with
    // the mouse (unless it is being edited or the focus indicator runs).
    // With the motion controller it runs the auto focus, its rating asked
    // first; without it the focus indicator window opens.
    if (QPushButton* focus = quick.cmdRepeat(38)) {
        QObject::connect(focus, &QPushButton::clicked, &quick, [this, &quick] {
            const counters::CounterState& c = p_.counters.State();
            if (c.LinearCard == "O" && c.GalilDMC == 1) {
                autoTools_->FocusButton();
                return;
            }
            image::frmIMAGE* w = p_.w.image;
            if (!w) return;
            if (!w->FocusWindowEditing() && !w->FocusIndicatorOn()) w->ResetFocusWindow();
            if (QPushButton* run = quick.cmdRepeat(36)) run->setEnabled(false);
            AutoToolsSub(12);
        });
    }
    // Jog and click-to-move drive the motorised stage through its motion
    // controller only.
    const counters::CounterState& cs = p_.counters.State();
    const bool motorised = cs.LinearCard == "O";
    quick.MouseMoveCheck->setEnabled(motorised && cs.GalilDMC == 1);
    // The jog's axes are offered while the jog is ticked.
    for (QCheckBox* c : {quick.XCheck, quick.YCheck, quick.ZCheck})
        c->setEnabled(motorised && cs.GalilDMC == 1 && quick.MouseMoveCheck->isChecked());
    quick.ImageClickMoveCheck->setEnabled(motorised && cs.GalilDMC == 1 && MoveStage != nullptr);
}

ImageLink::QuickChecks ImageLink::QuickPanelChecks() {
    QuickChecks q;
    if (quickpanel::frmVEQUICK* w = p_.w.quick) {
        auto on = [](QCheckBox* c) { return c && c->isEnabled() && c->isChecked(); };
        q.MouseMove = on(w->MouseMoveCheck);
        q.X = on(w->XCheck);
        q.Y = on(w->YCheck);
        q.Z = on(w->ZCheck);
        q.ImageClickMove = on(w->ImageClickMoveCheck);
    }
    return q;
}

bool ImageLink::QuickButtonEnabled(int index) {
    if (quickpanel::frmVEQUICK* w = p_.w.quick)
        if (QPushButton* b = w->cmdRepeat(index)) return b->isEnabled();
    return false;
}

void ImageLink::AutoToolsSub(int16_t command) {
    // The automatic tools arm their command and, for the image window, the
    // kind for drawing; without them only the drawing is armed. The focus
    // indicator window is theirs to open (12), and another command ends the
    // image window's focus indicator first.
    if (autoTools_->FocusCommand(command)) return;
    autoTools_->AutoToolsSub(command);
}

void ImageLink::ShowSetScale(float pixelDistance) {
    optics_->Scale().ThreeClicks(pixelDistance);
}

int32_t ImageLink::AutoToolKind() {
    return p_.state.AutoToolKind;
}

void ImageLink::SetAutoToolKind(int32_t kind) {
    p_.state.AutoToolKind = kind;
}

int16_t ImageLink::AutoToolCalType() {
    // The automatic tools' pending calculation (the cycle's copy lives only
    // while a result is handed over).
    return search_->AutoToolCalType();
}

imagetools::ElementSearchHost* ImageLink::SearchHost() {
    // Without the automatic tools a found element could not be measured.
    return p_.cycle ? &*search_ : nullptr;
}

int16_t ImageLink::MotorType() {
    return static_cast<int16_t>(ReadWhole("SYSTEM", "MotorType", 1, p_.state.IniFileName));
}

std::array<int32_t, 3> ImageLink::MaxJoyStickSpeed() {
    const std::string& ini = p_.state.IniFileName;
    // Joystick speeds in counts per second of the controller's 32-bit field.
    constexpr platform::basic::NumberRange kSpeed{0, 2147483647.0};
    return {ReadWhole("CNC", "MaxJoyX", 2500, ini, kSpeed),
            ReadWhole("CNC", "MaxJoyY", 2500, ini, kSpeed),
            ReadWhole("CNC", "MaxJoyZ", 1500, ini, kSpeed)};
}

std::array<int16_t, 3> ImageLink::MouseMoveDirect() {
    // As the machine settings mirror them: 1 keeps the direction, any other
    // value turns it.
    const std::string& ini = p_.state.IniFileName;
    auto sign = [&](const char* key) {
        return static_cast<int16_t>(ReadWhole("CNC", key, 1, ini) == 1 ? 1 : -1);
    };
    return {sign("MouseMoveDirectX"), sign("MouseMoveDirectY"), sign("MouseMoveDirectZ")};
}

int32_t ImageLink::RemainingPoints() {
    return p_.cycle ? p_.cycle->Model().pnlPointCount : 0;
}

int16_t ImageLink::MeasuPtCount() {
    return p_.kernel.MeasuPtCount;
}

std::string ImageLink::CurMeasuCode() {
    return p_.cycle ? p_.cycle->State().CurMeasuCode : std::string(codes::kIdle);
}

int32_t ImageLink::PointCountLabel() {
    return p_.cycle ? p_.cycle->Model().lblPointCount : 0;
}

bool ImageLink::StorePoint(int32_t index, float x, float y) {
    if (index < 0 || index > kernel::kPointBufLast) return false;
    kernel::ElemRecord& p = p_.kernel.PointBuf[static_cast<size_t>(index)];
    p.V1 = x;
    p.V2 = y;
    return true;
}

void ImageLink::CountDownPoint() {
    if (!p_.cycle) return;
    p_.cycle->CountDownTo(p_.cycle->Model().pnlPointCount - 1);
}

bool ImageLink::NewestElement(Element& e) {
    const kernel::ElemRecord& r = p_.kernel.ElemStack[1];
    if (r.Type.empty()) return false;
    e.code = CurMeasuCode();
    for (int i = 1; i <= 12; ++i)
        e.V[static_cast<size_t>(i)] = r.V(i);
    return true;
}

namespace {
// A point carried between the machine and the work system; false when the
// system cannot carry it (the transform threw).
bool CarryPoint(void (*transform)(kernel::KernelState&, float&, float&, float&),
                kernel::KernelState& ks, float& x, float& y, float& z) {
    try {
        transform(ks, x, y, z);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

bool ImageLink::MachToWorkPoint(float& x, float& y, float& z) {
    return CarryPoint(&kernel::MachToWorkPoint, p_.kernel, x, y, z);
}

bool ImageLink::WorkToMachPoint(float& x, float& y, float& z) {
    return CarryPoint(&kernel::WorkToMachPoint, p_.kernel, x, y, z);
}

void ImageLink::TurnWorkAxes(double angle) {
    kernel::KernelState& k = p_.kernel;
    float x = static_cast<float>(std::cos(angle)), y = static_cast<float>(std::sin(angle)), z = 0;
    if (!WorkToMachPoint(x, y, z)) return;
    k.WcsXL = x - k.WcsOrgX;
    k.WcsXM = y - k.WcsOrgY;
    k.WcsXN = z - k.WcsOrgZ;
    if (p_.w.counter) p_.w.counter->OptWCS->setChecked(true);
    // The 3-D view shows work coordinates: its points follow the turn.
    {
        view3d_.WorkSystemChanged();
        if (p_.graph.view.DrawingOpen == -1) {
            view3d_.ReDraw();
            view3d_.ZoomAll();
        }
    }
}

std::string ImageLink::Get_StatusBar(const std::string& key) {
    return p_.statusBar.Get_StatusBar(key);
}

bool ImageLink::Teaching() {
    return shell::IsTeaching(p_.statusBar);
}

bool ImageLink::ProgramRunning() {
    return p_.statusBar.GetRunMode() == shell::RunMode::Replaying;
}

void ImageLink::AppendHeldLine(const std::string& line) {
    if (AppendHeld) AppendHeld(line);
}

void ImageLink::ChooseCrossLineColour() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    QColorDialog dialog(QColor(0, 0, 128), p_.w.main);
    dialog.setObjectName("CMDialog1");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return; // Cancel changes nothing
    const QColor c = dialog.selectedColor();
    w->SetCrossLineColour(c.red() | (c.green() << 8) | (c.blue() << 16));
}

int16_t ImageLink::MarkMode() {
    return p_.state.MarkMode;
}

void ImageLink::WireMenus(shell::MDIFormType& main) {
    // The cross-line popup's items; the image window may come later.
    main.WireItem("mnuRotateAngel", [this] {
        if (p_.w.image) p_.w.image->ShowRotatingCross();
    });
    main.WireItem("mnuCrossLineColor", [this] { ChooseCrossLineColour(); });
    main.WireItem("mnuFREEZE", [this] { mnuFREEZE_Click(); });
    main.WireItem("mnuEdgeFocus", [this] {
        if (p_.w.image) p_.w.image->cmdFocusStart();
    });
    main.WireItem("mnuFocusLimits", [this] {
        if (p_.w.image) p_.w.image->cmdAutoFocusStart();
    });
    FollowFreeze();
    WirePictureFiles(main);
    marks_.WireMenus(main);
}

void ImageLink::FollowFreeze() {
    // The caption and the title show the state.
    freeze_.Follow([this](bool frozen) {
        shell::MDIFormType* main = p_.w.main;
        if (!main) return;
        if (QAction* a = main->MenuItem("mnuFREEZE"))
            a->setText(QString::fromStdString(GetMsgText(frozen ? 730 : 731)));
        const std::string suffix = optics::FrozenTitleSuffix(GetMsgText(731));
        main->setWindowTitle(QString::fromStdString(
            optics::TitleFor(main->windowTitle().toStdString(), suffix, frozen)));
    });
}

void ImageLink::KeepFrozenTitle() {
    shell::MDIFormType* main = p_.w.main;
    if (!main || !freeze_.Frozen()) return;
    const std::string title = main->windowTitle().toStdString();
    const std::string kept =
        optics::TitleFor(title, optics::FrozenTitleSuffix(GetMsgText(731)), true);
    if (kept != title) main->setWindowTitle(QString::fromStdString(kept));
}

void ImageLink::mnuFREEZE_Click() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    const optics::FreezeStep step =
        optics::NextFreezeStep(w->CaptureSource(), w->EdgeSensorLinked, freeze_.Frozen());
    if (step == optics::FreezeStep::BringSensor) {
        if (!image::BringEdgeSensorToFront(*w)) ShowMessage(GetMsgText(1669));
        return;
    }
    if (step != optics::FreezeStep::Freeze && step != optics::FreezeStep::GoLive) return;
    const bool freeze = step == optics::FreezeStep::Freeze;
    if (platform::devices::Iv4Lib* iv4 = w->Iv4()) {
        try {
            w->CheckIV4Result(freeze ? iv4->IV4StopGrab() : iv4->IV4StartGrab(1));
        } catch (const std::exception&) {
            // No card library: the state changes all the same.
        }
    }
    freeze_.Set(freeze);
    const bool marks = ReadWhole("SYSTEM", "MarkFuncControl", 0, p_.state.IniFileName) == 1;
    if (marks) {
        SetMenuVisible("mnuMark", freeze);
        w->MarkMode = freeze ? -1 : 0;
        p_.state.MarkMode = w->MarkMode;
        if (freeze) {
            const bool overlay =
                ReadWhole("SYSTEM", "ShowFuncControl", 0, p_.state.IniFileName) == 1;
            marks_.Frozen(overlay);
        } else {
            marks_.WentLive();
            w->DrawSurface().Cls();
            w->MarkType = 0;
            w->update();
        }
    }
    // Freezing ends the measuring mode.
    if (freeze && p_.w.vemm) p_.w.vemm->Pub_cmdQuit_Click();
}

void ImageLink::ShowCrossLineMenu() {
    if (!p_.w.main || !p_.w.image) return;
    if (QAction* a = p_.w.main->MenuItem("mnuCrossLine"))
        if (QMenu* m = a->menu()) m->popup(QCursor::pos());
}

} // namespace app
