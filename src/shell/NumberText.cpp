#include "shell/NumberText.h"

#include "platform/basic/Basic.h"

namespace shell {

int16_t TextToInt16(std::string_view text) {
    try {
        return platform::basic::CInt(platform::basic::Val(text));
    } catch (const platform::basic::RuntimeError&) {
        return 0;
    }
}

} // namespace shell
