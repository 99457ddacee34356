/*
 * Connects the 3-D view with the rest of the program: it makes the view window on first use, wires
 * its menu items and turns requests to draw into calls on the mesh builder and the graph store.
 * Drawing one element goes through PrepareBuilder, which brings settings, sphere meshes and work
 * system up to date, and then hands the values over in the store's DrawD. Whole-table redraws read
 * element memory through a cursor whose row outlives the call. Redrawing and zooming do nothing
 * without a view, while most menu items create it. NewGraph puts the shared state back to its
 * start and enables the exports.
 */
#include "app/View3DLink.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/AppParts.h"
#include "constructions/CurveCapture.h"
#include "drawfiles/DxfWriter.h"
#include "drawfiles/GerberWriter.h"
#include "drawfiles/IgesWriter.h"
#include "kernel/ElementMemory.h"
#include "kernel/Recall.h"
#include "kernel/Transforms.h"
#include "measuring/LogPrintout.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "view3d/DimFigures.h"
#include "view3d/ViewDialogs.h"

namespace app {

namespace {
// The element table of element memory, its cursor on one row.
class MemoTableCursor : public view3d::ElemTableCursor {
public:
    // The row is a reference to the caller's variable, so the position stays when this short-lived
    // cursor is gone and the next one continues from it.
    MemoTableCursor(kernel::ElementMemory* memory, int16_t& row) : m_(memory), row_(row) {}
    bool MoveTo(int n) override {
        // The range is tested before the number is narrowed to 16 bits. A number out of range or a
        // row that cannot be read leaves the cursor where it was.
        if (!m_ || n < kernel::kElemMemoFirst || n > kernel::kElemMemoLast) return false;
        if (!m_->Read(static_cast<int16_t>(n))) return false;
        row_ = static_cast<int16_t>(n);
        return true;
    }
    std::optional<view3d::ElemTableRow> Current() override {
        // The row is read again at each call instead of being kept from MoveTo. Without memory or
        // without the row the answer is empty.
        if (!m_) return std::nullopt;
        const auto row = m_->Read(row_);
        if (!row) return std::nullopt;
        return view3d::ElemTableRow{row->Symbol, row->D};
    }

private:
    kernel::ElementMemory* m_;
    int16_t& row_;
};
} // namespace

namespace {
// The settings' place of the view is free where it lies on the frame, which
// is maximised on its screen, and over none of the child windows there.
bool PlaceFree(const AppWindows& w, const QRect& where) {
    // The size is a fallback for a frame without a screen. The rectangle starts at 0, 0 because
    // the places compared with it are relative to the frame.
    QRect frame(0, 0, 1280, 900);
    if (const QScreen* screen = w.main->screen()) frame.setSize(screen->availableGeometry().size());
    // Touching the frame in part is enough; only a place wholly outside is refused here.
    if (!frame.intersects(where)) return false;
    // Hidden windows and the view's own window do not count as obstacles.
    for (QMdiSubWindow* sub : w.main->MdiArea()->subWindowList())
        if (sub->widget() != w.canvas.data() && !sub->isHidden() &&
            sub->geometry().intersects(where))
            return false;
    return true;
}
} // namespace

View3DLink::View3DLink(AppParts& parts, std::function<kernel::ElementMemory*()> memory,
                       ProgramSeam& program, ReportSeam& report)
    : p_(parts), program_(program), report_(report), memory_(std::move(memory)) {
    // Kept as a function object so that it can be replaced. Callers rely on an empty string for a
    // cancelled choice.
    ChooseFile = [this](bool save) {
        QWidget* parent = p_.w.canvas ? static_cast<QWidget*>(p_.w.canvas) : p_.w.vemm.data();
        // The open offers both kinds and starts on the second, the text
        // drawings this program writes.
        QString textDrawings = "VGR File (*.vgr)";
        // The save offers every type it writes; the name's ending chooses.
        QString saveTypes =
            "Graph File (*.vgr);;DXF File (*.DXF);;IGES file (*.IGS);;BMP File (*.BMP)";
        // Asked each time the dialog opens, so a changed setting shows at the next save.
        if (GerberAllowed()) saveTypes += ";;Gerber File (*.gbr)";
        if (!save)
            return QFileDialog::getOpenFileName(parent, "Open Graph", {},
                                                "VGP File (*.vgp);;" + textDrawings, &textDrawings)
                .toStdString();
        // The save starts in the program folder, where the program's own
        // files are.
        QFileDialog dialog(parent, "Save Graph File",
                           QString::fromStdString(platform::files::ProgramFolder().string()),
                           saveTypes);
        dialog.setObjectName("CMDialog1");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A name typed without an ending takes the one of the chosen type,
        // which then decides what is written.
        auto endingOf = [](const QString& filter) {
            // From "DXF File (*.DXF)" this takes "DXF": the three characters "(*." are skipped and
            // the text ends at the bracket. A filter without that pattern gives an empty ending.
            const qsizetype at = filter.indexOf("(*.");
            return at < 0 ? QString() : filter.mid(at + 3).section(')', 0, 0);
        };
        // Set once by hand, because the signal connected below comes only when the operator picks
        // another type.
        dialog.setDefaultSuffix(endingOf(dialog.selectedNameFilter()));
        // The function holds the dialog by reference, which is sound since the connection ends
        // with the dialog that sends the signal.
        QObject::connect(&dialog, &QFileDialog::filterSelected,
                         [&dialog, endingOf](const QString& filter) {
                             dialog.setDefaultSuffix(endingOf(filter));
                         });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        const QString name = dialog.selectedFiles().front();
        return name.toStdString();
    };
}

// Gives the view and makes it first when there is none, so callers need no test. Code that must
// not open a window tests p_.w.canvas itself.
view3d::Dx7Canvas& View3DLink::Window() {
    if (!p_.w.canvas) {
        p_.w.canvas = new view3d::Dx7Canvas(p_.graph, *this);
        // Placement of the settings, in twips.
        auto twips = [this](const char* key, const char* def) {
            // A place or size beyond any screen (100000 pixels) reads as the
            // key's default, told among the replaced settings.
            const double v = platform::profile::GetCheckedNumber("SYSTEM", key, def, 256,
                                                                 SettingsFile(), {-1.5e6, 1.5e6});
            // Fifteen twips make one pixel: the default left of 9630 becomes 642, the default
            // height of 6075 becomes 405.
            return platform::basic::ClampToInt(v / 15, -100000, 100000);
        };
        // A negative place is moved to the edge, and a side is at least 120 pixels, so the window
        // cannot start too small to use.
        const int top = std::max(0, twips("GraphPosiTop", "15"));
        const int left = std::max(0, twips("GraphPosiLeft", "9630"));
        const int height = std::max(120, twips("GraphHeight", "6075"));
        const int width = std::max(120, twips("GraphWidth", "5720"));
        // Beside the measuring window where the settings place it off the
        // frame or over a window already there. The frame is measured by the
        // screen it is maximised on, so that the place is the same whether
        // or not the frame is on the screen yet.
        QRect where(left, top, width, height);
        // Moving keeps the size; then the bottom may be pulled up to one pixel above the counter
        // window. It stops at top + 119, which in a QRect is a height of 120. With the top at 0, a
        // counter window at 300 gives the bottom 299, one at 80 gives 119.
        if (p_.w.main && !PlaceFree(p_.w, where)) {
            where.moveTo(p_.w.rightColumn, 0);
            // In that column it ends above the counter window, whose title
            // bar it would hide.
            if (QWidget* counter = p_.w.counter ? p_.w.counter->parentWidget() : nullptr)
                if (where.intersects(counter->geometry()))
                    where.setBottom(std::max(where.top() + 119, counter->geometry().top() - 1));
        }
        // Without a main frame the view is shown as it is, and the place worked out above is not
        // applied.
        if (p_.w.main)
            p_.w.ShowChild(p_.w.canvas, where);
        else
            p_.w.canvas->show();
    }
    return *p_.w.canvas;
}

void View3DLink::WireMenus(shell::MDIFormType& main) {
    // Stored first, because EnableExports below and NewGraph later reach the menu through it and
    // skip their menu work while it is null.
    main_ = &main;
    auto wire = [&](const char* item, std::function<void()> action) {
        main.WireItem(item, std::move(action));
    };
    // The save and export items are usable while a drawing is in the view
    // (the Gerber-style one only where the settings allow it).
    for (const char* item :
         {"mnuGraphfile", "mnuDXFfile", "mnuSaveIGES", "mnuSaveBmp", "mnuGraphEditSaveBmp"})
        main.SetItemCondition(item, [this] { return drawingOpen_; });
    // The conditions look at the state when they are asked, not at its value during wiring.
    main.SetItemCondition("mnuSaveRs274", [this] { return drawingOpen_ && GerberAllowed(); });
    wire("mnuGraphOpen", [this] { OpenDrawingCommand(); });
    wire("mnuGraphfile", [this] { SaveDrawingCommand(); });
    wire("mnuCanvasPrint", [this] { PrintCanvas(); });
    // PrintCanvas alone returns without printing when there is no view, so this item makes one
    // first.
    wire("mnuGraphEditPrint", [this] {
        Window(); // the view is made on first use
        PrintCanvas();
    });
    wire("mnuDXFfile", [this] { ExportFrom("DXF"); });
    wire("mnuSaveIGES", [this] { ExportFrom("IGS"); });
    wire("mnuSaveRs274", [this] { ExportFrom("GBR"); });
    wire("mnuSaveBmp", [this] { ExportFrom("BMP"); });
    wire("mnuGraphEditSaveBmp", [this] { ExportFrom("BMP"); });
    // No drawing is open at the start; NewGraph switches the items on.
    EnableExports(false);
    // Each of these goes through Window() when it is chosen, not when it is wired, so a view made
    // later is still found.
    wire("mnuZoomAll", [this] { Window().mnuZoomAll_Click(); });
    wire("mnuMousePick", [this] { Window().mnuMousePick_Click(); });
    wire("mnuMouseZoom", [this] { Window().mnuMouseZoom_Click(); });
    wire("mnuMouseRotate", [this] { Window().mnuMouseRotate_Click(); });
    wire("mnuMouseMove", [this] { Window().mnuMouseMove_Click(); });
    wire("mnuMouseSelect", [this] { Window().mnuMouseSelect_Click(); });
    wire("mnuFullShape", [this] { Window().mnuFullShape_Click(); });
    wire("mnuOutLine", [this] { Window().mnuOutLine_Click(); });
    wire("mnuElemColor", [this] { Window().mnuElemColor_Click(); });
    wire("mnuDelElem", [this] { Window().mnuDelElem_Click(); });
    wire("mnuDrawPlantSet", [this] {
        auto* dlg = new view3d::frmDrawPlantSet(Window(), Msg(1011), p_.w.main);
        dlg->show();
    });
    wire("mnuInputDraw", [this] {
        // The dialog works in the work system while drawing needs machine coordinates, so it gets
        // the two conversions as hooks and need not know the kernel.
        view3d::Dx7InputDraw::Hooks hooks;
        // A work system that cannot be inverted is reported; the values stay.
        hooks.WorkToMachPoint = [this](float& x, float& y, float& z) {
            try {
                kernel::WorkToMachPoint(p_.kernel, x, y, z);
            } catch (const std::exception& e) {
                Report(e.what());
            }
        };
        hooks.WorkToMachDir = [this](float& x, float& y, float& z) {
            try {
                kernel::WorkToMachDir(p_.kernel, x, y, z);
            } catch (const std::exception& e) {
                Report(e.what());
            }
        };
        hooks.CurveRefused = [this] {
            p_.ui.MsgBox(Msg(1465), platform::vbOKOnly, p_.state.AppTitle);
        };
        hooks.ValueRefused = [this] { RefuseValue(); };
        hooks.OkText = Msg(7);
        hooks.CancelText = Msg(11);
        (new view3d::Dx7InputDraw(p_.graph.store, hooks, p_.w.main))->show();
    });
    wire("mnuLightSet", [this] {
        // The dialog is shown without waiting for it, so the refusal hook has to be set before
        // show.
        auto* d = new view3d::Dx7LightSet(Window(), Msg(7), Msg(11), p_.w.main);
        d->Refused = [this] { RefuseValue(); };
        d->show();
    });
    wire("mnuProcesStep", [this] {
        auto* d = new view3d::Dx7ProcesStep(Window(), Msg(7), Msg(11), p_.w.main);
        d->Refused = [this] { RefuseValue(); };
        d->show();
    });
    // The menu may lack this item, and then there is nothing to wire. It is made checkable first
    // because the action reads its check mark.
    if (QAction* dispNo = main.MenuItem("mnuDispNo")) {
        dispNo->setCheckable(true);
        wire("mnuDispNo", [this, dispNo] {
            // The store's flags use -1 for on and 0 for off.
            p_.graph.store.SetDispNoAll(dispNo->isChecked() ? -1 : 0);
            ReDraw();
        });
    }
}

// --- drawing ---------------------------------------------------------------------

void View3DLink::NewGraph() {
    // Taken first, so that starting a drawing opens the view when there is none; the caption, zoom
    // and pick mode below need it.
    view3d::Dx7Canvas& w = Window();
    view3d::GraphStore& s = p_.graph.store;
    // The output flags belong to the measuring cycle, not to the drawing, and are cleared with it
    // so that none from the former drawing carries over.
    auto& fl = p_.cycle->State().Flags;
    for (int16_t* flag :
         {&fl.OutFlagX, &fl.OutFlagY, &fl.OutFlagA, &fl.OutFlagC, &fl.OutFlagAD, &fl.OutFlagB,
          &fl.OutFlagBD, &fl.OutFlagXD, &fl.OutFlagYD, &fl.OutFlagL, &fl.OutFlagD1, &fl.OutFlagR,
          &fl.OutFlagLC, &fl.OutFlagLD, &fl.OutFlagLS, &fl.OutFlagLL, &fl.OutFlagCA})
        *flag = 0;
    s.ResetPlotWindow();
    // While this is 0, BeginCurve makes a record for a curve but does not count it as a step of
    // the drawing.
    s.GraphFileLoaded = 0;
    p_.kernel.WorkPlane = 1;
    w.SetCaption("Tav25D Graph");
    // The work system becomes the machine system: origin 0, Z axis (0, 0, 1), X axis (1, 0, 0).
    p_.kernel.WcsOrgX = p_.kernel.WcsOrgY = p_.kernel.WcsOrgZ = 0;
    p_.kernel.WcsZL = 0, p_.kernel.WcsZM = 0, p_.kernel.WcsZN = 1;
    p_.kernel.WcsXL = 1, p_.kernel.WcsXM = 0, p_.kernel.WcsXN = 0;
    // Emptied here and filled again from the kernel by the next PrepareBuilder.
    s.Wcs = {};
    s.GraphMeasuNo = 0;
    s.GraphStepNo = 0;
    s.SelGraphIdx = 0;
    s.ClearGraphStore();
    s.VertexCount = 0;
    s.PrevSelGraphIdx = 1;
    p_.cycle->Set_MeasuNo(1);
    report_.Document().ResultRingFirst = 0;
    report_.Document().ResultRingLast = 0;
    // With -1 a drawing counts as open; RedrawAfterCoordCommand and DrawCrossLine do nothing for
    // any other value.
    p_.graph.view.DrawingOpen = -1;
    if (main_) {
        main_->SetItemCaption("mnuStartDrawing", p_.msg(712));
        main_->SetItemEnabled("mnuGraphfile", true);
        EnableExports(true);
    }
    if (p_.w.edit) p_.w.edit->cmdNew_Click();
    // The counter is switched to machine coordinates through its own button, so that its display
    // follows. It is left alone when already there.
    if (p_.w.counter && !p_.counters.State().Sts_MCS) p_.w.counter->OptMCS->click();
    // The dimension figures have nothing to draw until the next report.
    report_.State().RptElemRecs[1].Type.clear();
    report_.State().RptElemRecs[2].Type.clear();
    w.mnuZoomAll_Click();
    w.mnuMousePick_Click();
    report_.Document().CurResultTextNo = 1;
}

// Has to run before anything is built, as the builder keeps copies of the settings and does not
// ask for them. Calling it again is cheap: the sphere files are not read a second time.
void View3DLink::PrepareBuilder() {
    view3d::MeshBuilder& b = p_.graph.builder;
    // Without the measuring window the builder keeps the values it had.
    if (p_.w.vemm) {
        b.CurveType = p_.w.vemm->Settings().CurveType;
        b.ArcAsCircle = p_.cycle && p_.cycle->TakesArcAsCircle();
    }
    // The state is 0 before the first try, 1 when the meshes are loaded and -1 when that failed. A
    // failure is thus reported once and not at every element.
    if (sphereState_ == 0) {
        std::string error;
        const auto folder = platform::files::ProgramFolder();
        sphereState_ = view3d::LoadSphereMeshes((folder / "SPL7.dat").string(),
                                                (folder / "SP1.dat").string(), sphere_, error)
                           ? 1
                           : -1;
        if (sphereState_ < 0) Report("The sphere meshes cannot be read: " + error);
    }
    // A null pointer tells the builder that there are no meshes; otherwise it points into this
    // object, which must outlive its use.
    b.Sphere = sphereState_ > 0 ? &sphere_ : nullptr;
    const view3d::DrawingFrame f = CurrentFrame();
    p_.graph.store.Wcs = {f.Org[0], f.Org[1], f.Org[2], f.Z[0], f.Z[1],
                          f.Z[2],   f.X[0],   f.X[1],   f.X[2]};
}

// The reverse of SetWorkFrame: with inches as work unit an origin of 2 becomes 50.8.
view3d::DrawingFrame View3DLink::CurrentFrame() {
    const kernel::KernelState& k = p_.kernel;
    // The vertices are millimetres: the held origin follows.
    const float scale = k.WorkUnitIsInch() ? 25.4f : 1.0f;
    view3d::DrawingFrame f;
    f.Org = {k.WcsOrgX * scale, k.WcsOrgY * scale, k.WcsOrgZ * scale};
    f.Z = {k.WcsZL, k.WcsZM, k.WcsZN};
    f.X = {k.WcsXL, k.WcsXM, k.WcsXN};
    return f;
}

void View3DLink::DrawElemByKind(const std::string& kind, int no, const std::array<float, 12>& d,
                                const std::optional<std::array<float, 12>>& face) {
    PrepareBuilder();
    // Values and face reach the builder through the store and not as arguments, so both must be
    // set before the call.
    p_.graph.store.DrawD = d;
    p_.graph.store.DrawFace = face;
    // An element that cannot be drawn is reported and goes no further, so the face is cleared
    // below in that case too.
    try {
        p_.graph.builder.DrawElemByKind(kind, no);
    } catch (const std::exception& e) {
        Report(std::string("The element cannot be drawn: ") + e.what());
    }
    p_.graph.store.DrawFace.reset(); // a kind that built nothing leaves it to no other
}

void View3DLink::UpdateElemGraph(const std::string& kind, int no, const std::array<float, 12>& d,
                                 bool inPlace) {
    // Draws an element again after its values changed. The record gets the new values before the
    // drawing, so it keeps them even when the drawing fails.
    PrepareBuilder();
    view3d::GraphStore& st = p_.graph.store;
    st.DrawD = d;
    // The edited element's own record, whichever element is selected.
    if (view3d::GraphElemRecord* r = st.Rec(no)) r->D = d;
    try {
        if (inPlace)
            p_.graph.builder.ReDrawElemByKind(kind, no);
        else
            p_.graph.builder.DrawElemByKind(kind, no);
    } catch (const std::exception& e) {
        Report(std::string("The element cannot be drawn: ") + e.what());
    }
}

// Does nothing until the program has set the function.
void View3DLink::OpenElementEditor() {
    if (OpenEditor) OpenEditor();
}

void View3DLink::WorkSystemChanged() {
    // PrepareBuilder copies the kernel's new frame into the store; the conversion after it would
    // otherwise work with the old one.
    PrepareBuilder();
    p_.graph.store.ConvertPtsToWC(1);
}

// Tests for the view instead of calling Window(), so that a redraw does not open one.
void View3DLink::ReDraw() {
    if (p_.w.canvas) p_.w.canvas->ReDrawDx7();
}

void View3DLink::ZoomAll() {
    if (!p_.w.canvas) return;
    // The points are converted first, so the zoom fits what the current work system gives.
    WorkSystemChanged();
    p_.w.canvas->mnuZoomAll_Click();
}

// The unit is fixed when this is called, while the two conversions read the kernel at each use.
// They capture this object and must not outlive it.
view3d::TableUnits View3DLink::Units() {
    view3d::TableUnits u;
    u.Inch = p_.kernel.WorkUnitIsInch();
    u.MachToWorkPoint = [this](float& x, float& y, float& z) {
        kernel::MachToWorkPoint(p_.kernel, x, y, z);
    };
    u.MachToWorkDir = [this](float& x, float& y, float& z) {
        kernel::MachToWorkDir(p_.kernel, x, y, z);
    };
    return u;
}

void View3DLink::RedrawElementTable(int16_t lastOnly) {
    // Element memory may be missing; the cursor then answers that there is no row. The position
    // carries on in tableRow_, which CurvePointTakenBack uses as well.
    MemoTableCursor table(memory_ ? memory_() : nullptr, tableRow_);
    try {
        view3d::RedrawElementTable(p_.graph.store, table, Units(), lastOnly);
    } catch (const std::exception& e) {
        Report(std::string("The element table cannot be read: ") + e.what());
    }
}

void View3DLink::RedrawAfterCoordCommand() {
    // A command that changes coordinates may come with no drawing open, and then nothing is
    // redrawn.
    if (p_.graph.view.DrawingOpen != -1) return;
    RedrawElementTable(0);
    ReDraw();
}

void View3DLink::ResetPlotAndRedraw() {
    // The plot window is reset before the elements are built again, so their extent is not mixed
    // with the former one.
    p_.graph.store.ResetPlotWindow();
    RedrawElementTable(0);
    ReDraw();
}

void View3DLink::BeginCurve(int16_t no) {
    view3d::GraphStore& s = p_.graph.store;
    s.AllocGraphRec(no);
    // The record is made in either case, but the counting below is for a drawing loaded from a
    // file, marked by -1. The limit is tested before the counters change, so an overflow leaves
    // them as they were.
    if (s.GraphFileLoaded != -1) return;
    // The drawing counts the curve as its next element.
    if (s.GraphStepNo >= view3d::kGraphElemLast) throw std::overflow_error("Overflow");
    s.GraphMeasuNo = no;
    s.AppendGraphStep(no);
    s.SelectElem(no);
}

void View3DLink::ShowCurve(const constructions::CurveShape& c,
                           const std::array<float, 12>* values) {
    view3d::GraphStore& s = p_.graph.store;
    // A curve already drawn keeps its record, and with it the values used below when none are
    // passed.
    if (!s.IsGraphed(c.No)) s.AllocGraphRec(c.No);
    view3d::GraphElemRecord& r = *s.Rec(c.No);
    // One empty point fills slot 0, so the real points have the numbers 1 to CurvePtCount: three
    // points make a vector of four with a count of 3. CurrentDrawing relies on this.
    r.CurvePts.assign(1, view3d::GraphCurvePt{});
    for (const constructions::CurvePoint& q : c.Points)
        r.CurvePts.push_back({q.X, q.Y, q.Z});
    r.CurvePtCount = static_cast<int32_t>(c.Points.size());
    r.MaxX = c.MaxX, r.MaxY = c.MaxY, r.MaxZ = c.MaxZ;
    r.MinX = c.MinX, r.MinY = c.MinY, r.MinZ = c.MinZ;
    r.LabelX = c.LabelX, r.LabelY = c.LabelY, r.LabelZ = c.LabelZ;
    // Without values the curve is still being taken: it is drawn with what its record holds, and
    // the selection stays as it is.
    std::array<float, 12> d = r.D;
    if (values) d = *values;
    DrawElemByKind("CU", c.No, d, std::nullopt);
    if (!values) return;
    // The record is looked up again because the drawing in between may have changed what the store
    // holds.
    view3d::GraphElemRecord& done = *s.Rec(c.No);
    done.Kind = view3d::kCU;
    done.D = *values;
    done.Selected = -1;
    // The element selected before loses its mark (the curve itself too,
    // when it was selected already).
    if (view3d::GraphElemRecord* old = s.Rec(s.SelGraphIdx)) old->Selected = 0;
    // Set after the old mark is cleared, since the line above still needs the former selection.
    s.SelGraphIdx = c.No;
    s.PrevSelGraphIdx = c.No;
    done.Deleted = 0;
}

// The number passed in is not used; the step works on the last element of the drawing. The
// variable half is there because the call needs one, and its result is not read.
void View3DLink::CurvePointTakenBack(int16_t) {
    MemoTableCursor table(memory_ ? memory_() : nullptr, tableRow_);
    view3d::GraphStepHooks hooks;
    hooks.Message = [this](int n) { Report(Msg(n)); };
    float half = 0;
    view3d::MoveGraphElemLast(p_.graph.store, table, Units(), half, hooks);
    ReDraw();
}

void View3DLink::ChangeToPick() {
    if (p_.w.canvas) p_.w.canvas->ChangeToPick();
}

void View3DLink::DrawCrossLine(float x, float y, float z) {
    // Like the redraw, this leaves a missing view alone, and it draws nothing while no drawing is
    // open.
    if (!p_.w.canvas || p_.graph.view.DrawingOpen != -1) return;
    if (McsDisplay()) {
        // The polling tick hands work coordinates; the view shows machine ones.
        try {
            // The coordinates are copies, so converting them does not touch the caller's values.
            // When the work system cannot be inverted the cross is left out without a message,
            // which would otherwise return at every tick.
            kernel::WorkToMachPoint(p_.kernel, x, y, z);
        } catch (const std::exception&) {
            return;
        }
    }
    p_.w.canvas->DrawCrossLine(x, y, z);
}

} // namespace app
