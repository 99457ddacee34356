#include "imagetools/GraySource.h"
#include "ManualClock.h"

#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <vector>

using namespace imagetools;
namespace sim = platform::sim;
namespace dev = platform::devices;

namespace {
struct Camera {
    sim::ManualClock clock;
    sim::SimMachine machine{clock};
    sim::SimCamera cam{machine};
    dev::SimIv4 iv4{cam};
    dev::SimFlashPoint fp{cam};
    Camera() {
        machine.SetPosition({60, 80, 30});
        cam.frozen = false;
    }
    int Frame(int x, int y) { return cam.Frame()[size_t(y) * sim::SimCamera::kWidth + x]; }
};
} // namespace

TEST(GraySource, Iv4CardReadsInsideItsBorder) {
    Camera c;
    ASSERT_EQ(c.iv4.IV4StartGrab(1), 0);
    CaptureState st;
    st.GrabCard = 1;
    st.ImageXOffset = 3;
    st.ImageYOffset = -2;
    std::vector<int32_t> codes;
    CaptureGraySource g(st, {&c.iv4, nullptr, nullptr}, nullptr,
                        [&](int32_t r) { codes.push_back(r); });
    struct {
        int16_t x, y;
        bool read;
    } cases[] = {
        {100, 100, true}, {-1, 100, true},   // offset sum 2 is read
        {-2, 100, false},                    // sum 1: the outermost column
        {636, 100, true}, {637, 100, false}, // sum 640 = ImagePixWidth
        {100, 4, true},   {100, 3, false},   {100, 481, true}, {100, 482, false},
    };
    for (auto k : cases) {
        codes.clear();
        const double v = g.colorY(k.x, k.y);
        EXPECT_EQ(codes.size(), k.read ? 1u : 0u) << k.x << "," << k.y;
        EXPECT_EQ(v, k.read ? c.Frame(k.x + 3, k.y - 2) : 0) << k.x << "," << k.y;
    }
    // a failing read is reported and its buffer still returned
    c.iv4.IV4StartGrab(0);
    codes.clear();
    EXPECT_EQ(g.colorY(100, 100), 0);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_NE(codes[0], 0);
}

TEST(GraySource, FlashPointReadsInItsVideoRectangle) {
    Camera c;
    ASSERT_EQ(c.fp.FPV_SetVideoWindow(50, 20, 640, 480, 0), 0);
    ASSERT_EQ(c.fp.FPV_VideoLive(1, 0), 0);
    CaptureState st;
    st.GrabCard = 2;
    st.ImageXOffset = 1;
    CaptureGraySource g(st, {nullptr, &c.fp, nullptr});
    EXPECT_EQ(g.colorY(200, 300), c.Frame(201, 300));
    EXPECT_EQ(st.FPVRectX, 50);
    EXPECT_EQ(st.FPVRectY, 20);
    EXPECT_EQ(st.FPVResult, 0);
    EXPECT_EQ(g.colorY(-52, 5), 0); // the sum 0 is not read
}

// The FlashPoint card copies rectangles in the layout of its format: two or
// three bytes a pixel, or one; the gray is each pixel's first byte, so a
// reader that strides wrongly reads the card's other bytes instead.
TEST(GraySource, FlashPointRectanglesInEveryLayoutReadTheirGray) {
    Camera c;
    ASSERT_EQ(c.fp.FPV_SetVideoWindow(50, 20, 640, 480, 0), 0);
    const struct {
        int16_t format;
        int bytes;
    } layouts[] = {{4, 2}, {5, 3}, {1, 1}, {0, 1}};
    for (const auto& k : layouts) {
        EXPECT_EQ(FlashPointBytesPerPixel(k.format), k.bytes) << k.format;
        int16_t result = 99;
        // Not live: the copy fails and reads 0s.
        const auto none = FlashPointGrayRect(c.fp, 151, 121, 7, 3, k.format, result);
        EXPECT_NE(result, 0);
        EXPECT_EQ(none, std::vector<uint8_t>(21, 0));
        ASSERT_EQ(c.fp.FPV_VideoLive(1, 0), 0);
        // Screen (151, 121) is video pixel (100, 100).
        const auto g = FlashPointGrayRect(c.fp, 151, 121, 7, 3, k.format, result);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(g.size(), 21u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(g[size_t(y) * 7 + x], c.Frame(100 + x, 100 + y))
                    << "format " << k.format << " at " << x << "," << y;
        c.fp.FPV_VideoLive(0, 0);
    }
}

TEST(GraySource, StillPictureAndNoSource) {
    QImage pic(4, 3, QImage::Format_RGB32);
    pic.fill(Qt::white);
    pic.setPixel(1, 1, qRgb(255, 0, 0));
    pic.setPixel(2, 1, qRgb(0, 255, 0));
    pic.setPixel(3, 1, qRgb(0, 0, 255));
    pic.setPixel(0, 2, qRgb(10, 20, 30));
    CaptureState st;
    st.GrabCard = -1;
    CaptureGraySource g(st, {}, &pic);
    struct {
        int16_t x, y;
        double gray;
    } cases[] = {
        {0, 0, 255},
        {1, 1, 76.245},
        {2, 1, 0.587 * 255},
        {3, 1, 0.114 * 255},
        {0, 2, 0.587 * 20 + 0.299 * 10 + 0.114 * 30},
        {4, 0, 76.245}, // outside the picture: -1
        {0, -1, 76.245},
    };
    for (auto k : cases)
        EXPECT_NEAR(g.colorY(k.x, k.y), k.gray, 1e-9) << k.x << "," << k.y;
    for (int16_t card : {0, 3, -2}) {
        st.GrabCard = card;
        EXPECT_EQ(g.colorY(0, 0), 0) << card;
    }
}

// A gray pixel of the still picture reads its own level at every level, so
// a level test on an exact tie does not flip.
TEST(GraySource, GrayPixelsReadTheirLevel) {
    QImage pic(256, 1, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        pic.setPixel(v, 0, qRgb(v, v, v));
    CaptureState st;
    st.GrabCard = -1;
    CaptureGraySource g(st, {}, &pic);
    for (int16_t v = 0; v < 256; ++v)
        EXPECT_EQ(g.colorY(v, 0), double(v)) << v;
}
