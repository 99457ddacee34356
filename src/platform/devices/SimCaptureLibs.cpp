/*
 * Stands in for three video capture libraries, taking live pictures from the simulated camera.
 * Recorded functions go through Call, which writes the call down and looks up its result code,
 * while the state they set (grab, live video, rectangle, adjustments) decides what later reads
 * give. On the IV4 side pixels come from Shown, where a loaded picture hides the camera until a
 * grab starts; pixel reads fail until there is a grab or a loaded picture. FlashPoint copies need
 * live video first. The unrecorded pixel readers bypass Call and check `missing` themselves.
 */
#include "platform/devices/SimCaptureLibs.h"

#include "platform/devices/PictureFiles.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <optional>

namespace platform::devices {

namespace {
// The gray of a camera frame's pixel; outside the frame the card reads black.
uint8_t GrayAt(const std::vector<uint8_t>& frame, int x, int y) {
    constexpr int w = sim::SimCamera::kWidth, h = sim::SimCamera::kHeight;
    return x >= 0 && x < w && y >= 0 && y < h ? frame[static_cast<size_t>(y) * w + x] : 0;
}
} // namespace

// An absent library throws before anything is recorded. The code is looked up after recording, so
// calls that return a failing code are listed too; a call without arguments reads "name()".
int32_t SimCaptureLib::Call(const std::string& function, std::initializer_list<long> args) {
    if (missing) throw DeviceError(kErrLibraryMissing, std::string(name_) + " cannot be loaded");
    std::string text = function + "(";
    bool first = true;
    for (long a : args) {
        if (!first) text += ",";
        text += std::to_string(a);
        first = false;
    }
    calls.push_back(text + ")");
    auto it = codes.find(function);
    return it == codes.end() ? 0 : it->second;
}

// --- IV4 ---------------------------------------------------------------------

int32_t SimIv4::IV4InquireSDKVersion() {
    // Made for the record and the missing check. Its result is not used, because 0 there can mean
    // that no code is set, and then sdkVersion is the answer.
    Call("IV4InquireSDKVersion", {});
    auto it = codes.find("IV4InquireSDKVersion");
    return it == codes.end() ? sdkVersion : it->second;
}
// This call and the setup calls down to IV4SetImageWndOnScreen only record and return a code: the
// grab window and scale do not crop or move what Shown gives.
int32_t SimIv4::IV4Open(int32_t version) {
    return Call("IV4Open", {version});
}
int32_t SimIv4::IV4Init(int32_t mode) {
    return Call("IV4Init", {mode});
}
int32_t SimIv4::IV4XXInit() {
    return Call("IV4XXInit", {});
}
int32_t SimIv4::IV4SetRGBColorKey(uint8_t r, uint8_t g, uint8_t b) {
    return Call("IV4SetRGBColorKey", {r, g, b});
}
int32_t SimIv4::IV4SetVCRMode(uint8_t on) {
    return Call("IV4SetVCRMode", {on});
}
int32_t SimIv4::IV4SetTVStandard(uint8_t pal) {
    return Call("IV4SetTVStandard", {pal});
}
int32_t SimIv4::IV4SetChannel(uint8_t channel) {
    return Call("IV4SetChannel", {channel});
}
int32_t SimIv4::IV4SetGrabWindow(int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h) {
    return Call("IV4SetGrabWindow", {mode, x, y, w, h});
}
int32_t SimIv4::IV4SetScaleFactors(int32_t x, int32_t y) {
    return Call("IV4SetScaleFactors", {x, y});
}
int32_t SimIv4::IV4SetVideoFrame(int32_t a, int32_t b, int32_t c, int32_t d) {
    return Call("IV4SetVideoFrame", {a, b, c, d});
}
int32_t SimIv4::IV4SetImageFrameOnVideoFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Call("IV4SetImageFrameOnVideoFrame", {x, y, w, h});
}
int32_t SimIv4::IV4SetOverlayMode(int32_t mode) {
    return Call("IV4SetOverlayMode", {mode});
}
int32_t SimIv4::IV4SetImageWndOnScreen(int32_t x, int32_t y) {
    return Call("IV4SetImageWndOnScreen", {x, y});
}
// `level` points to one member of the camera's level set. The set is read, changed in that member
// and written back whole, so the other levels keep their values.
int32_t SimIv4::SetLevel(const char* function, int sim::SimCamera::VideoLevels::*level,
                         uint8_t value) {
    const int32_t r = Call(function, {value});
    if (r == 0) {
        auto levels = cam_.Levels();
        levels.*level = value;
        cam_.SetLevels(levels);
    }
    return r;
}
int32_t SimIv4::IV4SetHue(uint8_t level) {
    return SetLevel("IV4SetHue", &sim::SimCamera::VideoLevels::hue, level);
}
int32_t SimIv4::IV4SetSaturation(uint8_t level) {
    return SetLevel("IV4SetSaturation", &sim::SimCamera::VideoLevels::saturation, level);
}
int32_t SimIv4::IV4SetContrast(uint8_t level) {
    return SetLevel("IV4SetContrast", &sim::SimCamera::VideoLevels::contrast, level);
}
int32_t SimIv4::IV4SetBrightness(uint8_t level) {
    return SetLevel("IV4SetBrightness", &sim::SimCamera::VideoLevels::brightness, level);
}
// Turning the grab on releases a frozen camera and drops a loaded picture. With 0 only the flag
// goes down, and pixel reads then fail unless a picture is loaded. A nonzero code changes nothing.
int32_t SimIv4::IV4StartGrab(int32_t on) {
    const int32_t r = Call("IV4StartGrab", {on});
    if (r == 0) {
        grabbing_ = on != 0;
        if (grabbing_) {
            cam_.frozen = false;
            still_.clear();
        }
    }
    return r;
}
// The grab flag stays set, so pixel reads and VideoFrame go on giving the held frame. Without a
// grab the call is only recorded.
int32_t SimIv4::IV4StopGrab() {
    const int32_t r = Call("IV4StopGrab", {});
    if (r == 0 && grabbing_) {
        cam_.Frame(); // the frame the card holds from now on
        cam_.frozen = true;
    }
    return r;
}
// The flag goes down before Call, so the grab ends even when the call fails or throws. A loaded
// picture is kept and can still be read.
int32_t SimIv4::IV4Close() {
    grabbing_ = false;
    return Call("IV4Close", {});
}
// Fills `buffer` row by row without gaps, so it needs room for width * height entries. Each holds
// the gray in its low byte, and positions outside the frame give 0. A code set for this function
// has no effect.
int32_t SimIv4::IV4RdPixelRect(int32_t x, int32_t y, int32_t width, int32_t height,
                               uint32_t* buffer, int32_t /*mode*/) {
    if (missing) throw DeviceError(kErrLibraryMissing, "Iv4dllnt.dll cannot be loaded");
    if (!grabbing_ && still_.empty()) return -1;
    const auto& f = Shown();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            buffer[r * width + c] = GrayAt(f, x + c, y + r);
    return 0;
}
// An absent library gives an empty picture here instead of throwing. The result points at the
// frame without copying it, so a later load or IV4StartGrab can change a still picture under it.
VideoPicture SimIv4::VideoFrame() {
    if ((!grabbing_ && still_.empty()) || missing) return {};
    return {sim::SimCamera::kWidth, sim::SimCamera::kHeight, &Shown()};
}

const std::vector<uint8_t>& SimIv4::Shown() {
    return still_.empty() ? cam_.Frame() : still_;
}

namespace {
bool ReadPicture(int kind, const std::string& file, GrayPicture& p) {
    const std::optional<std::string> bytes = files::ReadWholeFile(file);
    std::string why;
    return bytes && DecodePicture(static_cast<PictureKind>(kind), *bytes, p, why);
}
} // namespace

// Decodes the whole file to learn its size and writes the outputs only on success. The depth is 8
// even for a 24-bit colour file, since the decoder turns it into gray.
int32_t SimIv4::Inquire(const char* function, int kind, const std::string& file, int32_t& width,
                        int32_t& height, int32_t& depth) {
    const int32_t r = Call(function, {});
    if (r != 0) return r;
    GrayPicture p;
    if (!ReadPicture(kind, file, p)) return kFileError;
    width = p.width;
    height = p.height;
    depth = 8;
    return 0;
}

// The file is read and its size checked before still_ is replaced, so a failing load leaves the
// shown picture alone. The grab flag is not touched: a picture loaded during a grab covers the
// camera.
int32_t SimIv4::Load(const char* function, int kind, const std::string& file, int32_t width,
                     int32_t height, bool exactSize) {
    const int32_t r = Call(function, {width, height});
    if (r != 0) return r;
    GrayPicture p;
    if (!ReadPicture(kind, file, p)) return kFileError;
    constexpr int fw = sim::SimCamera::kWidth, fh = sim::SimCamera::kHeight;
    if (p.width > fw || p.height > fh || width > fw || height > fh ||
        (exactSize && (p.width != width || p.height != height)))
        return kSizeError;
    still_.assign(static_cast<size_t>(fw) * fh, 0);
    // Only the part common to picture and request is copied: a 100 x 80 picture asked for as 60 x
    // 90 fills 60 x 80. The indexes differ because still_ has the frame's row length and the
    // picture its own.
    for (int y = 0; y < std::min(p.height, height); ++y)
        for (int x = 0; x < std::min(p.width, width); ++x)
            still_[static_cast<size_t>(y) * fw + x] = p.gray[static_cast<size_t>(y) * p.width + x];
    return 0;
}

int32_t SimIv4::Save(const char* function, int kind, const std::string& file, int32_t x, int32_t y,
                     int32_t width, int32_t height) {
    const int32_t r = Call(function, {x, y, width, height});
    if (r != 0) return r;
    constexpr int fw = sim::SimCamera::kWidth, fh = sim::SimCamera::kHeight;
    // Keeps the copy below inside the frame: a save refuses a rectangle that sticks out, where a
    // pixel read would give black.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > fw || y + height > fh)
        return kSizeError;
    const std::vector<uint8_t>& f = Shown();
    GrayPicture p{width, height, {}};
    p.gray.reserve(static_cast<size_t>(width) * height);
    for (int r2 = 0; r2 < height; ++r2)
        for (int c = 0; c < width; ++c)
            p.gray.push_back(f[static_cast<size_t>(y + r2) * fw + x + c]);
    return files::ReplaceFile(file, EncodePicture(static_cast<PictureKind>(kind), p)) ? 0
                                                                                      : kFileError;
}

int32_t SimIv4::IV4InquireTGAVals(const std::string& file, int32_t& w, int32_t& h, int32_t& d) {
    return Inquire("IV4InquireTGAVals", static_cast<int>(PictureKind::Tga), file, w, h, d);
}
int32_t SimIv4::IV4InquireTIFFVals(const std::string& file, int32_t& w, int32_t& h, int32_t& d) {
    return Inquire("IV4InquireTIFFVals", static_cast<int>(PictureKind::Tif), file, w, h, d);
}
// The unnamed arguments are ignored and not recorded. BMP is the one format whose size has to
// match the request exactly.
int32_t SimIv4::IV4BMPLoad(const std::string& file, int32_t, int32_t, int32_t, int32_t, int32_t w,
                           int32_t h, int32_t) {
    return Load("IV4BMPLoad", static_cast<int>(PictureKind::Bmp), file, w, h, true);
}
int32_t SimIv4::IV4TGALoad(const std::string& file, int32_t, int32_t, int32_t, int32_t, int32_t w,
                           int32_t h, int32_t) {
    return Load("IV4TGALoad", static_cast<int>(PictureKind::Tga), file, w, h, false);
}
int32_t SimIv4::IV4TIFFLoad(const std::string& file, int32_t, int32_t, int32_t, int32_t, int32_t w,
                            int32_t h, int32_t) {
    return Load("IV4TIFFLoad", static_cast<int>(PictureKind::Tif), file, w, h, false);
}
int32_t SimIv4::IV4BMPSave(const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h,
                           int32_t) {
    return Save("IV4BMPSave", static_cast<int>(PictureKind::Bmp), file, x, y, w, h);
}
int32_t SimIv4::IV4TGASave(const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h,
                           int32_t) {
    return Save("IV4TGASave", static_cast<int>(PictureKind::Tga), file, x, y, w, h);
}
int32_t SimIv4::IV4TIFFSave(const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t) {
    return Save("IV4TIFFSave", static_cast<int>(PictureKind::Tif), file, x, y, w, h);
}

// --- FlashPoint --------------------------------------------------------------

int16_t SimFlashPoint::FPV_LoadConfig(int16_t which) {
    return static_cast<int16_t>(Call("FPV_LoadConfig", {which}));
}
int16_t SimFlashPoint::FPV_Init() {
    return static_cast<int16_t>(Call("FPV_Init", {}));
}
int16_t SimFlashPoint::FPV_SetKeyValue(int16_t on, int16_t r, int16_t r2, int16_t g, int16_t g2,
                                       int16_t b, int16_t b2) {
    return static_cast<int16_t>(Call("FPV_SetKeyValue", {on, r, r2, g, g2, b, b2}));
}
// Only -1 leaves `buffer` alone; other codes fill it as well. The text is cut to 8 characters and
// may hold zero bytes, as the default does, so its length has to come from size().
int16_t SimFlashPoint::FPV_GetMiscParm(int16_t which, std::string& buffer) {
    const int32_t r = Call("FPV_GetMiscParm", {which});
    if (r != -1) buffer = miscParm.substr(0, 8);
    return static_cast<int16_t>(r);
}
// Stored only on success; FPV_GetVideoType, FPV_GetVideoStandard and FPV_GetVideoSource read the
// first three values back.
int16_t SimFlashPoint::FPV_SetVideoConfig(int16_t input, int16_t standard, int16_t mode,
                                          int16_t reserved) {
    const auto r =
        static_cast<int16_t>(Call("FPV_SetVideoConfig", {input, standard, mode, reserved}));
    if (r == 0) {
        config[0] = input;
        config[1] = standard;
        config[2] = mode;
        config[3] = reserved;
    }
    return r;
}
int16_t SimFlashPoint::FPV_SetVideoWindow(int16_t x, int16_t y, int16_t w, int16_t h,
                                          int16_t flags) {
    const auto r = static_cast<int16_t>(Call("FPV_SetVideoWindow", {x, y, w, h, flags}));
    if (r == 0) {
        rectX_ = x;
        rectY_ = y;
        rectW_ = w;
        rectH_ = h;
    }
    return r;
}
// The table is searched first, under a key such as "1,0,2" for standard 1, input 0, code 2.
// Failing that, codes 0 to 6 give the present adjustment (128 for code 2 by default) and others 0.
int16_t SimFlashPoint::FPV_GetSTVideoAdjustments(int16_t standard, int16_t input, int16_t code) {
    Call("FPV_GetSTVideoAdjustments", {standard, input, code});
    const auto it = standardAdjustment.find(std::to_string(standard) + "," + std::to_string(input) +
                                            "," + std::to_string(code));
    if (it != standardAdjustment.end()) return it->second;
    return code >= 0 && code < 7 ? adjustment[code] : 0;
}
// The size counts a closing zero, as C strings have it: size 4 cuts "12345" to "123" and returns
// 3. A size of 0 or less gives an empty text. The file name plays no part.
int16_t SimFlashPoint::FPV_GetPrivateProfileString(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& defaultText,
                                                   std::string& buffer, int16_t size,
                                                   const std::string& fileName) {
    Call("FPV_GetPrivateProfileString", {size});
    auto it = profile.find("[" + section + "]" + key);
    buffer = it == profile.end() ? defaultText : it->second;
    if (size <= 0)
        buffer.clear();
    else if (static_cast<int>(buffer.size()) > size - 1)
        buffer.resize(size - 1);
    return static_cast<int16_t>(buffer.size());
}
// The value is stored whatever result Call returns; an adjustment code outside 0 to 6 is recorded
// but stores nothing.
int16_t SimFlashPoint::FPV_SetVideoAdjustments(int16_t code, int16_t value) {
    const int32_t r = Call("FPV_SetVideoAdjustments", {code, value});
    if (code >= 0 && code < 7) adjustment[code] = value;
    return static_cast<int16_t>(r);
}
int16_t SimFlashPoint::FPV_GetVideoType() {
    Call("FPV_GetVideoType", {});
    return config[0];
}
int16_t SimFlashPoint::FPV_GetVideoStandard() {
    Call("FPV_GetVideoStandard", {});
    return config[1];
}
int16_t SimFlashPoint::FPV_GetVideoSource() {
    Call("FPV_GetVideoSource", {});
    return config[2];
}
int16_t SimFlashPoint::FPV_GetVideoAdjustments(int16_t code) {
    Call("FPV_GetVideoAdjustments", {code});
    return code >= 0 && code < 7 ? adjustment[code] : 0;
}
// The live flag follows `on` even when a failing code is set; an absent library throws first and
// leaves it.
int16_t SimFlashPoint::FPV_VideoLive(int16_t on, int16_t mode) {
    const int32_t r = Call("FPV_VideoLive", {on, mode});
    live_ = on != 0;
    return static_cast<int16_t>(r);
}
// The flag is cleared before Call, so live video ends even if Call throws.
int16_t SimFlashPoint::FPV_Cleanup() {
    live_ = false;
    return static_cast<int16_t>(Call("FPV_Cleanup", {}));
}
int16_t SimFlashPoint::FPV_GetVideoRect(int16_t /*input*/, int16_t& x, int16_t& y, int16_t& width,
                                        int16_t& height) {
    if (missing) throw DeviceError(kErrLibraryMissing, "fp3d32.dll cannot be loaded");
    x = rectX_;
    y = rectY_;
    width = rectW_;
    height = rectH_;
    return 0;
}
// Rows are packed at width * bytes whatever the pitch argument says, so `buffer` needs width *
// height * bytes.
int16_t SimFlashPoint::FPV_CopyVGARect(int16_t x, int16_t y, int16_t width, int16_t height,
                                       uint8_t* buffer, int16_t /*pitch*/, int16_t format) {
    if (missing) throw DeviceError(kErrLibraryMissing, "fp3d32.dll cannot be loaded");
    if (!live_) return -1;
    const auto& f = cam_.Frame();
    const int bytes = format == 4 ? 2 : format == 5 ? 3 : 1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t* p = buffer + (static_cast<size_t>(r) * width + c) * bytes;
            // The frame's first pixel lies one right of and one below the rectangle's corner: with
            // rectX_ = 10, x = 11 reads column 0 and x = 10 reads black.
            const uint8_t gray = GrayAt(f, x + c - rectX_ - 1, y + r - rectY_ - 1);
            // The gray first; the card's other bytes carry no gray.
            p[0] = gray;
            // XOR with a nonzero constant never gives the gray back, so a reader that takes the
            // wrong byte sees a different value: gray 0 gives 0xA5.
            for (int k = 1; k < bytes; ++k)
                p[k] = static_cast<uint8_t>(0xA5 ^ gray);
        }
    return 0;
}
VideoPicture SimFlashPoint::VideoFrame() {
    if (!live_ || missing) return {};
    return {sim::SimCamera::kWidth, sim::SimCamera::kHeight, &cam_.Frame()};
}

// --- vcmd --------------------------------------------------------------------

int32_t SimVcmd::VCMD_GetFrameBufPixel(int16_t x, int16_t y) {
    if (missing) throw DeviceError(kErrLibraryMissing, "vcmd.dll cannot be loaded");
    // A code set for the function replaces the pixel, even when it is 0.
    auto it = codes.find("VCMD_GetFrameBufPixel");
    if (it != codes.end()) return it->second;
    // The gray goes into all three colour bytes: 128 gives 0x808080. The top byte stays 0, so a
    // pixel is never negative.
    const int32_t g = GrayAt(cam_.Frame(), x, y);
    return g | (g << 8) | (g << 16);
}

} // namespace platform::devices
