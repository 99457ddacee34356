#pragma once
// How new marks look, as kept in the settings file: [MarkTextSetting] for
// text marks (font name, size in points, bold, italic, colour) and
// [MarkLineSetting] for line, rectangle and distance marks (pen style,
// width, colour). A missing key reads as its default, a value as its leading
// number (a word reads 0); the text and line dialogs load these into the
// mark settings at every opening and write them back on OK.
#include <cstdint>
#include <string>

#include "marks/MarkRecords.h"

namespace marks {

struct TextMarkStyle {
    std::string font; // without surrounding blanks
    int16_t size = 9; // points
    bool bold = false, italic = false;
    int32_t color = 255; // red in the low byte
};

struct LineMarkStyle {
    int16_t type = 0; // pen style 0 .. 6
    int32_t size = 1; // pixels
    int32_t color = 255;
};

inline constexpr int16_t kLastPenStyle = 6;

// [MarkTextSetting] of `iniFile`; `defaultFont` stands for a missing
// "TextType".
TextMarkStyle ReadTextMarkStyle(const std::string& iniFile, const std::string& defaultFont);
// [MarkLineSetting]; a pen style outside 0 .. 6 reads as 0.
LineMarkStyle ReadLineMarkStyle(const std::string& iniFile);
// Written key by key ("TextType", "TextSize", "TextBold", "TextItalic",
// "TextColor"; "LineType", "LineSize", "LineColor"), bold and italic as -1
// or 0. False when a key could not be written (the settings file's
// failure reporter has told why).
bool WriteTextMarkStyle(const TextMarkStyle& s, const std::string& iniFile);
bool WriteLineMarkStyle(const LineMarkStyle& s, const std::string& iniFile);

// A font size in points as a whole number: nearest, a half to the even
// neighbour (10.5 gives 10, 11.5 gives 12), within 1 .. 32767.
int16_t WholePoints(double points);
// A typed pen width: its leading number rounded, or `old` when that number
// is 0 (an empty text, a zero, a text starting with a letter); within
// 1 .. 32767.
int32_t TypedLineSize(const std::string& text, int32_t old);
// A mark text as stored: without surrounding blanks. False for a text
// holding a line break, which a label of one line cannot show.
bool MarkCaptionOf(const std::string& typed, std::string& caption);

// The styles into the settings new marks take, and back.
void ApplyTextStyle(const TextMarkStyle& s, MarkSettings& m);
void ApplyLineStyle(const LineMarkStyle& s, MarkSettings& m);

} // namespace marks
