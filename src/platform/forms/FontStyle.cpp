#include "platform/forms/FontStyle.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::forms {

QString PlainStyleOf(const QFont& f) {
    QString best;
    for (const QString& s : QFontDatabase::styles(f.family()))
        if (QFontDatabase::bold(f.family(), s) == f.bold() &&
            QFontDatabase::italic(f.family(), s) == f.italic() &&
            (best.isEmpty() || s.size() < best.size()))
            best = s;
    return best;
}

} // namespace platform::forms
