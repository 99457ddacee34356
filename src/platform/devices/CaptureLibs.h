#pragma once
// One interface per capture library, with the library's own operations and
// argument order: the IV4 card (Iv4dllnt.dll with IV4XXInit of IV4Image.dll),
// the FlashPoint card (fp3d32.dll) and the frame-buffer reader (vcmd.dll).
// Every operation may throw DeviceError (48) when the library is missing.
//
// The cards show their live video on the screen wherever the window below is
// painted in the key colour; `VideoFrame` stands in for that overlay: the
// gray frame the card would put there now.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::devices {

struct VideoPicture {
    int width = 0, height = 0;
    const std::vector<uint8_t>* gray = nullptr; // row-major, width x height
};

class Iv4Lib {
public:
    virtual ~Iv4Lib() = default;
    virtual int32_t IV4InquireSDKVersion() = 0;
    virtual int32_t IV4Open(int32_t version) = 0;
    virtual int32_t IV4Init(int32_t mode) = 0;
    virtual int32_t IV4XXInit() = 0;
    virtual int32_t IV4SetRGBColorKey(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual int32_t IV4SetVCRMode(uint8_t on) = 0;
    virtual int32_t IV4SetTVStandard(uint8_t pal) = 0;
    virtual int32_t IV4SetChannel(uint8_t channel) = 0;
    virtual int32_t IV4SetGrabWindow(int32_t mode, int32_t x, int32_t y, int32_t width,
                                     int32_t height) = 0;
    virtual int32_t IV4SetScaleFactors(int32_t x, int32_t y) = 0;
    virtual int32_t IV4SetVideoFrame(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual int32_t IV4SetImageFrameOnVideoFrame(int32_t x, int32_t y, int32_t width,
                                                 int32_t height) = 0;
    virtual int32_t IV4SetOverlayMode(int32_t mode) = 0;
    virtual int32_t IV4SetImageWndOnScreen(int32_t x, int32_t y) = 0;
    virtual int32_t IV4SetHue(uint8_t level) = 0;
    virtual int32_t IV4SetSaturation(uint8_t level) = 0;
    virtual int32_t IV4SetContrast(uint8_t level) = 0;
    virtual int32_t IV4SetBrightness(uint8_t level) = 0;
    virtual int32_t IV4StartGrab(int32_t on) = 0;
    // Stops the live grab; the card keeps showing (and reading) its last frame.
    virtual int32_t IV4StopGrab() = 0;
    // Picture files: the size of a TGA or TIFF file; a file loaded into the
    // frame as the still picture (shown until the grab starts again); the
    // frame's rectangle saved.
    virtual int32_t IV4InquireTGAVals(const std::string& file, int32_t& width, int32_t& height,
                                      int32_t& depth) = 0;
    virtual int32_t IV4InquireTIFFVals(const std::string& file, int32_t& width, int32_t& height,
                                       int32_t& depth) = 0;
    virtual int32_t IV4BMPLoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                               int32_t width, int32_t height, int32_t mode) = 0;
    virtual int32_t IV4TGALoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                               int32_t width, int32_t height, int32_t mode) = 0;
    virtual int32_t IV4TIFFLoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                                int32_t width, int32_t height, int32_t mode) = 0;
    virtual int32_t IV4BMPSave(const std::string& file, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t mode) = 0;
    virtual int32_t IV4TGASave(const std::string& file, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t mode) = 0;
    virtual int32_t IV4TIFFSave(const std::string& file, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t mode) = 0;
    virtual int32_t IV4Close() = 0;
    // Reads the grabbed image's pixels of the rectangle into `buffer`, one
    // 32-bit value a pixel (the gray in its low bits).
    virtual int32_t IV4RdPixelRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t* buffer, int32_t mode) = 0;
    // The live video under the key colour; empty before IV4StartGrab(1).
    virtual VideoPicture VideoFrame() = 0;
};

class FlashPointLib {
public:
    virtual ~FlashPointLib() = default;
    virtual int16_t FPV_LoadConfig(int16_t which) = 0;
    virtual int16_t FPV_Init() = 0;
    virtual int16_t FPV_SetKeyValue(int16_t on, int16_t red, int16_t r2, int16_t green, int16_t g2,
                                    int16_t blue, int16_t b2) = 0;
    // -1: failure; otherwise `buffer` holds input, standard and mode as the
    // character codes of its first three characters.
    virtual int16_t FPV_GetMiscParm(int16_t which, std::string& buffer) = 0;
    virtual int16_t FPV_SetVideoConfig(int16_t input, int16_t standard, int16_t mode,
                                       int16_t reserved) = 0;
    virtual int16_t FPV_SetVideoWindow(int16_t x, int16_t y, int16_t width, int16_t height,
                                       int16_t flags) = 0;
    virtual int16_t FPV_GetSTVideoAdjustments(int16_t standard, int16_t input, int16_t code) = 0;
    // The library's own profile reader: the value cut to size - 1 characters.
    virtual int16_t FPV_GetPrivateProfileString(const std::string& section, const std::string& key,
                                                const std::string& defaultText, std::string& buffer,
                                                int16_t size, const std::string& fileName) = 0;
    virtual int16_t FPV_SetVideoAdjustments(int16_t code, int16_t value) = 0;
    // The card's present input type, TV standard and source, and the
    // present value of an adjustment.
    virtual int16_t FPV_GetVideoType() = 0;
    virtual int16_t FPV_GetVideoStandard() = 0;
    virtual int16_t FPV_GetVideoSource() = 0;
    virtual int16_t FPV_GetVideoAdjustments(int16_t code) = 0;
    virtual int16_t FPV_VideoLive(int16_t on, int16_t mode) = 0;
    virtual int16_t FPV_Cleanup() = 0;
    // The video rectangle of an input on the screen.
    virtual int16_t FPV_GetVideoRect(int16_t input, int16_t& x, int16_t& y, int16_t& width,
                                     int16_t& height) = 0;
    // Copies a screen rectangle (screen pixels, so the video starts one pixel
    // inside its rectangle) into `buffer`, row after row, in the layout of
    // `format`: 4 two bytes a pixel, 5 three, any other one; the gray value
    // is each pixel's first byte.
    virtual int16_t FPV_CopyVGARect(int16_t x, int16_t y, int16_t width, int16_t height,
                                    uint8_t* buffer, int16_t pitch, int16_t format) = 0;
    virtual VideoPicture VideoFrame() = 0;
};

class VcmdLib {
public:
    virtual ~VcmdLib() = default;
    // Colour of a frame-buffer pixel: the three low bytes are the channels.
    virtual int32_t VCMD_GetFrameBufPixel(int16_t x, int16_t y) = 0;
};

struct CaptureLibs {
    Iv4Lib* iv4 = nullptr;
    FlashPointLib* flashPoint = nullptr;
    VcmdLib* vcmd = nullptr;
};

} // namespace platform::devices
