#pragma once
// A picture written whole or not at all: through a temporary file beside
// the chosen one, which then takes its place.
#include <filesystem>
#include <string>

class QImage;

namespace app {

// `format`: Qt's image format ("BMP", "JPG"); `quality` 0..100 for the
// formats that have one, -1 their default. False, with the reason in `why`
// when given, when the file could not be written; an older file stays.
bool WritePicture(const QImage& picture, const std::filesystem::path& file, const char* format,
                  std::string* why = nullptr, int quality = -1);

} // namespace app
