#pragma once
// Helpers shared by the fuzz harnesses: a property check that stops the run
// (so libFuzzer keeps the input), and splitting one input into parts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return size == 0 ? std::string_view()
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input cut at each `separator` byte into at most `maxParts` parts (the
// last one keeps the rest).
inline std::vector<std::string_view> Split(std::string_view in, char separator, size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        size_t p = in.find(separator);
        if (p == std::string_view::npos) break;
        parts.push_back(in.substr(0, p));
        in.remove_prefix(p + 1);
    }
    parts.push_back(in);
    return parts;
}

} // namespace fuzz
