#pragma once
// Screen layout of the result text, computed apart from the painting: a page
// is a list of drawing operations in surface pixels plus the lower edge of
// every line laid out, so that it tests without a display.
//
// A block is laid out as its title line, its text lines and, at its marker
// line "###", its detail section: a grid of three label/value cells per row,
// or in "Tolerance ON" a tolerance table of one row per detail line with the
// judgement of each ("NG" in its own colour).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resultdoc/ResultDocument.h"

struct ResultDocReach;
namespace resultdoc {

// Fonts 1 title lines, 2 text lines, 3 grid and table.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Character height plus external leading of a font, in pixels.
    virtual int32_t FontHeight(int16_t font) const = 0;
    virtual int32_t TextWidth(int16_t font, const std::string& text) const = 0;
};

struct DrawOp {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    int16_t font = 0;                       // 1..3 for text
    int16_t color = 0;                      // index into the colour table 1..6 (lines use colour 2)
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // text: top-left at (x1, y1)
    std::string text{};
};

// Column geometry of the detail section; each block with a detail resets
// and widens it for its own texts.
struct ColumnGeometry {
    int32_t TableLeft = 40;
    int32_t CellWidth = 180;
    std::array<int32_t, 3> TolColWidth{74, 86, 29};
    int32_t TolTableWidth = 447;
};

// One laid-out page. DrawnLineYs[0] = 0 and DrawnLineYs[k] is the lower edge
// of line k of the page.
struct LayoutPage {
    int16_t viewType = ViewTolOff;
    int16_t topRecord = 1;
    int32_t topLine = 1;
    std::vector<DrawOp> ops;
    std::vector<int32_t> DrawnLineYs{0};
    // Record of each line of the page (index k for line k; index 0 unused).
    std::vector<int16_t> lineRecords{0};
    int32_t LineCount() const { return static_cast<int32_t>(DrawnLineYs.size()) - 1; }
};

class ResultLayout {
    // The tests look inside through tests/support/ResultDocReach.h.
    friend struct ::ResultDocReach;

public:
    explicit ResultLayout(const TextMetrics& metrics) : metrics_(metrics) {}

    // One screenful of view `view` (1..3) from line `topLine` (1 = title) of
    // record `topRecord`, then the blocks after it in document order, until a
    // line's lower edge passes `height`. Blocks whose OwnerSlot is below 1
    // are passed over.
    LayoutPage Lay(const ResultDocState& doc, int16_t view, int16_t topRecord, int32_t topLine,
                   int32_t height);

    // Resets and widens the columns for one block, as the view shows it.
    void SizeDetailColumns(const ResultRecord& record, const DetailSplit& split, int16_t view);

    // Line step of a font: its height plus 2 pixels.
    int32_t LineStep(int16_t font) const { return metrics_.FontHeight(font) + 2; }

private:
    struct Line {
        int32_t height = 0;
        std::vector<DrawOp> ops; // y relative to the line's top
    };
    void RecordLines(const ResultRecord& record, int16_t view, std::vector<Line>& out);
    void DetailLines(const ResultRecord& record, const DetailSplit& split, int16_t view,
                     std::vector<Line>& out);
    void DetailCell(Line& line, int32_t x, const std::string& text) const;
    void TolRow(Line& line, const std::string& detailLine) const;
    void GridRules(Line& line, bool first, int32_t right, const std::vector<int32_t>& inner) const;

    const TextMetrics& metrics_;
    ColumnGeometry geom_;
};

// Row of the page under pixel row y: 0 for y = 0, else the line k with
// DrawnLineYs[k - 1] < y <= DrawnLineYs[k]; -1 above, below or on an empty page.
int32_t LineAtY(const LayoutPage& page, int32_t y);

// Columns 1..5 of a tolerance-table line (split at TABs, blanks at both
// ends removed) and in 6 its judgement, the line's last two characters.
std::array<std::string, 7> TolRowCells(const std::string& detailLine);

// Label and value of a grid cell or a table's first column: split at the
// first "=", or else at the last blank after the first character (before
// the whole text when there is none); both trimmed.
std::pair<std::string, std::string> SplitLabelValue(const std::string& text);

} // namespace resultdoc
