/*
 * Turns 8-bit gray pictures into the bytes of a BMP, TGA or TIFF file and back, wholly in memory;
 * file access is left to the caller. EncodePicture and DecodePicture pick the format's own
 * function, and these share the little-endian Put and Get helpers where a field needs them. Each
 * decoder finishes its checks of format, size and byte count before it touches the picture, so a
 * refused file leaves the caller's picture as it was and only sets the reason.
 */
#include "platform/devices/PictureFiles.h"

namespace platform::devices {
namespace {

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// The bytes go through uint8_t because a plain char may be signed, and 0xFF would then widen to a
// negative number. The range is not checked here: the caller has to know that at + 1 lies inside
// s.
unsigned Get16(const std::string& s, size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(s[at])) |
           static_cast<unsigned>(static_cast<uint8_t>(s[at + 1])) << 8;
}
uint32_t Get32(const std::string& s, size_t at) {
    return Get16(s, at) | static_cast<uint32_t>(Get16(s, at + 2)) << 16;
}
// Weighted sum in thousandths, rounded by the 500. The weights add up to 1000, so equal parts come
// back unchanged and a gray palette survives a round trip; pure red 255 gives (76245 + 500) / 1000
// = 76.
uint8_t Gray(uint8_t b, uint8_t g, uint8_t r) {
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}
// Also bounds the arithmetic: 16384 * 16384 is 2^28, so w * h fits a 32-bit long, and four bytes a
// pixel still make only 2^30.
constexpr int kMaxSide = 16384;

bool SizeOk(long w, long h, std::string& why) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        why = "the picture's size is not valid";
        return false;
    }
    return true;
}

std::string EncodeBmp(const GrayPicture& p) {
    // BMP rows are padded to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8, width 8
    // stays 8.
    const uint32_t stride = (static_cast<uint32_t>(p.width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string s;
    s += "BM";
    Put32(s, offset + stride * static_cast<uint32_t>(p.height));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(p.width));
    Put32(s, static_cast<uint32_t>(p.height));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);
    Put32(s, stride * static_cast<uint32_t>(p.height));
    Put32(s, 3780);
    Put32(s, 3780);
    Put32(s, 256);
    Put32(s, 0);
    // Entry i has blue, green and red all equal to i and a zero fourth byte, so a pixel's byte is
    // both its palette index and its gray.
    for (unsigned i = 0; i < 256; ++i)
        Put32(s, i | i << 8 | i << 16);
    for (int y = p.height - 1; y >= 0; --y) {
        s.append(reinterpret_cast<const char*>(&p.gray[static_cast<size_t>(y) * p.width]),
                 static_cast<size_t>(p.width));
        s.append(stride - static_cast<uint32_t>(p.width), '\0');
    }
    return s;
}

bool DecodeBmp(const std::string& s, GrayPicture& p, std::string& why) {
    // The 54 bytes cover the header fields read below at fixed places, the last of them ending at
    // byte 49.
    if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') {
        why = "not a BMP picture";
        return false;
    }
    const uint32_t offset = Get32(s, 10);
    const long w = static_cast<int32_t>(Get32(s, 18));
    long h = static_cast<int32_t>(Get32(s, 22));
    const unsigned bits = Get16(s, 28);
    const uint32_t compression = Get32(s, 30);
    // A negative height marks a file with its top row first; the size check needs it positive.
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (!SizeOk(w, h, why)) return false;
    if (compression != 0 || (bits != 8 && bits != 24 && bits != 32)) {
        why = "a compressed or unusual BMP picture";
        return false;
    }
    const size_t stride = (static_cast<size_t>(w) * bits / 8 + 3) & ~size_t{3};
    // Comparing offset first keeps the subtraction from wrapping below zero. The last row must
    // have its padding too.
    if (offset > s.size() || s.size() - offset < stride * static_cast<size_t>(h)) {
        why = "the BMP picture is cut short";
        return false;
    }
    uint8_t palette[256] = {};
    if (bits == 8) {
        const uint32_t headerSize = Get32(s, 14);
        uint32_t colours = Get32(s, 46);
        if (colours == 0 || colours > 256) colours = 256;
        const size_t at = 14 + headerSize;
        // The palette must not run past the start of the pixels, and offset is already known to
        // lie within the file, so the reads below stay inside it. Entries the file does not give
        // stay 0, and pixels that use them turn black.
        if (at + colours * 4 > offset) {
            why = "the BMP picture's palette is cut short";
            return false;
        }
        for (uint32_t i = 0; i < colours; ++i)
            palette[i] =
                Gray(static_cast<uint8_t>(s[at + i * 4]), static_cast<uint8_t>(s[at + i * 4 + 1]),
                     static_cast<uint8_t>(s[at + i * 4 + 2]));
    }
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.gray.assign(static_cast<size_t>(w * h), 0);
    for (long y = 0; y < h; ++y) {
        // In a bottom-up picture of 3 rows, y = 0 reads file row 2 and y = 2 reads file row 0.
        const size_t row = offset + stride * static_cast<size_t>(topDown ? y : h - 1 - y);
        for (long x = 0; x < w; ++x) {
            uint8_t g;
            if (bits == 8) {
                g = palette[static_cast<uint8_t>(s[row + static_cast<size_t>(x)])];
            } else {
                // 24-bit pixels step by 3 bytes, so x = 5 lies 15 bytes into the row; 32-bit ones
                // step by 4 and their fourth byte is ignored.
                const size_t at = row + static_cast<size_t>(x) * bits / 8;
                g = Gray(static_cast<uint8_t>(s[at]), static_cast<uint8_t>(s[at + 1]),
                         static_cast<uint8_t>(s[at + 2]));
            }
            p.gray[static_cast<size_t>(y * w + x)] = g;
        }
    }
    return true;
}

std::string EncodeTga(const GrayPicture& p) {
    // Starting from zeros leaves the identifier length and colour map type at 0, so the pixels
    // follow the header directly.
    std::string s(18, '\0');
    s[2] = 3; // uncompressed gray
    s[12] = static_cast<char>(p.width & 0xFF);
    s[13] = static_cast<char>(p.width >> 8);
    s[14] = static_cast<char>(p.height & 0xFF);
    s[15] = static_cast<char>(p.height >> 8);
    s[16] = 8;
    s[17] = 0x20; // top row first
    s.append(reinterpret_cast<const char*>(p.gray.data()), p.gray.size());
    return s;
}

bool DecodeTga(const std::string& s, GrayPicture& p, std::string& why) {
    if (s.size() < 18) {
        why = "not a TGA picture";
        return false;
    }
    const unsigned idLength = static_cast<uint8_t>(s[0]);
    const unsigned mapType = static_cast<uint8_t>(s[1]);
    const unsigned type = static_cast<uint8_t>(s[2]);
    const long w = Get16(s, 12), h = Get16(s, 14);
    const unsigned bits = static_cast<uint8_t>(s[16]);
    const bool topDown = (static_cast<uint8_t>(s[17]) & 0x20) != 0;
    const bool gray = type == 3 && bits == 8;
    const bool colour = type == 2 && (bits == 24 || bits == 32);
    if (mapType != 0 || !(gray || colour)) {
        why = "not an uncompressed TGA picture";
        return false;
    }
    if (!SizeOk(w, h, why)) return false;
    const size_t bytes = bits / 8;
    const size_t at = 18 + idLength;
    if (s.size() < at + static_cast<size_t>(w * h) * bytes) {
        why = "the TGA picture is cut short";
        return false;
    }
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.gray.assign(static_cast<size_t>(w * h), 0);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const size_t i = at + (static_cast<size_t>((topDown ? y : h - 1 - y) * w + x)) * bytes;
            p.gray[static_cast<size_t>(y * w + x)] =
                gray ? static_cast<uint8_t>(s[i])
                     : Gray(static_cast<uint8_t>(s[i]), static_cast<uint8_t>(s[i + 1]),
                            static_cast<uint8_t>(s[i + 2]));
        }
    return true;
}

// Baseline TIFF, little-endian: header, the pixels as one strip, then the
// directory.
std::string EncodeTif(const GrayPicture& p) {
    std::string s = "II";
    Put16(s, 42);
    const uint32_t pixels = static_cast<uint32_t>(p.gray.size());
    // The directory has to start at an even offset: 9 pixels put it at 8 + 9 + 1 = 18, and the
    // extra byte is written after them.
    const uint32_t ifd = 8 + pixels + (pixels & 1);
    Put32(s, ifd);
    s.append(reinterpret_cast<const char*>(p.gray.data()), p.gray.size());
    if (pixels & 1) s += '\0';
    struct Entry {
        unsigned tag, type;
        uint32_t value;
    };
    // TIFF wants the entries in ascending tag order. Type 3 is a 16-bit and type 4 a 32-bit value;
    // the strip offset (273) is 8 because the pixels follow the header at once.
    const Entry entries[] = {
        {256, 4, static_cast<uint32_t>(p.width)},
        {257, 4, static_cast<uint32_t>(p.height)},
        {258, 3, 8},
        {259, 3, 1},
        {262, 3, 1},
        {273, 4, 8},
        {277, 3, 1},
        {278, 4, static_cast<uint32_t>(p.height)},
        {279, 4, pixels},
    };
    Put16(s, sizeof entries / sizeof entries[0]);
    for (const Entry& e : entries) {
        Put16(s, e.tag);
        Put16(s, e.type);
        Put32(s, 1);
        Put32(s, e.value); // a short sits in the low half of the field
    }
    Put32(s, 0);
    return s;
}

bool DecodeTif(const std::string& s, GrayPicture& p, std::string& why) {
    if (s.size() < 8 || s.compare(0, 2, "II") != 0 || Get16(s, 2) != 42) {
        why = "not a TIFF picture this card reads";
        return false;
    }
    const uint32_t ifd = Get32(s, 4);
    if (ifd > s.size() || s.size() - ifd < 2) {
        why = "the TIFF picture is cut short";
        return false;
    }
    const unsigned count = Get16(s, ifd);
    // Room for the 12-byte entries and the 4-byte link after them; count has at most 16 bits, so
    // the product cannot overflow.
    if (s.size() - ifd - 2 < count * 12u + 4u) {
        why = "the TIFF picture is cut short";
        return false;
    }
    long w = 0, h = 0;
    // Values that hold when a tag is absent. A file without a bit depth counts as 1 bit and is
    // refused below, as is one without a strip length.
    uint32_t bits = 1, compression = 1, samples = 1, offset = 0, length = 0, stripCount = 1;
    for (unsigned i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + i * 12;
        const unsigned tag = Get16(s, e), type = Get16(s, e + 2);
        const uint32_t n = Get32(s, e + 4);
        const uint32_t v = type == 3 ? Get16(s, e + 8) : Get32(s, e + 8);
        switch (tag) {
        case 256:
            w = v;
            break;
        case 257:
            h = v;
            break;
        case 258:
            bits = v;
            break;
        case 259:
            compression = v;
            break;
        case 273:
            // With more than one strip the field holds the place of a list instead of the pixels'
            // offset, so the count is kept to refuse such files.
            offset = v, stripCount = n;
            break;
        case 277:
            samples = v;
            break;
        case 279:
            length = v;
            break;
        default:
            break;
        }
    }
    if (!SizeOk(w, h, why)) return false;
    if (bits != 8 || compression != 1 || samples != 1 || stripCount != 1) {
        why = "not an uncompressed gray TIFF picture";
        return false;
    }
    const size_t need = static_cast<size_t>(w * h);
    if (length < need || offset > s.size() || s.size() - offset < need) {
        why = "the TIFF picture is cut short";
        return false;
    }
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.gray.assign(s.begin() + offset, s.begin() + static_cast<long>(offset + need));
    return true;
}

} // namespace

std::string EncodePicture(PictureKind kind, const GrayPicture& picture) {
    switch (kind) {
    case PictureKind::Bmp:
        return EncodeBmp(picture);
    case PictureKind::Tga:
        return EncodeTga(picture);
    default:
        return EncodeTif(picture);
    }
}

bool DecodePicture(PictureKind kind, const std::string& bytes, GrayPicture& picture,
                   std::string& why) {
    switch (kind) {
    case PictureKind::Bmp:
        return DecodeBmp(bytes, picture, why);
    case PictureKind::Tga:
        return DecodeTga(bytes, picture, why);
    default:
        return DecodeTif(bytes, picture, why);
    }
}

} // namespace platform::devices
