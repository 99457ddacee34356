/*
 * Turns result records into a page of text and line operations without painting anything. Lay
 * walks the document order, has RecordLines build the lines of one record with y counted from each
 * line's own top, then shifts them to their place on the page and notes every lower edge. Detail
 * sections take their column widths from geom_, which the methods share, so SizeDetailColumns has
 * to run before DetailLines for a block. The free functions split cell texts and map a pixel row
 * back to a line.
 */
#include "resultdoc/ResultLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"

namespace resultdoc {

namespace {

constexpr int16_t kTitleFont = 1, kTextFont = 2, kGridFont = 3;
constexpr int16_t kTitleColor = 3, kTextColor = 4, kGridColor = 5, kNgColor = 6, kFrameColor = 2;

DrawOp TextOp(int16_t font, int16_t color, int32_t x, int32_t y, std::string text) {
    return {.kind = DrawOp::Kind::Text,
            .font = font,
            .color = color,
            .x1 = x,
            .y1 = y,
            .text = std::move(text)};
}

DrawOp LineOp(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {
        .kind = DrawOp::Kind::Line, .color = kFrameColor, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2};
}

// Also true for an empty text. Only the space counts as blank, so a text holding a TAB is not
// blank.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

} // namespace

std::pair<std::string, std::string> SplitLabelValue(const std::string& text) {
    // Only the first "=" splits: "A=B=3" gives label "A" and value "B=3".
    size_t p = text.find('=');
    if (p != std::string::npos)
        return {platform::basic::Trim(std::string_view(text).substr(0, p)),
                platform::basic::Trim(std::string_view(text).substr(p + 1))};
    // No "=": the value is what follows the last blank after the first character.
    const size_t blank = text.size() > 1 ? text.rfind(' ') : std::string::npos;
    // "DIA 12.5" splits at index 3 into "DIA" and "12.5". "12.5" has no blank, so p is 0, the
    // label comes out empty and the whole text is the value.
    p = (blank == std::string::npos || blank == 0) ? 0 : blank;
    return {platform::basic::Trim(std::string_view(text).substr(0, p)),
            platform::basic::Trim(std::string_view(text).substr(p))};
}

int32_t LineAtY(const LayoutPage& page, int32_t y) {
    if (y == 0) return 0;
    const auto& ys = page.DrawnLineYs;
    for (size_t j = 1; j < ys.size(); ++j)
        if (ys[j - 1] < y && y <= ys[j]) return static_cast<int32_t>(j);
    return -1;
}

void ResultLayout::SizeDetailColumns(const ResultRecord& record, const DetailSplit& split,
                                     int16_t view) {
    // Only the table's left edge survives the reset; the widths go back to their defaults so that
    // a wide earlier block does not stretch this one.
    const int32_t left = geom_.TableLeft;
    geom_ = ColumnGeometry{};
    geom_.TableLeft = left;
    const int32_t n = split.LineTotal();
    for (int32_t i = 1; i <= n; ++i) {
        if (record.DetailKind == 1) {
            const std::string& item = split.DetailItems[static_cast<size_t>(i)];
            if (item.find('=') == std::string::npos) continue;
            const auto [label, value] = SplitLabelValue(item);
            // Measured with the same "  =" that DetailCell draws. The 30 pixels are 10 at each
            // side of the cell and 10 between label and value: a need of 170 exceeds 180 - 30 and
            // makes the cell 200 wide.
            const int32_t need =
                metrics_.TextWidth(kGridFont, label + "  =") + metrics_.TextWidth(kGridFont, value);
            if (need > geom_.CellWidth - 30) geom_.CellWidth = need + 30;
        } else if (view == ViewTolOff) {
            const int32_t w = metrics_.TextWidth(kGridFont, split.GridItem(i, record.DetailKind));
            if (w > geom_.CellWidth - 30) geom_.CellWidth = w + 30;
        } else if (view == ViewTolOn && record.DetailKind == 2) {
            const auto& cells = split.DetailCells[static_cast<size_t>(i)];
            int32_t w = metrics_.TextWidth(kGridFont, cells[1]);
            if (w > geom_.TolColWidth[0] - 25) geom_.TolColWidth[0] = w + 20;
            // Columns 2 to 5 share one width, so the widest text among them over all rows decides:
            // 80 pixels exceed 86 - 10 and give 90.
            for (int c = 2; c <= 5; ++c) {
                w = metrics_.TextWidth(kGridFont, cells[static_cast<size_t>(c)]);
                if (w > geom_.TolColWidth[1] - 10) geom_.TolColWidth[1] = w + 10;
            }
            w = metrics_.TextWidth(kGridFont, cells[6]);
            if (w > geom_.TolColWidth[2] - 10) geom_.TolColWidth[2] = w + 10;
            // The default widths add up to 74 + 4 * 86 + 29 = 447, the default table width, which
            // from there can only grow.
            const int32_t sum =
                geom_.TolColWidth[0] + 4 * geom_.TolColWidth[1] + geom_.TolColWidth[2];
            if (sum > geom_.TolTableWidth) geom_.TolTableWidth = sum;
        }
    }
}

void ResultLayout::DetailCell(Line& line, int32_t x, const std::string& text) const {
    // A blank cell gets no text, not even the "="; its frame still comes from GridRules.
    if (IsBlank(text)) return;
    const auto [label, value] = SplitLabelValue(text);
    line.ops.push_back(TextOp(kGridFont, kGridColor, x + 10, 0, label + "  ="));
    const int32_t right = x + geom_.CellWidth - 10;
    line.ops.push_back(
        TextOp(kGridFont, kGridColor, right - metrics_.TextWidth(kGridFont, value), 0, value));
}

std::array<std::string, 7> TolRowCells(const std::string& detailLine) {
    const std::string text = platform::basic::Trim(detailLine);
    std::array<std::string, 7> cells;
    // c moves on only when a cell is closed, so "D=5", TAB, TAB, "1", TAB, "2" gives cells[1] =
    // "D=5", cells[2] = "1" and cells[3] = "2". Columns not reached stay empty, as does the unused
    // cells[0].
    size_t q = 0;
    for (size_t c = 1; c <= 5 && q <= text.size();) {
        // A TAB where a cell would start closes none: two TABs in a row
        // give no empty cell.
        if (q < text.size() && text[q] == '\t') {
            ++q;
            continue;
        }
        size_t e = text.find('\t', q);
        if (e == std::string::npos) e = text.size();
        cells[c++] = platform::basic::Trim(std::string_view(text).substr(q, e - q));
        q = e + 1;
    }
    // The judgement is the last two characters of the line, "OK" or "NG".
    cells[6] = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    return cells;
}

void ResultLayout::TolRow(Line& line, const std::string& detailLine) const {
    const std::array<std::string, 7> cells = TolRowCells(detailLine);
    const int32_t left = geom_.TableLeft;
    const auto& w = geom_.TolColWidth;
    const auto [label, value] = SplitLabelValue(cells[1]);
    line.ops.push_back(TextOp(kGridFont, kGridColor, left + 8, 0, label + " ="));
    line.ops.push_back(TextOp(kGridFont, kGridColor,
                              left + w[0] - metrics_.TextWidth(kGridFont, value), 0, value));
    for (int j = 2; j <= 5; ++j) {
        const std::string& cell = cells[static_cast<size_t>(j)];
        // Right end of the text in column j, 8 pixels before its rule: with the default geometry
        // column 2 ends at 40 + 74 + 86 - 8 = 192.
        const int32_t right = left + w[0] + (j - 1) * w[1] - 8;
        line.ops.push_back(
            TextOp(kGridFont, kGridColor, right - metrics_.TextWidth(kGridFont, cell), 0, cell));
    }
    const int32_t judgeX = left + geom_.TolTableWidth - w[2] + 5;
    if (cells[6] == "NG")
        line.ops.push_back(TextOp(kGridFont, kNgColor, judgeX, 0, "NG"));
    else if (cells[6] == "OK")
        line.ops.push_back(TextOp(kGridFont, kGridColor, judgeX, 0, "OK"));
}

// Frames one row. The bottom rule at height - 1 is y = -1 of the row below, so only the first row
// draws a top rule and the later ones share the rule above them.
void ResultLayout::GridRules(Line& line, bool first, int32_t right,
                             const std::vector<int32_t>& inner) const {
    const int32_t left = geom_.TableLeft;
    const int32_t bottom = line.height - 1;
    if (first) line.ops.push_back(LineOp(left, -1, right, -1));
    line.ops.push_back(LineOp(left, -1, left, bottom));
    line.ops.push_back(LineOp(right, -1, right, bottom));
    for (int32_t x : inner)
        line.ops.push_back(LineOp(x, -1, x, bottom));
    line.ops.push_back(LineOp(left, bottom, right, bottom));
}

void ResultLayout::DetailLines(const ResultRecord& record, const DetailSplit& split, int16_t view,
                               std::vector<Line>& out) {
    const int32_t p = split.DetailItemCount;
    if (p <= 0) return;
    const int32_t h = LineStep(kGridFont);
    const int32_t left = geom_.TableLeft;
    if (view == ViewTolOn && record.DetailKind == 2) {
        // Five inner rules: one after the first column and one after each of the four equal
        // columns, the last of them opening the judgement column.
        std::vector<int32_t> inner;
        for (int j = 0; j <= 4; ++j)
            inner.push_back(left + geom_.TolColWidth[0] + j * geom_.TolColWidth[1]);
        const int32_t right = left + geom_.TolTableWidth;
        for (int32_t k = 1; k < p; ++k) {
            Line line;
            line.height = h;
            TolRow(line, split.DetailItems[static_cast<size_t>(k)]);
            GridRules(line, k == 1, right, inner);
            out.push_back(std::move(line));
        }
        return;
    }
    const int32_t cw = geom_.CellWidth;
    const std::vector<int32_t> inner{left + cw, left + 2 * cw};
    const int32_t rows = DetailRowCount(split, record.DetailKind, view);
    for (int32_t r = 1; r <= rows; ++r) {
        Line line;
        line.height = h;
        // Items are numbered from 1 across the rows: row 1 takes 1 to 3, row 2 takes 4 to 6.
        for (int c = 0; c < 3; ++c)
            DetailCell(line, left + c * cw, split.GridItem(3 * r - 2 + c, record.DetailKind));
        GridRules(line, r == 1, left + 3 * cw, inner);
        out.push_back(std::move(line));
    }
}

void ResultLayout::RecordLines(const ResultRecord& record, int16_t view, std::vector<Line>& out) {
    Line title;
    // The title line of "Tolerance OFF" steps one pixel less.
    title.height = LineStep(kTitleFont) - (view == ViewTolOff ? 1 : 0);
    title.ops.push_back(TextOp(kTitleFont, kTitleColor, 2, 0,
                               view == ViewSimple ? record.Name : record.Name + record.Heading));
    out.push_back(std::move(title));
    ForEachRecordLine(
        record,
        [&](const std::string& text) {
            if (view == ViewSimple) return;
            Line line;
            line.height = LineStep(kTextFont);
            line.ops.push_back(TextOp(kTextFont, kTextColor, 10, 0, text));
            out.push_back(std::move(line));
        },
        [&](const DetailSplit& detail, bool first) {
            // The columns are sized once per block; a later section of the same block reuses the
            // widths left in geom_.
            if (first) SizeDetailColumns(record, detail, view);
            DetailLines(record, detail, view, out);
        });
}

LayoutPage ResultLayout::Lay(const ResultDocState& doc, int16_t view, int16_t topRecord,
                             int32_t topLine, int32_t height) {
    LayoutPage page;
    page.viewType = view;
    page.topRecord = topRecord;
    page.topLine = topLine;
    if (view < ViewTolOff || view > ViewTolOn) return page;
    // When topRecord is not in the document order, the page starts at the first record there and
    // topLine has no effect.
    const int32_t topAt = DocOrderIndex(doc, topRecord);
    const bool startsAtTop = topAt >= 0;
    auto it = doc.DocOrder.begin() + (startsAtTop ? topAt : 0);
    int32_t y = 0;
    bool first = startsAtTop;
    for (; it != doc.DocOrder.end(); ++it) {
        const int16_t no = *it;
        if (no < 1 || no > doc.HighestRecord()) continue;
        const ResultRecord& record = doc.ResultRecords[static_cast<size_t>(no)];
        if (record.OwnerSlot < 1) {
            // topLine counts lines of topRecord only, so it must not cut into the block that
            // follows a skipped one.
            first = false;
            continue;
        }
        std::vector<Line> lines;
        RecordLines(record, view, lines);
        // topLine 3 starts at index 2. A topLine beyond the block's end yields none of its lines,
        // and the page goes on with the next block's title.
        size_t start = first ? static_cast<size_t>(std::max<int32_t>(topLine - 1, 0)) : 0;
        first = false;
        for (size_t i = start; i < lines.size(); ++i) {
            Line& line = lines[i];
            if (i == start && i > 0) {
                // A page that begins inside a grid or table closes its top edge.
                for (const DrawOp& op : line.ops)
                    if (op.kind == DrawOp::Kind::Line && op.y1 == op.y2) {
                        page.ops.push_back(LineOp(op.x1, y - 1, op.x2, y - 1));
                        break;
                    }
            }
            for (DrawOp op : line.ops) {
                op.y1 += y;
                op.y2 += y;
                page.ops.push_back(std::move(op));
            }
            y += line.height;
            // Both lists grow by one entry per line, which keeps index k valid in each.
            page.DrawnLineYs.push_back(y);
            page.lineRecords.push_back(no);
            // The line that crosses the height is kept, so the page is filled to its bottom: with
            // height 100 and steps of 30 it ends after edge 120.
            if (y > height) return page;
        }
    }
    return page;
}

} // namespace resultdoc
