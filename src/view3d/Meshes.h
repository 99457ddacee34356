#pragma once
// Mesh builders of the 3-D view: one per element kind, their vector and
// angle helpers, and the dispatch by the two-letter kind code.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view3d/GraphStore.h"
#include "view3d/ViewMath.h"

namespace view3d {

// --- helpers -------------------------------------------------------------
void SetVertex(GraphVertex& v, float px, float py, float pz, float qx, float qy, float qz);
void NormalizeXYZ(float& x, float& y, float& z);
// Arc cosine as a 32-bit float; rounds a positive x up at the sixth decimal
// (written back) and clears the flag.
float CalArcCos(double& x, int16_t& flag);
// Polar angle of (x, y) in 0..2 pi (0 for the zero vector).
double CalPolarAngleV(double x, double y);
// (x, y, z) turned about Y by c, then about Z by b.
void RotatePtYZ(float x, float y, float z, float& ox, float& oy, float& oz, float b, float c);

// The unit sphere meshes shipped with the program: seven rings of 20 points
// on a sphere of radius 10, and a surface of 99 vertices and 192 triangles on
// a sphere of radius 2.
struct SphereMeshData {
    std::array<std::array<float, 3>, 141> Ring{};    // local 1..140
    std::array<std::array<float, 6>, 100> Surface{}; // 1..99: x y z nx ny nz
    std::array<std::array<int32_t, 3>, 193> Tris{};  // 1..192, indices 1..99
};
// Reads and checks both files; false with `error` set when a file is
// missing, ends early, holds something that is not a number, or an index
// outside its range.
bool LoadSphereMeshes(const std::string& ringFile, const std::string& surfaceFile,
                      SphereMeshData& out, std::string& error);

class MeshBuilder {
public:
    MeshBuilder(GraphStore& store, const ViewState& view) : s_(store), v_(view) {}

    // Curve drawing mode ([SYSTEM] CurveType): 0 straight, 1 Bezier, 2 spline.
    int16_t CurveType = 0;
    // True while the measuring window's command panel shows the full-circle
    // text: arcs are then built as circles.
    bool ArcAsCircle = false;
    // The sphere meshes; null = not available (spheres get no mesh).
    const SphereMeshData* Sphere = nullptr;

    void BuildPtMesh(int n, int16_t mode);
    void BuildLiMesh(int n, int16_t mode);
    void BuildPlMesh(int n);
    void BuildCiMesh(int n, int16_t mode);
    void BuildArMesh(int n, int16_t mode);
    void BuildElMesh(int n);
    bool BuildSpMesh(int n);
    void BuildCyMesh(int n) { BuildCyCoMesh(n, false); }
    void BuildCoMesh(int n) { BuildCyCoMesh(n, true); }
    void BuildCuMesh(int n);

    // New mesh for element n from DrawD by the kind code (trimmed of
    // blanks, compared exactly); false when nothing was built.
    bool DrawElemByKind(const std::string& kind, int n);
    // The same, rebuilding points, circles and arcs in place.
    bool ReDrawElemByKind(const std::string& kind, int n);
    // Rebuilds every graphed point in place (after the marker size changed).
    void ChangeDynamicGp();
    // Recomputes the four side-line vertices of a cylinder or cone record for
    // the current view, in the given vertex array.
    void UpdateSilhouette(const GraphElemRecord& r, std::vector<GraphVertex>& verts,
                          const WorkFrame* toWork) const;

private:
    GraphElemRecord& Start(int n, int32_t roomN, int32_t countT);
    GraphElemRecord* RebuildOrStart(int n, int16_t mode, int32_t roomN, int32_t countT);
    void Widen(GraphElemRecord& r, int32_t first, int32_t count);
    void Finish(GraphElemRecord& r, int n, int32_t first, bool rebuild);
    void BuildCyCoMesh(int n, bool cone);
    bool Dispatch(const std::string& kind, int n, bool redraw);

    GraphStore& s_;
    const ViewState& v_;
};

} // namespace view3d
