#pragma once
// A result file cut at a byte, and what its layout tells of the cut: the
// line the read is refused on, or that it opens as the blocks before the
// cut. A cut inside a line, or inside its line end, is refused on that line.
// A cut after whole lines is told, on the last of them, except at the places
// the README lists: right after a heading line; after a text line of a block
// that has shown no section marker yet, unless the block opens with the lines
// a key-in typed; after a block's last line (the next line names a block or
// is the empty line of a removed one); after an empty detail line, which
// reads as the detail's bare end tag.
#include <algorithm>
#include <string>
#include <vector>

namespace resultcuts {

inline std::string WithoutLeadingBlanks(const std::string& s) {
    const size_t at = s.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : s.substr(at);
}

// The lines of a whole file whose line ends are `end`, without them.
inline std::vector<std::string> Lines(const std::string& whole, const std::string& end) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < whole.size();) {
        const size_t at = whole.find(end, from);
        lines.push_back(WithoutLeadingBlanks(whole.substr(from, at - from)));
        from = at == std::string::npos ? whole.size() : at + end.size();
    }
    return lines;
}

// The line a file cut after its first `k` whole lines (0 < k < lines) is
// refused on, or 0 where the cut cannot be told and the file opens.
inline int RefusedAfterLines(const std::vector<std::string>& lines, size_t k,
                             const std::vector<std::string>& keyinHeads) {
    const std::string& last = lines[k - 1];
    const std::string& next = lines[k];
    const int line = static_cast<int>(k);
    if (last.empty()) return 0;                                 // a removed block's line
    if (last[0] == 'N') return line;                            // a name without its heading
    if (last.rfind("#**", 0) == 0) return 0;                    // right after a heading
    if (next.empty() || next[0] == 'N') return 0;               // after a block's last line
    if (last == "#@@" || last == "#$$") return 0;               // an empty detail line
    if (last.rfind("#@@", 0) == 0 || last.rfind("#$$", 0) == 0) // a detail not ended
        return line;
    // A text line: told when the block showed its marker (its detail must
    // follow) or opens with a key-in's lines (its marker must follow).
    size_t first = k - 1;
    while (first > 0 && lines[first].rfind('N', 0) != 0)
        --first;
    bool marked = false;
    for (size_t i = first + 2; i < k; ++i)
        marked = marked || lines[i] == "#%%###";
    const std::string& opening = first + 2 < k ? lines[first + 2] : std::string();
    const bool keyin =
        opening.rfind("#%%", 0) == 0 &&
        std::find(keyinHeads.begin(), keyinHeads.end(), opening.substr(3)) != keyinHeads.end();
    return marked || keyin ? line : 0;
}

// The line a file with line ends `end` cut after its first `p` bytes is
// refused on, or 0 where it opens.
inline int RefusedAt(const std::string& whole, const std::string& end, size_t p,
                     const std::vector<std::string>& keyinHeads) {
    const std::string cut = whole.substr(0, p);
    size_t ends = 0;
    for (size_t at = cut.find(end); at != std::string::npos; at = cut.find(end, at + end.size()))
        ++ends;
    const bool atLineEnd =
        cut.size() >= end.size() && cut.compare(cut.size() - end.size(), end.size(), end) == 0;
    if (!atLineEnd) return static_cast<int>(ends) + 1;
    return RefusedAfterLines(Lines(whole, end), ends, keyinHeads);
}

} // namespace resultcuts
