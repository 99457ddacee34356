/*
 * Takes a tool record line apart into its two-character code and its numbers, and tells in words
 * why a record cannot be used. A focus line is first rewritten as a record, so both forms pass
 * through the same splitter and the same list of codes.
 */
#include "programlines/ToolRecordLine.h"

#include <charconv>
#include <cmath>

namespace partprogram {

namespace {

double ToValue(const std::string& token) {
    if (token.empty()) throw RecordValueError("an empty value in the tool record");
    double v = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, v);
    // The number must use up the whole token, so "1.5x" fails, and so do "inf" and "nan", which
    // from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        throw RecordValueError("the tool record value \"" + token + "\" is no number");
    return v;
}

} // namespace

ToolRecordValues SplitToolRecord(const std::string& line) {
    ToolRecordValues r;
    r.code = line.size() >= 3 ? line.substr(1, 2) : (line.size() > 1 ? line.substr(1) : "");
    r.code.resize(2, ' ');
    if (line.size() < 5) return r;
    std::string text = line.substr(4);
    if (!text.empty() && text.back() == ']') text.pop_back();
    if (text.empty()) return r;
    // A blank or the end closes a value: two blanks in a row, or a blank
    // before the end, leave an empty one.
    size_t start = 0;
    // The loop runs one step past the text so that the end closes the last value: "1.000 2.500"
    // gives 1 and 2.5.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        r.values.push_back(ToValue(text.substr(start, i - start)));
        start = i + 1;
    }
    return r;
}

bool IsToolRecordCode(std::string_view code) {
    static constexpr std::string_view kCodes[] = {"PT", "LI", "BX", "PA", "CI",
                                                  "AR", "OB", "DR", "FO"};
    for (std::string_view k : kCodes)
        if (code == k) return true;
    return false;
}

std::optional<std::string> ToolRecordUnread(const std::string& line) {
    ToolRecordValues r;
    try {
        r = SplitToolRecord(line.starts_with("G02") ? FocusLineRecord(line) : line);
    } catch (const RecordValueError& e) {
        return e.what();
    }
    // The code is checked last, so a bad number is reported before an unknown code.
    if (!IsToolRecordCode(r.code)) return "\"" + r.code + "\" is no kind of tool";
    return std::nullopt;
}

std::string FocusLineRecord(const std::string& g02Line) {
    return "[FO " + (g02Line.size() > 4 ? g02Line.substr(4) : std::string()) + "]";
}

} // namespace partprogram
