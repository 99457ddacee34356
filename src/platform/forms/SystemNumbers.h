#pragma once
// The decimal separator of the user's number settings, which result values
// are written with (the settings file and part programs always use ".").

namespace platform::forms {

// '.' or ',' as the system locale has it; '.' when the locale's separator is
// not a single ASCII character.
char SystemDecimalSeparator();

} // namespace platform::forms
