#pragma once
// The style name a font dialog needs to start on a font as it is.
#include <QFont>
#include <QString>

namespace platform::forms {

// The family's style that is bold and italic as `f` is, the plainest name
// first ("Book" before "Condensed"); empty when the family has none. A font
// dialog started on `f` without it offers whichever style its list matches
// first, an italic one included.
QString PlainStyleOf(const QFont& f);

// The font a font dialog opens on for `font`: a font without a style name
// would open on its family's first style (an oblique one for some families)
// and OK would change the text with it, so it names the face the text is
// drawn in.
QFont FontDialogStart(const QFont& font);

} // namespace platform::forms
