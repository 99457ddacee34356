#pragma once
// The DXF view's drawing as the window shows it, free of widgets: the
// entities read, one display record per entity with its vertices in drawing
// and in work coordinates, the orthographic projection around the view
// centre (our own matrices, so it tests without a display), the zoom-all,
// panning and zooming, the pick of the entity under the cursor and the line
// lists the window draws.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "drawfiles/DrawMath.h"
#include "drawfiles/DxfReader.h"

struct DxfSceneReach;
namespace drawfiles {

struct DxfVertex {
    float x = 0, y = 0, z = 0;
};

// Kinds of display record: the program's element numbers.
enum DxfGraphKind : int16_t { kDxfPoint = 1, kDxfLine = 2, kDxfCircle = 4, kDxfArc = 10 };

struct DxfGraphRecord {
    int16_t Kind = 0;
    // The box starts empty: any vertex, however far out, widens it.
    float MaxX = -std::numeric_limits<float>::max(), MaxY = -std::numeric_limits<float>::max(),
          MaxZ = -std::numeric_limits<float>::max();
    float MinX = std::numeric_limits<float>::max(), MinY = std::numeric_limits<float>::max(),
          MinZ = std::numeric_limits<float>::max();
    int32_t First = 0, Count = 0;
    std::vector<std::pair<int32_t, int32_t>> Segments; // vertex numbers
    std::array<float, 12> V{};
};

// One line of the picture in drawing coordinates, with its colour.
struct DxfSceneLine {
    DxfVertex A, B;
    float R = 0, G = 0, B_ = 0, Alpha = 1;
    bool Stippled = false;
};

// A point of the window: x from the left edge, y from the bottom edge,
// z 0..1 from the near to the far plane.
struct DxfWindowPoint {
    double x = 0, y = 0, z = 0;
};

// Whether the image tool of kind `toolKind` searches the edge of an entity
// of `type`: the box search tools (17, 18) a line, the circle search tool
// (19) a circle, the arc search tool (20) an arc, the ring-sector search
// tool (21) a circle or an arc.
bool SearchToolFits(int32_t toolKind, const std::string& type);
// The search tool to choose for an element of `type` (LI 17, CI 19, AR 20);
// 0 for a type no search tool takes.
int32_t SearchToolFor(const std::string& type);

class DxfScene {
    // The tests look inside through tests/support/DxfSceneReach.h.
    friend struct ::DxfSceneReach;

public:
    // Vertices of the stores: every entity of a full drawing has room, so no
    // vertex in use is ever handed out twice.
    static constexpr int32_t kMaxVertices = kMaxDxfEntities * 41 + 2;

    // --- the program-wide view state -------------------------------------
    std::string Mode = "Simulate"; // "Simulate" or "SimLearn"
    bool ShowWCS = false;
    platform::basic::WorkFrame Wcs; // the current work coordinate system
    // The simulated stage position.
    float glCenterX = 0, glCenterY = 0, glCenterZ = 0;
    // Image tool kind (1 the line tool; 17..21 the band kinds) and the
    // fixed-count switch of the measuring commands.
    int32_t AutoToolKind = 0;
    bool FixedPointCount = false;
    // Stage position <-> image pixel for mode "SimLearn".
    DxfPixelFrame Pixels;
    // The pick colour of the 3-D view (red in the low byte).
    uint32_t PickColor = 0x0000FF;

    // --- entities ---------------------------------------------------------
    // The copy in drawing units made by the last read in mode "Simulate".
    const std::vector<DxfEntityRecord>& SimEntities() const { return simEntities_; }
    int EntityCount() const { return static_cast<int>(entities_.size()); }

    // The view's reset on opening: machine coordinates, view size 240,
    // no entities, Pick mode.
    void Reset();
    // Replaces the drawing with `entities` and builds their display records
    // (the copy is made in mode "Simulate"), then fits the view.
    void SetDrawing(std::vector<DxfEntityRecord> entities);

    // --- display records and vertices ------------------------------------
    const DxfGraphRecord* RecordOf(int entity) const;
    const std::vector<DxfVertex>& VertsWC() const { return vertsWC_; }
    // Vertices from `first` on into work coordinates (after a new system).
    void ConvertPtsToWC(int32_t first = 1);
    // The store that is drawn and picked.
    const std::vector<DxfVertex>& ShownVerts() const;

    // --- projection -------------------------------------------------------
    void SetWindowSize(double w, double h) { winW_ = w, winH_ = h; }
    void SetViewCenter(float x, float y) { center_[0].x = x, center_[0].y = y; }
    // Takes the current window size and view into the matrices; point
    // marks are rebuilt to the current mark size.
    void SetDxfProjection();
    // Drawing point to window point (kind 1) and back (kind 2).
    DxfWindowPoint ToWindow(double x, double y, double z) const;
    DxfWindowPoint ToDrawing(double x, double y, double z) const;
    // Zoom-all: the drawing's box just fits the window.
    void FitDxfView();

    // --- mouse, picking and navigation ----------------------------------
    bool PickMode = true, MoveMode = false, ZoomInMode = false, ZoomOutMode = false,
         WinZoomMode = false;
    bool ShowAxes = false;
    int PickedEnt = 0, PrevPick = 0, SelectedEnt = 0;
    bool PickValid = false;
    bool MouseIsDown = false;
    bool ZoomRectOn = false;
    float ZoomRectX1 = 0, ZoomRectY1 = 0, ZoomRectX2 = 0, ZoomRectY2 = 0;
    // The line drawn on the view while the line tool is the image tool.
    DxfVertex LineToolA, LineToolB, LinePreviewA, LinePreviewB;
    bool LineEditOn = false;
    int LineEditEnd = 0;
    // Pointer shape of the line editing: 1 arrow, 2 cross (an end), 5 size all (the body).
    int MousePointer = 1;
    // The image line tool's corners in window pixels, set by a pick on the line.
    float LineToolX1 = 0, LineToolY1 = 0, LineToolX2 = 0, LineToolY2 = 0;

    // Taken when a press in Pick mode finds an entity while the armed
    // command counts its points.
    std::function<void(int entity)> TakeEntityAsPoint;

    void SetMouseMode(const std::string& key); // "Pick", "Move", "ZoomIn", "ZoomOut", "WinZoom"
    // The pick at window point (x, y); true when the picture must be drawn again.
    bool PickDxfEntity(float x, float y);
    // Mouse events in pixels from the top-left corner; `left` is the left
    // button alone. They return true when the picture must be drawn again.
    bool MouseDown(bool left, double x, double y);
    bool MouseMove(bool left, double x, double y);
    bool MouseUp(bool left, double x, double y);
    void PanDxfView(float dx, float dy);
    void ZoomToWindow();

    // --- what the window draws -------------------------------------------
    std::vector<DxfSceneLine> SceneLines() const;
    // True when the picture draws the red band round the entity under the
    // mouse (the image tool armed fits its kind).
    bool BandShown() const;

private:
    void ClearRecords();
    void BuildEntity(int n, bool redo);
    int32_t AllocVertices(int32_t n);
    void SetVertex(int32_t v, float x, float y, float z);
    void CalDxfBox();
    void RebuildPtMarks();
    // Vertices first .. end - 1 into work coordinates.
    void ConvertToWC(int32_t first, int32_t end);
    void StageFromView();
    void BandLines(int n, std::vector<DxfSceneLine>& out) const;
    void OverlayLines(std::vector<DxfSceneLine>& out) const;

    std::vector<DxfEntityRecord> entities_, simEntities_;
    std::vector<DxfGraphRecord> records_;            // index 0 unused
    std::vector<int32_t> idxOfEnt_;                  // entity -> record, 0 none
    std::vector<DxfVertex> vertsMC_{1}, vertsWC_{1}; // vertex 0 unused
    double winW_ = 640, winH_ = 480;
    // The matrices' viewport and box, as the last projection set-up left them.
    double vpW_ = 640, vpH_ = 480;
    double left_ = -320, right_ = 320, bottom_ = -240, top_ = 240, near_ = -1200, far_ = 1200;
    std::array<DxfVertex, 9> center_{}; // 0 the view centre, 1..8 the box corners
    float viewSize_ = 240, arrowScale_ = 1, ptMarkSize_ = 2.5f;
    // The mark size the point marks were last built at (none: not a number).
    float marksBuiltAt_ = std::numeric_limits<float>::quiet_NaN();
    float boxMaxX_ = 0, boxMaxY_ = 0, boxMaxZ_ = 0, boxMinX_ = 0, boxMinY_ = 0, boxMinZ_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
    double downX_ = 0, downY_ = 0;
    bool lineDragged_ = false; // the line tool's preview was moved since the press
};

} // namespace drawfiles
