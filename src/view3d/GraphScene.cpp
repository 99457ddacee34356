/*
 * Turns stored element meshes into canvas primitives and answers the mouse's picks and drags on
 * them. Picking and drawing take their vertices from the same shown set, machine or work, and
 * project them through the same view, so a pick matches the picture. Drags and zooms change the
 * view's target, angles or distance and then apply the change through one common step. A render
 * fills its list layer by layer, elements before overlays, since the number of mesh segments is
 * noted between the two. Vertices carry Y with its sign turned against element coordinates, so
 * points are flipped around a conversion to the work frame.
 */
#include "view3d/GraphScene.h"
#include "platform/basic/Angles.h"

#include <algorithm>
#include <cmath>

namespace view3d {

namespace {
using platform::basic::DegToRad;
constexpr uint32_t kRed = 255; // Windows RGB

// Adds the same amount to all three channels and so shifts the colour towards white instead of
// scaling it. With light 0.2 a channel of 100 becomes 151, while 230 would reach 281 and is held
// at 255.
uint32_t Lit(uint32_t rgb, double light) {
    auto ch = [&](int shift) {
        const double v = ((rgb >> shift) & 0xFF) + 255.0 * light;
        return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}
} // namespace

// The class declares store and view before builder, so both are constructed when the builder
// receives them.
GraphScene::GraphScene() : builder(store, view) {}

// --- picking -----------------------------------------------------------------

int16_t GraphScene::IsNearSpan(float a, float b, float c) {
    // The ends may come in either order, and the span is widened by 5 pixels: 40 and 10 accept 5
    // to 45. The answer is -1 for inside and 0 for outside.
    const float lo = std::min(a, b) - 5, hi = std::max(a, b) + 5;
    return (c >= lo && c <= hi) ? -1 : 0;
}

// The distance is measured along a canvas axis, not square to the segment, and against the endless
// line through P and Q; the caller must first check that the mouse is near the span. With Q at (0,
// 0), P at (100, 50) and the mouse at (40, 30), the line is at y 20 there, so the result is 10.
float GraphScene::CalSegPickDist(const float p[3], const float q[3], float x, float y,
                                 float& depth) {
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    // Nearly upright segments are compared sideways, because dividing by so small a dx would blow
    // up the distance.
    if (std::fabs(dx) < 8.0f) {
        // Keeps dy out of the division below. A short level segment also ends here with distance
        // 0, which holds up because the caller's span test has already put the mouse close to it.
        if (dy == 0) {
            // A segment that is a point on the canvas: its own depth.
            depth = std::min(p[2], q[2]);
            return 0;
        }
        depth = (y - q[1]) * dz / dy + q[2];
        return std::fabs(x - q[0]);
    }
    // Here dx is at least 8 pixels, so it can carry the depth interpolation; dy may be zero.
    if (std::fabs(dy) < 8.0f) {
        depth = (x - q[0]) * dz / dx + q[2];
        return std::fabs(y - q[1]);
    }
    // Both differences are at least 8 pixels now, so neither division can meet zero.
    depth = (y - q[1]) * dz / dy + q[2];
    return std::fabs((x - q[0]) * dy / dx - (y - q[1]));
}

// Among the segments within reach the smallest depth wins, not the smallest pixel distance. At
// equal depth the lower element number stays, because a later one must be strictly nearer. The
// test uses segments in the shaded view as well.
int GraphScene::FindElemAt(float x, float y) {
    float best = 999999995904.0f;
    int found = 0;
    const std::vector<GraphVertex>& v = Shown();
    for (int n = 1; n <= kGraphElemLast; ++n) {
        const GraphElemRecord* r = store.Rec(n);
        if (!r) continue;
        for (int32_t j = 1; j <= r->SegCount && j < static_cast<int32_t>(r->Segs.size()); ++j) {
            const GraphSeg& s = r->Segs[j];
            // Entry 0 of the vertex list is a placeholder, and a segment naming it or a vertex
            // past the end is passed over instead of being read.
            if (s.V1 < 1 || s.V2 < 1 || s.V1 >= static_cast<int32_t>(v.size()) ||
                s.V2 >= static_cast<int32_t>(v.size()))
                continue;
            float p[3] = {v[s.V1].X, v[s.V1].Y, v[s.V1].Z};
            float q[3] = {v[s.V2].X, v[s.V2].Y, v[s.V2].Z};
            view.ProjectPtToCanvas(p[0], p[1], p[2]);
            view.ProjectPtToCanvas(q[0], q[1], q[2]);
            // Cheap box test first; it also stops hits on the extension of a segment beyond its
            // ends.
            if (!IsNearSpan(p[0], q[0], x) || !IsNearSpan(p[1], q[1], y)) continue;
            float depth = 0;
            if (CalSegPickDist(p, q, x, y, depth) >= 10) continue;
            if (depth < best) {
                best = depth;
                found = n;
            }
        }
    }
    return found;
}

int GraphScene::PickElemInGraph(float x, float y) {
    const int n = FindElemAt(x, y);
    // A miss leaves the present selection as it is.
    if (n == 0) return 0;
    // The old mark is taken off before the new one is set; in the reverse order, picking the same
    // element twice would leave it unmarked.
    if (GraphElemRecord* r = store.Rec(store.PrevSelGraphIdx)) r->Selected = 0;
    store.SelGraphIdx = static_cast<int16_t>(n);
    if (GraphElemRecord* r = store.Rec(n)) r->Selected = -1;
    store.PrevSelGraphIdx = static_cast<int16_t>(n);
    store.EditElemIdx = static_cast<int16_t>(n);
    return n;
}

bool GraphScene::HoverElemByPoint(float x, float y) {
    view.HoverElem = static_cast<int16_t>(FindElemAt(x, y));
    const bool changed = view.HoverElem != view.HoverElemPrev;
    // A name is drawn while HoverShow is -1, so a further move over the same element takes the
    // name away at the next render.
    if (!changed) view.HoverShow = 0;
    view.HoverElemPrev = view.HoverElem;
    return changed;
}

// --- extents -------------------------------------------------------------------

void GraphScene::CalGraphBoundBox() {
    // The limits start inside out, so the first element replaces all six of them.
    float mx[3] = {-1e15f, -1e15f, -1e15f}, mn[3] = {1e15f, 1e15f, 1e15f};
    bool any = false;
    for (int n = 1; n <= kGraphElemLast; ++n) {
        const GraphElemRecord* r = store.Rec(n);
        if (!r) continue;
        any = true;
        // Records keep their Y limits in the vertex sign. They are turned to element coordinates
        // for the work frame and turned back below; in the machine display the two turns cancel
        // out.
        float a[3] = {r->MaxX, -r->MaxY, r->MaxZ}, b[3] = {r->MinX, -r->MinY, r->MinZ};
        if (!McsDisplay) {
            store.Wcs.PointToWork(a[0], a[1], a[2]);
            store.Wcs.PointToWork(b[0], b[1], b[2]);
        }
        a[1] = -a[1];
        b[1] = -b[1];
        for (int i = 0; i < 3; ++i) {
            mx[i] = std::max(mx[i], a[i]);
            mn[i] = std::min(mn[i], b[i]);
        }
    }
    // Without elements a cube from -200 to 200 stands in, which gives zoom-all something to fit
    // and a mark size of 400 / 80 = 5.
    if (!any)
        for (int i = 0; i < 3; ++i)
            mx[i] = 200, mn[i] = -200;
    float ext = -1;
    for (int i = 0; i < 3; ++i) {
        ext = std::max(ext, mx[i] - mn[i]);
        GraphBoxMax[i] = mx[i];
        GraphBoxMin[i] = mn[i];
    }
    store.GraphMarkSize = ext / 80;
    // Corners go to entries 1 to 8 and the centre to entry 0; ZoomAll relies on this layout.
    int k = 1;
    for (float x : {mx[0], mn[0]})
        for (float y : {mx[1], mn[1]})
            for (float z : {mx[2], mn[2]})
                GraphBoxCorners[k++] = {x, y, z};
    GraphBoxCorners[0] = {(mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2, (mn[2] + mx[2]) / 2};
}

void GraphScene::ChangeViewport() {
    // The view is applied first, so the builder, which was given the same view, runs after the new
    // state is in place.
    view.ApplyViewport();
    builder.ChangeDynamicGp();
}

void GraphScene::ZoomAll() {
    // How far a corner lies from the canvas centre depends on its depth, and so on the distance
    // being sought. The second pass measures again from the distance the first one found.
    for (int pass = 0; pass < 2; ++pass) {
        float m = -1e10f, zm = view.ViewDistance;
        CalGraphBoundBox();
        view.ViewTargetX = GraphBoxCorners[0][0];
        view.ViewTargetY = GraphBoxCorners[0][1];
        view.ViewTargetZ = GraphBoxCorners[0][2];
        for (int k = 1; k <= 8; ++k) {
            float ox = GraphBoxCorners[k][0], oy = GraphBoxCorners[k][1],
                  oz = GraphBoxCorners[k][2];
            view.ViewToCanvasOffset(ox, oy, oz);
            // Remembers the largest offset in either direction together with the depth of the
            // corner that caused it. Since m starts negative, the first corner is taken whatever
            // its offset.
            if (std::fabs(ox) > m) m = std::fabs(ox), zm = oz;
            if (std::fabs(oy) > m) m = std::fabs(oy), zm = oz;
        }
        // Leaves a margin of 5 percent. The same offset is converted for both axes and the larger
        // share used, so the tighter side of the canvas decides.
        float ux = 1.05f * m, uy = 1.05f * m;
        view.CanvasOffsetToUnit(ux, uy);
        const float s = ux > uy ? ux : uy;
        // Scales the distance and then allows for the corner lying nearer or farther than the
        // target. From distance 2000 with s = 1.5 and a corner at depth 1900, the result is 3000 +
        // 100 = 3100.
        float d = view.ViewDistance * s - (zm - view.ViewDistance);
        d = std::fabs(d);
        if (!(d >= 1000)) d = 1000; // also a distance that is not a number
        view.ViewDistance = d;
        ChangeViewport();
    }
}

// --- mouse drags ------------------------------------------------------------------

bool GraphScene::ZoomDrag(int& lastX, int& lastY, int x, int y) {
    const int dx = x - lastX, dy = y - lastY;
    const float old = view.ViewDistance;
    float d = old;
    // The larger movement chooses the axis, and a tie counts as horizontal. The step does not grow
    // with the length of the move: down or up changes the distance by a full ZoomStep, left or
    // right by a fifth of it.
    if (std::abs(dy) > std::abs(dx)) {
        if (y > lastY + 1)
            d += view.ZoomStep;
        else if (y < lastY - 1)
            d -= view.ZoomStep;
    } else {
        if (x > lastX + 1)
            d -= view.ZoomStep / 5;
        else if (x < lastX - 1)
            d += view.ZoomStep / 5;
    }
    // Leaves the last position alone, so slow moves add up until they pass the one-pixel dead
    // zone.
    if (d == old) return false;
    lastX = x;
    lastY = y;
    // Refuses a step that would put the eye on or behind the target. The pointer position has
    // already moved on, so the refused movement is not added to the next one.
    if (!(d > 0)) return false;
    view.ViewDistance = d;
    ChangeViewport();
    return true;
}

bool GraphScene::RotateDrag(int& lastX, int& lastY, int x, int y) {
    const double s = view.RotateStepA / 3.0;
    const double b = DegToRad(view.ViewAngleB);
    // Multiplied by the sign of sin B below, this gives the sign of cos B wherever sin B is not
    // zero: 120 degrees gives -1 times 1 = -1, and 330 gives -1 times -1 = 1. Sideways turning
    // thus reverses once the view is tipped over.
    const double sgn = std::tan(b) >= 0 ? 1 : -1;
    // The two halves of the canvas turn in opposite senses for the same sideways move.
    const bool upper = y < view.SurfaceHeight / 2;
    bool changed = false;
    // Each axis has its own dead zone of 3 pixels and moves its last position when it turns, so a
    // slow drag on one axis is not lost while the other turns.
    if (x > lastX + 3 || x < lastX - 3) {
        const double dir = (x > lastX + 3) ? -1 : 1;
        view.ViewAngleA +=
            static_cast<float>(dir * (std::sin(b) > 0 ? 1 : -1) * (upper ? 1 : -1) * s * sgn);
        lastX = x;
        changed = true;
    }
    if (y < lastY - 3) {
        view.ViewAngleB -= view.RotateStepB / 3;
        lastY = y;
        changed = true;
    } else if (y > lastY + 3) {
        view.ViewAngleB += view.RotateStepB / 3;
        lastY = y;
        changed = true;
    }
    if (changed) ChangeViewport();
    // Keeps whole degrees, also after a call that turned nothing. fmod keeps the sign, so -370
    // becomes -10, not 350; readers must accept negative angles.
    view.ViewAngleA = static_cast<float>(std::fmod(std::round(view.ViewAngleA), 360.0));
    view.ViewAngleB = static_cast<float>(std::fmod(std::round(view.ViewAngleB), 360.0));
    return changed;
}

bool GraphScene::PanDrag(int& lastX, int& lastY, int x, int y) {
    int dx = 0, dy = 0;
    // An axis that moved by one pixel at most gives 0 and keeps its last position, so the movement
    // is made up later.
    if (x < lastX - 1 || x > lastX + 1) dx = x - lastX, lastX = x;
    if (y < lastY - 1 || y > lastY + 1) dy = y - lastY, lastY = y;
    if (dx == 0 && dy == 0) return false;
    // The conversion takes a canvas position, so the drag is laid on from the canvas centre.
    float ox = view.SurfaceWidth / 2 + dx, oy = view.SurfaceHeight / 2 + dy;
    view.CanvasToViewOffset(ox, oy);
    const double a = DegToRad(view.ViewAngleA), b = DegToRad(view.ViewAngleB);
    // Moves the target against the drag, split over the axes by the view angles. With A = 0 and B
    // = 90, a vertical drag changes Z and a horizontal one Y; with B = 0, the vertical drag goes
    // into X instead.
    view.ViewTargetZ -= static_cast<float>(oy * std::sin(b));
    view.ViewTargetX =
        static_cast<float>(view.ViewTargetX - ox * std::sin(a) + oy * std::cos(b) * std::cos(a));
    view.ViewTargetY =
        static_cast<float>(view.ViewTargetY - ox * std::cos(a) - oy * std::cos(b) * std::sin(a));
    ChangeViewport();
    return true;
}

bool GraphScene::SelectZoom(int lastX, int lastY, int x, int y) {
    const float g = std::fabs(static_cast<float>(x - lastX)),
                h = std::fabs(static_cast<float>(y - lastY));
    if (!(g > 3 && h > 3)) return false;
    float wx, wy, wz;
    // Must run before the distance changes, because the middle of the rectangle is looked up in
    // the view that is still on screen.
    view.PointUnderPixel((lastX + x) / 2.0f, (lastY + y) / 2.0f, wx, wy, wz);
    view.ViewTargetX = wx;
    view.ViewTargetY = wy;
    view.ViewTargetZ = wz;
    float u = g / 2, v = h / 2;
    view.CanvasOffsetToUnit(u, v);
    // The rectangle's width sets the zoom: a share of 0.25 brings the eye to a quarter of its
    // distance.
    view.ViewDistance *= u;
    // Ties the mark size to the new distance instead of the element box, until the box is next
    // calculated. Distance 2000 with a sine of 0.2 gives 20.
    store.GraphMarkSize = static_cast<float>(
        view.ViewDistance * std::sin(static_cast<double>(view.ViewHalfFov)) * 0.05);
    ChangeViewport();
    return true;
}

// --- render -----------------------------------------------------------------------

std::vector<CanvasLine> GraphScene::CrossLines(float x, float y, float z) {
    // The position arrives in machine coordinates and is moved to the work frame before its Y is
    // turned to the vertex sign.
    if (!McsDisplay) store.Wcs.PointToWork(x, y, z);
    float sx = x, sy = -y, sz = z;
    view.ProjectPtToCanvas(sx, sy, sz);
    // The arms are a fixed part of the canvas width whatever the zoom: 10 pixels each way on a
    // canvas 800 wide.
    const float h = view.SurfaceWidth / 80;
    const uint32_t c = view.GraphColor[25];
    return {{std::round(sx + h), std::round(sy), std::round(sx - h), std::round(sy), c},
            {std::round(sx), std::round(sy + h), std::round(sx), std::round(sy - h), c}};
}

RenderList GraphScene::Render() {
    RenderList out;
    Render(out);
    return out;
}

void GraphScene::Render(RenderList& out) {
    // clear() keeps the capacity, which is what makes reuse cheap. The plain fields need resetting
    // by hand, or counts of the last picture would add up.
    out.lines.clear();
    out.tris.clear();
    out.texts.clear();
    out.sceneLines = 0;
    out.background = RenderList{}.background;
    out.elementsDrawn = 0;
    out.drawCalls = 0;
    // Must be the first layer: it takes the whole length of the line list as sceneLines, so
    // overlays added earlier would pass for mesh segments.
    RenderElements(out);
    RenderLabels(out);
    RenderAxisTriad(out);
    // The work axes across the whole picture.
    if (ShowAxisSymbol) RenderWorkAxes(out);
}

// The shown elements: lit triangles of the solids (far ones first), the
// segments of the rest.
void GraphScene::RenderElements(RenderList& out) {
    std::vector<GraphVertex>& v = Shown();
    const WorkFrame* toWork = McsDisplay ? nullptr : &store.Wcs;
    auto project = [&](const GraphVertex& g, float& x, float& y, float& z) {
        x = g.X, y = g.Y, z = g.Z;
        view.ProjectPtToCanvas(x, y, z);
    };
    auto valid = [&](int32_t i) { return i >= 1 && i < static_cast<int32_t>(v.size()); };
    // The light falls along the view's light direction (vertex space).
    const double lx = view.LightDirX, ly = view.LightDirY, lz = view.LightDirZ;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Room for every segment and triangle at once: fresh lists grow once,
    // not segment by segment (overlays and texts are few).
    size_t segs = 0, tris = 0;
    for (int n = 1; n <= kGraphElemLast; ++n)
        if (const GraphElemRecord* r = store.Rec(n))
            segs += static_cast<size_t>(std::max(r->SegCount, 0)),
                tris += static_cast<size_t>(std::max(r->TriCount, 0));
    // The 64 spare places cover the overlays: three triad lines, two work axes and two arrow heads
    // of six lines make 17.
    out.lines.reserve(segs + 64);
    if (view.GraphFullShape == -1) out.tris.reserve(tris);
    for (int n = 1; n <= kGraphElemLast; ++n) {
        GraphElemRecord* r = store.Rec(n);
        if (!r) continue;
        // The kind is held within the colour table, so an unexpected kind cannot index outside it.
        // Hovering takes precedence over selection.
        uint32_t colour = view.GraphColor[std::clamp<int>(r->Kind, 0, 30)];
        if (n == view.HoverElem)
            colour = kRed;
        else if (n == store.SelGraphIdx)
            colour = view.GraphColor[22];
        // Points, lines, curves and arcs stay segments in the shaded view.
        const bool solid = view.GraphFullShape == -1 && r->Kind != kPT && r->Kind != kLI &&
                           r->Kind != kCU && r->Kind != kAR;
        ++out.elementsDrawn;
        if (solid) {
            // Triangles count from 1, so the list holds one entry more than it has triangles. The
            // smaller of the two counts keeps the loop inside the list.
            const int32_t count =
                std::min<int32_t>(r->TriCount, static_cast<int32_t>(r->Tris.size()) - 1);
            // Rounds up to whole batches: 4000 triangles need 12000 vertices and so 2 calls.
            if (count > 0) out.drawCalls += (3 * count + kStagingVertices - 1) / kStagingVertices;
            for (int32_t j = 1; j <= count; ++j) {
                const GraphTri& t = r->Tris[j];
                if (!valid(t.V1) || !valid(t.V2) || !valid(t.V3)) continue;
                CanvasTri ct{};
                float z[3];
                const GraphVertex* g[3] = {&v[t.V1], &v[t.V2], &v[t.V3]};
                double nx = 0, ny = 0, nz = 0;
                for (int k = 0; k < 3; ++k) {
                    project(*g[k], ct.x[k], ct.y[k], z[k]);
                    nx += g[k]->NX, ny += g[k]->NY, nz += g[k]->NZ;
                }
                // The summed corner normals give one flat shade per triangle. A zero sum or a zero
                // light direction would divide by zero, so lambert is then 0 and the base colour
                // stays.
                const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
                // Surfaces are lit from both sides (no culling).
                const double lambert =
                    nl > 0 && ll > 0 ? std::fabs((nx * lx + ny * ly + nz * lz) / (nl * ll)) : 0;
                ct.depth = (z[0] + z[1] + z[2]) / 3;
                std::copy(z, z + 3, ct.z);
                ct.rgb = Lit(colour, view.GraphLight * lambert);
                out.tris.push_back(ct);
            }
            continue;
        }
        // Outlines of these two kinds depend on the viewing direction, so they are renewed at each
        // wire render. The segment count is read afterwards so that it matches the renewed list.
        if (r->Kind == kCY || r->Kind == kCO) builder.UpdateSilhouette(*r, v, toWork);
        const int32_t count =
            std::min<int32_t>(r->SegCount, static_cast<int32_t>(r->Segs.size()) - 1);
        if (count > 0) out.drawCalls += (2 * count + kStagingVertices - 1) / kStagingVertices;
        for (int32_t j = 1; j <= count; ++j) {
            const GraphSeg& s = r->Segs[j];
            if (!valid(s.V1) || !valid(s.V2)) continue;
            CanvasLine cl{};
            project(v[s.V1], cl.x1, cl.y1, cl.z1);
            project(v[s.V2], cl.x2, cl.y2, cl.z2);
            cl.rgb = colour;
            out.lines.push_back(cl);
        }
    }
    out.sceneLines = out.lines.size();
    // The stable sort keeps triangles of equal depth in element order, so repeated renders of one
    // view paint them alike.
    std::stable_sort(out.tris.begin(), out.tris.end(),
                     [](const CanvasTri& a, const CanvasTri& b) { return a.depth > b.depth; });
}

// The element numbers, or the name of the element under the mouse.
void GraphScene::RenderLabels(RenderList& out) {
    const WorkFrame* toWork = McsDisplay ? nullptr : &store.Wcs;
    auto label = [&](const GraphElemRecord& r, const std::string& text, uint32_t rgb) {
        // Label points are kept in element coordinates, so the work frame comes first and the turn
        // of Y after it.
        float x = r.LabelX, y = r.LabelY, z = r.LabelZ;
        if (toWork) toWork->PointToWork(x, y, z);
        y = -y;
        view.ProjectPtToCanvas(x, y, z);
        out.texts.push_back({std::round(x), std::round(y), text, rgb});
    };
    if (view.GraphFullShape == 0) {
        // Element numbers, when switched on, displace the hover name.
        if (store.DispNoFlag[1] == -1) {
            for (int n = 1; n <= kGraphElemLast; ++n)
                if (const GraphElemRecord* r = store.Rec(n))
                    label(*r, std::to_string(n),
                          view.GraphColor[std::clamp<int>(r->Kind + 10, 0, 30)]);
        } else if (view.HoverShow == -1 && HoverName) {
            if (const GraphElemRecord* r = store.Rec(view.HoverElem)) {
                const std::string name = HoverName(view.HoverElem);
                if (!name.empty()) {
                    // Looks for a blank from index 4 on, so an earlier one does not cut the name:
                    // "CIR 12 A" is shown as "CIR 12". Without such a blank the name stays whole.
                    const auto p = name.find(' ', std::min<size_t>(4, name.size()));
                    label(*r, p == std::string::npos ? name : name.substr(0, p), kRed);
                }
            }
        }
    }
}

// Axis triad in the lower left corner.
void GraphScene::RenderAxisTriad(RenderList& out) {
    const float W = view.SurfaceWidth, H = view.SurfaceHeight;
    float ox = view.ViewTargetX, oy = view.ViewTargetY, oz = view.ViewTargetZ;
    view.ProjectPtToCanvas(ox, oy, oz);
    // Placed relative to the projected target: with the target in the middle of a canvas 1200
    // wide, the triad's origin is at 600 - 500 = 100.
    const float bx = ox - W / 2.4f, by = oy + H / 2.4f;
    // The Y end is negative because vertex space has Y turned.
    const float ends[3][3] = {{100, 0, 0}, {0, -100, 0}, {0, 0, 100}};
    float px[3], py[3], len = 0;
    for (int k = 0; k < 3; ++k) {
        float x = view.ViewTargetX + ends[k][0], y = view.ViewTargetY + ends[k][1],
              z = view.ViewTargetZ + ends[k][2];
        view.ProjectPtToCanvas(x, y, z);
        px[k] = x - ox, py[k] = y - oy;
        // Dividing by the longest projected axis makes that one 0.06 of the canvas width at any
        // zoom, while the others keep their foreshortening. The loop below draws nothing when the
        // length is 0.
        len = std::max(len, std::hypot(px[k], py[k]));
    }
    static const char* const names[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3 && len > 0; ++k) {
        const float ex = bx + 0.06f * W * px[k] / len, ey = by + 0.06f * W * py[k] / len;
        out.lines.push_back({bx, by, ex, ey, view.GraphColor[23]});
        out.texts.push_back({ex, ey, names[k], view.GraphColor[24]});
    }
}

void GraphScene::RenderWorkAxes(RenderList& out) {
    const float W = view.SurfaceWidth, H = view.SurfaceHeight;
    // The projected origin fixes where the two lines cross; the lines themselves stay level and
    // upright however the view is turned.
    float x0 = 0, y0 = 0, z0 = 0;
    view.ProjectPtToCanvas(x0, y0, z0);
    x0 = std::round(x0), y0 = std::round(y0);
    const uint32_t red = kRed;
    out.lines.push_back({0, y0, W - 1, y0, red});
    out.lines.push_back({x0, 0, x0, H - 1, red});
    auto arrow = [&](float x, float y, float dx, float dy) {
        // From the tip (x, y), the direction (dx, dy) points back along the axis. Turning it by
        // 15, 8 and 4 degrees to both sides gives a fan of six strokes, each 40 pixels long on a
        // canvas 800 wide.
        const double L = 0.05 * W, u = dx * L, w = dy * L;
        for (double t : {15.0, 8.0, 4.0})
            for (double sgn : {1.0, -1.0}) {
                const double tr = DegToRad(t * sgn);
                out.lines.push_back(
                    {x, y, static_cast<float>(std::round(x + u * std::cos(tr) + w * std::sin(tr))),
                     static_cast<float>(std::round(y - u * std::sin(tr) + w * std::cos(tr))), red,
                     2});
            }
    };
    arrow(W - 1, y0, -1, 0);
    // The tip is at the top edge, and canvas Y grows downwards, so its strokes run towards
    // positive Y.
    arrow(x0, 0, 0, 1);
    const uint32_t teal = 0x808000; // RGB(0, 128, 128)
    out.texts.push_back({std::round(0.97f * W), std::round(y0 + 0.01f * H), "X", teal});
    out.texts.push_back({std::round(x0 + 0.02f * W), std::round(0.01f * H), "Y", teal});
}

} // namespace view3d
