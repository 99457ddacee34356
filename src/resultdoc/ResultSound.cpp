/*
 * Gives the result sound as the system beep; the path is not looked at.
 */
#include "resultdoc/ResultSound.h"

#include <QApplication>

namespace resultdoc {

void BeepResultSound::PlayAsync(const std::filesystem::path&) {
    QApplication::beep();
}

} // namespace resultdoc
