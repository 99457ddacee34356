/*
 * Keeps a DXF drawing as line segments, maps it to the window and answers the mouse. SetDrawing
 * turns the read entities into records and vertices, stored under the same index in drawing and in
 * work coordinates, and then fits the view. The fit sets the orthographic projection that picking,
 * dragging and the overlays convert through, so a changed centre or view size takes effect only
 * after SetDxfProjection. Entities are numbered from 1; 0 stands for none. Mouse positions arrive
 * with y counted from the top and are flipped, because window y runs upward here. SceneLines hands
 * out the whole picture as lines.
 */
#include "drawfiles/DxfScene.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Angles.h"

namespace drawfiles {
namespace b = platform::basic;

namespace {
// Start value of the nearest-depth search: it must lie above the depth of whatever can be hit,
// since a hit has to be nearer than the best so far.
constexpr float kNoDepth = 999999995904.0f;

// c lies between a and b, in either order, widened by 5 pixels each side.
bool InPixelRange(float a, float b, float c) {
    // The first half serves a >= b, the second a <= b. With a = 100, b = 40 and c = 37 the first
    // holds, as 35 <= 37 <= 105.
    return (b - 5 <= c && c <= a + 5) || (a - 5 <= c && c <= b + 5);
}

// The offset of (x, y) from the segment P1 P2 in window pixels: across a
// steep or flat segment the plain difference, else the vertical offset from
// its line; z the segment's depth there (kept when it cannot be had).
void CalSegmentOffset(const DxfWindowPoint& p1, const DxfWindowPoint& p2, float x, float y,
                      float& z, float& d) {
    const float dx = float(p1.x - p2.x), dy = float(p1.y - p2.y), dz = float(p1.z - p2.z);
    d = 0;
    if (std::fabs(dx) < 8) {
        // Seen end-on the segment is a dot: d stays 0 and z is left alone. The callers have tested
        // the pixel range first, so the pointer is already within 5 pixels of it here.
        if (dy == 0) return;
        d = std::fabs(x - float(p2.x));
        z = (y - float(p2.y)) * dz / dy + float(p2.z);
    } else if (std::fabs(dy) < 8) {
        // Here |dx| is at least 8, because the steep case was taken first, so dividing by dx is
        // sound.
        d = std::fabs(y - float(p2.y));
        z = (x - float(p2.x)) * dz / dx + float(p2.z);
    } else {
        // With P2 at (0, 0), P1 at (100, 50) and the pointer at (40, 26), the line is at height 40
        // * 50 / 100 = 20, so d is 6. Measured vertically, d is larger than the true distance to a
        // slanted line.
        d = std::fabs((x - float(p2.x)) * dy / dx - (y - float(p2.y)));
        z = (y - float(p2.y)) * dz / dy + float(p2.z);
    }
}

// At least one pixel, so that a window without size (0.3 rounds to 0) never leads to a division by
// zero in the projection.
double WholePixels(double v) {
    return std::max(1.0, std::round(v));
}

DxfSceneLine Line(DxfVertex a, DxfVertex b, float r, float g, float bl, float alpha = 1) {
    DxfSceneLine l;
    l.A = a, l.B = b, l.R = r, l.G = g, l.B_ = bl, l.Alpha = alpha;
    return l;
}

// A closed loop of lines through `pts`.
void Loop(const std::vector<DxfVertex>& pts, float r, float g, float bl,
          std::vector<DxfSceneLine>& out) {
    // The modulo joins the last point to the first; an empty list adds nothing.
    for (size_t i = 0; i < pts.size(); ++i)
        out.push_back(Line(pts[i], pts[(i + 1) % pts.size()], r, g, bl));
}
} // namespace

// Kind 21 fits circles and arcs alike; points fit no kind.
bool SearchToolFits(int32_t toolKind, const std::string& type) {
    if (type == "LI") return toolKind == 17 || toolKind == 18;
    if (type == "CI") return toolKind == 19 || toolKind == 21;
    if (type == "AR") return toolKind == 20 || toolKind == 21;
    return false;
}

int32_t SearchToolFor(const std::string& type) {
    // Kinds 18 and 21 also fit some entities but are not offered here, so each type gets one fixed
    // answer: 17 for LI, 19 for CI, 20 for AR, 0 for the rest.
    for (int32_t kind : {17, 19, 20})
        if (SearchToolFits(kind, type)) return kind;
    return 0;
}

// --- entities and records ----------------------------------------------------

void DxfScene::Reset() {
    Wcs = platform::basic::WorkFrame{};
    arrowScale_ = 1, viewSize_ = 240, ptMarkSize_ = 2.5f;
    entities_.clear();
    ClearRecords();
    PickMode = true;
    MoveMode = ZoomInMode = ZoomOutMode = WinZoomMode = ShowAxes = false;
    PrevPick = PickedEnt = 0;
    ShowWCS = false;
}

void DxfScene::ClearRecords() {
    // Record 0 is a placeholder, which lets index 0 in idxOfEnt_ mean "no record". The table has
    // one slot more than the entity limit because entity numbers from 1 to 10000 index it
    // directly.
    records_.assign(1, DxfGraphRecord{});
    idxOfEnt_.assign(kMaxDxfEntities + 1, 0);
    // Vertex 1 is the reset's count: the first entity begins at vertex 2.
    vertsMC_.assign(2, DxfVertex{});
    vertsWC_.assign(2, DxfVertex{});
    // NaN equals nothing, itself included, so the next RebuildPtMarks cannot take its early return
    // and builds the marks anew.
    marksBuiltAt_ = std::numeric_limits<float>::quiet_NaN();
}

// Replaces the drawing. The old records go before the new entities are built, and the pick and
// selection are cleared because their numbers would refer to the old list. The fit comes last: it
// reads the extents that BuildEntity has gathered.
void DxfScene::SetDrawing(std::vector<DxfEntityRecord> entities) {
    if (entities.size() > static_cast<size_t>(kMaxDxfEntities))
        entities.resize(kMaxDxfEntities); // the reader refuses larger files
    entities_ = std::move(entities);
    if (Mode == "Simulate") simEntities_ = entities_;
    ClearRecords();
    SelectedEnt = PickedEnt = PrevPick = 0;
    PickValid = false;
    // Room for every record and vertex at once: the stores grow once.
    size_t verts = vertsMC_.size();
    // These counts must match what BuildEntity allocates for each type: 4 for a point's cross, 2
    // for a line, 41 for a circle or arc.
    for (const DxfEntityRecord& e : entities_)
        verts += e.Type == "PT" ? 4 : e.Type == "LI" ? 2 : 41;
    records_.reserve(entities_.size() + 1);
    vertsMC_.reserve(verts);
    vertsWC_.reserve(verts);
    for (int n = 1; n <= EntityCount(); ++n)
        BuildEntity(n, false);
    // The fit derives a new mark size from the box, so the points built just above are rebuilt at
    // that size through SetDxfProjection.
    FitDxfView();
}

// Null for a number out of range or without a record. The pointer leads into records_, so it must
// not be kept across a call that adds or clears records.
const DxfGraphRecord* DxfScene::RecordOf(int entity) const {
    if (entity < 1 || entity > kMaxDxfEntities || idxOfEnt_.empty()) return nullptr;
    const int32_t i = idxOfEnt_[static_cast<size_t>(entity)];
    return i > 0 ? &records_[static_cast<size_t>(i)] : nullptr;
}

// Grows both stores together, so one index names the same vertex in each. After ClearRecords a
// line gets vertices 2 and 3 and the next entity starts at 4.
int32_t DxfScene::AllocVertices(int32_t n) {
    const int32_t first = static_cast<int32_t>(vertsMC_.size());
    vertsMC_.resize(vertsMC_.size() + static_cast<size_t>(n));
    vertsWC_.resize(vertsMC_.size());
    return first;
}

void DxfScene::SetVertex(int32_t v, float x, float y, float z) {
    vertsMC_[static_cast<size_t>(v)] = {x, y, z};
}

// Builds the record of entity n, its vertices and the segments joining them. With redo the record
// and its vertex range are reused, which only the point branch supports: the other branches
// allocate fresh vertices each time. RebuildPtMarks therefore passes redo for points alone.
void DxfScene::BuildEntity(int n, bool redo) {
    const DxfEntityRecord& e = entities_[static_cast<size_t>(n - 1)];
    DxfGraphRecord* rec = nullptr;
    if (redo) {
        rec = &records_[static_cast<size_t>(idxOfEnt_[static_cast<size_t>(n)])];
    } else {
        records_.emplace_back();
        idxOfEnt_[static_cast<size_t>(n)] = static_cast<int32_t>(records_.size() - 1);
        rec = &records_.back();
        // The copy is taken on the first build; a redo works from the record's values, not from
        // the entity.
        rec->V = e.V;
    }
    const auto& V = rec->V;
    int32_t first = rec->First;
    if (e.Type == "PT") {
        if (!redo) first = AllocVertices(4), rec->Kind = kDxfPoint, rec->Count = 4;
        const float s = ptMarkSize_;
        // A cross of two segments, each arm ptMarkSize_ long. That size is in drawing units, so it
        // has to follow the zoom for the cross to keep its size in the window.
        SetVertex(first, V[0] + s, V[1], V[2]);
        SetVertex(first + 1, V[0] - s, V[1], V[2]);
        SetVertex(first + 2, V[0], V[1] + s, V[2]);
        SetVertex(first + 3, V[0], V[1] - s, V[2]);
        if (!redo) rec->Segments = {{first, first + 1}, {first + 2, first + 3}};
    } else if (e.Type == "LI") {
        // V[3] to V[5] give the direction and V[6] the length; the end point is the start plus
        // length times the normalized direction.
        first = AllocVertices(2), rec->Kind = kDxfLine, rec->Count = 2;
        float l = V[3], m = V[4], k = V[5];
        NormalizeVec(l, m, k);
        SetVertex(first, V[0], V[1], V[2]);
        SetVertex(first + 1, V[0] + V[6] * l, V[1] + V[6] * m, V[2] + V[6] * k);
        rec->Segments = {{first, first + 1}};
    } else if (e.Type == "CI") {
        // 40 vertices on the rim and the centre as the 41st. V[3] to V[5] hold the normal, V[6]
        // the diameter, hence the halving below.
        first = AllocVertices(41), rec->Kind = kDxfCircle, rec->Count = 41;
        float nx = V[3], ny = V[4], nz = V[5];
        NormalizeVec(nx, ny, nz);
        const float bAng = CalPolarAngleV(nx, ny);
        double cz = nz;
        float tilt = CalArcCos(cz);
        if (nx == 0 && ny == 0 && nz == -1)
            tilt = static_cast<float>(platform::basic::DegToRad(270));
        for (int k = 1; k <= 40; ++k) {
            const double t = b::kTwoPi * k / 40;
            float ox = 0, oy = 0, oz = 0;
            RotatePtYZ(float(std::cos(t) * V[6] / 2), float(std::sin(t) * V[6] / 2), 0, ox, oy, oz,
                       bAng, tilt);
            SetVertex(first + k - 1, V[0] + ox, V[1] + oy, V[2] + oz);
        }
        SetVertex(first + 40, V[0], V[1], V[2]);
        rec->Segments.clear();
        // The segments join rim vertices only, the last back to the first; the centre is stored
        // but has no line.
        for (int k = 0; k < 40; ++k)
            rec->Segments.push_back({first + k, first + (k + 1) % 40});
    } else if (e.Type == "AR") {
        first = AllocVertices(41), rec->Kind = kDxfArc, rec->Count = 41;
        // The arc runs counter-clockwise about its normal from the start
        // vector (V7..V9); one in the drawing's plane has the normal
        // (0, 0, 1). The sweep as read (above 0, at most a turn): a
        // full-turn arc shows its whole circle.
        const double w = V[10];
        // V counts from 0 here, while the names V7..V9 above count from 1 as V_ does: the start
        // vector is V[6] to V[8], the diameter V[9], the sweep V[10] in radians.
        const double r = V[9] / 2.0;
        double nx = V[3], ny = V[4], nz = V[5];
        double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Written as a negated test so that a NaN length is caught as well as zero; the arc then
        // lies in the drawing's plane, and the division below stays defined.
        if (!(nl > 0)) nx = ny = 0, nz = nl = 1;
        nx /= nl, ny /= nl, nz /= nl;
        double ux = V[6], uy = V[7], uz = V[8];
        // The start direction within the arc's plane, of unit length.
        const double along = ux * nx + uy * ny + uz * nz;
        // Taking away the part along the normal leaves the start direction in the arc's plane, so
        // that u and v below are at right angles and the arc is round.
        ux -= along * nx, uy -= along * ny, uz -= along * nz;
        const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
        if (ul > 0)
            ux /= ul, uy /= ul, uz /= ul;
        else
            ux = 1, uy = uz = 0;
        // v is the cross product of normal and u, a quarter turn counter-clockwise from u: normal
        // (0, 0, 1) and u (1, 0, 0) give v (0, 1, 0).
        const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
        for (int k = 0; k <= 40; ++k) {
            // Equal steps of a fortieth of the sweep: for a sweep of 90 degrees vertex 20 stands
            // at 45 and vertex 40 at the end.
            const double c = std::cos(w * k / 40), s = std::sin(w * k / 40);
            SetVertex(first + k, float(V[0] + r * (c * ux + s * vx)),
                      float(V[1] + r * (c * uy + s * vy)), float(r * (c * uz + s * vz)));
        }
        rec->Segments.clear();
        // Unlike a circle the chain stays open, 40 segments over 41 vertices; on a full turn the
        // last vertex falls on the first.
        for (int k = 0; k < 40; ++k)
            rec->Segments.push_back({first + k, first + k + 1});
    } else {
        // Another type keeps a record without segments, so it is neither drawn nor picked.
        return;
    }
    rec->First = first;
    for (int32_t v = first; v < first + rec->Count; ++v) {
        const DxfVertex& p = vertsMC_[static_cast<size_t>(v)];
        rec->MaxX = std::max(rec->MaxX, p.x), rec->MinX = std::min(rec->MinX, p.x);
        rec->MaxY = std::max(rec->MaxY, p.y), rec->MinY = std::min(rec->MinY, p.y);
        rec->MaxZ = std::max(rec->MaxZ, p.z), rec->MinZ = std::min(rec->MinZ, p.z);
    }
    // Only the entity's own vertices: the others are current already.
    ConvertToWC(first, first + rec->Count);
}

// Converts the vertices from first up to, but not including, end; both are held within the store,
// and vertex 0 is skipped. The work-coordinate copies are not tied to Wcs: after it changes they
// stay as they were until converted again.
void DxfScene::ConvertToWC(int32_t first, int32_t end) {
    const size_t last = std::min(vertsMC_.size(), static_cast<size_t>(std::max(1, end)));
    for (size_t v = static_cast<size_t>(std::max(1, first)); v < last; ++v) {
        DxfVertex p = vertsMC_[v];
        Wcs.PointToWork(p.x, p.y, p.z);
        vertsWC_[v] = p;
    }
}

void DxfScene::ConvertPtsToWC(int32_t first) {
    ConvertToWC(first, static_cast<int32_t>(vertsMC_.size()));
}

// Picking and drawing both take their vertices here, so what the pointer hits is what is shown.
const std::vector<DxfVertex>& DxfScene::ShownVerts() const {
    return Mode == "Simulate" && ShowWCS ? vertsWC_ : vertsMC_;
}

void DxfScene::RebuildPtMarks() {
    // A mark depends on its point and the mark size alone: a pan keeps them.
    if (ptMarkSize_ == marksBuiltAt_) return;
    marksBuiltAt_ = ptMarkSize_;
    for (int n = 1; n <= EntityCount(); ++n)
        if (const DxfGraphRecord* r = RecordOf(n); r && r->Kind == kDxfPoint) BuildEntity(n, true);
}

// --- projection --------------------------------------------------------------

void DxfScene::SetDxfProjection() {
    const double w = WholePixels(winW_), h = WholePixels(winH_);
    const double s = viewSize_, cx = center_[0].x, cy = center_[0].y;
    // viewSize_ is half of what the window's shorter side shows; the longer side is stretched so a
    // unit has the same pixel size both ways. An 800 by 400 window with viewSize_ 240 around (0,
    // 0) shows -480..480 by -240..240, 1.2 units per pixel.
    if (w > h)
        left_ = cx - s * w / h, right_ = cx + s * w / h, bottom_ = cy - s, top_ = cy + s;
    else
        left_ = cx - s, right_ = cx + s, bottom_ = cy - s * h / w, top_ = cy + s * h / w;
    near_ = -5 * s, far_ = 5 * s;
    vpW_ = w, vpH_ = h;
    RebuildPtMarks();
}

// Drawing position to window pixel, y counted from the bottom. In the 800 by 400 example (240, 0)
// lands on (600, 200). Depth runs from 0 to 1 and falls as z rises, so a smaller depth is nearer
// to the viewer.
DxfWindowPoint DxfScene::ToWindow(double x, double y, double z) const {
    const double w = std::round(winW_), h = std::round(winH_);
    // Before a projection has been set the bounds may coincide; the zero point is returned instead
    // of dividing by zero.
    if (right_ == left_ || top_ == bottom_ || far_ == near_) return {};
    const double xn = (2 * x - (right_ + left_)) / (right_ - left_);
    const double yn = (2 * y - (top_ + bottom_)) / (top_ - bottom_);
    const double zn = (-2 * z - (far_ + near_)) / (far_ - near_);
    return {(xn + 1) / 2 * w, (yn + 1) / 2 * h, (zn + 1) / 2};
}

// The inverse of ToWindow. The view is orthographic, so x and y do not depend on the depth passed
// in; callers that need only those pass 0.
DxfWindowPoint DxfScene::ToDrawing(double x, double y, double z) const {
    const double w = WholePixels(winW_), h = WholePixels(winH_);
    const double xn = 2 * x / w - 1, yn = 2 * y / h - 1, zn = 2 * z - 1;
    return {(xn * (right_ - left_) + right_ + left_) / 2,
            (yn * (top_ - bottom_) + top_ + bottom_) / 2,
            -(zn * (far_ - near_) + far_ + near_) / 2};
}

void DxfScene::StageFromView() {
    // The drawing is flat: the view moves the stage in X and Y only, and the
    // camera keeps its height.
    glCenterX = center_[0].x, glCenterY = center_[0].y;
    // In SimLearn the view's centre is in mirrored image pixels, so it must be turned back into a
    // stage position.
    if (Mode == "SimLearn" && Pixels.PixelMirYToPosi) Pixels.PixelMirYToPosi(glCenterX, glCenterY);
}

void DxfScene::CalDxfBox() {
    float mx = -1e15f, my = -1e15f, mz = -1e15f, nx = 1e15f, ny = 1e15f, nz = 1e15f;
    bool any = false;
    // The records hold their extents in drawing coordinates only; in work coordinates the box has
    // to be gathered from the converted vertices.
    const bool wc = Mode == "Simulate" && ShowWCS;
    for (int n = 1; n <= EntityCount(); ++n) {
        const DxfGraphRecord* r = RecordOf(n);
        if (!r) continue;
        any = true;
        if (!wc) {
            mx = std::max(mx, r->MaxX), my = std::max(my, r->MaxY), mz = std::max(mz, r->MaxZ);
            nx = std::min(nx, r->MinX), ny = std::min(ny, r->MinY), nz = std::min(nz, r->MinZ);
            continue;
        }
        // In work coordinates the rim of a circle, without its centre.
        const int32_t last = r->First + r->Count - (r->Kind == kDxfCircle ? 2 : 1);
        for (int32_t v = r->First; v <= last; ++v) {
            const DxfVertex& p = vertsWC_[static_cast<size_t>(v)];
            mx = std::max(mx, p.x), my = std::max(my, p.y), mz = std::max(mz, p.z);
            nx = std::min(nx, p.x), ny = std::min(ny, p.y), nz = std::min(nz, p.z);
        }
    }
    // An empty drawing gets a box of 640 by 480 by 400, so the view still has a middle and a size.
    if (!any) mx = 320, my = 240, mz = 200, nx = -320, ny = -240, nz = -200;
    boxMaxX_ = mx, boxMaxY_ = my, boxMaxZ_ = mz, boxMinX_ = nx, boxMinY_ = ny, boxMinZ_ = nz;
    // An eightieth of the longest side, 8 for the 640-wide empty box. The marks themselves change
    // when SetDxfProjection next runs.
    ptMarkSize_ = std::max({mx - nx, my - ny, mz - nz}) / 80;
    // Entry 0 is the middle of the box, which the view is centred on; entries 1 to 8 are its
    // corners.
    center_[0] = {(nx + mx) / 2, (ny + my) / 2, (nz + mz) / 2};
    center_[1] = {mx, my, mz}, center_[2] = {mx, my, nz}, center_[3] = {mx, ny, mz};
    center_[4] = {mx, ny, nz}, center_[5] = {nx, my, mz}, center_[6] = {nx, my, nz};
    center_[7] = {nx, ny, mz}, center_[8] = {nx, ny, nz};
    StageFromView();
}

void DxfScene::FitDxfView() {
    CalDxfBox();
    const double w = WholePixels(winW_), h = WholePixels(winH_);
    const double bx = (double(boxMaxX_) - boxMinX_) / 2, by = (double(boxMaxY_) - boxMinY_) / 2;
    // Half the width and height that viewSize_ 240 would show in this window, the measure the box
    // is compared with.
    const double ax = w > h ? 240 * w / h : 240, ay = w > h ? 240 : 240 * h / w;
    const double fx = bx / ax, fy = by / ay;
    // SimLearn keeps the fixed size whatever the box. A box with next to no extent does too, as a
    // view size near 0 would make the projection's bounds coincide.
    if (Mode == "SimLearn" || (fx <= 1e-6 && fy <= 1e-6)) {
        viewSize_ = 240, arrowScale_ = 1;
    } else {
        // The larger ratio makes both directions fit. In an 800 by 400 window a box 1920 by 240
        // gives 960 / 480 = 2 and 120 / 240 = 0.5, so viewSize_ becomes 480.
        const double k = fx > fy ? fx : fy;
        viewSize_ = float(240 * k), arrowScale_ = float(k);
    }
    SetDxfProjection();
}

// --- mouse ---------------------------------------------------------------------

void DxfScene::SetMouseMode(const std::string& key) {
    // An unknown key leaves the mode as it was; a known one sets its own flag and clears the other
    // four.
    if (key != "Pick" && key != "Move" && key != "ZoomIn" && key != "ZoomOut" && key != "WinZoom")
        return;
    PickMode = key == "Pick", MoveMode = key == "Move", ZoomInMode = key == "ZoomIn";
    ZoomOutMode = key == "ZoomOut", WinZoomMode = key == "WinZoom";
}

// Finds what lies under the pointer, y counted from the bottom. With the line tool on
// (AutoToolKind 1) it tests that line alone, setting the pointer shape and the part to edit, and
// returns false. Otherwise it looks for the nearest entity and returns whether the pick has
// changed, which MouseMove passes on as the need to repaint.
bool DxfScene::PickDxfEntity(float x, float y) {
    PickedEnt = 0, PickValid = false;
    if (AutoToolKind == 1) {
        const DxfWindowPoint a = ToWindow(LineToolA.x, LineToolA.y, LineToolA.z);
        const DxfWindowPoint bw = ToWindow(LineToolB.x, LineToolB.y, LineToolB.z);
        float z = 0, d = 0;
        bool on =
            InPixelRange(float(a.x), float(bw.x), x) && InPixelRange(float(a.y), float(bw.y), y);
        if (on) CalSegmentOffset(a, bw, x, y, z, d);
        if (!on || !(d < 10 && z < kNoDepth)) {
            MousePointer = 1;
            return false;
        }
        LineToolX1 = float(a.x), LineToolY1 = float(a.y), LineToolX2 = float(bw.x),
        LineToolY2 = float(bw.y);
        const auto sq = [&](float px, float py) {
            return (px - x) * (px - x) + (py - y) * (py - y);
        };
        for (int end : {1, 2}) {
            // A squared distance below 120 is just under 11 pixels. The ends are tested before the
            // body, so near an end the drag moves that end and not the whole line.
            if (sq(end == 1 ? LineToolX1 : LineToolX2, end == 1 ? LineToolY1 : LineToolY2) < 120) {
                MousePointer = 2, LineEditEnd = end, LineEditOn = true;
                return false;
            }
        }
        // The pixels of the segment, as a line walk visits them.
        const double x1 = std::round(LineToolX1), y1 = std::round(LineToolY1);
        const double x2 = std::round(LineToolX2), y2 = std::round(LineToolY2);
        // One step per pixel of the longer axis: (0, 0) to (10, 4) takes 10. A line shorter than a
        // pixel gives 0 steps, so the loop and its division are skipped.
        const int steps = int(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)));
        for (int k = 0; k < steps; ++k) {
            const double px = std::round(x1 + (x2 - x1) * k / steps);
            const double py = std::round(y1 + (y2 - y1) * k / steps);
            if (std::hypot(px - x, py - y) < 7) {
                MousePointer = 5, LineEditOn = true;
                return false;
            }
        }
        MousePointer = 1;
        return false;
    }
    float best = kNoDepth, z = 0;
    const std::vector<DxfVertex>& verts = ShownVerts();
    for (int n = 1; n <= EntityCount(); ++n) {
        const DxfGraphRecord* r = RecordOf(n);
        if (!r) continue;
        for (const auto& [va, vb] : r->Segments) {
            const DxfVertex& A = verts[static_cast<size_t>(va)];
            const DxfVertex& B = verts[static_cast<size_t>(vb)];
            const DxfWindowPoint a = ToWindow(A.x, A.y, A.z), bw = ToWindow(B.x, B.y, B.z);
            if (!InPixelRange(float(a.x), float(bw.x), x) ||
                !InPixelRange(float(a.y), float(bw.y), y))
                continue;
            float d = 0;
            CalSegmentOffset(a, bw, x, y, z, d);
            // A hit within 10 pixels counts only when strictly nearer than the best so far. In a
            // flat drawing the depths are equal, so the lowest-numbered entity under the pointer
            // wins.
            if (!(d < 10 && z < best)) continue;
            best = z, PickedEnt = n, PickValid = true;
            // Hovering changes the pick alone; the selection follows only while a button is down,
            // and a press on empty space leaves it as it was.
            if (MouseIsDown) SelectedEnt = n;
        }
    }
    // Called after the search, so the receiver gets the final entity once and not each nearer
    // candidate on the way.
    if (PickValid && MouseIsDown && FixedPointCount && TakeEntityAsPoint)
        TakeEntityAsPoint(PickedEnt);
    const bool changed = PrevPick != PickedEnt;
    PrevPick = PickedEnt;
    return changed;
}

bool DxfScene::MouseDown(bool left, double x, double y) {
    // Must be set before the pick below, which selects an entity only while this flag is on.
    MouseIsDown = true;
    anchorX_ = int(std::lround(x)), anchorY_ = int(std::lround(y));
    downX_ = x, downY_ = y;
    lineDragged_ = false;
    if (AutoToolKind != 1 && left && PickMode) return PickDxfEntity(float(x), float(winH_ - y));
    return false;
}

bool DxfScene::MouseMove(bool left, double x, double y) {
    const int mx = int(std::lround(x)), my = int(std::lround(y));
    bool repaint = false;
    // While a button is held the pick stays frozen, so a drag does not change the highlighted
    // entity.
    if (!MouseIsDown) repaint = PickDxfEntity(float(x), float(winH_ - y));
    // A move of at most one pixel each way from the anchor is taken as a trembling hand, not a
    // drag.
    if (std::abs(mx - anchorX_) <= 1 && std::abs(my - anchorY_) <= 1) return repaint;
    const DxfWindowPoint cur = ToDrawing(x, winH_ - y, 0);
    const DxfWindowPoint anc = ToDrawing(anchorX_, winH_ - anchorY_, 0);
    if (left && MouseIsDown && (Mode == "SimLearn" || MoveMode)) {
        PanDxfView(float(cur.x - anc.x), float(cur.y - anc.y));
        // The anchor follows the pointer, so the next move pans by the new step only; left at the
        // press point, the steps would add up.
        anchorX_ = mx, anchorY_ = my;
        return true;
    }
    if (Mode != "SimLearn" && left && MouseIsDown && (ZoomInMode || ZoomOutMode || WinZoomMode)) {
        if (ZoomInMode || ZoomOutMode) {
            // Each move event scales the view by a fixed 2 per cent, whatever the drag's length or
            // direction: 240 becomes 235.2 when zooming in. Marks and arrows take the same factor,
            // which keeps their size in the window.
            const float f = ZoomInMode ? 0.98f : 1.02f;
            viewSize_ *= f;
            anchorX_ = mx, anchorY_ = my;
            ptMarkSize_ *= f;
            arrowScale_ = arrowScale_ == 0 ? 1 : arrowScale_ * f;
            SetDxfProjection();
            return true;
        }
        ZoomRectOn = false;
        // The rectangle needs more than 20 pixels in at least one direction; dragged back below
        // that it is dropped, and the release does not zoom. The anchor is not moved here, so it
        // stays the fixed corner.
        if (std::fabs(mx - downX_) <= 20 && std::fabs(my - downY_) <= 20) return repaint;
        ZoomRectX1 = float(anc.x), ZoomRectY1 = float(anc.y);
        ZoomRectX2 = float(cur.x), ZoomRectY2 = float(cur.y);
        ZoomRectOn = true;
        return true;
    }
    if (left && MouseIsDown && AutoToolKind == 1) {
        if (LineEditOn && MousePointer == 2) {
            LinePreviewA = LineEditEnd == 1 ? DxfVertex{float(cur.x), float(cur.y), 0} : LineToolA;
            LinePreviewB = LineEditEnd == 2 ? DxfVertex{float(cur.x), float(cur.y), 0} : LineToolB;
            lineDragged_ = true;
        } else if (LineEditOn && MousePointer == 5) {
            // The shift is measured from the press point and added to the unchanged line, so
            // nothing accumulates; MouseUp takes the preview over.
            const float dx = float(cur.x - anc.x), dy = float(cur.y - anc.y);
            LinePreviewA = {LineToolA.x + dx, LineToolA.y + dy, LineToolA.z};
            LinePreviewB = {LineToolB.x + dx, LineToolB.y + dy, LineToolB.z};
            lineDragged_ = true;
        } else if (!LineEditOn) {
            // With no line under edit the drag draws a new one straight into the tool, from the
            // press point to the pointer.
            LineToolA = {float(anc.x), float(anc.y), 0};
            LineToolB = {float(cur.x), float(cur.y), 0};
        }
        return true;
    }
    return repaint;
}

bool DxfScene::MouseUp(bool left, double, double) {
    MouseIsDown = false;
    if (LineEditOn) {
        // Only a drag that showed a preview moves the line: a click, or a
        // press after the cursor left the line, keeps it where it is.
        if (lineDragged_) LineToolA = LinePreviewA, LineToolB = LinePreviewB;
        LineEditOn = false;
    }
    lineDragged_ = false;
    if (left && ZoomRectOn) {
        ZoomRectOn = false;
        center_[0] = {(ZoomRectX1 + ZoomRectX2) / 2, (ZoomRectY1 + ZoomRectY2) / 2, 0};
        // No pixel conversion as in StageFromView: MouseMove opens a rectangle only outside
        // SimLearn, where the centre already is a stage position.
        glCenterX = center_[0].x, glCenterY = center_[0].y;
        ZoomToWindow();
    }
    return true;
}

void DxfScene::PanDxfView(float dx, float dy) {
    // The centre moves against the drag, so the drawing follows the pointer.
    center_[0].x -= dx, center_[0].y -= dy;
    StageFromView();
    SetDxfProjection();
}

// Expects center_[0] to be set to the rectangle's middle already, as MouseUp does; only the size
// is found here. In an 800 by 400 window a rectangle 96 by 24 gives 48 * 1.05 / 480 = 0.105, so
// viewSize_ becomes 25.2.
void DxfScene::ZoomToWindow() {
    // The zoom-all's fit applied to the rectangle, with a 5 per cent margin.
    const double w = WholePixels(winW_), h = WholePixels(winH_);
    const double ax = w > h ? 240 * w / h : 240, ay = w > h ? 240 : 240 * h / w;
    const double fx = std::fabs(double(ZoomRectX2) - ZoomRectX1) / 2 * 1.05 / ax;
    const double fy = std::fabs(double(ZoomRectY2) - ZoomRectY1) / 2 * 1.05 / ay;
    if (fx <= 1e-6 && fy <= 1e-6) {
        viewSize_ = 240, arrowScale_ = 1;
    } else {
        const double k = fx > fy ? fx : fy;
        viewSize_ = float(240 * k), arrowScale_ = float(k);
    }
    SetDxfProjection();
}

// --- the picture ---------------------------------------------------------------

void DxfScene::BandLines(int n, std::vector<DxfSceneLine>& out) const {
    const std::array<float, 12>& V = entities_[static_cast<size_t>(n - 1)].V;
    const std::string& type = entities_[static_cast<size_t>(n - 1)].Type;
    // Drawing units of one window pixel.
    const double unit = (right_ - left_) / WholePixels(winW_);
    std::vector<DxfVertex> pts;
    if (!SearchToolFits(AutoToolKind, type)) return;
    if (type == "LI") {
        const double len = V[6];
        if (!(len > 0)) return; // no band round a line without length
        const double w = unit * 10, dx = V[3], dy = V[4];
        const double ex = V[0] + len * dx, ey = V[1] + len * dy;
        // (-dy, dx) is the direction turned a quarter. A line from (0, 0) to (100, 0) at one unit
        // per pixel gives the corners (0, 10), (0, -10), (100, -10), (100, 10).
        pts = {{float(V[0] - w * dy), float(V[1] + w * dx), 0},
               {float(V[0] + w * dy), float(V[1] - w * dx), 0},
               {float(ex + w * dy), float(ey - w * dx), 0},
               {float(ex - w * dy), float(ey + w * dx), 0}};
        Loop(pts, 1, 0, 0, out);
    } else if (type == "CI") {
        for (double R : {V[6] / 2.0 + 10 * unit, V[6] / 2.0 - 10 * unit}) {
            // A circle with a radius of 10 pixels or less has no inner ring.
            if (!(R > 0)) continue;
            pts.clear();
            for (int k = 1; k <= 40; ++k) {
                DxfVertex p{float(V[0] + R * std::cos(b::kTwoPi * k / 40)),
                            float(V[1] + R * std::sin(b::kTwoPi * k / 40)), 0};
                if (Mode == "Simulate" && ShowWCS) Wcs.PointToWork(p.x, p.y, p.z);
                pts.push_back(p);
            }
            Loop(pts, 1, 0, 0, out);
        }
    } else if (type == "AR") {
        const double R = V[9] / 2.0, sweep = V[10];
        if (!(R > 0) || !(sweep > 0)) return; // no band round an arc without size
        const double u = unit * 10, sx = V[6], sy = V[7];
        auto at = [&](double turn, double scale) {
            // Turns the start vector and scales it by scale / R, so the point lies at distance
            // `scale` from the centre when that vector is as long as the radius.
            const double c = std::cos(turn), s = std::sin(turn);
            return DxfVertex{float(V[0] + (sx * c - sy * s) * scale / R),
                             float(V[1] + (sx * s + sy * c) * scale / R), 0};
        };
        // One outline: the outer start, 41 points along the inner edge, then 40 back along the
        // outer edge from the far end. These 82 lines are the most a band can have.
        pts.push_back(at(0, R + u));
        for (int i = 0; i <= 40; ++i)
            pts.push_back(at(sweep * i / 40, std::max(0.0, R - u)));
        for (int j = 0; j <= 39; ++j)
            pts.push_back(at(sweep * (40 - j) / 40, R + u));
        Loop(pts, 1, 0, 0, out);
    }
}

bool DxfScene::BandShown() const {
    if (PickedEnt < 1 || PickedEnt > EntityCount() || !RecordOf(PickedEnt)) return false;
    std::vector<DxfSceneLine> band;
    // Asks BandLines itself, so the answer cannot differ from what SceneLines draws.
    BandLines(PickedEnt, band);
    return !band.empty();
}

void DxfScene::OverlayLines(std::vector<DxfSceneLine>& out) const {
    const double w = winW_, h = winH_;
    // Overlays are placed in window pixels and turned into drawing units, so they keep their place
    // in the window while the view pans and zooms.
    auto at = [&](double x, double y) {
        const DxfWindowPoint p = ToDrawing(x, y, 0);
        return DxfVertex{float(p.x), float(p.y), 0};
    };
    out.push_back(Line(at(0, h / 2), at(w, h / 2), 0, 0, 1));
    out.push_back(Line(at(w / 2, 0), at(w / 2, h), 0, 0, 1));
    if (ShowAxes && (Mode == "Simulate" || Mode == "SimLearn")) {
        float ox = 0, oy = 0;
        if (Mode == "SimLearn" && Pixels.PosiToPixelMirY) Pixels.PosiToPixelMirY(ox, oy);
        const DxfWindowPoint o = ToWindow(ox, oy, 0);
        // arrowScale_ grows with viewSize_, so the head keeps its size in the window: a view twice
        // as large gives 30 units in place of 15.
        const float L = 15 * std::fabs(arrowScale_ == 0 ? 1 : arrowScale_);
        const double a = static_cast<float>(platform::basic::DegToRad(15));
        auto arrow = [&](DxfVertex tip, float dx, float dy) {
            // dx and dy point from the tip back along the axis; the two wings are turned 15
            // degrees to either side of that.
            const double ux = dx * L, uy = dy * L;
            for (double s : {a, -a}) {
                const DxfVertex wing{float(tip.x + ux * std::cos(s) + uy * std::sin(s)),
                                     float(tip.y - ux * std::sin(s) + uy * std::cos(s)), 0};
                out.push_back(Line(tip, wing, 1, 0, 0));
            }
        };
        const DxfVertex xEnd = at(w - 1, o.y);
        out.push_back(Line(at(0, o.y), xEnd, 1, 0, 0));
        arrow(xEnd, -1, 0);
        const bool learn = Mode == "SimLearn";
        // In SimLearn Y is mirrored, so the axis has its tip at the bottom edge and the head is
        // turned over to match.
        const DxfVertex yEnd = at(o.x, learn ? 0 : h - 1);
        out.push_back(Line(at(o.x, learn ? h - 1 : 0), yEnd, 1, 0, 0));
        arrow(yEnd, 0, learn ? 1.0f : -1.0f);
    }
    if (WinZoomMode && ZoomRectOn && MouseIsDown) {
        const std::vector<DxfVertex> r{{ZoomRectX1, ZoomRectY1, 0},
                                       {ZoomRectX2, ZoomRectY1, 0},
                                       {ZoomRectX2, ZoomRectY2, 0},
                                       {ZoomRectX1, ZoomRectY2, 0}};
        const size_t from = out.size();
        Loop(r, 0, 0, 0, out);
        // Only the rectangle's own lines, those added since `from`, are stippled.
        for (size_t i = from; i < out.size(); ++i)
            out[i].Stippled = true;
    }
    if (AutoToolKind == 1) {
        if (LineEditOn && MouseIsDown) {
            out.push_back(Line({LinePreviewA.x, LinePreviewA.y, 0},
                               {LinePreviewB.x, LinePreviewB.y, 0}, 0.7f, 0.7f, 0.7f, 0.5f));
        }
        out.push_back(Line({LineToolA.x, LineToolA.y, 0}, {LineToolB.x, LineToolB.y, 0}, 1, 0, 0));
    }
}

// The whole picture: for each entity its band if it is the picked one, then its segments, black or
// in the pick colour when selected; the overlays come at the end of the list.
std::vector<DxfSceneLine> DxfScene::SceneLines() const {
    std::vector<DxfSceneLine> out;
    size_t segments = 0;
    for (size_t i = 1; i < records_.size(); ++i)
        segments += records_[i].Segments.size();
    // The entities' lines, a band of up to 82 and the overlays' few.
    out.reserve(segments + 100);
    const std::vector<DxfVertex>& verts = ShownVerts();
    // Red is in the lowest byte: 0x00FF80 gives red 128 / 255, green 1 and blue 0.
    const float pr = float(PickColor & 0xFF) / 255, pg = float((PickColor >> 8) & 0xFF) / 255,
                pb = float((PickColor >> 16) & 0xFF) / 255;
    for (int n = 1; n <= EntityCount(); ++n) {
        const DxfGraphRecord* r = RecordOf(n);
        if (!r) continue;
        if (n == PickedEnt) BandLines(n, out);
        const bool sel = n == SelectedEnt;
        for (const auto& [va, vb] : r->Segments)
            out.push_back(Line(verts[static_cast<size_t>(va)], verts[static_cast<size_t>(vb)],
                               sel ? pr : 0, sel ? pg : 0, sel ? pb : 0));
    }
    OverlayLines(out);
    return out;
}

} // namespace drawfiles
