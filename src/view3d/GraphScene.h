#pragma once
// The 3-D view without its window: graph store, view state and mesh
// builder together, with picking, the box around all elements, zoom-all,
// the mouse's view changes and the render as lists of canvas primitives.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view3d/GraphStore.h"
#include "view3d/Meshes.h"
#include "view3d/ViewMath.h"

namespace view3d {

// What a render yields, in canvas pixels: line segments, lit triangles
// (painter's order, farthest first) and texts. Depths are view depths (the
// distance from the eye along the view direction).
enum LineStyle : int16_t { kSolid = 0, kDashed = 1, kDashDot = 3 };
struct CanvasLine {
    float x1, y1, x2, y2;
    uint32_t rgb; // Windows RGB
    int width = 1;
    // Pen: kSolid, kDashed (the rubber band) or kDashDot (draw style 3).
    int16_t style = 0;
    float z1 = 0, z2 = 0; // depths of the ends, for mesh segments
};
struct CanvasTri {
    float x[3], y[3];
    float depth;  // of the centre
    uint32_t rgb; // already lit
    float z[3]{}; // of the corners
};
struct CanvasText {
    float x, y;
    std::string text;
    uint32_t rgb;
};
struct RenderList {
    std::vector<CanvasLine> lines;
    std::vector<CanvasTri> tris;
    std::vector<CanvasText> texts;
    // lines[0, sceneLines) are the elements' mesh segments, drawn in depth
    // with the triangles; the lines after them are flat overlays.
    size_t sceneLines = 0;
    uint32_t background = 0xFFFFFF;
    // Elements drawn and the draw calls their lists took (a list larger than
    // the staging capacity is drawn in parts).
    int elementsDrawn = 0;
    int drawCalls = 0;
};

// Vertices one draw call stages at most.
constexpr int kStagingVertices = 10000;

class GraphScene {
public:
    GraphScene();

    GraphStore store;
    ViewState view;
    MeshBuilder builder;

    // The measuring window shows machine coordinates (Sts_MCS): the view
    // draws, picks and labels from the machine vertices.
    bool McsDisplay = false;
    // Element-number label text of a hover (the result block's name); empty
    // for none.
    std::function<std::string(int)> HoverName;

    std::vector<GraphVertex>& Shown() { return McsDisplay ? store.VertsMC : store.VertsWC; }

    // --- picking (canvas pixels) ---
    static int16_t IsNearSpan(float a, float b, float c);
    // Pick distance of (x, y) from the projected segment PQ; `depth` gets
    // the segment's depth at the mouse when there is one.
    static float CalSegPickDist(const float p[3], const float q[3], float x, float y, float& depth);
    // Element nearest the viewer under (x, y), 0 for none.
    int FindElemAt(float x, float y);
    // Selects the element under (x, y); returns it (0: nothing changed).
    int PickElemInGraph(float x, float y);
    // Hover: sets HoverElem; true when it changed (the caller redraws and
    // starts the naming timer).
    bool HoverElemByPoint(float x, float y);

    // --- extents ---
    std::array<std::array<float, 3>, 9> GraphBoxCorners{};
    float GraphBoxMax[3]{}, GraphBoxMin[3]{};
    void CalGraphBoundBox();
    // Two passes of fitting all elements; ends in ChangeViewport.
    void ZoomAll();
    // New range, point meshes rebuilt, camera and projection applied.
    void ChangeViewport();

    // --- mouse drags from the last pointer position (which they move on);
    // true when the view changed and was applied ---
    bool ZoomDrag(int& lastX, int& lastY, int x, int y);
    bool RotateDrag(int& lastX, int& lastY, int x, int y);
    bool PanDrag(int& lastX, int& lastY, int x, int y);
    // Release of a select drag: zooms into the rectangle when it is more
    // than 3 pixels each way.
    bool SelectZoom(int lastX, int lastY, int x, int y);

    // --- render ---
    RenderList Render();
    // The same picture into `out`, whose lists keep their room from the last
    // picture: a redraw then neither allocates nor touches fresh memory.
    void Render(RenderList& out);
    // The layers of the picture, in the order they are drawn.
    void RenderElements(RenderList& out);
    void RenderLabels(RenderList& out);
    void RenderAxisTriad(RenderList& out);
    void RenderWorkAxes(RenderList& out);
    bool DrawMeasuResultOn = true;
    bool ShowAxisSymbol = true;
    // The stage position's cursor cross (machine coordinates).
    std::vector<CanvasLine> CrossLines(float x, float y, float z);
};

} // namespace view3d
