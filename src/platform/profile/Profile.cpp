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

namespace {

// The bytes of a settings file as text; nullopt for no file, or with
// `problem` set when the file is there but is no text the readers can take.
std::optional<std::string> ReadSettingsBytes(const fs::path& path,
                                             std::optional<SettingsFileProblem>& problem) {
    problem.reset();
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return std::nullopt;
    if (!fs::is_regular_file(st)) {
        problem = SettingsFileProblem{SettingsFileFault::NotAFile, {}};
        return std::nullopt;
    }
    // Judged by its size before anything is read: a file of megabytes is
    // never split into lines key after key.
    if (const auto size = fs::file_size(path, ec); !ec && size > kMaxSettingsFileBytes) {
        problem = SettingsFileProblem{SettingsFileFault::TooLarge, {}};
        return std::nullopt;
    }
    std::string error;
    auto bytes = files::ReadWholeFile(path, &error);
    if (!bytes) {
        if (!fs::exists(path, ec)) return std::nullopt; // gone meanwhile
        problem = SettingsFileProblem{SettingsFileFault::CannotRead, error};
        return std::nullopt;
    }
    if (bytes->size() > kMaxSettingsFileBytes) {
        problem = SettingsFileProblem{SettingsFileFault::TooLarge, {}};
        return std::nullopt;
    }
    // Text of the program has no zero byte; UTF-16 and UTF-32 text and
    // binary files have them (or a byte-order mark of their own).
    const std::string_view head = std::string_view(*bytes).substr(0, 2);
    if (bytes->find('\0') != std::string::npos || head == "\xFF\xFE" || head == "\xFE\xFF") {
        problem = SettingsFileProblem{SettingsFileFault::NotText, {}};
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<SettingsFileProblem> SettingsFileProblemOf(const fs::path& path) {
    std::optional<SettingsFileProblem> problem;
    ReadSettingsBytes(path, problem);
    return problem;
}

std::string DescribeSettingsFileProblem(const SettingsFileProblem& problem) {
    switch (problem.fault) {
    case SettingsFileFault::NotAFile:
        return "it is a folder or a device, not a file";
    case SettingsFileFault::TooLarge:
        return "it is larger than any settings file (over " +
               std::to_string(kMaxSettingsFileBytes / 1024) + " KB)";
    case SettingsFileFault::NotText:
        return "it is not plain text the program can read (it holds UTF-16 or binary data)";
    default:
        return problem.detail;
    }
}

std::string CutToBuffer(std::string_view value, int bufferLength) {
    if (bufferLength <= 0) return {};
    return firstChars(value, static_cast<size_t>(bufferLength) - 1);
}

fs::path ResolveProfilePath(std::string_view fileName) {
    fileName = untilNul(fileName);
    if (isBareName(fileName)) return files::FindNoCase(files::SystemFolder(), fileName);
    return fs::path(std::string(fileName));
}

ReadWatch& SettingsReadWatch() {
    static ReadWatch w;
    return w;
}

ProfileText GetProfileText(std::string_view section, std::string_view key,
                           std::string_view defaultText, int bufferLength,
                           std::string_view fileName) {
    if (const ReadWatch& watch = SettingsReadWatch()) watch(section, key, fileName);
    if (bufferLength <= 0) return {};
    const size_t room = static_cast<size_t>(bufferLength) - 1;
    section = trimmed(untilNul(section));
    key = trimmed(untilNul(key));

    std::optional<std::string> bytes;
    if (!untilNul(fileName).empty()) {
        const fs::path path = ResolveProfilePath(fileName);
        std::optional<SettingsFileProblem> problem;
        bytes = ReadSettingsBytes(path, problem);
        // Told once as a whole; every key of it reads its default.
        if (problem) NoteUnreadableSettingsFile(path, *problem);
    }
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

namespace {

// True when `read` is a decimal number whose cut fell among the digits after
// its point: a sign, digits, a point and digits (blanks anywhere), nothing
// else, so no exponent or hexadecimal prefix was cut.
bool EndsInDecimals(std::string_view read) {
    bool point = false;
    size_t i = 0;
    while (i < read.size() && isBlank(read[i]))
        ++i;
    if (i < read.size() && (read[i] == '-' || read[i] == '+')) ++i;
    for (; i < read.size(); ++i) {
        const char c = read[i];
        if (c == '.' && !point)
            point = true;
        else if (!(c >= '0' && c <= '9') && !isBlank(c))
            return false;
    }
    return point;
}

} // namespace

bool CutKeepsNumber(std::string_view read, std::string_view whole) {
    if (read.size() == whole.size()) return true;
    const auto cut = basic::ValChecked(read), all = basic::ValChecked(whole);
    if (!cut || !all) return false;
    if (*cut == *all) return true;
    // Only digits after the point were dropped: the whole number is the cut
    // one with those digits put back (an exponent behind them would differ).
    // A cut that leaves none of its digits ("0.0005" as "0.00") reads
    // another number altogether.
    if (*cut == 0 || !EndsInDecimals(read) || whole.substr(0, read.size()) != read) return false;
    size_t end = read.size();
    while (end < whole.size() && ((whole[end] >= '0' && whole[end] <= '9') || isBlank(whole[end])))
        ++end;
    const auto longer = basic::ValChecked(whole.substr(0, end));
    return longer && *longer == *all;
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
        // Never write over a file that could not be read as settings.
        std::optional<SettingsFileProblem> problem;
        auto bytes = ReadSettingsBytes(path, problem);
        if (problem) return writeFailed(path, DescribeSettingsFileProblem(*problem));
        if (!bytes) return writeFailed(path, "cannot read " + path.string());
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
