/*
 * Keeps the graphed elements' records and the shared vertex space their meshes live in. An element
 * number leads through IdxOfElem to a record slot, where 0 means not graphed, and the record names
 * its own stretch of vertices. VertexOwner notes who last claimed a vertex, but a claim counts
 * only while that element's record still covers it, so deleting needs no sweep over the vertices.
 * Machine vertices are the source, from which the work vertices are converted after a mesh is
 * built or the frame changes.
 */
#include "view3d/GraphStore.h"

#include <algorithm>
#include <stdexcept>

namespace view3d {

// Entry 0 stays as a placeholder, so real entries start at 1 and the list size is the count plus
// one.
void GraphElemRecord::ClearLists() {
    SegCount = 0;
    TriCount = 0;
    Segs.assign(1, GraphSeg{});
    Tris.assign(1, GraphTri{});
}

GraphStore::GraphStore() {
    ClearGraphStore();
    VertsMC.resize(1);
    VertsWC.resize(1);
}

void GraphStore::ClearGraphStore() {
    // Slot 0 is never handed out, because index 0 means not graphed. The vertices and their owner
    // marks stay; without a record those marks no longer block a placement.
    IdxOfElem.fill(0);
    Elems.assign(2, GraphElemRecord{});
}

void GraphStore::ResetPlotWindow() {
    // Inverted limits, so the first point compared replaces them.
    PlotMaxX = PlotMaxY = -1e10f;
    PlotMinX = PlotMinY = 1e10f;
    PlotWinMaxX = PlotWinMinX = PlotWinMaxY = PlotWinMinY = 0;
}

void GraphStore::AppendGraphStep(int16_t n) {
    // A full list ignores further steps without a report. Steps are stored from index 1.
    if (GraphStepNo >= kGraphElemLast) return;
    ++GraphStepNo;
    GraphStepList[GraphStepNo] = n;
}

void GraphStore::InitGraphDraw() {
    VertexCount = 0;
    PrevSelGraphIdx = 1;
}

GraphElemRecord* GraphStore::Rec(int n) {
    // The pointer returned below goes into Elems, so it must not be kept across AllocGraphRec or
    // ClearGraphStore, which may move or replace the records.
    if (!IsGraphed(n)) return nullptr;
    return &Elems[IdxOfElem[n]];
}

const GraphElemRecord* GraphStore::Rec(int n) const {
    if (!IsGraphed(n)) return nullptr;
    return &Elems[IdxOfElem[n]];
}

int GraphStore::GraphedCount() const {
    int c = 0;
    for (int n = 1; n <= kGraphElemLast; ++n)
        c += IdxOfElem[n] > 0 ? 1 : 0;
    return c;
}

int16_t GraphStore::AllocGraphRec(int n) {
    if (n < 1 || n > kGraphElemLast) throw std::out_of_range("graph element number");
    // An element graphed again gives up its old slot first.
    IdxOfElem[n] = 0;
    // One entry more than there are records, so the search finds a free slot even when all are
    // taken. With slots 1 and 3 in use it gives 2; when none is free it gives the next new one.
    std::vector<bool> used(Elems.size() + 1, false);
    for (int e = 1; e <= kGraphElemLast; ++e)
        if (IdxOfElem[e] > 0 && IdxOfElem[e] < static_cast<int>(used.size()))
            used[IdxOfElem[e]] = true;
    int slot = 1;
    while (slot < static_cast<int>(used.size()) && used[slot])
        ++slot;
    if (slot >= static_cast<int>(Elems.size())) Elems.resize(slot + 1);
    IdxOfElem[n] = static_cast<int16_t>(slot);
    // A reused slot keeps nothing of the element that had it: a curve's first
    // build must start from empty counts.
    GraphElemRecord& r = Elems[slot];
    r.ClearLists();
    r.CurvePtCount = 0;
    r.CurvePts.assign(1, GraphCurvePt{});
    r.Deleted = 0;
    r.Selected = 0;
    r.FirstVertex = 0;
    r.VertexNum = 0;
    return static_cast<int16_t>(slot);
}

void GraphStore::GrowVertices(int32_t last) {
    // The argument is an index, hence the plus one. Both vertex lists grow together and do not
    // shrink here; growing may move them, so references to vertices do not survive it.
    if (static_cast<int32_t>(VertsMC.size()) <= last) {
        VertsMC.resize(static_cast<size_t>(last) + 1);
        VertsWC.resize(static_cast<size_t>(last) + 1);
    }
    if (static_cast<int32_t>(VertexOwner.size()) <= last)
        VertexOwner.resize(static_cast<size_t>(last) + 1, 0);
}

void GraphStore::ClaimVertices(int32_t first, int32_t count, int n) {
    if (count <= 0) return;
    GrowVertices(first + count - 1);
    std::fill(VertexOwner.begin() + first, VertexOwner.begin() + first + count,
              static_cast<int16_t>(n));
}

namespace {
// Steps past graphed meshes a placement tries before it goes to the end of
// the space.
constexpr int kPlacementTries = 8;
} // namespace

// Fills the space from the front first, then searches onwards from the last placement for
// stretches without live meshes. roomN is the room that must be left, countT what is taken: with
// 100 vertices used, room 50 and 30 taken, the mesh starts at 101 and the count becomes 130,
// provided 150 still fits.
int32_t GraphStore::TakeVertices(int32_t roomN, int32_t countT, int owner) {
    int32_t first = 0;
    if (VertexWrapNo == 0 && VertexCount + roomN <= kVertexSpace) {
        first = VertexCount + 1;
        VertexCount += countT;
    } else {
        // The last vertex of a graphed mesh (not the owner's) within
        // a..b, or 0 when none is there.
        auto liveEnd = [&](int32_t a, int32_t b) -> int32_t {
            const int32_t hi = std::min<int32_t>(b, static_cast<int32_t>(VertexOwner.size()) - 1);
            for (int32_t i = a; i <= hi; ++i) {
                const int e = VertexOwner[i];
                // The owner's own old vertices count as free, so a rebuilt mesh may be laid over
                // its former place.
                if (e <= 0 || e == owner) continue;
                const GraphElemRecord* r = Rec(e);
                if (!r || r->VertexNum <= 0) continue;
                const int32_t rl = r->FirstVertex + r->VertexNum - 1;
                // An owner mark may be left over from an earlier build, so it blocks just when the
                // record's present stretch includes the vertex.
                if (r->FirstVertex <= i && i <= rl) return rl;
            }
            return 0;
        };
        const int32_t top = std::max(kVertexSpace, VertexCount);
        int32_t s = VertexWrapNo;
        bool wrapped = false;
        for (int tries = 0; tries < kPlacementTries && first == 0; ++tries) {
            // The search may return to the start once; running past the top a second time ends it.
            if (s + std::max(roomN, countT) > top) {
                if (wrapped) break;
                s = 0;
                wrapped = true;
            }
            const int32_t end = liveEnd(s + 1, s + countT);
            if (end == 0)
                first = s + 1;
            else
                s = end;
        }
        if (first > 0) {
            // A wrap position above 0 sends later calls to the search at once. The vertex count
            // must cover the placement, because conversion to work coordinates stops there.
            VertexWrapNo = first + countT - 1;
            if (VertexCount < VertexWrapNo) VertexCount = VertexWrapNo;
        } else {
            // Every place tried holds shown meshes: the space grows.
            first = VertexCount + 1;
            VertexCount += countT;
        }
    }
    GrowVertices(VertexCount);
    ClaimVertices(first, countT, owner);
    return first;
}

void GraphStore::DeleteElem(int n) {
    GraphElemRecord* r = Rec(n);
    if (!r) return;
    // The record stays in its slot until AllocGraphRec reuses it. Clearing the index is what hides
    // it from Rec and frees its vertices for new meshes.
    r->Deleted = -1;
    r->Segs.assign(1, GraphSeg{});
    r->Tris.assign(1, GraphTri{});
    // The counts go with the lists: no record announces entries it lacks.
    r->SegCount = 0;
    r->TriCount = 0;
    IdxOfElem[n] = 0;
}

bool GraphStore::DelSelGraphElem(const std::function<int(int)>& newestOwner) {
    int count = 0, newest = 1;
    for (int i = 1; i <= kGraphElemLast; ++i) {
        if (IdxOfElem[i] <= 0) continue;
        ++count;
        // The largest number the callback gives counts as newest; without a callback it stays 1.
        newest = std::max(newest, newestOwner ? newestOwner(i) : 0);
    }
    bool clearFlags = false;
    // True tells the caller to clear its flags: the newest element was selected, or just two were
    // graphed, in which case the newest goes along with the selected one.
    if (newest == SelGraphIdx) {
        clearFlags = true;
    } else if (count == 2) {
        DeleteElem(newest);
        clearFlags = true;
    }
    DeleteElem(SelGraphIdx);
    return clearFlags;
}

void GraphStore::ConvertPtsToWC(int32_t first) {
    ConvertRangeToWC(first, VertexCount);
}

void GraphStore::ConvertRangeToWC(int32_t first, int32_t last) {
    // Both ends are held within 1 to VertexCount, and the lists are grown to match, so a wide
    // range is harmless.
    if (first < 1) first = 1;
    GrowVertices(VertexCount);
    last = std::min(last, VertexCount);
    for (int32_t i = first; i <= last; ++i) {
        const GraphVertex& m = VertsMC[i];
        GraphVertex& w = VertsWC[i];
        // The work frame expects element coordinates, so Y is turned before the conversion and
        // back after it.
        float x = m.X, y = -m.Y, z = m.Z;
        Wcs.PointToWork(x, y, z);
        w.X = x;
        w.Y = -y;
        w.Z = z;
        float nx = -m.NX, ny = -m.NY, nz = -m.NZ;
        Wcs.DirToWork(nx, ny, nz);
        w.NX = -nx;
        w.NY = -ny;
        w.NZ = -nz;
    }
}

void GraphStore::SetCurvePoints(int n, const std::vector<GraphCurvePt>& pts) {
    GraphElemRecord* r = Rec(n);
    if (!r) return;
    r->CurvePts.assign(1, GraphCurvePt{});
    r->CurvePts.insert(r->CurvePts.end(), pts.begin(), pts.end());
    r->CurvePtCount = static_cast<int32_t>(pts.size());
    // With no points these inverted limits remain.
    r->MaxX = r->MaxY = r->MaxZ = -1000000;
    r->MinX = r->MinY = r->MinZ = 1000000;
    float lx = 1e30f, hx = -1e30f, ly = 1e30f, hy = -1e30f, lz = 1e30f, hz = -1e30f;
    for (const GraphCurvePt& p : pts) {
        r->MaxX = std::max(r->MaxX, p.X);
        r->MinX = std::min(r->MinX, p.X);
        // Limits use the vertex sign of Y, the label does not: points at Y 2 and 5 give MaxY -2
        // and MinY -5, but LabelY 3.5.
        r->MaxY = std::max(r->MaxY, -p.Y);
        r->MinY = std::min(r->MinY, -p.Y);
        r->MaxZ = std::max(r->MaxZ, p.Z);
        r->MinZ = std::min(r->MinZ, p.Z);
        lx = std::min(lx, p.X), hx = std::max(hx, p.X);
        ly = std::min(ly, p.Y), hy = std::max(hy, p.Y);
        lz = std::min(lz, p.Z), hz = std::max(hz, p.Z);
    }
    // An empty curve keeps its former label place.
    if (!pts.empty()) {
        r->LabelX = (lx + hx) / 2;
        r->LabelY = (ly + hy) / 2;
        r->LabelZ = (lz + hz) / 2;
    }
}

void GraphStore::SelectElem(int n) {
    // Unmarking first lets the same element be selected again. A number that is not graphed is
    // still stored, with no record marked.
    if (GraphElemRecord* old = Rec(SelGraphIdx)) old->Selected = 0;
    if (GraphElemRecord* r = Rec(n)) r->Selected = -1;
    SelGraphIdx = static_cast<int16_t>(n);
    PrevSelGraphIdx = static_cast<int16_t>(n);
}

} // namespace view3d
