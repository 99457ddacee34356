#pragma once
// The simulated camera's zoom step in use, read from its steps: the
// scale and the optical centre a test checks the program's pixels against,
// and where a stage point shows in the picture and back.
#include "SimCameraReach.h"
#include "platform/sim/SimCamera.h"

#include <cmath>

namespace truth {

inline const platform::sim::ZoomStep& CurrentStep(platform::sim::SimCamera& camera) {
    return camera.Steps()[static_cast<size_t>(camera.Step())];
}

// The pixel where machine point (x, y) shows with the camera over `stage`.
inline platform::sim::PixelPoint PixelOf(const platform::sim::SimCamera& camera, double x, double y,
                                         const platform::sim::Vec3& stage) {
    using platform::sim::SimCamera;
    const platform::sim::ZoomStep& z = platform::sim::SimCameraReach::StepInUse(camera);
    const double a = z.scaleX * (x - stage.x), b = z.scaleY * (y - stage.y);
    const double c = std::cos(z.rotation), s = std::sin(z.rotation);
    double wu = c * a - s * b, wv = s * a + c * b;
    if (z.radial != 0) {
        // Solve w = w0 (1 + radial |w|^2) for w by fixed-point steps; the
        // error is small, so a few steps reach double precision.
        const double u0 = wu, v0 = wv;
        for (int i = 0; i < 30; ++i) {
            const double f = 1 + z.radial * (wu * wu + wv * wv);
            wu = u0 * f;
            wv = v0 * f;
        }
    }
    return {SimCamera::kWidth / 2.0 + z.shiftX + wu, SimCamera::kHeight / 2.0 + z.shiftY + wv};
}

// The machine point (x, y) that shows at pixel `p` with the camera over `stage`.
inline void MachineOf(const platform::sim::SimCamera& camera, const platform::sim::PixelPoint& p,
                      const platform::sim::Vec3& stage, double& x, double& y) {
    using platform::sim::SimCamera;
    const platform::sim::ZoomStep& z = platform::sim::SimCameraReach::StepInUse(camera);
    double wu = p.u - SimCamera::kWidth / 2.0 - z.shiftX,
           wv = p.v - SimCamera::kHeight / 2.0 - z.shiftY;
    const double f = 1 / (1 + z.radial * (wu * wu + wv * wv));
    wu *= f;
    wv *= f;
    const double c = std::cos(z.rotation), s = std::sin(z.rotation);
    x = stage.x + (c * wu + s * wv) / z.scaleX;
    y = stage.y + (-s * wu + c * wv) / z.scaleY;
}

} // namespace truth
