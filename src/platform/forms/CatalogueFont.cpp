#include "platform/forms/CatalogueFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QStringList>

namespace platform::forms {

namespace {

bool IsHanFamily(const QString& family) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::TraditionalChinese) ||
           systems.contains(QFontDatabase::SimplifiedChinese) ||
           systems.contains(QFontDatabase::Japanese);
}

} // namespace

void SetCatalogueFamily(QFont& font, const QString& family) {
    if (family.isEmpty()) return;
    if (!IsHanFamily(family)) {
        font.setFamily(family);
        return;
    }
    // The desktop's family as fontconfig resolves it: an alias such as
    // "Sans Serif" is no family of its own and would pass over to the next.
    const QString latin = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    if (latin.isEmpty() || latin == family || IsHanFamily(latin)) {
        font.setFamily(family);
        return;
    }
    font.setFamilies({latin, family});
}

} // namespace platform::forms
