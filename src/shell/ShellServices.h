#pragma once
// What the shell needs of itself and of the later subsystems, in narrow
// interfaces the application implements. The shell's procedures take these
// by reference, so tests can record what they do and in which order.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class UserPrompt;
}

namespace shell {

// Message text by number (normally GetMsgText of the catalogue).
using MessageText = std::function<std::string(int16_t)>;

// The catalogue's GetMsgText, file errors shown through `errors`.
MessageText CatalogueTexts(platform::UserPrompt* errors);

} // namespace shell
