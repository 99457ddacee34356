/*
 * Chooses a picture format from the last three characters of a file name and holds the file
 * dialogs' filter texts; opening matches only two spellings, while saving folds case first, so
 * "a.Bmp" is Unknown to an open but Bmp to a save.
 */
#include "optics/ImageFiles.h"

#include <algorithm>
#include <cctype>

namespace optics {
namespace {

std::string LastThree(const std::string& name) {
    // size() - 3 would wrap round for a shorter name, so that one comes back whole and matches no
    // kind.
    return name.size() >= 3 ? name.substr(name.size() - 3) : name;
}

} // namespace

const char* const kIv4OpenFilter =
    "BMP Files(*.bmp);;Tga Files(*.tga);;Tiff Files(*.tif);;All Files (*.*)";
const char* const kIv4SaveFilter =
    "BMP Files(*.bmp);;JPEG Files(*.jpg);;Tga Files(*.tga);;Tiff Files(*.tif);;All Files (*.*)";
const char* const kGridPictureFilter = "BMP Files(*.bmp);;All Files (*.*)";

PictureFile OpenKindOf(const std::string& fileName) {
    const std::string e = LastThree(fileName);
    if (e == "BMP" || e == "bmp") return PictureFile::Bmp;
    if (e == "TGA" || e == "tga") return PictureFile::Tga;
    if (e == "TIF" || e == "tif") return PictureFile::Tif;
    return PictureFile::Unknown;
}

PictureFile SaveKindOf(const std::string& fileName) {
    std::string e = LastThree(fileName);
    // toupper is undefined for a negative char, hence the unsigned char parameter.
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (e == "BMP") return PictureFile::Bmp;
    if (e == "JPG") return PictureFile::Jpg;
    if (e == "TGA") return PictureFile::Tga;
    if (e == "TIF") return PictureFile::Tif;
    return PictureFile::Unknown;
}

} // namespace optics
