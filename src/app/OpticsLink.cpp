/*
 * Ties the optics classes to the windows, the command cycle and the settings file through tables
 * of callbacks. The lens state in p_.optics.Lens is the source of the current scale: the image
 * load, the lens list and the lens changer work on it, and SyncLens then copies it to the cycle
 * and the image window. Connect needs the cycle to exist, and TakeImageCalibration needs the image
 * window with its settings loaded. The lens changer does nothing until OpenLensChanger has built
 * it; after that BeforeTrigger keeps polling it.
 */
#include "app/OpticsLink.h"
#include "programlines/CommandCodes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <chrono>
#include <memory>

#include "app/AppParts.h"
#include "commands/Arming.h"
#include "constructions/Constructions.h"
#include "counters/PositionReader.h"
#include "image/frmIMAGE.h"
#include "optics/ToolButtonEditor.h"
#include "optics/frmConfigScale.h"
#include "optics/frmSetScale.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/AccessCode.h"
#include "shell/MDIFormType.h"

namespace codes = partprogram::codes;

namespace app {

OpticsLink::OpticsLink(AppParts& parts, ImageSeam& image, ProgramSeam& program, ReportSeam& report)
    : p_(parts), image_(image), program_(program), report_(report) {
    // These callbacks read p_ and its windows when they are called, not now, so windows made or
    // closed later are seen correctly. They capture this link, which therefore has to outlive the
    // commands holding them.
    optics::ScaleCommandHost h;
    // The calibration picks its magnification in the edit layout, whatever
    // a "Mag" panel click under AutoZoom left in SelectMag.
    h.ShowLensList = [this] { ShowLensList(false, true); };
    // Two crosses with arms 20 long to each side, centred at (120, 40) and (520, 440), so the
    // centres lie 400 apart in both directions. update() is needed for the window to repaint with
    // them.
    h.DrawCalibrationCrosses = [this] {
        if (!p_.w.image) return;
        auto& s = p_.w.image->DrawSurface();
        s.Line(100, 40, 140, 40);
        s.Line(120, 20, 120, 60);
        s.Line(500, 440, 540, 440);
        s.Line(520, 420, 520, 460);
        p_.w.image->update();
    };
    h.ClearImageDrawing = [this] {
        if (!p_.w.image) return;
        p_.w.image->DrawSurface().Cls();
        p_.w.image->update();
    };
    h.SetUpOutputItems = [this] { SetUpOutputItems(); };
    h.LoadRescaleTable = [this](int16_t n) { LoadRescaleTable(n); };
    h.Set_StatusBar = [this](const std::string& key, const std::string& text) {
        p_.statusBar.Set_StatusBar(key, text);
    };
    h.LensChangerFitted = [this] { return LensChangerFitted(); };
    // scale_ is still empty while this callback is being made; it is dereferenced only at the
    // call, when the command exists.
    h.ShowSetScale = [this] {
        optics::frmSetScale dialog(*scale_, p_.w.main);
        dialog.exec();
    };
    // Only x and y are handed back; the z reading is dropped. The cycle is used without a test and
    // must exist by the time of the call.
    h.StagePosition = [this](float& x, float& y) {
        float z = 0;
        counters::GetScalePosi(p_.cycle->Counters(), x, y, z);
    };
    scale_ = std::make_unique<optics::ScaleCommand>(p_.optics, std::move(h), p_.state.IniFileName,
                                                    p_.state.DecimalMark);

    optics::EdgeOffsetHost e;
    e.Msg = p_.msg;
    e.AskYesNo = [this](const std::string& text) {
        return p_.ui.MsgBox(text, platform::vbYesNo, p_.state.AppTitle) == platform::vbYes;
    };
    e.ShowMessage = [this](const std::string& text) {
        p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
    };
    e.InputBox = [this](const std::string& prompt) { return p_.ui.InputBox(prompt, "", " "); };
    // The measurement and its result are two steps: this one makes the report, and LastMeasuDist
    // below reads the distance out of it, so it is meaningful only after a true here.
    e.MeasureNewestDistance = [this] { return MeasureNewestDistance(); };
    e.LastMeasuDist = [this] { return report_.State().LastMeasuDist; };
    e.SetRectangleGray = [this](int16_t gray) {
        if (p_.w.image) p_.w.image->SetRetouchGray(gray);
    };
    offsets_ = std::make_unique<optics::EdgeOffsetCalibration>(std::move(e), p_.state.IniFileName,
                                                               p_.state.DecimalMark);
}

bool OpticsLink::MeasureNewestDistance() {
    // The two-element distance, armed quietly and completed at once by the
    // recall of the two newest stack records; its report leaves their
    // distance. A recall that stops at an empty record (it says so) leaves
    // the stack as it was and nothing measured: the command is ended.
    measuring::CommandCycle& c = *p_.cycle;
    if (!constructions::StartByCode(c, std::string(codes::kElemDistance), 1)) return false;
    // StartByCode can return true without the command having become the current one, so the code
    // is compared before anything is recalled into it.
    if (c.State().CurMeasuCode != codes::kElemDistance) return false; // refused while a finish runs
    program_.RecallElement(3);
    // The two newest records are entries 1 and 2 of the stack. If either has an empty type, the
    // distance had too few elements to finish, and the command armed above must be ended or it
    // would stay waiting for them.
    const auto& stack = p_.kernel.ElemStack;
    if (!stack[1].Type.empty() && !stack[2].Type.empty()) return true;
    commands::EndMeasuCmd(c);
    return false;
}

// Both image callbacks share one copy through the shared pointer, which lives as long as a host
// holding them. The image window's own settings stay untouched until ImageVariablesChanged is
// called.
optics::EdgeSetHost OpticsLink::EdgeSetHost() {
    optics::EdgeSetHost h;
    h.IniFileName = p_.state.IniFileName;
    h.DecimalMark = p_.state.DecimalMark;
    h.Msg = p_.msg;
    // The dialog edits a copy of the window's settings, which the window
    // takes back whole once the edit is saved.
    auto edited = std::make_shared<image::ImageSettings>();
    // Each call refreshes the copy from the window, so edits not yet handed over are overwritten
    // and pointers from earlier calls see the new values. Null means that there is no image
    // window.
    h.ImageVariables = [this, edited]() -> image::ImageSettings* {
        if (!p_.w.image) return nullptr;
        *edited = p_.w.image->CurrentSettings();
        return edited.get();
    };
    h.ImageVariablesChanged = [this, edited] {
        if (p_.w.image) p_.w.image->TakeEditedSettings(*edited);
    };
    return h;
}

// The dialog is built on the first call and reused after that. The visibility of its offset frame
// is therefore settled once, from Edgeoffset at that moment, while the tool type and layout are
// passed afresh to each Open.
int OpticsLink::ShowEdgeSettings(int16_t toolType, bool fullLayout) {
    if (!p_.w.edgeSet) {
        p_.w.edgeSet = new optics::frmSet(p_.w.main);
        p_.w.edgeSet->SetHost(EdgeSetHost());
        p_.w.edgeSet->fraOffset->setVisible(p_.state.Edgeoffset != 0);
    }
    return p_.w.edgeSet->Open(toolType, fullLayout);
}

// The panel is also the connection's context object, so Qt drops the connection when the panel is
// destroyed.
void OpticsLink::AttachQuickPanel(quickpanel::frmVEQUICK& quick) {
    QObject::connect(&quick, &quickpanel::frmVEQUICK::ToolButtonRightReleased, &quick,
                     [this](int index) { EditToolButton(index); });
}

void OpticsLink::EditToolButton(int index) {
    // A button without a settings dialog gives type 0 and leaves before the access code is asked.
    const int16_t type = optics::EdgeSetToolTypeOf(index);
    if (type == 0) return;
    const std::string entry = shell::AskAccessCode(p_.ui, "Password");
    // The view follows from the button and the code typed: a refusal is told with a message, None
    // ends silently, and the other two differ only in the layout they open.
    switch (optics::ToolButtonEditorView(index, entry, p_.state.IniFileName)) {
    case optics::EditorView::Refused:
        p_.ui.MsgBox(p_.msg(361), platform::vbOKOnly, "");
        break;
    case optics::EditorView::Reduced:
        ShowEdgeSettings(type, false);
        break;
    case optics::EditorView::Full:
        ShowEdgeSettings(type, true);
        break;
    case optics::EditorView::None:
        break;
    }
}

void OpticsLink::WireMenus(shell::MDIFormType& main) {
    // The calibrations take their distance from the two-element distance.
    using optics::OffsetAxis;
    using optics::OffsetKind;
    main.WireItem("mnuImageLineCalibrationXDir",
                  [this] { offsets_->Run(OffsetKind::Line, OffsetAxis::X); });
    main.WireItem("mnuImageLineCalibrationYDir",
                  [this] { offsets_->Run(OffsetKind::Line, OffsetAxis::Y); });
    main.WireItem("mnuImageRoundCalibrationXDir",
                  [this] { offsets_->Run(OffsetKind::Round, OffsetAxis::X); });
    main.WireItem("mnuImageRoundCalibrationYDir",
                  [this] { offsets_->Run(OffsetKind::Round, OffsetAxis::Y); });
    main.WireItem("mnuImageSet", [this] { ShowVideoSettings(); });
}

void OpticsLink::ShowVideoSettings() {
    // A closed dialog may wait for its deletion; each opening reads afresh.
    if (videoSettings_ && !videoSettings_->isVisible()) delete videoSettings_.data();
    if (!videoSettings_) {
        // The dialog works on the image window by reference, so without that window none can be
        // made.
        if (!p_.w.image) return;
        videoSettings_ = new optics::frmSetting(*p_.w.image, p_.state.IniFileName, p_.w.main);
        videoSettings_->setWindowFlag(Qt::Tool);
    }
    videoSettings_->show();
    videoSettings_->raise();
    videoSettings_->activateWindow();
}

void OpticsLink::Connect() {
    scale_->Register(p_.finishTable);
    // SyncLens comes last, so lens values changed by Watch or Progress reach the cycle and the
    // image window within the same notification.
    p_.cycle->AddChangeListener([this] {
        scale_->Watch(*p_.cycle);
        scale_->Progress(*p_.cycle);
        SyncLens();
    });
}

// Copies the image window's loaded calibration into the shared lens state, the opposite direction
// to SyncLens. It has to run before anything calls SyncLens, or the still unfilled lens state
// would overwrite the window's values.
void OpticsLink::TakeImageCalibration() {
    if (!p_.w.image) return;
    const image::ImageSettings& s = p_.w.image->CurrentSettings();
    optics::LensCalibration& l = p_.optics.Lens;
    l.ScaleNo = s.ScaleNo;
    l.ScaleLength = s.ScaleLength;
    l.ScaleLengthX = s.ScaleLengthX;
    l.ScaleLengthY = s.ScaleLengthY;
    l.ScaleAngle = s.ScaleAngle;
    l.Unusable = s.ScaleUnusable;
    l.SaveROx = s.SaveROx;
    l.SaveROy = s.SaveROy;
    p_.optics.Cal_Scalemode = s.Cal_Scalemode;
    p_.optics.Table.Read(p_.state.IniFileName, p_.state.DecimalMark);
    // The rescale state is zeroed first, so the load starts without a table, whatever
    // magnification was in use before.
    optics::RescaleState& r = p_.optics.Rescale;
    r.RescaleFactor = 0;
    r.RescaleCount = 0;
    r.RescaleTableLoaded = 0;
    LoadRescaleTable(l.ScaleNo);
    SyncLens();
}

// Copies one way only, from the lens state outwards, so code that changes the lens state must call
// this afterwards. The cycle must exist, while the image window may be absent. The window does not
// receive the Unusable text here.
void OpticsLink::SyncLens() {
    const optics::LensCalibration& l = p_.optics.Lens;
    p_.cycle->State().ScaleNo = l.ScaleNo;
    if (image::frmIMAGE* w = p_.w.image)
        w->SetLensCalibration(l.ScaleNo, l.ScaleLength, l.ScaleLengthX, l.ScaleLengthY,
                              l.ScaleAngle, l.SaveROx, l.SaveROy);
}

void OpticsLink::ShowLensList(bool selectLayout, bool editing) {
    optics::LensDialogHost host;
    host.GetMsgText = p_.msg;
    host.Set_StatusBar = [this](const std::string& key, const std::string& text) {
        p_.statusBar.Set_StatusBar(key, text);
    };
    host.Get_StatusBar = [this](const std::string& key) { return p_.statusBar.Get_StatusBar(key); };
    host.LoadRescaleTable = [this](int16_t n) { LoadRescaleTable(n); };
    host.LensChangerFitted = [this] { return LensChangerFitted(); };
    // Without an open port the dialog says that it cannot ask for the lens.
    host.LensPort = [this]() -> const optics::LensChangerPort* {
        return lensComm4_.PortOpen() ? &lensPort_ : nullptr;
    };
    // The model is declared before the dialog that refers to it, so it is destroyed after it.
    optics::LensDialogModel model(p_.optics.Lens, p_.optics.Table, std::move(host), p_.ui,
                                  p_.state.AppTitle, p_.state.IniFileName, p_.state.DecimalMark,
                                  selectLayout);
    optics::frmConfigScale dialog(model, p_.msg, p_.w.main);
    dialog.SetEditing(editing);
    dialog.exec();
    // Runs however the dialog was closed, since the model works directly on the shared lens state
    // and may have changed it.
    SyncLens();
}

void OpticsLink::StartScaleCalibration() {
    // The tools' calibration command 8: tool kind 8, no clicked points and
    // no drawn tools, then the arming.
    if (p_.w.image) p_.w.image->RestartScaleCalibration();
    // The image window is reset before the arming, so points left from earlier clicks do not count
    // for the new calibration. Bind must have supplied the tools by now.
    autoTools_->AutoToolsSub(8);
}

void OpticsLink::SetLensScale(double length, double lengthX, double lengthY, double angle) {
    optics::LensCalibration& l = p_.optics.Lens;
    l.ScaleLength = length, l.ScaleLengthX = lengthX, l.ScaleLengthY = lengthY;
    l.ScaleAngle = angle;
    // The Unusable mark belonged to the values just replaced, so it is emptied with them.
    l.Unusable.clear();
    SyncLens();
}

void OpticsLink::TakeLensScale(int16_t n) {
    // The quick panel's zoom keys have always read an uncalibrated 0 as 1.
    optics::TakeLensScale(p_.optics.Lens, p_.state.IniFileName, n, p_.state.DecimalMark, true);
    SyncLens();
}

void OpticsLink::LoadRescaleTable(int16_t n) {
    // A refused table is told with the settings the program could not use:
    // its fits go on unscaled (factor 1), as without a table.
    if (const auto refused =
            optics::LoadRescaleTable(p_.optics.Rescale, n, platform::files::ProgramFolder()))
        platform::profile::NoteReplacedSetting({refused->file,
                                                "line " + std::to_string(refused->line),
                                                refused->field, refused->value, "1"});
}

// Sets which output items can be ticked. The two lists share no item, so their order does not
// matter: LD is enabled, CD is greyed. Boxes in neither list keep their state, and a greyed box
// keeps its tick.
void OpticsLink::SetUpOutputItems() {
    dialogs::frmVEMEASU* panel = p_.w.measu;
    if (!panel) return;
    if (panel->Panel3D3) panel->Panel3D3->setEnabled(false);
    if (panel->Panel3D1) panel->Panel3D1->setText("1");
    for (int box : commands::ItemBoxes("X Y Z I J K U A B Q L S F N XD YD ZD ID JD KD AD BD LD "
                                       "SD LC LS LL SC SS SL NN"))
        if (QCheckBox* c = panel->Check3D(box)) c->setEnabled(true);
    for (int box : commands::ItemBoxes("C W D1 R T P V UD CD CA WA PA VT"))
        if (QCheckBox* c = panel->Check3D(box)) c->setEnabled(false);
}

// Only -1, the Basic True, counts as fitted. Without the measuring window there are no settings to
// ask, and the answer is false.
bool OpticsLink::LensChangerFitted() const {
    return p_.w.vemm && p_.w.vemm->Settings().useNCNT == -1;
}

// Sets up the simulator, the port's callbacks, the changer and finally the open port, in that
// order, so that everything a poll uses is in place once the port is open.
void OpticsLink::OpenLensChanger() {
    if (!LensChangerFitted()) return;
    const std::string ini = p_.state.IniFileName;
    lensSim_.reset();
    if (platform::profile::GetPrivateProfileString("SERIAL", "SimulatedLensChanger", "1", 10,
                                                   ini) != "0") {
        try {
            // The simulator is given the program's camera, and the serial port is pointed at the
            // simulator's device in place of the configured one.
            lensSim_ = std::make_unique<platform::simdevices::LensChangerSim>(&image_.Camera());
            lensComm4_.SetDeviceOverride(lensSim_->Device());
        } catch (const std::exception&) {
            lensSim_.reset(); // no pseudo-terminal: the port opens what the settings name
        }
    }
    // A clock set beforehand is kept. The default one is steady, so a change of the system time
    // neither shortens nor stretches a wait.
    if (!lensClock)
        lensClock = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    // Asking for the count also gives the simulator its turn; a loop that waits on the count thus
    // lets it work on its answer.
    lensPort_.InBufferCount = [this] {
        if (lensSim_) lensSim_->Service();
        return lensComm4_.InBufferCount();
    };
    lensPort_.Input = [this] { return lensComm4_.Input(); };
    lensPort_.Output = [this](const std::string& text) { lensComm4_.Output(text); };
    // Waiting for the changer lets the program's other events run, so handlers can be entered in
    // the middle of a lens change.
    lensPort_.DoEvents = [] { QCoreApplication::processEvents(); };
    // lensClock is looked up at each call, so a clock exchanged later takes effect at once.
    lensPort_.Now = [this] { return lensClock(); };
    optics::LensChangerHost h;
    h.ShowMessage = [this](int16_t number, const std::string& tail) {
        p_.ui.MsgBox(p_.msg(number) + tail, platform::vbOKOnly, p_.state.AppTitle);
    };
    h.Set_StatusBar = [this](const std::string& key, const std::string& text) {
        p_.statusBar.Set_StatusBar(key, text);
    };
    h.LoadRescaleTable = [this](int16_t n) { LoadRescaleTable(n); };
    h.LensChanged = [this] { SyncLens(); };
    changer_ = std::make_unique<optics::LensChanger>(p_.optics.Lens, p_.optics.Table, std::move(h),
                                                     ini, p_.state.DecimalMark);
    // LensChangerFitted was true at the top, which proves that the measuring window exists.
    const measuring::MeasuringSettings& s = p_.w.vemm->Settings();
    // The number and line settings go in before the open that uses them. After a failure the
    // message carries the port's own reason, and the changer object stays, but PollLensChanger
    // passes it by while the port is closed.
    try {
        lensComm4_.SetIniFile(ini);
        lensComm4_.SetCommPort(s.NCNTPortNo);
        lensComm4_.SetSettings(s.NCNTCommSet);
        lensComm4_.SetPortOpen(true);
    } catch (const std::exception& e) {
        p_.ui.MsgBox(p_.msg(1727) + e.what(), platform::vbOKOnly, p_.state.AppTitle);
    }
}

void OpticsLink::BeforeTrigger() {
    image_.KeepFrozenTitle();
    PollLensChanger();
}

void OpticsLink::PollLensChanger() {
    // Costs next to nothing without a changer or an open port, so the tick can call it
    // unconditionally.
    if (!changer_ || !lensComm4_.PortOpen()) return;
    try {
        changer_->Poll(lensPort_);
    } catch (const std::exception&) {
        // A line that fails to read is a changer that does not answer: the
        // query's time runs out and says so.
    }
}

int OpticsLink::LensNow() const {
    return p_.optics.Lens.LensNo;
}

void OpticsLink::ChangeLens(int16_t n) {
    // Without a fitted and set-up changer the request is dropped without a message.
    if (changer_ && LensChangerFitted()) changer_->Change(lensPort_, n);
}

} // namespace app
