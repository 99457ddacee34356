// 1-based text functions of the old runtime. Character positions count UTF-8
// sequences (a character begins at every byte that is not 10xxxxxx); the ...B
// forms count bytes.
#include "platform/basic/Basic.h"
#include "platform/basic/NoCase.h"

namespace platform::basic {
namespace {

bool startsChar(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Byte offset of the 0-based character `index` (s.size() when past the end).
size_t byteOfChar(std::string_view s, size_t index) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (startsChar(s[i])) {
            if (chars == index) return i;
            ++chars;
        }
    }
    return s.size();
}

// Counts the characters that begin before byte `byte`, so for the first byte of a character it
// gives that character's 0-based index, the inverse of byteOfChar.
size_t charOfByte(std::string_view s, size_t byte) {
    size_t chars = 0;
    for (size_t i = 0; i < byte && i < s.size(); ++i)
        if (startsChar(s[i])) ++chars;
    return chars;
}

// Changes ASCII letters alone; bytes of multi-byte sequences pass through, so text keeps its byte
// length.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesAt(std::string_view s, size_t at, std::string_view find, CompareMethod compare) {
    if (at + find.size() > s.size()) return false;
    for (size_t i = 0; i < find.size(); ++i) {
        char a = s[at + i], b = find[i];
        if (compare == vbTextCompare ? lower(a) != lower(b) : a != b) return false;
    }
    return true;
}

// Byte offset of the first match at or after byte `from`, npos when none.
size_t findFrom(std::string_view s, std::string_view find, size_t from, CompareMethod compare) {
    if (compare == vbBinaryCompare) return s.find(find, from);
    // The sum on the left avoids s.size() - find.size(), which would wrap around when `find` is
    // the longer one.
    for (size_t i = from; i + find.size() <= s.size(); ++i)
        if (matchesAt(s, i, find, compare)) return i;
    return std::string_view::npos;
}

void checkStart(long start) {
    if (start < 1) throw InvalidCallError();
}
void checkLength(long length) {
    if (length < 0) throw InvalidCallError();
}

} // namespace

size_t Len(std::string_view s) {
    return charOfByte(s, s.size());
}

std::string Mid(std::string_view s, long start) {
    checkStart(start);
    // A start past the end gives offset s.size(), for which substr returns an empty view instead
    // of throwing. In "aéb", start 3 is index 2, byte 3, giving "b".
    return std::string(s.substr(byteOfChar(s, static_cast<size_t>(start - 1))));
}

std::string Mid(std::string_view s, long start, long length) {
    checkStart(start);
    checkLength(length);
    size_t from = byteOfChar(s, static_cast<size_t>(start - 1));
    std::string_view rest = s.substr(from);
    // The length is counted within `rest`, so start and length are never added and cannot
    // overflow; a length beyond the end takes all of `rest`.
    return std::string(rest.substr(0, byteOfChar(rest, static_cast<size_t>(length))));
}

std::string Left(std::string_view s, long length) {
    checkLength(length);
    return std::string(s.substr(0, byteOfChar(s, static_cast<size_t>(length))));
}

std::string Right(std::string_view s, long length) {
    checkLength(length);
    size_t n = Len(s);
    // Returning here keeps n - length below from wrapping around. For "aéb" and length 2, n is 3,
    // and the cut falls at index 1, byte 1, giving "éb".
    if (static_cast<size_t>(length) >= n) return std::string(s);
    return std::string(s.substr(byteOfChar(s, n - static_cast<size_t>(length))));
}

long InStr(std::string_view s, std::string_view find, CompareMethod compare) {
    return InStr(1, s, find, compare);
}

long InStr(long start, std::string_view s, std::string_view find, CompareMethod compare) {
    checkStart(start);
    // An empty `s` gives 0 even when `find` is empty too, but a start below 1 has already thrown.
    if (s.empty()) return 0;
    size_t n = Len(s);
    // An empty `find` may also start just past the last character: in "abc" start 4 returns 4,
    // start 5 returns 0.
    if (static_cast<size_t>(start) > n + (find.empty() ? 1 : 0)) return 0;
    if (find.empty()) return start;
    size_t at = findFrom(s, find, byteOfChar(s, static_cast<size_t>(start - 1)), compare);
    // The match is a byte offset and is turned back into a 1-based position: "a" in "éa" is found
    // at byte 2, one character begins before it, so the result is 2.
    return at == std::string_view::npos ? 0 : static_cast<long>(charOfByte(s, at)) + 1;
}

std::string LTrim(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
    // RTrim's temporary lives until LTrim has copied its result out, so no view outlives it.
    return LTrim(RTrim(s));
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Unequal byte lengths settle it, since lower maps one byte to one byte.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string Space(long count) {
    return RepeatChar(count, ' ');
}

std::string RepeatChar(long count, char c) {
    checkLength(count);
    return std::string(static_cast<size_t>(count), c);
}

std::string LSet(std::string_view s, long width) {
    checkLength(width);
    size_t n = Len(s), w = static_cast<size_t>(width);
    // Text that is too long keeps its left characters, and w - n below cannot wrap around.
    if (n >= w) return Left(s, width);
    return std::string(s) + std::string(w - n, ' ');
}

std::string RSet(std::string_view s, long width) {
    checkLength(width);
    size_t n = Len(s), w = static_cast<size_t>(width);
    // Overlong text is cut on the right here too: "abcde" at width 3 gives "abc", while "ab" at
    // width 4 gets two leading spaces.
    if (n >= w) return Left(s, width);
    return std::string(w - n, ' ') + std::string(s);
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
    // An empty `find` would match at `pos` without moving it, and the loop would never end.
    if (find.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    // The search resumes after the match in `s`, so inserted text is not searched again: "aaa"
    // with "aa" replaced by "b" gives "ba".
    for (size_t at; (at = s.find(find, pos)) != std::string_view::npos; pos = at + find.size()) {
        out.append(s.substr(pos, at - pos));
        out.append(with);
    }
    out.append(s.substr(pos));
    return out;
}

// Gives the byte length of the well-formed sequence at the front of `s`, or 0 when `s` is empty or
// starts with a malformed or cut-off one.
size_t Utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Narrowing the second byte refuses overlong forms after E0 and F0, surrogates after ED,
        // and values above U+10FFFF after F4.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first so that b(1) and the loop below never read past the end.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    while (!s.empty()) {
        size_t n = Utf8SequenceLength(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string ToValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        size_t n = Utf8SequenceLength(s);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping a single byte lets the next round resume at the nearest valid sequence: E2
            // 82 followed by "a" becomes two U+FFFD and "a".
            n = 1;
        } else {
            out.append(s.substr(0, n));
        }
        s.remove_prefix(n);
    }
    return out;
}

} // namespace platform::basic
