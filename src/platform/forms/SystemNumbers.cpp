/*
 * Asks Qt for the system locale's separator on every call and falls back to a point.
 */
#include "platform/forms/SystemNumbers.h"

#include <QLocale>

namespace platform::forms {

char SystemDecimalSeparator() {
    QString p = QLocale::system().decimalPoint();
    if (p.size() == 1 && p.at(0).unicode() < 0x80 && p.at(0).unicode() > 0x20)
        return static_cast<char>(p.at(0).unicode());
    return '.';
}

} // namespace platform::forms
