#pragma once
// The picture files the simulated capture card reads and writes: 8-bit gray
// pictures as an uncompressed BMP (with a gray palette), an uncompressed
// TGA (image type 3) or a baseline TIFF (one uncompressed strip). The
// readers take what these writers write and the common uncompressed colour
// forms of BMP (24 and 32 bits) and TGA (type 2), turned to gray; anything
// else, or a file cut short, is refused with the reason.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::devices {

enum class PictureKind { Bmp, Tga, Tif };

struct GrayPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> gray; // row-major, top row first
};

std::string EncodePicture(PictureKind kind, const GrayPicture& picture);
// False with `why` for a file that does not decode as that kind.
bool DecodePicture(PictureKind kind, const std::string& bytes, GrayPicture& picture,
                   std::string& why);

} // namespace platform::devices
