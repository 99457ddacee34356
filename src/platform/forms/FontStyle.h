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

} // namespace platform::forms
