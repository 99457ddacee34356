/*
 * Turns settings text into numbers and records the values it had to replace. A reader fetches the
 * text, checks that the cut to its buffer kept the number and converts it within the range;
 * failing that, it returns the default and notes the key. Notes pass through one function that
 * drops repeats, then keeps them for the start, gathers them or hands them to the reporter at
 * once. That state is one static object without a lock, so calls must come from one thread at a
 * time.
 */
#include "platform/profile/CheckedSettings.h"

#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

namespace platform::profile {
namespace {

struct Notes {
    std::vector<ReplacedSetting> pending;
    // Upper-cased file, section and key of what was noted. Taking the pending notes leaves it
    // filled, so a key is noted again only after ResetReplacedSettings.
    std::set<std::tuple<std::string, std::string, std::string>> told;
    ReplacedSettingReporter reporter;
    int gathering = 0;                     // GatheredReplacements alive
    std::vector<ReplacedSetting> gathered; // noted while gathering with a reporter
};

Notes& notes() {
    static Notes n;
    return n;
}

std::string NumberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The number of a default text; the readers pass defaults that are numbers.
double DefaultNumber(std::string_view defaultText) {
    return basic::ValOr(defaultText, 0);
}

// The range binds only the file's value; the default need only fit T, and one that does not gives
// 0. With bufferLength 6, "200000" is read as "20000": CutKeepsNumber refuses it, the default is
// returned and the note holds the whole "200000".
template <class T, class Check>
T Checked(std::string_view section, std::string_view key, std::string_view defaultText,
          int bufferLength, std::string_view fileName, basic::NumberRange range, Check check) {
    const ProfileText text = GetProfileText(section, key, defaultText, bufferLength, fileName);
    const auto v = basic::ValChecked(text.read);
    if (v && CutKeepsNumber(text.read, text.whole))
        if (const std::optional<T> t = check(*v, range)) return *t;
    const std::optional<T> def = check(DefaultNumber(defaultText), basic::kAnyFinite);
    const T used = def.value_or(T{});
    NoteReplacedSetting(fileName, section, key, text.whole, NumberText(static_cast<double>(used)));
    return used;
}

} // namespace

void NoteReplacedSetting(ReplacedSetting replaced) {
    Notes& n = notes();
    const auto id = std::make_tuple(basic::UCase(replaced.file), basic::UCase(replaced.section),
                                    basic::UCase(replaced.key));
    if (!n.told.insert(id).second) return;
    // Without a reporter, notes stay pending even while a GatheredReplacements lives.
    if (!n.reporter)
        n.pending.push_back(std::move(replaced));
    else if (n.gathering > 0)
        n.gathered.push_back(std::move(replaced));
    else
        n.reporter({std::move(replaced)});
}

GatheredReplacements::GatheredReplacements() {
    ++notes().gathering;
}

GatheredReplacements::~GatheredReplacements() {
    Notes& n = notes();
    // With two scopes nested, the inner end brings the count from 2 to 1 and sends nothing; the
    // outer one reaches 0 and sends them all.
    if (--n.gathering > 0 || n.gathered.empty()) return;
    // The list is emptied before the call, so a scope opened inside the reporter cannot send the
    // same notes again.
    const std::vector<ReplacedSetting> told = std::exchange(n.gathered, {});
    if (n.reporter) n.reporter(told);
}

void NoteUnreadableSettingsFile(const std::filesystem::path& file,
                                const SettingsFileProblem& problem, std::string setAsideAs) {
    ReplacedSetting r;
    r.file = file.string();
    r.wholeFile = problem;
    r.setAsideAs = std::move(setAsideAs);
    // Section and key stay empty, so the repeat check works on the file alone.
    NoteReplacedSetting(std::move(r));
}

void NoteReplacedSetting(std::string_view fileName, std::string_view section, std::string_view key,
                         std::string_view found, std::string_view used) {
    // Resolved first, so that a bare name and its full path count as the same file.
    NoteReplacedSetting({ResolveProfilePath(fileName).string(), std::string(section),
                         std::string(key), std::string(found), std::string(used)});
}

std::vector<ReplacedSetting> TakeReplacedSettings() {
    return std::exchange(notes().pending, {});
}

// The reporter and the gathering count stay, so scopes still alive end in balance.
void ResetReplacedSettings() {
    notes().pending.clear();
    notes().gathered.clear();
    notes().told.clear();
}

ReplacedSettingReporter SetReplacedSettingReporter(ReplacedSettingReporter reporter) {
    return std::exchange(notes().reporter, std::move(reporter));
}

std::string ShownSettingValue(std::string_view value) {
    if (value.empty()) return "(empty)";
    constexpr size_t kShown = 40;
    std::string out;
    size_t chars = 0, i = 0;
    while (i < value.size() && chars < kShown) {
        const size_t len = basic::Utf8SequenceLength(value.substr(i));
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // A bad byte is replaced alone and the scan resumes at the next byte, so valid characters
        // after it still show.
        if (len == 0 || !basic::IsValidUtf8(value.substr(i, len))) {
            out += '?';
            i += 1;
        } else if (len == 1 && (c < 0x20 || c == 0x7F)) {
            out += '?';
            i += 1;
        } else {
            out.append(value.substr(i, len));
            i += len;
        }
        ++chars;
    }
    // A value of 40 letters shows whole; one of 41 shows 40 and the dots.
    if (i < value.size()) out += "...";
    return out;
}

double GetCheckedNumber(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range) {
    return Checked<double>(section, key, defaultText, bufferLength, fileName, range,
                           basic::CheckedDouble);
}

float GetCheckedFloat(std::string_view section, std::string_view key, std::string_view defaultText,
                      int bufferLength, std::string_view fileName, basic::NumberRange range) {
    return Checked<float>(section, key, defaultText, bufferLength, fileName, range,
                          basic::CheckedFloat);
}

int16_t GetCheckedInt16(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range) {
    return Checked<int16_t>(section, key, defaultText, bufferLength, fileName, range,
                            basic::CheckedInt16);
}

int32_t GetCheckedInt32(std::string_view section, std::string_view key,
                        std::string_view defaultText, int bufferLength, std::string_view fileName,
                        basic::NumberRange range) {
    return Checked<int32_t>(section, key, defaultText, bufferLength, fileName, range,
                            basic::CheckedInt32);
}

double GetCheckedMarkedNumber(std::string_view section, std::string_view key,
                              std::string_view defaultText, int bufferLength,
                              std::string_view fileName, char decimalMark,
                              basic::NumberRange range) {
    const ProfileText text = GetProfileText(section, key, defaultText, bufferLength, fileName);
    return CheckedSetting(fileName, section, key, text.whole, MarkedNumberRead(text, decimalMark),
                          DefaultNumber(defaultText), range);
}

std::optional<double> MarkedNumberRead(const ProfileText& text, char decimalMark) {
    auto dotted = [decimalMark](std::string_view t) {
        std::string d = basic::Trim(t);
        if (decimalMark != '.')
            for (char& ch : d)
                if (ch == decimalMark) ch = '.';
        return d;
    };
    // Both texts get the point first, because CutKeepsNumber knows only "." as the decimal mark:
    // with a comma as mark, "12,75" cut to "12,7" is compared as 12.75 and 12.7 and accepted.
    if (!CutKeepsNumber(dotted(text.read), dotted(text.whole))) return std::nullopt;
    return basic::NumberChecked(dotted(text.read), '.');
}

double CheckedSetting(std::string_view fileName, std::string_view section, std::string_view key,
                      std::string_view found, std::optional<double> value, double fallback,
                      basic::NumberRange range) {
    // The fallback is returned without a range check, so the caller must pass one its use can
    // take.
    if (value && basic::CheckedDouble(*value, range)) return *value;
    NoteReplacedSetting(fileName, section, key, found, NumberText(fallback));
    return fallback;
}

} // namespace platform::profile
