#pragma once
// Camera, projection and the side direction of the 3-D view, in our own
// math. All points handed in are points of the vertex space (Y mirrored).
//
// The camera looks at the target from the distance along the direction
//   B = (-cos A sin B, sin A sin B, -cos B)   (towards the viewer)
// with the canvas right R = (sin A, cos A, 0) and up U = (-cos B cos A,
// cos B sin A, sin B); the view matrix maps a point p to
// ((p - eye).R, (p - eye).U, (p - eye).(-B)), so the target lies at depth
// `distance`. The projection has m11 = m22 = cos and m34 = sin of the half
// field of view, so a view point (vx, vy, vz) lands on the canvas at
// W/2 + (W/2) m11 vx / (sin vz).
#include <array>
#include <cmath>
#include <cstdint>

namespace view3d {

using Matrix44 = std::array<float, 16>; // m11..m44, row by row

struct ViewState {
    float ViewDistance = 1000000;
    float ViewAngleA = 90, ViewAngleB = 180;
    float ViewTargetX = 0, ViewTargetY = 0, ViewTargetZ = 0;
    float ViewNearZ = 999000, ViewFarZ = 1001000;
    float ViewDepthHalf = 1000;
    float ViewHalfFov = static_cast<float>(std::atan(100.0 / 1000000.0));
    float ZoomStep = 50000;
    float RotateStepA = 10, RotateStepB = 10;
    Matrix44 ViewMatrixG{};
    Matrix44 ProjMatrixG{};
    float SurfaceWidth = 400, SurfaceHeight = 400;
    int16_t FillMode3D = 3, ShadeMode3D = 2;
    int16_t GraphFullShape = 0, GraphOutline = -1;
    int16_t HoverElem = 0, HoverElemPrev = 0, HoverShow = 0;
    int16_t DrawingOpen = 0;
    std::array<uint32_t, 31> GraphColor{}; // Windows RGB (r + 256 g + 65536 b)
    float GraphLight = 0.5f;
    // Direction the solids are lit along (vertex space); the light-direction
    // dialog sets it, a zero vector leaves only the element colours.
    float LightDirX = 1, LightDirY = 1, LightDirZ = 1;

    // Defaults (while no drawing is open) and the camera/projection set-up;
    // `markSize` receives the default marker size when the defaults apply.
    void InitD3D(float& markSize);
    // Reset after a drawing file is read; does not apply the view.
    void ResetViewParams(float& markSize);
    // Applies distance, angles and target to the view matrix.
    void SetViewCamera();
    void SetProjection();
    // Near/far range from the distance, zoom step; then camera and projection.
    void ApplyViewport();

    // Row vector times matrix, translation in the fourth row, no division.
    static void TransformVecByMat(float& x, float& y, float& z, const Matrix44& m);
    // Canvas pixels of a vertex-space point; z becomes the view depth.
    void ProjectPtToCanvas(float& x, float& y, float& z) const;
    void ViewToCanvasOffset(float& x, float& y, float& z) const;
    // A canvas pixel -> offsets right and up in the plane through the target.
    void CanvasToViewOffset(float& px, float& py) const;
    void CanvasOffsetToUnit(float& x, float& y) const;
    // The vertex-space point under a canvas pixel, in the target plane.
    void PointUnderPixel(float px, float py, float& wx, float& wy, float& wz) const;
    // Side direction of a cylinder or cone axis (machine coordinates) for the
    // current view: perpendicular to the axis and to the view direction.
    void CalSilhouetteDir(float& ax, float& ay, float& az) const;
};

} // namespace view3d
