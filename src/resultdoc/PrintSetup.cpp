/*
 * Validates the fields of the print setup dialog and works out what its arrow buttons put into
 * them. CheckPrintSetup() stops at the first failure and reports one message and one field, so the
 * order of the checks decides what the operator sees. The step functions take the text of a field
 * and return its new text, unchanged when no number can be had from it.
 */
#include "resultdoc/PrintSetup.h"

#include <algorithm>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace resultdoc {

PrintSetupCheck CheckPrintSetup(const PrintSetupFields& fields, bool forPrint) {
    using platform::basic::Trim;
    PrintSetupCheck check;
    if (fields.userName.empty()) {
        check.message = kMsgNoUserName;
        return check;
    }
    for (int i = 0; i < 3; ++i) {
        // An empty margin passes, since all_of holds for no characters.
        const std::string t = Trim(fields.margins[static_cast<size_t>(i)]);
        if (!std::all_of(t.begin(), t.end(),
                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
            check.message = kMsgMarginChars;
            check.field = i + 1;
            return check;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const std::string& text = fields.scope[static_cast<size_t>(i)];
        const std::string t = Trim(text);
        if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            check.text =
                " THE SCOPE TO PRINT IS INVALID OR THE COPIES VALUE-" + text + " IS INVALID";
            check.field = i + 4;
            return check;
        }
    }
    if (!forPrint) return check;
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i) {
        std::string t = Trim(fields.scope[static_cast<size_t>(i)]);
        // Leading zeros must not count towards the length: "00012" becomes "12". Text of zeros
        // alone has no other digit, so the search gives npos and min() erases it whole.
        t.erase(0, std::min(t.find_first_not_of('0'), t.size()));
        // Digits only: the length tells a number beyond 16 bits before it is read.
        v[static_cast<size_t>(i)] =
            t.size() > 5 ? 1e9 : platform::basic::ValChecked(t).value_or(1e9);
        if (v[static_cast<size_t>(i)] > 32767) {
            check.message = kMsgScopeTooLarge;
            check.field = i + 4;
            return check;
        }
    }
    if (v[2] < 1 || v[1] < 1 || v[0] < 1 || v[1] < v[0])
        check.text = " THE SCOPE TO PRINT IS INVALID OR THE COPIES VALUE IS INVALID";
    return check;
}

std::string StepMargin(const std::string& text, int field, bool up) {
    const auto value = platform::basic::ValChecked(platform::basic::Trim(text));
    if (!value || field < 1 || field > 3) return text;
    const double max = kMarginMax[static_cast<size_t>(field)];
    double v = *value;
    // A step may overshoot and is then clamped: with a largest margin of 4, 3.95 goes up to 4.05
    // and ends as 4.
    if (up && v < max) v += 0.1;
    if (!up && v > 0) v -= 0.1;
    return platform::basic::CStr(std::clamp(v, 0.0, max));
}

std::string StepCount(const std::string& text, bool up) {
    const auto value = platform::basic::ValChecked(platform::basic::Trim(text));
    if (!value) return text;
    double v = *value;
    if (up) v += 1;
    if (!up && v > 1) v -= 1;
    return platform::basic::CStr(v);
}

} // namespace resultdoc
