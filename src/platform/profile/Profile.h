#pragma once
// Initialisation files of sections and keys, read and written with the
// semantics the whole program relies on: every read passes its own default,
// the value is cut to the buffer length the reader passes (length - 1
// characters), section and key names match without regard to case and
// without their surrounding blanks (a key written as "Decimals " reads back as
// "Decimals"), a new key is stored as written (a trailing blank included), and
// a write keeps every other line of the file and replaces the file through a
// temporary file. Values lose their surrounding blanks on a read, and one pair
// of matching quotes around a value is removed. Lines end in CR LF or LF; new
// lines take the ending the file already uses (CR LF in a new file).
//
// A bare file name ("Tav25D.INI") lies in the system folder
// (platform::files::SystemFolder()); a name with a folder is used as given.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// The value of [section] key, or `defaultText` when the file, section or key
// is missing; cut to bufferLength - 1 characters (bufferLength <= 0 gives "").
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, int bufferLength,
                                    std::string_view fileName);

// The number [section] key holds, read as the program's settings readers
// read numbers: the leading number of the value (platform::basic::Val, 0 for
// a value without one). A value beyond the range of a double ("1E999") does
// not convert and counts as the key's default, the key noted as replaced
// (CheckedSettings.h).
double GetProfileNumber(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName);

// Writes [section] key=value, creating the file, section or key as needed.
// Returns false when the file could not be read or written, and refuses
// (false, file untouched) an empty section or key, a line break in any of the
// three texts, and a key holding '=' or beginning with '[', all of which would
// change other lines of the file. A file that already holds the value is left
// as it is.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

// Told of every write above that fails for want of room, rights or a file
// that can be read, with the file and the system's reason (not of a write
// refused for its texts). The program sets one that tells the operator; none
// is set at first. Returns the one set before.
using WriteFailureReporter =
    std::function<void(const std::filesystem::path& file, const std::string& reason)>;
WriteFailureReporter SetWriteFailureReporter(WriteFailureReporter reporter);

// Where a bare file name lies.
std::filesystem::path ResolveProfilePath(std::string_view fileName);

// Why a settings file that is there cannot be read as the program's text. A
// file with such a fault counts as missing for every read (each key reads
// its default), is noted once as a whole (CheckedSettings.h), and is never
// written: a write is told to the write-failure reporter with the reason.
enum class SettingsFileFault {
    NotAFile,   // a folder or a device stands in its place
    TooLarge,   // beyond kMaxSettingsFileBytes
    NotText,    // zero bytes or a UTF-16/UTF-32 byte-order mark: another encoding, or binary
    CannotRead, // the system refused or broke off the read (its reason in `detail`)
};
struct SettingsFileProblem {
    SettingsFileFault fault;
    std::string detail; // the system's reason for CannotRead, else empty
};
// No settings file the program writes comes near this size; a larger one is
// refused without reading it.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1024 * 1024;

// The fault of the settings file at `path`; nullopt when it reads as text or
// when there is no file of that name.
std::optional<SettingsFileProblem> SettingsFileProblemOf(const std::filesystem::path& path);
// The fault in the words of a write-failure report.
std::string DescribeSettingsFileProblem(const SettingsFileProblem& problem);

// The first characters of `value` a reader with `bufferLength` keeps
// (bufferLength - 1 of them, a character being one UTF-8 sequence).
std::string CutToBuffer(std::string_view value, int bufferLength);

} // namespace platform::profile
