/*
 * Reads setting text as a 16-bit number; an unusable default gives 0.
 */
#include "shell/NumberText.h"

#include "platform/basic/CheckedNumber.h"

namespace shell {

int16_t TextToInt16(std::string_view text, std::string_view defaultText) {
    namespace b = platform::basic;
    return b::ValOrInt16(text, b::ValOrInt16(defaultText, 0));
}

} // namespace shell
