#pragma once
#include <string_view>

namespace platform::basic {

// Equal but for the case of ASCII letters (names in INI files and folders).
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace platform::basic
