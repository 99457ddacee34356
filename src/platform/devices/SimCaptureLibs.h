#pragma once
// Simulated capture libraries on the simulated camera. Each records its calls
// as text ("IV4SetGrabWindow(68,51,10,640,480)") and returns the code set for
// that function in `codes` (0 when none is set); `missing` makes every call
// fail as an absent library. The IV4 card's level calls that succeed set the
// camera's picture levels; one that fails changes nothing.
#include "platform/devices/CaptureLibs.h"
#include "platform/devices/DeviceError.h"
#include "platform/sim/SimCamera.h"

#include <map>

namespace platform::devices {

class SimCaptureLib {
public:
    SimCaptureLib(sim::SimCamera& camera, const char* name) : cam_(camera), name_(name) {}
    bool missing = false;
    std::map<std::string, int32_t> codes;
    std::vector<std::string> calls;

protected:
    int32_t Call(const std::string& function, std::initializer_list<long> args);
    sim::SimCamera& cam_;
    const char* name_;
};

class SimIv4 final : public Iv4Lib, public SimCaptureLib {
public:
    explicit SimIv4(sim::SimCamera& camera) : SimCaptureLib(camera, "Iv4dllnt.dll") {}
    int32_t sdkVersion = 0x0400;

    int32_t IV4InquireSDKVersion() override;
    int32_t IV4Open(int32_t version) override;
    int32_t IV4Init(int32_t mode) override;
    int32_t IV4XXInit() override;
    int32_t IV4SetRGBColorKey(uint8_t red, uint8_t green, uint8_t blue) override;
    int32_t IV4SetVCRMode(uint8_t on) override;
    int32_t IV4SetTVStandard(uint8_t pal) override;
    int32_t IV4SetChannel(uint8_t channel) override;
    int32_t IV4SetGrabWindow(int32_t mode, int32_t x, int32_t y, int32_t width,
                             int32_t height) override;
    int32_t IV4SetScaleFactors(int32_t x, int32_t y) override;
    int32_t IV4SetVideoFrame(int32_t a, int32_t b, int32_t c, int32_t d) override;
    int32_t IV4SetImageFrameOnVideoFrame(int32_t x, int32_t y, int32_t width,
                                         int32_t height) override;
    int32_t IV4SetOverlayMode(int32_t mode) override;
    int32_t IV4SetImageWndOnScreen(int32_t x, int32_t y) override;
    int32_t IV4SetHue(uint8_t level) override;
    int32_t IV4SetSaturation(uint8_t level) override;
    int32_t IV4SetContrast(uint8_t level) override;
    int32_t IV4SetBrightness(uint8_t level) override;
    int32_t IV4StartGrab(int32_t on) override;
    // Freezes the camera on its last frame; IV4StartGrab(1) lets it go.
    int32_t IV4StopGrab() override;
    // Pictures as PictureFiles reads and writes them. A file that is missing
    // or does not decode gives kFileError, one larger than the frame or of
    // another size than a BMP load asks for kSizeError; the frame is then
    // kept. A loaded picture fills the frame from its top left (the rest
    // black) until the grab starts again. Saves write the frame's rectangle
    // through a temporary file.
    static constexpr int32_t kFileError = -40, kSizeError = -41;
    int32_t IV4InquireTGAVals(const std::string& file, int32_t& width, int32_t& height,
                              int32_t& depth) override;
    int32_t IV4InquireTIFFVals(const std::string& file, int32_t& width, int32_t& height,
                               int32_t& depth) override;
    int32_t IV4BMPLoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                       int32_t width, int32_t height, int32_t mode) override;
    int32_t IV4TGALoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                       int32_t width, int32_t height, int32_t mode) override;
    int32_t IV4TIFFLoad(const std::string& file, int32_t a, int32_t b, int32_t c, int32_t d,
                        int32_t width, int32_t height, int32_t mode) override;
    int32_t IV4BMPSave(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t mode) override;
    int32_t IV4TGASave(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t mode) override;
    int32_t IV4TIFFSave(const std::string& file, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t mode) override;
    int32_t IV4Close() override;
    // Pixel reads are not recorded (the edge finder reads thousands a line).
    int32_t IV4RdPixelRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* buffer,
                           int32_t mode) override;
    VideoPicture VideoFrame() override;

private:
    // The tests' reading of the grab and the still picture.
    friend struct SimIv4Reach;

    int32_t Inquire(const char* function, int kind, const std::string& file, int32_t& width,
                    int32_t& height, int32_t& depth);
    int32_t Load(const char* function, int kind, const std::string& file, int32_t width,
                 int32_t height, bool exactSize);
    int32_t Save(const char* function, int kind, const std::string& file, int32_t x, int32_t y,
                 int32_t width, int32_t height);
    // One picture level through its library call; the camera takes it when
    // the call succeeds.
    int32_t SetLevel(const char* function, int sim::SimCamera::VideoLevels::*level, uint8_t value);
    // The frame the card shows and reads: the loaded still picture, else
    // the camera's.
    const std::vector<uint8_t>& Shown();
    bool grabbing_ = false;
    std::vector<uint8_t> still_; // a loaded picture, shown until the grab starts
};

class SimFlashPoint final : public FlashPointLib, public SimCaptureLib {
public:
    explicit SimFlashPoint(sim::SimCamera& camera) : SimCaptureLib(camera, "fp3d32.dll") {}
    std::string miscParm = std::string{0, 0, 1}; // composite, NTSC, mode 1
    std::map<std::string, std::string> profile;  // "[section]key" -> value
    int16_t adjustment[7] = {0, 64, 128, 128, 0, 0, 0};
    // The library's standard adjustments by "standard,input,code"; one not
    // given reads the present adjustment.
    std::map<std::string, int16_t> standardAdjustment;
    // The configuration last set: input type, standard, source, green sync.
    int16_t config[4] = {0, 0, 1, 0};

    int16_t FPV_LoadConfig(int16_t which) override;
    int16_t FPV_Init() override;
    int16_t FPV_SetKeyValue(int16_t on, int16_t red, int16_t r2, int16_t green, int16_t g2,
                            int16_t blue, int16_t b2) override;
    int16_t FPV_GetMiscParm(int16_t which, std::string& buffer) override;
    int16_t FPV_SetVideoConfig(int16_t input, int16_t standard, int16_t mode,
                               int16_t reserved) override;
    int16_t FPV_SetVideoWindow(int16_t x, int16_t y, int16_t width, int16_t height,
                               int16_t flags) override;
    int16_t FPV_GetSTVideoAdjustments(int16_t standard, int16_t input, int16_t code) override;
    int16_t FPV_GetPrivateProfileString(const std::string& section, const std::string& key,
                                        const std::string& defaultText, std::string& buffer,
                                        int16_t size, const std::string& fileName) override;
    int16_t FPV_SetVideoAdjustments(int16_t code, int16_t value) override;
    int16_t FPV_GetVideoType() override;
    int16_t FPV_GetVideoStandard() override;
    int16_t FPV_GetVideoSource() override;
    int16_t FPV_GetVideoAdjustments(int16_t code) override;
    int16_t FPV_VideoLive(int16_t on, int16_t mode) override;
    int16_t FPV_Cleanup() override;
    // Neither is recorded. The rectangle is the one set by FPV_SetVideoWindow.
    int16_t FPV_GetVideoRect(int16_t input, int16_t& x, int16_t& y, int16_t& width,
                             int16_t& height) override;
    int16_t FPV_CopyVGARect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t* buffer,
                            int16_t pitch, int16_t format) override;
    VideoPicture VideoFrame() override;

private:
    // The tests' reading of whether the video is live.
    friend struct SimFlashPointReach;

    bool live_ = false;
    int16_t rectX_ = 0, rectY_ = 0, rectW_ = 0, rectH_ = 0;
};

// vcmd.dll: reads the camera's frame (never what is drawn over it), without
// recording (the probe reads 25 pixels a tick); a pixel
// outside the frame reads black.
class SimVcmd final : public VcmdLib, public SimCaptureLib {
public:
    explicit SimVcmd(sim::SimCamera& camera) : SimCaptureLib(camera, "vcmd.dll") {}
    int32_t VCMD_GetFrameBufPixel(int16_t x, int16_t y) override;
};

} // namespace platform::devices
