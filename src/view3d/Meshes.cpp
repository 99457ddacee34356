/*
 * Turns an element's values into a drawable mesh: vertices in the store's shared arrays, segment
 * and triangle lists, a bounding box and a label point. For a new mesh, Start reserves a slot and
 * vertices and copies DrawD into the record; the builder then writes vertices through SetVertex,
 * widens the box, fills the lists and calls Finish, which selects the element and converts its
 * vertices to work coordinates. Mode -1 rewrites an existing mesh in its own vertex range. A curve
 * instead needs a record whose points are already filled, and a sphere needs its template loaded
 * beforehand.
 */
#include "view3d/Meshes.h"
#include "platform/basic/Pi.h"
#include "platform/basic/Vec3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace view3d {

namespace {
using platform::basic::kPi;
using platform::basic::kTwoPi;

using P3 = platform::basic::Vec3;

// The angle of (x, y) in 0..2 pi, as the kernel's vector angle gives it.
float CalVecAngle(float x, float y) {
    // The arctangent of |y / x| gives an angle within the first quadrant, and the signs then place
    // it. For (-1, 1), t is 0.785 and the result is pi - 0.785 = 2.356.
    if (x != 0) {
        const double t = std::atan(std::fabs(static_cast<double>(y) / x));
        if (x < 0 && y >= 0) return static_cast<float>(kPi - t);
        if (x < 0 && y < 0) return static_cast<float>(t + kPi);
        if (x > 0 && y < 0) return static_cast<float>(2 * kPi - t);
        return static_cast<float>(t);
    }
    // On the Y axis the quotient is undefined, so the angle is set directly. A zero vector also
    // lands here and gives 4.712389, whereas CalPolarAngleV gives 0 for it.
    return y > 0 ? 1.5707963f : 4.712389f;
}

// Orientation angles of a flat mesh with unit normal (x, y, z).
void Orientation(float x, float y, float z, float& b, float& c) {
    // b is the normal's angle around Z and c its tilt away from Z, the two turns RotatePtYZ needs
    // to bring the local Z axis onto the normal.
    b = static_cast<float>(CalPolarAngleV(x, y));
    // CalArcCos may round its argument in place, so it works on a copy.
    double zz = z;
    int16_t flag = 0;
    c = CalArcCos(zz, flag);
    // A normal straight along Z needs no tilt. For z = -1 the arc cosine would give pi and turn
    // the ring over; with c = 0 the ring keeps its local X and Y directions.
    if (x == 0 && y == 0 && (z == 1 || z == -1)) c = 0;
}
} // namespace

// --- helpers -------------------------------------------------------------

void SetVertex(GraphVertex& v, float px, float py, float pz, float qx, float qy, float qz) {
    v.X = px;
    // Widen reads these stored values, so a record's box is in mirrored Y, while its label and end
    // points keep the unmirrored sign.
    v.Y = -py;
    v.Z = pz;
    v.NX = -qx;
    v.NY = -qy;
    v.NZ = -qz;
    v.TU = 0;
    v.TV = 0;
}

// Scales the vector to length 1 in place, summing in double so that squaring large or tiny floats
// neither overflows nor vanishes.
void NormalizeXYZ(float& x, float& y, float& z) {
    const double l = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                               static_cast<double>(z) * z);
    // Dividing by a zero length would put NaN into the vertices; a zero vector is therefore handed
    // back as zero and callers get no other sign of it.
    if (l == 0) {
        x = y = z = 0;
        return;
    }
    x = static_cast<float>(x / l);
    y = static_cast<float>(y / l);
    z = static_cast<float>(z / l);
}

namespace {
// The direction kept at d[i..i+2] of a record's values, as a unit vector
// (a zero direction stays zero).
std::array<float, 3> UnitAt(const std::array<float, 12>& d, size_t i) {
    float x = d[i], y = d[i + 1], z = d[i + 2];
    NormalizeXYZ(x, y, z);
    return {x, y, z};
}
} // namespace

// Arc cosine through the arctangent, in radians. The argument is passed by reference and may come
// back rounded; flag is set to 0 on every path.
float CalArcCos(double& x, int16_t& flag) {
    flag = 0;
    const double m = x * 1000000.0;
    // Rounds a positive value up at the sixth decimal when the rest is at least half a unit:
    // 0.9999996 becomes 1 and returns 0 below, while 0.9999994 stays as it is. For negative values
    // the difference is never positive, so they are not rounded.
    if (m - std::trunc(m) >= 0.5) x = (std::trunc(m) + 1) / 1000000.0;
    if (std::fabs(x - 1) <= 1e-8) return 0;
    // At -1 the square root below is zero, so this end of the range is answered before the
    // division.
    if (x == -1) return platform::basic::kPiF;
    // The absolute value keeps the root real when rounding has pushed x slightly beyond 1 in size.
    // The added constant is pi / 2 to four decimals, so x = 0 gives 1.5708.
    return static_cast<float>(std::atan(-x / std::sqrt(std::fabs(1 - x * x))) + 1.5708);
}

// Polar angle from 0 up to 2 pi. The arctangent alone covers only the right half plane: (-1, -1)
// gives 0.785, and adding pi makes it 3.927. A negative y with positive x gets a full turn added
// to stay out of negative angles.
double CalPolarAngleV(double x, double y) {
    if (x == 0) {
        if (y == 0) return 0;
        return y > 0 ? kPi / 2 : 9.42477796076937 / 2;
    }
    if (x > 0) return std::atan(y / x) + (y < 0 ? kTwoPi : 0);
    return std::atan(y / x) + kPi;
}

// Turns the point about Y by c, then about Z by b. The order matters: (0, 0, 1) becomes (sin c cos
// b, sin c sin b, cos c), which is the direction Orientation took the angles from.
void RotatePtYZ(float x, float y, float z, float& ox, float& oy, float& oz, float b, float c) {
    const double x1 = x * std::cos(c) + z * std::sin(c), y1 = y;
    const double z1 = -x * std::sin(c) + z * std::cos(c);
    ox = static_cast<float>(x1 * std::cos(b) - y1 * std::sin(b));
    oy = static_cast<float>(x1 * std::sin(b) + y1 * std::cos(b));
    oz = static_cast<float>(z1);
}

// --- sphere mesh files ------------------------------------------------------

namespace {
// Numbers separated by commas, blanks or line ends.
bool ReadNumbers(const std::string& path, std::vector<double>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // With all separators turned into blanks, runs of them collapse: "1,,2" yields two numbers,
    // not an empty field between them.
    for (char& ch : text)
        if (ch == ',' || ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    std::istringstream tokens(text);
    std::string tok;
    while (tokens >> tok) {
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        // The whole token must be a number, so "1.5x" is refused. The finite test is needed
        // because strtod also accepts words such as "nan" and "inf".
        if (end == tok.c_str() || *end != '\0' || !std::isfinite(v)) {
            error = path + ": not a number: " + tok;
            return false;
        }
        out.push_back(v);
    }
    return true;
}
} // namespace

// Reads both files into a local template and copies it to the output only after the last check, so
// a failed load leaves the caller's data as it was and puts the reason in error.
bool LoadSphereMeshes(const std::string& ringFile, const std::string& surfaceFile,
                      SphereMeshData& out, std::string& error) {
    std::vector<double> r, s;
    if (!ReadNumbers(ringFile, r, error) || !ReadNumbers(surfaceFile, s, error)) return false;
    SphereMeshData d;
    size_t p = 0;
    for (int ring = 1; ring <= 7; ++ring) {
        // A ring is a run of four-number rows: point index, then X, Y, Z. The row with index 20
        // closes the ring, so it must come last in its run.
        for (;;) {
            if (p + 4 > r.size()) {
                error = ringFile + " ends early";
                return false;
            }
            const double k = r[p];
            // The index must be a whole number from 1 to 20, otherwise the row would be written
            // into another ring or outside the table.
            if (k != std::floor(k) || k < 1 || k > 20) {
                error = ringFile + ": ring index out of range";
                return false;
            }
            // Rings lie one after another in the table: point 5 of ring 3 goes to 20 * 2 + 5 = 45.
            const int idx = 20 * (ring - 1) + static_cast<int>(k);
            d.Ring[idx] = {static_cast<float>(r[p + 1]), static_cast<float>(r[p + 2]),
                           static_cast<float>(r[p + 3])};
            p += 4;
            if (k == 20) break;
        }
    }
    p = 0;
    // 99 vertex rows of 7 numbers and 192 triangles of 3 pairs make 693 + 1152 = 1845 numbers.
    // Checked once here, so the loops below can read without further length tests; numbers beyond
    // that are ignored.
    if (s.size() < 99 * 7 + 576 * 2) {
        error = surfaceFile + " ends early";
        return false;
    }
    // Each row names the vertex it fills, so the rows may come in any order. Its other six numbers
    // are the position and the normal, as BuildSpMesh uses them.
    for (int j = 1; j <= 99; ++j, p += 7) {
        const double k = s[p];
        if (k != std::floor(k) || k < 1 || k > 99) {
            error = surfaceFile + ": vertex index out of range";
            return false;
        }
        for (int i = 0; i < 6; ++i)
            d.Surface[static_cast<int>(k)][i] = static_cast<float>(s[p + 1 + i]);
    }
    for (int t = 1; t <= 192; ++t)
        for (int c = 0; c < 3; ++c, p += 2) {
            // Only the second number of each pair is used, as the vertex index. It must be in
            // 1..99 because BuildSpMesh adds it to the mesh's base unchecked.
            const double v = s[p + 1];
            if (v != std::floor(v) || v < 1 || v > 99) {
                error = surfaceFile + ": triangle vertex out of range";
                return false;
            }
            d.Tris[t][c] = static_cast<int32_t>(v);
        }
    out = d;
    return true;
}

// --- common steps -------------------------------------------------------------

GraphElemRecord& MeshBuilder::Start(int n, int32_t roomN, int32_t countT) {
    // The slot comes first: an element number outside 1..2000 throws here, before LastGraphIdx or
    // the vertex space has changed.
    const int16_t slot = s_.AllocGraphRec(n);
    s_.LastGraphIdx = static_cast<int16_t>(n);
    const int32_t first = s_.TakeVertices(roomN, countT, n);
    GraphElemRecord& r = s_.Elems[slot];
    // The box starts inside out so that the first vertex Widen sees sets both ends. This holds for
    // coordinates within plus or minus 1000000.
    r.MaxX = r.MaxY = r.MaxZ = -1000000;
    r.MinX = r.MinY = r.MinZ = 1000000;
    r.FirstVertex = first;
    // The record owns the countT vertices taken, not the room asked for: a line checks room for 92
    // but holds 2.
    r.VertexNum = countT;
    // The record keeps its own copy of the values, because DrawD is overwritten for the next
    // element and a rebuild with mode -1 starts from r.D.
    r.D = s_.DrawD;
    r.Face = std::exchange(s_.DrawFace, std::nullopt);
    return r;
}

// Only ever enlarges the box. Start has inverted it for a new mesh; a rebuild in place does not,
// so the box then still covers the earlier extent as well.
void MeshBuilder::Widen(GraphElemRecord& r, int32_t first, int32_t count) {
    for (int32_t i = first; i < first + count; ++i) {
        const GraphVertex& v = s_.VertsMC[i];
        r.MaxX = std::max(r.MaxX, v.X);
        r.MaxY = std::max(r.MaxY, v.Y);
        r.MaxZ = std::max(r.MaxZ, v.Z);
        r.MinX = std::min(r.MinX, v.X);
        r.MinY = std::min(r.MinY, v.Y);
        r.MinZ = std::min(r.MinZ, v.Z);
    }
}

// Must run after the last vertex is written, since it converts the record's vertices into work
// coordinates. The range runs from first to the end of the record's own block.
void MeshBuilder::Finish(GraphElemRecord& r, int n, int32_t first, bool rebuild) {
    r.Deleted = 0;
    // A rebuild does not pull the selection to the rebuilt element: it goes to the element last
    // started, and n is marked selected only if it is that one.
    s_.SelectElem(rebuild ? s_.LastGraphIdx : n);
    if (rebuild) r.Selected = (s_.SelGraphIdx == n) ? -1 : 0;
    // Only this mesh's vertices changed: the others are converted already.
    s_.ConvertRangeToWC(first, r.FirstVertex + r.VertexNum - 1);
}

namespace {
// Where the element's name is written, machine coordinates.
void PlaceLabel(GraphElemRecord& r, float x, float y, float z) {
    r.LabelX = x;
    r.LabelY = y;
    r.LabelZ = z;
}

void Segs(GraphElemRecord& r, std::initializer_list<std::pair<int, int>> local) {
    // The pairs count vertices from 1 within the mesh. With FirstVertex 101, the pair {1, 2}
    // becomes 101 and 102.
    r.SegCount = static_cast<int32_t>(local.size());
    r.Segs.assign(1, GraphSeg{});
    for (auto [a, b] : local)
        r.Segs.push_back({r.FirstVertex + a - 1, r.FirstVertex + b - 1});
}
// A closed ring of `count` vertices from local 1, with a fan to `centre` (0 = none).
void RingLists(GraphElemRecord& r, int count, int centre) {
    // The remainder closes the ring: with 40 vertices, k = 40 links local 40 back to local 1. The
    // fan reuses the same pairs, one triangle per rim segment.
    r.SegCount = count;
    r.Segs.assign(1, GraphSeg{});
    for (int k = 1; k <= count; ++k)
        r.Segs.push_back({r.FirstVertex + k - 1, r.FirstVertex + (k % count)});
    if (centre > 0) {
        r.TriCount = count;
        r.Tris.assign(1, GraphTri{});
        for (int k = 1; k <= count; ++k)
            r.Tris.push_back(
                {r.FirstVertex + centre - 1, r.FirstVertex + k - 1, r.FirstVertex + (k % count)});
    }
}
} // namespace

// --- flat kinds -----------------------------------------------------------------

// Mode -1 builds a stored record again from its own values; any other mode
// starts a new record from the values to draw. Null when there is no record.
GraphElemRecord* MeshBuilder::RebuildOrStart(int n, int16_t mode, int32_t roomN, int32_t countT) {
    if (mode != -1) return &Start(n, roomN, countT);
    GraphElemRecord* rp = s_.Rec(n);
    // The builders read their values from DrawD, so a rebuild first loads the record's values
    // there. The shared DrawD is therefore changed by a rebuild too.
    if (rp) s_.DrawD = rp->D;
    return rp;
}

// Draws a point as a cross of three axis-parallel strokes. Unlike the other in-place rebuilds it
// reads the record directly and leaves DrawD alone, so it can be run over many points in a row.
void MeshBuilder::BuildPtMesh(int n, int16_t mode) {
    GraphElemRecord* rp = nullptr;
    float x, y, z;
    if (mode == -1) {
        rp = s_.Rec(n);
        if (!rp) return;
        x = rp->D[0], y = rp->D[1], z = rp->D[2];
    } else {
        rp = &Start(n, 6, 6);
        x = s_.DrawD[0], y = s_.DrawD[1], z = s_.DrawD[2];
    }
    GraphElemRecord& r = *rp;
    const float sz = s_.GraphMarkSize;
    const int32_t f = r.FirstVertex;
    // Opposite arm ends stand next to each other, so the strokes are the local pairs 1-2, 3-4 and
    // 5-6. Each stroke is twice GraphMarkSize long.
    const float pts[6][3] = {{x + sz, y, z}, {x - sz, y, z}, {x, y + sz, z},
                             {x, y - sz, z}, {x, y, z + sz}, {x, y, z - sz}};
    for (int k = 0; k < 6; ++k)
        SetVertex(s_.VertsMC[f + k], pts[k][0], pts[k][1], pts[k][2], 0, 0, 1);
    PlaceLabel(r, x, y - sz, z);
    Widen(r, f, 6);
    Segs(r, {{1, 2}, {3, 4}, {5, 6}});
    // A rebuilt point keeps its kind and selection; going through Finish would move the selection
    // for each point that ChangeDynamicGp redraws. Only the six vertices need converting again.
    if (mode != -1) {
        r.Kind = r.BuiltAs = kPT;
        Finish(r, n, f, false);
    } else {
        s_.ConvertRangeToWC(f, f + 5);
    }
}

void MeshBuilder::BuildLiMesh(int n, int16_t mode) {
    GraphElemRecord* rp = RebuildOrStart(n, mode, 92, 2);
    if (!rp) return;
    GraphElemRecord& r = *rp;
    const auto& d = s_.DrawD;
    // The direction is normalized first so that d[6] is a true length: from (0, 0, 0) along (0, 3,
    // 4) with length 10 the line ends at (0, 6, 8).
    const auto [ux, uy, uz] = UnitAt(d, 3);
    const float x2 = d[0] + d[6] * ux, y2 = d[1] + d[6] * uy, z2 = d[2] + d[6] * uz;
    const int32_t f = r.FirstVertex;
    SetVertex(s_.VertsMC[f], d[0], d[1], d[2], 0, 0, 1);
    SetVertex(s_.VertsMC[f + 1], x2, y2, z2, 0, 0, 1);
    PlaceLabel(r, (d[0] + x2) / 2, (d[1] + y2) / 2, (d[2] + z2) / 2);
    Widen(r, f, 2);
    r.Kind = r.BuiltAs = kLI;
    Segs(r, {{1, 2}});
    Finish(r, n, f, mode == -1);
}

void MeshBuilder::BuildPlMesh(int n) {
    GraphElemRecord& r = Start(n, 4, 4);
    // A measured face replaces the values for the corners and the label only; r.D already holds
    // the element's own values from Start.
    const auto& d = r.Face ? *r.Face : s_.DrawD;
    const auto [nx, ny, nz] = UnitAt(d, 3);
    const auto [ux, uy, uz] = UnitAt(d, 6);
    const P3 U{ux, uy, uz};
    // V is the cross product of the normal and U, so it lies in the plane and completes the frame.
    const P3 V{static_cast<float>(ny * uz - nz * uy), static_cast<float>(nz * ux - nx * uz),
               static_cast<float>(nx * uy - ny * ux)};
    const P3 P{d[0], d[1], d[2]};
    // These are half sides, measured both ways from the centre: d[9] = 5 gives a side of 10 along
    // U. The corners go round the rectangle, which the four closing segments rely on.
    const double a = d[9], e = d[10];
    const P3 c[4] = {P - a * U - e * V, P + a * U - e * V, P + a * U + e * V, P - a * U + e * V};
    const int32_t f = r.FirstVertex;
    for (int k = 0; k < 4; ++k)
        SetVertex(s_.VertsMC[f + k], static_cast<float>(c[k].x), static_cast<float>(c[k].y),
                  static_cast<float>(c[k].z), nx, ny, nz);
    PlaceLabel(r, d[0], d[1], d[2]);
    Widen(r, f, 4);
    r.Kind = r.BuiltAs = kPL;
    Segs(r, {{1, 2}, {2, 3}, {3, 4}, {4, 1}});
    r.TriCount = 2;
    // The rectangle is split along the diagonal from corner 2 to corner 4. The leading empty entry
    // keeps the list starting at index 1.
    r.Tris = {GraphTri{}, {f, f + 1, f + 3}, {f + 1, f + 2, f + 3}};
    Finish(r, n, f, false);
}

void MeshBuilder::BuildCiMesh(int n, int16_t mode) {
    GraphElemRecord* rp = RebuildOrStart(n, mode, 41, 41);
    if (!rp) return;
    GraphElemRecord& r = *rp;
    const auto& d = s_.DrawD;
    const auto [nx, ny, nz] = UnitAt(d, 3);
    const float rad = d[6] / 2;
    const int32_t f = r.FirstVertex;
    PlaceLabel(r, d[0], d[1], d[2]);
    // The centre is the 41st vertex, after the 40 rim points, where RingLists expects the hub of
    // the fan.
    SetVertex(s_.VertsMC[f + 40], d[0], d[1], d[2], nx, ny, nz);
    float b, c;
    Orientation(nx, ny, nz, b, c);
    // Rim points are made in the XY plane every 9 degrees, turned onto the normal and then moved
    // to the centre. The first stands at 9 degrees and the 40th at 360, so none is doubled.
    for (int k = 1; k <= 40; ++k) {
        const double t = k * 2 * kPi / 40;
        float x, y, z;
        RotatePtYZ(static_cast<float>(rad * std::cos(t)), static_cast<float>(rad * std::sin(t)), 0,
                   x, y, z, b, c);
        SetVertex(s_.VertsMC[f + k - 1], d[0] + x, d[1] + y, d[2] + z, nx, ny, nz);
    }
    Widen(r, f, 41);
    r.Kind = r.BuiltAs = kCI;
    RingLists(r, 40, 41);
    Finish(r, n, f, mode == -1);
}

void MeshBuilder::BuildArMesh(int n, int16_t mode) {
    GraphElemRecord* rp = RebuildOrStart(n, mode, 47, 41);
    if (!rp) return;
    GraphElemRecord& r = *rp;
    const auto& d = s_.DrawD;
    const double rad = d[9] / 2.0;
    double sweep = d[10];
    int16_t kind = kAR;
    // Shown as a circle, the arc gets a full sweep and the circle's kind, while BuiltAs still says
    // arc so that a later rebuild can choose the right builder.
    if (ArcAsCircle) {
        // This is a hair below 2 pi on purpose of the wrap below: the end then falls just short of
        // a0 and gets its turn back. An end equal to a0 would leave a sweep of zero.
        sweep = 6.28218530717958;
        kind = kCI;
    }
    const double a0 = CalVecAngle(d[6], d[7]);
    // Brings the end into one turn and then past the start, so the sweep runs counter-clockwise. A
    // start of 5.5 with sweep 2 gives 7.5, wrapped to 1.217, raised again to 7.5, so sw is 2. A
    // negative sweep becomes the rest of the turn.
    double e = a0 + sweep;
    if (e > kTwoPi) e -= kTwoPi;
    if (a0 > e) e += kTwoPi;
    const double sw = e - a0;
    // The arc lies in the plane of its centre's height.
    const float z = d[2];
    const int32_t f = r.FirstVertex;
    for (int k = 0; k <= 40; ++k) {
        const double t = a0 + sw * k / 40;
        SetVertex(s_.VertsMC[f + k], static_cast<float>(d[0] + rad * std::cos(t)),
                  static_cast<float>(d[1] + rad * std::sin(t)), z, d[3], d[4], d[5]);
    }
    // The label stands one step beyond the arc's end, at 41 fortieths of the sweep, so it does not
    // cover the last point.
    const double tl = a0 + sw * 41 / 40;
    PlaceLabel(r, static_cast<float>(d[0] + rad * std::cos(tl)),
               static_cast<float>(d[1] + rad * std::sin(tl)), z);
    Widen(r, f, 41);
    r.SegCount = 40;
    r.Segs.assign(1, GraphSeg{});
    for (int k = 1; k <= 40; ++k)
        r.Segs.push_back({f + k - 1, f + k});
    r.Kind = kind;
    r.BuiltAs = kAR;
    // An arc shown as a circle stays an open outline of 40 segments with no filled fan, unlike the
    // mesh BuildCiMesh makes.
    if (kind == kCI) {
        r.TriCount = 0;
        r.Tris.assign(1, GraphTri{});
    }
    Finish(r, n, f, mode == -1);
}

void MeshBuilder::BuildElMesh(int n) {
    GraphElemRecord& r = Start(n, 81, 81);
    const auto& d = s_.DrawD;
    const auto [nx, ny, nz] = UnitAt(d, 3);
    const auto [ax, ay, az] = UnitAt(d, 6);
    const double p = d[9] / 2.0, q = d[10] / 2.0;
    const int32_t f = r.FirstVertex;
    PlaceLabel(r, d[0], d[1], d[2]);
    SetVertex(s_.VertsMC[f + 80], d[0], d[1], d[2], nx, ny, nz);
    // Only the long line of the axis matters, not its sense, because an ellipse looks the same
    // after half a turn. A zero ax would divide by zero, so the angle is set to minus a quarter
    // turn.
    const double phi = ax == 0 ? -1.5707964 : std::atan(static_cast<double>(ay) / ax);
    for (int k = 1; k <= 80; ++k) {
        const double t = (k - 1) * 2 * kPi / 80;
        // Polar form of the ellipse: the distance from the centre at angle t. With semi-axes 10
        // and 5, rho is 10 at t = 0 and 5 at a quarter turn. Points are thus spaced evenly by
        // angle, not by length.
        const double den =
            std::cos(t) * std::cos(t) / (p * p) + std::sin(t) * std::sin(t) / (q * q);
        // A zero semi-axis puts the points on the centre instead of dividing by 0.
        const double rho = (den > 0 && std::isfinite(den)) ? 1 / std::sqrt(den) : 0;
        const double x0 = rho * std::cos(t), y0 = rho * std::sin(t);
        // The turn is about Z only, so the outline lies flat at the height d[2]; the normal serves
        // the vertices' normals and does not tilt it.
        SetVertex(s_.VertsMC[f + k - 1],
                  static_cast<float>(d[0] + x0 * std::cos(phi) - y0 * std::sin(phi)),
                  static_cast<float>(d[1] + x0 * std::sin(phi) + y0 * std::cos(phi)), d[2], nx, ny,
                  nz);
    }
    Widen(r, f, 81);
    r.Kind = r.BuiltAs = kEL;
    RingLists(r, 80, 81);
    Finish(r, n, f, false);
}

// --- sphere, cylinder, cone ---------------------------------------------------------

bool MeshBuilder::BuildSpMesh(int n) {
    // Without a template nothing is started: no slot or vertices are taken, and the caller learns
    // of it through the false result.
    if (!Sphere) return false;
    GraphElemRecord& r = Start(n, 239, 239);
    const auto& d = s_.DrawD;
    const double rad = d[3] / 2.0;
    const int32_t f = r.FirstVertex;
    PlaceLabel(r, d[0], d[1], d[2]);
    // The 140 ring points come first. Their template is scaled by a tenth of the radius, so with
    // diameter 20 a template point (10, 0, 0) lands 10 from the centre.
    for (int k = 1; k <= 140; ++k) {
        const auto& p = Sphere->Ring[k];
        SetVertex(s_.VertsMC[f + k - 1], static_cast<float>(d[0] + rad * p[0] / 10),
                  static_cast<float>(d[1] + rad * p[1] / 10),
                  static_cast<float>(d[2] + rad * p[2] / 10), -p[0], -p[1], -p[2]);
    }
    // The surface points follow as locals 141 to 239, with template coordinates scaled by half the
    // radius. Template vertex v is thus at f + 139 + v, the offset the triangles below use.
    for (int j = 1; j <= 99; ++j) {
        const auto& p = Sphere->Surface[j];
        SetVertex(s_.VertsMC[f + 139 + j], static_cast<float>(d[0] + rad * p[0] / 2),
                  static_cast<float>(d[1] + rad * p[1] / 2),
                  static_cast<float>(d[2] + rad * p[2] / 2), p[3], p[4], p[5]);
    }
    Widen(r, f, 239);
    r.Kind = r.BuiltAs = kSP;
    r.SegCount = 140;
    r.Segs.assign(1, GraphSeg{});
    for (int i = 1; i <= 7; ++i)
        for (int k = 1; k <= 20; ++k) {
            // Each ring closes on itself: in ring 2, k = 20 links point 40 back to point 21
            // instead of running on into ring 3.
            const int a = 20 * (i - 1) + k, b = (k == 20) ? 20 * i - 19 : a + 1;
            r.Segs.push_back({f + a - 1, f + b - 1});
        }
    r.TriCount = 192;
    r.Tris.assign(1, GraphTri{});
    for (int t = 1; t <= 192; ++t)
        r.Tris.push_back({Sphere->Tris[t][0] + f + 139, Sphere->Tris[t][1] + f + 139,
                          Sphere->Tris[t][2] + f + 139});
    Finish(r, n, f, false);
    return true;
}

// Builds both kinds from one vertex layout: locals 1 to 40 ring at end A, 41 to 80 ring at end B,
// 81 and 82 the end centres, 83 to 86 the two silhouette lines. The lists below depend on this
// order.
void MeshBuilder::BuildCyCoMesh(int n, bool cone) {
    GraphElemRecord& r = Start(n, 86, 86);
    const auto& d = s_.DrawD;
    const auto [ax, ay, az] = UnitAt(d, 3);
    const P3 A{ax, ay, az}, EA{d[0], d[1], d[2]};
    // The axis points from end B to end A, so the second end is found by going back along it by
    // the length d[8].
    const P3 EB = EA - static_cast<double>(d[8]) * A;
    const double tanHalf = cone ? std::tan(d[7] / 2.0) : 0;
    double diaB = d[6];
    // d[7] is the full cone angle. With diameter 20, length 5 and an angle of 90 degrees, end B
    // has 20 - 2 * 5 * 1 = 10. The absolute value covers a length that runs past the tip, where
    // the difference turns negative.
    if (cone) diaB = d[7] == 0 ? std::fabs(d[6]) : std::fabs(d[6] - 2 * d[8] * tanHalf);
    const double rA = d[6] / 2.0, rB = cone ? diaB / 2 : d[6] / 2.0;
    float b, c;
    Orientation(ax, ay, az, b, c);
    const int32_t f = r.FirstVertex;
    auto ring = [&](int base, P3 centre, double rad) {
        const P3 apex = centre - rad * tanHalf * A;
        for (int k = 1; k <= 40; ++k) {
            const double t = k * 2 * kPi / 40;
            float x, y, z;
            RotatePtYZ(static_cast<float>(rad * std::cos(t)), static_cast<float>(rad * std::sin(t)),
                       0, x, y, z, b, c);
            const P3 p = centre + P3{x, y, z};
            const P3 nn = p - (cone ? apex : centre);
            float qx = static_cast<float>(nn.x), qy = static_cast<float>(nn.y),
                  qz = static_cast<float>(nn.z);
            NormalizeXYZ(qx, qy, qz);
            SetVertex(s_.VertsMC[f + base + k - 1], static_cast<float>(p.x),
                      static_cast<float>(p.y), static_cast<float>(p.z), qx, qy, qz);
        }
    };
    ring(0, EA, rA);
    ring(40, EB, rB);
    SetVertex(s_.VertsMC[f + 80], d[0], d[1], d[2], 0, 0, 1);
    SetVertex(s_.VertsMC[f + 81], static_cast<float>(EB.x), static_cast<float>(EB.y),
              static_cast<float>(EB.z), 0, 0, 1);
    PlaceLabel(r, d[0], d[1], d[2]);
    r.SilVertex = f + 82;
    r.EndAX = d[0], r.EndAY = d[1], r.EndAZ = d[2];
    r.EndBX = static_cast<float>(EB.x), r.EndBY = static_cast<float>(EB.y);
    r.EndBZ = static_cast<float>(EB.z);
    r.AxisL = ax, r.AxisM = ay, r.AxisN = az;
    r.DiaB = static_cast<float>(cone ? diaB : d[6]);
    if (cone) {
        r.DiaA = d[6];
        r.ConeAux = d[7] / 2;
    }
    r.Kind = cone ? kCO : kCY;
    r.BuiltAs = r.Kind;
    // Needs the kind, ends, axis, diameters and SilVertex set above, and must come before Widen,
    // which reads all 86 vertices including the four written here.
    UpdateSilhouette(r, s_.VertsMC, nullptr);
    Widen(r, f, 86);
    r.SegCount = 83;
    r.Segs.assign(1, GraphSeg{});
    for (int k = 1; k <= 40; ++k)
        r.Segs.push_back({f + k - 1, f + (k % 40)});
    for (int k = 41; k <= 80; ++k)
        r.Segs.push_back({f + k - 1, k == 80 ? f + 40 : f + k});
    r.Segs.push_back({f + 80, f + 81});
    r.Segs.push_back({f + 82, f + 83});
    r.Segs.push_back({f + 84, f + 85});
    r.TriCount = 80;
    r.Tris.assign(1, GraphTri{});
    auto L = [f](int k) { return f + k - 1; };
    // The wall is 40 quads of two triangles each. The loops stop short of the seam, and the single
    // triangles after them join local 40 to 1 and 80 to 41.
    for (int k = 1; k <= 39; ++k)
        r.Tris.push_back({L(k), L(k + 1), L(40 + k)});
    r.Tris.push_back({L(40), L(1), L(80)});
    for (int j = 1; j <= 38; ++j)
        r.Tris.push_back({L(j + 1), L(40 + j), L(41 + j)});
    r.Tris.push_back({L(40), L(79), L(80)});
    r.Tris.push_back({L(1), L(80), L(41)});
    Finish(r, n, f, false);
}

// Writes the four end points of the two outline lines. It takes the vertex array and an optional
// frame, so the same record can serve machine or work coordinates; the record itself is not
// changed.
void MeshBuilder::UpdateSilhouette(const GraphElemRecord& r, std::vector<GraphVertex>& verts,
                                   const WorkFrame* toWork) const {
    float ax = r.AxisL, ay = r.AxisM, az = r.AxisN;
    float p1x = r.EndAX, p1y = r.EndAY, p1z = r.EndAZ, p2x = r.EndBX, p2y = r.EndBY, p2z = r.EndBZ;
    // The record holds machine coordinates. For work vertices the axis and both ends must be
    // converted before the sideways direction is found, so that all parts are in one system.
    if (toWork) {
        toWork->DirToWork(ax, ay, az);
        toWork->PointToWork(p1x, p1y, p1z);
        toWork->PointToWork(p2x, p2y, p2z);
    }
    v_.CalSilhouetteDir(ax, ay, az);
    // DiaA is filled for cones only; a cylinder has its one diameter in DiaB and uses it at both
    // ends.
    const float dA = (r.Kind == kCO ? r.DiaA : r.DiaB) / 2, dB = r.DiaB / 2;
    const int32_t s = r.SilVertex;
    // Leaves the array alone for a record without silhouette vertices, whose SilVertex is 0, or
    // when the four vertices would run past its end.
    if (s < 1 || s + 3 >= static_cast<int32_t>(verts.size())) return;
    // Each line runs from end A to end B on one side, so s pairs with s + 1 and s + 2 with s + 3,
    // as the segment list has them.
    SetVertex(verts[s], p1x + ax * dA, p1y + ay * dA, p1z + az * dA, 0, 0, 1);
    SetVertex(verts[s + 1], p2x + ax * dB, p2y + ay * dB, p2z + az * dB, 0, 0, 1);
    SetVertex(verts[s + 2], p1x - ax * dA, p1y - ay * dA, p1z - az * dA, 0, 0, 1);
    SetVertex(verts[s + 3], p2x - ax * dB, p2y - ay * dB, p2z - az * dB, 0, 0, 1);
}

// --- curve ---------------------------------------------------------------------

void MeshBuilder::BuildCuMesh(int n) {
    // A curve does not go through Start: its record and points must be there already. The box and
    // label are left as they are, and the selection does not move.
    GraphElemRecord* rp = s_.Rec(n);
    if (!rp) return;
    GraphElemRecord& r = *rp;
    r.D = s_.DrawD;
    r.Kind = r.BuiltAs = kCU;
    const int32_t np = r.CurvePtCount;
    if (np < 1) return;
    auto pt = [&](int k) {
        const GraphCurvePt& c = r.CurvePts[k];
        return P3{c.X, c.Y, c.Z};
    };
    // The chain's vertices and whether it has segments.
    std::vector<P3> chain{pt(1)};
    // A single point or a CurveType outside 0..2 leaves just the first point in the chain and
    // builds no segments.
    bool segments = np >= 2 && CurveType >= 0 && CurveType <= 2;
    // Each span adds ten points from t = 0.1 to t = 1. The start is left out because the chain
    // already ends there; adding it would double the vertex.
    auto cubic = [&](P3 q1, P3 q2, P3 q3, P3 q4) {
        for (int j = 1; j <= 10; ++j) {
            const double t = j / 10.0, u = 1 - t;
            chain.push_back(u * u * u * q1 + 3 * t * u * u * q2 + 3 * t * t * u * q3 +
                            t * t * t * q4);
        }
    };
    auto quad = [&](P3 q1, P3 q2, P3 q3) {
        for (int j = 1; j <= 10; ++j) {
            const double t = j / 10.0, u = 1 - t;
            chain.push_back(u * u * q1 + 2 * t * u * q2 + t * t * q3);
        }
    };
    // The span runs from q2 to q3, and both are met exactly; q1 and q4 only shape the slopes at
    // its ends.
    auto catmull = [&](P3 q1, P3 q2, P3 q3, P3 q4) {
        const P3 a1 = 0.5 * (q3 - q1);
        const P3 a2 = 0.5 * (4.0 * q3 - q4 - 5.0 * q2 + 2.0 * q1);
        const P3 a3 = 0.5 * (q4 - 3.0 * q3 + 3.0 * q2 - q1);
        for (int j = 1; j <= 10; ++j) {
            const double t = j / 10.0;
            chain.push_back(q2 + t * a1 + (t * t) * a2 + (t * t * t) * a3);
        }
    };
    if (segments) {
        if (CurveType == 0 || np == 2) {
            for (int k = 2; k <= np; ++k)
                chain.push_back(pt(k));
        } else if (CurveType == 1) {
            if (np == 3) {
                quad(pt(1), pt(2), pt(3));
            } else {
                P3 q1 = pt(1), q2 = pt(2), q3 = pt(3), q4 = pt(4), q5;
                // Joins Bezier pieces at the midpoint between two control points, which keeps the
                // direction steady there. With 5 points: a cubic through 1, 2, 3 to the midpoint
                // of 3 and 4, then a quadratic from there over 4 to 5. With 6 points a second
                // cubic takes 4, 5 and 6.
                for (int k = 4; k <= np; k += 2) {
                    if (k < np) {
                        q5 = q4;
                        q4 = 0.5 * (q3 + q5);
                    }
                    cubic(q1, q2, q3, q4);
                    q1 = q4;
                    q2 = q5;
                    if (np == k + 1) {
                        q3 = pt(k + 1);
                        quad(q1, q2, q3);
                    } else if (k < np) {
                        q3 = pt(k + 1);
                        q4 = pt(k + 2);
                    }
                }
            }
        } else {
            if (np == 3) {
                catmull(pt(1), pt(2), pt(3), pt(3));
            } else {
                // The first point is doubled so that a span can start at it, and the last is
                // doubled by leaving q4 unchanged once the points run out. Four points give the
                // three spans 1-2, 2-3 and 3-4, so 31 vertices.
                P3 q1 = pt(1), q2 = pt(1), q3 = pt(2), q4 = pt(3);
                for (int k = 4; k <= np + 2; ++k) {
                    catmull(q1, q2, q3, q4);
                    q1 = q2;
                    q2 = q3;
                    q3 = q4;
                    if (k <= np) q4 = pt(k);
                }
            }
        }
    }
    const int32_t count = static_cast<int32_t>(chain.size());
    // A curve keeps its range while it fits; a grown curve takes a new one at
    // the end of the vertex space, so it never runs into the meshes after it.
    int32_t base = r.FirstVertex - 1;
    // A curve that has become shorter keeps its larger range and VertexNum, so it can grow back
    // without moving. For curves TriCount holds the vertex base, not a count, and must follow a
    // move.
    if (r.VertexNum < 1 || count > r.VertexNum) {
        base = s_.VertexCount;
        s_.VertexCount += count;
        r.FirstVertex = base + 1;
        r.VertexNum = count;
        r.TriCount = base;
    }
    // The arrays must be long enough before the writes below, since a new range lies beyond the
    // old vertex count.
    s_.GrowVertices(s_.VertexCount);
    s_.ClaimVertices(base + 1, count, n);
    for (int32_t k = 0; k < count; ++k)
        SetVertex(s_.VertsMC[base + 1 + k], static_cast<float>(chain[k].x),
                  static_cast<float>(chain[k].y), static_cast<float>(chain[k].z), 0, 0, 1);
    if (segments) {
        r.SegCount = count - 1;
        r.Segs.assign(1, GraphSeg{});
        for (int32_t j = 1; j < count; ++j)
            r.Segs.push_back({base + j, base + j + 1});
    }
    // Only the vertices just written are converted; a kept range may be longer than the chain.
    s_.ConvertRangeToWC(base + 1, base + count);
}

// --- dispatch -------------------------------------------------------------------

bool MeshBuilder::Dispatch(const std::string& kindIn, int n, bool redraw) {
    // Kind names may come padded with blanks. A name of blanks only becomes empty and ends as an
    // unknown kind.
    const auto b = kindIn.find_first_not_of(' ');
    const std::string kind =
        b == std::string::npos ? "" : kindIn.substr(b, kindIn.find_last_not_of(' ') - b + 1);
    // An in-place redraw is possible only for an element already graphed, and then uses the values
    // stored in its record. Otherwise, and for the kinds that take no such mode here, a redraw
    // starts anew from DrawD.
    const int16_t inPlace = redraw ? -1 : 0;
    bool built = true;
    if (kind == "PT")
        BuildPtMesh(n, s_.IsGraphed(n) ? inPlace : 0);
    else if (kind == "LI")
        BuildLiMesh(n, 0);
    else if (kind == "PL")
        BuildPlMesh(n);
    else if (kind == "CI")
        BuildCiMesh(n, s_.IsGraphed(n) ? inPlace : 0);
    else if (kind == "SP")
        built = BuildSpMesh(n);
    else if (kind == "CY")
        BuildCyMesh(n);
    else if (kind == "CO")
        BuildCoMesh(n);
    else if (kind == "EL")
        BuildElMesh(n);
    else if (kind == "CU")
        BuildCuMesh(n);
    else if (kind == "AR")
        BuildArMesh(n, s_.IsGraphed(n) ? inPlace : 0);
    else
        built = false;
    // False means an unknown kind or a sphere without its template. A curve without a record or
    // points still reports true.
    return built;
}

bool MeshBuilder::DrawElemByKind(const std::string& kind, int n) {
    return Dispatch(kind, n, false);
}
bool MeshBuilder::ReDrawElemByKind(const std::string& kind, int n) {
    return Dispatch(kind, n, true);
}

// Redraws the graphed points with the current GraphMarkSize, for use after that size has changed.
// Element numbers that are not graphed give no record and are passed over.
void MeshBuilder::ChangeDynamicGp() {
    for (int n = 1; n <= kGraphElemLast; ++n)
        if (const GraphElemRecord* r = s_.Rec(n); r && r->Kind == kPT) BuildPtMesh(n, -1);
}

} // namespace view3d
