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

// The largest margin of field 1..3 (top, left, bottom), in cm.
inline constexpr std::array<double, 4> kMarginMax{0, 4, 3, 4};

// A margin's arrows: down takes 0.1 off while the margin is above 0, up
// adds 0.1 while it is below the field's largest; the result in the general
// number form (0.8 less 0.1 gives "0.7"), clamped to 0 and the largest. The
// text's leading number counts (none: 0); one beyond every number stays.
std::string StepMargin(const std::string& text, int field, bool up);
// The arrows of From, To and Copies: down takes 1 off while the value is
// above 1, up adds 1; the leading number counts as for the margins.
std::string StepCount(const std::string& text, bool up);

} // namespace resultdoc
