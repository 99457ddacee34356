#pragma once
// The one syntax of part-program lines, shared by the teach recorder, the
// list window, the save and load routines and the interpreter: number forms,
// step headers with their counts, references and output items, and the line
// kinds that decide what a run executes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace partprogram {

// Message shown when a line cannot be read (a reference that is no whole
// number, more than kMaxReferences references, a line the run cannot execute).
inline constexpr int kMsgBadLine = 1405;
// Message shown when a reference range ends below its start.
inline constexpr int kMsgBackwardRange = 1471;
// Most references one header may name.
inline constexpr size_t kMaxReferences = 500;
// Each reference token keeps this many characters.
inline constexpr size_t kReferenceTokenChars = 5;

// ---------------------------------------------------------------- numbers

// "3", "12.345", "0.25", "-1.5": the number with nothing before it but "-".
std::string PlainText(double v);
// " 3", " 12.345", " .25", "-1.5": a blank before values that are not negative.
std::string SignedText(double v);

// ---------------------------------------------------------------- references

// The reference list of a step header: "R" and the recalled element numbers in
// recall order, runs of three or more (and a run of two at the end) joined by
// "-": {3,4,7} -> "R3, 4, 7", {3,4,5,9} -> "R3- 5, 9", {3,4} -> "R3- 4".
// An empty list (elements taken from the element stack) is a bare "R".
std::string WriteReferences(const std::vector<int>& numbers);

struct References {
    bool present = false;     // the header has an "R" before its first "/"
    std::vector<int> numbers; // in recall order; empty with `present`: take the stack
    int message = 0;          // 0, kMsgBackwardRange or kMsgBadLine: nothing is recalled
    std::string Why;          // what was wrong, for the message
};

// Reads the references of an (upper-cased) header. Tokens end at ",", "-" or
// "/"; each keeps its first kReferenceTokenChars characters and must then be a
// whole number (blanks around it allowed). A token followed by "-" starts a
// range that the next token ends.
References ReadReferences(std::string_view header);

// ---------------------------------------------------------------- step headers

struct HeaderFields {
    std::string code;            // the three-character command code
    int takenCount = 0;          // points the command took (MeasuPtCount)
    int minCount = 0;            // its minimum count (MinPointCount)
    bool openCount = false;      // taken with an open point count: written ".0"
    bool recalled = false;       // the command used recalled elements
    std::vector<int> references; // their numbers; empty: taken from the element stack
    std::string items;           // the output-item text, beginning with "/" when any
};

// "#" + code [+ "." + count] [+ "R" + references] + items. Code 514 writes
// "#514" alone.
std::string BuildStepHeader(const HeaderFields& fields);

struct StepHeader {
    std::string code;                 // characters 2 to 4, upper-cased
    std::optional<std::string> count; // text after "." at character 5, up to "R" or "/"
    References references;
    std::optional<std::string> items; // text from the first "/"; none: nothing ticked
};

// Splits a header ("#..." with leading blanks already removed). The whole
// header is upper-cased before the references and items are read.
StepHeader ParseStepHeader(std::string_view line);

// The point count a header's count gives a command: a count greater than
// `minCount` (and at most `maxCount`) becomes the point count, any other count
// (0, a smaller one, a text without a number) gives the minimum.
int PointCountFromHeader(const std::optional<std::string>& count, int minCount, int maxCount);

// ---------------------------------------------------------------- line kinds

enum class LineKind {
    StepHeader, // "#"
    Tolerance,  // "*"
    Memo,       // "MEMO"
    Recall,     // "RECALL"
    Motion,     // "G"
    Relative,   // "R" (other than "RECALL")
    ImageTool,  // "["
    Parameter,  // anything else: a parameter line of the header above
};

// The kind of a line as stored (case-sensitive, first characters).
LineKind KindOf(std::string_view stored);

// True when the run executes the line on its own: it begins with "#", "*", "G",
// "R" or "[" or with "MEMO".
bool RunsOnItsOwn(std::string_view stored);

// True when the line ends the parameter lines of the header above it: it
// begins with "#", "*", "G" or "R", or with "MEMO". A "[" line does not.
bool EndsParameters(std::string_view stored);

// True for the lines a run passes over without executing them: an empty line
// (or one of blanks), a "RECALL" mark, and a "*" line while the current
// command gives no result to judge (GivesResult in CommandTable.h).
bool RunPassesOver(std::string_view stored, std::string_view currentCode);

// ---------------------------------------------------------------- other lines

struct ToleranceLine {
    std::string label; // characters 2 and 3
    std::string nominal, upper, lower;
};
// "*" + label + two blanks + nominal + ";" + upper + ";" + lower + "*".
std::string WriteToleranceLine(const ToleranceLine& t);
// The label and the three values, each ending at ";" or "*".
ToleranceLine ReadToleranceLine(std::string_view line);
// The output-item code of a tolerance line's label ("X " -> "X", "XD" ->
// ",X", "LC" -> ":LC"); nullopt for a label that names no item.
std::optional<std::string> ToleranceItemCode(std::string_view label);

// The rows of element memory a "MEMO" line may name.
inline constexpr int kFirstMemoRow = 1;
inline constexpr int kLastMemoRow = 1000;
// The address numbers of the coordinate-system store: a store takes a number
// above 0 up to kLastStoreAddress, a recall one below it; only whole numbers
// have a row.
inline constexpr int kLastStoreAddress = 20;

// "MEMO " + number as typed.
std::string WriteMemoLine(std::string_view number);
// The element number from character 6 (character 5 is skipped: "MEMO12" names
// element 2); nullopt when it is no whole number.
std::optional<int> ReadMemoLine(std::string_view line);

// The tip number after "#512."; nullopt when it is no whole number.
std::optional<int> ReadTipNumber(std::string_view header);

// ---------------------------------------------------------------- parameter lines

// The working plane of a 511 parameter line: 1 to 4 after leading blanks are
// removed; nullopt for another text (the plane dialog then decides).
std::optional<int> ReadWorkPlane(std::string_view line);

} // namespace partprogram
