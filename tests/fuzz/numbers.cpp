// Number conversions: text to number and back, integer casts and user
// patterns. Input: number text, then optionally 0x1F and a Format pattern;
// the first byte picks the decimal mark.
#include "FuzzCheck.h"
#include "platform/basic/Basic.h"

#include <cmath>

using namespace platform::basic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char mark = (data[0] & 1) ? ',' : '.';
    auto parts = fuzz::Split(fuzz::Bytes(data + 1, size - 1), '\x1f', 2);
    std::string_view text = parts[0];

    // IsNumeric and ToNumber agree: a numeric text converts (or overflows),
    // any other text is a type mismatch.
    bool numeric = IsNumeric(text, mark);
    try {
        double v = ToNumber(text, mark);
        FUZZ_CHECK(numeric);
        FUZZ_CHECK(!std::isnan(v));
    } catch (const OverflowError&) {
        FUZZ_CHECK(numeric);
    } catch (const TypeMismatchError&) {
        FUZZ_CHECK(!numeric);
    }

    double v = 0;
    try {
        v = Val(text);
    } catch (const OverflowError&) {
        return 0;
    }
    FUZZ_CHECK(std::isfinite(v));

    // The runtime's texts read back as the same number to their 15 digits.
    for (const std::string& s : {Str(v), CStr(v)}) {
        double back = Val(s);
        if (std::fabs(v) > 1e-300) FUZZ_CHECK(std::fabs(back - v) <= 1e-14 * std::fabs(v));
    }

    // Integer casts: the nearest whole number or an overflow error.
    try {
        FUZZ_CHECK(std::fabs(CInt(v) - v) <= 0.5);
    } catch (const OverflowError&) {
        FUZZ_CHECK(std::fabs(v) >= 32767.5);
    }
    try {
        int32_t n = CLng(v);
        FUZZ_CHECK(std::fabs(n - v) <= 0.5);
        // Up to FFFF the digits read back as a 16-bit integer.
        if (n < 0x8000 || n > 0xFFFF) FUZZ_CHECK(Val("&H" + Hex(n)) == n);
    } catch (const OverflowError&) {
        FUZZ_CHECK(std::fabs(v) >= 2147483647.5);
    }

    if (parts.size() > 1) {
        try {
            (void)Format(v, parts[1], mark, mark == ',' ? '.' : ',');
            (void)Format(static_cast<float>(v), parts[1], mark);
        } catch (const RuntimeError&) {
        }
    }
    return 0;
}
