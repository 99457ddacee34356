#pragma once
// The graph store of the 3-D view: one mesh record per graphed element, the
// index from element numbers to record slots, and the shared vertex space in
// machine and in work coordinates. Free of widgets.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/WorkFrame.h"

namespace view3d {

constexpr int kGraphElemLast = 2000;     // element numbers 1..2000
constexpr int32_t kVertexSpace = 120000; // vertices 1..120000

// One mesh vertex. Stored mirrored in Y: position Y and all three normal
// components are negated when written (SetVertex); TU, TV stay 0.
struct GraphVertex {
    float X = 0, Y = 0, Z = 0, NX = 0, NY = 0, NZ = 0, TU = 0, TV = 0;
};
struct GraphSeg {
    int32_t V1 = 0, V2 = 0;
};
struct GraphTri {
    int32_t V1 = 0, V2 = 0, V3 = 0;
};
struct GraphCurvePt {
    float X = 0, Y = 0, Z = 0;
};

// The kinds, numbered as the element records' type codes are
// (kernel::ElemTypeOfKind).
enum GraphKind : int16_t { kPT = 1, kLI, kPL, kCI, kSP, kCY, kCO, kEL, kCU, kAR };

struct GraphElemRecord {
    int16_t Kind = 0;
    float MaxX = 0, MaxY = 0, MaxZ = 0;
    float MinX = 0, MinY = 0, MinZ = 0;
    int32_t FirstVertex = 0;
    int32_t VertexNum = 0;
    // Lists used from index 1, as the counts say; index 0 is unused.
    int32_t SegCount = 0;
    int32_t TriCount = 0; // CU: the vertex base of the curve
    int32_t CurvePtCount = 0;
    std::vector<GraphSeg> Segs{1};
    std::vector<GraphTri> Tris{1};
    std::vector<GraphCurvePt> CurvePts{1};
    int16_t Selected = 0;
    int16_t Deleted = 0;
    float LabelX = 0, LabelY = 0, LabelZ = 0;
    std::array<float, 12> D{}; // D1..D12 at D[0]..D[11]
    // A measured plane's face, in the plane values of D: the rectangle its
    // touched points cover, drawn in place of the one D describes (D stays
    // the element's own values, as stored and recalled).
    std::optional<std::array<float, 12>> Face;
    int32_t SilVertex = 0;
    float EndAX = 0, EndAY = 0, EndAZ = 0;
    float EndBX = 0, EndBY = 0, EndBZ = 0;
    float AxisL = 0, AxisM = 0, AxisN = 0;
    float DiaB = 0, DiaA = 0, ConeAux = 0;
    // The kind code number the mesh was built from (an arc drawn as a circle
    // has Kind 4 and BuiltAs 10), for rebuilding it from D1..D12.
    int16_t BuiltAs = 0;

    // Empties the segment and triangle lists and their counts.
    void ClearLists();
};

// The work coordinate system the vertices are converted into.
using WorkFrame = platform::basic::WorkFrame;

class GraphStore {
public:
    GraphStore();

    // Records by slot; slot 0 is never used.
    std::vector<GraphElemRecord> Elems;
    // Element number -> slot, 0 = not graphed; index 0 unused.
    std::array<int16_t, kGraphElemLast + 1> IdxOfElem{};
    // Vertices 1..VertexCount (index 0 unused); both always the same length.
    std::vector<GraphVertex> VertsMC;
    std::vector<GraphVertex> VertsWC;
    int32_t VertexCount = 0;
    int32_t VertexWrapNo = 0;
    // The element whose mesh last took each vertex (0: none); a mark counts
    // only while that element is graphed and its range still holds the vertex.
    std::vector<int16_t> VertexOwner;

    int16_t SelGraphIdx = 0;
    int16_t PrevSelGraphIdx = 1;
    int16_t LastGraphIdx = 0;
    // The element chosen for editing: the last one picked (an element
    // number, so it may exceed the element stack's 100 records).
    int16_t EditElemIdx = 0;
    float GraphMarkSize = 0.1f;
    std::array<int16_t, 16> DispNoFlag{}; // 1..15
    std::array<float, 12> DrawD{};        // DrawD1..DrawD12
    // The face of the plane drawn next from DrawD; taken (and emptied) by
    // the next mesh started, whatever its kind.
    std::optional<std::array<float, 12>> DrawFace;

    // The current work coordinate system for the WC vertices.
    WorkFrame Wcs;

    // Graph mode (a drawing file opened into the view).
    std::string GraphFileName;
    int16_t GraphFileLoaded = 0;
    int16_t GraphStepNo = 0;
    int16_t GraphMeasuNo = 0;
    // The graph-mode element list: the drawing's element numbers in their
    // order, entries 1..GraphStepNo (index 0 unused). Kept apart from the
    // slot index, which it must never overwrite.
    std::array<int16_t, kGraphElemLast + 1> GraphStepList{};
    // Window of the element-table plot (work coordinates) and the extents it
    // is built from; a new drawing and the unit switch reset them.
    float PlotWinMaxX = 0, PlotWinMinX = 0, PlotWinMaxY = 0, PlotWinMinY = 0;
    float PlotMaxX = -1e10f, PlotMaxY = -1e10f, PlotMinX = 1e10f, PlotMinY = 1e10f;
    void ResetPlotWindow();
    // Appends element n to the graph-mode list (an opened drawing's element).
    void AppendGraphStep(int16_t n);

    // --- operations ------------------------------------------------------
    void ClearGraphStore();
    void InitGraphDraw();
    // Gives element n (1..2000) a record slot: the lowest free slot. The
    // slot's old lists and counts are cleared, so whatever built there before
    // leaves nothing behind. Returns the slot; throws std::out_of_range for n
    // outside 1..2000.
    int16_t AllocGraphRec(int n);
    // The record of element n, or null when n is not graphed.
    GraphElemRecord* Rec(int n);
    const GraphElemRecord* Rec(int n) const;
    bool IsGraphed(int n) const { return n >= 1 && n <= kGraphElemLast && IdxOfElem[n] > 0; }
    int GraphedCount() const;
    // Takes T vertices for element `owner` after checking room for N;
    // returns the first index. Until the space first runs full the meshes
    // follow one another; then the space is reused from its start, past the
    // meshes still graphed: a mesh never takes the vertices of another that
    // is shown. When a few steps past graphed meshes find no room, the mesh
    // goes to the end of the space, which then holds more than
    // kVertexSpace vertices; the reuse runs over that end too. The work is
    // bounded by the mesh's size, whatever the number of graphed meshes.
    int32_t TakeVertices(int32_t roomN, int32_t countT, int owner);
    // Marks vertices first..first + count - 1 as element n's (a mesh that
    // places its vertices itself, as the curve does).
    void ClaimVertices(int32_t first, int32_t count, int n);
    // Grows both vertex arrays so that they hold index `last`.
    void GrowVertices(int32_t last);
    // Deletes the selected element. `newestOwner` gives the owning
    // measurement number of an element's result block (1 when none);
    // returns true when the output-item flags are to be cleared.
    bool DelSelGraphElem(const std::function<int(int)>& newestOwner);
    // Converts vertices first..VertexCount from MC into WC with Wcs.
    void ConvertPtsToWC(int32_t first);
    // Converts vertices first..last only (one mesh just built).
    void ConvertRangeToWC(int32_t first, int32_t last);
    void SetDispNoAll(int16_t flag) { DispNoFlag.fill(flag); }
    // Moves the selection to element n (the builders' and the pick's rule).
    void SelectElem(int n);
    // Takes element n out of the view (Deleted, lists emptied, unmapped).
    void DeleteElem(int n);
    // Fills a curve record's points, its box (Y mirrored) and its label point
    // (the middle of the points' extent).
    void SetCurvePoints(int n, const std::vector<GraphCurvePt>& pts);
};

} // namespace view3d
