/*
 * Writes and reads the text of part-program lines and sorts them into kinds by their first
 * characters. BuildStepHeader and ParseStepHeader are a pair, leaning on WriteReferences and
 * ReadReferences for the element list; tolerance and memo lines have their own pairs. KindOf is
 * the base of RunsOnItsOwn, EndsParameters and RunPassesOver, so a change there shifts all three.
 * The functions keep no state between calls, and readers report bad text through an empty
 * optional, a message number or empty fields.
 */
#include "programlines/ProgramLines.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <limits>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace codes = partprogram::codes;

namespace partprogram {

namespace b = platform::basic;

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr shortens itself to what `s` holds, so a text shorter than the prefix simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

// A whole number: digits with blanks around them, nothing else.
std::optional<int> WholeNumber(std::string_view text) {
    const std::string t = b::Trim(text);
    // Nine digits at most keep the sum below within an int: 999999999 fits, while ten digits might
    // not. Leading zeros count towards the nine, and a sign is refused like any other character.
    if (t.empty() || t.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::string PlainText(double v) {
    return b::CStr(v);
}

std::string SignedText(double v) {
    return b::Str(v);
}

std::string WriteReferences(const std::vector<int>& numbers) {
    std::string out = "R";
    if (numbers.empty()) return out;
    out += PlainText(numbers[0]);
    // Counts the successors passed since the last number written, which are still owed to the
    // text. {1,2,3,7,8} writes "R1", counts 2 and 3, writes "- 3, 7" on meeting 7, then counts 8
    // and closes with "- 8": "R1- 3, 7- 8". A repeated or falling number ends a run.
    int run = 0;
    for (size_t k = 1; k < numbers.size(); ++k) {
        const int n = numbers[k];
        const int p = numbers[k - 1];
        if (n == p + 1) {
            ++run;
        } else if (run == 0) {
            out += "," + SignedText(n);
        } else if (run == 1) {
            // A run of just two inside the list is written as two single numbers, so the one held
            // back comes out before the new one.
            out += "," + SignedText(p) + "," + SignedText(n);
            run = 0;
        } else {
            out += "-" + SignedText(p) + "," + SignedText(n);
            run = 0;
        }
        // A run still open at the last number has no later number to close it, so it is closed
        // here, even when it is only two long.
        if (k + 1 == numbers.size() && run > 0) out += "-" + SignedText(n);
    }
    return out;
}

References ReadReferences(std::string_view header) {
    References refs;
    const size_t r = header.find('R');
    const size_t slash = header.find('/');
    if (r == std::string_view::npos || (slash != std::string_view::npos && slash < r)) return refs;
    refs.present = true;
    const size_t end = slash == std::string_view::npos ? header.size() : slash;
    const std::string_view list = header.substr(r + 1, end - r - 1);
    if (b::Trim(list).empty()) return refs; // bare "R": the element stack

    struct Token {
        std::string_view text;
        char end;
    };
    std::vector<Token> tokens;
    size_t start = 0;
    // Runs one step past the text so that the last token is stored as well, with '\0' as its end.
    // "3," therefore gives "3" and an empty token, and the empty one is refused.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',' || list[i] == '-') {
            tokens.push_back({list.substr(start, i - start), i == list.size() ? '\0' : list[i]});
            start = i + 1;
        }
    }
    auto fail = [&refs](int message, std::string why) {
        // Drops what was already read, so no part of a bad list is recalled. `present` stays true,
        // which looks like a bare "R"; callers must look at `message` before taking an empty list
        // as the element stack.
        refs.numbers.clear();
        refs.message = message;
        refs.Why = std::move(why);
        return refs;
    };
    // A number whose kept characters read as another number than the one
    // written ("200002" keeps "20000") is refused as written.
    auto number = [](std::string_view token) -> std::optional<int> {
        // Blanks count among the kept characters: " 12345" keeps " 1234", which reads as 1234 and
        // not 12345, so it is refused.
        const auto kept = WholeNumber(token.substr(0, kReferenceTokenChars));
        if (kept && token.size() > kReferenceTokenChars && WholeNumber(token) != kept)
            return std::nullopt;
        return kept;
    };
    auto notNumber = [](std::string_view token) {
        const std::string written = b::Trim(token);
        // A token that is a whole number and still came here was too long for the kept characters,
        // so it gets its own reason.
        if (WholeNumber(written))
            return "\"" + written +
                   "\" is no element number a step can name: a reference "
                   "keeps its first " +
                   std::to_string(kReferenceTokenChars) + " characters";
        if (written.empty())
            return std::string("a reference is empty: a \",\" or \"-\" with no element "
                               "number beside it");
        return "\"" + std::string(token) + "\" is no element number";
    };
    // Elements are numbered from 1.
    auto noElement = [](int n) {
        return "element " + std::to_string(n) + " is no element: elements are numbered from 1";
    };
    for (size_t t = 0; t < tokens.size(); ++t) {
        const auto first = number(tokens[t].text);
        if (!first) return fail(kMsgBadLine, notNumber(tokens[t].text));
        if (*first < 1) return fail(kMsgBadLine, noElement(*first));
        if (tokens[t].end != '-') {
            if (refs.numbers.size() >= kMaxReferences)
                return fail(kMsgBadLine, "more than 500 references");
            refs.numbers.push_back(*first);
            continue;
        }
        if (t + 1 >= tokens.size()) return fail(kMsgBadLine, "a range without its end");
        const auto last = number(tokens[++t].text);
        if (!last) return fail(kMsgBadLine, notNumber(tokens[t].text));
        // Equal ends are allowed and give one element. As `first` is at least 1, passing this test
        // also proves `last` is a valid element number.
        if (*last < *first)
            return fail(kMsgBackwardRange, "the range " + std::to_string(*first) + " to " +
                                               std::to_string(*last) + " runs backwards");
        if (tokens[t].end == '-')
            return fail(kMsgBadLine,
                        "the range from " + std::to_string(*first) +
                            " has a second \"-\": a range is its first and last element "
                            "joined by one \"-\"");
        for (int n = *first; n <= *last; ++n) {
            // Tested for each element, so a range such as 1-99999 stops at the limit instead of
            // filling the list first. Singles and earlier ranges count towards the same 500.
            if (refs.numbers.size() >= kMaxReferences)
                return fail(kMsgBadLine, "more than 500 references");
            refs.numbers.push_back(n);
        }
    }
    return refs;
}

std::string BuildStepHeader(const HeaderFields& f) {
    std::string out = "#" + f.code;
    if (f.code == codes::kMachineCoordSys) return out;
    // ".0" reads back as the minimum count through PointCountFromHeader. A count equal to the
    // minimum is left out. With 6 points taken, a minimum of 3, references {3,4,5} and items "/X",
    // the code is followed by ".6R3- 5/X".
    if (f.openCount)
        out += ".0";
    else if (f.takenCount != f.minCount)
        out += "." + PlainText(f.takenCount);
    if (f.recalled) out += WriteReferences(f.references);
    out += f.items;
    return out;
}

StepHeader ParseStepHeader(std::string_view line) {
    const std::string header = b::UCase(line);
    StepHeader h;
    h.code = b::Mid(header, 2, 3);
    if (header.size() > 4 && header[4] == '.') {
        // The search starts after the ".", so an "R" in the code cannot cut the count short. A "."
        // with nothing behind it gives an empty count, not a missing one.
        const size_t end = header.find_first_of("R/", 5);
        h.count = header.substr(5, end == std::string::npos ? std::string::npos : end - 5);
    }
    h.references = ReadReferences(header);
    const size_t slash = header.find('/');
    if (slash != std::string::npos) h.items = header.substr(slash);
    return h;
}

int PointCountFromHeader(const std::optional<std::string>& count, int minCount, int maxCount) {
    if (!count) return minCount;
    const double v = b::ValChecked(*count).value_or(minCount);
    // The range is tested on the double before the cast, which then drops any fraction. With
    // limits 3 and 10, "5.9" gives 5, while "12" falls back to 3, not to 10.
    if (v > minCount && v <= maxCount) return static_cast<int>(v);
    return minCount;
}

LineKind KindOf(std::string_view stored) {
    if (stored.empty()) return LineKind::Parameter;
    if (StartsWith(stored, "MEMO")) return LineKind::Memo;
    // Must come before the switch, where the "R" alone would make a "RECALL" mark a relative line
    // and the run would no longer pass over it.
    if (StartsWith(stored, "RECALL")) return LineKind::Recall;
    switch (stored[0]) {
    case '#':
        return LineKind::StepHeader;
    case '*':
        return LineKind::Tolerance;
    case 'G':
        return LineKind::Motion;
    case 'R':
        return LineKind::Relative;
    case '[':
        return LineKind::ImageTool;
    default:
        return LineKind::Parameter;
    }
}

bool RunsOnItsOwn(std::string_view stored) {
    return KindOf(stored) != LineKind::Parameter;
}

bool EndsParameters(std::string_view stored) {
    const LineKind k = KindOf(stored);
    // A "[" line thus runs on its own yet may stand among a step's parameter lines without closing
    // them.
    return k != LineKind::Parameter && k != LineKind::ImageTool;
}

bool RunPassesOver(std::string_view stored, std::string_view currentCode) {
    // Comes first because stored[0] below needs a line that is not empty.
    if (b::Trim(stored).empty()) return true;
    if (KindOf(stored) == LineKind::Recall) return true;
    return stored[0] == '*' && !GivesResult(currentCode);
}

std::string WriteToleranceLine(const ToleranceLine& t) {
    return "*" + t.label + "  " + t.nominal + ";" + t.upper + ";" + t.lower + "*";
}

ToleranceLine ReadToleranceLine(std::string_view line) {
    ToleranceLine t;
    t.label = b::Mid(line, 2, 2);
    std::string* fields[] = {&t.nominal, &t.upper, &t.lower};
    // Counted from 0, this is the place after "*" and the two label characters. "*X
    // 10;0.1;-0.1*" gives label "X ", then "10", "0.1" and "-0.1". On a line that stops early the
    // remaining values stay empty.
    size_t pos = 3;
    for (std::string* f : fields) {
        if (pos > line.size()) break;
        const size_t end = line.find_first_of(";*", pos);
        *f = b::Trim(
            line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return t;
}

std::optional<std::string> ToleranceItemCode(std::string_view label) {
    static const char* const table[][2] = {
        {"X ", "X"},   {"Y ", "Y"},   {"Z ", "Z"},   {"I ", "I"},   {"J ", "J"},   {"K ", "K"},
        {"U ", "U"},   {"D ", "D"},   {"D2", "G"},   {"E ", "E"},   {"A ", "A"},   {"B ", "B"},
        {"C ", "C"},   {"W ", "W"},   {"Q ", "Q"},   {"L ", "L"},   {"S ", "S"},   {"R ", "R"},
        {"T ", "T"},   {"F ", "F"},   {"P ", "P"},   {"V ", "V"},   {"N ", "N"},   {"XD", ",X"},
        {"YD", ",Y"},  {"ZD", ",Z"},  {"ID", ",I"},  {"JD", ",J"},  {"KD", ",K"},  {"UD", ",U"},
        {"AD", ",A"},  {"BD", ",B"},  {"QD", ",Q"},  {"LD", ",L"},  {"SD", ",S"},  {"LC", ":LC"},
        {"LS", ":LS"}, {"LL", ":LL"}, {"SC", ":SC"}, {"SS", ":SS"}, {"SL", ":SL"}, {"CA", ":CA"},
        {"WA", ":WA"}, {"PA", ":PA"}, {"VT", ":VT"}, {"NN", ":NN"}};
    for (const auto& row : table)
        if (label == row[0]) return std::string(row[1]);
    return std::nullopt;
}

std::string WriteMemoLine(std::string_view number) {
    return "MEMO " + std::string(number);
}

std::optional<int> ReadMemoLine(std::string_view line) {
    // Below six characters there is nothing after the skipped one. The row limits are not applied
    // here: "MEMO 0" gives 0 and "MEMO 5000" gives 5000, so the caller has to hold them to
    // kFirstMemoRow and kLastMemoRow.
    if (line.size() < 6) return std::nullopt;
    return WholeNumber(line.substr(5));
}

std::optional<int> ReadTipNumber(std::string_view header) {
    if (header.size() < 6 || header[4] != '.') return std::nullopt;
    // The whole rest of the header must be the number: "#512.3" gives 3, but "#512.3/X" gives
    // nothing. The code itself is not looked at.
    return WholeNumber(header.substr(5));
}

std::optional<int> ReadWorkPlane(std::string_view line) {
    const std::string t = b::Trim(line);
    // Exactly one character is accepted, so "01" and "12" are refused as well as "5".
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '4') return t[0] - '0';
    return std::nullopt;
}

} // namespace partprogram
