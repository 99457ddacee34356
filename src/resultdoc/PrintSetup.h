#pragma once
// The checks of the print setup dialog: a user name, margins of digits and
// ".", a range and a number of copies of digits that fit the 16-bit fields
// and make a range.
#include <array>
#include <cstdint>
#include <string>

namespace resultdoc {

struct PrintSetupFields {
    std::string userName;
    std::array<std::string, 3> margins; // top, left, bottom (cm)
    std::array<std::string, 3> scope;   // From, To, Copies
};

struct PrintSetupCheck {
    int16_t message = 0; // catalogue message to show, 0 for a literal text
    std::string text;    // literal text when message is 0
    int field = 0;       // 1..3 margin field, 4..6 scope field to focus, 0 none
    bool ok() const { return message == 0 && text.empty(); }
};

inline constexpr int16_t kMsgNoUserName = 1478;
inline constexpr int16_t kMsgMarginChars = 1479;
inline constexpr int16_t kMsgScopeTooLarge = 1636;

// The checks of Preview (user name, characters); with `forPrint` also the
// numbers OK needs: each at most 32767, copies and To above 0, From above 0
// and not above To.
PrintSetupCheck CheckPrintSetup(const PrintSetupFields& fields, bool forPrint);

} // namespace resultdoc
