/*
 * Writes gray pictures with EncodePicture and reads them back with DecodePicture, for the BMP, TGA
 * and TIFF kinds. A whole file must give back the same size and pixels; a shortened one, or bytes
 * of another kind, must be refused. A hand-patched BMP checks that 24-bit colour comes back as
 * gray.
 */
#include "platform/devices/PictureFiles.h"

#include <gtest/gtest.h>

using namespace platform::devices;

namespace {

// Fills row by row, so pixel (x, y) lands at index y * w + x. The unequal steps of 7 across and 13
// down make swapped rows or columns show up. The mask wraps the value: x = 40, y = 0 gives 280 &
// 0xFF = 24.
GrayPicture Ramp(int w, int h) {
    GrayPicture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.gray.push_back(static_cast<uint8_t>((x * 7 + y * 13) & 0xFF));
    return p;
}

} // namespace

TEST(PictureFiles, EveryKindReadsBackWhatItWroteAndRefusesItCutShort) {
    // Odd widths put padding at the end of BMP rows and an odd pixel count
    // before the TIFF directory.
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{640, 480}, std::pair{1, 1}})
        for (PictureKind kind : {PictureKind::Bmp, PictureKind::Tga, PictureKind::Tif}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + std::to_string(w));
            const GrayPicture p = Ramp(w, h);
            const std::string bytes = EncodePicture(kind, p);
            GrayPicture back;
            std::string why;
            ASSERT_TRUE(DecodePicture(kind, bytes, back, why)) << why;
            EXPECT_EQ(back.width, w);
            EXPECT_EQ(back.height, h);
            EXPECT_EQ(back.gray, p.gray);
            for (size_t cut : {size_t{0}, size_t{10}, bytes.size() - 1}) {
                GrayPicture none;
                // A TIFF's directory lies at its end; the pixels before it.
                const std::string shortBytes = bytes.substr(0, cut);
                EXPECT_FALSE(DecodePicture(kind, shortBytes, none, why)) << cut;
                EXPECT_FALSE(why.empty());
            }
        }
}

TEST(PictureFiles, RefusesOtherKindsAndTakesColourBmpAsGray) {
    const GrayPicture p = Ramp(4, 2);
    GrayPicture back;
    std::string why;
    EXPECT_FALSE(DecodePicture(PictureKind::Tga, EncodePicture(PictureKind::Bmp, p), back, why));
    EXPECT_FALSE(DecodePicture(PictureKind::Bmp,
                               "not a picture at all, but long enough to be read"
                               " as a header by a careless reader",
                               back, why));
    EXPECT_FALSE(DecodePicture(PictureKind::Tif, EncodePicture(PictureKind::Tga, p), back, why));

    // A 24-bit BMP of 2 x 1, bottom-up: blue-ish and white.
    std::string bmp = EncodePicture(PictureKind::Bmp, Ramp(2, 1)).substr(0, 54);
    bmp[10] = 54, bmp[11] = 0, bmp[12] = 0, bmp[13] = 0; // pixels right after the header
    bmp[28] = 24;
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and the row is padded to 8, a
    // multiple of four. The explicit length keeps the zero bytes, where a plain C string would end
    // at the first. Pure blue weighs about 0.114 * 255 = 29 as gray.
    bmp += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    ASSERT_TRUE(DecodePicture(PictureKind::Bmp, bmp, back, why)) << why;
    EXPECT_EQ(back.gray, (std::vector<uint8_t>{29, 255}));
}
