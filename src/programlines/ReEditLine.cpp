/*
 * Turns a re-edit step's values into their stored line and back; the reader splits the text into
 * tokens and refuses the whole line at the first one that fails, so a caller gets a complete value
 * or none.
 */
#include "programlines/ReEditLine.h"

#include <charconv>
#include <vector>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace partprogram {
namespace b = platform::basic;

std::string ReEditLineText(const ReEditLine& v) {
    // The replay holds each value as a single-precision number.
    std::string line;
    for (double mm : v.mm)
        line += b::CStr(static_cast<float>(mm), '.') + ",";
    return line + std::to_string(v.no) + " ";
}

std::optional<ReEditLine> ReadReEditLine(std::string_view line) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Empty tokens are dropped, so a value left out between two commas does not read as 0:
            // it lowers the token count, and the line is refused.
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    if (tokens.size() != 13) return std::nullopt;
    ReEditLine v;
    for (size_t k = 0; k < 12; ++k) {
        const std::string& t = tokens[k];
        if (t.find('&') != std::string::npos) return std::nullopt;
        const auto mm = b::NumberChecked(t, '.');
        if (!mm) return std::nullopt;
        v.mm[k] = *mm;
    }
    const auto no = ReadStoredElementNumber(tokens[12]);
    if (!no) return std::nullopt;
    v.no = *no;
    return v;
}

std::optional<int16_t> ReadStoredElementNumber(std::string_view text) {
    const std::string t = b::Trim(text);
    // Six digits give at most 999999, which fits an int, so the conversion below cannot overflow
    // and its result needs no test. Leading zeros pass: "000012" is 12.
    if (t.empty() || t.size() > 6) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    if (value < kStoredElementFirst || value > kStoredElementLast) return std::nullopt;
    return static_cast<int16_t>(value);
}

} // namespace partprogram
