/*
 * Keeps the camera of the 3-D view and converts between vertex space and canvas pixels in both
 * directions. SetViewCamera and SetProjection turn the distance, angles, target and depth range
 * into two matrices, and the conversions read those. After a field changes, the matrices have to
 * be rebuilt before a point is converted, or the old view is still used. The sums run in double
 * and are narrowed to float at the end, because eye coordinates near a million leave a float few
 * digits for the fraction.
 */
#include "view3d/ViewMath.h"
#include "platform/basic/Angles.h"

#include "view3d/Meshes.h"

namespace view3d {

namespace {
using platform::basic::DegToRad;
} // namespace

// The defaults are set only while DrawingOpen is 0; the matrices are rebuilt either way, so an
// open drawing keeps its view.
void ViewState::InitD3D(float& markSize) {
    if (DrawingOpen == 0) {
        ZoomStep = 50000;
        RotateStepA = 10;
        RotateStepB = 10;
        ViewDistance = 1000000;
        ViewNearZ = 999000;
        ViewFarZ = 1001000;
        ViewAngleA = 90;
        ViewAngleB = 180;
        ViewTargetX = ViewTargetY = ViewTargetZ = 0;
        ViewDepthHalf = 1000;
        // At the default distance this angle reaches 100 units to each side of the target. The
        // marker size is 2.5 percent of that: 100 * 2.5 / 100 = 2.5 units.
        ViewHalfFov = static_cast<float>(std::atan(100.0 / 1000000.0));
        markSize = static_cast<float>(std::tan(ViewHalfFov) * ViewDistance * 2.5 / 100);
    }
    SetViewCamera();
    SetProjection();
}

void ViewState::ResetViewParams(float& markSize) {
    ViewDistance = 1000000;
    ViewAngleA = 90;
    ViewAngleB = 180;
    ViewDepthHalf = 1000;
    // Gives 200000, where InitD3D sets 50000; the next ApplyViewport replaces it with a twentieth
    // of the distance.
    ZoomStep = ViewDistance / 5;
    RotateStepA = 10;
    RotateStepB = 10;
    ViewTargetX = ViewTargetY = ViewTargetZ = 0;
    ViewNearZ = 999000;
    ViewFarZ = 1001000;
    ViewHalfFov = static_cast<float>(std::atan(100.0 / 1000000.0));
    markSize = static_cast<float>(std::tan(ViewHalfFov) * ViewDistance * 2.5 / 100);
}

void ViewState::SetViewCamera() {
    // With the default angles 90 and 180, right is +X, up is -Y and the view runs along -Z, so the
    // eye stands at Z = +1000000 above the target.
    const double a = DegToRad(ViewAngleA), b = DegToRad(ViewAngleB);
    const double rx = std::sin(a), ry = std::cos(a), rz = 0;
    const double ux = -std::cos(b) * std::cos(a), uy = std::cos(b) * std::sin(a), uz = std::sin(b);
    // Into the screen: from the eye towards the target.
    const double fx = std::cos(a) * std::sin(b), fy = -std::sin(a) * std::sin(b), fz = std::cos(b);
    const double ex = ViewTargetX - ViewDistance * fx, ey = ViewTargetY - ViewDistance * fy,
                 ez = ViewTargetZ - ViewDistance * fz;
    Matrix44& m = ViewMatrixG;
    m = {static_cast<float>(rx),
         static_cast<float>(ux),
         static_cast<float>(fx),
         0,
         static_cast<float>(ry),
         static_cast<float>(uy),
         static_cast<float>(fy),
         0,
         static_cast<float>(rz),
         static_cast<float>(uz),
         static_cast<float>(fz),
         0,
         static_cast<float>(-(ex * rx + ey * ry + ez * rz)),
         static_cast<float>(-(ex * ux + ey * uy + ez * uz)),
         static_cast<float>(-(ex * fx + ey * fy + ez * fz)),
         1};
}

void ViewState::SetProjection() {
    const double c = std::cos(static_cast<double>(ViewHalfFov));
    const double s = std::sin(static_cast<double>(ViewHalfFov));
    // Needs ViewFarZ different from ViewNearZ. After division by w = s * depth, the depth value is
    // q * (1 - near / depth): 0 at the near plane and 1 at the far plane. The default range gives
    // q = 1001000 / 2000 = 500.5.
    const double q = ViewFarZ / static_cast<double>(ViewFarZ - ViewNearZ);
    ProjMatrixG = {static_cast<float>(c),
                   0,
                   0,
                   0,
                   0,
                   static_cast<float>(c),
                   0,
                   0,
                   0,
                   0,
                   static_cast<float>(q * s),
                   static_cast<float>(s),
                   0,
                   0,
                   static_cast<float>(-q * s * ViewNearZ),
                   0};
}

void ViewState::ApplyViewport() {
    // The range has to be set before SetProjection reads it. A distance of 500000 gives 499000 to
    // 501000 and a zoom step of 25000.
    ViewNearZ = ViewDistance - ViewDepthHalf;
    ViewFarZ = ViewDistance + ViewDepthHalf;
    ZoomStep = ViewDistance / 20;
    SetViewCamera();
    SetProjection();
}

void ViewState::TransformVecByMat(float& x, float& y, float& z, const Matrix44& m) {
    // Copied first, because x, y and z are overwritten while the later rows still need the old
    // values.
    const double vx = x, vy = y, vz = z;
    x = static_cast<float>(vx * m[0] + vy * m[4] + vz * m[8] + m[12]);
    y = static_cast<float>(vx * m[1] + vy * m[5] + vz * m[9] + m[13]);
    z = static_cast<float>(vx * m[2] + vy * m[6] + vz * m[10] + m[14]);
}

void ViewState::ProjectPtToCanvas(float& x, float& y, float& z) const {
    ViewToCanvasOffset(x, y, z);
    x += SurfaceWidth / 2;
    y += SurfaceHeight / 2;
}

void ViewState::ViewToCanvasOffset(float& x, float& y, float& z) const {
    TransformVecByMat(x, y, z, ViewMatrixG);
    const double s = std::sin(static_cast<double>(ViewHalfFov));
    const double vx = x, vy = y, vz = z;
    // The depth vz must not be 0. With the default view and a width of 400, a point 50 units right
    // of the target gives 200 * 50 / 100 = 100 pixels. Y changes sign because pixel rows count
    // downwards.
    x = static_cast<float>((SurfaceWidth / 2.0) * ProjMatrixG[0] * vx / (s * vz));
    y = static_cast<float>(-(SurfaceHeight / 2.0) * ProjMatrixG[5] * vy / (s * vz));
}

void ViewState::CanvasToViewOffset(float& px, float& py) const {
    const double s = std::sin(static_cast<double>(ViewHalfFov));
    const double w2 = SurfaceWidth / 2.0, h2 = SurfaceHeight / 2.0;
    // Undoes the projection for points at depth ViewDistance only. Pixel 300 of a width of 400
    // gives (300 - 200) / 200 * 100 = 50 units in the default view.
    px = static_cast<float>((px - w2) / w2 * ViewDistance / ProjMatrixG[0] * s);
    py = static_cast<float>((py - h2) / (-h2) * ViewDistance / ProjMatrixG[5] * s);
}

void ViewState::CanvasOffsetToUnit(float& x, float& y) const {
    x = static_cast<float>(x / (SurfaceWidth / 2.0));
    y = static_cast<float>(y / (-SurfaceHeight / 2.0));
}

void ViewState::PointUnderPixel(float px, float py, float& wx, float& wy, float& wz) const {
    float ox = px, oy = py;
    CanvasToViewOffset(ox, oy);
    const double a = DegToRad(ViewAngleA), b = DegToRad(ViewAngleB);
    // The target plus ox times the right vector and oy times the up vector of SetViewCamera. Right
    // has no Z part, so only oy moves wz.
    wx = static_cast<float>(ox * std::sin(a) + ViewTargetX - oy * std::cos(b) * std::cos(a));
    wy = static_cast<float>(ox * std::cos(a) + ViewTargetY + oy * std::cos(b) * std::sin(a));
    wz = static_cast<float>(oy * std::sin(b) + ViewTargetZ);
}

void ViewState::CalSilhouetteDir(float& ax, float& ay, float& az) const {
    // Towards the viewer, in machine coordinates.
    const double a = DegToRad(ViewAngleA - 180.0), b = DegToRad(-ViewAngleB - 180.0);
    // The header's direction B with its Y sign turned, since the axis comes in machine
    // coordinates; the default angles give (0, 0, 1).
    const double vx = std::sin(b) * std::cos(a), vy = std::sin(b) * std::sin(a), vz = std::cos(b);
    const double al = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay +
                                static_cast<double>(az) * az);
    if (al == 0) {
        // An axis of no length has no side: the side lines fall on the axis.
        ax = ay = az = 0;
        return;
    }
    const double ux = ax / al, uy = ay / al, uz = az / al;
    // Across the axis and the view; seen along the axis, across the axis
    // and the machine X (or Y) axis.
    double rx = uy * vz - uz * vy, ry = uz * vx - ux * vz, rz = ux * vy - uy * vx;
    double rl = std::sqrt(rx * rx + ry * ry + rz * rz);
    // Both vectors have length 1, so rl is the sine of the angle between them, and a tiny value
    // means the view runs along the axis. Crossing with X, or with Y when the axis lies close to
    // X, keeps the new length well above 0. An axis (0, 0, 5) in the default view gives (0, 1, 0).
    if (rl < 1e-6) {
        const bool nearX = std::fabs(ux) > 0.9;
        const double ox = nearX ? 0 : 1, oy = nearX ? 1 : 0;
        rx = -uz * oy, ry = uz * ox, rz = ux * oy - uy * ox;
        rl = std::sqrt(rx * rx + ry * ry + rz * rz);
    }
    ax = static_cast<float>(rx / rl);
    ay = static_cast<float>(ry / rl);
    az = static_cast<float>(rz / rl);
}

} // namespace view3d
