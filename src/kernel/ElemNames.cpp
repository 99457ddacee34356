/*
 * Maps a two-letter element type to its catalogue message number by exact, case-sensitive
 * comparison; an unlisted or blank-padded text gives 0.
 */
#include "kernel/ElemNames.h"

#include <utility>

namespace kernel {

int16_t ElemTypeNameMessage(std::string_view type) {
    static constexpr std::pair<std::string_view, int16_t> kNames[] = {
        {"PT", 402}, {"LI", 403}, {"PL", 404}, {"CI", 405}, {"AR", 621},
        {"EL", 809}, {"SP", 406}, {"CY", 407}, {"CS", 408}, {"CO", 409}};
    for (const auto& [t, message] : kNames)
        if (t == type) return message;
    return 0;
}

} // namespace kernel
