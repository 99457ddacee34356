#pragma once
// The settings of the quick panel's program buttons and tab names, kept in
// the [Button] section of the settings file. A program button's keys are
// named by groups of eight, which do not follow the tabs of ten buttons:
// button 8, the ninth of the first tab, is Title2Cmd1.
#include <string>
#include <string_view>

namespace quickpanel {

constexpr int kProgramButtons = 20;

inline bool IsProgramButton(int index) {
    return index >= 0 && index < kProgramButtons;
}

// "Title" + (index / 8 + 1) + "Cmd" + (index % 8 + 1); empty for an index
// that names no program button.
std::string ButtonKeyPrefix(int index);
// The key of the caption of tab `tab` (0-based): "Title" + (tab + 1) + "ItemName".
std::string TabNameKey(int tab);
// The caption a tab shows for its stored name: the name, or "P" + (tab + 1).
std::string TabCaption(int tab, const std::string& stored);

struct ButtonKeys {
    std::string RepFile;  // the part-program file the button runs
    std::string Icon;     // the bitmap it shows
    std::string ItemName; // its tool tip and the panel's caption hint
    std::string Text;     // its caption
};

// A missing key reads as empty.
ButtonKeys ReadButtonKeys(int index, const std::string& iniFile);
// All four keys written (an empty value keeps its key), each on one line: a
// line break in a field becomes a blank. False when any write failed.
bool WriteButtonKeys(int index, const ButtonKeys& keys, const std::string& iniFile);

std::string ReadTabName(int tab, const std::string& iniFile);
bool WriteTabName(int tab, const std::string& name, const std::string& iniFile);

// A settings value kept on one line: CR and LF become blanks.
std::string OneLine(std::string_view text);

// The panel's caption while the pointer rests on a program button.
std::string CaptionHint(const std::string& title, const std::string& itemName);

} // namespace quickpanel
