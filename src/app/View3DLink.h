#pragma once
// The 3-D element view in the program: its window, the meshes of every
// stored element, the new drawing, the drawing files and the hand-over of a
// picked element to the armed command.
#include <array>
#include <functional>
#include <string>

#include "app/seams/ProgramSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include "drawfiles/Drawing.h"
#include "view3d/Dx7Canvas.h"
#include "view3d/ElementTablePass.h"
#include "view3d/GraphFiles.h"

namespace shell {
class MDIFormType;
}
namespace kernel {
class ElementMemory;
}
namespace constructions {
struct CurveShape;
}

struct AppReach;
namespace app {

struct AppParts;

class View3DLink : public view3d::Dx7Host, public view3d::GraphOpenHost, public View3DSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    View3DLink(AppParts& parts, std::function<kernel::ElementMemory*()> memory,
               ProgramSeam& program, ReportSeam& report);

    // The window, created and placed on first use.
    view3d::Dx7Canvas& Window();
    // Menus of the main window that run the view's commands.
    void WireMenus(shell::MDIFormType& main);

    // A new drawing: empty view, machine coordinates, measure number 1.
    void NewGraph() override;
    // The element's mesh from its values (millimetres, machine coordinates).
    void DrawElemByKind(const std::string& kind, int no, const std::array<float, 12>& d,
                        const std::optional<std::array<float, 12>>& face) override;
    // An edited element: its record takes the values and its mesh is built
    // again, in place for points, circles and arcs when `inPlace`.
    void UpdateElemGraph(const std::string& kind, int no, const std::array<float, 12>& d,
                         bool inPlace) override;
    // The canvas's double click opens the element editor through this.
    std::function<void()> OpenEditor;
    // The work coordinate system changed: the work vertices follow.
    void WorkSystemChanged() override;
    void ReDraw() override;
    void ZoomAll() override;
    void ChangeToPick() override;
    // The element-table pass over the graph-mode list (`lastOnly` 0: the
    // whole list); a failing element table is reported.
    void RedrawElementTable(int16_t lastOnly);
    // After a coordinate-system command, while a drawing is open: the pass
    // and a redraw.
    void RedrawAfterCoordCommand() override;
    // The unit switch: plot extents and window reset, the pass, a redraw.
    void ResetPlotAndRedraw() override;
    // The step after each result report: with a drawing file open, the
    // drawing's next element becomes the view's selection.
    void PlotNextMeasuElem();
    // The element numbered `elemNo` becomes the view's selection (the
    // recall dialog's OK); numbers outside the view's index select nothing.
    void SelectGraph(int16_t elemNo) override;
    // The element numbered `elemNo` selected and, while the armed command
    // still takes elements, handed to it as its next input (a double click
    // on a block of the result document's outline).
    void RecallGraphElem(int16_t elemNo) override;
    void DelGraphOfSlot(int16_t slot) override;
    // Curve capture: element `no` gets a fresh record (and, with a drawing
    // open, becomes its newest element); the record follows the captured
    // shape, and at the end (`values` given) becomes the selected curve;
    // a point taken back moves the curve to the end of the drawing's list.
    void BeginCurve(int16_t no) override;
    void ShowCurve(const constructions::CurveShape& s,
                   const std::array<float, 12>* values) override;
    void CurvePointTakenBack(int16_t no) override;
    // The polling tick's cross (work coordinates) while a drawing is open.
    void DrawCrossLine(float x, float y, float z) override;

    // Open and save of drawing files; the file dialogs can be replaced.
    std::function<std::string(bool save)> ChooseFile;
    void OpenDrawingCommand();
    void SaveDrawingCommand();
    // Writes the text drawing to `path`; false (reported) on failure.
    bool SaveGraphFile(const std::string& path);
    // The drawing's exports to `path`, through a temporary file: on failure
    // the old file stays and the reason is shown. True when written.
    bool SaveDxfFile(const std::string& path);
    bool SaveIgesFile(const std::string& path);
    bool SaveGerberFile(const std::string& path);
    // The 3-D view's picture as a Windows bitmap, with a margin.
    bool SaveBmpFile(const std::string& path);
    // The graphed elements and the work system (millimetres) the exports write.
    drawfiles::Drawing CurrentDrawing();
    // Prints the canvas picture: on the system's default printer, else into
    // "Graph.pdf" in the program folder. False (reported) on failure.
    bool PrintCanvas();

    // --- view3d::Dx7Host
    std::string Msg(int number) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
    bool McsDisplay() override;
    void Unloaded() override;
    void ElementPicked(int elemNo) override;
    int OwnerOfElem(int elemNo) override;
    void ClearOutFlags() override;
    void AfterDelete(int elemNo) override;
    std::string ElemName(int elemNo) override;
    QMenu* PlotMenu() override;
    bool CanRun(const std::string& key) override;
    void Run(const std::string& key) override;
    std::string SettingsFile() const override;
    std::string Profile(const std::string& section, const std::string& key,
                        const std::string& def) override;
    void WriteProfile(const std::string& section, const std::string& key,
                      const std::string& value) override;
    void AddOverlay(view3d::RenderList& list) override;
    void OpenElementEditor() override;

    // --- view3d::GraphOpenHost
    int MeasuNo() override;
    void SetMeasuNo(int no) override;
    void SetMeasuRingNo(int no) override;
    void ResetResultRing() override;
    void SetWorkFrame(const view3d::DrawingFrame& frame) override;
    void WriteElemRow(int no, const view3d::DrawingElem& e) override;
    void WriteCurvePoints(int key, const std::vector<view3d::GraphCurvePt>& pts) override;
    void BumpElementCounter() override;

private:
    void PrepareBuilder();
    view3d::TableUnits Units();
    view3d::DrawingFrame CurrentFrame();
    void Report(const std::string& text);
    // A typed value beyond every value: " Value out of range."
    void RefuseValue();
    // The export items follow the save item.
    void EnableExports(bool on);
    bool GerberAllowed();
    // Runs one export: `bytes` makes the file's contents; `done` is the
    // message shown after it is written, followed by what `note` says then,
    // if anything.
    bool Export(const std::string& path, const std::function<std::string()>& bytes, int done,
                const std::function<std::string()>& note = {});
    void ExportFrom(const char* kind);
    // Writes the drawing into `path` in the format `kind` ("VGR", "DXF",
    // "IGS", "BMP" or "GBR"); false for any other kind, nothing written.
    bool SaveInFormat(const std::string& kind, const std::string& path);

    AppParts& p_;
    ProgramSeam& program_;
    ReportSeam& report_;
    std::function<kernel::ElementMemory*()> memory_;
    shell::MDIFormType* main_ = nullptr;
    view3d::SphereMeshData sphere_;
    int sphereState_ = 0; // 0 not read, 1 read, -1 refused
    // A drawing is in the view: the save and export items are usable.
    bool drawingOpen_ = false;
    // [SYSTEM] DrawMeasuResult, read once a run: 0 not read, 1 on, -1 off.
    int drawMeasuResult_ = 0;
    // The element table's current row (rows in element-number order).
    // The element number of the element table's current row.
    int16_t tableRow_ = 1;
};

} // namespace app
