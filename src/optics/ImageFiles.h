#pragma once
// The rules of the image menu's picture files: which file kind an open or a
// save of the IV4 card takes from the file name, and the file dialogs'
// filters.
#include <string>

namespace optics {

enum class PictureFile { Bmp, Jpg, Tga, Tif, Unknown };

// Open: the last three characters as they stand, all capitals or all small
// ("BMP" or "bmp", "TGA" or "tga", "TIF" or "tif"); anything else is Unknown.
PictureFile OpenKindOf(const std::string& fileName);
// Save: the last three characters in capitals: BMP, JPG, TGA or TIF.
PictureFile SaveKindOf(const std::string& fileName);

// The dialogs' filters, "Name(*.ext)" entries separated by ";;".
extern const char* const kIv4OpenFilter;
extern const char* const kIv4SaveFilter;
extern const char* const kGridPictureFilter;

} // namespace optics
