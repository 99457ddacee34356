#pragma once
// A watch on the settings reads: told of the section, key and file of every
// GetPrivateProfileString and GetProfileNumber call, whether the key is
// there or not. For tools that need to know which keys a part of the program
// reads (the fuzz harness over the start-up settings); none is set at first.
#include <functional>
#include <string_view>

namespace platform::profile {

using ReadWatch =
    std::function<void(std::string_view section, std::string_view key, std::string_view file)>;
// The watch every settings read calls when one is set; a tool sets it for
// the reads it follows and empties it after.
ReadWatch& SettingsReadWatch();

} // namespace platform::profile
