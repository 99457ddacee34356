#pragma once
// The camera of the simulated machine: 640 x 480 gray frames of the part seen
// from above, rendered at the stage position of the frame's instant, one
// frame per video period of the machine's clock.
//
// Geometry: a point P of the part appears at
//   pixel = centre + shift + R(rotation) * (scaleX * (P.x - S.x), scaleY * (P.y - S.y))
// where S is the stage position and centre (320, 240) is the optical axis.
// scaleX and scaleY are pixels per mm with a sign (the image's y runs down
// while the stage's Y runs up, so a camera usually has scaleY < 0).
//
// Edges: each pixel's gray is its area coverage by the outline of each solid
// seen from above (a pixel is the unit square about its centre; the outline
// is taken straight across it, along its tangent, whatever its slant), the
// solids painted from the lowest top up, each in the gray of its top's
// height, and the through bores dark over all; blurred with a Gaussian of
// sigma blur + defocusPerMm * |Z - focusZ| pixels, scaled to the light's
// levels, with seeded noise, rounded to 0..255. A straight edge without blur
// and noise therefore carries its true place in every row's and column's sum.
// The polarity shift grows the bright material by that many pixels on every
// edge (0 by default).
//
// Radial scale error: with w the pixel's offset from the optical centre, the
// undistorted offset is w / (1 + radial * |w|^2), so the field grows or
// shrinks towards its corners (0 by default: the map above is exact).
#include "platform/sim/SimMachine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform::sim {

struct ZoomStep {
    double scaleX = 8.0;               // pixels per mm along the stage's X, with sign
    double scaleY = -8.0;              // pixels per mm along the stage's Y, with sign
    double rotation = 0.0;             // radians, image turned clockwise on the screen
    double shiftX = 0.0, shiftY = 0.0; // optical centre off (320, 240), pixels
    // Radial scale error: a pixel at distance r (pixels) from the optical
    // centre shows the part enlarged by 1 + radial * r^2 against the centre.
    double radial = 0.0;
};

struct PixelPoint {
    double u = 0, v = 0;
};

class SimCamera {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    explicit SimCamera(SimMachine& machine, unsigned seed = 7);
    // The noise of another seed from the next frame on: a test measures the
    // spread of a result over many draws of the noise with it.
    void Reseed(unsigned seed);

    // --- Set-up (the truth that tests compare with) ---
    std::vector<ZoomStep>& Steps() { return steps_; }
    int Step() const { return step_; }
    void SetStep(int index);        // clamped to the steps there are
    double videoPeriod = 0.04;      // s per frame
    double focusZ = 30.0;           // stage Z at which the part's top is sharp, mm
    double blur = 0.5;              // sigma of the sharp image, pixels
    double defocusPerMm = 0.8;      // added sigma per mm away from focusZ, pixels
    double light = 1.0;             // 0..1
    double noiseSigma = 1.0;        // gray levels
    double edgeShift = 0.0;         // pixels the bright side grows at every edge
    void Changed() { ++revision_; } // call after changing the set-up above

    // A fine matte pattern on the material's faces, fixed to the part and
    // blurred with the rest of the picture, so that a flat face shows how
    // sharp the focus is: `texture` gray levels from the face's gray at
    // most (0: clean faces), in cells of `texturePitch` mm. Call Changed()
    // after setting them.
    double texture = 0.0;
    double texturePitch = 0.05;

    // Dark specks of dirt beside the edges, at seeded places (0: none).
    int specks = 0;
    uint64_t speckSeed = 1;

    // Gray levels of material and background at the current light.
    double Bright() const { return 20 + 200 * light; }
    double Dark() const { return 20 + 20 * light; }
    // Gray of a flat top at height `top` (mm): the part's reference face at
    // Z 0 is Bright(), higher tops are darker.
    double TopGray(double top) const;

    // --- Frames ---
    // The frame the camera shows now. Row-major, kWidth x kHeight bytes.
    //
    // Its noise never depends on how fast the computer runs. On a clock a
    // test steps (Clock::Stepped) each video period lays fresh noise, keyed
    // by the period, so the test's steps decide the draws. On a clock that
    // runs by itself the noise is keyed by the scene (the stage position,
    // the zoom step and everything else the picture depends on): while
    // nothing changes the frame stays the same bytes, and the same scene
    // gives the same frame in every run, however loaded the computer.
    //
    // The picture before its noise (outlines, blur, specks) is kept and made
    // again only when the stage position, the zoom step, the light, the focus
    // or blur values, the specks, the part's solids or the set-up revision
    // change.
    const std::vector<uint8_t>& Frame();
    // A frozen camera keeps returning the last frame.
    bool frozen = false;
    // The capture card's picture levels. Gray out = (gray - 128) * contrast
    // / 63 + brightness, so brightness 128 with contrast 63 leaves the
    // picture as rendered; hue and saturation are kept but leave a gray
    // picture as it is.
    struct VideoLevels {
        int brightness = 128, contrast = 63, hue = 0, saturation = 63;
    };
    const VideoLevels& Levels() const { return levels_; }
    void SetLevels(const VideoLevels& levels);
    // The key of the noise a frame taken now at `stage` gets.
    uint64_t NoiseKeyAt(const Vec3& stage) const;

private:
    // The tests' reading of the frame counts below, and their frame made
    // afresh.
    friend struct SimCameraReach;

    // What the picture under the noise depends on.
    struct PictureKey {
        Vec3 at;
        int step = -1;
        ZoomStep zoom;
        double focusZ = 0, blur = 0, defocusPerMm = 0, light = 0, edgeShift = 0;
        int specks = 0;
        uint64_t speckSeed = 0, revision = 0, part = 0;
        bool operator==(const PictureKey& o) const;
    };
    PictureKey KeyOf(const Vec3& stage) const;
    // The gray picture of a stage position before its noise.
    void RenderPicture(const Vec3& stage, std::vector<float>& img) const;
    // Its outlines before the blur (kept for the next picture of the same
    // place, whatever the Z).
    void RenderOutlines(const Vec3& stage, std::vector<float>& img) const;
    // The key of a scene's noise: a fingerprint of what the picture shows.
    uint64_t NoiseKeyOf(const PictureKey& key) const;
    // The picture with the noise of `noiseKey`, rounded to bytes.
    void AddNoise(const std::vector<float>& img, uint64_t noiseKey,
                  std::vector<uint8_t>& out) const;
    void AddSpecks(std::vector<float>& img) const;
    void AddTexture(const Vec3& stage, std::vector<float>& img) const;
    SimMachine& m_;
    unsigned seed_;
    VideoLevels levels_;
    uint64_t levelsRevision_ = 0, renderedLevels_ = 0;
    std::vector<ZoomStep> steps_;
    int step_ = 0;
    std::vector<float> noise_; // unit normal deviates, a power of two of them
    std::vector<uint8_t> frame_;
    bool haveFrame_ = false;
    // The video period of the last frame asked for (the clock over
    // videoPeriod): it advances with time whether or not the frame changed.
    uint64_t frameIndex_ = 0;
    uint64_t frameNoiseKey_ = 0;
    // How often noise was laid over a picture: once per new scene, and on a
    // stepped clock once per video period.
    uint64_t renders_ = 0;
    uint64_t revision_ = 0;
    std::vector<float> picture_;
    PictureKey pictureKey_;
    bool havePicture_ = false;
    mutable std::vector<float> outlines_;
    mutable PictureKey outlinesKey_;
    mutable bool haveOutlines_ = false;
    // How often the picture under the noise was made (the costly part).
    uint64_t pictureRenders_ = 0;
};

} // namespace platform::sim
