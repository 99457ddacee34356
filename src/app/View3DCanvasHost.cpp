// What the 3-D canvas asks of the program: its texts and questions, the
// picked and deleted elements, its menu commands, settings and overlay.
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
#include "kernel/items/AngleDistItems.h"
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
// Both the settings reads and writes below go to this one file.
constexpr const char* kIni = "Tav25D.INI";

// The measuring cycle's points taken from the 3-D view's selection.
class GraphRecallHost : public kernel::RecallHost {
public:
    GraphRecallHost(AppParts& p, View3DLink& view) : p_(p), view_(view) {}
    // The model's count is narrowed to the 16 bits the recall works with.
    int16_t RemainingCount() override {
        return static_cast<int16_t>(p_.cycle->Model().pnlPointCount);
    }
    // The cycle's count and the label the operator sees are set together, so that they do not
    // drift apart.
    void SetRemainingCount(int16_t count) override {
        p_.cycle->SetRemainingPoints(count);
        p_.cycle->SetPointCountLabel(count);
    }
    void ClearProbeTouched() override { p_.counters.State().ProbeTouched = false; }
    // False tells the recall that the element does not come from the memory dialog, which is why
    // the dialog's texts below are empty and its unloading does nothing.
    bool DialogFromMemory() override { return false; }
    std::string DialogStackNoText() override { return {}; }
    std::string DialogElemNoText() override { return {}; }
    std::string DialogTypeText() override { return {}; }
    std::array<std::string, 12> DialogValueTexts() override { return {}; }
    void UnloadRecallDialog() override {}
    int16_t SelectedGraphElem() override { return p_.graph.store.SelGraphIdx; }
    // Returns false for a number without a record and leaves `kind` and `values` untouched.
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

} // namespace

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

// No is the default button, so pressing Enter at once does not confirm; an answer other than Yes
// counts as a refusal.
bool View3DLink::AskYesNo(const std::string& text, const std::string& title) {
    return p_.ui.MsgBox(text,
                        platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2,
                        title) == platform::vbYes;
}

// Puts the main window's drawing items back to the state without a view; there is nothing to reset
// when the main window is absent.
void View3DLink::Unloaded() {
    if (!main_) return;
    main_->SetItemCaption("mnuStartDrawing", p_.msg(712));
    main_->SetItemEnabled("mnuGraphfile", false);
    EnableExports(false);
}

bool View3DLink::McsDisplay() {
    return p_.counters.State().Sts_MCS;
}

// A number outside 0 to kGraphElemLast is ignored and the present selection stays.
void View3DLink::SelectGraph(int16_t elemNo) {
    if (elemNo < 0 || elemNo > view3d::kGraphElemLast) return;
    p_.graph.store.SelectElem(elemNo);
    ReDraw();
}

namespace {
// The graph-mode step over the view's drawing and the command cycle's
// measure number: the step's numbers are written back where the view keeps
// them (the report holds the ring number it stepped from already).
class GraphSteps : public kernel::items::GraphStepHost {
public:
    // Keeps `st` by reference, because the step changes those numbers after this object is made
    // and SelectGraphElem must store the new ones.
    GraphSteps(view3d::GraphStore& store, measuring::CommandCycle& cycle,
               const kernel::items::GraphStepState& st, View3DSeam& view)
        : store_(store), cycle_(cycle), st_(st), view_(view) {}
    bool GraphFileLoaded() override { return store_.GraphFileLoaded == -1; }
    int32_t Get_MeasuNo() override { return cycle_.Get_MeasuNo(); }
    void SelectGraphElem(int16_t stepNo) override {
        // The drawing's list holds no more steps than the view holds elements.
        if (stepNo < 1 || stepNo > view3d::kGraphElemLast) return;
        // The store is brought up to date before SelectGraph, which redraws from it.
        store_.GraphMeasuNo = st_.GraphMeasuNo;
        store_.GraphStepNo = stepNo;
        store_.GraphStepList[static_cast<size_t>(stepNo)] = stepNo;
        view_.SelectGraph(stepNo);
    }

private:
    view3d::GraphStore& store_;
    measuring::CommandCycle& cycle_;
    const kernel::items::GraphStepState& st_;
    View3DSeam& view_;
};
} // namespace

// Moves the drawing on by one element after a report, unless it already stands there. The kernel
// does the stepping on a working copy, and GraphSteps writes the outcome to the store.
void View3DLink::PlotNextMeasuElem() {
    if (!p_.cycle) return;
    view3d::GraphStore& s = p_.graph.store;
    // The drawing already stands at the element this report is for: a curve
    // steps it as its first point is taken, and a replayed tolerance line
    // reports the element once more. It is not stepped past again.
    const int16_t reported =
        static_cast<int16_t>(measuring::CommandCycle::RingSlot(p_.cycle->Get_MeasuNo()) - 1);
    // The range test comes first because GraphStepNo indexes the list. If the ring slot is 8,
    // `reported` is 7, and the step is skipped only when both GraphMeasuNo and the current list
    // entry are 7.
    if (s.GraphStepNo >= 1 && s.GraphStepNo <= view3d::kGraphElemLast &&
        s.GraphMeasuNo == reported &&
        s.GraphStepList[static_cast<size_t>(s.GraphStepNo)] == reported)
        return;
    // The ring number comes from the cycle, the other two from the store, so the step starts where
    // the drawing now stands.
    kernel::items::GraphStepState st{p_.cycle->State().MeasuRingNo, s.GraphMeasuNo, s.GraphStepNo};
    GraphSteps steps(s, *p_.cycle, st, *this);
    kernel::items::PlotNextMeasuElem(st, steps);
}

void View3DLink::RecallGraphElem(int16_t elemNo) {
    // An element the view does not hold cannot be handed on.
    if (!p_.graph.store.IsGraphed(elemNo)) {
        p_.ui.Beep();
        return;
    }
    // Selection must come before the pick, since the recall asks the store for its selected
    // element.
    SelectGraph(elemNo);
    ElementPicked(elemNo);
}

void View3DLink::ElementPicked(int elemNo) {
    // Only an armed command that still takes elements receives the pick.
    if (!p_.cycle || p_.cycle->Model().pnlPointCount <= 0) return;
    // The host reads the store's selection rather than `elemNo`, so the picked element must be
    // selected by the time this runs. It also lowers the remaining count through the cycle when
    // the recall asks for it.
    GraphRecallHost host(p_, *this);
    int16_t mode = 4;
    kernel::RecallElement(p_.kernel, host, mode);
}

// An empty slot is left alone, which also saves a redraw.
void View3DLink::DelGraphOfSlot(int16_t slot) {
    if (!p_.graph.store.IsGraphed(slot)) return;
    p_.graph.store.DeleteElem(slot);
    ReDraw();
}

void View3DLink::AfterDelete(int elemNo) {
    // [SYSTEM] SynchroDel 1: the element's block leaves the result document.
    if (p_.state.SynchroDel != 1 || !p_.w.edit) return;
    p_.w.edit->RemoveResultNodeOfOwner(static_cast<int16_t>(elemNo));
}

// Goes from element to record number to owner slot, with 0 for no owner. Both steps are bounded:
// if element 5 refers to record 12 while the highest record is 11, the answer is 0.
int View3DLink::OwnerOfElem(int elemNo) {
    const auto& doc = report_.Document();
    if (elemNo < 0 || elemNo >= static_cast<int>(doc.ResultTextNos.size())) return 0;
    const int rec = doc.ResultTextNos[elemNo];
    if (rec <= 0 || rec > doc.HighestRecord()) return 0;
    return doc.ResultRecords[rec].OwnerSlot;
}

// Resets the whole set of output flags to its defaults; the cycle must exist.
void View3DLink::ClearOutFlags() {
    p_.cycle->State().Flags = {};
}

// Follows the same bounded path as OwnerOfElem and gives an empty name where no record belongs to
// the element.
std::string View3DLink::ElemName(int elemNo) {
    const auto& doc = report_.Document();
    if (elemNo < 0 || elemNo >= static_cast<int>(doc.ResultTextNos.size())) return {};
    const int rec = doc.ResultTextNos[elemNo];
    if (rec <= 0 || rec > doc.HighestRecord()) return {};
    return doc.ResultRecords[rec].Name;
}

// Null stands for a missing main window, a missing item or an item without a submenu.
QMenu* View3DLink::PlotMenu() {
    if (!main_) return nullptr;
    QAction* a = main_->MenuItem("mnuPLOT");
    return a ? a->menu() : nullptr;
}

// The keys here must match the branches of Run, which silently ignores a key it does not know.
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

std::string View3DLink::SettingsFile() const {
    return kIni;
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
    // The setting is read once and kept in three states: 0 not yet read, 1 draw, -1 do not draw. A
    // missing key counts as 1, while "0" gives -1, so later redraws skip the file.
    if (drawMeasuResult_ == 0)
        drawMeasuResult_ =
            platform::basic::ValOr(Profile("SYSTEM", "DrawMeasuResult", "1").substr(0, 4), 1) == 1
                ? 1
                : -1;
    if (drawMeasuResult_ < 0) return;
    const report::ReportState& rs = report_.State();
    const report::ReportValues& v = rs.Values;
    view3d::DimInput in;
    // The two elements of the report sit at indices 1 and 2.
    in.A = rs.RptElemRecs[1];
    in.B = rs.RptElemRecs[2];
    // The list is positional, so its order must stay in step with what the dimension drawing
    // expects of Values; a swapped pair would still compile and label the wrong value.
    in.Values = {v.RptValX,  v.RptValY,  v.RptValA,  v.RptValB,  v.RptValC,  v.RptValAD,
                 v.RptValBD, v.RptValXD, v.RptValYD, v.RptValL,  v.RptValD1, v.RptValD2,
                 v.RptValR,  v.RptValLC, v.RptValLD, v.RptValLS, v.RptValLL, v.RptValCA};
    in.Flags = rs.Flags;
    in.LinePairDistKind = rs.LinePairDistKind;
    const kernel::KernelState& k = p_.kernel;
    in.Inch = k.IsInchDisplay();
    in.LinearCardO = k.LinearCard == "O";
    in.McsDisplay = McsDisplay();
    // Positional as well: the origin, then the Z components before the X components.
    in.Wcs = {k.WcsOrgX, k.WcsOrgY, k.WcsOrgZ, k.WcsZL, k.WcsZM,
              k.WcsZN,   k.WcsXL,   k.WcsXM,   k.WcsXN};
    in.ScaleLength = p_.optics.Lens.ScaleLength;
    // The number format comes from the report's settings, so that dimensions in the view are
    // written like the values in the report.
    const report::ReportSettings rset = report_.Settings();
    in.Text.DecimalFmt = rset.DecimalFmt;
    in.Text.DecimalSeparator = rset.DecimalSeparator;
    in.Text.DecimalDegrees = rset.DecimalDegrees;
    view3d::DrawElementsWithDims(in, p_.graph.view, list);
}

} // namespace app
