/*
 * Renders blocks of the result document as plain-text lines, padded with blanks so that the
 * columns of a detail line up. BlockLineTexts builds the lines of one block. DocumentLinesText
 * picks single screen lines out of these through RecordOfLine, and SelectionText turns two
 * boundaries into such a range. DocumentText strings whole blocks together.
 */
#include "resultdoc/ResultText.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/basic/Basic.h"
#include "resultdoc/ResultLayout.h"

namespace resultdoc {

namespace {

constexpr char kCrLf[] = "\r\n";

// Width counts columns, not bytes. A text already as wide or wider comes back uncut.
std::string PadTo(const std::string& text, int32_t width) {
    const int32_t have = TextColumns(text);
    return have >= width ? text : text + std::string(static_cast<size_t>(width - have), ' ');
}

// Rows of a detail as a grid of three items, each filled out to the widest
// item of the section so that the columns line up.
void GridRowTexts(const ResultRecord& record, const DetailSplit& split, int16_t view,
                  std::vector<std::string>& out) {
    // Items are numbered from 1 row by row, so row 2 takes items 4, 5 and 6.
    const int32_t rows = DetailRowCount(split, record.DetailKind, view);
    int32_t widest = 0;
    for (int32_t i = 1; i <= 3 * rows; ++i)
        widest = std::max(widest, TextColumns(split.GridItem(i, record.DetailKind)));
    for (int32_t r = 1; r <= rows; ++r) {
        std::string row(5, ' ');
        row += PadTo(split.GridItem(3 * r - 2, record.DetailKind), widest + 3);
        row += PadTo(split.GridItem(3 * r - 1, record.DetailKind), widest + 3);
        row += PadTo(split.GridItem(3 * r, record.DetailKind), widest);
        out.push_back(row + kCrLf);
    }
}

// Rows of a tolerance table: the five value columns and the judgement (the
// last two characters of the line), each filled out to its widest cell.
void TolRowTexts(const DetailSplit& split, std::vector<std::string>& out) {
    const int32_t n = split.LineTotal();
    // One element more than there are lines, because lines and cells are both used from index 1.
    std::vector<std::array<std::string, 7>> cells(static_cast<size_t>(n) + 1);
    std::array<int32_t, 7> width{};
    for (int32_t k = 1; k <= n; ++k) {
        auto& row = cells[static_cast<size_t>(k)];
        row = TolRowCells(split.DetailItems[static_cast<size_t>(k)]);
        for (size_t c = 1; c <= 6; ++c)
            width[c] = std::max(width[c], TextColumns(row[c]));
    }
    for (int32_t k = 1; k <= n; ++k) {
        std::string text(5, ' ');
        for (size_t c = 1; c <= 6; ++c)
            text += PadTo(cells[static_cast<size_t>(k)][c], width[c] + 3);
        out.push_back(text + kCrLf);
    }
}

} // namespace

int32_t TextColumns(const std::string& text) {
    int32_t columns = 0;
    for (unsigned char c : text) {
        // In UTF-8 only the lead byte counts: "Ø5" is the bytes C3 98 35, giving 2 + 0 + 1 = 3
        // columns.
        if ((c & 0xC0) == 0x80) continue; // continuation byte
        columns += c < 0x80 ? 1 : 2;
    }
    return columns;
}

std::vector<std::string> BlockLineTexts(const ResultRecord& record, int16_t view) {
    std::vector<std::string> out;
    if (record.OwnerSlot < 1 || view < ViewTolOff || view > ViewTolOn) return out;
    out.push_back(" " + record.Name + (view == ViewSimple ? std::string{} : record.Heading) +
                  kCrLf);
    ForEachRecordLine(
        record,
        [&](const std::string& line) {
            if (view != ViewSimple) out.push_back("   " + line + kCrLf);
        },
        [&](const DetailSplit& detail, bool) {
            if (view == ViewTolOn && record.DetailKind == 2)
                TolRowTexts(detail, out);
            else
                GridRowTexts(record, detail, view, out);
        });
    return out;
}

std::string DocumentLinesText(const ResultDocState& doc, int16_t view, int32_t first,
                              int32_t last) {
    std::string text;
    // Keeps the lines of blocks already built, so a block spanning many selected lines is laid out
    // once.
    std::map<int16_t, std::vector<std::string>> blocks;
    for (int32_t v = std::max<int32_t>(first, 1); v <= last; ++v) {
        const auto [no, line] = RecordOfLine(doc, view, v);
        // A number past the last line belongs to no record and ends the loop, so `last` may be too
        // large.
        if (no < 1) break;
        auto it = blocks.find(no);
        if (it == blocks.end()) it = blocks.emplace(no, BlockLineTexts(doc.Record(no), view)).first;
        if (line >= 1 && line <= static_cast<int32_t>(it->second.size()))
            text += it->second[static_cast<size_t>(line - 1)];
    }
    return text;
}

std::string SelectionText(const ResultDocState& doc, int16_t view, int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a == b) return {};
    return DocumentLinesText(doc, view, std::min(a, b), std::max(a, b) - 1);
}

std::string DocumentText(const ResultDocState& doc, int16_t view) {
    std::string text;
    for (int r = 1; r <= doc.HighestRecord(); ++r) {
        const ResultRecord& record = doc.ResultRecords[static_cast<size_t>(r)];
        if (record.OwnerSlot < 1) continue;
        text += record.Name + record.Heading + kCrLf;
        const std::vector<std::string> lines = BlockLineTexts(record, view);
        // Starts at 1 because the title line was written above without its leading blank, and with
        // the heading even in the simple view.
        for (size_t i = 1; i < lines.size(); ++i)
            text += lines[i];
    }
    return text;
}

} // namespace resultdoc
