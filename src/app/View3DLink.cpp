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
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "view3d/DimFigures.h"
#include "view3d/ViewDialogs.h"

namespace app {

namespace {
constexpr const char* kIni = "Tav25D.INI";

// The measuring cycle's points taken from the 3-D view's selection.
class GraphRecallHost : public kernel::RecallHost {
public:
    GraphRecallHost(AppParts& p, View3DLink& view) : p_(p), view_(view) {}
    int16_t RemainingCount() override {
        return static_cast<int16_t>(p_.cycle->Model().pnlPointCount);
    }
    void SetRemainingCount(int16_t count) override {
        p_.cycle->SetRemainingPoints(count);
        p_.cycle->SetPointCountLabel(count);
    }
    void ClearProbeTouched() override { p_.counters.State().ProbeTouched = false; }
    bool DialogFromMemory() override { return false; }
    std::string DialogStackNoText() override { return {}; }
    std::string DialogElemNoText() override { return {}; }
    std::string DialogTypeText() override { return {}; }
    std::array<std::string, 12> DialogValueTexts() override { return {}; }
    void UnloadRecallDialog() override {}
    int16_t SelectedGraphElem() override { return p_.graph.store.SelGraphIdx; }
    bool GraphElem(int16_t elemNo, int16_t& kind, std::array<float, 12>& values) override {
        const view3d::GraphElemRecord* r = p_.graph.store.Rec(elemNo);
        if (!r) return false;
        kind = r->Kind;
        values = r->D;
        return true;
    }
    void ReDrawDx7() override { view_.ReDraw(); }

private:
    AppParts& p_;
    View3DLink& view_;
};

// The element table of element memory, its cursor on one row.
class MemoTableCursor : public view3d::ElemTableCursor {
public:
    MemoTableCursor(kernel::ElementMemory* memory, int16_t& row) : m_(memory), row_(row) {}
    bool MoveTo(int n) override {
        if (!m_ || n < kernel::kElemMemoFirst || n > kernel::kElemMemoLast) return false;
        if (!m_->Read(static_cast<int16_t>(n))) return false;
        row_ = static_cast<int16_t>(n);
        return true;
    }
    std::optional<view3d::ElemTableRow> Current() override {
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
    QRect frame(0, 0, 1280, 900);
    if (const QScreen* screen = w.main->screen()) frame.setSize(screen->availableGeometry().size());
    if (!frame.intersects(where)) return false;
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
    ChooseFile = [this](bool save) {
        QWidget* parent = p_.w.canvas ? static_cast<QWidget*>(p_.w.canvas) : p_.w.vemm.data();
        // The open offers both kinds and starts on the second, the text
        // drawings this program writes.
        QString textDrawings = "VGR File (*.vgr)";
        // The save offers every type it writes; the name's ending chooses.
        QString saveTypes =
            "Graph File (*.vgr);;DXF File (*.DXF);;IGES file (*.IGS);;BMP File (*.BMP)";
        if (GerberAllowed()) saveTypes += ";;Gerber File (*.gbr)";
        const QString name =
            save ? QFileDialog::getSaveFileName(parent, "Save Graph File", {}, saveTypes)
                 : QFileDialog::getOpenFileName(parent, "Open Graph", {},
                                                "VGP File (*.vgp);;" + textDrawings, &textDrawings);
        return name.toStdString();
    };
}

view3d::Dx7Canvas& View3DLink::Window() {
    if (!p_.w.canvas) {
        p_.w.canvas = new view3d::Dx7Canvas(p_.graph, *this);
        // Placement of the settings, in twips.
        auto twips = [this](const char* key, const char* def) {
            // A place or size beyond any screen (100000 pixels) reads as the
            // key's default.
            const double v = platform::basic::ValOr(Profile("SYSTEM", key, def),
                                                    platform::basic::Val(def), {-1.5e6, 1.5e6});
            return platform::basic::ClampToInt(v / 15, -100000, 100000);
        };
        const int top = std::max(0, twips("GraphPosiTop", "15"));
        const int left = std::max(0, twips("GraphPosiLeft", "9630"));
        const int height = std::max(120, twips("GraphHeight", "6075"));
        const int width = std::max(120, twips("GraphWidth", "5720"));
        // Beside the measuring window where the settings place it off the
        // frame or over a window already there. The frame is measured by the
        // screen it is maximised on, so that the place is the same whether
        // or not the frame is on the screen yet.
        QRect where(left, top, width, height);
        if (p_.w.main && !PlaceFree(p_.w, where)) {
            where.moveTo(p_.w.rightColumn, 0);
            // In that column it ends above the counter window, whose title
            // bar it would hide.
            if (QWidget* counter = p_.w.counter ? p_.w.counter->parentWidget() : nullptr)
                if (where.intersects(counter->geometry()))
                    where.setBottom(std::max(where.top() + 119, counter->geometry().top() - 1));
        }
        if (p_.w.main)
            p_.w.ShowChild(p_.w.canvas, where);
        else
            p_.w.canvas->show();
    }
    return *p_.w.canvas;
}

void View3DLink::WireMenus(shell::MDIFormType& main) {
    main_ = &main;
    auto wire = [&](const char* item, std::function<void()> action) {
        main.WireItem(item, std::move(action));
    };
    // The save and export items are usable while a drawing is in the view
    // (the Gerber-style one only where the settings allow it).
    for (const char* item :
         {"mnuGraphfile", "mnuDXFfile", "mnuSaveIGES", "mnuSaveBmp", "mnuGraphEditSaveBmp"})
        main.SetItemCondition(item, [this] { return drawingOpen_; });
    main.SetItemCondition("mnuSaveRs274", [this] { return drawingOpen_ && GerberAllowed(); });
    wire("mnuGraphOpen", [this] { OpenDrawingCommand(); });
    wire("mnuGraphfile", [this] { SaveDrawingCommand(); });
    wire("mnuCanvasPrint", [this] { PrintCanvas(); });
    wire("mnuGraphEditPrint", [this] {
        Window(); // the view is made on first use
        PrintCanvas();
    });
    wire("mnuDXFfile", [this] { ExportFrom("DXF"); });
    wire("mnuSaveIGES", [this] { ExportFrom("IGS"); });
    wire("mnuSaveRs274", [this] { ExportFrom("GBR"); });
    wire("mnuSaveBmp", [this] { ExportFrom("BMP"); });
    wire("mnuGraphEditSaveBmp", [this] { ExportFrom("BMP"); });
    EnableExports(false);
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
        auto* d = new view3d::Dx7LightSet(Window(), Msg(7), Msg(11), p_.w.main);
        d->Refused = [this] { RefuseValue(); };
        d->show();
    });
    wire("mnuProcesStep", [this] {
        auto* d = new view3d::Dx7ProcesStep(Window(), Msg(7), Msg(11), p_.w.main);
        d->Refused = [this] { RefuseValue(); };
        d->show();
    });
    if (QAction* dispNo = main.MenuItem("mnuDispNo")) {
        dispNo->setCheckable(true);
        wire("mnuDispNo", [this, dispNo] {
            p_.graph.store.SetDispNoAll(dispNo->isChecked() ? -1 : 0);
            ReDraw();
        });
    }
}

// --- drawing ---------------------------------------------------------------------

void View3DLink::NewGraph() {
    view3d::Dx7Canvas& w = Window();
    view3d::GraphStore& s = p_.graph.store;
    auto& fl = p_.cycle->State().Flags;
    for (int16_t* flag :
         {&fl.OutFlagX, &fl.OutFlagY, &fl.OutFlagA, &fl.OutFlagC, &fl.OutFlagAD, &fl.OutFlagB,
          &fl.OutFlagBD, &fl.OutFlagXD, &fl.OutFlagYD, &fl.OutFlagL, &fl.OutFlagD1, &fl.OutFlagR,
          &fl.OutFlagLC, &fl.OutFlagLD, &fl.OutFlagLS, &fl.OutFlagLL, &fl.OutFlagCA})
        *flag = 0;
    s.ResetPlotWindow();
    s.GraphFileLoaded = 0;
    p_.kernel.WorkPlane = 1;
    w.SetCaption("Tav25D Graph");
    p_.kernel.WcsOrgX = p_.kernel.WcsOrgY = p_.kernel.WcsOrgZ = 0;
    p_.kernel.WcsZL = 0, p_.kernel.WcsZM = 0, p_.kernel.WcsZN = 1;
    p_.kernel.WcsXL = 1, p_.kernel.WcsXM = 0, p_.kernel.WcsXN = 0;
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
    p_.graph.view.DrawingOpen = -1;
    if (main_) {
        if (QAction* a = main_->MenuItem("mnuStartDrawing"))
            a->setText(QString::fromStdString(p_.msg(712)));
        if (QAction* a = main_->MenuItem("mnuGraphfile")) a->setEnabled(true);
        EnableExports(true);
    }
    if (p_.w.edit) p_.w.edit->cmdNew_Click();
    if (p_.w.counter && !p_.counters.State().Sts_MCS) p_.w.counter->OptMCS->click();
    // The dimension figures have nothing to draw until the next report.
    report_.State().RptElemRecs[1].Type.clear();
    report_.State().RptElemRecs[2].Type.clear();
    w.mnuZoomAll_Click();
    w.mnuMousePick_Click();
    report_.Document().CurResultTextNo = 1;
}

void View3DLink::PrepareBuilder() {
    view3d::MeshBuilder& b = p_.graph.builder;
    if (p_.w.vemm) {
        b.CurveType = p_.w.vemm->Settings().CurveType;
        b.ArcAsCircle =
            p_.w.vemm->Panel3D12 && p_.w.vemm->Panel3D12->text().toStdString() == p_.msg(561);
    }
    if (sphereState_ == 0) {
        std::string error;
        const auto folder = platform::files::ProgramFolder();
        sphereState_ = view3d::LoadSphereMeshes((folder / "SPL7.dat").string(),
                                                (folder / "SP1.dat").string(), sphere_, error)
                           ? 1
                           : -1;
        if (sphereState_ < 0) Report("The sphere meshes cannot be read: " + error);
    }
    b.Sphere = sphereState_ > 0 ? &sphere_ : nullptr;
    const view3d::DrawingFrame f = CurrentFrame();
    p_.graph.store.Wcs = {f.Org[0], f.Org[1], f.Org[2], f.Z[0], f.Z[1],
                          f.Z[2],   f.X[0],   f.X[1],   f.X[2]};
}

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

void View3DLink::DrawElemByKind(const std::string& kind, int no, const std::array<float, 12>& d) {
    PrepareBuilder();
    p_.graph.store.DrawD = d;
    try {
        p_.graph.builder.DrawElemByKind(kind, no);
    } catch (const std::exception& e) {
        Report(std::string("The element cannot be drawn: ") + e.what());
    }
}

void View3DLink::UpdateElemGraph(const std::string& kind, int no, const std::array<float, 12>& d,
                                 bool inPlace) {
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

void View3DLink::OpenElementEditor() {
    if (OpenEditor) OpenEditor();
}

void View3DLink::WorkSystemChanged() {
    PrepareBuilder();
    p_.graph.store.ConvertPtsToWC(1);
}

void View3DLink::ReDraw() {
    if (p_.w.canvas) p_.w.canvas->ReDrawDx7();
}

void View3DLink::ZoomAll() {
    if (!p_.w.canvas) return;
    WorkSystemChanged();
    p_.w.canvas->mnuZoomAll_Click();
}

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
    MemoTableCursor table(memory_ ? memory_() : nullptr, tableRow_);
    try {
        view3d::RedrawElementTable(p_.graph.store, table, Units(), lastOnly);
    } catch (const std::exception& e) {
        Report(std::string("The element table cannot be read: ") + e.what());
    }
}

void View3DLink::RedrawAfterCoordCommand() {
    if (p_.graph.view.DrawingOpen != -1) return;
    RedrawElementTable(0);
    ReDraw();
}

void View3DLink::ResetPlotAndRedraw() {
    p_.graph.store.ResetPlotWindow();
    RedrawElementTable(0);
    ReDraw();
}

void View3DLink::BeginCurve(int16_t no) {
    view3d::GraphStore& s = p_.graph.store;
    s.AllocGraphRec(no);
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
    if (!s.IsGraphed(c.No)) s.AllocGraphRec(c.No);
    view3d::GraphElemRecord& r = *s.Rec(c.No);
    r.CurvePts.assign(1, view3d::GraphCurvePt{});
    for (const constructions::CurvePoint& q : c.Points)
        r.CurvePts.push_back({q.X, q.Y, q.Z});
    r.CurvePtCount = static_cast<int32_t>(c.Points.size());
    r.MaxX = c.MaxX, r.MaxY = c.MaxY, r.MaxZ = c.MaxZ;
    r.MinX = c.MinX, r.MinY = c.MinY, r.MinZ = c.MinZ;
    r.LabelX = c.LabelX, r.LabelY = c.LabelY, r.LabelZ = c.LabelZ;
    std::array<float, 12> d = r.D;
    if (values) d = *values;
    DrawElemByKind("CU", c.No, d);
    if (!values) return;
    view3d::GraphElemRecord& done = *s.Rec(c.No);
    done.Kind = view3d::kCU;
    done.D = *values;
    done.Selected = -1;
    // The element selected before loses its mark (the curve itself too,
    // when it was selected already).
    if (view3d::GraphElemRecord* old = s.Rec(s.SelGraphIdx)) old->Selected = 0;
    s.SelGraphIdx = c.No;
    s.PrevSelGraphIdx = c.No;
    done.Deleted = 0;
}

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
    if (!p_.w.canvas || p_.graph.view.DrawingOpen != -1) return;
    if (McsDisplay()) {
        // The polling tick hands work coordinates; the view shows machine ones.
        try {
            kernel::WorkToMachPoint(p_.kernel, x, y, z);
        } catch (const std::exception&) {
            return;
        }
    }
    p_.w.canvas->DrawCrossLine(x, y, z);
}

// --- drawing files -----------------------------------------------------------------

void View3DLink::OpenDrawingCommand() {
    const std::string path = ChooseFile(false);
    p_.graph.store.GraphFileName = path;
    if (path.empty()) return;
    view3d::Dx7GraphType dialog(p_.w.main);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    const auto drawing = view3d::ReadDrawingFile(path, error);
    if (!drawing) {
        Report("The drawing " + path + " cannot be opened: " + error);
        return;
    }
    view3d::Dx7Canvas& w = Window();
    PrepareBuilder();
    const bool binary = view3d::IsBinaryDrawingName(path);
    if (!view3d::OpenDrawing(p_.graph, *this, *drawing, dialog.Add(), binary, path, error)) {
        Report("The drawing " + path + " cannot be opened: " + error);
        return;
    }
    w.SetCaption("Graph : " + path);
    if (p_.w.edit) p_.w.edit->cmdNew_Click();
    ZoomAll();
}

void View3DLink::SaveDrawingCommand() {
    const std::string path = ChooseFile(true);
    // Cancel: nothing written.
    if (path.empty()) return;
    std::string key = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "VGR")
        SaveGraphFile(path);
    else if (key == "DXF")
        SaveDxfFile(path);
    else if (key == "IGS")
        SaveIgesFile(path);
    else if (key == "BMP")
        SaveBmpFile(path);
    else if (key == "GBR" && GerberAllowed())
        SaveGerberFile(path);
    else
        Report(Msg(GerberAllowed() ? 1705 : 1704) + " " + path);
}

void View3DLink::ExportFrom(const char* kind) {
    const std::string path = ChooseFile(true);
    if (path.empty()) return;
    const std::string k = kind;
    if (k == "DXF")
        SaveDxfFile(path);
    else if (k == "IGS")
        SaveIgesFile(path);
    else if (k == "GBR")
        SaveGerberFile(path);
    else
        SaveBmpFile(path);
}

bool View3DLink::GerberAllowed() {
    return p_.w.vemm && p_.w.vemm->Settings().SaveGerberFile == 1;
}

void View3DLink::EnableExports(bool on) {
    drawingOpen_ = on;
    if (!main_) return;
    for (const char* item : {"mnuDXFfile", "mnuSaveIGES", "mnuSaveBmp", "mnuGraphEditSaveBmp"})
        if (QAction* a = main_->MenuItem(item)) a->setEnabled(on);
    if (QAction* a = main_->MenuItem("mnuSaveRs274")) a->setEnabled(on && GerberAllowed());
}

drawfiles::Drawing View3DLink::CurrentDrawing() {
    const view3d::GraphStore& s = p_.graph.store;
    drawfiles::Drawing d;
    const view3d::DrawingFrame f = CurrentFrame();
    d.Wcs = {f.Org[0], f.Org[1], f.Org[2], f.Z[0], f.Z[1], f.Z[2], f.X[0], f.X[1], f.X[2]};
    if (p_.w.vemm) d.CurveType = p_.w.vemm->Settings().CurveType;
    for (int n = 1; n <= view3d::kGraphElemLast; ++n) {
        const view3d::GraphElemRecord* r = s.Rec(n);
        if (!r) continue;
        drawfiles::DrawElem e;
        e.No = n;
        e.Kind = r->Kind;
        e.D = r->D;
        if (r->Kind == view3d::kCU)
            for (int32_t i = 1;
                 i <= r->CurvePtCount && i < static_cast<int32_t>(r->CurvePts.size()); ++i)
                e.CurvePts.push_back({r->CurvePts[i].X, r->CurvePts[i].Y, r->CurvePts[i].Z});
        d.Elems.push_back(std::move(e));
    }
    return d;
}

bool View3DLink::Export(const std::string& path, const std::function<std::string()>& bytes,
                        int done) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    bool ok = false;
    try {
        ok = platform::files::ReplaceFile(path, bytes(), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        // The old file, if any, is left as it was.
        p_.ui.MsgBox(Msg(942) + error, platform::vbOKOnly | platform::vbExclamation,
                     p_.state.AppTitle);
        return false;
    }
    p_.ui.MsgBox(Msg(done), platform::vbInformation, p_.state.AppTitle);
    return true;
}

// A DXF or Gerber-style file written puts the element recall window away.
bool View3DLink::SaveDxfFile(const std::string& path) {
    const bool ok = Export(
        path, [this] { return drawfiles::WriteDxf(CurrentDrawing()); }, 1460);
    if (ok) program_.UnloadRecallDialog();
    return ok;
}

bool View3DLink::SaveGerberFile(const std::string& path) {
    const bool ok = Export(
        path, [this] { return drawfiles::WriteGerber(CurrentDrawing()); }, 1462);
    if (ok) program_.UnloadRecallDialog();
    return ok;
}

bool View3DLink::SaveIgesFile(const std::string& path) {
    return Export(
        path,
        [this, &path] {
            const std::string title = std::filesystem::path(path).filename().string();
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
            const std::string stamp = platform::basic::FormatDate(
                platform::basic::LocalDateTime(seconds), "yymmdd.hhmmss");
            return drawfiles::WriteIges(CurrentDrawing(), title, stamp);
        },
        1444);
}

bool View3DLink::SaveBmpFile(const std::string& path) {
    std::string error = "the 3-D view is not open";
    bool ok = false;
    if (p_.w.canvas) {
        // The picture as the operator sees it, dimension figures included.
        QWidget* canvas = p_.w.canvas->Canvas();
        const QImage shot = canvas->grab().toImage();
        // The view's picture at (1, 1) on a cleared picture 4 pixels larger.
        QImage picture(shot.width() + 4, shot.height() + 4, QImage::Format_RGB32);
        picture.fill(canvas->palette().color(QPalette::Window));
        {
            QPainter painter(&picture);
            painter.drawImage(QPoint(1, 1), shot);
        }
        ok = platform::files::ProduceFile(
            path,
            [&picture](const std::filesystem::path& temp, std::string& why) {
                if (picture.save(QString::fromStdString(temp.string()), "BMP")) return true;
                why = "the picture could not be written";
                return false;
            },
            &error);
    }
    if (!ok) {
        p_.ui.MsgBox(Msg(1436) + " " + error, platform::vbOKOnly | platform::vbExclamation,
                     p_.state.AppTitle);
        return false;
    }
    p_.ui.MsgBox(Msg(1008), platform::vbInformation, p_.state.AppTitle);
    return true;
}

bool View3DLink::SaveGraphFile(const std::string& path) {
    const std::string bytes = view3d::WriteVgr(p_.graph.store, CurrentFrame());
    if (!platform::files::ReplaceFile(path, bytes)) {
        Report("The drawing cannot be written to " + path);
        return false;
    }
    return true;
}

bool View3DLink::PrintCanvas() {
    if (!p_.w.canvas) return false;
    const QImage picture = p_.w.canvas->Canvas()->grab().toImage();
    // The picture fills the printable width, its height in proportion.
    auto draw = [&](QPaintDevice& device, QPainter& painter) {
        const QRect area(0, 0, device.width(),
                         device.width() * picture.height() / std::max(1, picture.width()));
        painter.drawImage(area, picture);
    };
    if (measuring::HasSystemPrinter()) {
        QPrinter printer(QPrinter::HighResolution);
        QPainter painter;
        if (!painter.begin(&printer)) {
            Report("The printer could not start the document.");
            return false;
        }
        draw(printer, painter);
        return painter.end();
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        draw(pdf, painter);
    }
    const std::string file = (platform::files::ProgramFolder() / "Graph.pdf").string();
    std::string error = "the picture could not be drawn";
    if (bytes.isEmpty() ||
        !platform::files::ReplaceFile(
            file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
        Report("The picture could not be printed to \"" + file + "\": " + error);
        return false;
    }
    return true;
}

void View3DLink::Report(const std::string& text) {
    p_.ui.MsgBox(text, platform::vbExclamation, p_.state.AppTitle);
}

void View3DLink::RefuseValue() {
    Report(Msg(365));
}

// --- Dx7Host ---------------------------------------------------------------------------

std::string View3DLink::Msg(int number) {
    return p_.msg(static_cast<int16_t>(number));
}

bool View3DLink::AskYesNo(const std::string& text, const std::string& title) {
    return p_.ui.MsgBox(text,
                        platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2,
                        title) == platform::vbYes;
}

void View3DLink::Unloaded() {
    if (!main_) return;
    if (QAction* a = main_->MenuItem("mnuStartDrawing"))
        a->setText(QString::fromStdString(p_.msg(712)));
    if (QAction* a = main_->MenuItem("mnuGraphfile")) a->setEnabled(false);
    EnableExports(false);
}

bool View3DLink::McsDisplay() {
    return p_.counters.State().Sts_MCS;
}

void View3DLink::SelectGraph(int16_t elemNo) {
    if (elemNo < 0 || elemNo > view3d::kGraphElemLast) return;
    p_.graph.store.SelectElem(elemNo);
    ReDraw();
}

int16_t View3DLink::SelectedGraph() const {
    return p_.graph.store.SelGraphIdx;
}

void View3DLink::RecallGraphElem(int16_t elemNo) {
    // An element the view does not hold cannot be handed on.
    if (!p_.graph.store.IsGraphed(elemNo)) {
        p_.ui.Beep();
        return;
    }
    SelectGraph(elemNo);
    ElementPicked(elemNo);
}

void View3DLink::ElementPicked(int elemNo) {
    // Only an armed command that still takes elements receives the pick.
    if (!p_.cycle || p_.cycle->Model().pnlPointCount <= 0) return;
    GraphRecallHost host(p_, *this);
    int16_t mode = 4;
    kernel::RecallElement(p_.kernel, host, mode);
}

void View3DLink::AfterDelete(int elemNo) {
    // [SYSTEM] SynchroDel 1: the element's block leaves the result document.
    if (p_.state.SynchroDel != 1 || !p_.w.edit) return;
    p_.w.edit->RemoveResultNodeOfOwner(static_cast<int16_t>(elemNo));
}

int View3DLink::OwnerOfElem(int elemNo) {
    const auto& doc = report_.Document();
    if (elemNo < 0 || elemNo >= static_cast<int>(doc.ResultTextNos.size())) return 0;
    const int rec = doc.ResultTextNos[elemNo];
    if (rec <= 0 || rec > doc.HighestRecord()) return 0;
    return doc.ResultRecords[rec].OwnerSlot;
}

void View3DLink::ClearOutFlags() {
    p_.cycle->State().Flags = {};
}

std::string View3DLink::ElemName(int elemNo) {
    const auto& doc = report_.Document();
    if (elemNo < 0 || elemNo >= static_cast<int>(doc.ResultTextNos.size())) return {};
    const int rec = doc.ResultTextNos[elemNo];
    if (rec <= 0 || rec > doc.HighestRecord()) return {};
    return doc.ResultRecords[rec].Name;
}

QMenu* View3DLink::PlotMenu() {
    if (!main_) return nullptr;
    QAction* a = main_->MenuItem("mnuPLOT");
    return a ? a->menu() : nullptr;
}

bool View3DLink::CanRun(const std::string& key) {
    return key == "Print" || key == "Open" || key == "Save" || key == "New";
}

void View3DLink::Run(const std::string& key) {
    if (key == "Print")
        PrintCanvas();
    else if (key == "Open")
        OpenDrawingCommand();
    else if (key == "Save")
        SaveDrawingCommand();
    else if (key == "New" && main_)
        if (QAction* a = main_->MenuItem("mnuStartDrawing")) a->trigger();
}

std::string View3DLink::Profile(const std::string& section, const std::string& key,
                                const std::string& def) {
    return platform::profile::GetPrivateProfileString(section, key, def, 256, kIni);
}

void View3DLink::WriteProfile(const std::string& section, const std::string& key,
                              const std::string& value) {
    platform::profile::WritePrivateProfileString(section, key, value, kIni);
}

void View3DLink::AddOverlay(view3d::RenderList& list) {
    if (drawMeasuResult_ == 0)
        drawMeasuResult_ =
            platform::basic::Val(Profile("SYSTEM", "DrawMeasuResult", "1").substr(0, 4)) == 1 ? 1
                                                                                              : -1;
    if (drawMeasuResult_ < 0) return;
    const report::ReportState& rs = report_.State();
    const report::ReportValues& v = rs.Values;
    view3d::DimInput in;
    in.A = rs.RptElemRecs[1];
    in.B = rs.RptElemRecs[2];
    in.Values = {v.RptValX,  v.RptValY,  v.RptValA,  v.RptValB,  v.RptValC,  v.RptValAD,
                 v.RptValBD, v.RptValXD, v.RptValYD, v.RptValL,  v.RptValD1, v.RptValD2,
                 v.RptValR,  v.RptValLC, v.RptValLD, v.RptValLS, v.RptValLL, v.RptValCA};
    in.Flags = rs.Flags;
    in.LinePairDistKind = rs.LinePairDistKind;
    const kernel::KernelState& k = p_.kernel;
    in.Inch = k.IsInchDisplay();
    in.LinearCardO = k.LinearCard == "O";
    in.McsDisplay = McsDisplay();
    in.Wcs = {k.WcsOrgX, k.WcsOrgY, k.WcsOrgZ, k.WcsZL, k.WcsZM,
              k.WcsZN,   k.WcsXL,   k.WcsXM,   k.WcsXN};
    in.ScaleLength = p_.optics.Lens.ScaleLength;
    const report::ReportSettings rset = report_.Settings();
    in.Text.DecimalFmt = rset.DecimalFmt;
    in.Text.DecimalSeparator = rset.DecimalSeparator;
    in.Text.DecimalDegrees = rset.DecimalDegrees;
    view3d::DrawElementsWithDims(in, p_.graph.view, list);
}

// --- GraphOpenHost ------------------------------------------------------------------------

int View3DLink::MeasuNo() {
    return p_.cycle->Get_MeasuNo();
}
void View3DLink::SetMeasuNo(int no) {
    p_.cycle->Set_MeasuNo(no);
}
void View3DLink::SetMeasuRingNo(int no) {
    p_.cycle->State().MeasuRingNo = static_cast<int16_t>(no);
}

void View3DLink::ResetResultRing() {
    report_.Document().ResultRingFirst = 0;
    report_.Document().ResultRingLast = 0;
}

void View3DLink::SetWorkFrame(const view3d::DrawingFrame& f) {
    kernel::KernelState& k = p_.kernel;
    const float scale = k.WorkUnitIsInch() ? 1 / 25.4f : 1.0f;
    k.WcsOrgX = f.Org[0] * scale;
    k.WcsOrgY = f.Org[1] * scale;
    k.WcsOrgZ = f.Org[2] * scale;
    k.WcsZL = f.Z[0], k.WcsZM = f.Z[1], k.WcsZN = f.Z[2];
    k.WcsXL = f.X[0], k.WcsXM = f.X[1], k.WcsXN = f.X[2];
}

void View3DLink::WriteElemRow(int no, const view3d::DrawingElem& e) {
    kernel::ElementMemory* m = memory_ ? memory_() : nullptr;
    if (!m) return;
    kernel::ElemMemoRecord rec;
    rec.ADDRESSNO = static_cast<int16_t>(no);
    rec.Symbol = e.Symbol;
    rec.D = e.D;
    m->Write(rec);
}

void View3DLink::WriteCurvePoints(int key, const std::vector<view3d::GraphCurvePt>& pts) {
    kernel::ElementMemory* m = memory_ ? memory_() : nullptr;
    if (!m) return;
    platform::db::Transaction tx(m->db());
    m->db().Prepare("DELETE FROM SPLINE WHERE SegmentNo = ?1").Bind(1, key).Run();
    auto insert = m->db().Prepare("INSERT INTO SPLINE (SegmentNo, PointNo, PointX, PointY, PointZ) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)");
    for (size_t j = 0; j < pts.size(); ++j) {
        insert.Reset();
        insert.Bind(1, key)
            .Bind(2, static_cast<int>(j + 1))
            .Bind(3, pts[j].X)
            .Bind(4, pts[j].Y)
            .Bind(5, pts[j].Z)
            .Run();
    }
    tx.Commit();
}

void View3DLink::BumpElementCounter() {
    if (!p_.w.vemm) return;
    if (auto* panel = p_.w.vemm->findChild<QLabel*>("Panel3D30"))
        panel->setText(QString::number(panel->text().toInt() + 1));
}

} // namespace app
