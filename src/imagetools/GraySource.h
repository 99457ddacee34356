#pragma once
// Gray values of single image pixels, read from whichever capture source is
// active: the IV4 card, the FlashPoint card or the still picture shown in the
// image window. No widgets: the card libraries come through their interfaces
// and the still picture is the picture itself (never what is drawn over it).
#include "platform/devices/CaptureLibs.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace imagetools {

class GraySource {
public:
    virtual ~GraySource() = default;
    // Gray of the pixel (x, y), nominally 0 to 255.
    virtual double colorY(int16_t x, int16_t y) = 0;
    // Grays of the n pixels (xs[i], ys[i]) into out[0 .. n): the values n
    // calls of colorY give. Sources that can read a run of neighbouring
    // pixels at once do so.
    virtual void ReadPixels(const int16_t* xs, const int16_t* ys, int n, double* out);
};

// The capture state the pixel reads depend on, kept by the image window.
struct CaptureState {
    int16_t GrabCard = 0; // 1 IV4, 2 FlashPoint, -1 still picture, else none
    int16_t ImageXOffset = 0, ImageYOffset = 0;
    int32_t ImagePixWidth = 640, ImagePixHeight = 480;
    int16_t FPVRectX = 0, FPVRectY = 0; // refreshed by every FlashPoint read
    int16_t FPVResult = 0;              // code of the last FlashPoint call
};

// Bytes a pixel of a FlashPoint copy in `format` (4 two, 5 three, else one).
int FlashPointBytesPerPixel(int16_t format);
// The gray values (the first byte of each pixel) of a w x h rectangle the
// FlashPoint card copies from screen pixel (x, y) in `format`; `result` is
// the card's code. A failed copy reads 0s.
std::vector<uint8_t> FlashPointGrayRect(platform::devices::FlashPointLib& card, int16_t x,
                                        int16_t y, int16_t w, int16_t h, int16_t format,
                                        int16_t& result);

class CaptureGraySource final : public GraySource {
public:
    // `checkIv4Result` receives the code of every IV4 pixel read (the image
    // window reports a failing one); `picture` is the still picture, may be null.
    CaptureGraySource(CaptureState& state, platform::devices::CaptureLibs libs,
                      const QImage* picture = nullptr,
                      std::function<void(int32_t)> checkIv4Result = {})
        : st_(state), libs_(libs), picture_(picture), check_(std::move(checkIv4Result)) {}

    void SetPicture(const QImage* picture) { picture_ = picture; }
    void SetCaptureLibs(platform::devices::CaptureLibs libs) { libs_ = libs; }
    double colorY(int16_t x, int16_t y) override;
    // The IV4 card reads each run of pixels along a row or a column with one
    // call (one result code per call); the other sources read pixel by pixel.
    void ReadPixels(const int16_t* xs, const int16_t* ys, int n, double* out) override;

    // Gray of a colour value (red in the low byte) by the luminance formula.
    static double GrayOfColour(int32_t c);

private:
    CaptureState& st_;
    platform::devices::CaptureLibs libs_;
    const QImage* picture_;
    std::function<void(int32_t)> check_;
    std::vector<uint32_t> run_;
};

} // namespace imagetools
