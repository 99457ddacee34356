#pragma once
// The annotation marks of the frozen camera picture: their records, the
// text and distance-value labels as plain state, the settings of new marks
// and the ids that name the selected mark. Coordinates are image-window
// pixels (origin top left, y down); colours are 32-bit values with red in
// the low byte.
#include <QRgb>
#include <cstdint>
#include <string>
#include <vector>

namespace marks {

// Mark kinds the menu items set (MarkType).
inline constexpr int16_t kTextMarks = 301, kLineMarks = 302, kRectMarks = 303, kDistMarks = 304,
                         kDeleteMarks = 310;
// Ids of the selected mark: base + index.
inline constexpr int32_t kTextBase = 10000, kLineBase = 20000, kRectBase = 30000, kDistBase = 40000;
// Every kind keeps at most this many marks in one run, so ids stay in range.
inline constexpr int kMaxMarksOfKind = 9999;

// A line, rectangle or distance mark.
struct MarkRecord {
    int16_t Hidden = 0; // -1 once deleted or hidden
    float pt1x = 0, pt1y = 0, pt2x = 0, pt2y = 0;
    int32_t LineColor = 0;
    int32_t LineSize = 0;
    int16_t LineType = 0;
    int16_t Selected = 0;
};

// A text mark's label as the window shows it.
struct TextLabel {
    float Left = 0, Top = 0, Width = 0, Height = 0; // pixels
    std::string Caption;
    std::string FontName;
    float FontSize = 9;
    bool FontBold = false, FontItalic = false;
    int32_t ForeColor = 0;
    int16_t BorderStyle = 0; // 1 on the selected text mark
    bool Visible = false, Enabled = true;
};

// The value label of a distance mark.
struct DistLabel {
    bool Loaded = false;
    float Left = 0, Top = 0;
    std::string Caption;
    int32_t ForeColor = 0;
    bool Visible = false, Enabled = true;
};

// Pen and font of new marks.
struct MarkSettings {
    int32_t MarkLineColor = 255; // palette red
    int32_t MarkLineSize = 1;
    int16_t MarkLineType = 0;
    int32_t MarkTextColor = 255;
    int16_t MarkTextSize = 9;
    bool MarkTextBold = false, MarkTextItalic = false;
    std::string MarkTextFont;
    std::string MarkTextCaption;
};

// The rectangle edge last found under the pointer.
struct MarkEdgeHit {
    float NormalSlope = 0; // 0 vertical edge, 1E8 horizontal edge, else -1/slope
    float StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    int16_t StartCorner = 0, EndCorner = 0;
};

// The kind and index an id names; kind 0 for none.
struct MarkRef {
    int16_t kind = 0; // 301 text, 302 line, 303 rectangle, 304 distance
    int32_t index = 0;
};
inline MarkRef DecodeSelMarkId(int32_t id) {
    if (id < kTextBase) return {};
    if (id < kLineBase) return {kTextMarks, id - kTextBase};
    if (id < kRectBase) return {kLineMarks, id - kLineBase};
    if (id < kDistBase) return {kRectMarks, id - kRectBase};
    return {kDistMarks, id - kDistBase};
}

inline QRgb RgbOf(int32_t colour) {
    return qRgb(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}
inline int32_t ColourOf(QRgb rgb) {
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace marks
