#pragma once
// The rating of the auto focus's saved frames: each frame "tmpAfI<k>.BMP" of
// a folder gets a sharpness by the method the sweep asks for, and the Z of
// the sharpness peak, interpolated between the frames, is the answer. And
// the choice between a texture and a profile rating from a whole frame.
#include <cstdint>
#include <string>
#include <vector>

namespace focus {

// Sharpness of one gray frame (w x h bytes) by method: 1 mean squared
// gradient; 2 and 3 the mean squared gradient of the strongest `parameter`
// share of the pixels (3 with a Laplacian, for fine texture at high
// magnification); 5 and 7 the mean of the strongest 2 % (5) or 5 % (7)
// squared gradients, for a few edges in a flat field. Other methods rate 0.
double FrameSharpness(const std::vector<uint8_t>& gray, int w, int h, int method, double parameter);

// The Z of the sharpest of frames 1..n of `folder` (zs[k - 1] is frame k's
// Z): the vertex of the least-squares V of 1 / sqrt(sharpness) (a blur
// width) over the frames around the peak that rate above the middle of the
// curve. NaN when a frame
// cannot be read, when n is below 3, when the curve has no peak (its
// highest rating not above `minRise` times its lowest, or sharpest at
// either end of the run).
float Cal_Sharpness(const float* zs, int32_t n, int32_t method, double parameter,
                    const std::string& folder, double minRise = 1.02);

// The Z of the peak of sharpness values s[i] taken at zs[i] (zs in order
// along Z), by the V fit above; NaN when the curve has no peak.
float PeakOfCurve(const float* zs, const std::vector<double>& s, double minRise = 1.02);

// 1 when the frame in the file shows texture (strong gradients spread over
// much of it), 2 for a profile (a few edges), 0 when the file cannot be read.
int32_t AutoSelectCalculateType(const std::string& path);

// The picture's kind from its gray values, as above (1 texture, 2 profile).
int32_t PictureKind(const std::vector<uint8_t>& gray, int w, int h);

} // namespace focus
