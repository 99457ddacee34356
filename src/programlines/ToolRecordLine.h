#pragma once
// Reading a taught tool record back: the record's code and its values, as
// the record writer puts them ("[" + code + blank-separated "0.000" numbers
// with "." as decimal mark + "]").
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace partprogram {

struct ToolRecordValues {
    std::string code;           // characters 2 and 3, blank-padded
    std::vector<double> values; // in the record's order
    // Value n (from 0); a value the record does not hold is 0.
    double operator[](size_t n) const { return n < values.size() ? values[n] : 0; }
};

// A value that is empty (two blanks in a row) or no number.
class RecordValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Splits a record line. A closing "]" is dropped when there is one; a line
// without it keeps its last value whole. Throws RecordValueError.
ToolRecordValues SplitToolRecord(const std::string& line);

// The kinds of tool a record places: "PT", "LI", "BX", "PA", "CI", "AR",
// "OB", "DR" and the focus window "FO". The tools place nothing for another.
bool IsToolRecordCode(std::string_view code);

// Why the tools cannot place a record ("[" line, or a "G02" focus line as its
// record): a value that is no number, or a kind no tool has; none when they
// can.
std::optional<std::string> ToolRecordUnread(const std::string& line);

// The record of a focus line: "G02 x1 y1 x2 y2 ..." as "[FO x1 y1 x2 y2 ...]".
std::string FocusLineRecord(const std::string& g02Line);

} // namespace partprogram
