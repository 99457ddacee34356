#include "app/DxfLink.h"
#include "programlines/CommandCodes.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <cmath>
#include <utility>

#include "app/AppParts.h"
#include "app/ProgramFileDialog.h"
#include "autotools/AutoTools.h"
#include "counters/PositionReader.h"
#include "drawfiles/DrawMath.h"
#include "kernel/ElemRecord.h"
#include "kernel/Transforms.h"
#include "optics/ImageToStage.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/DeviceLines.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"

namespace codes = partprogram::codes;

namespace app {
namespace {
// Message numbers of the view.
constexpr int16_t kMsgCannotComplete = 1388;
constexpr int16_t kMsgCannotRead = 1863;
constexpr int16_t kMsgDamaged = 1864;
constexpr int16_t kMsgNotANumber = 1865;
constexpr int16_t kMsgTooMany = 1866;
constexpr int16_t kMsgLeftOut = 1869;
constexpr int16_t kMsgBlocks = 1870;
constexpr int16_t kMsgEmpty = 1871;
constexpr int16_t kMsgUnit = 1872;
constexpr int16_t kMsgUnitTakenAsMm = 1873;
constexpr int16_t kMsgOutOfRange = 1874;
constexpr int16_t kMsgHidden = 1875;
constexpr int16_t kMsgHiddenLayers = 1876;
constexpr int16_t kMsgPaperSpace = 1897;
constexpr int16_t kMsgInvisible = 1898;
constexpr int16_t kMsgChooseTool = 1878;
constexpr int16_t kMsgTouchSkipped = 1867;
constexpr int16_t kMsgLearnOff = 420;
constexpr int16_t kMsgLoaded = 279;
constexpr int16_t kMsgNoEntity = 10;

// The lens check's step naming the lens the drawing is shown at.
std::string LensCheckLine(const std::string& lens) {
    return "#" + std::string(codes::kEdgeOffsetCal) + ".S" + lens;
}
} // namespace

std::string DxfLink::Msg(int16_t n) const {
    return p_.msg(n);
}

// Why a drawing was refused, with the file and the place in it.
std::string DxfLink::RefusalText(const drawfiles::DxfReadResult& read,
                                 const std::string& path) const {
    using F = drawfiles::DxfReadFault;
    const int16_t why = read.Fault == F::CannotOpen        ? kMsgCannotRead
                        : read.Fault == F::NotANumber      ? kMsgNotANumber
                        : read.Fault == F::OutOfRange      ? kMsgOutOfRange
                        : read.Fault == F::TooManyEntities ? kMsgTooMany
                                                           : kMsgDamaged;
    return Msg(kMsgCannotComplete) + "\n" + Msg(why) + "\n" + path + "\n" + read.Detail;
}

// What the view leaves out of the drawing just opened (kinds it does not
// draw, paper space, entities marked invisible, blocks, what lies on frozen
// or switched-off layers), and the unit
// its header names when that is not the millimetre the view takes: one
// message, or none for a drawing the view shows whole.
std::string DxfLink::OpeningNotes(const drawfiles::DxfReadResult& read) const {
    auto list = [](const drawfiles::DxfKindCounts& counts) {
        std::string t;
        for (const auto& [kind, n] : counts)
            t += (t.empty() ? "" : ", ") + kind + " " + std::to_string(n);
        return t;
    };
    std::string notes;
    if (read.Entities.empty()) notes = Msg(kMsgEmpty);
    if (!read.LeftOut.empty() || !read.PaperSpace.empty() || !read.Invisible.empty() ||
        read.Blocks > 0) {
        if (!notes.empty()) notes += "\n";
        notes += Msg(kMsgLeftOut);
        if (!read.LeftOut.empty()) notes += "\n" + list(read.LeftOut);
        if (!read.PaperSpace.empty())
            notes += "\n" + Msg(kMsgPaperSpace) + " " + list(read.PaperSpace);
        if (!read.Invisible.empty())
            notes += "\n" + Msg(kMsgInvisible) + " " + list(read.Invisible);
        if (read.Blocks > 0)
            notes += "\n" + Msg(kMsgBlocks) + " " + std::to_string(read.Blocks) + " (" +
                     list(read.BlockContents) + ")";
    }
    if (!read.Hidden.empty()) {
        if (!notes.empty()) notes += "\n";
        std::string layers;
        for (const std::string& name : read.HiddenLayers)
            layers += (layers.empty() ? "" : ", ") + name;
        notes += Msg(kMsgHidden) + "\n" + list(read.Hidden) + "\n" + Msg(kMsgHiddenLayers) + " " +
                 layers;
    }
    // 0 is a drawing without a unit, 4 the millimetre.
    if (read.InsUnits > 0 && read.InsUnits != 4) {
        if (!notes.empty()) notes += "\n";
        const std::string name = drawfiles::DxfUnitName(read.InsUnits);
        notes += Msg(kMsgUnit) + " " + (name.empty() ? "" : name + " ") + "($INSUNITS " +
                 std::to_string(read.InsUnits) + ")" + Msg(kMsgUnitTakenAsMm);
    }
    return notes;
}

void DxfLink::WireMenus(shell::MDIFormType& main) {
    main.WireItem("mnuOpenDXFOn", [this] { mnuOpenDXFOn_Click(); });
}

void DxfLink::mnuOpenDXFOn_Click() {
    const std::string path = ChooseProgramFile(p_.w.main, FileChoice::Open, "CMDialog1",
                                               "Open DXF Graph", "DXF File (*.dxf *.DXF)");
    if (path.empty()) return;
    // Only a name ending in dxf, in any letter case, opens the view.
    if (platform::basic::UCase(platform::basic::Right(path, 3)) != "DXF") return;
    OpenDrawing(path);
}

bool DxfLink::OpenDrawing(const std::string& path) {
    // The file is read before anything changes: a refused file leaves the
    // camera window and the machine as they were.
    const drawfiles::DxfReadResult read = drawfiles::ReadDxfFile(path);
    if (!read.Ok()) {
        p_.ui.MsgBox(RefusalText(read, path), platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    path_ = path;
    if (!view_) {
        view_ = new drawfiles::glDxfDisplay();
        view_->onExit = [this] { ExitDxfView(); };
        view_->onClosed = [this] { Closed(); };
        view_->Scene().TakeEntityAsPoint = [this](int n) { TakeDxfEntityAsPoint(n); };
        view_->onBeforeMouse = [this] {
            drawfiles::DxfScene& s = view_->Scene();
            s.FixedPointCount = p_.state.FixedPointCount;
            s.AutoToolKind = autoTools_->AutoToolKind();
        };
        view_->onFixedCountCleared = [this] { p_.state.FixedPointCount = false; };
        view_->onDoubleClick = [this] { DoubleClicked(); };
        view_->onLensChoice = [this] { mnuLensChoice(); };
        // However the window goes, the scales count again.
        QObject::connect(view_, &QObject::destroyed, [this] { simulate_ = false; });
        // Where the camera picture stood.
        QRect where(0, 0, 660, 520);
        if (p_.w.image)
            if (QWidget* sub = p_.w.image->parentWidget()) where = sub->geometry();
        p_.w.ShowChild(view_, where);
    }
    if (p_.w.image)
        if (QWidget* sub = p_.w.image->parentWidget()) sub->hide();
    if (p_.w.main) p_.w.main->SetItemEnabled("mnuImage", false);
    drawfiles::DxfScene& scene = view_->Scene();
    // The drawing has no heights: the simulated stage stays at the height
    // the camera stands at, so a program taught on the drawing keeps the
    // camera there instead of driving it down to the drawing's Z 0.
    if (!simulate_) {
        float x = 0, y = 0, z = 0;
        try {
            counters::GetScalePosi(p_.counters.Context(), x, y, z, 0, 0);
            scene.glCenterZ = z;
        } catch (const std::exception&) {
        }
    }
    scene.Reset();
    scene.Mode = "Simulate";
    // The drawing's coordinates are machine coordinates: the work system is
    // the machine's while the view is open, as the view shows it. The one in
    // force before is held for the view's close (a second drawing opened in
    // the view keeps what the first one held).
    kernel::KernelState& ks = p_.kernel;
    if (!simulate_)
        held_ =
            HeldSystem{{ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ},
                       {ks.WcsZL, ks.WcsZM, ks.WcsZN},
                       {ks.WcsXL, ks.WcsXM, ks.WcsXN},
                       p_.w.counter && p_.w.counter->OptWCS && p_.w.counter->OptWCS->isChecked()};
    ks.WcsOrgX = ks.WcsOrgY = ks.WcsOrgZ = 0;
    ks.WcsZL = ks.WcsZM = 0, ks.WcsZN = 1;
    ks.WcsXL = 1, ks.WcsXM = ks.WcsXN = 0;
    simulate_ = true;
    p_.statusBar.Set_StatusBar("RUN_V", "Simulate");
    if (p_.w.counter && p_.w.counter->OptMCS) p_.w.counter->OptMCS->setChecked(true);
    scene.AutoToolKind = autoTools_->AutoToolKind();
    view_->ShowDrawing(read.Entities);
    if (const std::string notes = OpeningNotes(read); !notes.empty())
        p_.ui.MsgBox(notes, platform::vbInformation, p_.state.AppTitle);
    return true;
}

void DxfLink::DxfCentre(float& x, float& y, float& z) const {
    if (!view_) return;
    const drawfiles::DxfScene& s = const_cast<drawfiles::glDxfDisplay&>(*view_).Scene();
    x = s.glCenterX, y = s.glCenterY, z = s.glCenterZ;
}

void DxfLink::DxfShowWcs(bool wcs) {
    if (!view_ || !simulate_) return;
    drawfiles::DxfScene& s = view_->Scene();
    s.ShowWCS = wcs;
    if (wcs) {
        const kernel::KernelState& ks = p_.kernel;
        s.Wcs = {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM,
                 ks.WcsZN,   ks.WcsXL,   ks.WcsXM,   ks.WcsXN};
        s.ConvertPtsToWC();
    }
    view_->ReDrawOpenGL();
}

void DxfLink::MoveCentreTo(float x, float y, float z) {
    if (!view_) return;
    drawfiles::DxfScene& s = view_->Scene();
    s.SetViewCenter(x, y);
    s.glCenterX = x, s.glCenterY = y, s.glCenterZ = z;
    s.SetDxfProjection();
    view_->ReDrawOpenGL();
}

bool DxfLink::ReplayMoveLine(const std::string& line, const std::string& code) {
    if (!view_) return false;
    if (code == "G03") {
        p_.ui.MsgBox(Msg(kMsgTouchSkipped) + "\n" + line, platform::vbInformation,
                     p_.state.AppTitle);
        return true;
    }
    if (code != "G01" && code != "G13" && code != "G09") return false;
    const drawfiles::DxfScene& s = view_->Scene();
    std::optional<partprogram::LinePoint> to;
    if (code == "G13")
        to = partprogram::ReadPointXYZ(line);
    else if (!(to = partprogram::ReadControllerMove(line)))
        to = partprogram::ReadMoveXY(line);
    if (!to) {
        // A target that is no number moves nothing.
        p_.ui.MsgBox(Msg(kMsgCannotComplete) + "\n" + line, platform::vbExclamation,
                     p_.state.AppTitle);
        return true;
    }
    float x = to->x, y = to->y, z = line.find('Z') == std::string::npos ? s.glCenterZ : to->z;
    // Taught lines hold work coordinates unless the tools were taught in machine ones.
    if (!p_.w.image || p_.w.image->ToolsInWorkSystem()) {
        try {
            kernel::WorkToMachPoint(p_.kernel, x, y, z);
        } catch (const std::exception&) {
            return true;
        }
    }
    MoveCentreTo(x, y, z);
    return true;
}

void DxfLink::TakeDxfEntityAsPoint(int entity) {
    if (!view_ || !p_.cycle) return;
    const auto& sim = view_->Scene().SimEntities();
    if (entity < 1 || entity > static_cast<int>(sim.size())) return;
    measuring::CommandCycle& cycle = *p_.cycle;
    kernel::KernelState& ks = p_.kernel;
    const double remaining = cycle.RemainingPoints();
    const double slot = platform::basic::RoundHalfEven(ks.MeasuPtCount - remaining + 1);
    if (!(slot >= 0 && slot <= kernel::kPointBufLast)) return;
    const drawfiles::DxfEntityRecord& e = sim[static_cast<size_t>(entity - 1)];
    // A point taken from the drawing is never a touch: a touch mark left
    // from an earlier probed command must not compensate it.
    p_.counters.State().ProbeTouched = false;
    kernel::ElemRecord& p = ks.PointBuf[static_cast<size_t>(slot)];
    p.Type = e.Type;
    for (int i = 1; i <= 12; ++i)
        p.V(i) = e.V_(i);
    kernel::BufElemToInch(ks, static_cast<int16_t>(slot));
    if (remaining > 0) {
        cycle.CountDownTo(static_cast<int32_t>(platform::basic::RoundHalfEven(remaining)) - 1);
    }
}

void DxfLink::DoubleClicked() {
    if (!view_ || !p_.cycle || !autoTools_->Engine()) return;
    drawfiles::DxfScene& scene = view_->Scene();
    const bool lineTool = autoTools_->AutoToolKind() == 1;
    const auto& sim = scene.SimEntities();
    const int n = scene.PickedEnt;
    const bool onEntity = scene.PickValid && n >= 1 && n <= static_cast<int>(sim.size());
    const std::string type = onEntity ? sim[static_cast<size_t>(n - 1)].Type : std::string();
    // Teaching records the search tool of the element: without it chosen
    // there is no step to teach (the command still counts the drawing's
    // points one by one), and the operator is told which tool to choose.
    if (scene.Mode == "SimLearn" && !lineTool && (type == "LI" || type == "CI" || type == "AR") &&
        !drawfiles::SearchToolFits(autoTools_->AutoToolKind(), type)) {
        // Named as the panel shows it: the button's caption and its tab.
        const auto tool = quickpanel::frmVEQUICK::ToolButtonOf(
            static_cast<int16_t>(drawfiles::SearchToolFor(type)));
        p_.ui.MsgBox(Msg(kMsgChooseTool) + " " + tool.caption + " (" + tool.tab + ")",
                     platform::vbInformation, p_.state.AppTitle);
        return;
    }
    if (!onEntity || p_.state.FixedPointCount) {
        if (lineTool) p_.ui.MsgBox(Msg(kMsgNoEntity), platform::vbOKOnly, p_.state.AppTitle);
        return;
    }
    const drawfiles::DxfEntityRecord& S = sim[static_cast<size_t>(n - 1)];
    if (S.Type != "LI" && S.Type != "CI" && S.Type != "AR") return;
    autotools::AutoTools& engine = *autoTools_->Engine();
    const autotools::ImageCalibration cal = autoTools_->Calibration();
    if (!cal.Calibrated()) {
        p_.ui.MsgBox(Msg(kMsgCannotComplete), platform::vbExclamation, p_.state.AppTitle);
        return;
    }
    // The camera stands on the simulated stage: tools in its pixels.
    float x0 = 0, y0 = 0, z0 = 0;
    autoTools_->StagePosition(x0, y0, z0);
    autotools::ImageCalibration at = cal;
    at.SaveROx = x0, at.SaveROy = y0;
    auto pixel = [&](double x, double y, float& px, float& py) {
        at.PosiToPixelD(x, y);
        px = static_cast<float>(x), py = static_cast<float>(y);
    };
    // Half the width of the band the tool searches, pixels and millimetres.
    const double minDis = p_.w.image ? p_.w.image->CurrentSettings().Text_minDis_max : 5;
    const double b = 1.2 * 2 * minDis, bmm = b / cal.ScaleLength;
    imagetools::ToolSet& t = autoTools_->Tools();
    const std::string& code = p_.cycle->State().CurMeasuCode;
    if (S.Type == "LI") {
        autoTools_->StartCommand(std::string(codes::kLine));
        const double L = S.V_(4), M = S.V_(5), len = S.V_(7);
        const double ax = S.V_(1) - bmm * M, ay = S.V_(2) + bmm * L;
        const double bx = S.V_(1) + bmm * M, by = S.V_(2) - bmm * L;
        pixel(ax, ay, t.BoxToolX1, t.BoxToolY1);
        pixel(bx, by, t.BoxToolX2, t.BoxToolY2);
        pixel(bx + L * len, by + M * len, t.BoxToolX3, t.BoxToolY3);
        pixel(ax + L * len, ay + M * len, t.BoxToolX4, t.BoxToolY4);
        engine.DrawnLineAtStage(S.V_(1), S.V_(2), L, M, len, x0, y0);
    } else if (S.Type == "CI") {
        if (code != codes::kEdgeOffsetCal && code != codes::kScaleCheck)
            autoTools_->StartCommand(std::string(codes::kCircle));
        pixel(S.V_(1), S.V_(2), t.CircleToolCX, t.CircleToolCY);
        const double R = S.V_(7) / 2 * cal.ScaleLength;
        t.CircleToolR1 = static_cast<float>(R - b), t.CircleToolR2 = static_cast<float>(R + b);
        engine.DrawnCircleAtStage(S.V_(1), S.V_(2), S.V_(7) / 2, x0, y0);
    } else {
        autoTools_->StartCommand(std::string(codes::kArc));
        pixel(S.V_(1), S.V_(2), t.ArcToolCX, t.ArcToolCY);
        const double R = S.V_(10) / 2 * cal.ScaleLength;
        t.ArcToolR1 = static_cast<float>(R - b), t.ArcToolR2 = static_cast<float>(R + b);
        // Image rows grow downwards: the arc's angles turn the other way.
        const double theta = drawfiles::CalPolarAngle(S.V_(7), S.V_(8)), sweep = S.V_(11);
        t.ArcToolA1 = static_cast<float>(2 * platform::basic::kPi - theta - sweep);
        t.ArcToolA2 = static_cast<float>(t.ArcToolA1 + sweep);
        engine.DrawnArcAtStage(S.V_(1), S.V_(2), S.V_(10) / 2, theta, sweep, x0, y0);
    }
}

void DxfLink::TeachingSwitched(bool teaching) {
    if (!view_ || !simulate_) return;
    drawfiles::DxfScene& scene = view_->Scene();
    if (teaching == (scene.Mode == "SimLearn")) return;
    scene.Mode = teaching ? "SimLearn" : "Simulate";
    // The run mode stays teaching (or not) for the rest of the program; the
    // panel tells the operator the drawing is what is taught on.
    p_.statusBar.Set_StatusBar("RUN_V", scene.Mode);
    ReadDrawing(teaching ? drawfiles::DxfReadMode::SimLearn : drawfiles::DxfReadMode::Simulate);
    // The taught program starts on the lens the drawing is shown at.
    if (teaching)
        program_.Program().Append(LensCheckLine(platform::basic::Str(p_.optics.Lens.ScaleNo)));
}

void DxfLink::mnuLensChoice() {
    if (!view_) return;
    // The lens list, to choose from only.
    if (ShowLensList) ShowLensList();
    ReadDrawing(drawfiles::DxfReadMode::SimLearn);
    program_.Program().Append(LensCheckLine(platform::basic::Str(p_.optics.Lens.ScaleNo)));
}

bool DxfLink::ReadDrawing(drawfiles::DxfReadMode mode) {
    if (!view_) return false;
    drawfiles::DxfScene& scene = view_->Scene();
    // Stage millimetres to camera pixels with Y mirrored about the
    // horizontal cross line, and back, at the current lens.
    optics::ReferencePoint ref;
    if (p_.w.image) {
        const QPointF cross = p_.w.image->CrossPoint();
        ref.Cx = static_cast<float>(cross.x()), ref.Cy = static_cast<float>(cross.y());
    }
    const optics::LensCalibration lens = p_.optics.Lens;
    drawfiles::DxfPixelFrame frame;
    frame.PosiToPixelMirY = [lens, ref](float& x, float& y) {
        optics::PosiToPixelMirY(lens, ref, x, y);
    };
    frame.PixelMirYToPosi = [lens, ref](float& x, float& y) {
        optics::PixelMirYToPosi(lens, ref, x, y);
    };
    frame.ScaleLength = lens.ScaleLength > 0 ? lens.ScaleLength : 1;
    scene.Pixels = frame;
    const drawfiles::DxfReadResult read = drawfiles::ReadDxfFile(path_, mode, &frame);
    if (!read.Ok()) {
        // The drawing shown stays.
        p_.ui.MsgBox(RefusalText(read, path_), platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    view_->ShowDrawing(read.Entities);
    return true;
}

void DxfLink::ExitDxfView() {
    if (view_)
        p_.w.UnloadChild(view_);
    else
        Closed();
}

// Any close of the view, by "Exit" or by the window's close box.
void DxfLink::Closed() {
    const bool learning = view_ && view_->Scene().Mode == "SimLearn";
    simulate_ = false;
    // Teaching on the drawing ends with the view, as its "Exit" ends it:
    // never left on under a caption that says it is off.
    if (learning && p_.statusBar.GetRunMode() == shell::RunMode::Teaching) program_.learn_Click();
    // The stage is the machine's again, and so is the work system in force
    // before the view opened, shown as it was shown then.
    if (const std::optional<HeldSystem> held = std::exchange(held_, std::nullopt)) {
        kernel::KernelState& ks = p_.kernel;
        ks.WcsOrgX = held->org[0], ks.WcsOrgY = held->org[1], ks.WcsOrgZ = held->org[2];
        ks.WcsZL = held->z[0], ks.WcsZM = held->z[1], ks.WcsZN = held->z[2];
        ks.WcsXL = held->x[0], ks.WcsXM = held->x[1], ks.WcsXN = held->x[2];
        if (held->showWork && p_.w.counter && p_.w.counter->OptWCS)
            p_.w.counter->OptWCS->setChecked(true);
    }
    if (p_.w.main) p_.w.main->SetItemEnabled("mnuImage", true);
    if (p_.w.image)
        if (QWidget* sub = p_.w.image->parentWidget()) sub->show();
    // The machine measures again: the panel shows the caption of a loaded
    // program, unless a run still holds the panel.
    if (shell::IsNormalRunMode(p_.statusBar.GetRunMode()))
        p_.statusBar.Set_StatusBar("RUN_V", Msg(kMsgLoaded));
    if (p_.statusBar.GetRunMode() != shell::RunMode::Teaching && p_.w.main)
        p_.w.main->SetItemCaption("learn", Msg(kMsgLearnOff));
}

} // namespace app
