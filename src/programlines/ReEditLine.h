#pragma once
// The value line of a re-edit step (a stored element's values changed): its
// twelve new values in millimetres and the work system, then the element's
// number. The teaching writes it by this description, and the check before a
// run and the replay read it by the same one, so that a line the replay
// would refuse is refused before the run. Stored programs hold this form.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace partprogram {

// The numbers a stored element may have.
inline constexpr int16_t kStoredElementFirst = 1;
inline constexpr int16_t kStoredElementLast = 1000;

struct ReEditLine {
    std::array<double, 12> mm{};
    int16_t no = 0;
};

// The line: each value as a single-precision number with "." as the decimal
// mark, then the number, joined by "," and ended by one blank.
std::string ReEditLineText(const ReEditLine& v);

// A line read back: exactly thirteen numbers separated by "," or blanks (a
// run of them counts as one), the last a stored element's number. Nullopt
// for anything else.
std::optional<ReEditLine> ReadReEditLine(std::string_view line);

// A stored element's number: digits alone (at most six, blanks around them
// dropped) from kStoredElementFirst to kStoredElementLast.
std::optional<int16_t> ReadStoredElementNumber(std::string_view text);

} // namespace partprogram
