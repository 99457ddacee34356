#pragma once
// Number settings through the checked way in: a value read from a settings
// file is taken only when it is a number within the range its use allows;
// otherwise the key's default is used and the replacement is noted, so that
// the operator is told once which file, section and key held what, and what
// the program used instead. The start gathers the replacements and lists
// them in one message at its end; after the start a reporter set by the
// program tells each one as it happens (once per key).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

namespace platform::profile {

struct ReplacedSetting {
    std::string file; // the settings file as found (its folder included)
    std::string section, key;
    std::string found; // the value as the file holds it (whole, not cut to the reader's length)
    std::string used;  // what the program uses instead
    // Set when the whole file could not be read as settings (section and
    // key empty): why, and where the file was set aside (empty when it
    // stayed in place and counts as missing).
    std::optional<SettingsFileProblem> wholeFile = {};
    std::string setAsideAs = {};
};

// One read of [section] key: the value as a reader with `bufferLength` gets
// it (as GetPrivateProfileString) and the whole value the file holds, so
// that a number reader can tell whether the cut changed the number. A key
// the file lacks gives the default, cut, as both.
struct ProfileText {
    std::string read;  // cut to bufferLength - 1 characters
    std::string whole; // not cut
};
ProfileText GetProfileText(std::string_view section, std::string_view key,
                           std::string_view defaultText, int bufferLength,
                           std::string_view fileName);

// True when a reader may take the value cut to its buffer: the cut gives
// the same number as the whole value (both read as their leading number, as
// Val reads them; blanks or text after the number that the cut dropped
// change nothing), or the cut drops only digits after the decimal point
// ("12.75" read as "12.7", as the readers have always read it) and keeps a
// digit of the number ("0.0005" read as "0.00" is refused). A cut
// through the whole-number part or the exponent ("200000" read as "20000",
// "-1E999" as "-1E99", "1.5E30" as "1.5E3") would take a number the file
// does not hold: every number reader here and GetProfileNumber refuse such a
// value, the key's default is used and the whole text is noted.
bool CutKeepsNumber(std::string_view read, std::string_view whole);

// Notes one replacement. The same file, section and key is told once until
// the notes are taken again.
void NoteReplacedSetting(ReplacedSetting replaced);
// The replacement of [section] key of `fileName` (as the readers name the
// file) by `used`.
void NoteReplacedSetting(std::string_view fileName, std::string_view section, std::string_view key,
                         std::string_view found, std::string_view used);

// Notes a settings file that could not be read as the program's text, once
// per file: every key of it reads its default (or, when `setAsideAs` names
// where the start moved it, the shipped file put in its place is read).
void NoteUnreadableSettingsFile(const std::filesystem::path& file,
                                const SettingsFileProblem& problem, std::string setAsideAs = {});

// The replacements noted since the last call, in the order they came.
std::vector<ReplacedSetting> TakeReplacedSettings();
// Forgets every note and which keys were told: a new start tells them again.
void ResetReplacedSettings();

// Told of the replacements as they are noted, instead of keeping them for
// TakeReplacedSettings: each one by itself, or those of one
// GatheredReplacements together. None is set at first; returns the one set
// before.
using ReplacedSettingReporter = std::function<void(const std::vector<ReplacedSetting>&)>;
ReplacedSettingReporter SetReplacedSettingReporter(ReplacedSettingReporter reporter);

// While one lives, the replacements noted go to the reporter together when
// the outermost ends (a reader of several keys tells them in one message).
class GatheredReplacements {
public:
    GatheredReplacements();
    ~GatheredReplacements();
    GatheredReplacements(const GatheredReplacements&) = delete;
    GatheredReplacements& operator=(const GatheredReplacements&) = delete;
};

// The value of a replaced setting as a line of the operator's message
// shows it: at most 40 characters, non-printing bytes and bytes that are no
// UTF-8 as "?", "(empty)" for an empty text.
std::string ShownSettingValue(std::string_view value);

// The leading number of [section] key (as GetProfileNumber reads it) when
// it lies within `range`, else the number of `defaultText`, the key noted as
// replaced.
double GetCheckedNumber(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range = basic::kAnyFinite);
// The same for a value kept in a 32-bit float, a 16-bit or a 32-bit integer
// (rounded halves to even): also the target type must hold it.
float GetCheckedFloat(std::string_view section, std::string_view key, std::string_view defaultText,
                      int bufferLength, std::string_view fileName,
                      basic::NumberRange range = basic::kAnyFinite);
int16_t GetCheckedInt16(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range = basic::kAnyFinite);
int32_t GetCheckedInt32(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range = basic::kAnyFinite);

// A setting written with `decimalMark` as its point (the operator's number
// format) or with ".": the value when it is a number as a whole (blanks
// around it aside) with either mark and lies within `range`, else the
// number of `defaultText` (which uses "."), the key noted as replaced.
double GetCheckedMarkedNumber(std::string_view section, std::string_view key,
                              std::string_view defaultText, int bufferLength,
                              std::string_view fileName, char decimalMark,
                              basic::NumberRange range = basic::kAnyFinite);

// The number a GetCheckedMarkedNumber reader takes from `text` (the value
// cut to its buffer and whole): nullopt when it refuses it.
std::optional<double> MarkedNumberRead(const ProfileText& text, char decimalMark);

// For readers that convert the text themselves: `value` (the converted text)
// when it is set and lies within `range`, else `fallback`, the key noted as
// replaced with the text `found`.
double CheckedSetting(std::string_view fileName, std::string_view section, std::string_view key,
                      std::string_view found, std::optional<double> value, double fallback,
                      basic::NumberRange range = basic::kAnyFinite);

} // namespace platform::profile
