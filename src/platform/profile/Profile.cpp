#include "platform/profile/Profile.h"
#include "platform/profile/ReadWatch.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/NoCase.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform::profile {
namespace {

// Blanks as the profile functions see them around names and values.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The callers pass C strings: a NUL ends the text.
std::string_view untilNul(std::string_view s) {
    auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// At most `count` characters of `s`; a character is one UTF-8 sequence, so a
// cut never leaves half a character behind.
// The first `count` characters: UTF-8 sequences, and every byte that begins
// none (a stray continuation byte, a code page's byte) one character of its
// own, so no value runs past its buffer.
std::string firstChars(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t chars = 0; i < s.size() && chars < count; ++chars)
        i += std::max<size_t>(basic::Utf8SequenceLength(s.substr(i)), 1);
    return std::string(s.substr(0, i));
}

// One line of the file as it stands, with what the reader makes of it.
struct Line {
    std::string_view text; // without its line end
    std::string_view end;  // "\r\n", "\n" or "" for a last line without one
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;  // section or key name, blanks removed
    std::string_view value; // key value, blanks removed
    size_t valueStart = 0;  // offset of the character after '=' in text
};

std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    // A byte-order mark that an editor put in front stays in the file but is
    // no part of the first line's text.
    size_t pos = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, nl - pos);
            line.end = bytes.substr(nl, 1);
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.remove_suffix(1);
                line.end = bytes.substr(nl - 1, 2);
            }
            pos = nl + 1;
        }
        std::string_view t = trimmed(line.text);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.kind = Line::Section;
                line.name = trimmed(t.substr(1, close - 1));
            }
        } else if (size_t eq = line.text.find('='); eq != std::string_view::npos) {
            line.kind = Line::Key;
            line.name = trimmed(line.text.substr(0, eq));
            line.value = trimmed(line.text.substr(eq + 1));
            line.valueStart = eq + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// Index of the first key line named `key` in any section named `section`;
// -1 when there is none.
long findKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.kind == Line::Section)
            inSection = platform::basic::EqualsNoCase(l.name, section);
        else if (inSection && l.kind == Line::Key && platform::basic::EqualsNoCase(l.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

// A value in matching quotes is returned without them, as the profile
// functions do, so a value can keep its outer blanks.
std::string_view unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool isBareName(std::string_view fileName) {
    return fileName.find('/') == std::string_view::npos;
}

} // namespace

fs::path ResolveProfilePath(std::string_view fileName) {
    fileName = untilNul(fileName);
    if (isBareName(fileName)) return files::FindNoCase(files::SystemFolder(), fileName);
    return fs::path(std::string(fileName));
}

namespace {
ReadWatch& readWatch() {
    static ReadWatch w;
    return w;
}
} // namespace

ReadWatch SetReadWatch(ReadWatch watch) {
    return std::exchange(readWatch(), std::move(watch));
}

ProfileText GetProfileText(std::string_view section, std::string_view key,
                           std::string_view defaultText, int bufferLength,
                           std::string_view fileName) {
    if (readWatch()) readWatch()(section, key, fileName);
    if (bufferLength <= 0) return {};
    const size_t room = static_cast<size_t>(bufferLength) - 1;
    section = trimmed(untilNul(section));
    key = trimmed(untilNul(key));

    std::optional<std::string> bytes;
    if (!untilNul(fileName).empty()) bytes = files::ReadWholeFile(ResolveProfilePath(fileName));
    if (bytes) {
        auto lines = splitLines(*bytes);
        long at = findKey(lines, section, key);
        if (at >= 0) {
            const std::string_view whole = untilNul(unquoted(lines[at].value));
            return {firstChars(whole, room), std::string(whole)};
        }
    }
    // The default loses its trailing blanks, as with the profile functions.
    // It is the reader's own text: cut to its buffer it reads as it always
    // has, so it counts as whole.
    std::string_view def = untilNul(defaultText);
    while (!def.empty() && def.back() == ' ')
        def.remove_suffix(1);
    std::string cut = firstChars(def, room);
    return {cut, cut};
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, int bufferLength,
                                    std::string_view fileName) {
    return GetProfileText(section, key, defaultText, bufferLength, fileName).read;
}

bool CutKeepsNumber(std::string_view read, std::string_view whole) {
    if (read.size() == whole.size()) return true;
    const auto cut = basic::ValChecked(read), all = basic::ValChecked(whole);
    return cut && all && *cut == *all;
}

double GetProfileNumber(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName) {
    const ProfileText text = GetProfileText(section, key, defaultText, bufferLength, fileName);
    if (CutKeepsNumber(text.read, text.whole))
        if (const auto v = basic::ValChecked(text.read)) return *v;
    const double used = basic::ValOr(defaultText, 0);
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.10g", used);
    NoteReplacedSetting(fileName, section, key, text.whole, shown);
    return used;
}

namespace {
WriteFailureReporter& reporter() {
    static WriteFailureReporter r;
    return r;
}

bool writeFailed(const fs::path& path, const std::string& reason) {
    if (reporter()) reporter()(path, reason);
    return false;
}
} // namespace

WriteFailureReporter SetWriteFailureReporter(WriteFailureReporter r) {
    return std::exchange(reporter(), std::move(r));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName) {
    section = untilNul(section);
    key = untilNul(key);
    value = untilNul(value);
    fileName = untilNul(fileName);
    // A line break would start a line of its own, and a key with '=' or a
    // leading '[' would read back as something else: such a write would
    // change other settings, so it is refused and the file stays as it is.
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != s.npos; };
    std::string_view sectionName = trimmed(section), keyName = trimmed(key);
    if (fileName.empty() || sectionName.empty() || keyName.empty() || hasBreak(section) ||
        hasBreak(key) || hasBreak(value) || key.find('=') != key.npos || keyName.front() == '[')
        return false;

    fs::path path = ResolveProfilePath(fileName);
    std::error_code ec;
    // A settings file that is a link stays a link: the target is replaced.
    if (fs::is_symlink(path, ec)) {
        fs::path target = fs::weakly_canonical(path, ec);
        if (!ec) path = target;
    }
    std::string old, error;
    if (fs::exists(path, ec)) {
        auto bytes = files::ReadWholeFile(path, &error);
        if (!bytes) return writeFailed(path, error); // never write over a file we could not read
        old = std::move(*bytes);
    } else if (ec) {
        return writeFailed(path, ec.message());
    }

    auto lines = splitLines(old);
    std::string eol = old.find("\r\n") != std::string::npos ? "\r\n"
                      : old.find('\n') != std::string::npos ? "\n"
                                                            : "\r\n";
    std::string out;
    out.reserve(old.size() + section.size() + key.size() + value.size() + 8);
    if (std::string_view(old).substr(0, 3) == "\xEF\xBB\xBF") out = old.substr(0, 3);
    auto emit = [&](const Line& l) {
        out.append(l.text);
        out.append(l.end);
    };
    // Make sure the text so far ends with a line end before adding a line.
    const size_t bomSize = out.size();
    auto endLine = [&]() {
        if (out.size() > bomSize && out.back() != '\n') out += eol;
    };
    const std::string newKeyLine = std::string(key) + "=" + std::string(value);

    long at = findKey(lines, sectionName, keyName);
    if (at >= 0) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (static_cast<long>(i) == at) {
                // Keep the key as the file spells it; only the value changes.
                out.append(lines[i].text.substr(0, lines[i].valueStart));
                out.append(value);
                out.append(lines[i].end);
            } else {
                emit(lines[i]);
            }
        }
    } else {
        // New key: after the last non-blank line of the first section of
        // that name; new section: at the end, after one blank line.
        long sectionAt = -1, insertAfter = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            if (l.kind == Line::Section) {
                if (sectionAt >= 0) break;
                if (platform::basic::EqualsNoCase(l.name, sectionName))
                    insertAfter = sectionAt = static_cast<long>(i);
            } else if (sectionAt >= 0 && !trimmed(l.text).empty()) {
                insertAfter = static_cast<long>(i);
            }
        }
        if (sectionAt >= 0) {
            for (size_t i = 0; i < lines.size(); ++i) {
                emit(lines[i]);
                if (static_cast<long>(i) == insertAfter) {
                    endLine();
                    out += newKeyLine + eol;
                }
            }
        } else {
            for (const Line& l : lines)
                emit(l);
            endLine();
            if (!lines.empty() && !trimmed(lines.back().text).empty()) out += eol;
            out += "[" + std::string(section) + "]" + eol + newKeyLine + eol;
        }
    }
    if (out == old && fs::exists(path, ec)) return true;
    return files::ReplaceFile(path, out, &error) || writeFailed(path, error);
}

} // namespace platform::profile
