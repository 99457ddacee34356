#pragma once
// The motorised probe head's serial protocol and its part-program line:
// angle texts ("##0.0"), the turn command for the axes that differ from the
// head's last reply, the reply "A<a>B<b>" + CR, and the checker of a
// "G10 A<a> B<b>" line. Angles travel as text; A (tilt) runs 0..105 and B
// (rotation) -180..180, both in steps of 7.5 degrees.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lights::probehead {

inline constexpr double kStep = 7.5;
inline constexpr double kMaxA = 105, kMinA = 0, kMaxB = 180, kMinB = -180;

// "##0.0": 7.5 -> "7.5", -180 -> "-180.0", 0 -> "0.0".
std::string AngleText(double angle);
// The lists of the head window: A 0.0 .. 105.0 (15), B -180.0 .. 180.0 (49).
std::vector<std::string> AngleListA();
std::vector<std::string> AngleListB();
// The value of an angle text when it is a number on the head's 7.5-degree
// grid within the axis' range (A when `axisA`, else B); else nothing. A text
// that is no plain number ("0 or 1=1", "7.5x", "") gives nothing.
std::optional<double> AngleValue(std::string_view text, bool axisA);

// [Probe] settings, read when the head window loads.
struct ProbeSettings {
    int16_t ProbeType = 0;   // 1: a motorised probe head is present
    int16_t PH10PortNo = 1;  // serial port number of the head
    int32_t PH10Baud = 9600; // 32-bit, so that 38400 and above fit
    // Texts that could not be taken as they stand, for the operator.
    std::vector<std::string> refused;
};
ProbeSettings ReadProbeSettings(const std::string& iniFile);

// What PH10U sends for a and b (empty: leave that axis) when the head last
// reported `headA`, `headB`; compared as texts, so '-180' after '-180.0' is
// sent again. `want` is 0 (nothing to send), 1 (A), 2 (B) or 3 (both).
struct TurnCommand {
    int want = 0;
    std::string text;
};
TurnCommand PlanTurn(std::string_view a, std::string_view b, std::string_view headA,
                     std::string_view headB);

// A reply in the buffer of received characters.
struct HeadReply {
    enum Kind { Incomplete, Accepted, Rejected } kind = Incomplete;
    std::string a, b; // the angle texts of an accepted reply
};
// Complete once the buffer holds an "A", a "B" and a CR at or after the
// first "B"; a "?" anywhere rejects it, as does an "A" that comes after the
// first "B" or angle texts that are not angles on the head's grid. A "?"
// with a CR after it rejects even without angles (the head refused the
// command). Characters before the first "A" are ignored.
HeadReply ParseProbeHeadReply(std::string_view buffer);

// A text that begins with "0" must begin with "0."; none may begin with "+".
bool CheckAngleLead(std::string_view text);
// Length within the bounds and exactly one decimal.
bool CheckAngleDigits(std::string_view text, size_t minLength, size_t maxLength);
// A number within [min, max] on the 7.5-degree grid.
bool CheckAngleRange(std::string_view text, double max, double min);

// Checks a "G10 A<a> B<b>" line; on success gives back the texts to send,
// empty for an axis that already stands where the head last reported.
// False leaves a and b as they were.
bool PH10ParseStringManualInput(std::string_view text, std::string_view headA,
                                std::string_view headB, std::string& a, std::string& b);

} // namespace lights::probehead
