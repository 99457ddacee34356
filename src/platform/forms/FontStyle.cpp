/*
 * Picks an explicit style name for a font by matching its bold and italic flags against the styles
 * of its family.
 */
#include "platform/forms/FontStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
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

QFont FontDialogStart(const QFont& font) {
    QFont start = font;
    if (start.styleName().isEmpty()) {
        // QFontInfo tells the family really drawn, so that an alias is resolved before its styles
        // are looked up.
        const QFontInfo shown(font);
        start.setFamily(shown.family());
        const QString plain = PlainStyleOf(start);
        start.setStyleName(plain.isEmpty() ? shown.styleName() : plain);
    }
    return start;
}

} // namespace platform::forms
