#include "shell/messages/Messages.h"

#include "platform/files/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace shell {
namespace {

constexpr const char* kIndexName = "VEMO.INX";
constexpr const char* kTextName = "VEMO.MSG";
// The generation mark: which language the pair was built from and the size
// and hash of each file as written, so a pair whose files come from two
// different builds (a kill between the two replacements) is noticed.
constexpr const char* kMarkName = "VEMO.GEN";
// Offsets and the write position are 16-bit signed: the text file ends at or
// before this byte count.
constexpr size_t kMaxTextBytes = 32767;

// The old runtime's error number and description for a failed file step, as
// the operator has always seen them in the error box.
struct FileError {
    int number;
    const char* description;
};

FileError TranslateErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return {53, "File not found"};
    case EACCES:
    case EPERM:
    case EROFS:
        return {75, "Path/File access error"};
    case EMFILE:
    case ENFILE:
        return {67, "Too many files"};
    default:
        return {57, "Device I/O error"};
    }
}

void ReportFileError(platform::UserPrompt* errors, int err) {
    if (!errors) return;
    FileError e = TranslateErrno(err);
    errors->MsgBox("The error message for error number " + std::to_string(e.number) + " is:\"" +
                       e.description + "\"",
                   platform::vbOKOnly);
}

// Closes a POSIX descriptor when the lookup leaves its scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads exactly `size` bytes at `offset`; false with errno set on failure,
// false with errno 0 when the file ends first.
bool ReadAt(int fd, char* buffer, size_t size, off_t offset, size_t* got) {
    *got = 0;
    while (*got < size) {
        ssize_t n = ::pread(fd, buffer + *got, size - *got, offset + static_cast<off_t>(*got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = 0;
            return false;
        }
        *got += static_cast<size_t>(n);
    }
    return true;
}

// Offset of message `number` from the index; 0 after a reported file error
// (so the caller reads message 1), nullopt when the index has no such entry.
std::optional<int16_t> ReadIndexEntry(const fs::path& folder, int16_t number,
                                      platform::UserPrompt* errors) {
    fs::path indexPath = platform::files::FindNoCase(folder, kIndexName);
    Fd fd(::open(indexPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        ReportFileError(errors, errno);
        return int16_t{0};
    }
    unsigned char raw[2];
    size_t got = 0;
    if (!ReadAt(fd.get(), reinterpret_cast<char*>(raw), 2, off_t{2} * (number - 1), &got)) {
        if (errno == 0) return std::nullopt; // past the last entry
        ReportFileError(errors, errno);
        return int16_t{0};
    }
    return static_cast<int16_t>(static_cast<uint16_t>(raw[0] | (raw[1] << 8)));
}

// The bytes of the message starting at `offset`: up to, not including, the
// first "$". When the file ends without one, its last byte is not counted
// (it is the LF of a complete catalogue).
std::string ReadMessageBytes(const fs::path& folder, int16_t offset, platform::UserPrompt* errors) {
    fs::path textPath = platform::files::FindNoCase(folder, kTextName);
    Fd fd(::open(textPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        ReportFileError(errors, errno);
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        ReportFileError(errors, errno);
        return {};
    }
    const off_t length = st.st_size;
    std::string text;
    char chunk[256];
    off_t pos = offset;
    while (pos < length) {
        size_t want = static_cast<size_t>(std::min<off_t>(sizeof chunk, length - pos));
        ssize_t n = ::pread(fd.get(), chunk, want, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ReportFileError(errors, errno);
            return {};
        }
        if (n == 0) break; // shrunk under us: what was read so far
        std::string_view part(chunk, static_cast<size_t>(n));
        if (size_t dollar = part.find('$'); dollar != std::string_view::npos) {
            text.append(part.substr(0, dollar));
            return text;
        }
        text.append(part);
        pos += n;
    }
    if (!text.empty() && pos >= length) text.pop_back();
    return text;
}

// Lines of a source file: ended by CR LF, LF or a lone CR; a last line without
// an ending still counts, an ending at the very end opens no further line.
std::vector<std::string_view> SplitLines(std::string_view source) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < source.size()) {
        char c = source[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(source.substr(start, i - start));
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < source.size()) lines.push_back(source.substr(start));
    return lines;
}

// `bytes` written over the start of `old`: what lies beyond the new end stays.
std::string Overlay(std::string old, const std::string& bytes) {
    if (old.size() < bytes.size()) old.resize(bytes.size());
    old.replace(0, bytes.size(), bytes);
    return old;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string FileStamp(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%zu,%016llx", bytes.size(), static_cast<unsigned long long>(h));
    return buf;
}

std::string MarkText(int16_t language, std::string_view index, std::string_view text) {
    return "language=" + std::to_string(language) + "\nindex=" + FileStamp(index) +
           "\ntext=" + FileStamp(text) + "\n";
}

// The language a mark names; 2 (English) when it names none.
int16_t MarkLanguage(std::string_view mark) {
    constexpr std::string_view key = "language=";
    if (mark.substr(0, key.size()) != key) return 2;
    int value = 0;
    size_t i = key.size();
    for (; i < mark.size() && i < key.size() + 5 && mark[i] >= '0' && mark[i] <= '9'; ++i)
        value = value * 10 + (mark[i] - '0');
    return i > key.size() ? static_cast<int16_t>(value) : int16_t{2};
}

// Writes `bytes` as `path`, or removes `path` when there were none before.
void PutBack(const fs::path& path, const std::optional<std::string>& bytes) {
    std::error_code ec;
    if (bytes)
        platform::files::ReplaceFile(path, *bytes);
    else
        fs::remove(path, ec);
}

} // namespace

const char* MessageSourceName(int16_t language) {
    // Languages 1 and 2 have catalogues of their own; any other reads VEMOJ.MSG.
    static constexpr const char* kSources[] = {"VEMOJ.MSG", "VEMOC.MSG", "VEMOE.MSG"};
    return kSources[language == 1 || language == 2 ? language : 0];
}

namespace {
std::vector<std::string>& builtInTexts() {
    static std::vector<std::string> texts;
    return texts;
}
} // namespace

void UseBuiltInTexts(std::string source) {
    std::vector<std::string>& texts = builtInTexts();
    texts.clear();
    for (std::string_view line : SplitLines(source))
        texts.emplace_back(line);
}

std::string GetMsgText(int16_t number, platform::UserPrompt* errors) {
    if (number < 1) return {};
    if (const auto& texts = builtInTexts(); !texts.empty())
        return static_cast<size_t>(number) <= texts.size() ? texts[static_cast<size_t>(number) - 1]
                                                           : std::string();
    const fs::path folder = platform::files::ProgramFolder();
    std::optional<int16_t> offset = ReadIndexEntry(folder, number, errors);
    if (!offset || *offset < 0) return {};
    return ReadMessageBytes(folder, *offset, errors);
}

bool BuildMessageCatalogue(int16_t language, std::string* error) {
    const fs::path folder = platform::files::ProgramFolder();
    const fs::path sourcePath = platform::files::FindNoCase(folder, MessageSourceName(language));
    std::optional<std::string> source = platform::files::ReadWholeFile(sourcePath);
    if (!source) {
        SetError(error, "The message source " + sourcePath.string() + " cannot be read.");
        return false;
    }

    std::string index;
    std::string text;
    for (std::string_view line : SplitLines(*source)) {
        // The offset of every message and the position after its "$" CR LF
        // must stay within 16 bits.
        if (text.size() + line.size() + 3 > kMaxTextBytes) {
            SetError(error,
                     "The message source " + sourcePath.string() +
                         " holds more than 32767 bytes of text; the catalogue was not changed.");
            return false;
        }
        const auto offset = static_cast<uint16_t>(text.size());
        index.push_back(static_cast<char>(offset & 0xFF));
        index.push_back(static_cast<char>(offset >> 8));
        text.append(line);
        text.append("$\r\n");
    }

    const fs::path indexPath = platform::files::FindNoCase(folder, kIndexName);
    const fs::path textPath = platform::files::FindNoCase(folder, kTextName);
    const fs::path markPath = platform::files::FindNoCase(folder, kMarkName);
    std::error_code ec;
    const bool hadIndex = fs::exists(indexPath, ec);
    const bool hadText = fs::exists(textPath, ec);
    const bool hadMark = fs::exists(markPath, ec);
    std::optional<std::string> oldIndex =
        hadIndex ? platform::files::ReadWholeFile(indexPath) : std::string();
    std::optional<std::string> oldText =
        hadText ? platform::files::ReadWholeFile(textPath) : std::string();
    std::optional<std::string> oldMark =
        hadMark ? platform::files::ReadWholeFile(markPath) : std::string();
    if (!oldIndex || !oldText || !oldMark) {
        SetError(error, "The message catalogue in " + folder.string() + " cannot be read.");
        return false;
    }
    const std::string newIndex = Overlay(*oldIndex, index);
    const std::string newText = Overlay(*oldText, text);

    // The mark goes first: until both files are replaced it disagrees with
    // them, and the next start rebuilds the pair in the new language.
    std::string why;
    if (!platform::files::ReplaceFile(markPath, MarkText(language, newIndex, newText), &why)) {
        SetError(error, "The message catalogue cannot be written: " + why);
        return false;
    }
    auto restore = [&](bool index) {
        if (index) PutBack(indexPath, hadIndex ? oldIndex : std::nullopt);
        PutBack(markPath, hadMark ? oldMark : std::nullopt);
    };
    if (!platform::files::ReplaceFile(indexPath, newIndex, &why)) {
        restore(false);
        SetError(error, "The message catalogue cannot be written: " + why);
        return false;
    }
    if (!platform::files::ReplaceFile(textPath, newText, &why)) {
        // Put the old index back so index and texts still belong together.
        restore(true);
        SetError(error, "The message catalogue cannot be written: " + why);
        return false;
    }
    return true;
}

bool EnsureMessageCatalogue(std::string* error) {
    const fs::path folder = platform::files::ProgramFolder();
    const fs::path indexPath = platform::files::FindNoCase(folder, kIndexName);
    const fs::path textPath = platform::files::FindNoCase(folder, kTextName);
    const fs::path markPath = platform::files::FindNoCase(folder, kMarkName);
    std::error_code ec;
    if (!fs::exists(indexPath, ec) || !fs::exists(textPath, ec))
        return BuildMessageCatalogue(2, error);

    std::optional<std::string> index = platform::files::ReadWholeFile(indexPath);
    std::optional<std::string> text = platform::files::ReadWholeFile(textPath);
    if (!index || !text) {
        SetError(error, "The message catalogue in " + folder.string() + " cannot be read.");
        return false;
    }
    std::optional<std::string> mark = platform::files::ReadWholeFile(markPath);
    if (!mark) {
        // A pair from before the mark existed: taken as it is, and marked.
        if (fs::exists(markPath, ec)) {
            SetError(error, "The message catalogue in " + folder.string() + " cannot be read.");
            return false;
        }
        std::string why;
        if (!platform::files::ReplaceFile(markPath, MarkText(2, *index, *text), &why)) {
            SetError(error, "The message catalogue cannot be written: " + why);
            return false;
        }
        return true;
    }
    const int16_t language = MarkLanguage(*mark);
    if (*mark == MarkText(language, *index, *text)) return true;
    // Index and texts of two different builds: rebuild the pair in the
    // language the mark names, in English when that source is gone.
    if (BuildMessageCatalogue(language, error)) return true;
    return language != 2 && BuildMessageCatalogue(2, error);
}

} // namespace shell
