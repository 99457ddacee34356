/*
 * Turns a program button's index or a tab's number into key names, and reads and writes the values
 * stored under them in the settings file. Button access goes through ButtonKeyPrefix, whose empty
 * result makes a read return empty fields and a write return false without touching the file.
 * Values pass through OneLine when written, not when read. Nothing is kept between calls.
 */
#include "quickpanel/logic/ButtonKeys.h"

#include "platform/profile/Profile.h"

namespace quickpanel {

namespace {
constexpr const char* kSection = "Button";

std::string Read(const std::string& key, const std::string& iniFile) {
    return platform::profile::GetPrivateProfileString(kSection, key, "", 256, iniFile);
}
} // namespace

// Index 19 gives 19 / 8 + 1 = 3 and 19 % 8 + 1 = 4, so "Title3Cmd4".
std::string ButtonKeyPrefix(int index) {
    if (!IsProgramButton(index)) return {};
    return "Title" + std::to_string(index / 8 + 1) + "Cmd" + std::to_string(index % 8 + 1);
}

std::string TabNameKey(int tab) {
    return "Title" + std::to_string(tab + 1) + "ItemName";
}

std::string TabCaption(int tab, const std::string& stored) {
    return stored.empty() ? "P" + std::to_string(tab + 1) : stored;
}

ButtonKeys ReadButtonKeys(int index, const std::string& iniFile) {
    const std::string k = ButtonKeyPrefix(index);
    if (k.empty()) return {};
    // The values fill the struct by position, so their order must stay that of the ButtonKeys
    // fields.
    return {Read(k + "RepFile", iniFile), Read(k + "Icon", iniFile), Read(k + "ItemName", iniFile),
            Read(k + "Text", iniFile)};
}

bool WriteButtonKeys(int index, const ButtonKeys& keys, const std::string& iniFile) {
    const std::string k = ButtonKeyPrefix(index);
    if (k.empty()) return false;
    bool ok = true;
    // Every key is written even when an earlier write failed.
    const std::pair<const char*, const std::string*> fields[] = {{"Icon", &keys.Icon},
                                                                 {"RepFile", &keys.RepFile},
                                                                 {"ItemName", &keys.ItemName},
                                                                 {"Text", &keys.Text}};
    // The write stands to the left of "&& ok"; the other way round, one failure would skip the
    // remaining writes.
    for (const auto& [name, value] : fields)
        ok = platform::profile::WritePrivateProfileString(kSection, k + name, OneLine(*value),
                                                          iniFile) &&
             ok;
    return ok;
}

std::string ReadTabName(int tab, const std::string& iniFile) {
    return Read(TabNameKey(tab), iniFile);
}

bool WriteTabName(int tab, const std::string& name, const std::string& iniFile) {
    return platform::profile::WritePrivateProfileString(kSection, TabNameKey(tab), OneLine(name),
                                                        iniFile);
}

std::string OneLine(std::string_view text) {
    std::string s(text);
    // Characters are replaced one by one, so a CR LF pair leaves two blanks and the length is
    // unchanged.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string CaptionHint(const std::string& title, const std::string& itemName) {
    return itemName.empty() ? title : title + " : " + itemName;
}

} // namespace quickpanel
