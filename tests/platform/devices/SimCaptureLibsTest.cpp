/*
 * Exercises the simulated capture libraries SimIv4, SimFlashPoint and SimVcmd, which all draw
 * their picture from one SimCamera looking at a SimMachine. Tests steer a library through its
 * codes map, which sets what a named call returns, and its missing flag, which makes calls throw
 * DeviceError. Levels and the stopped state set through SimIv4 show up in the camera's own Frame,
 * so they are checked there.
 */
#include "platform/devices/SimCaptureLibs.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace platform::devices;

namespace {

// The declaration order matters: members are built top to bottom, and each one is handed the one
// above it.
struct CaptureFixture : ::testing::Test {
    sim::ManualClock clock;
    sim::SimMachine m{clock};
    sim::SimCamera cam{m};
};

} // namespace

TEST_F(CaptureFixture, Iv4RecordsCallsReturnsSetCodesAndShowsVideoOnlyWhileGrabbing) {
    SimIv4 iv4{cam};
    EXPECT_EQ(iv4.VideoFrame().gray, nullptr);
    EXPECT_EQ(iv4.IV4SetGrabWindow(68, 51, 10, 640, 480), 0);
    iv4.codes["IV4Open"] = -33;
    // The argument is evaluated first, so the version inquiry is logged before the open, and its
    // result, 1024, appears in the logged open call. A call that returns an error code is logged
    // too.
    EXPECT_EQ(iv4.IV4Open(iv4.IV4InquireSDKVersion()), -33);
    EXPECT_EQ(iv4.IV4StartGrab(1), 0);
    EXPECT_EQ(iv4.calls, (std::vector<std::string>{"IV4SetGrabWindow(68,51,10,640,480)",
                                                   "IV4InquireSDKVersion()", "IV4Open(1024)",
                                                   "IV4StartGrab(1)"}));
    const VideoPicture p = iv4.VideoFrame();
    ASSERT_NE(p.gray, nullptr);
    // Comparing addresses shows that the picture points at the camera's own frame and is not a
    // copy.
    EXPECT_EQ(p.gray, &cam.Frame());
    EXPECT_EQ(iv4.IV4Close(), 0);
    EXPECT_EQ(iv4.VideoFrame().gray, nullptr);
    iv4.missing = true;
    try {
        iv4.IV4Init(0);
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.Number(), kErrLibraryMissing);
    }
}

TEST_F(CaptureFixture, FlashPointProfileCutAndMiscParmFailure) {
    SimFlashPoint fp{cam};
    fp.profile["[Video]Brightness"] = "123456789";
    std::string buf;
    // The size of 5 includes room for a terminator, so four characters of the nine come back.
    fp.FPV_GetPrivateProfileString("Video", "Brightness", "", buf, 5, "FlashPTB.ini");
    EXPECT_EQ(buf, "1234");
    fp.FPV_GetPrivateProfileString("Video", "Hue", "77", buf, 80, "FlashPTB.ini");
    EXPECT_EQ(buf, "77");
    fp.codes["FPV_GetMiscParm"] = -1;
    buf = "untouched";
    EXPECT_EQ(fp.FPV_GetMiscParm(1, buf), -1);
    EXPECT_EQ(buf, "untouched");
    fp.FPV_SetVideoAdjustments(2, 99);
    EXPECT_EQ(fp.FPV_GetSTVideoAdjustments(0, 0, 2), 99);
    EXPECT_EQ(fp.VideoFrame().gray, nullptr);
    fp.FPV_VideoLive(-1, 2);
    EXPECT_NE(fp.VideoFrame().gray, nullptr);
}

TEST_F(CaptureFixture, VcmdReadsTheFrameGrayInThreeChannels) {
    SimVcmd vcmd{cam};
    m.SetPosition({150, 100, 30});
    // Row 240, column 320 of a 640-wide frame stored row by row. With g = 100 the expected pixel
    // would be 0x646464, the same gray in all three bytes.
    const int g = cam.Frame()[240 * 640 + 320];
    EXPECT_EQ(vcmd.VCMD_GetFrameBufPixel(320, 240), g | g << 8 | g << 16);
    EXPECT_EQ(vcmd.VCMD_GetFrameBufPixel(-1, 240), 0);
    EXPECT_EQ(vcmd.VCMD_GetFrameBufPixel(640, 0), 0);
    vcmd.missing = true;
    EXPECT_THROW(vcmd.VCMD_GetFrameBufPixel(1, 1), DeviceError);
}

TEST_F(CaptureFixture, Iv4LevelsReachThePictureAndStopGrabHoldsTheFrame) {
    SimIv4 iv4{cam};
    iv4.IV4StartGrab(1);
    m.SetPosition({150, 100, 30});
    // Copied on purpose: the level changes below alter what Frame gives, and the unaltered values
    // are needed for the expected ones.
    const std::vector<uint8_t> plain = cam.Frame();
    // Brightness 150 with contrast 126 (twice the neutral 63): (g - 128) * 2 + 150.
    EXPECT_EQ(iv4.IV4SetBrightness(150), 0);
    EXPECT_EQ(iv4.IV4SetContrast(126), 0);
    const std::vector<uint8_t> levelled = cam.Frame();
    // First, centre and last pixel. A gray of 100 becomes (100 - 128) * 2 + 150 = 94, 200 would be
    // 294 and is clamped to 255, and 50 would be -6 and is clamped to 0. The tolerance of 1 allows
    // for rounding.
    for (size_t i : {size_t{0}, size_t{640 * 240 + 320}, size_t{640 * 479 + 639}}) {
        const long expected = std::clamp((long{plain[i]} - 128) * 2 + 150, 0L, 255L);
        EXPECT_NEAR(levelled[i], expected, 1) << i;
    }
    // A refused call changes nothing; hue and saturation leave a gray picture.
    iv4.codes["IV4SetBrightness"] = -35;
    EXPECT_EQ(iv4.IV4SetBrightness(10), -35);
    EXPECT_EQ(cam.Levels().brightness, 150);
    iv4.IV4SetHue(40);
    iv4.IV4SetSaturation(0);
    EXPECT_EQ(cam.Levels().hue, 40);
    EXPECT_EQ(cam.Frame(), levelled);

    // Stopped: the frame stays while the stage moves on; started: live again.
    EXPECT_EQ(iv4.IV4StopGrab(), 0);
    const std::vector<uint8_t> held = cam.Frame();
    m.SetPosition({152, 100, 30});
    clock.Advance(1.0);
    EXPECT_EQ(cam.Frame(), held);
    uint32_t px = 0;
    iv4.IV4RdPixelRect(320, 240, 1, 1, &px, 0);
    EXPECT_EQ(px, held[640 * 240 + 320]);
    iv4.IV4StartGrab(1);
    EXPECT_NE(cam.Frame(), held);
}
