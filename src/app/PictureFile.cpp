/*
 * Saves a QImage by handing ProduceFile a callback that writes to the temporary path and gives a
 * reason when it fails.
 */
#include "app/PictureFile.h"

#include <QImage>
#include <QString>

#include "platform/files/Files.h"

namespace app {

bool WritePicture(const QImage& picture, const std::filesystem::path& file, const char* format,
                  std::string* why, int quality) {
    return platform::files::ProduceFile(
        file,
        [&](const std::filesystem::path& temp, std::string& reason) {
            // The format is passed outright, so the temporary name's suffix does not matter.
            if (picture.save(QString::fromStdString(temp.string()), format, quality)) return true;
            reason = "the picture could not be written";
            return false;
        },
        why);
}

} // namespace app
