#pragma once
// Printed forms of result values: column texts padded by magnitude, and
// angles as decimal degrees or degrees:minutes:seconds.
#include <string>

namespace kernel {

// The settings the texts depend on.
struct NumberTextSettings {
    // Pattern of result values ([SYSTEM] Decimals 2..5); 4 decimals by default.
    std::string DecimalFmt = "   0.0000   ";
    // Decimal separator of the system's number settings, used in the output.
    char DecimalSeparator = '.';
    // The system-settings dialog's decimal-degrees option (Option6).
    bool DecimalDegrees = false;
};

// The pattern for 2..5 decimals (the 4-decimal one outside that range).
std::string DecimalFmtFor(int decimals);

// The value read from `valueText` ("." as decimal mark, leading number only,
// 0 when there is none) through `pattern`, padded so that positive values
// below 1000 line up: two blanks before the pattern below 10, one below 100.
// A negative value is centred in 9 characters after one blank.
std::string PadNumText(const std::string& valueText, const std::string& pattern,
                       char decimalSeparator = '.');
// The same with one blank less in front.
std::string PadNumText2(const std::string& valueText, const std::string& pattern,
                        char decimalSeparator = '.');

// An angle in degrees: PadNumText of its 7 significant digits when decimal
// degrees are chosen, else "ddd:mm:ss" right-aligned in at least 6
// characters for the degrees, seconds cut (not rounded), and three blanks.
std::string FormatAngleText(const float& angle, const NumberTextSettings& settings);

} // namespace kernel
