#pragma once
// The font family the message catalogue names (message 2) applied to a
// window's font. A Chinese family carries Latin glyphs of its own, small and
// serif beside the rest of the desktop; with such a family, Latin letters and
// digits are drawn in the desktop's sans family and only the characters it
// lacks come from the catalogue's family.
#include <QFont>
#include <QString>

namespace platform::forms {

void SetCatalogueFamily(QFont& font, const QString& family);

} // namespace platform::forms
